#include "systems/CAntiiceSystem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "blocks/AirSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "framework/CProp.h"
#include "tests/support/BlockCleanup.h"

namespace {

constexpr uint8_t kBright = 128;  // caution brightness, told apart from the logic's 1
constexpr int kIcingPasses = 128;
constexpr int kDeicePasses = 16;

// Air network nodes by their place in the node table.
constexpr int kAtmosphereNode = 0;
constexpr int kEngine1BootNode = 4;
constexpr int kEngine2BootNode = 10;
constexpr int kFlightDeckNode = 24;

// The ice-protection blocks at -10 degrees on the ground, every breaker it
// reads unpowered until a test powers it; the controller is powered.
class AntiiceBed : public ::testing::Test {
 protected:
  AntiiceBed()
      : electrics(GetElectricalSystemData(&reg)),
        fde(GetFDESystemData(&reg)),
        fadec(GetFADECSystemData(&reg)),
        air(GetAirSystemData(&reg)),
        shared(GetSharedCockpitSystemData(&reg)),
        system(std::make_unique<CAntiiceSystem>(&reg)) {
    antiice = system->block();
    electrics->out.advcau_bright = kBright;
    Cb().LeftDC[5][12].powered = 1;
    fde->environmentalData.OAT_C = -10;
    air->airSystem.nodes[kAtmosphereNode].pressure = 147;
    air->airSystem.nodes[kEngine1BootNode].pressure = 147;
    air->airSystem.nodes[kEngine2BootNode].pressure = 147;
  }
  ~AntiiceBed() override {
    system.reset();
    ReleaseAllBlocks(reg);
  }

  void RunPasses(int n) {
    for (int i = 0; i < n; ++i) system->Update();
  }
  void RunIcingSteps(int n) { RunPasses(n * kIcingPasses); }
  void RunDeiceSteps(int n) { RunPasses(n * kDeicePasses); }
  electricsCBsType& Cb() { return electrics->CBs; }
  // A packed double of the block by its offset.
  double Level(size_t offset) const {
    double value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(antiice) + offset, sizeof value);
    return value;
  }
  void SetLevel(size_t offset, double value) {
    std::memcpy(reinterpret_cast<unsigned char*>(antiice) + offset, &value, sizeof value);
  }
  AntiiceOutputsType& Out() { return antiice->outputs; }

  CProp reg;
  ElectricalSystemData* electrics;
  FDESystemData* fde;
  FADECSystemData* fadec;
  AirSystemData* air;
  SharedCockpitSystemData* shared;
  std::unique_ptr<CAntiiceSystem> system;
  AntiiceSystemData* antiice;
};

TEST_F(AntiiceBed, StartsWithItsSwitchPositions) {
  EXPECT_EQ(antiice->controls.airframe_manual_select_sw, 1);
  EXPECT_EQ(antiice->controls.Wiper_sw, 1);
  EXPECT_EQ(Out().IntakeDoorPosLeft, 0);
}

TEST_F(AntiiceBed, IceBuildsBelowFreezingAndMeltsOnlyAboveTwoDegrees) {
  // GIVEN an icing input of 200, the intake doors open (a closed door keeps
  // its edge warm) THEN every surface approaches 50 by 1/81 a step
  Out().IntakeDoorPosLeft = Out().IntakeDoorPosRight = 42;
  antiice->failures.in_ice_condition = 200;
  RunIcingSteps(1);
  EXPECT_NEAR(+Out().icingLevelAmbient, 50.0 / 81, 1e-9);
  EXPECT_NEAR(+Out().icingLevelWingL, 50.0 / 81, 1e-9);
  RunIcingSteps(799);
  const double surfaces[] = {Out().icingLevelWingL,        Out().icingLevelWingR,
                             Out().icingLevelEngineIntakeL, Out().icingLevelEngineIntakeR,
                             Out().icingLevelPropL,        Out().icingLevelPropR,
                             Out().icingLevelElevL,        Out().icingLevelElevR,
                             Out().icingLevelWindshield,   Out().icingLevelPltSideWdo,
                             Out().icingLevelPitotTubeL,   Out().icingLevelPitotTubeR,
                             Out().icingLevelPitotTubeSby, Out().icingLevelAlphaSensorL,
                             Out().icingLevelAlphaSensorR, Out().icingLevelEngineDoorL,
                             Out().icingLevelEngineDoorR};
  for (double level : surfaces) EXPECT_NEAR(level, 50, 1e-2);
  EXPECT_NEAR(+Out().icingLevelAmbient, 50, 1e-2);
  EXPECT_EQ(+Out().icingLevelCpltSideWdo, 0);

  // WHEN the input goes THEN the ice stays at 2 degrees and melts above
  antiice->failures.in_ice_condition = 0;
  fde->environmentalData.OAT_C = 2;
  const double wing = Out().icingLevelWingL;
  RunIcingSteps(10);
  EXPECT_EQ(+Out().icingLevelWingL, wing);
  fde->environmentalData.OAT_C = 2.5;
  RunIcingSteps(1);
  EXPECT_NEAR(+Out().icingLevelWingL, wing * 80 / 81, 1e-9);
  EXPECT_EQ(+Out().icingLevelCpltSideWdo, 0);
}

