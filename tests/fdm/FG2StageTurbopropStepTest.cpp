#include <cmath>

#include "tests/fdm/TurbopropFixture.h"

using namespace flightdynamics;

// Numbers below come from the minimal definition (Engines/TP2Stage.xml):
// idle NH 60, idle NL 30, spool rate 20 %/s, milthrust 10000, idle power
// 0.1 x 10000 = 1000, full power 1000 + 0.8 x 9000 = 8200, idlefc 0.3,
// tsfc 0.8; NL_NH_SPINUP 0 -> 0, 50 -> 40, 100 -> 100 (% of idle);
// FF_NH_MIN_SPINUP 40 -> 100, 60 -> 130 lbs/hr; ITT_NL 30 -> 500, 100 -> 800;
// total air temperature 14.98889 deg C; steps of 0.008 s.

TEST_F(TurbopropEngine, RateSeekAndExpSeekMoveTowardTheTargetOverOneStep) {
  engine->dt = kDt;
  const struct {
    double value, target, expected;
    const char* note;
  } rate_rows[] = {
      {10, 20, 10 + 100 * kDt, "below: rises at the rise rate"},
      {30, 20, 30 - 50 * kDt, "above: falls at the fall rate"},
      {19.9, 20, 20, "never past the target going up"},
      {20.1, 20, 20, "never past the target going down"},
      {20, 20, 20, "at the target: stays"},
  };
  for (const auto& row : rate_rows) {
    EXPECT_NEAR(engine->RateSeek(row.value, row.target, 100, 50), row.expected, 1e-12) << row.note;
  }
  const struct {
    double value, target, rise, fall, expected;
    const char* note;
  } exp_rows[] = {
      {10, 20, 0.5, 0.6, 10 + (1 - std::exp(-kDt / 0.5)) * 10, "below: the rise constant"},
      {30, 20, 0.5, 0.6, 20 + std::exp(-kDt / 0.6) * 10, "above: the fall constant"},
      {20, 20, 0.5, 0.6, 20, "at the target: stays"},
      {0, 15, 1e-6, 5, 15, "a tiny rise constant reaches the target at once"},
  };
  for (const auto& row : exp_rows) {
    EXPECT_NEAR(engine->ExpSeek(row.value, row.target, row.rise, row.fall), row.expected, 1e-12) << row.note;
  }
}

TEST_F(TurbopropEngine, TheStarterCranksNHTowardAThirdOfIdleAndNLFollowsTheSpinUpTable) {
  engine->SetStarter(true);
  Steps(125);  // 1 s at 2.5 %/s
  EXPECT_NEAR(engine->NH, 2.5, 1e-9);
  EXPECT_NEAR(engine->NL, 2.5 / 60 * 100 * 0.8 * 0.3, 1e-9);  // 1.0
  Steps(1000);
  EXPECT_NEAR(engine->NH, 60 / 3.04, 1e-9);
  EXPECT_NEAR(engine->NL, 7.894737, 1e-6);
  // A cranked engine still gives the spin-up table's share of idle power.
  EXPECT_NEAR(prop->last_surplus, 263.157895, 1e-6);
  EXPECT_FALSE(engine->GetRunning());
  EXPECT_EQ(engine->GetFuelFlowRate(), 0);
  EXPECT_EQ(tank->GetContents(), 3000);

  engine->SetStarter(false);
  Steps(125);  // runs down at 5 %/s
  EXPECT_NEAR(engine->NH, 60 / 3.04 - 5, 1e-9);
  Steps(500);
  EXPECT_EQ(engine->NH, 0);
  EXPECT_EQ(engine->NL, 0);
}

