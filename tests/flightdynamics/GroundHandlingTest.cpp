#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "flightdynamics/models/FGAircraft.h"
#include "flightdynamics/models/FGAtmosphere.h"
#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/FGGroundReactions.h"
#include "flightdynamics/models/FGLGear.h"
#include "flightdynamics/models/FGMassBalance.h"
#include "flightdynamics/models/FGPropagate.h"
#include "tests/flightdynamics/TwinFixture.h"

using namespace flightdynamics;

namespace {

constexpr double kDt = 0.008;
constexpr int kNose[] = {0, 8}, kLeft[] = {1, 9}, kRight[] = {2, 10};

// The test aircraft standing on level ground at sea level, settled on its struts.
struct OnTheGround : ::testing::Test {
  FGFDMExec exec;
  FGGroundReactions* gear = nullptr;
  FGPropertyManager& pm = *exec.GetPropertyManager();

  void SetUp() override {
    ASSERT_TRUE(LoadTwin(exec)) << exec.GetLoadError();
    gear = exec.GetGroundReactions();
    FGInitialCondition& ic = *exec.GetIC();
    ic.SetLatitudeRadIC(0.8);
    ic.SetLongitudeRadIC(0.2);
    // Wheels 80 in below the reference line: just clear of the ground.
    ic.SetAltitudeASLFtIC((exec.GetMassBalance()->GetXYZcg(3) + 80.0) / 12.0 + 0.05);
    exec.GetState()->Initialize(&ic);
    exec.Setdt(kDt);
    Seconds(10);
  }
  void Seconds(double s) {
    for (int i = 0; i < static_cast<int>(s / kDt); ++i) exec.Run();
  }
  double Load(const int (&units)[2]) const {
    return gear->GetGearUnit(units[0])->GetNormalForce() + gear->GetGearUnit(units[1])->GetNormalForce();
  }
  double u() const { return exec.GetPropagate()->GetUVW(1); }
};

}  // namespace

// The rest worked out from the springs alone is where the settled aircraft
// stands: its height above the ground and its pitch. The settled pitch of
// about 1.1 mrad holds to a picoradian and the two agree to 0.4 microradian,
// so the tolerance sees the wheels' moment arms change with the pitch (they
// stand 6.8 ft below the centre of gravity): that moves the rest by 13.
TEST_F(OnTheGround, TheStaticRestIsWhereTheSettledAircraftStands) {
  const FGMassBalance& mass = *exec.GetMassBalance();
  double height_ft = 0.0, pitch_rad = 0.0;
  ASSERT_TRUE(gear->FindStaticRest(mass.GetWeight(), mass.GetXYZcg(), height_ft, pitch_rad));
  EXPECT_NEAR(height_ft, exec.GetPropagate()->GetDistanceAGL(), 0.01);
  EXPECT_NEAR(pitch_rad, exec.GetPropagate()->GetEuler(2), 2e-6);
  EXPECT_FALSE(gear->FindStaticRest(0.0, mass.GetXYZcg(), height_ft, pitch_rad)) << "nothing to carry";
}

