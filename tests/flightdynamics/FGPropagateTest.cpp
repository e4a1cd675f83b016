#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/FGState.h"
#include "flightdynamics/initialization/FGInitialCondition.h"
#include "flightdynamics/input_output/FGGroundCallback.h"
#include "flightdynamics/input_output/FGPropertyManager.h"
#include "flightdynamics/models/FGAtmosphere.h"
#include "flightdynamics/models/FGInertial.h"
#include "flightdynamics/models/FGPropagate.h"

using namespace flightdynamics;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kDt = 0.008;
constexpr double kR0 = FGLocation::kReferenceRadius_ft;

struct PropagateFixture : ::testing::Test {
  FGFDMExec exec;
  FGPropagate& propagate = *exec.GetPropagate();
  FGInitialCondition& ic = *exec.GetIC();

  PropagateFixture() { exec.SetMassProperties(1000.0, FGMatrix33(8000, 0, 0, 0, 9000, 0, 0, 0, 15000)); }
  void Start() {
    exec.GetState()->Initialize(&ic);
    exec.Setdt(kDt);
  }
  void RunPasses(int n) {
    for (int i = 0; i < n; ++i) exec.Run();
  }
};

void ExpectNear(const FGColumnVector3& a, const FGColumnVector3& b, double tolerance, const char* note) {
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(a(i), b(i), tolerance) << note << " component " << i;
}

TEST_F(PropagateFixture, WithoutForcesABodyMovesInAStraightLineAtConstantVelocity) {
  // GIVEN no gravity and no forces, a body moving obliquely
  exec.GetInertial()->SetGM(0.0);
  ic.SetLatitudeRadIC(0.3);
  ic.SetLongitudeRadIC(0.5);
  ic.SetAltitudeASLFtIC(5000);
  ic.SetThetaDegIC(10);
  ic.SetPsiDegIC(30);
  ic.SetUBodyFpsIC(300);
  ic.SetVBodyFpsIC(20);
  ic.SetWBodyFpsIC(-10);
  Start();
  FGColumnVector3 p0 = propagate.GetLocation().GetECEF();
  FGColumnVector3 v_ec = propagate.GetTb2ec() * propagate.GetUVW();
  FGQuaternion q0 = propagate.GetQuaternionECEF();
  // WHEN it flies 8 seconds
  RunPasses(1000);
  // THEN it is where a straight line puts it, with velocity and attitude unchanged
  ExpectNear(propagate.GetLocation().GetECEF(), p0 + v_ec * (1000 * kDt), 1e-5, "position");
  ExpectNear(propagate.GetUVW(), FGColumnVector3(300, 20, -10), 1e-9, "body velocity");
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(propagate.GetQuaternionECEF()(i), q0(i), 1e-12);
  EXPECT_NEAR(exec.GetSimTime(), 8.0, 1e-9);
}

TEST_F(PropagateFixture, AFreeFallFollowsTheInverseSquareLawClosedForm) {
  // GIVEN a body at rest 10,000 ft up under gravity alone
  ic.SetAltitudeASLFtIC(10000);
  Start();
  double r0 = kR0 + 10000, g = FGInertial::kGM_ft3_s2 / (r0 * r0);
  // THEN its rates of change are readable before the first step
  EXPECT_NEAR(propagate.GetUVWdot(3), g, 1e-9);
  // WHEN it falls 10 seconds
  RunPasses(1250);
  double t = 10.0;
  // Radial fall to second order in the change of gravity with height:
  // x = -g t^2/2 - g^2 t^4 / (12 r0), v = -g t - g^2 t^3 / (3 r0).
  double drop = g * t * t / 2 + g * g * std::pow(t, 4) / (12 * r0);
  double speed = g * t + g * g * std::pow(t, 3) / (3 * r0);
  EXPECT_NEAR(propagate.GetAltitudeASL(), 10000 - drop, 1e-3);
  EXPECT_NEAR(propagate.GetVel(3), speed, 1e-4);
  // The derivatives after the step belong to the new state.
  double r = propagate.GetRadius();
  EXPECT_NEAR(propagate.GetUVWdot(3), FGInertial::kGM_ft3_s2 / (r * r), 1e-9);
  ExpectNear(propagate.GetLocationDot(), propagate.GetTb2ec() * propagate.GetUVW(), 1e-9, "location rate");
  EXPECT_NEAR(propagate.GetLatitude(), 0.0, 1e-12) << "straight down";
}

