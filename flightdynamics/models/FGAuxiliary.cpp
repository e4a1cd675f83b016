#include "flightdynamics/models/FGAuxiliary.h"

#include <cmath>
#include <numbers>

#include "flightdynamics/input_output/FGPropertyManager.h"

namespace flightdynamics {

namespace {

constexpr double kFpsToKts = 0.592483801;
constexpr double kDegPerRad = 180.0 / std::numbers::pi;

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
                                   "velocities/tat-r",
                                   "velocities/p-aero-rad_sec",
                                   "velocities/q-aero-rad_sec",
                                   "velocities/r-aero-rad_sec",
                                   "velocities/u-aero-fps",
                                   "velocities/v-aero-fps",
                                   "velocities/w-aero-fps",
                                   "velocities/vtrue-kts",
                                   "velocities/ve-fps",
                                   "velocities/machU",
                                   "velocities/h-dot-fps",
                                   "aero/alphadot-rad_sec",
                                   "aero/betadot-rad_sec",
                                   "aero/alphadot-deg_sec",
                                   "aero/betadot-deg_sec",
                                   "aero/mag-beta-rad",
                                   "aero/mag-beta-deg",
                                   "aero/alpha-wing-rad",
                                   "aero/bi2vel",
                                   "aero/ci2vel",
                                   "aero/h_b-cg-ft",
                                   "aero/h_b-mac-ft",
                                   "aero/qbarUW-psf",
                                   "aero/qbarUV-psf",
                                   "accelerations/n-pilot-x-norm",
                                   "accelerations/n-pilot-y-norm",
                                   "accelerations/n-pilot-z-norm",
                                   "accelerations/Nz",
                                   "flight-path/gamma-deg",
                                   "aero/Re"};

constexpr double kGravity_fps2 = 32.174049;
// Below this airspeed (ft/s) the quotients by the airspeed are left at 0: the
// terms they scale vanish with the dynamic pressure anyway.
constexpr double kMinAirspeed_fps = 0.1;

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
  body_accel_ = in.Mass > 0.0 ? in.BodyForce / in.Mass : FGColumnVector3();
  pilot_accel_ =
      body_accel_ + CrossProduct(in.vPQRdot, in.ToEyePt) + CrossProduct(in.vPQR, CrossProduct(in.vPQR, in.ToEyePt));

  // Rates of alpha = atan2(w, u) and beta = atan2(v, |(u, w)|); the wind is
  // taken as steady over the step.
  const FGColumnVector3& a = in.vUVWdot;
  double uw2 = u * u + w * w;
  if (uw2 > kMinAirspeed_fps * kMinAirspeed_fps) {
    alpha_dot_rps_ = (u * a(3) - w * a(1)) / uw2;
    double uw_dot = (u * a(1) + w * a(3)) / uw;
    beta_dot_rps_ = (uw * a(2) - v * uw_dot) / (vt_fps_ * vt_fps_);
  } else {
    alpha_dot_rps_ = beta_dot_rps_ = 0.0;
  }
  bool moving = vt_fps_ > kMinAirspeed_fps;
  bi2vel_ = moving ? in.Wingspan / (2.0 * vt_fps_) : 0.0;
  ci2vel_ = moving ? in.Wingchord / (2.0 * vt_fps_) : 0.0;
  reynolds_ = in.KinematicViscosity > 0.0 ? vt_fps_ * in.Wingchord / in.KinematicViscosity : 0.0;
  qbar_uw_psf_ = 0.5 * in.Density * uw2;
  qbar_uv_psf_ = 0.5 * in.Density * (u * u + v * v);
  mach_u_ = in.SoundSpeed > 0.0 ? u / in.SoundSpeed : 0.0;
  if (in.Wingspan > 0.0) {
    // The reference point's height: the body vector to it turned into the
    // local frame, whose z points down.
    double rp_down_ft = (in.Tl2b.Transposed() * in.RPBody)(3);
    h_over_b_cg_ = in.DistanceAGL / in.Wingspan;
    h_over_b_mac_ = (in.DistanceAGL - rp_down_ft) / in.Wingspan;
  } else {
    h_over_b_cg_ = h_over_b_mac_ = 0.0;
  }
  return false;
}

