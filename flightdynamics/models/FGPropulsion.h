#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flightdynamics/input_output/FGPropertyTies.h"
#include "flightdynamics/math/FGColumnVector3.h"
#include "flightdynamics/models/FGMassBalance.h"
#include "flightdynamics/models/FGModel.h"

namespace flightdynamics {

class FGEngine;
class FGTank;
class FGThruster;
class FGXMLElement;

// Engines with their thrusters, and tanks:
//
//   <propulsion>
//     <engine file="TestEngine"> <location .../> <feed>0</feed> <thruster file="Direct"> ... </thruster> </engine>
//     <tank type="FUEL"> ... </tank>
//     <dump-rate unit="LBS/MIN"> 400 </dump-rate>
//   </propulsion>
//
// Engines and thrusters are found by file name in the executive's engine
// folder, then in the aircraft folder's "Engines"; the aircraft's <engine>
// element becomes the parent of the engine file's root. That root's name is
// the engine-type keyword, tested in this order:
//
//   piston_engine            piston     FGPiston (stand-in)
//   turbine_engine           turbine    FGTurbine
//   turboprop_engine         turboprop  FGTurboProp (stand-in)
//   turboprop_2stage_engine  turboprop  registered by the module's engine model
//   rocket_engine            rocket     FGRocket (stand-in)
//   electric_engine          electric   FGElectric (stand-in)
//
// An engine model of the host fills its slot (or adds a keyword) before the
// aircraft loads:
//
//   FGPropulsion::RegisterEngineType("turboprop_2stage_engine", FGPropulsion::kTurboprop,
//       [](FGFDMExec* e, FGXMLElement& el, int n) { return std::make_unique<MyEngine>(e, el, n); },
//       "turboprop_engine");                       (a new keyword goes after that row)
//
// Engines are numbered in document order. Thruster files are looked up the
// same way in the thruster-type table ("direct" and "propeller" are built in). Each engine adds
// one throttle to the flight controls (one throttle when there is no engine).
//
// Load returns false, after writing its console line, for an engine without
// a file ("Engine definition did not supply an engine file."), an engine file
// whose keyword is not listed ("Unknown engine type: " and the keyword) and a
// tank that is neither FUEL nor OXIDIZER ("Unknown tank type specified.");
// GetLoadFault then names the file and line. Other faults in a definition --
// a file not found, a listed type without a model, a feed from a tank that
// does not exist, a bad number -- throw FGLoadError, as every model does.
class FGPropulsion : public FGModel {
 public:
  enum EngineFamily { kPiston, kTurbine, kTurboprop, kRocket, kElectric, kNumFamilies };
  using EngineFactory = std::function<std::unique_ptr<FGEngine>(FGFDMExec*, FGXMLElement&, int)>;
  using ThrusterFactory = std::function<std::unique_ptr<FGThruster>(FGFDMExec*, FGXMLElement&, int)>;
  struct EngineTypeEntry {
    std::string keyword;
    EngineFamily family;
    EngineFactory create;  // empty: the type is known but has no model in this build
  };

  struct Inputs {
    FGColumnVector3 XYZcg;  // in
  } in;

  explicit FGPropulsion(FGFDMExec* executive);
  ~FGPropulsion() override;
  bool Load(FGXMLElement& element);
  // "file:line: text" of the fault that made Load return false.
  const std::string& GetLoadFault() const { return load_fault_; }
  bool Run(bool holding) override;

  // The engine-type table, in the order it is searched. Registering a keyword
  // that is listed replaces its family and factory in place; a new keyword is
  // inserted after `after` (at the end when that is empty or not listed).
  static const std::vector<EngineTypeEntry>& GetEngineTypes();
  static void RegisterEngineType(const std::string& keyword, EngineFamily family, EngineFactory create,
                                 const std::string& after = "");
  static void RegisterThrusterType(const std::string& keyword, ThrusterFactory create);

  // Builds the thruster the placement element names (used by FGEngine).
  std::unique_ptr<FGThruster> LoadThruster(FGXMLElement& placement, int engine_number);

  int GetNumEngines() const { return static_cast<int>(engines_.size()); }
  FGEngine* GetEngine(int i) const { return engines_[i].get(); }
  int GetNumTanks() const { return static_cast<int>(tanks_.size()); }
  FGTank* GetTank(int i) const { return tanks_[i].get(); }
  int GetNumFuelTanks() const { return num_fuel_tanks_; }
  int GetNumOxiTanks() const { return num_oxi_tanks_; }
  int GetNumSelectedFuelTanks() const { return num_selected_fuel_tanks_; }
  int GetNumSelectedOxiTanks() const { return num_selected_oxi_tanks_; }
  bool HaveFamily(EngineFamily family) const { return have_family_[family]; }
  bool GetFuelFreeze() const { return fuel_freeze_; }
  // Freezes (or thaws) every engine's fuel drain.
  void SetFuelFreeze(bool freeze);
  double GetDumpRate() const { return dump_rate_lbs_min_; }
  double GetTanksWeight() const;
  // The tanks as masses for the mass balance (`masses` is resized to fit).
  void GetTankMasses(std::vector<FGMassBalance::Mass>& masses) const;

  const FGColumnVector3& GetForces() const { return forces_; }
  double GetForces(int i) const { return forces_(i); }
  const FGColumnVector3& GetMoments() const { return moments_; }
  double GetMoments(int i) const { return moments_(i); }

 private:
  void bind();
  // Writes `console_line`, keeps `fault` at `at`'s file and line; returns false.
  bool Refuse(const FGXMLElement& at, const std::string& console_line, const std::string& fault);

  std::vector<std::unique_ptr<FGXMLElement>> documents_;  // the engine and thruster files read
  std::vector<std::unique_ptr<FGTank>> tanks_;
  std::vector<std::unique_ptr<FGEngine>> engines_;
  int num_fuel_tanks_ = 0, num_oxi_tanks_ = 0;
  int num_selected_fuel_tanks_ = 0, num_selected_oxi_tanks_ = 0;
  bool have_family_[kNumFamilies] = {};
  bool fuel_freeze_ = false;
  double dump_rate_lbs_min_ = 0.0;
  std::string load_fault_;
  FGColumnVector3 forces_, moments_;
  FGPropertyTies ties_;
};

}  // namespace flightdynamics