TEST_F(PropagateFixture, ATumblingBodyInOrbitConservesEnergyOverTenMinutes) {
  // GIVEN a circular orbit 300,000 ft up, the body also turning
  double r0 = kR0 + 300000, v0 = std::sqrt(FGInertial::kGM_ft3_s2 / r0);
  exec.SetMassProperties(1000.0, FGMatrix33(5000, 0, 0, 0, 5000, 0, 0, 0, 5000));
  ic.SetAltitudeASLFtIC(300000);
  ic.SetLatitudeRadIC(0.4);
  ic.SetPsiDegIC(60);
  ic.SetUBodyFpsIC(v0);
  ic.SetPRadpsIC(0.01);
  ic.SetQRadpsIC(-0.02);
  ic.SetRRadpsIC(0.005);
  Start();
  auto energy = [&] {
    return 0.5 * DotProduct(propagate.GetUVW(), propagate.GetUVW()) - FGInertial::kGM_ft3_s2 / propagate.GetRadius();
  };
  double e0 = energy();
  // WHEN it flies 10 minutes at 0.008 s steps
  RunPasses(75000);
  // THEN energy and radius hold
  EXPECT_NEAR((energy() - e0) / std::abs(e0), 0.0, 1e-6);
  EXPECT_NEAR(propagate.GetRadius(), r0, 1.0);
  EXPECT_NEAR(propagate.GetUVW().Magnitude(), v0, 1e-3);
}

TEST_F(PropagateFixture, ASteadyRotationFollowsTheAnalyticQuaternion) {
  // GIVEN a body at rest in space turning steadily about an oblique axis
  // (equal inertias: no gyroscopic moment)
  exec.GetInertial()->SetGM(0.0);
  exec.SetMassProperties(100.0, FGMatrix33(400, 0, 0, 0, 400, 0, 0, 0, 400));
  ic.SetPhiDegIC(10);
  ic.SetThetaDegIC(5);
  ic.SetPsiDegIC(200);
  ic.SetPRadpsIC(0.3);
  ic.SetQRadpsIC(-0.2);
  ic.SetRRadpsIC(0.5);
  Start();
  FGQuaternion q0 = propagate.GetQuaternion();
  FGColumnVector3 w(0.3, -0.2, 0.5);
  // WHEN it turns for 20 seconds
  RunPasses(2500);
  // THEN q(t) = q0 * (cos(|w| t / 2), sin(|w| t / 2) w / |w|)
  double angle = w.Magnitude() * 20.0;
  FGColumnVector3 axis = w.Normalized() * std::sin(angle / 2);
  FGQuaternion expected = q0 * FGQuaternion(std::cos(angle / 2), axis(1), axis(2), axis(3));
  FGQuaternion q = propagate.GetQuaternion();
  double sign = q(1) * expected(1) < 0 ? -1.0 : 1.0;
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(q(i), sign * expected(i), 1e-9) << "component " << i;
  ExpectNear(propagate.GetPQR(), w, 1e-12, "rates");
  FGQuaternion qdot = q.GetQDot(w), got = propagate.GetQuaternionDot();
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(got(i), qdot(i), 1e-12) << "quaternion rate " << i;
}

TEST_F(PropagateFixture, MomentsAndForcesAccelerateThroughMassAndInertia) {
  exec.GetInertial()->SetGM(0.0);
  Start();
  exec.SetForcesAndMoments(FGColumnVector3(2000, 0, -500), FGColumnVector3(16000, 0, 30000));
  exec.Run();
  ExpectNear(propagate.GetUVWdot(), FGColumnVector3(2.0, 0.0, -0.5), 1e-3, "F / m");
  EXPECT_NEAR(propagate.GetPQRdot(1), 2.0, 1e-3);
  EXPECT_NEAR(propagate.GetPQRdot(3), 2.0, 1e-3);
  EXPECT_NEAR(propagate.GetPQR(1), 2.0 * kDt, 1e-9);
}

