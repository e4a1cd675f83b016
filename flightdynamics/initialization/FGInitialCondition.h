#pragma once
#include "flightdynamics/math/FGColumnVector3.h"

namespace flightdynamics {

class FGFDMExec;
class FGPropertyManager;

// Initial conditions: where and how the model starts when the time state
// initialises it (FGState::Initialize). Position is geocentric latitude and
// longitude with the altitude above sea level; attitude the Euler angles;
// velocity the body velocity over the ground; wind the direction it blows
// from and its speed, handed to the atmosphere.
//
//   ic->SetLatitudeRadIC(0.834); ic->SetLongitudeRadIC(0.227);
//   ic->SetAltitudeASLFtIC(1415); ic->SetPsiDegIC(340); ic->SetUBodyFpsIC(200);
//   exec.GetState()->Initialize(ic);
//
// Properties: "ic/lat-gc-rad", "ic/long-gc-rad", "ic/h-sl-ft", "ic/phi-deg",
// "ic/theta-deg", "ic/psi-true-deg", "ic/u-fps", "ic/v-fps", "ic/w-fps",
// "ic/roc-fps", "ic/p-rad_sec", "ic/q-rad_sec", "ic/r-rad_sec",
// "ic/vw-dir-deg", "ic/vw-mag-kts".
class FGInitialCondition {
 public:
  explicit FGInitialCondition(FGFDMExec* executive);
  ~FGInitialCondition();
  FGInitialCondition(const FGInitialCondition&) = delete;
  FGInitialCondition& operator=(const FGInitialCondition&) = delete;

  void SetLatitudeRadIC(double v) { latitude_rad_ = v; }
  void SetLongitudeRadIC(double v) { longitude_rad_ = v; }
  void SetLatitudeDegIC(double v);
  void SetLongitudeDegIC(double v);
  void SetAltitudeASLFtIC(double v) { altitude_asl_ft_ = v; }
  void SetPhiDegIC(double v);
  void SetThetaDegIC(double v);
  void SetPsiDegIC(double v);
  void SetPhiRadIC(double v) { phi_rad_ = v; }
  void SetThetaRadIC(double v) { theta_rad_ = v; }
  void SetPsiRadIC(double v) { psi_rad_ = v; }
  void SetUBodyFpsIC(double v) { uvw_fps_(1) = v; }
  void SetVBodyFpsIC(double v) { uvw_fps_(2) = v; }
  void SetWBodyFpsIC(double v) { uvw_fps_(3) = v; }
  // Sets the vertical speed over the ground (up positive) at the present
  // attitude, keeping the velocity's horizontal part.
  void SetClimbRateFpsIC(double v);
  void SetPRadpsIC(double v) { pqr_rps_(1) = v; }
  void SetQRadpsIC(double v) { pqr_rps_(2) = v; }
  void SetRRadpsIC(double v) { pqr_rps_(3) = v; }
  void SetWindDirDegIC(double v) { wind_dir_deg_ = v; }
  void SetWindMagKtsIC(double v) { wind_mag_kts_ = v; }

  double GetLatitudeRadIC() const { return latitude_rad_; }
  double GetLongitudeRadIC() const { return longitude_rad_; }
  double GetAltitudeASLFtIC() const { return altitude_asl_ft_; }
  double GetPhiRadIC() const { return phi_rad_; }
  double GetThetaRadIC() const { return theta_rad_; }
  double GetPsiRadIC() const { return psi_rad_; }
  double GetPhiDegIC() const;
  double GetThetaDegIC() const;
  double GetPsiDegIC() const;
  double GetUBodyFpsIC() const { return uvw_fps_(1); }
  double GetVBodyFpsIC() const { return uvw_fps_(2); }
  double GetWBodyFpsIC() const { return uvw_fps_(3); }
  double GetClimbRateFpsIC() const;
  double GetPRadpsIC() const { return pqr_rps_(1); }
  double GetQRadpsIC() const { return pqr_rps_(2); }
  double GetRRadpsIC() const { return pqr_rps_(3); }
  double GetWindDirDegIC() const { return wind_dir_deg_; }
  double GetWindMagKtsIC() const { return wind_mag_kts_; }
  // The air mass's velocity over the ground (north, east, down), ft/s: a wind
  // from the north moves the air south.
  FGColumnVector3 GetWindNEDFpsIC() const;

 private:
  void bind();

  FGPropertyManager* property_manager_;
  double latitude_rad_ = 0.0, longitude_rad_ = 0.0, altitude_asl_ft_ = 0.0;
  double phi_rad_ = 0.0, theta_rad_ = 0.0, psi_rad_ = 0.0;
  FGColumnVector3 uvw_fps_, pqr_rps_;
  double wind_dir_deg_ = 0.0, wind_mag_kts_ = 0.0;
};

}  // namespace flightdynamics