TEST_F(OnTheGround, StandsOnItsWheelsWithTheStaticLoadOnEachGear) {
  for (int i = 0; i < gear->GetNumGearUnits(); ++i) {
    FGLGear& unit = *gear->GetGearUnit(i);
    bool wheel = unit.GetContactType() == FGLGear::ContactType::kBogey;
    EXPECT_EQ(unit.GetWOW(), wheel) << unit.GetName();
    EXPECT_EQ(pm.GetBool("gear/unit[" + std::to_string(i) + "]/WOW"), wheel) << unit.GetName();
    if (wheel) {
      EXPECT_GT(unit.GetCompLen(), 0.01) << unit.GetName();
    }
  }
  EXPECT_TRUE(pm.GetBool("gear/wow"));
  EXPECT_NEAR(exec.GetPropagate()->GetUVW().Magnitude(), 0.0, 1e-3);
  EXPECT_NEAR(exec.GetPropagate()->GetPQR().Magnitude(), 0.0, 1e-4);

  // Statics of three supports: the nose takes the share the lever rule
  // gives, the mains split the rest inversely to their lateral distances.
  double cg_x = exec.GetMassBalance()->GetXYZcg(1);
  double weight = exec.GetMassBalance()->GetMass() * exec.GetPropagate()->in.GM /
                  std::pow(exec.GetPropagate()->GetRadius(), 2);  // the local gravity
  double nose = weight * (500.0 - cg_x) / (500.0 - 100.0);
  double mains = weight - nose;
  EXPECT_NEAR(Load(kNose), nose, 0.005 * weight);
  EXPECT_NEAR(Load(kLeft), mains * 145.0 / 285.0, 0.005 * weight);
  EXPECT_NEAR(Load(kRight), mains * 140.0 / 285.0, 0.005 * weight);
  EXPECT_NEAR(Load(kNose) + Load(kLeft) + Load(kRight), weight, 0.001 * weight);
  // The bridge reads the specific force: the ground carries the weight.
  EXPECT_NEAR(exec.GetAircraft()->GetBodyAccel(3), -weight / exec.GetMassBalance()->GetMass(), 0.05);
}

TEST_F(OnTheGround, RollsUnderAnExternalForceAndStopsOnItsBrakes) {
  pm.SetDouble("KVZ/ExternalForce", 6000);
  Seconds(10);
  // 6000 lbs less 2 percent rolling friction, on the aircraft's mass.
  double expected = (6000 - 0.02 * exec.GetMassBalance()->GetWeight()) / exec.GetMassBalance()->GetMass() * 10;
  EXPECT_NEAR(u(), expected, 0.1 * expected);
  EXPECT_NEAR(gear->GetGearUnit(1)->GetWheelSpeed(), u(), 0.01 * u());
  EXPECT_NEAR(pm.GetDouble("gear/unit[9]/wheel-speed-fps"), u(), 0.01 * u());
  EXPECT_NEAR(exec.GetPropagate()->GetVel(2), 0.0, 0.01 * u());  // straight ahead

  pm.SetDouble("KVZ/ExternalForce", 0);
  exec.GetFCS()->SetLBrake(1.0);
  pm.SetDouble("fcs/right-brake-cmd-norm", 1.0);
  Seconds(1);
  EXPECT_LT(u(), expected - 15);  // braking, not rolling out
  Seconds(5);
  EXPECT_NEAR(u(), 0.0, 0.05);
  // And it stays at rest without creeping either way.
  Seconds(5);
  EXPECT_NEAR(u(), 0.0, 0.05);
  EXPECT_NEAR(exec.GetPropagate()->GetVel().Magnitude(), 0.0, 0.05);
}

TEST_F(OnTheGround, BrakesHoldTheAircraftStillAgainstAForceBelowTheirGripAndSlideAbove) {
  // GIVEN both brakes set and a push along the body of 0.3 of the weight,
  // well below the braked mains' grip of 0.8 of their load
  const double weight = exec.GetMassBalance()->GetWeight();
  exec.GetFCS()->SetLBrake(1.0);
  pm.SetDouble("fcs/right-brake-cmd-norm", 1.0);
  Seconds(1);
  const FGColumnVector3 start = exec.GetPropagate()->GetLocation().GetECEF();
  pm.SetDouble("KVZ/ExternalForce", 0.3 * weight);
  // THEN it stands still: no creep, only the tyres' deflection
  Seconds(10);
  EXPECT_NEAR(u(), 0.0, 0.01);
  EXPECT_NEAR(exec.GetPropagate()->GetVel().Magnitude(), 0.0, 0.01);
  EXPECT_LT((exec.GetPropagate()->GetLocation().GetECEF() - start).Magnitude(), 0.1);
  EXPECT_NEAR(exec.GetPropagate()->GetPQR().Magnitude(), 0.0, 1e-4);

  // WHEN the push grows past the grip of all the wheels, the aircraft slides
  pm.SetDouble("KVZ/ExternalForce", 1.2 * weight);
  Seconds(3);
  EXPECT_GT(u(), 5.0);
}

