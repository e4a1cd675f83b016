#include <gtest/gtest.h>

#include "systems/HydraulicPowerTransfer.h"
#include "systems/HydraulicPumps.h"
#include "systems/HydraulicValves.h"

namespace {

TEST(HydraulicPiecesTest, EngineDrivenPumpFollowsTheFasterOfPropellerAndSpool) {
  struct Row {
    double prop_rpm, NL_pct;
    double drive, conductance, temp;
    const char* note;
  } const rows[] = {
      {0, 0, 0, 0.005, 0, "stopped engine"},
      {0, 3, 0, 0.005, 0, "spool inside its dead band"},
      {0, 11, 100, 0.005, 0, "feathered propeller: NL 11 % turns the pump as 1200 rpm"},
      {0, 5.4, 95.8, 0.005, 0, "spool between the first breakpoints"},
      {200, 0, 95, 0.01, 200.0 / 900 * 75, "first breakpoint"},
      {400, 0, 96, 0.015, 400.0 / 900 * 75, "between breakpoints"},
      {600, 0, 97, 0.02, 50, "third breakpoint"},
      {960, 0, 97 + 3.0 * 360 / 420, 0.02 + 0.005 * 360 / 420, 77.5, "temperature between 900 and 1020 rpm"},
      {1020, 80, 100, 0.025, 90, "last breakpoint"},
      {1350, 0, 100, 0.025, 90, "past the range"},
  };
  for (const Row& r : rows) {
    const EngineDrivenPumpState s = EngineDrivenPump(r.prop_rpm, r.NL_pct);
    EXPECT_NEAR(s.drive_percent, r.drive, 1e-9) << r.note;
    EXPECT_NEAR(s.conductance_next, r.conductance, 1e-12) << r.note;
    EXPECT_NEAR(s.temperature_target_degc, r.temp, 1e-9) << r.note;
  }
}

TEST(HydraulicPiecesTest, StandbyPumpIsAskedForByItsSwitchFlapsFuelShutOffOrLowPressureInTheAir) {
  const StandbyDemandInputs idle{false, false, false, 0, 0.0, 3000, true, 100};
  struct Row {
    StandbyDemandInputs in;
    bool expected;
    const char* note;
  };
  auto with = [&](auto change) {
    StandbyDemandInputs in = idle;
    change(in);
    return in;
  };
  const Row rows[] = {
      {idle, false, "nothing asks"},
      {with([](auto& in) { in.is_switch_on = true; }), true, "switch"},
      {with([](auto& in) { in.is_engine1_fuel_shut_off = true; }), true, "engine 1 fuel shut off"},
      {with([](auto& in) { in.flap_lever = 1; }), true, "flap lever moved"},
      {with([](auto& in) { in.flaps_cmd = 0.0018; }), true, "flaps moving just above 1/570"},
      {with([](auto& in) { in.flaps_cmd = 1.0 / 570.0; }), false, "flaps at exactly 1/570"},
      {with([](auto& in) {
         in.flap_lever = 2;
         in.is_park_brake_set = true;
       }),
       false, "flaps with the parking brake set"},
      {with([](auto& in) { in.edp_press_psi = 899; }), false, "low pump pressure on the ground"},
      {with([](auto& in) {
         in.edp_press_psi = 899;
         in.is_on_ground = false;
       }),
       true, "low pump pressure in the air"},
      {with([](auto& in) {
         in.edp_press_psi = 900;
         in.is_on_ground = false;
       }),
       false, "900 psi is not low"},
      {with([](auto& in) {
         in.is_switch_on = true;
         in.reservoir_percent = 2;
       }),
       false, "reservoir below 3 %"},
  };
  for (const Row& r : rows) EXPECT_EQ(StandbyPumpDemanded(r.in), r.expected) << r.note;

  EXPECT_EQ(CountStandbyDemand(7, true), 8);
  EXPECT_EQ(CountStandbyDemand(7, false), 0);
  EXPECT_EQ(CountStandbyDemand(UINT16_MAX, true), UINT16_MAX) << "the count saturates";
}

TEST(HydraulicPiecesTest, DcMotorPumpCyclesWithinItsHysteresis) {
  struct Row {
    bool enabled, stuck, was_running;
    int32_t psi;
    bool expected;
    const char* note;
  } const rows[] = {
      {true, false, false, 2700, false, "stopped inside the band stays stopped"},
      {true, false, false, 2599, true, "starts below 2600"},
      {true, false, false, 2600, false, "2600 itself does not start it"},
      {true, false, true, 2700, true, "running inside the band keeps running"},
      {true, false, true, 3250, true, "3250 itself does not stop it"},
      {true, false, true, 3251, false, "stops above 3250"},
      {false, false, true, 1000, false, "disabled it stops"},
      {true, true, false, 4000, true, "a stuck relay runs it at any pressure"},
      {false, true, true, 0, false, "a stuck relay needs the pump enabled"},
  };
  for (const Row& r : rows) EXPECT_EQ(DcMotorPumpRuns(r.enabled, r.stuck, r.was_running, r.psi), r.expected) << r.note;
}

TEST(HydraulicPiecesTest, ValvesOpenAndShutOnTheirPressures) {
  EXPECT_EQ(CheckValveConductance(3000, 2999, 10, 10, 0.02), 0.02);
  EXPECT_EQ(CheckValveConductance(3000, 3001, 100, 10, 0.02), 0.0) << "outlet above the valve";
  EXPECT_EQ(CheckValveConductance(3000, 0, 9.9, 10, 0.02), 0.0) << "pump barely turning";

  EXPECT_DOUBLE_EQ(ReliefValveReturnConductance(3000), 0.001);
  EXPECT_DOUBLE_EQ(ReliefValveReturnConductance(0), 0.001);
  EXPECT_DOUBLE_EQ(ReliefValveReturnConductance(3500), 0.006);

  EXPECT_EQ(PriorityValveConductance(2099, false), 0.0);
  EXPECT_EQ(PriorityValveConductance(2100, false), 0.01);
  EXPECT_EQ(PriorityValveConductance(3000, true), 0.0) << "failed shut";

  EXPECT_FALSE(FireShutOffValveClosed(false, 3, 135));
  EXPECT_TRUE(FireShutOffValveClosed(true, 100, 20)) << "fire handle";
  EXPECT_TRUE(FireShutOffValveClosed(false, 2, 20)) << "reservoir nearly empty";
  EXPECT_TRUE(FireShutOffValveClosed(false, 100, 136)) << "fluid overheated";

  EXPECT_FALSE(IsolationValveShut(3, 999, false)) << "low pressure in the air";
  EXPECT_TRUE(IsolationValveShut(3, 999, true)) << "low pressure on the ground";
  EXPECT_FALSE(IsolationValveShut(3, 1000, true));
  EXPECT_TRUE(IsolationValveShut(2, 3000, false)) << "reservoir nearly empty";
}

TEST(HydraulicPiecesTest, PowerTransferUnitRunsExactlyWhenItsConditionsHold) {
  // available, ground, switch, N2 qty, park brake, flaps, N1 press, N2 pump press
  const PowerTransferInputs ground{true, true, false, 100, false, 0.06, 2401, 3000};
  const PowerTransferInputs air{true, false, false, 100, false, 0.0, 2401, 799};
  struct Row {
    PowerTransferInputs in;
    bool expected;
    const char* note;
  };
  auto change = [](PowerTransferInputs in, auto f) {
    f(in);
    return in;
  };
  const Row rows[] = {
      {ground, true, "ground: flaps out, N1 pressurised, parking brake off"},
      {change(ground, [](auto& in) { in.is_park_brake_set = true; }), false, "ground: parking brake set"},
      {change(ground, [](auto& in) { in.flaps_cmd = 0.05; }), false, "ground: flaps at 0.05"},
      {change(ground, [](auto& in) { in.n1_main_press_psi = 2400; }), false, "ground: N1 at 2400"},
      {change(ground, [](auto& in) { in.n2_reservoir_percent = 2; }), false, "ground: N2 reservoir empty"},
      {change(ground,
              [](auto& in) {
                in.n2_edp_press_psi = 0;
                in.flaps_cmd = 0;
              }),
       false, "ground: low N2 pump pressure alone does not start it"},
      {air, true, "air: N2 pump pressure low"},
      {change(air, [](auto& in) { in.n2_edp_press_psi = 800; }), false, "air: N2 pump at 800"},
      {change(air,
              [](auto& in) {
                in.n2_edp_press_psi = 3000;
                in.flaps_cmd = 0.06;
                in.is_park_brake_set = true;
              }),
       true, "air: flaps out, the parking brake does not count"},
      {change(air,
              [](auto& in) {
                in.is_switch_on = true;
                in.n1_main_press_psi = 0;
                in.n2_reservoir_percent = 0;
              }),
       true, "switch on runs it whatever the pressures"},
      {change(air,
              [](auto& in) {
                in.is_switch_on = true;
                in.is_available = false;
              }),
       false, "unpowered or failed"},
  };
  for (const Row& r : rows) EXPECT_EQ(PowerTransferOperates(r.in), r.expected) << r.note;
}

TEST(HydraulicPiecesTest, PowerTransferMotorDrawsLessAsTheN2PumpPushesHarder) {
  EXPECT_DOUBLE_EQ(PowerTransferMotorReturn(true, 3000, 0.02), 0.0015);
  EXPECT_DOUBLE_EQ(PowerTransferMotorReturn(true, 4500, 0.02), 0.00075);
  EXPECT_DOUBLE_EQ(PowerTransferMotorReturn(true, 6000, 0.02), 0.0001) << "held at the open-valve bleed";
  EXPECT_DOUBLE_EQ(PowerTransferMotorReturn(false, 0, 0.02), 0.0001);
  EXPECT_DOUBLE_EQ(PowerTransferMotorReturn(false, 0, 0.0), 0.001) << "shut check valve bleeds more";

  EXPECT_DOUBLE_EQ(PowerTransferPumpDrive(true, 1750), 50.0);
  EXPECT_DOUBLE_EQ(PowerTransferPumpDrive(true, 3600), 100.0);
  EXPECT_DOUBLE_EQ(PowerTransferPumpDrive(false, 3600), 0.0);
}

}  // namespace
