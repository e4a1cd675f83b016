#pragma once
#include "flightdynamics/math/FGColumnVector3.h"
#include "flightdynamics/math/FGMatrix33.h"
#include "flightdynamics/models/FGModel.h"

namespace flightdynamics {

// Values derived from the state and the air: airspeeds (true, calibrated,
// equivalent), Mach, dynamic pressure, angle of attack and sideslip against
// the air mass (wind and turbulence included), Euler rates, ground track,
// ground speed, flight-path angle, the accelerations the pilot feels at the
// eyepoint and the total air temperature; the rates of the aerodynamic
// angles, the span and chord over twice the airspeed (the factors that make
// rate derivatives dimensionless), the height over the span and the
// Reynolds number of the chord.
//
// Calibrated airspeed is the speed that gives, at sea level, the impact
// pressure of the present flight: isentropic below Mach 1, behind the normal
// shock of a pitot tube above.
class FGAuxiliary : public FGModel {
 public:
  struct Inputs {
    FGColumnVector3 vUVW, vPQR, vPQRdot, vVel;  // body velocity, rates, angular accelerations, NED velocity
    FGColumnVector3 vUVWdot;                    // body acceleration, ft/s^2
    FGColumnVector3 vEuler;                     // phi, theta, psi
    FGMatrix33 Tl2b;
    FGColumnVector3 vWindNED, TurbPQR;
    FGColumnVector3 BodyForce;  // lbf, everything but gravity
    double Mass = 0.0;          // slugs
    FGColumnVector3 ToEyePt;    // eyepoint from the centre of gravity, body axes, ft
    double Temperature = 518.67, Pressure = 2116.2166, Density = 0.0023768924, SoundSpeed = 1116.45;
    double KinematicViscosity = 1.5723e-4;  // ft^2/s
    double DensitySL = 0.0023768924, PressureSL = 2116.2166;
    double AltitudeASL = 0.0;  // ft
    double DistanceAGL = 0.0;  // ft, of the centre of gravity
    double Wingspan = 0.0, Wingchord = 0.0;  // ft; 0 without an aircraft
    double WingIncidence = 0.0;              // rad
    FGColumnVector3 RPBody;                  // aerodynamic reference point from the centre of gravity, body axes, ft
  } in;

  explicit FGAuxiliary(FGFDMExec* executive);
  ~FGAuxiliary() override;
  bool Run(bool holding) override;
  bool InitModel() override;

  double GetVt() const { return vt_fps_; }
  double GetVtrueFPS() const { return vt_fps_; }
  double GetVtrueKTS() const;
  double GetVcalibratedFPS() const { return vc_fps_; }
  double GetVcalibratedKTS() const;
  double GetVequivalentFPS() const { return ve_fps_; }
  double GetVequivalentKTS() const;
  double GetMach() const { return mach_; }
  double Getqbar() const { return qbar_psf_; }
  double Getalpha() const { return alpha_rad_; }
  double Getbeta() const { return beta_rad_; }
  double GetAlphaDeg() const;
  double GetBetaDeg() const;
  const FGColumnVector3& GetAeroUVW() const { return aero_uvw_fps_; }
  double GetAeroUVW(int i) const { return aero_uvw_fps_(i); }
  const FGColumnVector3& GetAeroPQR() const { return aero_pqr_rps_; }
  const FGColumnVector3& GetEulerRates() const { return euler_rates_; }
  double GetEulerRates(int i) const { return euler_rates_(i); }
  double GetGroundTrack() const { return ground_track_rad_; }
  double GetVground() const { return vground_fps_; }
  double GetGamma() const { return gamma_rad_; }
  double GetGammaDeg() const;
  // The Reynolds number of the wing chord: airspeed times chord over the
  // air's kinematic viscosity.
  double GetReynoldsNumber() const { return reynolds_; }
  const FGColumnVector3& GetPilotAccel() const { return pilot_accel_; }
  double GetPilotAccel(int i) const { return pilot_accel_(i); }
  double GetTotalTemperature() const { return tat_R_; }
  double GetAeroPQR(int i) const { return aero_pqr_rps_(i); }
  double Getadot() const { return alpha_dot_rps_; }
  double Getbdot() const { return beta_dot_rps_; }
  double GetAdotDeg() const;
  double GetBdotDeg() const;
  double GetMagBeta() const;
  double GetMagBetaDeg() const;
  double GetAlphaWing() const { return alpha_rad_ + in.WingIncidence; }
  double Getbi2vel() const { return bi2vel_; }
  double Getci2vel() const { return ci2vel_; }
  double GetHOverBCG() const { return h_over_b_cg_; }
  double GetHOverBMAC() const { return h_over_b_mac_; }
  double GetqbarUW() const { return qbar_uw_psf_; }
  double GetqbarUV() const { return qbar_uv_psf_; }
  double GetMachU() const { return mach_u_; }
  double GetVequivalentFPSOut() const { return ve_fps_; }
  double GetNpilot(int i) const;
  double GetNz() const;
  double GetHdot() const { return -in.vVel(3); }
  double GetAltitudeASL() const { return in.AltitudeASL; }

 private:
  void bind();

  double vt_fps_ = 0.0, vc_fps_ = 0.0, ve_fps_ = 0.0, mach_ = 0.0, qbar_psf_ = 0.0;
  double alpha_rad_ = 0.0, beta_rad_ = 0.0;
  FGColumnVector3 aero_uvw_fps_, aero_pqr_rps_, euler_rates_, pilot_accel_;
  double ground_track_rad_ = 0.0, vground_fps_ = 0.0, gamma_rad_ = 0.0, tat_R_ = 518.67;
  double alpha_dot_rps_ = 0.0, beta_dot_rps_ = 0.0, bi2vel_ = 0.0, ci2vel_ = 0.0;
  double h_over_b_cg_ = 0.0, h_over_b_mac_ = 0.0, qbar_uw_psf_ = 0.0, qbar_uv_psf_ = 0.0, mach_u_ = 0.0;
  double reynolds_ = 0.0;
  FGColumnVector3 body_accel_;
};

}  // namespace flightdynamics
