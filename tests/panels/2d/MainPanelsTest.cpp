#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "display/DisplaySurface.h"
#include "framework/AtomicBytes.h"
// The cockpit variables beside the 2-D panels: their knob names must not clash.
#include "host/cockpit/CockpitVariables.h"
#include "host/gauges/DisplayRenderThread.h"
#include "host/gauges/SurfaceHandOver.h"
#include "host/gauges/layer/PopupSides.h"
#include "panels/2d/CptPanel.h"
#include "panels/2d/FoPanel.h"
#include "tests/panels/2d/MainPanelsTestBed.h"

namespace {

using namespace main_panels_test;

int g_screen_draws = 0;
int g_clock_draws = 0;
// Starts at 9, which is neither panel's clock, so a 0 or 1 seen later must have come from a draw
// call.
uint8_t g_clock_index = 9;
// Returning true reports a finished picture, which lets the render pass go on to mark the surface
// ready.
bool StandInScreen(gdi::HDC, DisplayGraphics*, DisplaySurface*, uint8_t variant) {
  EXPECT_EQ(variant, kDisplayVariantPanel2D);
  ++g_screen_draws;
  return true;
}
bool StandInClock(DisplaySurface&, DisplaySurface&, uint8_t clock) {
  g_clock_index = clock;
  ++g_clock_draws;
  return true;
}

// Runs the captain's panel on top of the shared test bed, with each screen renderer replaced
// before the gauge is installed.
class CptPanelTest : public PanelTestBed {
 protected:
  void SetUp() override {
    PanelTestBed::SetUp();
    ResetCptPanel();
    for (PanelScreen& s : CptPanelScreens().screens)
      if (s.renderer) s.renderer = StandInScreen;
    MainPanelClockDrawer = StandInClock;
    g_screen_draws = g_clock_draws = 0;
    g_clock_index = 9;
    Install(CptPanel_gauge);
  }
  void TearDown() override {
    PanelTestBed::TearDown();
    ResetCptPanel();
    ResetMainPanelClockDrawer();
  }
  gauge::GaugeHeader& g = CptPanel_gauge;
};

// Records are numbered apart from elements and stand in one unbroken run, so the distance from the
// first to the last proves the count. An element the host draws itself has no record and gives -1.
TEST_F(CptPanelTest, HasItsElementsAreasAndRecordsAndTheFirstUpdateSetsEveryIndication) {
  EXPECT_EQ(CountAreas(g), 57);
  EXPECT_EQ(CountAreas(g, kHandCursor), 57) << "the hand over every click area";
  Run(g);
  // With every block zero: the handle up, the taxi spoiler picture, the flap
  // selector at 0; every lamp and moving picture hidden.
  for (const int n : {24, 27, 45, 65}) EXPECT_TRUE(Shown(g, n)) << n;
  for (int n = 13; n <= 98; ++n) {
    // The four elements checked above are passed over, along with others whose state this test
    // does not settle.
    if (n == 24 || n == 27 || n == 45 || n == 65 || (n >= 29 && n <= 41) || n == 46 || n == 47 || n == 48 ||
        n == 49 || n == 50 || n == 51 || n == 55 || n == 56 || n == 59 || (n >= 60 && n <= 62))
      continue;
    EXPECT_FALSE(Shown(g, n)) << n;
  }
  EXPECT_EQ(RecordOf(g, 93) - RecordOf(g, 1), 93) << "94 records, light maps first, the N3 lamp last";
  EXPECT_EQ(RecordOf(g, 48), -1) << "the host draws element 48 itself";
}

// A lamp lights for any byte that is not zero, which is why 7 is used instead of 1. The autopilot
// and yaw damper bytes are different: each of their two lowest bits has its own lamp.
TEST_F(CptPanelTest, LampsFollowTheirBytes) {
  auto& gd = fc_->FCECU.gaugedata;
  struct Lamp {
    uint8_t* byte;
    int n;
  };
  const Lamp lamps[] = {
      {&fc_->out.gearL_open_ind, 15}, {&fc_->out.gearC_locked_ind, 19}, {&fc_->out.gearR_unsafe_ind, 23},
      {&hyd_->outs_.stby_hydr_ON_indicator, 95}, {&hyd_->outs_.PTU_Operating_light, 94},
      {&gpws_->GPWS_FLAPS_35_onscreen, 96}, {&gpws_->GPWS_FLAPS_10_onscreen, 98},
      {&pcu_->PCUs[0].indications_.prop_groundrange_light, 92}, {&pcu_->PCUs[1].indications_.prop_groundrange_light, 91},
      {&stall_->StickPusher_Light, 90}, {&gd.elev_trim_push_light, 86}, {&gd.rudder_L_PCU_off_light, 72},
      {&gd.spoiler_2_push_light, 75}, {&gpws_->GPWS_pullup_onscreen, 84}, {&gpws_->GPWS_GS_onscreen, 83},
      {&afcs_->outputs.HSI_left_lt, 67}, {&afcs_->outputs.HSI_right_lt, 66},
      {&gpws_->GPWS_terrain_inhibit_status_L, 82}, {&cw_->outs_.master_warning_light_blinking, 80},
      {&fire_->outputs.EngineFire_glareshield_light, 89}, {&afcs_->outputs.AP_diseng_indicator, 81},
      {&gd.roll_inbd_adv_light, 88}, {&gd.roll_outbd_adv_light, 87}, {&hyd_->outs_.N3_FSW_LIGHT, 93},
  };
  // An update with all bytes at zero comes first, so the lamps are seen to change from dark to lit
  // and back again.
  Run(g);
  for (const Lamp& l : lamps) *l.byte = 7;
  // The value 2 has bit 1 alone, so element 70 lights and 71 stays dark. If the byte were treated
  // as a plain flag, both would light.
  afcs_->outputs.AP_engaged = 2;
  afcs_->outputs.YD_engaged = 1;
  Run(g);
  for (const Lamp& l : lamps) EXPECT_TRUE(Shown(g, l.n)) << l.n;
  EXPECT_FALSE(Shown(g, 71)) << "autopilot bit 0";
  EXPECT_TRUE(Shown(g, 70)) << "autopilot bit 1";
  EXPECT_TRUE(Shown(g, 69)) << "yaw damper bit 0";
  EXPECT_FALSE(Shown(g, 68)) << "yaw damper bit 1";
  for (const Lamp& l : lamps) *l.byte = 0;
  Run(g);
  for (const Lamp& l : lamps) EXPECT_FALSE(Shown(g, l.n)) << l.n;
}

// The first update takes the handle's position as its starting point without counting it as a
// move. After that each change of the handle shows element 26 for 20 updates.
TEST_F(CptPanelTest, GearHandlePicturesAndATransitOf20UpdatesThatRestarts) {
  Run(g);
  EXPECT_FALSE(Shown(g, 26)) << "no move yet";
  fc_->sensors.GearHandlePos = 1;
  Run(g);
  EXPECT_TRUE(Shown(g, 25));
  EXPECT_TRUE(Shown(g, 28));
  EXPECT_FALSE(Shown(g, 24));
  EXPECT_FALSE(Shown(g, 27));
  EXPECT_TRUE(Shown(g, 26));
  Run(g, 10);
  // Eleven of the 20 updates are used up by now. Without a restart the picture would vanish after
  // nine more, well inside the 19 that follow.
  fc_->sensors.GearHandlePos = 0;  // back within the travel: the countdown restarts
  Run(g, 19);
  EXPECT_TRUE(Shown(g, 26)) << "20 updates from the second move";
  EXPECT_TRUE(Shown(g, 24));
  Run(g);
  EXPECT_TRUE(Shown(g, 26)) << "the 20th";
  Run(g);
  EXPECT_FALSE(Shown(g, 26));
  EXPECT_EQ(CptPanelStateNow().transit_countdown, 0);
}

TEST_F(CptPanelTest, GearWarningSwitchPicturesByPositionAndItsSpringBackWithSound) {
  Run(g);
  // Indexed by switch position, not by element: position 0 uses the record of element 10, position
  // 1 that of 9 and position 2 that of 11.
  const int32_t day[3] = {RecordOf(g, 10), RecordOf(g, 9), RecordOf(g, 11)};
  // Position 0 comes last so that its day picture is the one in place when the out-of-range value
  // 7 is tried next.
  for (uint8_t pos : {1, 2, 0}) {
    fc_->sensors.GearWarnSwitch = pos;
    Run(g);
    EXPECT_EQ(Shown(g, 13), pos == 1);
    EXPECT_EQ(Shown(g, 14), pos == 2);
    EXPECT_EQ(PanelElementAt(RecordOf(g, 12))->levelMap, day[pos]) << "day picture for " << int(pos);
  }
  fc_->sensors.GearWarnSwitch = 7;
  Run(g);
  EXPECT_FALSE(Shown(g, 13));
  EXPECT_FALSE(Shown(g, 14));
  EXPECT_EQ(PanelElementAt(RecordOf(g, 12))->levelMap, day[0]) << "out of range: left as it was";

  // The right press moves the switch to 2 and the release springs it back to 0. Leaving the area
  // with the button down must do the same, or the switch would stay in its momentary position.
  ASSERT_TRUE(Click(g, 1620, 800, kRight));
  EXPECT_EQ(fc_->sensors.GearWarnSwitch, 2);
  EXPECT_EQ(TakeSound(), 1);
  ASSERT_TRUE(Click(g, 1620, 800, kRightRelease));
  EXPECT_EQ(fc_->sensors.GearWarnSwitch, 0);
  EXPECT_EQ(TakeSound(), 1) << "the release sounds too";
  ASSERT_TRUE(Click(g, 1620, 800, kLeft));
  ASSERT_TRUE(Click(g, 1620, 800, kLeave));
  EXPECT_EQ(fc_->sensors.GearWarnSwitch, 0);
}

// The lever only sends a key event chosen by the current handle position: 66080 while it reads 0
// and 66079 while it reads 1. The test moves the handle between the clicks because nothing else
// does.
TEST_F(CptPanelTest, GearLeverSendsGearDownWithTheHandleUpAndGearUpWithItDown) {
  ASSERT_TRUE(Click(g, 1590, 750, kLeft));
  fc_->sensors.GearHandlePos = 1;
  ASSERT_TRUE(Click(g, 1590, 750, kLeft));
  EXPECT_EQ(g_key_events, (std::vector<uint32_t>{66080, 66079}));
  EXPECT_EQ(fc_->sensors.GearHandlePos, 1) << "the panel never writes the handle";
  EXPECT_EQ(TakeSound(), 0);
}

// The guard decides what a left press does: closed, it is ignored; open, it toggles the valve and
// shuts the guard again. The lamp's record takes its light level from the base or from the open
// guard's record to match.
TEST_F(CptPanelTest, N3GuardOpensOnTheRightAndALeftPressTogglesTheValveAndClosesIt) {
  PanelBrightnessLevel = 240;
  Run(g);
  // The closed guard dims the level to five sixths of the panel brightness, 240 * 5 / 6 = 200;
  // open, the full 240 applies.
  EXPECT_EQ(CptPanelStateNow().n3_level, 200) << "closed: five sixths";
  const int32_t base = RecordOf(g, 0), guard_open = RecordOf(g, 58), lamp = RecordOf(g, 93);
  EXPECT_EQ(PanelElementAt(lamp)->levelMap, base);
  ASSERT_TRUE(Click(g, 1610, 1000, kLeft));
  EXPECT_EQ(hyd_->controls_.n3_isol_vlv_open_switch, 0) << "a closed guard keeps the switch";
  ASSERT_TRUE(Click(g, 1610, 1000, kRight));
  Run(g);
  EXPECT_EQ(CptPanelStateNow().n3_guard, 1);
  EXPECT_TRUE(Shown(g, 58));
  EXPECT_EQ(CptPanelStateNow().n3_level, 240);
  EXPECT_EQ(PanelElementAt(lamp)->levelMap, guard_open);
  ASSERT_TRUE(Click(g, 1610, 1000, kLeft));
  Run(g);
  EXPECT_EQ(hyd_->controls_.n3_isol_vlv_open_switch, 1);
  EXPECT_EQ(CptPanelStateNow().n3_guard, 0);
  EXPECT_FALSE(Shown(g, 58));
  EXPECT_EQ(PanelElementAt(lamp)->levelMap, base);
}

// The step of 1 is made first and the result is then held to 740 to 1100, so 1200 turned down
// gives 1100 and not 1099. A value that is not finite is replaced by 1013.25 before the step,
// since NaN would pass through any comparison: turned down it gives 1012.25.
TEST_F(CptPanelTest, StandbyPressureStaysWithinItsRangeWhateverWasStored) {
  struct Case {
    float stored;
    uint32_t flags;
    float after;
  };
  const Case cases[] = {
      {1013.0f, kLeft, 1012.0f},  {1013.0f, kUp, 1014.0f},    {740.0f, kDown, 740.0f},
      {1100.0f, kRight, 1100.0f}, {1200.0f, kLeft, 1100.0f},  {1200.0f, kRight, 1100.0f},
      {500.0f, kRight, 740.0f},   {std::numeric_limits<float>::quiet_NaN(), kLeft, 1012.25f},
      {std::numeric_limits<float>::infinity(), kRight, 1014.25f},
  };
  for (const Case& c : cases) {
    efis_->STBY_QNH = c.stored;
    ASSERT_TRUE(Click(g, 1150, 710, c.flags));
    EXPECT_FLOAT_EQ(efis_->STBY_QNH, c.after) << c.stored << " " << c.flags;
  }
  EXPECT_EQ(TakeSound(), 5);
}

// Counting knobs add to what is already in the block, so two left clicks give -2. The accelerated
// ones overwrite their delta with 1 or 10, so after the fast click the altitude delta is 10 and
// not 11.
TEST_F(CptPanelTest, CountingKnobsStepAndAcceleratedKnobsGive10OnlyWithin5Ticks) {
  ASSERT_TRUE(Click(g, 260, 860, kLeft));
  ASSERT_TRUE(Click(g, 260, 860, kLeft));
  EXPECT_EQ(efis_->speed_bugs_L_delta, -2);
  ASSERT_TRUE(Click(g, 310, 860, kUp));
  EXPECT_EQ(air_->ADC[0].controls.barometricCorrectionRotaryDelta, 1);
  ASSERT_TRUE(Click(g, 310, 860, kMiddle));
  EXPECT_EQ(air_->ADC[0].controls.barometricCorrectionSTDPush, 1);
  ASSERT_TRUE(Click(g, 260, 910, kRight));
  // The minimums knob moves by 5 in DH mode and by 1 in MDA mode, and both add to the same delta:
  // 5, then 6.
  EXPECT_EQ(efis_->dh_mda_L_delta, 5) << "DH mode";
  efis_->minimumsMode_L = 1;
  ASSERT_TRUE(Click(g, 260, 910, kRight));
  EXPECT_EQ(efis_->dh_mda_L_delta, 6) << "MDA mode";
  EXPECT_EQ(TakeSound(), 5);

  g_now += 100;
  ASSERT_TRUE(Click(g, 1360, 450, kRight));
  EXPECT_EQ(efis_->sel_altitude_bug_delta, 1) << "a slow turn";
  g_now += 4;
  ASSERT_TRUE(Click(g, 1360, 450, kRight));
  EXPECT_EQ(efis_->sel_altitude_bug_delta, 10) << "within 5 ticks";
  g_now += 5;
  // The limit is exclusive: 4 ticks since the last turn counts as fast, while 5 already gives the
  // single step.
  ASSERT_TRUE(Click(g, 1360, 450, kLeft));
  EXPECT_EQ(efis_->sel_altitude_bug_delta, -1) << "5 ticks is slow";
  EXPECT_EQ(TakeSound(), 5);
  g_now += 100;
  ASSERT_TRUE(Click(g, 1360, 540, kLeft));
  EXPECT_EQ(efis_->sel_pitch_bug_delta, 1) << "the pitch wheel turns the other way";
  // The wheel counts one for each click, however fast the clicks follow, and its picture is chosen
  // by the count modulo 4. Two right clicks take it from 1 through 0 to 0xFFFF, as the counter is
  // 16 bits wide and unsigned.
  EXPECT_EQ(SharedMainPanelKnobs().pitch_wheel, 1);
  Run(g);
  EXPECT_TRUE(Shown(g, 42));
  ASSERT_TRUE(Click(g, 1360, 540, kRight));
  ASSERT_TRUE(Click(g, 1360, 540, kRight));
  EXPECT_EQ(SharedMainPanelKnobs().pitch_wheel, 0xFFFF) << "wraps";
  Run(g);
  EXPECT_TRUE(Shown(g, 44)) << "0xFFFF modulo 4 is 3";
  EXPECT_FALSE(Shown(g, 42));
}

// The cap's angle grows by 5 degrees while the course delta falls by 1, so the two have opposite
// signs for the same click.
TEST_F(CptPanelTest, CourseKnobTurnsItsCapFiveDegrees) {
  const float before = SharedMainPanelKnobs().angle_rad[kKnobCourseLeft];
  ASSERT_TRUE(Click(g, 1130, 500, kLeft));
  EXPECT_NEAR(SharedMainPanelKnobs().angle_rad[kKnobCourseLeft], before + 5 * std::numbers::pi / 180, 1e-5);
  EXPECT_EQ(efis_->CRS_L_bug_delta, -1);
  Run(g);
  // The record points at the shared angle itself, not at a copy, so a later turn is seen without
  // setting the record again.
  EXPECT_EQ(PanelElementAt(RecordOf(g, 38))->rotation, &SharedMainPanelKnobs().angle_rad[kKnobCourseLeft]);
}

// On this panel a left press or the wheel down raises the selector and a right press or the wheel
// up lowers it, within 0 to 2. A stored 5 is left as it is instead of being pulled into range.
TEST_F(CptPanelTest, FlapOverrideSelectorStopsAtItsEnds) {
  const struct {
    uint8_t before;
    uint32_t flags;
    uint8_t after;
  } cases[] = {{0, kLeft, 1}, {1, kDown, 2}, {2, kLeft, 2}, {2, kRight, 1}, {0, kUp, 0}, {5, kLeft, 5}};
  for (const auto& c : cases) {
    gpws_->GPWS_flaps_selector = c.before;
    ASSERT_TRUE(Click(g, 1570, 930, c.flags));
    EXPECT_EQ(gpws_->GPWS_flaps_selector, c.after) << int(c.before) << " " << c.flags;
  }
  gpws_->GPWS_flaps_selector = 5;
  Run(g);
  for (const int n : {63, 64, 65}) EXPECT_FALSE(Shown(g, n)) << "out of range shows no picture";
}

TEST_F(CptPanelTest, PushesSwitchesAndScreenAreas) {
  ASSERT_TRUE(Click(g, 1280, 480, kLeft));
  EXPECT_EQ(afcs_->inputs.mode_button, 1);
  EXPECT_EQ(TakeSound(), 4);
  // Only a release clicks here; the pointer leaving the area makes no sound. The sound of the
  // press before was already taken, so a 0 does mean silence.
  ASSERT_TRUE(Click(g, 1280, 600, kLeave));
  EXPECT_EQ(TakeSound(), 0) << "button 5 is silent on leave";
  ASSERT_TRUE(Click(g, 1280, 600, kRelease));
  EXPECT_EQ(TakeSound(), 4);
  ASSERT_TRUE(Click(g, 1020, 670, kLeft));
  // Two neighbouring areas write the same field, 1 for the upper and 2 for the lower. Leaving the
  // area clears it, so a button cannot stay held after the pointer has moved away.
  EXPECT_EQ(efis_->STBY_brightness_button, 1);
  ASSERT_TRUE(Click(g, 1020, 670, kLeave));
  EXPECT_EQ(efis_->STBY_brightness_button, 0);
  ASSERT_TRUE(Click(g, 1020, 720, kLeft));
  EXPECT_EQ(efis_->STBY_brightness_button, 2);
  ASSERT_TRUE(Click(g, 1615, 910, kLeft));
  EXPECT_EQ(gpws_->GPWS_test_button_pressed, 255);
  ASSERT_TRUE(Click(g, 1615, 910, kRelease));
  EXPECT_EQ(gpws_->GPWS_test_button_pressed, 0);
  ASSERT_TRUE(Click(g, 600, 500, kUp));
  EXPECT_EQ(fc_->FCECU.gaugedata.spoilers_flighttaxi_switch, 1) << "the wheel toggles it";
  ASSERT_TRUE(Click(g, 1530, 970, kLeft));
  ASSERT_TRUE(Click(g, 1570, 970, kLeft));
  EXPECT_EQ(hyd_->controls_.stby_hyd_switch, 1);
  EXPECT_EQ(hyd_->controls_.ptu_switch, 1);
  ASSERT_TRUE(Click(g, 740, 505, kRight));
  EXPECT_EQ(clocks_->clock[0].controls_.modeSwitchPos, 1);
  Run(g);
  EXPECT_TRUE(Shown(g, 54));

  // Both sides start at 1 so that the 0 found after a click proves this panel wrote its own side.
  PfdPopupSide = MfdPopupSide = 1;
  ASSERT_TRUE(Click(g, 400, 800, kLeft));
  EXPECT_EQ(PendingPanelWindow, kPfdPopupWindow);
  EXPECT_EQ(PfdPopupSide, 0);
  ASSERT_TRUE(Click(g, 700, 800, kLeft));
  EXPECT_EQ(PendingPanelWindow, kMfdPopupWindow);
  EXPECT_EQ(MfdPopupSide, 0);
  ASSERT_TRUE(Click(g, 1300, 800, kLeft));
  EXPECT_EQ(PendingPanelWindow, kEdPopupWindow);
  ASSERT_TRUE(Click(g, 1060, 700, kLeft));
  EXPECT_EQ(PendingPanelWindow, kStbyPopupWindow);
}

// Follows one picture through the hand-over: a pre-draw marks the surfaces as shown, the render
// pass draws them and sets ready, and the next pre-draw takes the picture, clears ready and
// reveals the element.
TEST_F(CptPanelTest, ScreensAreDrawnAndCopiedAndTheBezelAndClockWindowsRedrawn) {
  Run(g);
  gauge::ElementHeader* first = *g.elements_list;
  g.gauge_callback(&g, gauge::PANEL_SERVICE_PRE_DRAW, 0);  // every surface shown
  // Set by hand so that the pass can be seen to clear it, which makes the bezel and the two clock
  // windows redraw.
  for (const int n : {33, 49, 50}) PanelGaugeElement(first, n)->image_flags |= gauge::IMAGE_PIXELS_CURRENT;
  DisplayRenderThread::RunRenderPass();
  EXPECT_EQ(g_screen_draws, 4);
  EXPECT_EQ(g_clock_draws, 1);
  EXPECT_EQ(g_clock_index, 0);
  for (const int n : {33, 49, 50})
    EXPECT_EQ(PanelGaugeElement(first, n)->image_flags & gauge::IMAGE_PIXELS_CURRENT, 0u) << n;
  for (const PanelScreen& s : CptPanelScreens().screens) EXPECT_EQ(AtomicLoad(s.surface.ready), 1);
  // Still hidden after the render pass: a finished picture alone does not reveal a screen until a
  // pre-draw has taken it over.
  for (const int n : {29, 30, 31, 32})
    EXPECT_NE(PanelGaugeElement(first, n)->image_flags & gauge::IMAGE_HIDDEN_UNTIL_PICTURE, 0u) << n;
  g.gauge_callback(&g, gauge::PANEL_SERVICE_PRE_DRAW, 0);
  for (const PanelScreen& s : CptPanelScreens().screens) EXPECT_EQ(AtomicLoad(s.surface.ready), 0);
  for (const int n : {29, 30, 31, 32})
    EXPECT_EQ(PanelGaugeElement(first, n)->image_flags & gauge::IMAGE_HIDDEN_UNTIL_PICTURE, 0u)
        << n << ": its first picture shows it";
  EXPECT_EQ(CptPanelScreens().screens[4].target_record, RecordOf(g, 49));
}

class FoPanelTest : public PanelTestBed {
 protected:
  void SetUp() override {
    PanelTestBed::SetUp();
    ResetFoPanel();
    for (PanelScreen& s : FoPanelScreens().screens)
      if (s.renderer) s.renderer = StandInScreen;
    MainPanelClockDrawer = StandInClock;
    g_screen_draws = g_clock_draws = 0;
    g_clock_index = 9;
    Install(FoPanel_gauge);
  }
  void TearDown() override {
    PanelTestBed::TearDown();
    ResetFoPanel();
    // One test here installs the captain's panel too, so its state is reset along with this
    // panel's.
    ResetCptPanel();
    ResetMainPanelClockDrawer();
  }
  gauge::GaugeHeader& g = FoPanel_gauge;
};

// The element numbers differ from the captain's: the raised handle shows 24, 26 and 28 here, and
// the transit picture is 25 where the other panel has 26.
TEST_F(FoPanelTest, HasItsAreasAndRecordsAndTheFirstUpdateSetsItsOwnIndications) {
  EXPECT_EQ(CountAreas(g), 55);
  EXPECT_EQ(CountAreas(g, kHandCursor), 55) << "the hand over every click area";
  Run(g);
  EXPECT_EQ(RecordOf(g, 98) - RecordOf(g, 1), 110) << "111 records, the N3 lamp last";
  EXPECT_EQ(RecordOf(g, 56), -1);
  for (const int n : {24, 28, 26, 42, 44, 64, 66, 72}) EXPECT_TRUE(Shown(g, n)) << n;
  for (const int n : {13, 14, 25, 27, 43, 45, 46, 60, 61, 62, 65, 67, 73, 74, 75, 80, 89, 97, 98, 100, 103})
    EXPECT_FALSE(Shown(g, n)) << n;
  for (int n = 104; n <= 115; ++n) EXPECT_FALSE(Shown(g, n)) << "annunciator " << n;
  fc_->sensors.GearHandlePos = 1;
  Run(g);
  for (const int n : {24, 28, 26}) EXPECT_FALSE(Shown(g, n)) << n;
  EXPECT_TRUE(Shown(g, 27));
  EXPECT_TRUE(Shown(g, 25)) << "in transit";
}

// The annunciator bytes run against the element numbers: byte 0 lights element 115 and byte 11
// lights 104. All twelve elements are checked for each byte, so a swapped pair or a second lit
// element fails.
TEST_F(FoPanelTest, MinimumsPicturesAndTheTwelveHeadUpAnnunciators) {
  efis_->minimumsMode_R = 1;
  Run(g);
  EXPECT_TRUE(Shown(g, 65));
  EXPECT_FALSE(Shown(g, 64));
  EXPECT_FALSE(Shown(g, 66));
  efis_->minimumsMode_R = 0;
  for (int k = 0; k < 12; ++k) {
    hgs_->HUDOutput.annunciators[k] = 1;
    Run(g);
    for (int n = 104; n <= 115; ++n) EXPECT_EQ(Shown(g, n), n == 115 - k) << "byte " << 88 + k << " element " << n;
    hgs_->HUDOutput.annunciators[k] = 0;
  }
  Run(g);
  for (int n = 104; n <= 115; ++n) EXPECT_FALSE(Shown(g, n)) << n;
  EXPECT_TRUE(Shown(g, 64));
  EXPECT_TRUE(Shown(g, 66));
}

// One press moves the switch by one place, so 2 can only be reached from 1. Position 2 is
// momentary, and either release or leaving the area brings it back to 1, while a release at 1 or
// an unknown value such as 7 changes nothing.
TEST_F(FoPanelTest, AntiSkidSwitchNeverReaches2From0InOnePressAndSpringsBackTo1) {
  struct Case {
    uint8_t before;
    uint32_t flags;
    uint8_t after;
  };
  const Case cases[] = {{0, kLeft, 1},         {1, kLeft, 2},   {2, kRelease, 1}, {2, kRightRelease, 1},
                        {2, kLeave, 1},        {2, kRight, 1},  {1, kRight, 0},   {0, kRight, 0},
                        {1, kRelease, 1},      {7, kLeft, 7}};
  for (const Case& c : cases) {
    fc_->FCECU.gaugedata.antiskid_sw = c.before;
    ASSERT_TRUE(Click(g, 1230, 560, c.flags));
    EXPECT_EQ(fc_->FCECU.gaugedata.antiskid_sw, c.after) << int(c.before) << " " << c.flags;
  }
  // Two elements change together at positions 0 and 2, while 1 has a single picture and an
  // out-of-range 5 has none.
  for (const auto& [pos, shown] : {std::pair{0, std::vector<int>{42, 44}}, std::pair{1, std::vector<int>{45}},
                                   std::pair{2, std::vector<int>{43, 46}}, std::pair{5, std::vector<int>{}}}) {
    fc_->FCECU.gaugedata.antiskid_sw = static_cast<uint8_t>(pos);
    Run(g);
    for (int n = 42; n <= 46; ++n)
      EXPECT_EQ(Shown(g, n), std::find(shown.begin(), shown.end(), n) != shown.end()) << pos << " " << n;
  }
  EXPECT_EQ(TakeSound(), 0);
}

// A left press raises the selector as on the captain's panel, but the wheel works the other way
// round: up raises it here and down lowers it.
TEST_F(FoPanelTest, FlapSelectorTurnsUpOnTheLeftPressAndTheWheelUpAndTheControlsAreSilent) {
  const struct {
    uint8_t before;
    uint32_t flags;
    uint8_t after;
  } cases[] = {{0, kLeft, 1}, {1, kUp, 2}, {2, kLeft, 2}, {2, kDown, 1}, {0, kRight, 0}};
  for (const auto& c : cases) {
    gpws_->GPWS_flaps_selector = c.before;
    ASSERT_TRUE(Click(g, 580, 930, c.flags));
    EXPECT_EQ(gpws_->GPWS_flaps_selector, c.after) << int(c.before) << " " << c.flags;
  }
  ASSERT_TRUE(Click(g, 30, 500, kLeft));
  ASSERT_TRUE(Click(g, 140, 710, kUp));
  ASSERT_TRUE(Click(g, 1440, 860, kRight));
  EXPECT_EQ(efis_->speed_bugs_R_delta, 1);
  ASSERT_TRUE(Click(g, 1440, 910, kRight));
  EXPECT_EQ(efis_->dh_mda_R_delta, 5);
  ASSERT_TRUE(Click(g, 1490, 860, kMiddle));
  EXPECT_EQ(air_->ADC[1].controls.barometricCorrectionSTDPush, 1);
  ASSERT_TRUE(Click(g, 835, 505, kRight));
  EXPECT_EQ(clocks_->clock[1].controls_.modeSwitchPos, 1);
  // Covers all the clicks since the start of the test, so any one of them that made a sound would
  // show up here.
  EXPECT_EQ(TakeSound(), 0) << "only the mode buttons click here";
  ASSERT_TRUE(Click(g, 310, 480, kLeft));
  EXPECT_EQ(afcs_->inputs.mode_button, 1);
  EXPECT_EQ(TakeSound(), 4);
  // Click reports false when no area accepts the event at that point. The same point took the left
  // press just before, so it is the event mask that refuses, not the position.
  EXPECT_FALSE(Click(g, 310, 480, kRight)) << "the area passes the left press alone";
  ASSERT_TRUE(Click(g, 560, 750, kLeft));
  EXPECT_EQ(g_key_events, std::vector<uint32_t>{66080});
  ASSERT_TRUE(Click(g, 1100, 800, kLeft));
  EXPECT_EQ(PendingPanelWindow, kPfdPopupWindow);
  EXPECT_EQ(PfdPopupSide, 1);
  ASSERT_TRUE(Click(g, 800, 800, kLeft));
  EXPECT_EQ(MfdPopupSide, 1);
}

// The two clicks, one on each panel, add 5 degrees each to one shared angle, 10 in total. Both
// caps' records point at that same float, so the panels cannot drift apart.
TEST_F(FoPanelTest, ACourseKnobOnEitherPanelTurnsItsCapOnBoth) {
  Install(CptPanel_gauge);
  const float* angle = &SharedMainPanelKnobs().angle_rad[kKnobCourseLeft];
  const float before = *angle;
  ASSERT_TRUE(Click(g, 30, 500, kLeft));
  ASSERT_TRUE(Click(CptPanel_gauge, 1130, 500, kDown));
  EXPECT_NEAR(*angle, before + 10 * std::numbers::pi / 180, 1e-5);
  Run(g);
  EXPECT_EQ(PanelElementAt(RecordOf(g, 47))->rotation, angle);
  Run(CptPanel_gauge);
  EXPECT_EQ(PanelElementAt(RecordOf(CptPanel_gauge, 38))->rotation, angle);
}

// The hand-over works as on the captain's panel, but the clock drawer must be given index 1, and
// the bezel and clock windows are elements 33, 57 and 58.
TEST_F(FoPanelTest, ScreensDrawWithClockOneAndTheBezelAndClockWindowsRedrawn) {
  Run(g);
  gauge::ElementHeader* first = *g.elements_list;
  g.gauge_callback(&g, gauge::PANEL_SERVICE_PRE_DRAW, 0);
  for (const int n : {33, 57, 58}) PanelGaugeElement(first, n)->image_flags |= gauge::IMAGE_PIXELS_CURRENT;
  DisplayRenderThread::RunRenderPass();
  EXPECT_EQ(g_screen_draws, 4);
  EXPECT_EQ(g_clock_draws, 1);
  EXPECT_EQ(g_clock_index, 1);
  for (const int n : {33, 57, 58})
    EXPECT_EQ(PanelGaugeElement(first, n)->image_flags & gauge::IMAGE_PIXELS_CURRENT, 0u) << n;
  EXPECT_EQ(DisplayRenderThread::RenderSlot(kRenderSlotFoPanel) != nullptr, true);
}

}  // namespace
