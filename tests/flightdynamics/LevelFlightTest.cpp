#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "flightdynamics/input_output/FGConsoleCapture.h"
#include "flightdynamics/models/FGAerodynamics.h"
#include "flightdynamics/models/FGAircraft.h"
#include "flightdynamics/models/FGAtmosphere.h"
#include "flightdynamics/models/FGAuxiliary.h"
#include "flightdynamics/models/FGExternalReactions.h"
#include "flightdynamics/models/FGMassBalance.h"
#include "tests/flightdynamics/LevelFixture.h"

using namespace flightdynamics;

namespace {

constexpr double kAltitude_ft = 5000.0;
constexpr double kSpeed_fps = 200.0;
constexpr double kDt = 0.008;
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

struct LevelFlight : ::testing::Test {
  FGFDMExec exec;
  FGPropertyManager& pm = *exec.GetPropertyManager();
  LevelTrim trim;

  void SetUp() override {
    FGConsoleCapture console;
    ASSERT_TRUE(LoadLevel(exec)) << exec.GetLoadError();
    // Everything the definition reads is defined or published.
    EXPECT_TRUE(console.Lines().empty()) << console.Lines().front();
    trim = TrimLevel(exec, kAltitude_ft, kSpeed_fps);
    exec.Setdt(kDt);
  }
  void Seconds(double s) {
    for (int i = 0; i < static_cast<int>(s / kDt); ++i) exec.Run();
  }
};

}  // namespace

TEST_F(LevelFlight, TrimsAndHoldsItsAltitudeForAMinuteWithItsDampingActive) {
  EXPECT_LT(trim.residual, 1e-6);
  EXPECT_GT(trim.alpha_rad, 0.0);
  EXPECT_LT(trim.alpha_rad, 0.1);
  EXPECT_GT(trim.thrust_lbs, 200.0);
  double highest = kAltitude_ft, lowest = kAltitude_ft;
  for (int i = 0; i < static_cast<int>(60.0 / kDt); ++i) {
    exec.Run();
    double h = exec.GetPropagate()->GetAltitudeASL();
    highest = std::max(highest, h);
    lowest = std::min(lowest, h);
  }
  EXPECT_LT(highest - kAltitude_ft, 3.0);
  EXPECT_LT(kAltitude_ft - lowest, 3.0);
  EXPECT_NEAR(exec.GetAuxiliary()->GetVt(), kSpeed_fps, 2.0);
  EXPECT_NEAR(exec.GetPropagate()->GetEuler(1), 0.0, 1e-3);

  // A pitch-rate kick dies out within a few seconds through the rate terms,
  // which read the published damping factors.
  exec.GetPropagate()->SetPQR(2, 0.1);
  double largest_damping = 0.0;
  for (int i = 0; i < static_cast<int>(3.0 / kDt); ++i) {
    exec.Run();
    largest_damping = std::max(largest_damping, std::abs(pm.GetDouble("aero/moment/Pitch_damp")));
  }
  EXPECT_GT(largest_damping, 100.0);
  EXPECT_LT(std::abs(exec.GetPropagate()->GetPQR(2)), 0.005);
}

