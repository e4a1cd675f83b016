#include "flightdynamics/FGFDMExec.h"

#include "flightdynamics/FGState.h"
#include "flightdynamics/initialization/FGInitialCondition.h"
#include "flightdynamics/input_output/FGGroundCallback.h"
#include "flightdynamics/input_output/FGPropertyManager.h"
#include "flightdynamics/models/FGAtmosphere.h"
#include "flightdynamics/models/FGAuxiliary.h"
#include "flightdynamics/models/FGInertial.h"
#include "flightdynamics/models/FGPropagate.h"

namespace flightdynamics {

FGFDMExec::FGFDMExec()
    : property_manager_(std::make_unique<FGPropertyManager>()),
      ground_callback_(std::make_unique<FGGroundCallback>()),
      state_(std::make_unique<FGState>(this)) {
  atmosphere_ = std::make_unique<FGAtmosphere>(this);
  inertial_ = std::make_unique<FGInertial>(this);
  propagate_ = std::make_unique<FGPropagate>(this);
  auxiliary_ = std::make_unique<FGAuxiliary>(this);
  ic_ = std::make_unique<FGInitialCondition>(this);
  models_[eAtmosphere] = atmosphere_.get();
  models_[eInertial] = inertial_.get();
  models_[ePropagate] = propagate_.get();
  models_[eAuxiliary] = auxiliary_.get();
}

FGFDMExec::~FGFDMExec() {
  // Models untie their properties while the tree and the callback still exist.
  ic_.reset();
  auxiliary_.reset();
  propagate_.reset();
  inertial_.reset();
  atmosphere_.reset();
}

bool FGFDMExec::Run() {
  bool holding = state_->Getdt() == 0.0;
  for (int i = 0; i < eNumStandardModels; ++i) {
    if (!models_[i]) continue;
    LoadInputs(i);
    models_[i]->Run(holding);
  }
  state_->IncrTime();
  return true;
}

void FGFDMExec::Initialize(FGInitialCondition* ic) {
  if (!ic) ic = ic_.get();
  propagate_->in.GM = inertial_->GetGM();
  propagate_->SetInitialState(*ic);
  FGColumnVector3 wind = ic->GetWindNEDFpsIC();
  atmosphere_->SetWindNED(wind(1), wind(2), wind(3));
  for (int i : {eAtmosphere, ePropagate, eAuxiliary}) {
    LoadInputs(i);
    models_[i]->InitModel();
  }
}

void FGFDMExec::LoadInputs(int model) {
  switch (model) {
    case eAtmosphere:
      atmosphere_->in.altitudeASL = propagate_->GetAltitudeASL();
      break;
    case ePropagate:
      propagate_->in.Force = force_lbf_;
      propagate_->in.Moment = moment_ftlbf_;
      propagate_->in.Mass = mass_slug_;
      propagate_->in.J = inertia_slugft2_;
      propagate_->in.GM = inertial_->GetGM();
      break;
    case eAuxiliary: {
      auto& in = auxiliary_->in;
      in.vUVW = propagate_->GetUVW();
      in.vPQR = propagate_->GetPQR();
      in.vPQRdot = propagate_->GetPQRdot();
      in.vVel = propagate_->GetVel();
      in.vEuler = propagate_->GetEuler();
      in.Tl2b = propagate_->GetTl2b();
      in.vWindNED = atmosphere_->GetWindNED();
      in.TurbPQR = atmosphere_->GetTurbPQR();
      in.BodyForce = force_lbf_;
      in.Mass = mass_slug_;
      in.ToEyePt = eye_from_cg_ft_;
      in.Temperature = atmosphere_->GetTemperature();
      in.Pressure = atmosphere_->GetPressure();
      in.Density = atmosphere_->GetDensity();
      in.SoundSpeed = atmosphere_->GetSoundSpeed();
      in.DensitySL = atmosphere_->GetDensitySL();
      in.PressureSL = atmosphere_->GetPressureSL();
      in.AltitudeASL = propagate_->GetAltitudeASL();
      break;
    }
    default:
      break;
  }
}

void FGFDMExec::Setdt(double dt_s) { state_->Setdt(dt_s); }
double FGFDMExec::GetDeltaT() const { return state_->Getdt(); }
double FGFDMExec::GetSimTime() const { return state_->Getsim_time(); }
void FGFDMExec::SuspendIntegration() { state_->SuspendIntegration(); }
void FGFDMExec::ResumeIntegration() { state_->ResumeIntegration(); }
bool FGFDMExec::IntegrationSuspended() const { return state_->IntegrationSuspended(); }

void FGFDMExec::SetGroundCallback(FGGroundCallback* callback) {
  SetGroundCallback(std::unique_ptr<FGGroundCallback>(callback));
}

void FGFDMExec::SetGroundCallback(std::unique_ptr<FGGroundCallback> callback) {
  ground_callback_ = callback ? std::move(callback) : std::make_unique<FGGroundCallback>();
  // The distance above ground belongs to the new ground at once.
  if (propagate_) propagate_->SetLocation(propagate_->GetLocation());
}

void FGFDMExec::SetForcesAndMoments(const FGColumnVector3& force_lbf, const FGColumnVector3& moment_ftlbf) {
  force_lbf_ = force_lbf;
  moment_ftlbf_ = moment_ftlbf;
}

void FGFDMExec::SetMassProperties(double mass_slug, const FGMatrix33& inertia_slugft2) {
  mass_slug_ = mass_slug;
  inertia_slugft2_ = inertia_slugft2;
}

void FGFDMExec::SetEyepoint(const FGColumnVector3& eye_from_cg_ft) { eye_from_cg_ft_ = eye_from_cg_ft; }

}  // namespace flightdynamics
