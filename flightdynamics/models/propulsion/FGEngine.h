#pragma once
#include <memory>
#include <string>
#include <vector>

#include "flightdynamics/input_output/FGPropertyTies.h"
#include "flightdynamics/models/propulsion/FGThruster.h"

namespace flightdynamics {

class FGAtmosphere;
class FGAuxiliary;
class FGFCS;
class FGFDMExec;
class FGPropulsion;
class FGState;
class FGTank;
class FGXMLElement;

// The base of every engine. The propulsion loader reads the engine file,
// makes the aircraft's engine element the parent of the file's root and
// creates the engine from the root element's name (the engine-type keyword,
// see FGPropulsion). The base reads from the parent the placement and the
// feed tanks, and builds the thruster from its own file:
//
//   <engine file="TestEngine">                 aircraft file
//     <location unit="IN"> ... </location>
//     <feed> 0 </feed>  <feed> 1 </feed>        tank numbers
//     <thruster file="Direct"> ... </thruster>
//   </engine>
//
// A derived engine computes its output in Calculate, which the propulsion
// model calls once per step, and calls ConsumeFuel, which drains the fuel
// CalcFuelNeed asks for (by default the fuel flow over one step) evenly from
// the feed tanks that still hold fuel, and sets the starved flag when they
// could not give it all. Nothing is drained while fuel is frozen or the engine
// is in trim mode (the trim runs the step many times over).
class FGEngine {
 public:
  // The engine type codes.
  enum EngineType { etUnknown, etRocket, etPiston, etTurbine, etTurboprop, etElectric };

  FGEngine(FGFDMExec* executive, FGXMLElement& element, int engine_number);
  virtual ~FGEngine();
  FGEngine(const FGEngine&) = delete;
  FGEngine& operator=(const FGEngine&) = delete;

  // One step; returns the thrust, lbs.
  virtual double Calculate() = 0;
  // Fuel of one step, lbs.
  virtual double CalcFuelNeed();
  virtual double GetPowerAvailable() { return 0.0; }
  virtual std::string GetEngineLabels(const std::string& delimiter);
  virtual std::string GetEngineValues(const std::string& delimiter);

  void ConsumeFuel();

  int GetEngineNumber() const { return EngineNumber; }
  const std::string& GetName() const { return Name; }
  EngineType GetType() const { return Type; }
  bool GetStarter() const { return Starter; }
  void SetStarter(bool starter) { Starter = starter; }
  bool GetRunning() const { return Running; }
  void SetRunning(bool running) { Running = running; }
  bool GetStarved() const { return Starved; }
  bool GetTrimMode() const { return TrimMode; }
  void SetTrimMode(bool trim) { TrimMode = trim; }
  bool GetFuelFreeze() const { return FuelFreeze; }
  void SetFuelFreeze(bool freeze) { FuelFreeze = freeze; }
  // The throttle the engine was last given, 0..1 (kept for saved states).
  double GetThrottle() const { return Throttle; }
  void SetThrottle(double throttle) { Throttle = throttle; }
  double GetFuelFlowRate() const { return FuelFlow_pph; }  // lbs/hr
  double getFuelFlow_pph() const { return FuelFlow_pph; }
  double GetThrust() const { return Thrust; }
  double GetFuelUsed() const { return FuelUsed_lbs; }
  FGThruster* GetThruster() const { return Thruster.get(); }
  const std::vector<int>& GetSourceTanks() const { return SourceTanks; }
  const FGColumnVector3& GetLocation() const { return Location; }

 protected:
  FGFDMExec* FDMExec;
  FGState* State;
  FGFCS* FCS;
  FGPropulsion* Propulsion;
  FGAuxiliary* Auxiliary;
  FGAtmosphere* Atmosphere;
  FGPropertyManager* PropertyManager;

  int EngineNumber;
  std::string Name;
  EngineType Type = etUnknown;
  bool Starter = false;
  bool Running = false;
  bool Starved = false;
  bool TrimMode = false;
  bool FuelFreeze = false;
  double Throttle = 0.0;
  double FuelFlow_pph = 0.0;
  double Thrust = 0.0;
  double FuelUsed_lbs = 0.0;
  FGColumnVector3 Location;  // structural, inches
  std::vector<int> SourceTanks;
  std::unique_ptr<FGThruster> Thruster;
  FGPropertyTies base_ties_;

 private:
  // The tanks feeding this step, kept between steps so that burning fuel
  // allocates nothing.
  std::vector<FGTank*> feeding_;
};

}  // namespace flightdynamics
