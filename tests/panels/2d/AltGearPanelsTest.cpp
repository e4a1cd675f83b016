/*
 * Drives two gauge panels, floor and top, through their click functions and gauge callbacks, with
 * no module start. Presses write the sensor and hydraulic blocks at once; later updates read those
 * blocks and step the picture frames, which the tests see through the frame getters and the
 * elements' hidden flag. The top switch also depends on the way back, since its press is judged by
 * the frame the guard has reached. Clock, block pointers and cursor are global, so each test
 * starts by resetting them.
 */
#include "panels/2d/AltGearPanels.h"

#include <gtest/gtest.h>

#include <memory>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/ModuleContext.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "host/gauges/layer/PanelLighting.h"
#include "platform/gauge/Gauge.h"
#include "platform/win32/Cursor.h"

namespace {

constexpr uint32_t kLeft = gauge::MOUSE_LEFTSINGLE, kRight = gauge::MOUSE_RIGHTSINGLE, kMove = gauge::MOUSE_MOVE;

// Time moves when a test moves it, so hold-offs can be checked to the exact tick.
uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }

class AltGearPanelsTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = ModuleBlocks();
    ModuleBlocks() = {};
    ModuleBlocks().electricsData_ = electrics_.get();
    ModuleBlocks().FlightControls_ = fc_.get();
    ModuleBlocks().Hydraulical_ = hyd_.get();
    SetPanelClock(TestClock);
    g_now = 1000;
    ResetAltGearPanels();
    win32::ResetCursor();
  }
  // Both gauges get the pre-kill call, whether or not the test installed them. The saved pointers
  // must return here because the fixture's blocks are freed with it, and pointers left behind
  // would dangle.
  void TearDown() override {
    for (gauge::GaugeHeader* g : {&FloorAltGearPanel_gauge, &TopAltGearPanel_gauge})
      g->gauge_callback(g, gauge::PANEL_SERVICE_PRE_KILL, 0);
    ForgetCurrentElementTable();
    SetPanelClock(nullptr);
    ResetAltGearPanels();
    ModuleBlocks() = saved_;
  }
  // Updates, each `ticks` after the one before.
  static void Run(gauge::GaugeHeader& g, int updates, uint32_t ticks = 1) {
    // The clock moves before the callback, so an update with 13 ticks sees exactly 13 more than
    // the update before it.
    for (int i = 0; i < updates; ++i) {
      g_now += ticks;
      g.gauge_callback(&g, gauge::PANEL_SERVICE_PRE_UPDATE, 0);
    }
  }
  static void Install(gauge::GaugeHeader& g) { g.gauge_callback(&g, gauge::PANEL_SERVICE_POST_INSTALL, 0); }
  // A press at a design position of the panel (area corners (0, 40) and (12, 74)).
  static void Press(bool floor, int32_t x, int32_t y, uint32_t flags) {
    // The click functions take points relative to the area's corner: floor (60, 300) is passed as
    // (60, 260), top (150, 260) as (138, 186).
    gauge::PixelPoint p = floor ? gauge::PixelPoint{x, y - 40} : gauge::PixelPoint{x - 12, y - 74};
    EXPECT_FALSE(floor ? FloorAltGearClick(&p, flags) : TopAltGearClick(&p, flags));
  }
  // An element that is not found counts as not shown, so a false result does not prove that the
  // element exists.
  static bool Shown(gauge::GaugeHeader& g, int n) {
    const gauge::ElementHeader* e = PanelGaugeElement(*g.elements_list, n);
    return e && !(e->image_flags & gauge::IMAGE_HIDDEN);
  }

  ModuleBlockPointers saved_{};
  std::unique_ptr<ElectricalSystemData> electrics_ = std::make_unique<ElectricalSystemData>();
  std::unique_ptr<FlightControlsSystemData> fc_ = std::make_unique<FlightControlsSystemData>();
  std::unique_ptr<HydraulicalSystemData> hyd_ = std::make_unique<HydraulicalSystemData>();
};

