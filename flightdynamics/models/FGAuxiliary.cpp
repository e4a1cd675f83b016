#include "flightdynamics/models/FGAuxiliary.h"

#include <cmath>
#include <numbers>

#include "flightdynamics/input_output/FGPropertyManager.h"

namespace flightdynamics {

namespace {

constexpr double kFpsToKts = 0.592483801;
constexpr double kRadToDeg = 180.0 / std::numbers::pi;

const char* const kProperties[] = {"velocities/vt-fps",
                                   "velocities/vc-fps",
                                   "velocities/vc-kts",
                                   "velocities/ve-kts",
                                   "velocities/mach",
                                   "aero/qbar-psf",
                                   "aero/alpha-rad",
                                   "aero/beta-rad",
                                   "aero/alpha-deg",
                                   "aero/beta-deg",
                                   "velocities/vg-fps",
                                   "flight-path/gamma-rad",
                                   "flight-path/psi-gt-rad",
                                   "velocities/phidot-rad_sec",
                                   "velocities/thetadot-rad_sec",
                                   "velocities/psidot-rad_sec",
                                   "accelerations/a-pilot-x-ft_sec2",
                                   "accelerations/a-pilot-y-ft_sec2",
                                   "accelerations/a-pilot-z-ft_sec2",
                                   "velocities/tat-r"};

// Impact pressure over static pressure at Mach m: isentropic compression
// below Mach 1, the Rayleigh pitot formula behind a normal shock above.
double ImpactPressureRatio(double m) {
  if (m < 1.0) return std::pow(1.0 + 0.2 * m * m, 3.5) - 1.0;
  return 166.92158 * std::pow(m, 7.0) / std::pow(7.0 * m * m - 1.0, 2.5) - 1.0;
}

}  // namespace

FGAuxiliary::FGAuxiliary(FGFDMExec* executive) : FGModel(executive, "Auxiliary") { bind(); }

FGAuxiliary::~FGAuxiliary() {
  for (const char* name : kProperties) PropertyManager->Untie(name);
}

bool FGAuxiliary::InitModel() { return !Run(true); }

bool FGAuxiliary::Run(bool /*holding*/) {
  aero_uvw_fps_ = in.vUVW - in.Tl2b * in.vWindNED;
  aero_pqr_rps_ = in.vPQR - in.TurbPQR;
  vt_fps_ = aero_uvw_fps_.Magnitude();
  double u = aero_uvw_fps_(1), v = aero_uvw_fps_(2), w = aero_uvw_fps_(3);
  double uw = std::hypot(u, w);
  alpha_rad_ = uw > 0.0 ? std::atan2(w, u) : 0.0;
  beta_rad_ = vt_fps_ > 0.0 ? std::atan2(v, uw) : 0.0;

  mach_ = in.SoundSpeed > 0.0 ? vt_fps_ / in.SoundSpeed : 0.0;
  qbar_psf_ = 0.5 * in.Density * vt_fps_ * vt_fps_;
  double qc = in.Pressure * ImpactPressureRatio(mach_);
  vc_fps_ = std::sqrt(7.0 * in.PressureSL / in.DensitySL * (std::pow(qc / in.PressureSL + 1.0, 2.0 / 7.0) - 1.0));
  ve_fps_ = in.DensitySL > 0.0 ? vt_fps_ * std::sqrt(in.Density / in.DensitySL) : 0.0;
  tat_R_ = in.Temperature * (1.0 + 0.2 * mach_ * mach_);

  double vn = in.vVel(1), ve = in.vVel(2), vd = in.vVel(3);
  vground_fps_ = std::hypot(vn, ve);
  ground_track_rad_ = vground_fps_ > 0.0 ? std::atan2(ve, vn) : 0.0;
  if (ground_track_rad_ < 0.0) ground_track_rad_ += 2.0 * std::numbers::pi;
  gamma_rad_ = (vground_fps_ > 0.0 || vd != 0.0) ? std::atan2(-vd, vground_fps_) : 0.0;

  double sp = std::sin(in.vEuler(1)), cp = std::cos(in.vEuler(1));
  double ct = std::cos(in.vEuler(2)), tt = std::tan(in.vEuler(2));
  double p = in.vPQR(1), q = in.vPQR(2), r = in.vPQR(3);
  euler_rates_(1) = p + (q * sp + r * cp) * tt;
  euler_rates_(2) = q * cp - r * sp;
  // At a vertical attitude heading and bank are one rotation; the heading
  // rate is then left at its last value instead of dividing by zero.
  if (std::abs(ct) > 1e-9) euler_rates_(3) = (q * sp + r * cp) / ct;

  // The specific force at the centre of gravity plus the eyepoint's
  // tangential and centripetal accelerations about it.
  FGColumnVector3 body_accel = in.Mass > 0.0 ? in.BodyForce / in.Mass : FGColumnVector3();
  pilot_accel_ =
      body_accel + CrossProduct(in.vPQRdot, in.ToEyePt) + CrossProduct(in.vPQR, CrossProduct(in.vPQR, in.ToEyePt));
  return false;
}

double FGAuxiliary::GetVtrueKTS() const { return vt_fps_ * kFpsToKts; }
double FGAuxiliary::GetVcalibratedKTS() const { return vc_fps_ * kFpsToKts; }
double FGAuxiliary::GetVequivalentKTS() const { return ve_fps_ * kFpsToKts; }
double FGAuxiliary::GetAlphaDeg() const { return alpha_rad_ * kRadToDeg; }
double FGAuxiliary::GetBetaDeg() const { return beta_rad_ * kRadToDeg; }

void FGAuxiliary::bind() {
  using A = FGAuxiliary;
  auto& pm = *PropertyManager;
  pm.Tie("velocities/vt-fps", this, &A::GetVt);
  pm.Tie("velocities/vc-fps", this, &A::GetVcalibratedFPS);
  pm.Tie("velocities/vc-kts", this, &A::GetVcalibratedKTS);
  pm.Tie("velocities/ve-kts", this, &A::GetVequivalentKTS);
  pm.Tie("velocities/mach", this, &A::GetMach);
  pm.Tie("aero/qbar-psf", this, &A::Getqbar);
  pm.Tie("aero/alpha-rad", this, &A::Getalpha);
  pm.Tie("aero/beta-rad", this, &A::Getbeta);
  pm.Tie("aero/alpha-deg", this, &A::GetAlphaDeg);
  pm.Tie("aero/beta-deg", this, &A::GetBetaDeg);
  pm.Tie("velocities/vg-fps", this, &A::GetVground);
  pm.Tie("flight-path/gamma-rad", this, &A::GetGamma);
  pm.Tie("flight-path/psi-gt-rad", this, &A::GetGroundTrack);
  pm.Tie("velocities/phidot-rad_sec", this, 1, &A::GetEulerRates);
  pm.Tie("velocities/thetadot-rad_sec", this, 2, &A::GetEulerRates);
  pm.Tie("velocities/psidot-rad_sec", this, 3, &A::GetEulerRates);
  pm.Tie("accelerations/a-pilot-x-ft_sec2", this, 1, &A::GetPilotAccel);
  pm.Tie("accelerations/a-pilot-y-ft_sec2", this, 2, &A::GetPilotAccel);
  pm.Tie("accelerations/a-pilot-z-ft_sec2", this, 3, &A::GetPilotAccel);
  pm.Tie("velocities/tat-r", this, &A::GetTotalTemperature);
}

}  // namespace flightdynamics
