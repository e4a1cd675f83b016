#include <gtest/gtest.h>

#include <cstdio>
#include <numbers>

#include "flightdynamics/FGState.h"
#include "flightdynamics/initialization/FGInitialCondition.h"
#include "flightdynamics/input_output/FGConsoleCapture.h"
#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/FGGroundReactions.h"
#include "flightdynamics/models/FGLGear.h"
#include "flightdynamics/models/FGPropagate.h"
#include "flightdynamics/models/propulsion/FGPropeller.h"
#include "tests/fdm/KVZ2R9Aircraft.h"
#include "tests/fdm/TurbopropAircraft.h"

using namespace flightdynamics;

namespace {

struct KVZ2R9 : ::testing::Test {
  static constexpr double kDt = 0.008;
  FGFDMExec exec;
  FGPropertyManager& pm = *exec.GetPropertyManager();
  NeutralBridgeInputs bridge;

  void SetUp() override {
    bridge.Tie(pm);
    exec.Setdt(kDt);
    ASSERT_TRUE(LoadKVZ2R9(exec)) << exec.GetLoadError();
  }
  void TearDown() override { bridge.Untie(pm); }
  void Seconds(double s) {
    for (int i = 0; i < static_cast<int>(s / kDt); ++i) exec.Run();
  }
};

}  // namespace

TEST_F(KVZ2R9, LoadsWithTwoTurbopropsOnPropellersTwoTanksAndElevenContactUnits) {
  FGPropulsion& propulsion = *exec.GetPropulsion();
  ASSERT_EQ(propulsion.GetNumEngines(), 2);
  for (int e = 0; e < 2; ++e) {
    auto* engine = dynamic_cast<FG2StageTurboprop*>(propulsion.GetEngine(e));
    ASSERT_NE(engine, nullptr) << e;
    auto* prop = dynamic_cast<FGPropeller*>(engine->GetThruster());
    ASSERT_NE(prop, nullptr) << e;
    EXPECT_DOUBLE_EQ(engine->IdleNH, 60.0);  // the FADEC's thresholds assume it
    EXPECT_GT(engine->MilThrust, 1.4 * 450000.0 + 10000.0);
    EXPECT_EQ(prop->GetNumBlades(), 6);
    EXPECT_EQ(prop->IgnoreDefaultLogic, 1);
    EXPECT_NEAR(prop->GetDiameter() * 0.3048, 4.11, 0.01);
    EXPECT_LE(prop->MinPitch, -50.0);
    EXPECT_GE(prop->MaxPitch, 87.0);
    ASSERT_EQ(engine->GetSourceTanks().size(), 1u);
    EXPECT_EQ(engine->GetSourceTanks()[0], e);  // each engine feeds from its own tank
  }
  // Engine 0 is the left one.
  EXPECT_LT(propulsion.GetEngine(0)->GetLocation()(2), 0.0);
  EXPECT_GT(propulsion.GetEngine(1)->GetLocation()(2), 0.0);

  ASSERT_EQ(propulsion.GetNumTanks(), 2);
  for (int t = 0; t < 2; ++t) EXPECT_GE(propulsion.GetTank(t)->GetCapacity(), 5862.0) << t;
  EXPECT_LT(propulsion.GetTank(0)->GetXYZ()(2), 0.0);

  EXPECT_EQ(exec.GetMassBalance()->GetNumPointMasses(), 8u);
}