TEST_F(AntiiceBed, IcingInputComesFromTheFailureTheHostOrTheMasterSeat) {
  struct Row {
    uint8_t in_ice_condition, host_icing;
    uint8_t connected, role, master_icing;
    double expected_level;  // after one step from 0
    const char* note;
  };
  const Row rows[] = {
      {120, 0, 0, 0, 0, 30.0 / 81, "own failure byte"},
      {40, 120, 0, 0, 0, 30.0 / 81, "the host weather raises it"},
      {0, 0, 1, 'S', 200, 50.0 / 81, "a connected slave takes the master's"},
      {0, 40, 1, 'S', 20, 10.0 / 81, "the host weather raises the master's too"},
      {80, 0, 0, 'S', 200, 20.0 / 81, "not connected: never the shared-cockpit block"},
      {80, 0, 1, 'M', 200, 20.0 / 81, "a master takes its own"},
  };
  for (const Row& r : rows) {
    Out().icingLevelAmbient = 0;
    antiice->failures.in_ice_condition = r.in_ice_condition;
    fde->environmentalData.icingLevel = r.host_icing;
    shared->connected = r.connected;
    shared->FCSStatus = r.role;
    shared->masterEnv.ambient_icing = r.master_icing;
    RunIcingSteps(1);
    EXPECT_NEAR(+Out().icingLevelAmbient, r.expected_level, 1e-9) << r.note;
    // Any seat but a slave hands its own value on.
    if (r.role != 'S' || r.connected == 0) {
      EXPECT_EQ(shared->masterEnv.ambient_icing, r.in_ice_condition) << r.note;
    }
  }
}

TEST_F(AntiiceBed, WindshieldHeatActsFromItsSixthStepAndFadesOut) {
  Out().icingLevelWindshield = 10;
  antiice->controls.Windshield_heat_sw = 2;
  Cb().LeftDC[7][16].powered = 1;
  RunIcingSteps(5);
  EXPECT_EQ(+Out().icingLevelWindshield, 10);
  RunIcingSteps(1);
  double expected = 10 * 0.98;
  EXPECT_NEAR(+Out().icingLevelWindshield, expected, 1e-9);
  EXPECT_EQ(Out().WindshieldDemistOperating, 1);
  RunIcingSteps(4);  // the counter is at its top of 10
  for (int i = 0; i < 4; ++i) expected *= 0.98;

  // Switched off, the glass stays hot until its counter falls to 5.
  antiice->controls.Windshield_heat_sw = 0;
  RunIcingSteps(4);
  for (int i = 0; i < 4; ++i) expected *= 0.98;
  EXPECT_NEAR(+Out().icingLevelWindshield, expected, 1e-9);
  RunIcingSteps(1);
  EXPECT_NEAR(+Out().icingLevelWindshield, expected, 1e-9);
  EXPECT_EQ(Out().WindshieldDemistOperating, 5) << "the counter's value while it does not act";

  // Position 1 heats harder.
  antiice->controls.Windshield_heat_sw = 1;
  RunIcingSteps(1);
  EXPECT_NEAR(+Out().icingLevelWindshield, expected * 0.49, 1e-9);
}

