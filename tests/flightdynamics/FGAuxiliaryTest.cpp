#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/FGState.h"
#include "flightdynamics/initialization/FGInitialCondition.h"
#include "flightdynamics/input_output/FGPropertyManager.h"
#include "flightdynamics/models/FGAtmosphere.h"
#include "flightdynamics/models/FGAuxiliary.h"
#include "flightdynamics/models/FGInertial.h"
#include "flightdynamics/models/FGPropagate.h"

using namespace flightdynamics;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

struct AuxiliaryFixture : ::testing::Test {
  FGFDMExec exec;
  FGPropagate& propagate = *exec.GetPropagate();
  FGAuxiliary& aux = *exec.GetAuxiliary();
  FGAtmosphere& atmosphere = *exec.GetAtmosphere();

  // Places the model and brings every output up to date without motion.
  void Place(double altitude_ft, FGColumnVector3 euler_deg, FGColumnVector3 uvw, FGColumnVector3 pqr = {}) {
    FGInitialCondition& ic = *exec.GetIC();
    ic.SetAltitudeASLFtIC(altitude_ft);
    ic.SetPhiDegIC(euler_deg(1));
    ic.SetThetaDegIC(euler_deg(2));
    ic.SetPsiDegIC(euler_deg(3));
    ic.SetUBodyFpsIC(uvw(1));
    ic.SetVBodyFpsIC(uvw(2));
    ic.SetWBodyFpsIC(uvw(3));
    ic.SetPRadpsIC(pqr(1));
    ic.SetQRadpsIC(pqr(2));
    ic.SetRRadpsIC(pqr(3));
    exec.GetState()->Initialize(&ic);
    exec.Setdt(0.0);
    exec.Run();
  }
};

TEST_F(AuxiliaryFixture, AtStandardSeaLevelTheThreeAirspeedsAgree) {
  Place(0.0, {}, {300.0, 0.0, 0.0});
  EXPECT_NEAR(aux.GetVtrueFPS(), 300.0, 1e-9);
  EXPECT_NEAR(aux.GetVcalibratedFPS(), 300.0, 1e-6);
  EXPECT_NEAR(aux.GetVequivalentFPS(), 300.0, 1e-9);
  EXPECT_NEAR(aux.GetVtrueKTS(), 300.0 * 0.592483801, 1e-9);
  EXPECT_NEAR(aux.GetMach(), 300.0 / atmosphere.GetSoundSpeed(), 1e-12);
  EXPECT_NEAR(aux.Getqbar(), 0.5 * atmosphere.GetDensity() * 300.0 * 300.0, 1e-9);
  EXPECT_NEAR(exec.GetPropertyManager()->GetDouble("velocities/vc-kts"), aux.GetVcalibratedKTS(), 1e-12);
}

TEST_F(AuxiliaryFixture, AtAltitudeCalibratedAirspeedLiesAboveEquivalentAndBelowTrue) {
  Place(25000.0, {}, {700.0, 0.0, 0.0});
  double sigma = atmosphere.GetDensityRatio();
  EXPECT_NEAR(aux.GetVequivalentFPS(), 700.0 * std::sqrt(sigma), 1e-9);
  EXPECT_NEAR(aux.GetAltitudeASL(), 25000.0, 1e-6);
  EXPECT_GT(aux.GetVcalibratedFPS(), aux.GetVequivalentFPS()) << "compressibility adds to the impact pressure";
  EXPECT_LT(aux.GetVcalibratedFPS(), 700.0);
  EXPECT_NEAR(aux.GetTotalTemperature(), atmosphere.GetTemperature() * (1 + 0.2 * aux.GetMach() * aux.GetMach()), 1e-9);
}

TEST_F(AuxiliaryFixture, CalibratedAirspeedIsContinuousThroughMachOne) {
  double a = atmosphere.GetSoundSpeedSL();
  Place(0.0, {}, {a * (1 - 1e-7), 0.0, 0.0});
  double below = aux.GetVcalibratedFPS();
  Place(0.0, {}, {a * (1 + 1e-7), 0.0, 0.0});
  EXPECT_NEAR(aux.GetVcalibratedFPS(), below, 1e-3);
  EXPECT_NEAR(below, a, 1e-3) << "at sea level Mach 1 calibrated is the speed of sound";
}