TEST_F(PropagateFixture, InitialConditionsPlaceTheModelAndALaterBodyVelocityOverridesThem) {
  // GIVEN initial conditions set as a reposition sets them
  ic.SetThetaDegIC(2.5);
  ic.SetPhiDegIC(-3.0);
  ic.SetPsiDegIC(340.0);
  ic.SetLatitudeRadIC(0.8341370644776296);
  ic.SetLongitudeRadIC(0.22686618648816992);
  ic.SetAltitudeASLFtIC(1415.0);
  ic.SetWindDirDegIC(270.0);
  ic.SetWindMagKtsIC(10.0);
  ic.SetUBodyFpsIC(150.0);
  ic.SetClimbRateFpsIC(0.0);
  exec.Setdt(kDt);
  // WHEN the bridge suspends, initialises, overrides the velocity and the
  // altitude and runs the reposition step
  exec.GetState()->SuspendIntegration();
  exec.GetState()->Initialize(&ic);
  propagate.SetUVW(FGColumnVector3(388.1963, 0.0, 0.0));
  propagate.SetAltitudeASL(5000.0);
  exec.Setdt(1e-8);
  exec.Run();
  // THEN
  EXPECT_NEAR(propagate.GetLatitude(), 0.8341370644776296, 1e-9);
  EXPECT_NEAR(propagate.GetLongitude(), 0.22686618648816992, 1e-9);
  EXPECT_NEAR(propagate.GetAltitudeASL(), 5000.0, 1e-4);
  ExpectNear(propagate.GetEuler(), FGColumnVector3(-3.0, 2.5, 340.0) * kDeg, 1e-9, "attitude");
  ExpectNear(propagate.GetUVW(), FGColumnVector3(388.1963, 0.0, 0.0), 1e-5, "the override, not the initial conditions");
  ExpectNear(exec.GetAtmosphere()->GetWindNED(), FGColumnVector3(0.0, 16.878098571012, 0.0), 1e-9,
             "a wind from the west moves the air east");
  EXPECT_NEAR(exec.GetPropertyManager()->GetDouble("position/h-sl-ft"), 5000.0, 1e-4);
}

TEST_F(PropagateFixture, ClimbRateInitialConditionKeepsTheHorizontalVelocity) {
  ic.SetThetaDegIC(5.0);
  ic.SetUBodyFpsIC(200.0);
  double horizontal = 200.0 * std::cos(5 * kDeg);
  ic.SetClimbRateFpsIC(0.0);
  Start();
  EXPECT_NEAR(propagate.GetVel(3), 0.0, 1e-9);
  EXPECT_NEAR(propagate.GetVel(1), horizontal, 1e-9);
  exec.GetPropertyManager()->SetDouble("ic/roc-fps", 10.0);
  EXPECT_NEAR(ic.GetClimbRateFpsIC(), 10.0, 1e-9);
}

TEST_F(PropagateFixture, AZeroTimeStepChangesNothingAndSuspendResumeRestoresTheStep) {
  ic.SetAltitudeASLFtIC(3000);
  ic.SetUBodyFpsIC(250);
  ic.SetQRadpsIC(0.05);
  Start();
  exec.SetForcesAndMoments(FGColumnVector3(100, 0, -32000), FGColumnVector3(0, 500, 0));
  RunPasses(10);
  FGLocation l = propagate.GetLocation();
  FGColumnVector3 uvw = propagate.GetUVW(), pqr = propagate.GetPQR();
  FGQuaternion q = propagate.GetQuaternionECEF();
  double t = exec.GetSimTime();

  exec.GetState()->SuspendIntegration();
  EXPECT_TRUE(exec.IntegrationSuspended());
  for (int i = 0; i < 5; ++i) exec.Run();
  EXPECT_EQ(propagate.GetLocation().GetECEF(), l.GetECEF());
  EXPECT_EQ(propagate.GetUVW(), uvw);
  EXPECT_EQ(propagate.GetPQR(), pqr);
  EXPECT_EQ(propagate.GetQuaternionECEF(), q);
  EXPECT_EQ(exec.GetSimTime(), t);
  EXPECT_NE(propagate.GetUVWdot(3), 0.0) << "rates of change stay readable while frozen";

  exec.GetState()->ResumeIntegration();
  EXPECT_EQ(exec.GetDeltaT(), kDt);
  exec.Run();
  EXPECT_NE(propagate.GetLocation().GetECEF(), l.GetECEF());
}

// A ground like the host's: a sphere raised by an elevation, reporting only
// penetration (0 above it), as contact units want.
struct RaisedGround : FGGroundCallback {
  double elevation_ft = 100.0;
  double GetAGLevel(double, const FGLocation& location, FGLocation& contact, FGColumnVector3& normal,
                    FGColumnVector3& velocity) const override {
    velocity = FGColumnVector3();
    normal = -location.GetECEF().Normalized();
    contact = location;
    contact.SetRadius(reference_radius_ft_ + elevation_ft);
    return std::min(location.GetRadius() - contact.GetRadius(), 0.0);
  }
};