TEST_F(OnTheGround, ReleasedBrakesLetGoOverAFewTenthsOfASecondAndApplyAtOnce) {
  // GIVEN both brakes set against a push of 0.3 of the weight
  const double weight = exec.GetMassBalance()->GetWeight();
  exec.GetFCS()->SetLBrake(1.0);
  pm.SetDouble("fcs/right-brake-cmd-norm", 1.0);
  Seconds(1);
  pm.SetDouble("KVZ/ExternalForce", 0.3 * weight);
  Seconds(2);
  // WHEN the brakes are let go, the pressure still holds the aircraft for a
  // tenth of a second, where the push alone would give it 1 ft/s
  exec.GetFCS()->SetLBrake(0.0);
  pm.SetDouble("fcs/right-brake-cmd-norm", 0.0);
  Seconds(0.1);
  EXPECT_NEAR(u(), 0.0, 0.05);
  // THEN the brakes are off within a second or two and it rolls freely
  Seconds(1.9);
  EXPECT_GT(u(), 9.0);
  // AND set again they brake at once
  pm.SetDouble("KVZ/ExternalForce", 0.0);
  const double rolling = u();
  exec.GetFCS()->SetLBrake(1.0);
  pm.SetDouble("fcs/right-brake-cmd-norm", 1.0);
  Seconds(0.1);
  EXPECT_LT(u(), rolling - 1.5);
}

TEST_F(OnTheGround, AWheelWithoutBrakesRollsOutSlowly) {
  pm.SetDouble("KVZ/ExternalForce", 6000);
  Seconds(5);
  pm.SetDouble("KVZ/ExternalForce", 0);
  double before = u();
  Seconds(2);
  // Rolling friction alone: about 0.02 g.
  EXPECT_NEAR(before - u(), 0.02 * 32.2 * 2, 0.3);
}

TEST_F(OnTheGround, SteersRightWithPositiveSteeringAndTheNoseWheelsOnly) {
  pm.SetDouble("KVZ/ExternalForce", 6000);
  Seconds(5);
  double psi0 = exec.GetPropagate()->GetEuler(3);
  pm.SetDouble("fcs/steer-cmd-norm", 0.3);
  Seconds(3);
  EXPECT_NEAR(gear->GetGearUnit(0)->GetSteerAngleDeg(), 18.0, 1e-9);
  EXPECT_NEAR(pm.GetDouble("gear/unit[8]/steering-angle-deg"), 18.0, 1e-9);
  EXPECT_EQ(gear->GetGearUnit(1)->GetSteerAngleDeg(), 0.0);
  double turned = std::remainder(exec.GetPropagate()->GetEuler(3) - psi0, 2 * std::numbers::pi);
  EXPECT_GT(turned, 0.1);  // radians, to the right
  // The lightly loaded nose wheels slip: the yaw rate stays below that of a
  // turn on the nose wheels' track, speed x tan(steer) / wheelbase.
  double wheelbase_ft = (500.0 - 100.0) / 12.0;
  double track_r = u() * std::tan(18.0 * std::numbers::pi / 180) / wheelbase_ft;
  EXPECT_GT(exec.GetPropagate()->GetPQR(3), 0.1 * track_r);
  EXPECT_LT(exec.GetPropagate()->GetPQR(3), track_r);
}

