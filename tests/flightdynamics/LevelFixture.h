#pragma once
#include <cmath>
#include <filesystem>

#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/FGState.h"
#include "flightdynamics/initialization/FGInitialCondition.h"
#include "flightdynamics/input_output/FGPropertyManager.h"
#include "flightdynamics/math/FGMatrix33.h"
#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/FGPropagate.h"
#include "tests/support/SourcePaths.h"

// The light aircraft "LEVEL" of tests/fixtures/flightdynamics/level, and a
// trim for straight and level flight: angle of attack (= pitch), pitch trim
// command and thrust such that u, w and q do not change, found by Newton's
// method on frozen steps.
inline std::filesystem::path LevelFolder() {
  return std::filesystem::path(TestFixturesDir()) / "flightdynamics/level";
}

inline bool LoadLevel(flightdynamics::FGFDMExec& exec) {
  return exec.LoadModel(LevelFolder(), LevelFolder(), LevelFolder(), "LEVEL", false);
}

struct LevelTrim {
  double alpha_rad = 0.0, pitch_trim_norm = 0.0, thrust_lbs = 0.0;
  double residual = 0.0;  // largest |udot|, |wdot| (ft/s^2) or |qdot| (rad/s^2) left
};

// Places the aircraft at `altitude_ft`, `speed_fps`, wings level heading north,
// with the trim values `x` (alpha, pitch trim, thrust), and returns udot,
// wdot and qdot of a frozen step.
inline flightdynamics::FGColumnVector3 LevelResidual(flightdynamics::FGFDMExec& exec, double altitude_ft,
                                                     double speed_fps, const flightdynamics::FGColumnVector3& x) {
  using namespace flightdynamics;
  FGInitialCondition& ic = *exec.GetIC();
  ic.SetLatitudeRadIC(0.8);
  ic.SetLongitudeRadIC(0.2);
  ic.SetAltitudeASLFtIC(altitude_ft);
  ic.SetThetaRadIC(x(1));
  ic.SetUBodyFpsIC(speed_fps * std::cos(x(1)));
  ic.SetWBodyFpsIC(speed_fps * std::sin(x(1)));
  exec.GetState()->Initialize(&ic);
  FGPropertyManager& pm = *exec.GetPropertyManager();
  pm.SetDouble("ap/altitude-setpoint-ft", altitude_ft);
  exec.GetFCS()->SetPitchTrimCmd(x(2));
  pm.SetDouble("external_reactions/thrust/x", x(3));
  exec.Setdt(0.0);
  // Models read each other's outputs of the step before: a few frozen steps settle them.
  for (int i = 0; i < 4; ++i) exec.Run();
  const FGPropagate& p = *exec.GetPropagate();
  return FGColumnVector3(p.GetUVWdot(1), p.GetUVWdot(3), p.GetPQRdot(2));
}

inline LevelTrim TrimLevel(flightdynamics::FGFDMExec& exec, double altitude_ft, double speed_fps) {
  using namespace flightdynamics;
  FGColumnVector3 x(0.02, 0.05, 400.0);
  const double steps[3] = {1e-5, 1e-5, 0.1};
  FGColumnVector3 r;
  for (int iteration = 0; iteration < 8; ++iteration) {
    r = LevelResidual(exec, altitude_ft, speed_fps, x);
    FGMatrix33 jacobian;
    for (int j = 1; j <= 3; ++j) {
      FGColumnVector3 xj = x;
      xj(j) += steps[j - 1];
      FGColumnVector3 column = (LevelResidual(exec, altitude_ft, speed_fps, xj) - r) / steps[j - 1];
      for (int i = 1; i <= 3; ++i) jacobian(i, j) = column(i);
    }
    x = x - jacobian.Inverse() * r;
  }
  r = LevelResidual(exec, altitude_ft, speed_fps, x);
  LevelTrim trim{x(1), x(2), x(3), 0.0};
  for (int i = 1; i <= 3; ++i) trim.residual = std::max(trim.residual, std::abs(r(i)));
  return trim;
}