TEST_F(AntiiceBed, EachHeaterClearsItsOwnSurface) {
  struct Row {
    electricsCBType* breaker;
    uint8_t* heat_switch;  // null for the vanes, which have none
    size_t level;  // offset of the icing level in the block
    int steps;
    double factor;  // per step once acting
    const char* note;
  };
  auto& c = antiice->controls;
  const Row rows[] = {
      {&Cb().ACVAR_c[6][3], &c.L_PitotHeat_SW, offsetof(AntiiceSystemData, outputs.icingLevelPitotTubeL), 3, 0.98, "left pitot"},
      {&Cb().ACVAR_c[6][6], &c.R_PitotHeat_SW, offsetof(AntiiceSystemData, outputs.icingLevelPitotTubeR), 3, 0.98, "right pitot"},
      {&Cb().RightDC[7][11], &c.stby_pitot_static_sw, offsetof(AntiiceSystemData, outputs.icingLevelPitotTubeSby), 3, 0.98,
       "standby pitot"},
      {&Cb().ACVAR_b[6][2], nullptr, offsetof(AntiiceSystemData, outputs.icingLevelAlphaSensorL), 3, 0.98, "left vane"},
      {&Cb().ACVAR_b[6][5], nullptr, offsetof(AntiiceSystemData, outputs.icingLevelAlphaSensorR), 3, 0.98, "right vane"},
  };
  for (const Row& r : rows) {
    // Neither the switch alone nor the breaker alone heats.
    SetLevel(r.level, 10);
    if (r.heat_switch) {
      *r.heat_switch = 1;
      RunIcingSteps(1);
      EXPECT_EQ(Level(r.level), 10) << r.note << ": switch without power";
      *r.heat_switch = 0;
      r.breaker->powered = 1;
      RunIcingSteps(1);
      EXPECT_EQ(Level(r.level), 10) << r.note << ": power without the switch";
      *r.heat_switch = 1;
    } else {
      r.breaker->powered = 1;
    }
    RunIcingSteps(r.steps);
    double expected = 10;
    for (int i = 0; i < r.steps; ++i) expected *= r.factor;
    EXPECT_NEAR(Level(r.level), expected, 1e-9) << r.note;
  }
}

TEST_F(AntiiceBed, HeatersRunWithSwitchAndPowerAndDrawTheirLoad) {
  antiice->controls.L_PitotHeat_SW = 1;
  antiice->controls.stby_pitot_static_sw = 1;
  Cb().ACVAR_c[6][3].powered = 1;
  Cb().ACVAR_c[6][6].powered = 1;
  Cb().ACVAR_b[6][5].powered = 1;
  RunDeiceSteps(1);
  EXPECT_EQ(Out().LeftPitotHeaterOn, 1);
  EXPECT_EQ(Out().LeftPitotHeatOff, 0);
  EXPECT_EQ(Cb().ACVAR_c[6][3].load, 140);
  EXPECT_EQ(Out().RightPitotHeaterOn, 0);
  EXPECT_EQ(Out().RightPitotHeatOff, 1);
  EXPECT_EQ(Cb().ACVAR_c[6][6].load, 0);
  EXPECT_EQ(Out().StbyPitotHeaterOn, 0) << "switch on, breaker unpowered";
  EXPECT_EQ(Out().StbyPitotHeatOff, 1);
  EXPECT_EQ(Out().AoaHeaterOnLeft, 0);
  EXPECT_EQ(Out().AoaHeaterOnRight, 1);
  EXPECT_EQ(Cb().ACVAR_b[6][5].load, 25);
  EXPECT_EQ(antiice->controls.AoaHeatSwitchLeft, 1);

  // Without controller power nothing changes.
  Cb().LeftDC[5][12].powered = 0;
  antiice->controls.L_PitotHeat_SW = 0;
  RunDeiceSteps(1);
  EXPECT_EQ(Out().LeftPitotHeaterOn, 1);
  EXPECT_EQ(Cb().ACVAR_c[6][3].load, 140);
}

