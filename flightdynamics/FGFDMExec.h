#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flightdynamics/math/FGColumnVector3.h"
#include "flightdynamics/math/FGMatrix33.h"
#include "flightdynamics/math/FGRandom.h"

namespace flightdynamics {

class FGAerodynamics;
class FGAircraft;
class FGAtmosphere;
class FGAuxiliary;
class FGExternalReactions;
class FGFCS;
class FGGroundCallback;
class FGGroundReactions;
class FGInertial;
class FGInitialCondition;
class FGMassBalance;
class FGModel;
class FGPropagate;
class FGPropertyManager;
class FGPropulsion;
class FGState;
class FGXMLElement;

// The executive: owns the property tree, the ground callback, the time state,
// the initial conditions and the models, and runs the models once per step
// in a fixed order. Before each model runs, LoadInputs copies what it needs
// from the models before it (or from the last step) into its `in` record.
//
//   FGFDMExec exec;
//   exec.Setdt(0.008);
//   exec.GetIC()->SetAltitudeASLFtIC(5000); ...
//   exec.GetState()->Initialize(exec.GetIC());
//   exec.Run();
//
// A time step of 0 freezes the model: every model runs, outputs stay
// consistent, nothing moves and the time stands. A step of 1e-8 s after a
// reposition brings every output up to the new state without visible motion.
//
// The airframe models (flight controls, propulsion, mass balance,
// aerodynamics, ground reactions, external reactions, aircraft) exist once
// an aircraft definition is loaded:
//
//   exec.LoadModel(aircraft_folder, engine_folder, systems_folder, "KVZTEST", false);
//
//   <fdm_config name="KVZTEST">
//     <metrics> ... </metrics>                 FGAircraft
//     <mass_balance file="Mass"/>              a section may come from its own file
//     <mass_balance> ... </mass_balance>       FGMassBalance
//     <ground_reactions> ... </ground_reactions>   FGGroundReactions
//     <propulsion> ... </propulsion>           FGPropulsion
//     <autopilot/flight_control/system> ...    FGFCS
//     <aerodynamics> ... </aerodynamics>       FGAerodynamics
//     <external_reactions> ... </external_reactions>   FGExternalReactions
//   </fdm_config>
//
// A section with a "file" attribute is read from that file (in the aircraft
// folder; ".xml" is added), whose root is the section; the flight-control
// sections search the systems folder first. Any section may declare
// properties with <property>. Once everything is read, each property a
// function, table or component reads that nothing defines or publishes is
// named on the console with the file that reads it (it reads 0).
//
// A definition that cannot be used (a missing file, an unknown element, a
// bad number) makes LoadModel write the fault with its file and line to the
// console and return false, leaving the executive as it was before any
// model was loaded, ready for another attempt. Loading again replaces the
// loaded aircraft.
//
// Without a loaded aircraft, the forces, moments, mass, inertia and
// eyepoint come from SetForcesAndMoments, SetMassProperties and SetEyepoint
// (a bare rigid body); with one, the mass, inertia and eyepoint are the
// aircraft's and SetForcesAndMoments adds to its forces.
class FGFDMExec {
 public:
  // The order the models run in.
  enum eModels {
    eAtmosphere,
    eFCS,
    ePropulsion,
    eMassBalance,
    eAerodynamics,
    eInertial,
    eGroundReactions,
    eExternalReactions,
    eAircraft,
    ePropagate,
    eAuxiliary,
    eNumStandardModels
  };

  // The simulation time, published read-only.
  static constexpr const char* kSimTimeProperty = "simulation/sim-time-sec";

  FGFDMExec();
  ~FGFDMExec();
  FGFDMExec(const FGFDMExec&) = delete;
  FGFDMExec& operator=(const FGFDMExec&) = delete;

  // One step of every model at the present time step; returns true.
  bool Run();
  // Places the model at `ic` (null: the executive's own initial conditions),
  // hands the initial wind to the atmosphere and brings every output up to
  // date, without a time step.
  void Initialize(FGInitialCondition* ic);

  // Loads the aircraft definition `model`.xml from `aircraft_path` (from
  // `aircraft_path`/`model`/ when `add_model_to_path` is set), taking engine
  // and thruster files from `engine_path` and system files from
  // `systems_path`. True on success.
  bool LoadModel(const std::filesystem::path& aircraft_path, const std::filesystem::path& engine_path,
                 const std::filesystem::path& systems_path, const std::string& model, bool add_model_to_path = true);
  // The same with the paths set before.
  bool LoadModel(const std::string& model, bool add_model_to_path = true);
  bool ModelLoaded() const { return model_loaded_; }
  // Counts the airframes taken down (before every load and at the end): an
  // owner that keeps pointers into the airframe's models knows them stale
  // once the count moves.
  uint64_t GetAirframeGeneration() const { return airframe_generation_; }
  // The fault of the last failed load ("file:line: text"); empty after a success.
  const std::string& GetLoadError() const { return load_error_; }
  // Whether a failed load writes its error to the console (it does unless
  // told otherwise); a caller that retries says how often it is shown.
  void SetWriteLoadErrors(bool write) { write_load_errors_ = write; }
  const std::string& GetModelName() const { return model_name_; }
  void SetAircraftPath(const std::filesystem::path& path) { aircraft_path_ = path; }
  void SetEnginePath(const std::filesystem::path& path) { engine_path_ = path; }
  void SetSystemsPath(const std::filesystem::path& path) { systems_path_ = path; }
  const std::filesystem::path& GetAircraftPath() const { return aircraft_path_; }
  const std::filesystem::path& GetEnginePath() const { return engine_path_; }
  const std::filesystem::path& GetSystemsPath() const { return systems_path_; }
  // The folder the loaded definition is in.
  const std::filesystem::path& GetFullAircraftPath() const { return full_aircraft_path_; }