// Combustion latches on one step of ignition with fuel on, once NH is above a
// quarter of idle; only the fuel cut-off ends it.
TEST_F(TurbopropEngine, IgnitionLatchesCombustionAboveAQuarterOfIdleUntilCutOff) {
  // At exactly a quarter of idle NH it latches but does not light, and winds down.
  engine->NH = engine->NHfast = 15;
  engine->Ignition = 1;
  Steps(1);
  EXPECT_TRUE(engine->Combustion);
  EXPECT_FALSE(engine->GetRunning());
  EXPECT_NEAR(engine->NH, 15 - 5 * kDt, 1e-12);

  engine->NH = engine->NHfast = 16;
  Steps(1);
  EXPECT_TRUE(engine->GetRunning());
  EXPECT_NEAR(engine->NHfast, 16 + 2 * kDt, 1e-12);  // toward idle at 2 %/s
  EXPECT_NEAR(engine->NH, engine->NHfast, 1e-12);
  engine->Ignition = 0;
  Steps(100);
  EXPECT_TRUE(engine->Combustion);
  EXPECT_NEAR(engine->NH, 16 + 101 * 2 * kDt, 1e-9);

  engine->Ignition = 1;  // cut-off wins over ignition
  engine->Cutoff = true;
  double nh = engine->NH;
  Steps(1);
  EXPECT_FALSE(engine->Combustion);
  EXPECT_NEAR(engine->NH, nh - 5 * kDt, 1e-9);
  EXPECT_TRUE(engine->GetRunning());  // the model never clears it
}

TEST_F(TurbopropEngine, AboveIdleTheSpoolsFollowTheThrottleAtTheirRates) {
  Burning(60, 30);
  Throttle(1);
  Steps(1);
  EXPECT_EQ(engine->NHfast, 100);
  EXPECT_EQ(engine->NLfast, 100);
  EXPECT_NEAR(engine->NH, 60 + 20 * kDt, 1e-12);
  EXPECT_NEAR(engine->NL, 30 + 20 * kDt, 1e-12);
  Steps(124);
  EXPECT_NEAR(engine->NH, 80, 1e-9);
  EXPECT_NEAR(engine->NL, 50, 1e-9);

  Throttle(0.25);  // NH target 70, NL target 47.5
  Steps(1);
  EXPECT_EQ(engine->NHfast, 70);
  EXPECT_EQ(engine->NLfast, 47.5);
  EXPECT_NEAR(engine->NH, 80 - 60 * kDt, 1e-12);
  EXPECT_NEAR(engine->NL, 50 - 48 * kDt, 1e-12);
}

// Power grows with the square of NH's share of the range above idle; the
// bleed takes from the shaft but not from the fuel-flow demand.
TEST_F(TurbopropEngine, ShaftPowerGoesToThePropellerLessItsPowerRequiredAndTheBleed) {
  const struct {
    double nh, throttle, bleed, power_required, surplus, fuel_flow;
    const char* note;
  } rows[] = {
      {60, 0, 0, 0, 1000, 1000 * 1.3 * 0.8, "idle: n 0, idle power"},
      {60, 0, 0.1, 0, 900, 1000 * 1.3 * 0.8, "idle with 10 % bleed"},
      {60, 0, 0, 300, 700, 1000 * 1.3 * 0.8, "idle less the power required"},
      {80, 0.5, 0, 0, 1000 + 7200 * 0.25, 2800 * (0.25 + 0.3) * 0.8, "half way: n 0.5"},
      {100, 1, 0, 0, 8200, 8200 * 0.3 * 0.8, "full power"},
      {100, 1, 0.1, 500, 8200 * 0.9 - 500, 8200 * 0.3 * 0.8, "full power, bleed and power required"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.note);
    Burning(row.nh, 30 + (row.nh - 60) * 70 / 40);
    Throttle(row.throttle);
    engine->BleedDemand = row.bleed;
    prop->power_required = row.power_required;
    SetFuelFlow(row.fuel_flow - 4);  // within one step's rise of the demand
    Steps(1);
    EXPECT_NEAR(prop->last_surplus, row.surplus, 1e-9);
    EXPECT_NEAR(engine->GetThrust(), row.surplus / 10, 1e-9);
    EXPECT_EQ(engine->PowerRequired, row.power_required);
    EXPECT_NEAR(engine->GetFuelFlowRate(), row.fuel_flow, 1e-9);
  }
}

