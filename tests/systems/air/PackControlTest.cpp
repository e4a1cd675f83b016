#include "systems/air/PackControl.h"

#include <gtest/gtest.h>

TEST(PackControl, KnobsDecodeToTheirSettings) {
  EXPECT_EQ(CabinTemperatureSetpoint(5999), 22);
  EXPECT_EQ(CabinTemperatureSetpoint(6000), 16);
  EXPECT_EQ(CabinTemperatureSetpoint(65535), 27);
  EXPECT_EQ(FlightCompartmentTemperatureSetpoint(0), 15);
  EXPECT_EQ(FlightCompartmentTemperatureSetpoint(65535), 27);
  EXPECT_EQ(SelectedLandingAltitude(0xD800), 499);
  EXPECT_EQ(SelectedLandingAltitude(0), 13999);
  EXPECT_EQ(SelectedLandingAltitude(65535), -2000);
  EXPECT_EQ(ForwardOutflowValveCommand(16383, false), 0);
  EXPECT_EQ(ForwardOutflowValveCommand(16384, false), 0.25);
  EXPECT_EQ(ForwardOutflowValveCommand(0, true), 1.0);
  EXPECT_EQ(EngineBleedMode(0, 2, 3), 0) << "bleed off";
  EXPECT_EQ(EngineBleedMode(1, 1, 0), 1) << "minimum";
  EXPECT_EQ(EngineBleedMode(1, 0, 0), 2) << "normal";
  EXPECT_EQ(EngineBleedMode(1, 2, 0), 3) << "maximum";
  EXPECT_EQ(EngineBleedMode(1, 7, 2), 2) << "another selector value keeps the mode";
}

TEST(PackControl, FlowDemandFollowsItsEightCases) {
  struct Row {
    PackFlowConditions conditions;
    double expected;
    const char* note;
  };
  const Row rows[] = {
      {{2, false, 2, false, 0}, 90, "maximum, both packs, both engines, 0 ft"},
      {{2, false, 2, false, 30000}, 68, "maximum at 25000 ft and above"},
      {{0, false, 2, false, 12500}, 66, "normal at 12500 ft: midway between 77 and 55"},
      {{2, true, 2, false, 0}, 62, "maximum with a pack off"},
      {{0, false, 1, true, 0}, 45, "one engine on the ground"},
      {{0, true, 2, false, 25000}, 39, "normal with a pack off at 25000 ft"},
      {{1, false, 2, false, 0}, 38, "minimum, both packs"},
      {{2, false, 1, false, 10000}, 38, "one engine in the air"},
      {{1, true, 2, false, 0}, 36.5, "minimum with a pack off"},
      {{1, false, 1, true, 0}, 0, "minimum with one engine: no case"},
      {{0, false, 0, true, 0}, 0, "no engine above 40 %"},
  };
  for (const Row& row : rows) EXPECT_DOUBLE_EQ(PackFlowDemand(row.conditions), row.expected) << row.note;
}

TEST(PackControl, PressurizationModesFollowTheFlight) {
  PressurizationSchedule s;
  PressurizationInputs in;
  in.nh_pct[0] = in.nh_pct[1] = 80;
  in.is_any_pack_running = true;
  in.is_on_ground = true;
  in.altitude_ft = 1200;
  StepPressurizationMode(s, in);
  EXPECT_EQ(+s.pressurizationMode, 1) << "engines and a pack running on the ground";
  EXPECT_EQ(+s.takeoffFieldAltitude, 1200);

  in.is_on_ground = false;
  in.altitude_ft = 6000;
  StepPressurizationMode(s, in);
  EXPECT_EQ(+s.pressurizationMode, 1) << "less than 5000 ft above the field";
  in.altitude_ft = 6300;
  StepPressurizationMode(s, in);
  EXPECT_EQ(+s.pressurizationMode, 2) << "more than 5000 ft above the field";
  in.altitude_ft = 18000;
  StepPressurizationMode(s, in);
  EXPECT_EQ(+s.highestAltitude, 18000);

  in.is_on_ground = true;
  in.altitude_ft = 300;
  StepPressurizationMode(s, in);
  EXPECT_EQ(+s.pressurizationMode, 3) << "landed";
  EXPECT_EQ(+s.returnAltitude, -1) << "after a flight through mode 2";

  in.nh_pct[0] = in.nh_pct[1] = 30;
  StepPressurizationMode(s, in);
  EXPECT_EQ(+s.pressurizationMode, 0) << "engines below 40 %";

  // A flight that lands again while still in mode 1 returns to its field.
  PressurizationSchedule back;
  in.nh_pct[0] = in.nh_pct[1] = 80;
  in.altitude_ft = 1200;
  StepPressurizationMode(back, in);
  in.is_on_ground = false;
  in.altitude_ft = 3000;
  StepPressurizationMode(back, in);
  EXPECT_EQ(+back.pressurizationMode, 1);
  in.is_on_ground = true;
  in.altitude_ft = 1200;
  StepPressurizationMode(back, in);
  EXPECT_EQ(+back.pressurizationMode, 3);
  EXPECT_EQ(+back.returnAltitude, 1200);
  double target = 0, rate = 0;
  ScheduleCabinTarget(back, 1200, 0, 499, target, rate);
  EXPECT_EQ(target, 1200);
  EXPECT_EQ(rate, 500);

  // In the air the mode is never 0 at the end of a call.
  PressurizationSchedule airborne;
  in.nh_pct[0] = in.nh_pct[1] = 30;
  in.is_on_ground = false;
  StepPressurizationMode(airborne, in);
  EXPECT_EQ(+airborne.pressurizationMode, 2);
}