TEST_F(AntiiceBed, EngineIntakesTakeInPrecipitationWithTheDoorClosed) {
  fde->environmentalData.snowLevel = 3;
  RunIcingSteps(1);
  EXPECT_NEAR(+Out().enginePrecipitationAccumul_L, 1.0 / 161, 1e-12);
  EXPECT_NEAR(+Out().enginePrecipitationAccumul_R, 1.0 / 161, 1e-12);
  // An open door keeps it out; it then drains away by a fifth a step.
  Out().IntakeDoorPosRight = 42;
  RunIcingSteps(1);
  EXPECT_NEAR(+Out().enginePrecipitationAccumul_R, 0.8 / 161, 1e-12);
  // Light precipitation does not count.
  fde->environmentalData.snowLevel = 2;
  RunIcingSteps(1);
  EXPECT_NEAR(+Out().enginePrecipitationAccumul_L, (1.0 + 160.0 / 161) / 161 * 0.8, 1e-12);
}

TEST_F(AntiiceBed, MistFormsWithWarmMoistAirAndDemistClearsIt) {
  air->airSystem.nodes[kFlightDeckNode].temperature = 20;
  fde->environmentalData.rainLevel = 0;
  RunIcingSteps(1);
  EXPECT_EQ(+Out().mistLevelAmbient, 255) << "30 degrees difference x 15, held at 255";
  EXPECT_NEAR(+Out().mistLevelWindshield, 1.0 / 81, 1e-12);

  // From 15000 ft the air is too dry.
  fde->position.altitude_m = 15000 / 3.2808399;
  RunIcingSteps(1);
  EXPECT_EQ(+Out().mistLevelAmbient, 0);
  fde->position.altitude_m = 0;

  RunIcingSteps(40);
  const double copilot = Out().mistLevelCopilotWdo;
  EXPECT_GT(copilot, 0.3);
  antiice->controls.plt_wdo_demist_lever = 1;
  air->airSystem.nodes[kFlightDeckNode].flow = 0.03f;
  RunIcingSteps(5);
  EXPECT_EQ(Out().PilotWdoDemistOperating, 0);
  RunIcingSteps(1);
  EXPECT_EQ(Out().PilotWdoDemistOperating, 1);
  // A demist step takes 0.01 after the mist's own approach.
  const double pilot = Out().mistLevelPilotWdo;
  RunIcingSteps(1);
  EXPECT_NEAR(+Out().mistLevelPilotWdo, (pilot * 80 + 1) / 81 - 0.01, 1e-12);

  // Cold flight deck air: the mist clears towards 0 and never below.
  air->airSystem.nodes[kFlightDeckNode].temperature = -20;
  RunIcingSteps(400);
  EXPECT_EQ(+Out().mistLevelAmbient, 0);
  EXPECT_EQ(+Out().mistLevelPilotWdo, 0);
  EXPECT_GE(+Out().mistLevelCopilotWdo, 0);
}

TEST_F(AntiiceBed, BootGaugesReadTheBootPressures) {
  struct Row {
    double left_boot, right_boot;
    uint8_t crossfeed;
    uint8_t left, right;
    const char* note;
  };
  const Row rows[] = {
      {147 + 16, 147, 0, 16, 16, "crossfeed off: both show the higher"},
      {147 + 9, 147, 0, 0, 0, "below 10 reads 0"},
      {147 + 16, 147 + 12, 1, 16, 12, "crossfeed on: each its own"},
      {147 + 30, 140, 1, 18, 0, "held to 0..18"},
  };
  for (const Row& r : rows) {
    air->airSystem.nodes[kEngine1BootNode].pressure = r.left_boot;
    air->airSystem.nodes[kEngine2BootNode].pressure = r.right_boot;
    antiice->controls.boot_air_sw = r.crossfeed;
    RunDeiceSteps(1);
    EXPECT_EQ(Out().deicepressure_L_psi, r.left) << r.note;
    EXPECT_EQ(Out().deicepressure_R_psi, r.right) << r.note;
    EXPECT_EQ(Out().DeicePressureLow, r.left == 0 && r.right == 0) << r.note;
  }
}

class BootBed : public AntiiceBed {
 protected:
  BootBed() {
    air->airSystem.nodes[kEngine1BootNode].pressure = 147 + 17;
    air->airSystem.nodes[kEngine2BootNode].pressure = 147 + 17;
    antiice->controls.boot_air_sw = 1;
    for (electricsCBType* cb : {&Cb().RightDC[7][10], &Cb().LeftDC[8][16], &Cb().LeftDC[8][14], &Cb().LeftDC[8][15],
                                &Cb().RightDC[8][3], &Cb().RightDC[8][4]})
      cb->powered = 1;
  }
  int LitLamps() {
    int lit = 0;
    for (uint8_t lamp : Out().boot_inflation_L_lt) lit += lamp == kBright;
    for (uint8_t lamp : Out().boot_inflation_R_lt) lit += lamp == kBright;
    return lit;
  }
};

