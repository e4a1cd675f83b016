#include <gtest/gtest.h>

#include <utility>

#include "tests/host/cockpit/CockpitVarsTestBed.h"

namespace {

using CockpitVarsMainPanelTest = CockpitVarsTest;
using namespace click_at;

TEST_F(CockpitVarsMainPanelTest, GroupTable) {
  CheckTwoWayRows({
      {"MAIN_INDX1_DH_MDA_SW", [](CockpitVarsTest& t) { return &t.efis->minimumsMode_L; }, 1, 1.0, 0.0, 0, 4, A},
      // A switch byte is limited to its two positions.
      {"MAIN_INDX1_DH_MDA_SW", [](CockpitVarsTest& t) { return &t.efis->minimumsMode_L; }, 0, 0.0, 2.99, 1, 4, A},
      {"MAIN_INDX2_DH_MDA_SW", [](CockpitVarsTest& t) { return &t.efis->minimumsMode_R; }, 0, 0.0, 1.0, 1, 4, B},
      {"MAIN_GPWS_FLAP_SLCTR_POS", [](CockpitVarsTest& t) { return &t.egpws->GPWS_flaps_selector; }, 1, 1.0, 0.0, 2, 6, C},
      {"MAIN_GPWS_FLAP_SLCTR_POS", [](CockpitVarsTest& t) { return &t.egpws->GPWS_flaps_selector; }, 2, 0.0, 1.7, 1, 6, C},
      // Outside the selector's positions: nothing written, the click all the same.
      {"MAIN_GPWS_FLAP_SLCTR_POS", [](CockpitVarsTest& t) { return &t.egpws->GPWS_flaps_selector; }, 0, 2.0, 3.0, -1, 6, C},
      // A lever byte without a stated range takes the whole byte.
      {"R715_LEVER_ANTIMIST", [](CockpitVarsTest& t) { return &t.antiice->controls.plt_wdo_demist_lever; }, 40, 40.0, 2.99, 2, 0, {}},
      {"R715_LEVER_ANTIMIST", [](CockpitVarsTest& t) { return &t.antiice->controls.plt_wdo_demist_lever; }, 40, 40.0, -1.0, 255, 0, {}},
  });
  CheckOutRows({
      {"MAIN_INDX1_SPDBUG_KNOB_ANGLE", [](CockpitVarsTest&) { MainPanelKnobCounters[kCptSpeedBugKnob] = 1235; }, 35},
      {"MAIN_INDX2_SPDBUG_KNOB_ANGLE", [](CockpitVarsTest&) { MainPanelKnobCounters[kFoSpeedBugKnob] = 65535; }, 35},
      {"MAIN_INDX1_QNH_KNOB_ANGLE", [](CockpitVarsTest&) { MainPanelKnobCounters[kCptQnhKnob] = 205; }, 5},
      {"MAIN_INDX2_QNH_KNOB_ANGLE", [](CockpitVarsTest&) { MainPanelKnobCounters[kFoQnhKnob] = 10; }, 10},
      {"MAIN_INDX1_DH_KNOB_ANGLE", [](CockpitVarsTest&) { MainPanelKnobCounters[kCptDhKnob] = 99; }, 99},
      {"MAIN_INDX2_DH_KNOB_ANGLE", [](CockpitVarsTest&) { MainPanelKnobCounters[kFoDhKnob] = 300; }, 0},
      {"MAIN_GEAR_HANDLE_POS", [](CockpitVarsTest& t) { t.fc->sensors.GearHandlePos = 1; }, 1.0},
      {"MAIN_GEAR_HORN_SW", [](CockpitVarsTest& t) { t.fc->sensors.GearWarnSwitch = 2; }, -1.0},
      {"MAIN_GEAR_HORN_SW", [](CockpitVarsTest& t) { t.fc->sensors.GearWarnSwitch = 1; }, 1.0},
  });
}

TEST_F(CockpitVarsMainPanelTest, FirstPassSetsEveryWrittenVariableOnce) {
  RegisterAll();
  SyncMainPanelVars();
  // Six knobs, two minimums switches, gear handle, lock and horn, the GPWS
  // selector and the demist lever; the disengage knob is only read.
  EXPECT_EQ(host_.sets, 13);
  EXPECT_DOUBLE_EQ(HostValue("MAIN_GPWS_FLAP_SLCTR_POS"), 2.0);
  EXPECT_DOUBLE_EQ(HostValue("MAIN_GEAR_LOCK_POS"), 1.0);
}

TEST_F(CockpitVarsMainPanelTest, TheKnobsStartAndReturnAtTheirOwnAnglesAfterALoadedSituation) {
  MainPanelKnobCounters[kCptQnhKnob] = 5;
  ResetCockpitVarsToLoadState();
  RegisterAll();
  SyncMainPanelVars();
  const std::pair<const char*, double> angles[] = {
      {"MAIN_INDX1_SPDBUG_KNOB_ANGLE", 67}, {"MAIN_INDX2_SPDBUG_KNOB_ANGLE", 69}, {"MAIN_INDX1_QNH_KNOB_ANGLE", 59},
      {"MAIN_INDX2_QNH_KNOB_ANGLE", 79},    {"MAIN_INDX1_DH_KNOB_ANGLE", 53},     {"MAIN_INDX2_DH_KNOB_ANGLE", 42},
  };
  for (const auto& [name, angle] : angles) EXPECT_DOUBLE_EQ(HostValue(name), angle) << name;
}

TEST_F(CockpitVarsMainPanelTest, QnhKnobStepsWrapAndClick) {
  MainPanelKnobCounters[kFoQnhKnob] = 95;
  Settle();
  MainPanelKnobCounters[kFoQnhKnob] = 100;
  Pass();
  EXPECT_DOUBLE_EQ(HostValue("MAIN_INDX2_QNH_KNOB_ANGLE"), 0.0);
  ExpectClick(5, B);
  ClearRequests();
  Pass();
  EXPECT_EQ(Click(), 0);
}

TEST_F(CockpitVarsMainPanelTest, GearLockIsPulledForNineteenPassesAfterAHandleChange) {
  Settle();
  for (int i = 0; i < 20; ++i) Pass();  // the first pass's animation is over
  fc->sensors.GearHandlePos = 1;
  for (int pass = 1; pass <= 20; ++pass) {
    SetHost("MAIN_GEAR_LOCK_POS", 0.5);
    Pass();
    SCOPED_TRACE(pass);
    EXPECT_DOUBLE_EQ(HostValue("MAIN_GEAR_LOCK_POS"), pass < 20 ? 1.0 : 0.0);
  }
  SetHost("MAIN_GEAR_LOCK_POS", 0.5);
  Pass();  // the timer has run out: the lock is left alone
  EXPECT_DOUBLE_EQ(HostValue("MAIN_GEAR_LOCK_POS"), 0.5);
  EXPECT_DOUBLE_EQ(HostValue("MAIN_GEAR_HANDLE_POS"), 1.0);
}

TEST_F(CockpitVarsMainPanelTest, AutopilotDisengagePushIsTakenOnceAndAnswered) {
  Settle();
  SetHost("R715_AP_DISENGAGE_KNOB", 1.0);
  Pass();
  EXPECT_EQ(+afcs->inputs.AP_disengage, 1);
  EXPECT_DOUBLE_EQ(HostValue("R715_AP_DISENGAGE_KNOB"), 0.0);
  ExpectClick(3, C);

  // The autopilot consumes its input; the released knob writes nothing more.
  afcs->inputs.AP_disengage = 0;
  ClearRequests();
  Pass();
  EXPECT_EQ(+afcs->inputs.AP_disengage, 0);
  EXPECT_EQ(Click(), 0);
}

}  // namespace