TEST_F(PropagateFixture, DistanceAboveGroundComesFromTheContactPointAndSettersRefreshIt) {
  auto* ground = new RaisedGround;
  exec.SetGroundCallback(ground);  // the executive owns it
  ic.SetAltitudeASLFtIC(600);
  Start();
  EXPECT_NEAR(propagate.GetDistanceAGL(), 500.0, 1e-6) << "not the callback's clamped 0";
  EXPECT_NEAR(propagate.GetTerrainElevation(), 100.0, 1e-6);
  propagate.SetAltitudeASL(90.0);
  EXPECT_NEAR(propagate.GetDistanceAGL(), -10.0, 1e-6);
  EXPECT_NEAR(exec.GetPropertyManager()->GetDouble("position/h-agl-ft"), -10.0, 1e-6);
  EXPECT_NEAR(propagate.GetSeaLevelRadius(), kR0, 0.0);

  exec.SetGroundCallback(nullptr);
  EXPECT_NEAR(propagate.GetDistanceAGL(), 90.0, 1e-6) << "the default sphere at sea level";
}

TEST_F(PropagateFixture, AttitudeSettersWorkInTheLocalFrameWhereverTheModelIs) {
  Start();
  propagate.SetQuaternion(FGQuaternion(20 * kDeg, -5 * kDeg, 95 * kDeg));
  ExpectNear(propagate.GetEuler(), FGColumnVector3(20, -5, 95) * kDeg, 1e-12, "set here");
  propagate.SetLatitude(1.2);
  propagate.SetLongitude(-2.0);
  ExpectNear(propagate.GetEuler(), FGColumnVector3(20, -5, 95) * kDeg, 1e-12, "moved");
  EXPECT_NEAR(exec.GetPropertyManager()->GetDouble("attitude/psi-rad"), 95 * kDeg, 1e-12);
  propagate.SetUVW(FGColumnVector3(100, 0, 0));
  EXPECT_NEAR(propagate.GetVel(2), 100 * std::cos(5 * kDeg) * std::sin(95 * kDeg), 1e-9);
}

}  // namespace

namespace {

TEST_F(PropagateFixture, SteppingBackAlongTheReadableRatesUndoesAStepToSecondOrder) {
  // GIVEN a body at orbital speed heading north-east while turning, so that
  // the local frame itself turns by 1.2e-3 rad/s; a host shifts it back along
  // the rates of the last step
  ic.SetLatitudeRadIC(0.8);
  ic.SetAltitudeASLFtIC(300000);
  ic.SetPsiDegIC(30);
  ic.SetThetaDegIC(4);
  ic.SetUBodyFpsIC(25000);
  ic.SetPRadpsIC(0.05);
  ic.SetQRadpsIC(0.02);
  ic.SetRRadpsIC(-0.1);
  Start();
  FGColumnVector3 p0 = propagate.GetLocation().GetECEF(), uvw0 = propagate.GetUVW();
  FGQuaternion q0 = propagate.GetQuaternion();
  exec.Run();
  // WHEN the state is moved along its rates by -dt
  propagate.SetUVW(propagate.GetUVW() + propagate.GetUVWdot() * -kDt);
  propagate.SetQuaternion(propagate.GetQuaternion() + propagate.GetQuaternionDot() * -kDt);
  propagate.SetLocation(propagate.GetLocation() + propagate.GetLocationDot() * -kDt);
  // THEN it is back where it started, up to the step's curvature
  ExpectNear(propagate.GetLocation().GetECEF(), p0, 2e-3, "location");
  ExpectNear(propagate.GetUVW(), uvw0, 0.05, "body velocity");
  // The local frame's turn over the step is 1e-5; the tolerance is below it.
  FGQuaternion q = propagate.GetQuaternion();
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(q(i), q0(i), 1e-6) << "local attitude, component " << i;
}


TEST_F(PropagateFixture, ShiftsAlongTheRatesFollowATurnThroughSouth) {
  // GIVEN a level body heading just short of 180 deg, turning right; a host
  // moves its attitude along the readable rate several times between steps,
  // as a frame's prediction does. Past 180 deg the attitude quaternion's
  // scalar part changes sign, and the rate is still the last step's.
  ic.SetPsiDegIC(179.9);
  ic.SetRRadpsIC(0.05);
  Start();
  constexpr double kShift_s = 0.05;
  for (int k = 1; k <= 4; ++k) {
    // WHEN it is moved on by one more shift
    propagate.SetQuaternion(propagate.GetQuaternion() + propagate.GetQuaternionDot() * kShift_s);
    // THEN the heading goes on turning right, through 180 deg
    EXPECT_NEAR(propagate.GetEuler(3), 179.9 * kDeg + 0.05 * kShift_s * k, 1e-6) << "shift " << k;
  }
}

}  // namespace