// The owner of the gear decides contact with the up and down flags; the
// position alone changes nothing, and nothing here overrides the flags.
TEST_F(OnTheGround, GearFlagsSetFromOutsideDecideContact) {
  for (int i : {0, 1, 2, 8, 9, 10}) gear->GetGearUnit(i)->SetGearPos(0.5);
  Seconds(1);
  EXPECT_TRUE(gear->GetGearUnit(1)->GetWOW());
  EXPECT_DOUBLE_EQ(pm.GetDouble("gear/unit[1]/pos-norm"), 0.5);

  for (int i : {0, 1, 2, 8, 9, 10}) {
    gear->GetGearUnit(i)->SetGearUp(true);
    gear->GetGearUnit(i)->SetGearDown(false);
  }
  Seconds(4);
  for (int i : {0, 1, 2, 8, 9, 10}) {
    EXPECT_FALSE(gear->GetGearUnit(i)->GetWOW()) << i;
    EXPECT_EQ(gear->GetGearUnit(i)->GetCompLen(), 0.0) << i;
    EXPECT_TRUE(gear->GetGearUnit(i)->GetGearUnitUp()) << i;
  }
  // Down on its belly.
  EXPECT_TRUE(gear->GetGearUnit(7)->GetWOW());
}

// The structural location is read every step: a main gear leg set 4.5 in
// lower carries that side higher, with the opposite wheels taking more.
TEST_F(OnTheGround, AMovedContactLocationActsOnTheNextStep) {
  double left = Load(kLeft);
  for (int i : kLeft) gear->GetGearUnit(i)->SetLocationZ(gear->GetGearUnit(i)->GetLocationZ() - 4.5);
  EXPECT_DOUBLE_EQ(pm.GetDouble("gear/unit[9]/z-position"), -84.5);
  Seconds(10);
  EXPECT_GT(exec.GetPropagate()->GetEuler(1), 0.002);  // right wing down: phi positive
  EXPECT_NEAR(Load(kLeft), left, 0.02 * left);           // statics unchanged
}

// In free air at the speed where lift equals weight at zero angle of attack,
// the accelerometers read one g up: -32.2 ft/s^2 on the body z axis.
TEST(FreeAir, SteadyLevelFlightShowsOneGOfSpecificForce) {
  FGFDMExec exec;
  ASSERT_TRUE(LoadTwin(exec));
  FGInitialCondition& ic = *exec.GetIC();
  ic.SetAltitudeASLFtIC(10000);
  exec.GetState()->Initialize(&ic);
  double rho = exec.GetAtmosphere()->GetDensity();
  double weight = exec.GetMassBalance()->GetWeight();
  double v = std::sqrt(2 * weight / (rho * 590 * 0.4));  // lift coefficient 0.4 at zero alpha
  ic.SetUBodyFpsIC(v);
  exec.GetState()->Initialize(&ic);
  exec.Setdt(kDt);
  exec.Run();
  exec.Run();
  FGAircraft& ac = *exec.GetAircraft();
  EXPECT_NEAR(ac.GetBodyAccel(3), -32.2, 0.1);
  EXPECT_NEAR(exec.GetPropertyManager()->GetDouble("accelerations/a-body-z-ft_sec2"), ac.GetBodyAccel(3), 1e-12);
  // Drag decelerates: 0.03 against 0.4 of lift.
  EXPECT_NEAR(ac.GetBodyAccel(1), -32.2 * 0.03 / 0.4, 0.05);
  EXPECT_FALSE(exec.GetGroundReactions()->GetWOW());
}

// Pulled straight up harder than its weight, the aircraft leaves the ground;
// on the way no strut ever holds it down.
TEST_F(OnTheGround, LiftsOffWithoutTheGearEverPullingItDown) {
  double weight = exec.GetMassBalance()->GetWeight();
  pm.SetDouble("external_reactions/hook/magnitude", 1.5 * weight);
  for (int i = 0; i < static_cast<int>(3.0 / kDt); ++i) {
    exec.Run();
    for (int u = 0; u < gear->GetNumGearUnits(); ++u) {
      ASSERT_GE(gear->GetGearUnit(u)->GetNormalForce(), 0.0) << gear->GetGearUnit(u)->GetName() << " step " << i;
    }
    // Body z points down: the gear's force is upward or nothing.
    ASSERT_LE(pm.GetDouble("forces/fbz-gear-lbs"), 1e-9) << "step " << i;
  }
  EXPECT_FALSE(pm.GetBool("gear/wow"));
  EXPECT_GT(exec.GetPropagate()->GetDistanceAGL(), 20.0);
}