TEST_F(AltGearPanelsTest, TheClosedFloorBoxTakesOnlyARightPressThatOpensIt) {
  auto& s = fc_->sensors;
  for (const auto& [x, y] : {std::pair{60, 300}, std::pair{40, 100}, std::pair{30, 590}}) Press(true, x, y, kLeft);
  EXPECT_EQ(s.alt_BTM_box_open + s.alt_BTM_handle_pulled + s.alt_BTM_pump_on + s.alt_BTM_ver_switch_on, 0);
  EXPECT_EQ(win32::LastCursorId(), win32::IDC_HAND) << "over the box: the hand, though nothing acted";
  Press(true, 60, 300, kRight);
  EXPECT_EQ(s.alt_BTM_box_open, 1);
  Press(true, 150, 300, kRight);
  EXPECT_EQ(s.alt_BTM_box_open, 0) << "the open box's edge closes it";
}

TEST_F(AltGearPanelsTest, TheOpenFloorBoxWalksHandlePumpAndASwitchBarredWhilePumping) {
  auto& s = fc_->sensors;
  s.alt_BTM_box_open = 1;
  Press(true, 40, 100, kLeft);
  EXPECT_EQ(s.alt_BTM_handle_pulled, 1);
  // The press sets the pump to 100 rather than 1. The switch stays barred at that value and takes
  // the same press once the test clears it to 0.
  Press(true, 40, 300, kLeft);
  EXPECT_EQ(s.alt_BTM_pump_on, 100);
  Press(true, 30, 590, kLeft);
  EXPECT_EQ(s.alt_BTM_ver_switch_on, 0) << "not during a pumping sequence";
  s.alt_BTM_pump_on = 0;
  Press(true, 30, 590, kLeft);
  EXPECT_EQ(s.alt_BTM_ver_switch_on, 1);
  // Clears the hand left by the presses above; otherwise an untouched cursor could not be told
  // from one set again.
  win32::ResetCursor();
  Press(true, 170, 700, kLeft);
  EXPECT_EQ(win32::LastCursorId(), 0) << "outside every rectangle the cursor is left alone";
}

TEST_F(AltGearPanelsTest, TheFloorPumpShowsAfterTheHoldOffAndStrokesOnTheTick) {
  Install(FloorAltGearPanel_gauge);
  auto& s = fc_->sensors;
  Run(FloorAltGearPanel_gauge, 1);
  EXPECT_EQ(FloorAltGearFramesNow().pump, 0) << "box closed";
  s.alt_BTM_box_open = 1;
  // The update with the box closed ran at 1001. This one runs at 1126, a difference of exactly
  // 125, and the next at 1127, which passes the limit.
  Run(FloorAltGearPanel_gauge, 1, 125);
  EXPECT_TRUE(Shown(FloorAltGearPanel_gauge, 2)) << "the open box at once";
  EXPECT_FALSE(Shown(FloorAltGearPanel_gauge, 6)) << "125 ticks are not more than 125";
  Run(FloorAltGearPanel_gauge, 1, 1);
  EXPECT_EQ(FloorAltGearFramesNow().pump, 1);
  EXPECT_TRUE(Shown(FloorAltGearPanel_gauge, 6));

  s.alt_BTM_pump_on = 150;
  fc_->out.gearC_alt_ind = 1;
  // The stroke climbs to frame 5, returns to 1 and turns again; 17 ticks are the smallest step
  // that passes the hold-off of 16. Pump frame p is element 5 + p, so frame 1 is element 6 and
  // frame 5 is element 10.
  const int expected[] = {2, 3, 4, 5, 4, 3, 2, 1, 2};
  for (const int p : expected) {
    Run(FloorAltGearPanel_gauge, 1, 17);
    ASSERT_EQ(FloorAltGearFramesNow().pump, p);
    EXPECT_TRUE(Shown(FloorAltGearPanel_gauge, 5 + p));
    // Element 13 goes with frames 1 to 3 and element 14 with frame 5; at frame 4 neither is shown.
    EXPECT_EQ(Shown(FloorAltGearPanel_gauge, 13), p < 4) << "frame " << p;
    EXPECT_EQ(Shown(FloorAltGearPanel_gauge, 14), p == 5) << "frame " << p;
  }
  Run(FloorAltGearPanel_gauge, 1, 16);
  EXPECT_EQ(FloorAltGearFramesNow().pump, 2) << "16 ticks are not more than 16";
  s.alt_BTM_box_open = 0;
  Run(FloorAltGearPanel_gauge, 1);
  EXPECT_EQ(FloorAltGearFramesNow().pump, 0);
  EXPECT_FALSE(Shown(FloorAltGearPanel_gauge, 2));
}