// The outputs definitions commonly read, each against its closed form at a
// placed state: 300 ft above the ground, 10 degrees of bank, sideslip, a
// pitch rate partly made of turbulence, the elevator and speedbrake out.
TEST_F(LevelFlight, PublishesTheStandardOutputsWithTheFormatsNamesAndUnits) {
  FGInitialCondition& ic = *exec.GetIC();
  ic.SetAltitudeASLFtIC(300.0);
  ic.SetPhiDegIC(10.0);
  ic.SetThetaRadIC(0.05);
  ic.SetPsiDegIC(250.0);
  ic.SetUBodyFpsIC(180.0);
  ic.SetVBodyFpsIC(-12.0);
  ic.SetWBodyFpsIC(9.0);
  ic.SetPRadpsIC(0.02);
  ic.SetQRadpsIC(0.05);
  ic.SetRRadpsIC(-0.03);
  exec.GetState()->Initialize(&ic);
  pm.SetDouble("atmosphere/q-turb-rad_sec", 0.01);
  pm.SetDouble("fcs/speedbrake-cmd-norm", 0.5);
  pm.SetDouble("fcs/pitch-trim-cmd-norm", -0.2);
  exec.Setdt(0.0);
  for (int i = 0; i < 3; ++i) exec.Run();

  const FGAuxiliary& aux = *exec.GetAuxiliary();
  const FGPropagate& p = *exec.GetPropagate();
  const double vt = aux.GetVt(), u = 180.0, v = -12.0, w = 9.0;
  const double span = 36.0, chord = 4.9, area = 174.0;
  const FGColumnVector3 a = p.GetUVWdot();
  const double agl = p.GetDistanceAGL();
  // AERORP and the centre of gravity share x and z, so the reference point's
  // height is the centre of gravity's.
  const double lift = exec.GetAerodynamics()->GetvFw(3);
  // Trim and altitude hold (far below its set altitude) together pull the elevator up.
  const double pitch_sum = pm.GetDouble("fcs/pitch-trim-sum");
  ASSERT_LT(pitch_sum, 0.0);
  const FGAtmosphere& air = *exec.GetAtmosphere();
  const double T = air.GetTemperature();
  // Sutherland's law for the viscosity of air.
  const double viscosity = 2.269690e-08 * std::pow(T, 1.5) / (T + 198.72);
  struct Row {
    const char* property;
    double expected;
    const char* note;
  } rows[] = {
      {"aero/qbar-area", aux.Getqbar() * area, "dynamic pressure times wing area, lbs"},
      {"aero/bi2vel", span / (2.0 * vt), "span over twice the airspeed, s"},
      {"aero/ci2vel", chord / (2.0 * vt), "chord over twice the airspeed, s"},
      {"aero/h_b-cg-ft", agl / span, "height of the centre of gravity over the span"},
      {"aero/h_b-mac-ft", agl / span, "height of the reference point over the span"},
      {"aero/cl-squared", std::pow(lift / (aux.Getqbar() * area), 2), "lift coefficient squared"},
      {"aero/alphadot-rad_sec", (u * a(3) - w * a(1)) / (u * u + w * w), "d/dt atan2(w, u)"},
      {"aero/betadot-rad_sec",
       (std::hypot(u, w) * a(2) - v * (u * a(1) + w * a(3)) / std::hypot(u, w)) / (vt * vt),
       "d/dt atan2(v, |(u, w)|)"},
      {"aero/mag-beta-rad", std::abs(std::atan2(v, std::hypot(u, w))), "size of the sideslip"},
      {"velocities/p-aero-rad_sec", 0.02, "body rates against the air"},
      {"velocities/q-aero-rad_sec", 0.05 - 0.01, "less the turbulence's pitch rate"},
      {"velocities/r-aero-rad_sec", -0.03, ""},
      {"fcs/mag-elevator-pos-rad", -pitch_sum * 0.35, "size of the elevator's deflection, trailing edge up"},
      {"fcs/mag-speedbrake-pos-rad", 0.5 * 0.7, "one-sided scale of the speedbrake"},
      {"fcs/speedbrake-warning", 1.0, "GT and GE: speedbrake out with the gear down"},
      {"gear/gear-cmd-norm", 1.0, "the gear starts down"},
      {"gear/gear-pos-norm", 1.0, ""},
      {"accelerations/Nz", -exec.GetAircraft()->GetBodyAccel(3) / 32.174049, "load factor"},
      {"aero/alpha-max-rad", 16.0 * 3.14159265358979 / 180.0, "alphalimits in radians"},
      {"aero/stall-hyst-norm", 0.0, "below the hysteresis"},
      {"attitude/phi-deg", 10.0, "Euler angles in degrees"},
      {"attitude/theta-deg", 0.05 * kRadToDeg, ""},
      {"attitude/psi-deg", 250.0, ""},
      {"attitude/roll-rad", 10.0 * kDegToRad, "the same angles by their other names"},
      {"attitude/pitch-rad", 0.05, ""},
      {"attitude/heading-true-rad", 250.0 * kDegToRad, ""},
      {"flight-path/gamma-deg", aux.GetGamma() * kRadToDeg, "flight-path angle in degrees"},
      {"accelerations/pdot-rad_sec2", p.GetPQRdot(1), "body angular accelerations"},
      {"accelerations/qdot-rad_sec2", p.GetPQRdot(2), ""},
      {"accelerations/rdot-rad_sec2", p.GetPQRdot(3), ""},
      {"forces/load-factor", lift / exec.GetMassBalance()->GetWeight(), "lift over weight"},
      {"position/geod-alt-ft", 300.0, "over the spherical Earth the height above sea level"},
      {"atmosphere/pressure-altitude", 300.0, "standard air"},
      {"atmosphere/sigma", air.GetDensity() / FGAtmosphere::kDensitySL_slug_ft3, "density ratio"},
      {"atmosphere/delta", air.GetPressure() / 2116.2166, "pressure ratio"},
      {"atmosphere/theta", T / 518.67, "temperature ratio"},
      {"atmosphere/rho-sl-slugs_ft3", FGAtmosphere::kDensitySL_slug_ft3, "sea-level density"},
      {"inertia/ixz-slugs_ft2", 50.0, "the x-z product as the mass balance writes it"},
      {"aero/Re", vt * chord * air.GetDensity() / viscosity, "Reynolds number of the chord"},
  };
  for (const Row& r : rows) {
    EXPECT_NEAR(pm.GetDouble(r.property), r.expected, 1e-9 * std::max(1.0, std::abs(r.expected)))
        << r.property << ": " << r.note;
  }
  EXPECT_GT(pm.GetDouble("aero/qbar-area"), 1000.0);
  EXPECT_GT(std::abs(pm.GetDouble("aero/alphadot-rad_sec")), 1e-3);

  EXPECT_GT(pm.GetDouble("aero/Re"), 1e6);

  // A moving step: the dynamic pressure times the wing area belongs to the
  // same state as the dynamic pressure, and the simulation time moves on.
  const double time_before = pm.GetDouble("simulation/sim-time-sec");
  exec.Setdt(kDt);
  exec.Run();
  EXPECT_NEAR(pm.GetDouble("aero/qbar-area"), pm.GetDouble("aero/qbar-psf") * area, 1e-9 * aux.Getqbar() * area);
  EXPECT_NEAR(pm.GetDouble("simulation/sim-time-sec") - time_before, kDt, 1e-12);
  exec.Setdt(0.0);

  // The gear follows its lever where no component moves it.
  pm.SetDouble("gear/gear-cmd-norm", 0.0);
  exec.Run();
  EXPECT_DOUBLE_EQ(pm.GetDouble("gear/gear-pos-norm"), 0.0);
  EXPECT_DOUBLE_EQ(pm.GetDouble("fcs/speedbrake-warning"), 0.0);
}