TEST(PackControl, CabinTargetAndRateLimitFollowTheScheduleAndTheVerticalSpeed) {
  struct Row {
    uint8_t mode;
    double altitude_ft;
    double vertical_speed_ftmin;
    double expected_target_ft;
    double expected_rate_ftmin;
    const char* note;
  };
  const Row rows[] = {
      {1, 1000, 2300, 1200 - 400, 1000, "mode 1: at least the field; climbing gives 1000"},
      {1, 1000, -2300, 800, 1200, "mode 1's 1200 stays only descending at exactly 2300"},
      {1, 1000, 0, 800, 300, "level: 300"},
      {2, 20000, -2500, 5303 - 400, 700, "mode 2 on the schedule, descending fast"},
      {2, 2000, -3500, 499 - 400, 1000, "at least the landing altitude, descending faster"},
      {2, 12500, 100, 2727 - 400, 1000, "climbing: 1000"},
  };
  for (const Row& row : rows) {
    PressurizationSchedule s;
    s.pressurizationMode = row.mode;
    s.takeoffFieldAltitude = 1200;
    double target = -1, rate = -1;
    ScheduleCabinTarget(s, row.altitude_ft, row.vertical_speed_ftmin, 499, target, rate);
    EXPECT_NEAR(target, row.expected_target_ft, 1e-6) << row.note;
    EXPECT_EQ(rate, +row.expected_rate_ftmin) << row.note;
  }
}

TEST(PackControl, TheRecirculationFanStartsLowAndReachesFullSpeedAfterItsTimer) {
  uint8_t state = 0;
  uint16_t timer = 0;
  RecirculationFanInputs in;
  StepRecirculationFan(state, timer, in);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(timer, 1167) << "off, the timer waits one short of its start";
  in.is_powered = in.is_switched_on = true;
  StepRecirculationFan(state, timer, in);
  EXPECT_EQ(state, 1);
  int calls = 1;
  while (state != 2 && calls < 2000) {
    StepRecirculationFan(state, timer, in);
    ++calls;
  }
  EXPECT_EQ(calls, 1169);
  in.is_starter_engaged = true;
  StepRecirculationFan(state, timer, in);
  EXPECT_EQ(state, 1) << "back to low while a starter turns";
  in.is_powered = false;
  StepRecirculationFan(state, timer, in);
  EXPECT_EQ(state, 0);
}

TEST(PackControl, CoolingFansSpinUpAndWindDown) {
  int32_t speed = 1000;
  const int32_t down[] = {890, 790, 700, 618};
  for (int32_t want : down) EXPECT_EQ(speed = NextCoolingFanSpeed(speed, 0), want);
  int calls = 4;
  while (speed > 0) speed = NextCoolingFanSpeed(speed, 0), ++calls;
  EXPECT_EQ(calls, 19);

  speed = 0;
  const int32_t up[] = {75, 144, 208};
  for (int32_t want : up) EXPECT_EQ(speed = NextCoolingFanSpeed(speed, 2), want);
  calls = 3;
  while (speed < 1000) speed = NextCoolingFanSpeed(speed, 2), ++calls;
  EXPECT_EQ(calls, 43);
  speed = 0;
  calls = 0;
  while (speed < 600) speed = NextCoolingFanSpeed(speed, 1), ++calls;
  EXPECT_EQ(calls, 20);
}
