/*
 * Holds the starting position, attitude, velocity, body rates and wind, and publishes them as
 * read-write properties tied to its own accessors. Angles are kept in radians, and the degree
 * accessors convert on the way in and out. Climb rate has no field of its own: it is read from and
 * written into the body velocity through the present attitude, so set the attitude first.
 */
#include "flightdynamics/initialization/FGInitialCondition.h"

#include <cmath>
#include <numbers>

#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/input_output/FGPropertyManager.h"
#include "flightdynamics/math/FGQuaternion.h"

namespace flightdynamics {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr double kKtsToFps = 1.6878098571012;

// The destructor unties exactly these names, so the list must match the ties in bind(); a name
// missing here would stay tied to a destroyed object.
const char* const kProperties[] = {"ic/lat-gc-rad", "ic/long-gc-rad",  "ic/h-sl-ft",   "ic/phi-deg",
                                   "ic/theta-deg",  "ic/psi-true-deg", "ic/u-fps",     "ic/v-fps",
                                   "ic/w-fps",      "ic/roc-fps",      "ic/p-rad_sec", "ic/q-rad_sec",
                                   "ic/r-rad_sec",  "ic/vw-dir-deg",   "ic/vw-mag-kts"};

}  // namespace

// The executive's property manager must already exist, since bind() uses it at once.
FGInitialCondition::FGInitialCondition(FGFDMExec* executive) : property_manager_(executive->GetPropertyManager()) {
  bind();
}

FGInitialCondition::~FGInitialCondition() {
  for (const char* name : kProperties) property_manager_->Untie(name);
}

void FGInitialCondition::SetLatitudeDegIC(double v) { latitude_rad_ = v * kDegToRad; }
void FGInitialCondition::SetLongitudeDegIC(double v) { longitude_rad_ = v * kDegToRad; }
void FGInitialCondition::SetPhiDegIC(double v) { phi_rad_ = v * kDegToRad; }
void FGInitialCondition::SetThetaDegIC(double v) { theta_rad_ = v * kDegToRad; }
void FGInitialCondition::SetPsiDegIC(double v) { psi_rad_ = v * kDegToRad; }
double FGInitialCondition::GetPhiDegIC() const { return phi_rad_ / kDegToRad; }
double FGInitialCondition::GetThetaDegIC() const { return theta_rad_ / kDegToRad; }
double FGInitialCondition::GetPsiDegIC() const { return psi_rad_ / kDegToRad; }

void FGInitialCondition::SetClimbRateFpsIC(double v) {
  FGMatrix33 tl2b = FGQuaternion(phi_rad_, theta_rad_, psi_rad_).GetT();
  // The transpose turns the body velocity into north, east, down; only the down part is replaced
  // before turning back. In level attitude with u = 200, a climb of 10 gives w = -10 and leaves u
  // at 200.
  FGColumnVector3 ned = tl2b.Transposed() * uvw_fps_;
  ned(3) = -v;
  uvw_fps_ = tl2b * ned;
}

double FGInitialCondition::GetClimbRateFpsIC() const {
  FGMatrix33 tl2b = FGQuaternion(phi_rad_, theta_rad_, psi_rad_).GetT();
  return -(tl2b.Transposed() * uvw_fps_)(3);
}

FGColumnVector3 FGInitialCondition::GetWindNEDFpsIC() const {
  double speed = wind_mag_kts_ * kKtsToFps;
  double dir = wind_dir_deg_ * kDegToRad;
  // The direction is where the wind comes from, hence the minus signs: 90 degrees at 10 kts gives
  // about (0, -16.9, 0), air moving west.
  return {-std::cos(dir) * speed, -std::sin(dir) * speed, 0.0};
}

void FGInitialCondition::bind() {
  using IC = FGInitialCondition;
  auto& pm = *property_manager_;
  pm.Tie("ic/lat-gc-rad", this, &IC::GetLatitudeRadIC, &IC::SetLatitudeRadIC);
  pm.Tie("ic/long-gc-rad", this, &IC::GetLongitudeRadIC, &IC::SetLongitudeRadIC);
  pm.Tie("ic/h-sl-ft", this, &IC::GetAltitudeASLFtIC, &IC::SetAltitudeASLFtIC);
  pm.Tie("ic/phi-deg", this, &IC::GetPhiDegIC, &IC::SetPhiDegIC);
  pm.Tie("ic/theta-deg", this, &IC::GetThetaDegIC, &IC::SetThetaDegIC);
  pm.Tie("ic/psi-true-deg", this, &IC::GetPsiDegIC, &IC::SetPsiDegIC);
  pm.Tie("ic/u-fps", this, &IC::GetUBodyFpsIC, &IC::SetUBodyFpsIC);
  pm.Tie("ic/v-fps", this, &IC::GetVBodyFpsIC, &IC::SetVBodyFpsIC);
  pm.Tie("ic/w-fps", this, &IC::GetWBodyFpsIC, &IC::SetWBodyFpsIC);
  pm.Tie("ic/roc-fps", this, &IC::GetClimbRateFpsIC, &IC::SetClimbRateFpsIC);
  pm.Tie("ic/p-rad_sec", this, &IC::GetPRadpsIC, &IC::SetPRadpsIC);
  pm.Tie("ic/q-rad_sec", this, &IC::GetQRadpsIC, &IC::SetQRadpsIC);
  pm.Tie("ic/r-rad_sec", this, &IC::GetRRadpsIC, &IC::SetRRadpsIC);
  pm.Tie("ic/vw-dir-deg", this, &IC::GetWindDirDegIC, &IC::SetWindDirDegIC);
  pm.Tie("ic/vw-mag-kts", this, &IC::GetWindMagKtsIC, &IC::SetWindMagKtsIC);
}

}  // namespace flightdynamics