  void Setdt(double dt_s);
  double GetDeltaT() const;
  double GetSimTime() const;
  void SuspendIntegration();
  void ResumeIntegration();
  bool IntegrationSuspended() const;

  FGPropertyManager* GetPropertyManager() const { return property_manager_.get(); }
  FGState* GetState() const { return state_.get(); }
  FGInitialCondition* GetIC() const { return ic_.get(); }
  FGAtmosphere* GetAtmosphere() const { return atmosphere_.get(); }
  FGInertial* GetInertial() const { return inertial_.get(); }
  FGPropagate* GetPropagate() const { return propagate_.get(); }
  FGAuxiliary* GetAuxiliary() const { return auxiliary_.get(); }
  // The airframe models; null until an aircraft is loaded (during a load
  // they exist for the models that reach each other while reading).
  FGFCS* GetFCS() const { return fcs_.get(); }
  FGPropulsion* GetPropulsion() const { return propulsion_.get(); }
  FGMassBalance* GetMassBalance() const { return mass_balance_.get(); }
  FGAerodynamics* GetAerodynamics() const { return aerodynamics_.get(); }
  FGGroundReactions* GetGroundReactions() const { return ground_reactions_.get(); }
  FGExternalReactions* GetExternalReactions() const { return external_reactions_.get(); }
  FGAircraft* GetAircraft() const { return aircraft_.get(); }
  FGModel* GetModel(eModels which) const { return models_[which]; }

  // The executive owns the callback: installing one deletes the previous
  // callback; null installs the default sphere of reference radius.
  void SetGroundCallback(FGGroundCallback* callback);
  void SetGroundCallback(std::unique_ptr<FGGroundCallback> callback);
  FGGroundCallback* GetGroundCallback() const { return ground_callback_.get(); }

  // The bare body's values (see above): everything but gravity, body axes.
  void SetForcesAndMoments(const FGColumnVector3& force_lbf, const FGColumnVector3& moment_ftlbf);
  void SetMassProperties(double mass_slug, const FGMatrix33& inertia_slugft2);
  void SetEyepoint(const FGColumnVector3& eye_from_cg_ft);

  // The random numbers of the models (sensor noise): 0..32767 from the
  // executive's own seedable generator, or from the source the host puts in
  // its place (null restores the own one). Values out of 0..32767 are held
  // to it.
  int32_t NextRandom();
  void SeedRandom(uint32_t seed) { random_.Seed(seed); }
  void SetRandomSource(std::function<int32_t()> source) { random_source_ = std::move(source); }

 private:
  void LoadInputs(int model);
  void RefreshQbarArea();
  void ReadDefinition(FGXMLElement& root);
  // The section itself, or the root of the file its "file" attribute names.
  FGXMLElement& SectionDocument(FGXMLElement& section);
  void DestroyAirframeModels();

  // Declared first so it is destroyed last: every model unties from it.
  std::unique_ptr<FGPropertyManager> property_manager_;
  std::unique_ptr<FGGroundCallback> ground_callback_;
  std::unique_ptr<FGState> state_;
  std::unique_ptr<FGAtmosphere> atmosphere_;
  std::unique_ptr<FGInertial> inertial_;
  std::unique_ptr<FGPropagate> propagate_;
  std::unique_ptr<FGAuxiliary> auxiliary_;
  std::unique_ptr<FGInitialCondition> ic_;
  std::unique_ptr<FGFCS> fcs_;
  std::unique_ptr<FGMassBalance> mass_balance_;
  std::unique_ptr<FGPropulsion> propulsion_;
  std::unique_ptr<FGAerodynamics> aerodynamics_;
  std::unique_ptr<FGGroundReactions> ground_reactions_;
  std::unique_ptr<FGExternalReactions> external_reactions_;
  std::unique_ptr<FGAircraft> aircraft_;
  std::array<FGModel*, eNumStandardModels> models_{};

  std::vector<std::unique_ptr<FGXMLElement>> section_documents_;
  FGRandom random_;
  std::function<int32_t()> random_source_;

  bool model_loaded_ = false;
  bool write_load_errors_ = true;
  uint64_t airframe_generation_ = 0;
  std::string model_name_, load_error_;
  std::filesystem::path aircraft_path_, engine_path_, systems_path_, full_aircraft_path_;

  FGColumnVector3 force_lbf_, moment_ftlbf_, eye_from_cg_ft_;
  double mass_slug_ = 0.0;
  FGMatrix33 inertia_slugft2_ = FGMatrix33::Identity();
};

}  // namespace flightdynamics