// The stall flag sets above the upper hysteresis angle (18 degrees), stays
// on down to the lower one (12) and clears below it; the warning rises from
// 85 % of the lift's limit angle (16).
TEST_F(LevelFlight, StallHysteresisFollowsTheAngleOfAttackBetweenItsLimits) {
  const double deg = 3.14159265358979 / 180.0;
  struct Row {
    double alpha_deg, hysteresis, warning;
  } rows[] = {{10, 0, 0}, {17, 0, 10 * (17.0 / 16 - 0.85)}, {19, 1, 10 * (19.0 / 16 - 0.85)},
              {14, 1, 10 * (14.0 / 16 - 0.85)}, {11, 0, 0}, {15, 0, 10 * (15.0 / 16 - 0.85)}};
  for (const Row& r : rows) {
    FGInitialCondition& ic = *exec.GetIC();
    ic.SetThetaRadIC(r.alpha_deg * deg);
    ic.SetUBodyFpsIC(150 * std::cos(r.alpha_deg * deg));
    ic.SetWBodyFpsIC(150 * std::sin(r.alpha_deg * deg));
    exec.GetState()->Initialize(&ic);
    exec.Setdt(0.0);
    exec.Run();
    exec.Run();  // the aerodynamics take the angle of the step before
    EXPECT_DOUBLE_EQ(pm.GetDouble("aero/stall-hyst-norm"), r.hysteresis) << r.alpha_deg;
    EXPECT_NEAR(pm.GetDouble("systems/stall-warn-norm"), r.warning, 1e-9) << r.alpha_deg;
  }
}

// A force given by its components, one with a direction in the Earth-centred
// axes and a moment from a function in the local axes.
TEST_F(LevelFlight, ExternalForcesAndMomentsActInTheirFrames) {
  pm.SetDouble("external_reactions/thrust/x", 300.0);
  pm.SetDouble("external_reactions/thrust/z", -50.0);
  pm.SetDouble("external_reactions/rig/magnitude", 100.0);
  pm.SetDouble("external/test-pull-lbs", 250.0);
  exec.Setdt(0.0);
  exec.Run();
  const FGPropagate& p = *exec.GetPropagate();
  FGMatrix33 Ti2b = p.GetTl2b() * p.GetTec2l();
  FGColumnVector3 force = FGColumnVector3(300.0, 0.0, -50.0) + Ti2b * FGColumnVector3(0.0, 0.0, 100.0);
  FGColumnVector3 moment = p.GetTl2b() * FGColumnVector3(0.0, 0.0, 250.0);
  const FGExternalReactions& ext = *exec.GetExternalReactions();
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(ext.GetForces()(i), force(i), 1e-9) << i;
    // Both forces act at the centre of gravity: the moment is the couple's.
    EXPECT_NEAR(ext.GetMoments()(i), moment(i), 1e-9) << i;
  }
}