TEST_F(AltGearPanelsTest, TheFloorHandleStepsThroughItsFramesAndBack) {
  Install(FloorAltGearPanel_gauge);
  fc_->sensors.alt_BTM_box_open = 1;
  fc_->sensors.alt_BTM_handle_pulled = 1;
  // Handle frame h is element 2 + h, so the three steps show elements 3, 4 and 5 in turn.
  for (int h = 1; h <= 3; ++h) {
    Run(FloorAltGearPanel_gauge, 1, 13);
    EXPECT_EQ(FloorAltGearFramesNow().handle, h);
    EXPECT_TRUE(Shown(FloorAltGearPanel_gauge, 2 + h));
  }
  // A further update holds the last frame instead of running past it or wrapping to 0.
  Run(FloorAltGearPanel_gauge, 1, 13);
  EXPECT_EQ(FloorAltGearFramesNow().handle, 3);
  fc_->sensors.alt_BTM_handle_pulled = 0;
  Run(FloorAltGearPanel_gauge, 3, 13);
  EXPECT_EQ(FloorAltGearFramesNow().handle, 0);
  EXPECT_FALSE(Shown(FloorAltGearPanel_gauge, 3));
}

TEST_F(AltGearPanelsTest, TheTopSwitchTakesAPressOnlyOnceTheGuardPictureIsFullyOpen) {
  Install(TopAltGearPanel_gauge);
  auto& s = fc_->sensors;
  Press(false, 150, 260, kLeft);
  EXPECT_EQ(s.alt_TOP_switch_on, 0) << "guard closed";
  Press(false, 150, 260, kRight);
  EXPECT_EQ(s.alt_TOP_guard_on, 1);
  // The press sets the guard byte at once, but the picture needs three updates: two leave it at
  // frame 2, where the switch still refuses, and the third lets the press through.
  Run(TopAltGearPanel_gauge, 2, 13);
  EXPECT_EQ(TopAltGearFramesNow().guard, 2);
  EXPECT_TRUE(Shown(TopAltGearPanel_gauge, 6)) << "guard frame 2, door closed";
  Press(false, 150, 260, kLeft);
  EXPECT_EQ(s.alt_TOP_switch_on, 0) << "the picture is at frame 2";
  Run(TopAltGearPanel_gauge, 1, 13);
  Press(false, 150, 260, kLeft);
  EXPECT_EQ(s.alt_TOP_switch_on, 1);
  // One tick is enough here: the switch picture follows its byte without the 13 ticks given to
  // each guard step.
  Run(TopAltGearPanel_gauge, 1, 1);
  EXPECT_TRUE(Shown(TopAltGearPanel_gauge, 8));
  EXPECT_FALSE(Shown(TopAltGearPanel_gauge, 7));
  Press(false, 150, 260, kRight);
  EXPECT_EQ(s.alt_TOP_switch_on, 0) << "closing the guard turns the switch off";
  EXPECT_EQ(s.alt_TOP_guard_on, 0);
}

TEST_F(AltGearPanelsTest, TheTopDoorGatesItsHandle) {
  Install(TopAltGearPanel_gauge);
  auto& s = fc_->sensors;
  // One point serves two targets: the right button opens the door, and the left one reaches the
  // handle once the door byte is 1. No update runs between those presses, so the handle goes by
  // the byte, unlike the guarded switch, which waits for a picture.
  Press(false, 60, 150, kLeft);
  EXPECT_EQ(s.alt_TOP_handle_pulled, 0) << "behind the closed door";
  Press(false, 60, 150, kRight);
  EXPECT_EQ(hyd_->controls_.alt_ldg_selector_door, 1);
  Press(false, 60, 150, kLeft);
  EXPECT_EQ(s.alt_TOP_handle_pulled, 1);
  Run(TopAltGearPanel_gauge, 2, 13);
  EXPECT_EQ(TopAltGearFramesNow().handle, 2);
  EXPECT_TRUE(Shown(TopAltGearPanel_gauge, 2));
  EXPECT_TRUE(Shown(TopAltGearPanel_gauge, 4));
  // The handle is at frame 2 here, so a pulled handle does not keep the door from closing.
  Press(false, 60, 210, kRight);
  EXPECT_EQ(hyd_->controls_.alt_ldg_selector_door, 0);
  Press(false, 100, 200, kMove);
  EXPECT_EQ(win32::LastCursorId(), win32::IDC_HAND);
}

}  // namespace
