#pragma once
#include <array>
#include <memory>

#include "flightdynamics/math/FGColumnVector3.h"
#include "flightdynamics/math/FGMatrix33.h"

namespace flightdynamics {

class FGAtmosphere;
class FGAuxiliary;
class FGGroundCallback;
class FGInertial;
class FGInitialCondition;
class FGModel;
class FGPropagate;
class FGPropertyManager;
class FGState;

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
// aerodynamics, ground reactions, aircraft) have their places in the order
// but are not built yet; until they are, the forces, moments, mass,
// inertia and eyepoint come from SetForcesAndMoments, SetMassProperties and
// SetEyepoint.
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
    eAircraft,
    ePropagate,
    eAuxiliary,
    eNumStandardModels
  };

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
  FGModel* GetModel(eModels which) const { return models_[which]; }

  // The executive owns the callback: installing one deletes the previous
  // callback; null installs the default sphere of reference radius.
  void SetGroundCallback(FGGroundCallback* callback);
  void SetGroundCallback(std::unique_ptr<FGGroundCallback> callback);
  FGGroundCallback* GetGroundCallback() const { return ground_callback_.get(); }

  // Stand-ins for the airframe models: everything but gravity, body axes.
  void SetForcesAndMoments(const FGColumnVector3& force_lbf, const FGColumnVector3& moment_ftlbf);
  void SetMassProperties(double mass_slug, const FGMatrix33& inertia_slugft2);
  void SetEyepoint(const FGColumnVector3& eye_from_cg_ft);

 private:
  void LoadInputs(int model);

  // Declared first so it is destroyed last: every model unties from it.
  std::unique_ptr<FGPropertyManager> property_manager_;
  std::unique_ptr<FGGroundCallback> ground_callback_;
  std::unique_ptr<FGState> state_;
  std::unique_ptr<FGAtmosphere> atmosphere_;
  std::unique_ptr<FGInertial> inertial_;
  std::unique_ptr<FGPropagate> propagate_;
  std::unique_ptr<FGAuxiliary> auxiliary_;
  std::unique_ptr<FGInitialCondition> ic_;
  std::array<FGModel*, eNumStandardModels> models_{};

  FGColumnVector3 force_lbf_, moment_ftlbf_, eye_from_cg_ft_;
  double mass_slug_ = 0.0;
  FGMatrix33 inertia_slugft2_ = FGMatrix33::Identity();
};

}  // namespace flightdynamics