TEST_F(TurbopropEngine, BelowNH55TheFuelFlowTakesAThirdOfTheGapToTheMinimumPerStep) {
  Burning(54.9, 20);
  Steps(1);
  ASSERT_NEAR(engine->NH, 54.916, 1e-12);  // still below 55
  EXPECT_NEAR(engine->MinFuelFlow, 100 + (54.916 - 40) * 1.5, 1e-9);
  EXPECT_NEAR(engine->GetFuelFlowRate(), engine->MinFuelFlow / 3, 1e-9);
  double previous = engine->GetFuelFlowRate();
  Steps(1);
  EXPECT_NEAR(engine->GetFuelFlowRate(), (2 * previous + engine->MinFuelFlow) / 3, 1e-9);

  // From NH 55 on, the flow rises at 1000 lbs/hr per second toward the full demand.
  Burning(55, 20);
  SetFuelFlow(0);
  Steps(1);
  EXPECT_NEAR(engine->GetFuelFlowRate(), 1000 * kDt, 1e-9);
}

TEST_F(TurbopropEngine, WithoutCombustionTheFuelFlowFallsAt100000PerSecond) {
  SetFuelFlow(1000);
  Steps(1);
  EXPECT_NEAR(engine->GetFuelFlowRate(), 200, 1e-9);
  Steps(1);
  EXPECT_EQ(engine->GetFuelFlowRate(), 0);
}