TEST_F(KVZ2R9, ContactUnitsComeInTheBridgesOrder) {
  FGGroundReactions& gear = *exec.GetGroundReactions();
  ASSERT_EQ(gear.GetNumGearUnits(), 11);
  const struct {
    int unit;
    bool is_bogey;
    FGLGear::BrakeGroup brakes;
    bool steers;
    int side;  // -1 left, 0 centre, +1 right
  } rows[] = {
      {0, true, FGLGear::BrakeGroup::kNone, true, -1},   {1, true, FGLGear::BrakeGroup::kLeft, false, -1},
      {2, true, FGLGear::BrakeGroup::kRight, false, 1},  {3, false, FGLGear::BrakeGroup::kNone, false, 0},
      {4, false, FGLGear::BrakeGroup::kNone, false, -1}, {5, false, FGLGear::BrakeGroup::kNone, false, 1},
      {6, false, FGLGear::BrakeGroup::kNone, false, 0},  {7, false, FGLGear::BrakeGroup::kNone, false, 0},
      {8, true, FGLGear::BrakeGroup::kNone, true, 1},    {9, true, FGLGear::BrakeGroup::kLeft, false, -1},
      {10, true, FGLGear::BrakeGroup::kRight, false, 1},
  };
  for (const auto& row : rows) {
    const FGLGear& unit = *gear.GetGearUnit(row.unit);
    EXPECT_EQ(unit.GetBrakeGroup(), row.brakes) << row.unit;
    EXPECT_EQ(unit.GetMaxSteerDeg() != 0.0, row.steers) << row.unit;
    EXPECT_FALSE(unit.IsRetractable()) << row.unit;
    double y = unit.GetLocationY();
    EXPECT_EQ((y > 0.0) - (y < 0.0), row.side) << row.unit;
    EXPECT_EQ(unit.GetContactType() == FGLGear::ContactType::kBogey, row.is_bogey) << row.unit;
  }
  // Twin wheels: 9 and 10 are the outer wheels of the mains, 8 the nose's second.
  EXPECT_EQ(gear.GetGearUnit(8)->GetLocationX(), gear.GetGearUnit(0)->GetLocationX());
  EXPECT_LT(gear.GetGearUnit(9)->GetLocationY(), gear.GetGearUnit(1)->GetLocationY());
  EXPECT_NEAR((gear.GetGearUnit(1)->GetLocationX() - gear.GetGearUnit(0)->GetLocationX()) * 0.0254, 13.9, 0.1);
}

TEST_F(KVZ2R9, RestsOnItsGearAtMaximumTakeOffWeight) {
  LoadToMTOW(exec);
  FGInitialCondition& ic = *exec.GetIC();
  ic.SetLatitudeRadIC(0.8);
  ic.SetLongitudeRadIC(0.2);
  exec.Run();  // the mass balance takes the new loading
  const double weight_lbs = exec.GetMassBalance()->GetWeight();
  EXPECT_NEAR(weight_lbs * 0.453592, 29260.0, 30.0);
  // Tyres 30 in below the reference line: just clear of the ground.
  ic.SetAltitudeASLFtIC((exec.GetMassBalance()->GetXYZcg(3) + 30.0) / 12.0 + 0.02);
  exec.GetState()->Initialize(&ic);
  exec.GetFCS()->SetLBrake(1.0);
  exec.GetFCS()->SetRBrake(1.0);
  Seconds(15.0);

  FGGroundReactions& gear = *exec.GetGroundReactions();
  double total = 0.0, nose = 0.0;
  for (int i = 0; i < gear.GetNumGearUnits(); ++i) {
    const FGLGear& unit = *gear.GetGearUnit(i);
    double compression = unit.GetCompLen();
    EXPECT_GE(compression, 0.0) << i;
    // A main wheel's compression is its tyre's deflection and its strut's
    // stroke together; the strut stays short of the end of its 14 in.
    EXPECT_LE(compression, 1.5) << i;
    EXPECT_LT(unit.GetStroke(), 13.5 / 12.0) << i;
    total += unit.GetNormalForce();
    if (i == 0 || i == 8) nose += unit.GetNormalForce();
    if (i >= 3 && i <= 7) {
      EXPECT_FALSE(unit.GetWOW()) << "structure point " << i << " touches";
    }
  }
  EXPECT_NEAR(total, weight_lbs, 0.01 * weight_lbs);
  EXPECT_GT(nose / total, 0.05);
  EXPECT_LT(nose / total, 0.15);
  std::printf("at %.0f lb: %.1f %% on the nose, compression nose %.3f ft, mains %.3f ft\n", weight_lbs,
              100.0 * nose / total, gear.GetGearUnit(0)->GetCompLen(), gear.GetGearUnit(1)->GetCompLen());
  EXPECT_NEAR(exec.GetPropagate()->GetUVW(1), 0.0, 0.01);  // at rest
}

// A propeller file the propeller cannot run with fails the whole aircraft.
TEST(PropellerDefinition, APropellerWithoutItsPowerCoefficientFailsTheAircraft) {
  FGFDMExec exec;
  FGConsoleCapture console;
  flightdynamics::FG2StageTurboprop::RegisterEngineType();
  EXPECT_FALSE(LoadTurboprop(exec, TurbopropFolder() / "Engines", "NOPOWERPROP"));
  EXPECT_NE(exec.GetLoadError().find("NoPowerProp.xml:3: propeller \"NoPower\" has no table C_POWER"),
            std::string::npos)
      << exec.GetLoadError();
  EXPECT_TRUE(console.Contains(exec.GetLoadError()));
  EXPECT_EQ(exec.GetPropulsion(), nullptr);
}