TEST_F(AuxiliaryFixture, AnglesAndAirspeedAreTakenAgainstTheAirMass) {
  // Heading north into a 20 kt wind from the north.
  Place(0.0, {}, {200.0, 10.0, 20.0});
  exec.GetPropertyManager()->SetDouble("atmosphere/wind-north-fps", -20 * 1.6878098571012);
  exec.Run();
  double u = 200.0 + 20 * 1.6878098571012;
  EXPECT_NEAR(aux.GetVt(), std::sqrt(u * u + 100 + 400), 1e-9);
  EXPECT_NEAR(aux.Getalpha(), std::atan2(20.0, u), 1e-12);
  EXPECT_NEAR(aux.Getbeta(), std::atan2(10.0, std::hypot(u, 20.0)), 1e-12);
  EXPECT_NEAR(aux.GetAeroUVW(1), u, 1e-9);
  EXPECT_NEAR(aux.GetVground(), std::hypot(200.0, 10.0), 1e-9) << "the ground speed ignores the wind";
  // Turbulence rates subtract from the body rates the air sees.
  exec.GetPropertyManager()->SetDouble("atmosphere/p-turb-rad_sec", 0.1);
  exec.Run();
  EXPECT_NEAR(aux.GetAeroPQR()(1), -0.1, 1e-12);
}

TEST_F(AuxiliaryFixture, AStandingModelHasNoAnglesAndNoNumbersGoBad) {
  Place(1000.0, {}, {});
  EXPECT_EQ(aux.Getalpha(), 0.0);
  EXPECT_EQ(aux.Getbeta(), 0.0);
  EXPECT_EQ(aux.GetGamma(), 0.0);
  EXPECT_EQ(aux.GetGroundTrack(), 0.0);
  EXPECT_EQ(aux.GetVcalibratedFPS(), 0.0);
}

TEST_F(AuxiliaryFixture, GroundTrackSpeedAndFlightPathAngleFollowTheLocalVelocity) {
  struct Row {
    double psi_deg, theta_deg, track_deg, gamma_deg;
    const char* note;
  } rows[] = {{90, 5, 90, 5, "east, climbing"},
              {250, -3, 250, -3, "west-south-west, descending"},
              {0, 0, 0, 0, "north, level"}};
  for (const Row& r : rows) {
    Place(2000.0, {0.0, r.theta_deg, r.psi_deg}, {150.0, 0.0, 0.0});
    EXPECT_NEAR(aux.GetGroundTrack(), r.track_deg * kDeg, 1e-9) << r.note;
    EXPECT_NEAR(aux.GetGamma(), r.gamma_deg * kDeg, 1e-9) << r.note;
    EXPECT_NEAR(aux.GetVground(), 150.0 * std::cos(r.theta_deg * kDeg), 1e-9) << r.note;
  }
}

TEST_F(AuxiliaryFixture, EulerRatesMatchTheChangeOfTheEulerAngles) {
  exec.GetInertial()->SetGM(0.0);
  exec.SetMassProperties(10.0, FGMatrix33(50, 0, 0, 0, 50, 0, 0, 0, 50));
  Place(5000.0, {30.0, 10.0, 120.0}, {}, {0.1, 0.2, -0.3});
  FGColumnVector3 before = propagate.GetEuler(), rates = aux.GetEulerRates();
  exec.Setdt(1e-5);
  exec.Run();
  FGColumnVector3 change = (propagate.GetEuler() - before) / 1e-5;
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(rates(i), change(i), 1e-5) << "axis " << i;
}

TEST_F(AuxiliaryFixture, PilotAccelerationAddsTheEyepointsTurnToTheSpecificForce) {
  exec.GetInertial()->SetGM(0.0);
  exec.SetMassProperties(10.0, FGMatrix33(50, 0, 0, 0, 50, 0, 0, 0, 50));
  exec.SetForcesAndMoments(FGColumnVector3(0, 0, -1000), FGColumnVector3(0, 0, 0));
  exec.SetEyepoint(FGColumnVector3(10, 0, 0));
  Place(5000.0, {}, {}, {0, 0, 1.0});
  EXPECT_NEAR(aux.GetPilotAccel(1), -10.0, 1e-9) << "centripetal, toward the centre of gravity";
  EXPECT_NEAR(aux.GetPilotAccel(2), 0.0, 1e-9);
  EXPECT_NEAR(aux.GetPilotAccel(3), -100.0, 1e-9) << "lift of 1000 lbf on 10 slugs";
  EXPECT_NEAR(exec.GetPropertyManager()->GetDouble("accelerations/a-pilot-z-ft_sec2"), -100.0, 1e-9);
}

}  // namespace