TEST_F(BootBed, ManualSelectorPicksTheBootStep) {
  struct Row {
    uint8_t selector, step;
    int lamps;
  };
  const Row rows[] = {{0, 6, 3}, {1, 0, 0}, {2, 0, 0}, {3, 1, 2}, {4, 2, 2}, {7, 5, 3}, {9, 0, 0}};
  antiice->controls.airframe_mode_select_sw = 3;
  for (const Row& r : rows) {
    antiice->controls.airframe_manual_select_sw = r.selector;
    RunDeiceSteps(1);
    EXPECT_EQ(Out().BootStep, r.step) << "selector " << int{r.selector};
    EXPECT_EQ(LitLamps(), r.lamps) << "selector " << int{r.selector};
  }
  // Step 6 lights the left wing's outer boot, the right and the right tail.
  antiice->controls.airframe_manual_select_sw = 0;
  RunDeiceSteps(1);
  EXPECT_EQ(Out().boot_inflation_L_lt[0], kBright);
  EXPECT_EQ(Out().boot_inflation_R_lt[0], kBright);
  EXPECT_EQ(Out().boot_inflation_R_lt[6], kBright);
  // Without pressure above 15 psi no lamp lights.
  air->airSystem.nodes[kEngine1BootNode].pressure = 147 + 15;
  air->airSystem.nodes[kEngine2BootNode].pressure = 147 + 15;
  RunDeiceSteps(1);
  EXPECT_EQ(Out().BootStep, 6);
  EXPECT_EQ(LitLamps(), 0);
}

TEST_F(BootBed, ShortCycleRunsSixStepsInFourHundredEightyCalls) {
  antiice->controls.airframe_mode_select_sw = 2;
  // timer value on each de-ice step: 2, 3, ... ; step n covers 48 values
  std::vector<int> steps;
  for (int call = 0; call < 960; ++call) {
    RunDeiceSteps(1);
    steps.push_back(Out().BootStep);
  }
  // Timer 2..47 step 1 (46 calls), then 48 calls each up to step 6 on 240..287,
  // none from 288 to 480, restart at 481.
  auto count = [&](int from, int to, int step) {
    int n = 0;
    for (int i = from; i < to; ++i) n += steps[i] == step;
    return n;
  };
  EXPECT_EQ(count(0, 46, 1), 46);
  for (int step = 2; step <= 6; ++step) EXPECT_EQ(count(46 + (step - 2) * 48, 46 + (step - 1) * 48, step), 48);
  EXPECT_EQ(count(286, 480, 0), 480 - 286);
  EXPECT_EQ(steps[480], 1) << "the cycle restarts after 480 calls";
  EXPECT_EQ(count(480, 960, 1), 46);
}

TEST_F(BootBed, ABootInflationRemovesHalfOnceFromItsSurface) {
  Out().icingLevelWingL = 2;
  Out().icingLevelWingR = 0.3;
  antiice->controls.airframe_mode_select_sw = 3;
  antiice->controls.airframe_manual_select_sw = 3;  // step 1: both wings
  RunIcingSteps(3);
  EXPECT_NEAR(+Out().icingLevelWingL, 1.5, 1e-12);
  EXPECT_EQ(+Out().icingLevelWingR, 0) << "never below 0";
  EXPECT_EQ(+Out().icingLevelEngineIntakeL, 0);
}