TEST_F(KVZ2R9, BridgeInputsReachLiftDragRollAndYaw) {
  FGInitialCondition& ic = *exec.GetIC();
  ic.SetLatitudeRadIC(0.8);
  ic.SetAltitudeASLFtIC(5000.0);
  ic.SetThetaDegIC(3.0);
  ic.SetUBodyFpsIC(300.0);
  ic.SetWBodyFpsIC(15.0);
  exec.GetState()->Initialize(&ic);
  exec.Run();
  exec.Setdt(0.0);  // the same state evaluated again after each change
  auto value = [&](const char* name) { return pm.GetDouble(name); };
  const double lift = value("aero/force/Lift_wing"), drag = value("aero/force/Drag_wing");
  const double roll = value("aero/moment/Roll"), yaw = value("aero/moment/Yaw");
  ASSERT_GT(lift, 10000.0);

  bridge.values[0] = 0.8;  // left wing lift factor
  exec.Run();
  EXPECT_NEAR(value("aero/force/Lift_wing"), 0.9 * lift, 1e-6 * lift);
  EXPECT_LT(value("aero/moment/Roll"), roll - 1000.0);  // the left wing drops
  bridge.values[0] = 1.0;

  bridge.values[2] = 0.5;  // left wing lift addition
  exec.Run();
  EXPECT_GT(value("aero/force/Lift_addition"), 0.0);
  EXPECT_GT(value("aero/moment/Roll"), roll);
  bridge.values[2] = 0.0;

  bridge.values[4] = 1.5;  // left wing drag factor
  exec.Run();
  EXPECT_NEAR(value("aero/force/Drag_wing"), 1.25 * drag, 1e-6 * drag);
  EXPECT_LT(value("aero/moment/Yaw"), yaw);  // the nose goes left
  bridge.values[4] = 1.0;

  bridge.values[6] = -20000.0;  // engine yaw-moment correction, ft*lbs
  exec.Run();
  EXPECT_DOUBLE_EQ(value("aero/moment/Yaw_engine_correction"), -20000.0);
}

TEST_F(KVZ2R9, PushbackForceMovesItAndFlapsAndSpeedBrakeStayAsSet) {
  FGInitialCondition& ic = *exec.GetIC();
  ic.SetLatitudeRadIC(0.8);
  exec.Run();
  ic.SetAltitudeASLFtIC((exec.GetMassBalance()->GetXYZcg(3) + 30.0) / 12.0 + 0.02);
  exec.GetState()->Initialize(&ic);
  Seconds(3.0);
  pm.SetDouble("fcs/flap-pos-deg", 15.0);
  pm.SetDouble("fcs/speedbrake-pos-norm", 0.225);
  bridge.values[7] = -4000.0;  // lbs, backward
  Seconds(5.0);
  EXPECT_LT(exec.GetPropagate()->GetUVW(1), -0.5);
  EXPECT_DOUBLE_EQ(pm.GetDouble("fcs/flap-pos-deg"), 15.0);
  EXPECT_DOUBLE_EQ(pm.GetDouble("fcs/speedbrake-pos-norm"), 0.225);
}

// Rolling fast with the blade near flat pitch the blade is stalled on its
// negative side: the propeller holds the air back about as a solid disc of its
// diameter does (drag over dynamic pressure times disc area, 8 |C_T| / (pi J^2),
// about 1.2), not at the attached flow's twice that; with the blade in reverse
// the shaft's power adds to it, within twice a disc's.
TEST_F(KVZ2R9, AStalledBladeRollingFastDragsAboutAsADiscDoes) {
  const FGPropeller& prop = *dynamic_cast<FGPropeller*>(exec.GetPropulsion()->GetEngine(0)->GetThruster());
  struct Row {
    double J, blade_deg, most_disc_drags;
  };
  for (const Row& r : {Row{0.8, 0.0, 1.3}, Row{0.8, 4.0, 1.3}, Row{1.0, 4.0, 1.3}, Row{1.0, 8.0, 1.3},
                       Row{0.8, -18.5, 2.0}, Row{0.9, -18.5, 2.0}}) {
    const double disc_drags = -8.0 * prop.GetCThrust(r.J, r.blade_deg) / (std::numbers::pi * r.J * r.J);
    EXPECT_GT(disc_drags, 0.5) << r.J << " " << r.blade_deg;
    EXPECT_LE(disc_drags, r.most_disc_drags) << r.J << " " << r.blade_deg;
  }
}