double FGAuxiliary::GetVtrueKTS() const { return vt_fps_ * kFpsToKts; }
double FGAuxiliary::GetVcalibratedKTS() const { return vc_fps_ * kFpsToKts; }
double FGAuxiliary::GetVequivalentKTS() const { return ve_fps_ * kFpsToKts; }
double FGAuxiliary::GetAlphaDeg() const { return alpha_rad_ * kDegPerRad; }
double FGAuxiliary::GetBetaDeg() const { return beta_rad_ * kDegPerRad; }
double FGAuxiliary::GetGammaDeg() const { return gamma_rad_ * kDegPerRad; }
double FGAuxiliary::GetAdotDeg() const { return alpha_dot_rps_ * kDegPerRad; }
double FGAuxiliary::GetBdotDeg() const { return beta_dot_rps_ * kDegPerRad; }
double FGAuxiliary::GetMagBeta() const { return std::abs(beta_rad_); }
double FGAuxiliary::GetMagBetaDeg() const { return std::abs(beta_rad_) * kDegPerRad; }
double FGAuxiliary::GetNpilot(int i) const { return pilot_accel_(i) / kGravity_fps2; }
// The load factor: 1 in level flight, positive when the lift pulls up.
double FGAuxiliary::GetNz() const { return -body_accel_(3) / kGravity_fps2; }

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
  using Indexed = double (A::*)(int) const;
  pm.Tie("velocities/p-aero-rad_sec", this, 1, static_cast<Indexed>(&A::GetAeroPQR));
  pm.Tie("velocities/q-aero-rad_sec", this, 2, static_cast<Indexed>(&A::GetAeroPQR));
  pm.Tie("velocities/r-aero-rad_sec", this, 3, static_cast<Indexed>(&A::GetAeroPQR));
  pm.Tie("velocities/u-aero-fps", this, 1, static_cast<Indexed>(&A::GetAeroUVW));
  pm.Tie("velocities/v-aero-fps", this, 2, static_cast<Indexed>(&A::GetAeroUVW));
  pm.Tie("velocities/w-aero-fps", this, 3, static_cast<Indexed>(&A::GetAeroUVW));
  pm.Tie("velocities/vtrue-kts", this, &A::GetVtrueKTS);
  pm.Tie("velocities/ve-fps", this, &A::GetVequivalentFPSOut);
  pm.Tie("velocities/machU", this, &A::GetMachU);
  pm.Tie("velocities/h-dot-fps", this, &A::GetHdot);
  pm.Tie("aero/alphadot-rad_sec", this, &A::Getadot);
  pm.Tie("aero/betadot-rad_sec", this, &A::Getbdot);
  pm.Tie("aero/alphadot-deg_sec", this, &A::GetAdotDeg);
  pm.Tie("aero/betadot-deg_sec", this, &A::GetBdotDeg);
  pm.Tie("aero/mag-beta-rad", this, &A::GetMagBeta);
  pm.Tie("aero/mag-beta-deg", this, &A::GetMagBetaDeg);
  pm.Tie("aero/alpha-wing-rad", this, &A::GetAlphaWing);
  pm.Tie("aero/bi2vel", this, &A::Getbi2vel);
  pm.Tie("aero/ci2vel", this, &A::Getci2vel);
  // Height over span, despite the unit in the name the format gives them.
  pm.Tie("aero/h_b-cg-ft", this, &A::GetHOverBCG);
  pm.Tie("aero/h_b-mac-ft", this, &A::GetHOverBMAC);
  pm.Tie("aero/qbarUW-psf", this, &A::GetqbarUW);
  pm.Tie("aero/qbarUV-psf", this, &A::GetqbarUV);
  pm.Tie("accelerations/n-pilot-x-norm", this, 1, &A::GetNpilot);
  pm.Tie("accelerations/n-pilot-y-norm", this, 2, &A::GetNpilot);
  pm.Tie("accelerations/n-pilot-z-norm", this, 3, &A::GetNpilot);
  pm.Tie("accelerations/Nz", this, &A::GetNz);
  pm.Tie("flight-path/gamma-deg", this, &A::GetGammaDeg);
  pm.Tie("aero/Re", this, &A::GetReynoldsNumber);
}

}  // namespace flightdynamics