TEST_F(AntiiceBed, PropellerDeiceCyclesLeftRightThenRests) {
  // GIVEN position 1 at -10 degrees (heat 45, dwell 80) with both sides able
  for (electricsCBType* cb : {&Cb().LeftDC[6][11], &Cb().ACVAR_a[4][1], &Cb().ACVAR_b[4][2], &Cb().ACVAR_c[4][3],
                              &Cb().RightDC[5][5], &Cb().ACVAR_a[4][4], &Cb().ACVAR_b[4][5], &Cb().ACVAR_c[4][6]})
    cb->powered = 1;
  fde->engine_Params[0].propRPM = fde->engine_Params[1].propRPM = 1200;
  antiice->controls.prop_timer_sw = 1;

  // THEN runs of left, right and rest steps repeat 359, 1 gap, 359, 641
  std::vector<char> trace;
  for (int i = 0; i < 2 * 1362; ++i) {
    RunDeiceSteps(1);
    const bool left = Out().prop_advisory_L_lt == kBright, right = Out().prop_advisory_R_lt == kBright;
    ASSERT_FALSE(left && right);
    trace.push_back(left ? 'L' : right ? 'R' : '-');
    if (left) {
      EXPECT_EQ(Cb().LeftDC[6][11].load, 25);
      EXPECT_EQ(Cb().ACVAR_b[4][2].load, 204);
      EXPECT_EQ(Cb().RightDC[5][5].load, 0);
    }
    if (right) {
      EXPECT_EQ(Cb().ACVAR_c[4][6].load, 204);
      EXPECT_EQ(Cb().ACVAR_a[4][1].load, 0);
    }
  }
  const std::string expected_cycle = std::string(359, 'L') + "-" + std::string(359, 'R') + std::string(642, '-');
  EXPECT_EQ(std::string(trace.begin(), trace.begin() + 1361), expected_cycle);
  EXPECT_EQ(std::string(trace.begin() + 1361, trace.begin() + 2722), expected_cycle);

  // Above 5 degrees nothing heats.
  fde->environmentalData.OAT_C = 6;
  RunDeiceSteps(3);
  EXPECT_EQ(Out().prop_advisory_L_lt, 0);
  EXPECT_EQ(Out().prop_advisory_R_lt, 0);
  EXPECT_EQ(Cb().ACVAR_c[4][6].load, 0);
}

TEST_F(AntiiceBed, PropellerDeiceScheduleByTemperature) {
  struct Row {
    double oat_c;
    int heat, dwell;
  };
  const Row rows[] = {{20, 0, 0},   {5.1, 0, 0},   {5, 12, 78},   {-6.9, 12, 78}, {-7, 45, 80},
                      {-12, 74, 76}, {-17, 84, 96}, {-22, 92, 108}, {-40, 92, 108}};
  for (const Row& r : rows) {
    EXPECT_EQ(PropDeiceScheduleAt(r.oat_c).heat, r.heat) << r.oat_c;
    EXPECT_EQ(PropDeiceScheduleAt(r.oat_c).dwell, r.dwell) << r.oat_c;
  }
}

TEST_F(AntiiceBed, PropellerBelowFourHundredRpmFaultsAndDrawsNothing) {
  for (electricsCBType* cb : {&Cb().LeftDC[6][11], &Cb().ACVAR_a[4][1], &Cb().ACVAR_b[4][2], &Cb().ACVAR_c[4][3]})
    cb->powered = 1;
  fde->engine_Params[0].propRPM = 390;
  antiice->controls.prop_timer_sw = 2;  // one-shot: left first
  RunDeiceSteps(1);
  EXPECT_EQ(Out().PropDeiceFault, 1);
  EXPECT_EQ(Out().prop_advisory_L_lt, 0);
  EXPECT_EQ(Cb().LeftDC[6][11].load, 0);
  fde->engine_Params[0].propRPM = 1200;
  RunDeiceSteps(1);
  EXPECT_EQ(Out().PropDeiceFault, 0);
  EXPECT_EQ(Cb().ACVAR_a[4][1].load, 204);

  // Switched off while heating: the draw ends with the heating.
  antiice->controls.prop_timer_sw = 0;
  RunDeiceSteps(1);
  EXPECT_EQ(Out().prop_advisory_L_lt, 0);
  EXPECT_EQ(Cb().LeftDC[6][11].load, 0);
  EXPECT_EQ(Cb().ACVAR_a[4][1].load, 0);
}

