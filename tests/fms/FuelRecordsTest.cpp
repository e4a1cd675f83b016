/*
 * Runs the FMS fuel-record stage on set engine, APU, tank and weight-on-wheels values and checks
 * the flows, fuel on board and used, gross weight, and the take-off and landing record. Data goes
 * one way: a test fills the source blocks in the registry, moves the pass counter on, calls the
 * update and reads the results from unit 0. The stage carries counts from call to call, so the
 * number and order of updates decide what a test sees.
 */
#include <gtest/gtest.h>

#include <limits>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/StatesSystemData.h"
#include "fms/FuelRecords.h"
#include "tests/fms/FmsUnitTestBed.h"

namespace {

// The base fixture clears the commanded reposition. While one is set no fuel is counted and
// nothing is recorded, so the burn and take-off tests depend on that.
class FuelRecordsTest : public FmsUnitTestBed {
 protected:
  void SetEngineFlows(double e1, double e2, double apu) {
    GetFADECSystemData(&registry_)->FADEC_engines[0].sensors.FF = e1;
    GetFADECSystemData(&registry_)->FADEC_engines[1].sensors.FF = e2;
    GetElectricalSystemData(&registry_)->APU.runningValue = apu;
  }
  // One fuel update: 128 scheduler ticks later, as the FMS runs every fourth.
  void Update(int updates = 1) {
    for (int i = 0; i < updates; ++i) {
      // An update is due once 125 passes have gone by since the last one. A step below 125 would
      // make some of these calls do nothing.
      system_->pass_counter += 128;
      system_->UpdateFuelRecords(Unit());
    }
  }
  void Confirm(double fuel_lbs) {
    // The next update takes this figure as the fuel on board and already burns from it: 15 lb at 2
    // lb per update is 5 lb after five updates.
    Unit().fuel.initial_fuel = fuel_lbs;
    Unit().fuel.fuel_onboard_confirmed = 1;
  }
  FMC_fuel_type& Fuel() { return Unit().fuel; }
};

TEST_F(FuelRecordsTest, FlowsShowEachSourceAndTheirTotalAndAStoppedSourceGoesAfterItsHold) {
  SetEngineFlows(800.7, 820.2, 202.0);
  Update();
  // Flows lose their fraction instead of being rounded, so 800.7 shows as 800. The total is 800 +
  // 820 + 202 = 1822.
  EXPECT_EQ(+Fuel().fuel_flow[0], 800);
  EXPECT_EQ(+Fuel().fuel_flow[1], 820);
  EXPECT_EQ(+Fuel().fuel_flow[2], 202);
  EXPECT_EQ(+Fuel().total_fuel_flow, 1822);

  // The APU stops: its last small flow shows while the hold runs, then -1.
  SetEngineFlows(800.0, 820.0, 0.9);
  // A flow of 0.9 counts as stopped and shows as 0. The hold lasts 180 updates: the 179th still
  // shows 0 and the 180th gives -1.
  Update(179);
  EXPECT_EQ(+Fuel().fuel_flow[2], 0);
  Update();
  EXPECT_EQ(+Fuel().fuel_flow[2], -1);
  // The absent APU's -1 is left out of the sum: 800 + 820 = 1620, not 1619.
  EXPECT_EQ(+Fuel().total_fuel_flow, 1620);

  // All stopped: after the hold no source is present at all.
  SetEngineFlows(0.0, std::numeric_limits<double>::quiet_NaN(), 0.0);
  // A NaN flow is handled like a stopped engine. The total stays 0 while the engines are held and
  // becomes -1 only when no source is left.
  Update(179);
  EXPECT_EQ(+Fuel().total_fuel_flow, 0);
  Update();
  EXPECT_EQ(+Fuel().fuel_flow[0], -1);
  EXPECT_EQ(+Fuel().fuel_flow[1], -1);
  EXPECT_EQ(+Fuel().total_fuel_flow, -1);
}

TEST_F(FuelRecordsTest, AManualFlowStaysAsEnteredAndKeepsTheTotalPresent) {
  SetEngineFlows(0.0, 0.0, 0.0);
  Fuel().flow_manual[1] = 1;
  Fuel().fuel_flow[1] = 750;
  Update(400);
  EXPECT_EQ(+Fuel().fuel_flow[0], -1);
  EXPECT_EQ(+Fuel().fuel_flow[1], 750);
  EXPECT_EQ(+Fuel().total_fuel_flow, 750);
  SetEngineFlows(0.0, 900.0, 0.0);
  Update();
  EXPECT_EQ(+Fuel().fuel_flow[1], 750);
}

TEST_F(FuelRecordsTest, AnHourOfUpdatesBurnsAnHoursFuelAtEitherSimulationRate) {
  // N scales the time one update stands for: 3600 updates of 1000 / 3600 lb and 900 updates of
  // four times that both burn 1000 lb.
  struct Case {
    int32_t n;
    int updates;
  } cases[] = {{1, 3600}, {4, 900}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    // The old system must go first. A plain assignment would construct the new one before the old
    // teardown, which takes the FMC block out of the registry.
    system_.reset();
    system_ = std::make_unique<FmsUnderTest>(&registry_);
    GetStatesSystemData(&registry_)->N = c.n;
    SetEngineFlows(1000.0, 0.0, 0.0);
    Confirm(5000.0);
    Fuel().zero_fuel_weight = 40000;
    Update(c.updates);
    EXPECT_NEAR(+Fuel().fuel_onboard_lbs, 4000.0, 1e-6);
    EXPECT_NEAR(+Fuel().fuel_used[0], 1000.0, 1e-6);
    EXPECT_EQ(+Fuel().fuel_used[1], 0.0);
    EXPECT_EQ(+Fuel().gross_weight, 44000);
  }
}

TEST_F(FuelRecordsTest, FuelIsCountedOnlyOnceConfirmedAndNeverBelowZero) {
  SetEngineFlows(3600.0, 3600.0, 0.0);
  Update(10);
  EXPECT_EQ(+Fuel().fuel_onboard_lbs, -1.0);
  EXPECT_EQ(+Fuel().gross_weight, -1);
  Confirm(15.0);
  Update(5);
  EXPECT_EQ(+Fuel().fuel_onboard_lbs, 5.0);
  // Five more updates ask for 10 lb with 5 lb left, so the result stops at 0 instead of reaching
  // -5.
  Update(5);
  EXPECT_EQ(+Fuel().fuel_onboard_lbs, 0.0);
}

TEST_F(FuelRecordsTest, UpdatesComeEvery125SchedulerPasses) {
  SetEngineFlows(500.0, 0.0, 0.0);
  system_->pass_counter = 124;
  system_->UpdateFuelRecords(Unit());
  EXPECT_EQ(+Fuel().fuel_flow[0], 0);
  system_->pass_counter = 125;
  system_->UpdateFuelRecords(Unit());
  EXPECT_EQ(+Fuel().fuel_flow[0], 500);
  SetEngineFlows(600.0, 0.0, 0.0);
  // Only 124 passes have gone by since the update at 125, so the new flow of 600 is not shown yet.
  system_->pass_counter = 249;
  system_->UpdateFuelRecords(Unit());
  EXPECT_EQ(+Fuel().fuel_flow[0], 500);
}

TEST(GrossWeightTest, RoundsHalvesUpAndIsUnknownWithoutAConfirmedFuelOrAZeroFuelWeight) {
  // 40000 + 5000.5 rounds up to 45001. Confirmed fuel of zero is a valid amount, while a zero fuel
  // weight of 0 or -1 gives -1.
  struct Case {
    bool confirmed;
    int32_t zfw;
    double fob;
    int32_t gross;
  } cases[] = {
      {true, 40000, 5000.5, 45001}, {true, 40000, 5000.4, 45000}, {true, 40000, 0.0, 40000},
      {true, 0, 5000.0, -1},        {true, -1, 5000.0, -1},       {false, 40000, 5000.0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(GrossWeight_lbs(c.confirmed, c.zfw, c.fob), c.gross) << c.zfw << " " << c.fob;
}

TEST(FuelBurnTest, TheBurnOfOneUpdateKeepsItsFraction) {
  // Whole-number division would turn 800 / 3600 into 0, and 32767 * 64 = 2097088 would not fit in
  // 16 bits.
  EXPECT_DOUBLE_EQ(FuelBurnPerUpdate_lbs(800, 1), 800.0 / 3600.0);
  EXPECT_DOUBLE_EQ(FuelBurnPerUpdate_lbs(32767, 64), 32767.0 * 64 / 3600.0);
}

TEST_F(FuelRecordsTest, TakeOffAndLandingAreRecordedAfterTwoUpdatesAndAShortTouchdownRecordsNoLanding) {
  FuelSystemData* tanks = GetFuelSystemData(&registry_);
  PSEUSystemData* pseu = GetPSEUSystemData(&registry_);
  FMC_landingpage_type& rec = Unit().landingPageData;
  tanks->systems[0].FuelQuantity_Kgs = 1000.0;
  tanks->systems[1].FuelQuantity_Kgs = 1000.0;
  Unit().sensorData.gmtSeconds = 1000;
  rec.landed = 1;

  Unit().sensorData.groundSpeed = 120.0;
  pseu->outputs.WOW = 0;
  Update();
  EXPECT_EQ(+rec.takeoff_time, 0);
  Unit().sensorData.gmtSeconds = 1001;
  Update();
  EXPECT_EQ(+rec.landed, 0);
  EXPECT_EQ(+rec.takeoff_fuel, 4409);  // 2000 kg
  EXPECT_EQ(+rec.takeoff_time, 1001);
  // The take-off also resets the landing fuel and puts its own time into the landing time.
  EXPECT_EQ(+rec.landing_fuel, 0);
  EXPECT_EQ(+rec.landing_time, 1001);

  // A touchdown of one update records nothing.
  tanks->systems[0].FuelQuantity_Kgs = 500.0;
  Unit().sensorData.groundSpeed = 40.0;
  pseu->outputs.WOW = 1;
  Update();
  Unit().sensorData.groundSpeed = 120.0;
  pseu->outputs.WOW = 0;
  Update();
  EXPECT_EQ(+rec.landed, 0);
  EXPECT_EQ(+rec.landing_fuel, 0);

  // Slowed below 50 kt on the ground for two updates: the landing.
  Unit().sensorData.groundSpeed = 40.0;
  pseu->outputs.WOW = 1;
  // The ground count starts afresh here. If the earlier single touchdown update still counted,
  // this one would already record the landing.
  Update();
  EXPECT_EQ(+rec.landed, 0);
  Unit().sensorData.gmtSeconds = 5000;
  Update();
  EXPECT_EQ(+rec.landed, 1);
  // 1500 kg is about 3306.9 lb, so the recorded weight is cut off, not rounded.
  EXPECT_EQ(+rec.landing_fuel, 3306);  // 1500 kg
  EXPECT_EQ(+rec.landing_time, 5000);
}

TEST_F(FuelRecordsTest, DuringARepositionNoFuelIsCountedAndNothingRecorded) {
  GetFDESystemData(&registry_)->commendReposition = 2;
  SetEngineFlows(1000.0, 0.0, 0.0);
  Confirm(5000.0);
  // Confirm sets only the entered figure, so the amount on board is written directly. Ten updates
  // at 1000 lb/h would otherwise burn about 2.8 lb.
  Fuel().fuel_onboard_lbs = 5000.0;
  Unit().sensorData.groundSpeed = 200.0;
  Update(10);
  EXPECT_EQ(+Fuel().fuel_onboard_lbs, 5000.0);
  EXPECT_EQ(+Fuel().fuel_used[0], 0.0);
  EXPECT_EQ(system_->airborne[0], 0);
  EXPECT_EQ(+Unit().landingPageData.takeoff_time, 0);
  EXPECT_EQ(+Fuel().fuel_flow[0], 1000);  // the flows still follow the engines
}

}  // namespace
