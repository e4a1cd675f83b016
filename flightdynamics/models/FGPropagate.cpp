#include "flightdynamics/models/FGPropagate.h"

#include <cmath>
#include <numbers>

#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/initialization/FGInitialCondition.h"
#include "flightdynamics/input_output/FGGroundCallback.h"
#include "flightdynamics/input_output/FGPropertyManager.h"

namespace flightdynamics {

namespace {

const char* const kProperties[] = {"position/h-sl-ft",
                                   "position/h-agl-ft",
                                   "position/lat-gc-rad",
                                   "position/long-gc-rad",
                                   "position/radius-to-vehicle-ft",
                                   "velocities/u-fps",
                                   "velocities/v-fps",
                                   "velocities/w-fps",
                                   "velocities/p-rad_sec",
                                   "velocities/q-rad_sec",
                                   "velocities/r-rad_sec",
                                   "velocities/v-north-fps",
                                   "velocities/v-east-fps",
                                   "velocities/v-down-fps",
                                   "attitude/phi-rad",
                                   "attitude/theta-rad",
                                   "attitude/psi-rad",
                                   "accelerations/udot-ft_sec2",
                                   "accelerations/vdot-ft_sec2",
                                   "accelerations/wdot-ft_sec2",
                                   "attitude/phi-deg",
                                   "attitude/theta-deg",
                                   "attitude/psi-deg",
                                   "attitude/roll-rad",
                                   "attitude/pitch-rad",
                                   "attitude/heading-true-rad",
                                   "accelerations/pdot-rad_sec2",
                                   "accelerations/qdot-rad_sec2",
                                   "accelerations/rdot-rad_sec2",
                                   "position/geod-alt-ft"};

}  // namespace

FGPropagate::FGPropagate(FGFDMExec* executive) : FGModel(executive, "Propagate") {
  // A defined start: on the reference sphere at 0 N 0 E, level, at rest.
  location_.SetPosition(0.0, 0.0, FGLocation::kReferenceRadius_ft);
  SetQuaternion(FGQuaternion());
  bind();
}

FGPropagate::~FGPropagate() {
  for (const char* name : kProperties) PropertyManager->Untie(name);
}

bool FGPropagate::InitModel() {
  ComputeRates();
  return true;
}

double FGPropagate::GetSeaLevelRadius() const {
  const FGGroundCallback* ground = FDMExec->GetGroundCallback();
  return ground ? ground->GetSeaLevelRadius() : FGLocation::kReferenceRadius_ft;
}

FGPropagate::State FGPropagate::Derivative(const State& s, const FGMatrix33& Jinv) const {
  FGMatrix33 tec2b = s.q.GetT();
  double r = s.position.Magnitude();
  FGColumnVector3 gravity_ec = r > 0.0 ? s.position * (-in.GM / (r * r * r)) : FGColumnVector3();
  FGColumnVector3 specific_force = in.Mass > 0.0 ? in.Force / in.Mass : FGColumnVector3();
  State d;
  d.position = tec2b.Transposed() * s.uvw;
  // Body axes turn with the body, hence the transport term -w x v.
  d.uvw = specific_force + tec2b * gravity_ec - CrossProduct(s.pqr, s.uvw);
  d.pqr = Jinv * (in.Moment - CrossProduct(s.pqr, in.J * s.pqr));
  d.q = s.q.GetQDot(s.pqr);
  return d;
}

bool FGPropagate::Run(bool holding) {
  double dt = FDMExec->GetDeltaT();
  if (!holding && dt > 0.0) {
    FGMatrix33 Jinv = in.J.Inverse();
    auto add = [](const State& s, const State& d, double h) {
      return State{s.position + d.position * h, s.uvw + d.uvw * h, s.pqr + d.pqr * h, s.q + d.q * h};
    };
    State s0{location_.GetECEF(), uvw_, pqr_, q_ecef_};
    State k1 = Derivative(s0, Jinv);
    State k2 = Derivative(add(s0, k1, dt / 2), Jinv);
    State k3 = Derivative(add(s0, k2, dt / 2), Jinv);
    State k4 = Derivative(add(s0, k3, dt), Jinv);
    auto combine = [&](auto State::*member) {
      return s0.*member + ((k1.*member) + (k2.*member) * 2.0 + (k3.*member) * 2.0 + (k4.*member)) * (dt / 6.0);
    };
    location_.SetECEF(combine(&State::position));
    uvw_ = combine(&State::uvw);
    pqr_ = combine(&State::pqr);
    q_ecef_ = combine(&State::q).Normalized();
  }
  UpdateDerived();
  ComputeRates();
  return false;
}

void FGPropagate::ComputeRates() {
  State d = Derivative(State{location_.GetECEF(), uvw_, pqr_, q_ecef_}, in.J.Inverse());
  uvw_dot_ = d.uvw;
  pqr_dot_ = d.pqr;
  location_dot_ = d.position;
  // The local frame turns as the body moves over the sphere: about east by
  // v_north / r, about north by v_east / r and about down by the longitude
  // rate's share. Near a pole the last term is dropped rather than divided by
  // a vanishing cosine.
  double r = location_.GetRadius();
  FGColumnVector3 local_rate;
  if (r > 0.0) {
    double cl = std::cos(location_.GetLatitude());
    double down = std::abs(cl) > 1e-9 ? -vel_ned_(2) * std::sin(location_.GetLatitude()) / (cl * r) : 0.0;
    local_rate = FGColumnVector3(vel_ned_(2) / r, -vel_ned_(1) / r, down);
  }
  q_local_dot_ = q_local_.GetQDot(pqr_ - tl2b_ * local_rate);
}

void FGPropagate::UpdateDerived() {
  tec2b_ = q_ecef_.GetT();
  tb2ec_ = tec2b_.Transposed();
  tl2b_ = tec2b_ * location_.GetTl2ec();
  tb2l_ = tl2b_.Transposed();
  // q and -q are the same attitude; the matrix gives the one with a
  // non-negative scalar part, which changes sign where the heading passes
  // 180 deg. The side of the last one is kept, so that the readable rate,
  // worked out for that side, still turns the attitude the way it goes.
  const FGQuaternion q_local(tl2b_);
  const double same_side = q_local(1) * q_local_(1) + q_local(2) * q_local_(2) + q_local(3) * q_local_(3) +
                           q_local(4) * q_local_(4);
  q_local_ = same_side < 0.0 ? q_local * -1.0 : q_local;
  euler_ = tl2b_.GetEuler();
  vel_ned_ = tb2l_ * uvw_;
  terrain_radius_ft_ = GetSeaLevelRadius();
  distance_agl_ft_ = GetAltitudeASL();
  if (const FGGroundCallback* ground = FDMExec->GetGroundCallback()) {
    FGLocation contact;
    FGColumnVector3 normal, velocity;
    ground->GetAGLevel(FDMExec->GetSimTime(), location_, contact, normal, velocity);
    terrain_radius_ft_ = contact.GetRadius();
    distance_agl_ft_ = location_.GetRadius() - terrain_radius_ft_;
  }
}

void FGPropagate::SetInitialState(const FGInitialCondition& ic) {
  location_.SetPosition(ic.GetLongitudeRadIC(), ic.GetLatitudeRadIC(), ic.GetAltitudeASLFtIC() + GetSeaLevelRadius());
  uvw_ = FGColumnVector3(ic.GetUBodyFpsIC(), ic.GetVBodyFpsIC(), ic.GetWBodyFpsIC());
  pqr_ = FGColumnVector3(ic.GetPRadpsIC(), ic.GetQRadpsIC(), ic.GetRRadpsIC());
  SetQuaternion(FGQuaternion(ic.GetPhiRadIC(), ic.GetThetaRadIC(), ic.GetPsiRadIC()));
  ComputeRates();
}

void FGPropagate::SetLocation(const FGLocation& location) {
  // The attitude is held relative to the local frame, which moves with the location.
  FGQuaternion q_local = q_local_;
  location_ = location;
  SetQuaternion(q_local);
}

void FGPropagate::SetLatitude(double latitude_rad) {
  FGLocation l = location_;
  l.SetLatitude(latitude_rad);
  SetLocation(l);
}

void FGPropagate::SetLongitude(double longitude_rad) {
  FGLocation l = location_;
  l.SetLongitude(longitude_rad);
  SetLocation(l);
}

void FGPropagate::SetAltitudeASL(double altitude_ft) {
  location_.SetRadius(altitude_ft + GetSeaLevelRadius());
  UpdateDerived();
}

void FGPropagate::SetUVW(const FGColumnVector3& uvw_fps) {
  uvw_ = uvw_fps;
  UpdateDerived();
}

void FGPropagate::SetUVW(int i, double value_fps) {
  uvw_(i) = value_fps;
  UpdateDerived();
}

void FGPropagate::SetPQR(const FGColumnVector3& pqr_rps) {
  pqr_ = pqr_rps;
  UpdateDerived();
}

void FGPropagate::SetPQR(int i, double value_rps) {
  pqr_(i) = value_rps;
  UpdateDerived();
}

void FGPropagate::SetQuaternion(const FGQuaternion& q) {
  FGMatrix33 tec2b = q.Normalized().GetT() * location_.GetTec2l();
  q_ecef_ = FGQuaternion(tec2b);
  UpdateDerived();
}

void FGPropagate::SetQuaternionECEF(const FGQuaternion& q) {
  q_ecef_ = q.Normalized();
  UpdateDerived();
}

double FGPropagate::GetEulerDeg(int i) const { return euler_(i) * 180.0 / std::numbers::pi; }

void FGPropagate::bind() {
  auto& pm = *PropertyManager;
  pm.Tie("position/h-sl-ft", this, &FGPropagate::GetAltitudeASL, &FGPropagate::SetAltitudeASL);
  pm.Tie("position/h-agl-ft", this, &FGPropagate::GetDistanceAGL);
  pm.Tie("position/lat-gc-rad", this, &FGPropagate::GetLatitude, &FGPropagate::SetLatitude);
  pm.Tie("position/long-gc-rad", this, &FGPropagate::GetLongitude, &FGPropagate::SetLongitude);
  pm.Tie("position/radius-to-vehicle-ft", this, &FGPropagate::GetRadius);
  pm.Tie("velocities/u-fps", this, 1, &FGPropagate::GetUVW);
  pm.Tie("velocities/v-fps", this, 2, &FGPropagate::GetUVW);
  pm.Tie("velocities/w-fps", this, 3, &FGPropagate::GetUVW);
  pm.Tie("velocities/p-rad_sec", this, 1, &FGPropagate::GetPQR);
  pm.Tie("velocities/q-rad_sec", this, 2, &FGPropagate::GetPQR);
  pm.Tie("velocities/r-rad_sec", this, 3, &FGPropagate::GetPQR);
  pm.Tie("velocities/v-north-fps", this, 1, &FGPropagate::GetVel);
  pm.Tie("velocities/v-east-fps", this, 2, &FGPropagate::GetVel);
  pm.Tie("velocities/v-down-fps", this, 3, &FGPropagate::GetVel);
  pm.Tie("attitude/phi-rad", this, 1, &FGPropagate::GetEuler);
  pm.Tie("attitude/theta-rad", this, 2, &FGPropagate::GetEuler);
  pm.Tie("attitude/psi-rad", this, 3, &FGPropagate::GetEuler);
  pm.Tie("accelerations/udot-ft_sec2", this, 1, &FGPropagate::GetUVWdot);
  pm.Tie("accelerations/vdot-ft_sec2", this, 2, &FGPropagate::GetUVWdot);
  pm.Tie("accelerations/wdot-ft_sec2", this, 3, &FGPropagate::GetUVWdot);
  pm.Tie("attitude/phi-deg", this, 1, &FGPropagate::GetEulerDeg);
  pm.Tie("attitude/theta-deg", this, 2, &FGPropagate::GetEulerDeg);
  pm.Tie("attitude/psi-deg", this, 3, &FGPropagate::GetEulerDeg);
  // The same angles under the names the format also gives them.
  pm.Tie("attitude/roll-rad", this, 1, &FGPropagate::GetEuler);
  pm.Tie("attitude/pitch-rad", this, 2, &FGPropagate::GetEuler);
  pm.Tie("attitude/heading-true-rad", this, 3, &FGPropagate::GetEuler);
  pm.Tie("accelerations/pdot-rad_sec2", this, 1, &FGPropagate::GetPQRdot);
  pm.Tie("accelerations/qdot-rad_sec2", this, 2, &FGPropagate::GetPQRdot);
  pm.Tie("accelerations/rdot-rad_sec2", this, 3, &FGPropagate::GetPQRdot);
  // Over the spherical Earth the height above the reference surface is the
  // height above sea level.
  pm.Tie("position/geod-alt-ft", this, &FGPropagate::GetAltitudeASL);
}

}  // namespace flightdynamics