// ITT follows the NL table, NL anticipated by 30 steps of its change, while
// burning above 130 lbs/hr; otherwise it cools toward the air temperature.
TEST_F(TurbopropEngine, ITTFollowsItsTableWhileBurningAndCoolsOtherwise) {
  // One step toward the air at 14.98889 deg C with a constant of 10 x 0.5 s.
  const double kCooledFrom300 = 14.98889 + std::exp(-kDt / 5.0) * (300 - 14.98889);
  const struct {
    double throttle, fuel_flow_factor, itt, expected;
    const char* note;
  } rows[] = {
      {0, 0, 300, kCooledFrom300, "burning at exactly 130 lbs/hr: cools"},
      {0, 1, 300, 303.174536, "burning at 138 lbs/hr: toward ITT_NL(30) = 500"},
      {1, 1, 500, 500.337408, "NL rising 0.16 a step: toward ITT_NL(30.16 + 4.8)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.note);
    Burning(60, 30);
    Throttle(row.throttle);
    engine->FuelFlowFactor = row.fuel_flow_factor;
    engine->ITT = row.itt;
    SetFuelFlow(130);
    Steps(1);
    EXPECT_NEAR(engine->ITT, row.expected, 1e-6);
  }
  // Not burning it cools too, at ten times the ITT time constant: from idle's
  // 500 deg C below 250 within 5 s, within a degree of the air after 40 s.
  engine->Combustion = false;
  engine->ITT = 300;
  Steps(1);
  EXPECT_NEAR(engine->ITT, kCooledFrom300, 1e-4);
  engine->ITT = 500;
  Steps(125 * 5);
  EXPECT_LT(engine->ITT, 250);
  Steps(125 * 35);
  EXPECT_NEAR(engine->ITT, 14.98889, 1.0);
}

TEST_F(TurbopropEngine, TheFuelOfEachStepLeavesTheFeedTankButNotWhenCutOffOrTrimming) {
  Burning(60, 30);
  SetFuelFlow(1040);  // the idle demand: stays
  Steps(1250);        // 10 s
  EXPECT_NEAR(engine->GetFuelFlowRate(), 1040, 1e-9);
  EXPECT_NEAR(engine->CalcFuelNeed(), 1040 / 3600.0 * kDt, 1e-15);
  EXPECT_NEAR(tank->GetContents(), 3000 - 1040 * 10 / 3600.0, 1e-9);
  EXPECT_NEAR(engine->GetFuelUsed(), 1040 * 10 / 3600.0, 1e-9);
  EXPECT_EQ(exec.GetPropulsion()->GetTank(1)->GetContents(), 3000);

  double contents = tank->GetContents();
  engine->SetTrimMode(true);
  Throttle(1);
  Steps(10);
  EXPECT_GT(engine->NH, 60);  // the step runs as ever
  EXPECT_EQ(tank->GetContents(), contents);
  engine->SetTrimMode(false);

  engine->Cutoff = true;
  Steps(1);
  EXPECT_GT(engine->GetFuelFlowRate(), 0);
  EXPECT_EQ(tank->GetContents(), contents);
}

// Starvation is only a flag: the model keeps burning until it is cut off.
TEST_F(TurbopropEngine, AStarvedEngineKeepsBurning) {
  Burning(60, 30);
  tank->SetContents(0.001);
  SetFuelFlow(1040);
  Steps(2);  // 0.0023 lbs a step
  EXPECT_TRUE(engine->GetStarved());
  EXPECT_EQ(tank->GetContents(), 0);
  EXPECT_TRUE(engine->Combustion);
  EXPECT_NEAR(engine->GetFuelFlowRate(), 1040, 1e-9);
  EXPECT_EQ(engine->NH, 60);
}

TEST_F(TurbopropEngine, ThePropellerGetsItsAdvanceFeatherAndReverseAndGivesTheEngineRpm) {
  exec.GetFCS()->SetPropAdvance(0, 0.7);
  exec.GetFCS()->SetPropFeather(0, true);
  Throttle(0.4);
  prop->rpm = 510;
  engine->Reversed = true;
  Steps(1);
  EXPECT_EQ(prop->GetAdvance(), 0.7);
  EXPECT_TRUE(prop->GetFeather());
  EXPECT_TRUE(prop->GetReverse());
  EXPECT_EQ(prop->GetReverseCoef(), 0.4);
  EXPECT_EQ(engine->EngineRPM, 1020);  // gear ratio 2
  EXPECT_EQ(engine->ThrottlePos, 0.4);
  engine->Reversed = false;
  Steps(1);
  EXPECT_FALSE(prop->GetReverse());
  EXPECT_EQ(prop->GetReverseCoef(), 0);
  // The other engine's propeller is its own.
  EXPECT_EQ(dynamic_cast<TestPropeller*>(exec.GetPropulsion()->GetEngine(1)->GetThruster())->GetAdvance(), 0);
}

// The whole start as the bridge drives it: starter, one step of ignition,
// idle, the throttle, and the cut-off written through the property tree.
TEST_F(TurbopropEngine, AStartedEngineReachesIdleFollowsTheThrottleAndStopsOnCutOff) {
  engine->SetStarter(true);
  while (engine->NH <= 16) Steps(1);
  engine->Ignition = 1;
  Steps(1);
  engine->Ignition = 0;
  engine->SetStarter(false);
  EXPECT_TRUE(engine->GetRunning());
  Steps(125 * 25);  // NH target climbs 44 % at 2 %/s
  EXPECT_NEAR(engine->NH, 60, 1e-9);
  EXPECT_NEAR(engine->NL, 30, 1e-9);
  EXPECT_NEAR(engine->GetFuelFlowRate(), 1040, 1e-9);
  EXPECT_LT(tank->GetContents(), 3000);
  EXPECT_GT(engine->ITT, 400);

  Throttle(0.5);
  Steps(250);  // NL has 35 % to go at 20 %/s
  EXPECT_NEAR(engine->NH, 80, 1e-9);
  EXPECT_NEAR(engine->NL, 65, 1e-9);

  ASSERT_TRUE(pm.SetBool("propulsion/engine[0]/Cutoff", true));
  double contents = tank->GetContents();
  double itt = engine->ITT;
  Steps(1);
  EXPECT_FALSE(engine->Combustion);
  EXPECT_NEAR(engine->NH, 80 - 5 * kDt, 1e-9);
  EXPECT_EQ(tank->GetContents(), contents);
  Steps(125 * 20);
  EXPECT_EQ(engine->NH, 0);
  EXPECT_EQ(engine->GetFuelFlowRate(), 0);
  EXPECT_LT(engine->ITT, itt);
}