TEST_F(AntiiceBed, IntakeDoorOpensInFortyTwoStepsOnTheRightDcMotorBreaker) {
  antiice->controls.engine_intake_sw_1 = 1;
  Cb().LeftDC[6][14].powered = 1;
  RunDeiceSteps(10);
  EXPECT_EQ(Out().IntakeDoorPosLeft, 0) << "no motor power";
  EXPECT_EQ(Out().engine_intake_L_CLOSED_lt, kBright);

  Cb().RightDC[6][4].powered = 1;
  RunDeiceSteps(41);
  EXPECT_EQ(Out().IntakeDoorPosLeft, 41);
  EXPECT_EQ(Out().engine_intake_L_OPN_lt, kBright);
  RunDeiceSteps(5);
  EXPECT_EQ(Out().IntakeDoorPosLeft, 42);
  EXPECT_EQ(Out().engine_intake_L_CLOSED_lt, 0);

  // The heater runs with the door commanded, the engine running and the cold.
  fadec->FADEC_engines[0].sensors.oil_press = 50;
  RunDeiceSteps(1);
  EXPECT_EQ(Out().engine_intake_L_HTR_lt, 0) << "no heater power";
  EXPECT_EQ(Out().IntakeHeaterFaultLeft, 1);
  Cb().ACVAR_b[5][2].powered = 1;
  RunDeiceSteps(1);
  EXPECT_EQ(Out().engine_intake_L_HTR_lt, kBright);
  EXPECT_EQ(Out().IntakeHeaterFaultLeft, 0);
  EXPECT_EQ(Cb().ACVAR_b[5][2].load, 204);

  // Its lamps need the left DC breaker.
  Cb().LeftDC[6][14].powered = 0;
  RunDeiceSteps(1);
  EXPECT_EQ(Out().engine_intake_L_OPN_lt, 0);
  EXPECT_EQ(Out().engine_intake_L_HTR_lt, 0);
}

class WiperBed : public AntiiceBed {
 protected:
  WiperBed() {
    Cb().LeftDC[7][17].powered = 1;
    Cb().RightDC[6][1].powered = 1;
  }
  // Passes until the left wiper first reaches the position, at most limit.
  int PassesUntil(double position, int limit = 400) {
    for (int n = 1; n <= limit; ++n) {
      RunPasses(1);
      if (Out().WiperPosLeft == position) return n;
    }
    return -1;
  }
  int PassesParked(int limit = 400) {
    for (int n = 0; n < limit; ++n) {
      RunPasses(1);
      if (Out().WiperPosLeft != 0) return n;
    }
    return -1;
  }
};

TEST_F(WiperBed, StrokesUpAndBackThenRests) {
  RunPasses(2);  // parked at position 1
  antiice->controls.Wiper_sw = 2;
  EXPECT_EQ(PassesUntil(100), 42);
  EXPECT_EQ(PassesUntil(0), 42);
  EXPECT_EQ(PassesParked(), 15);
  EXPECT_EQ(+Out().WiperPosRight, +Out().WiperPosLeft);
}

TEST_F(WiperBed, FastPositionMovesFasterWithTheSameRest) {
  RunPasses(2);
  antiice->controls.Wiper_sw = 3;
  EXPECT_EQ(PassesUntil(100), 32);
  EXPECT_EQ(PassesUntil(0), 32);
  EXPECT_EQ(PassesParked(), 15);
}

TEST_F(WiperBed, SwitchedOffMidStrokeItParks) {
  RunPasses(2);
  antiice->controls.Wiper_sw = 2;
  RunPasses(20);
  antiice->controls.Wiper_sw = 1;
  EXPECT_GT(PassesUntil(0), 0);
  RunPasses(100);
  EXPECT_EQ(+Out().WiperPosLeft, 0);
  EXPECT_EQ(+Out().WiperSpeedLeft, 0);
}

TEST_F(WiperBed, StopsWithoutPower) {
  RunPasses(2);
  antiice->controls.Wiper_sw = 2;
  RunPasses(10);
  Cb().LeftDC[7][17].powered = 0;
  const double left = Out().WiperPosLeft;
  RunPasses(10);
  EXPECT_EQ(+Out().WiperPosLeft, left);
  EXPECT_EQ(+Out().WiperSpeedLeft, 0);
  EXPECT_GT(+Out().WiperPosRight, left);
}

TEST_F(WiperBed, PositionZeroReturnsToOneByItself) {
  antiice->controls.Wiper_sw = 0;
  RunPasses(112);
  EXPECT_EQ(antiice->controls.Wiper_sw, 0);
  RunPasses(1);
  EXPECT_EQ(antiice->controls.Wiper_sw, 1);
}

}  // namespace
