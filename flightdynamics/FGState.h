#pragma once

namespace flightdynamics {

class FGFDMExec;
class FGInitialCondition;

// The executive's time: the time step and the simulation time. Suspending
// the integration saves the step and sets it to 0 (the models still run but
// nothing moves); resuming restores the saved step.
class FGState {
 public:
  explicit FGState(FGFDMExec* executive) : executive_(executive) {}

  double Getdt() const { return dt_s_; }
  void Setdt(double dt_s) { dt_s_ = dt_s; }
  double Getsim_time() const { return sim_time_s_; }
  void Setsim_time(double t_s) { sim_time_s_ = t_s; }
  double IncrTime() { return sim_time_s_ += dt_s_; }

  void SuspendIntegration() {
    saved_dt_s_ = dt_s_;
    dt_s_ = 0.0;
  }
  void ResumeIntegration() { dt_s_ = saved_dt_s_; }
  bool IntegrationSuspended() const { return dt_s_ == 0.0; }

  // Places the model at the initial conditions (without a time step).
  void Initialize(FGInitialCondition* ic);

 private:
  FGFDMExec* executive_;
  double dt_s_ = 1.0 / 120.0;
  double saved_dt_s_ = 1.0 / 120.0;
  double sim_time_s_ = 0.0;
};

}  // namespace flightdynamics
