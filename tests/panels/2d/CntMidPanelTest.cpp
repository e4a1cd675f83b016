/*
 * Exercises the centre mid panel through its pure detent and calibration helpers, its mouse
 * handlers and its gauge callback. Handlers are called directly with panel coordinates and their
 * results read from the recorded key events, the last cursor set and the data blocks. Picture
 * tests install the gauge, change a block field, run updates on a clock the test moves, and then
 * read which elements are hidden. The panel state, the block pointers, the gauge header and the
 * clock are global, so the fixture sets them up before a test and puts them back after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "blocks/AFCSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/CProp.h"
#include "framework/ModuleContext.h"
#include "host/gauges/PanelServiceCalls.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "panels/2d/CntFwdRedrawFlag.h"
#include "panels/2d/CntMidPanel.h"
#include "panels/2d/PanelFrame.h"
#include "platform/gauge/Gauge.h"
#include "platform/gauge/PanelServices.h"
#include "platform/win32/Cursor.h"

namespace {

constexpr uint32_t kLeft = gauge::MOUSE_LEFTSINGLE, kMove = gauge::MOUSE_MOVE;
constexpr uint32_t kLeftDrag = kPanelLeftDrag, kRightDrag = kPanelRightDrag;

uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }

// Key events in the order the panel sent them, as event and parameter. Tests compare the whole
// vector, so an extra event or a changed order fails as well as a wrong value.
std::vector<std::pair<uint32_t, int32_t>> g_events;
bool Trigger(uint32_t event, int32_t parameter) {
  g_events.emplace_back(event, parameter);
  return true;
}

using Handler = bool (*)(gauge::PixelPoint*, uint32_t);

// Gives the panel its own electrical, flight controls and AFCS blocks and a FADEC block from a
// local registry. Tests write sensor values straight into these blocks and read back what the
// handlers stored there.
class CntMidPanelTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = ModuleBlocks();
    ModuleBlocks() = {};
    ModuleBlocks().electricsData_ = electrics_.get();
    ModuleBlocks().FlightControls_ = fc_.get();
    ModuleBlocks().AFCS_ = afcs_.get();
    ModuleBlocks().FADEC_ = GetFADECSystemData(&registry_);  // the built-in calibration
    // The service table holds untyped pointers, so the compiler cannot check this one. Trigger
    // must keep the signature the panel calls through this slot.
    table_.slots[gauge::kTriggerKeyEvent] = reinterpret_cast<void*>(&Trigger);
    SetPanelServiceTableOverride(&table_);
    SetPanelClock(TestClock);
    // Run adds its ticks before it calls the gauge, so with the default step the first update sees
    // 1001.
    g_now = 1000;
    g_events.clear();
    ResetCntMidPanel();
    win32::ResetCursor();
    CntFwdRedrawFlag = 0;
  }
  void TearDown() override {
    // The gauge is shut down first, while the service table, the clock and the data blocks it was
    // installed with are still in place.
    CntMidPanel_gauge.gauge_callback(&CntMidPanel_gauge, gauge::PANEL_SERVICE_PRE_KILL, 0);
    ForgetCurrentElementTable();
    // The gauge header is a global that some tests rescale or move. Resetting it here also covers
    // a test that left early on a failed ASSERT.
    CntMidPanel_gauge.scale_x = CntMidPanel_gauge.scale_y = 1.0f;
    CntMidPanel_gauge.y = 0;
    SetPanelClock(nullptr);
    SetPanelServiceTableOverride(nullptr);
    ResetCntMidPanel();
    // The saved pointers go back before the registry releases the FADEC block, so the shared
    // pointers do not refer to a block that is gone.
    ModuleBlocks() = saved_;
    ReleaseFADECSystemData(&registry_);
  }
  FADECSystemData& Fadec() { return *ModuleBlocks().FADEC_; }
  static void Install() { CntMidPanel_gauge.gauge_callback(&CntMidPanel_gauge, gauge::PANEL_SERVICE_POST_INSTALL, 0); }
  // The ticks pass before each update, not once for the whole call: Run(3, 13) gives three updates
  // 13 ticks apart, which is enough for three brake steps.
  static void Run(int updates, uint32_t ticks = 1) {
    for (int i = 0; i < updates; ++i) {
      g_now += ticks;
      CntMidPanel_gauge.gauge_callback(&CntMidPanel_gauge, gauge::PANEL_SERVICE_PRE_UPDATE, 0);
    }
  }
  // An element missing from the list counts as hidden, so a check that something is not shown also
  // passes when the element does not exist.
  static bool Shown(int n) {
    const gauge::ElementHeader* e = PanelGaugeElement(*CntMidPanel_gauge.elements_list, n);
    return e && !(e->image_flags & gauge::IMAGE_HIDDEN);
  }
  // Both ends are included. Comparing the full list proves at once that the wanted picture is
  // shown and that its neighbours are hidden.
  static std::vector<int> ShownOf(int first, int last) {
    std::vector<int> v;
    for (int n = first; n <= last; ++n)
      if (Shown(n)) v.push_back(n);
    return v;
  }
  // Calls the handler without going through the mouse table, so neither the area rectangles nor
  // the event masks filter the call. A handler is expected to return false whatever it did with
  // the event.
  static void Mouse(Handler h, int32_t x, int32_t y, uint32_t flags) {
    gauge::PixelPoint p{x, y};
    EXPECT_FALSE(h(&p, flags));
  }

  ModuleBlockPointers saved_{};
  CProp registry_;
  gauge::PanelServiceTable table_{};
  std::unique_ptr<ElectricalSystemData> electrics_ = std::make_unique<ElectricalSystemData>();
  std::unique_ptr<FlightControlsSystemData> fc_ = std::make_unique<FlightControlsSystemData>();
  std::unique_ptr<AFCSSystemData> afcs_ = std::make_unique<AFCSSystemData>();
};

// Detent numbers rise as y falls. Each kind of lever has its own capture distance, and the cases
// sit on the last y inside it and the first y outside. Where two detents are in reach the larger
// number is taken: power y 453 gives 2, not 1.
TEST(CntMidDetents, TheHighestDetentWithinReachWins) {
  struct Case {
    CntMidLever kind;
    int32_t y, detent;
  };
  const Case cases[] = {
      {CntMidLever::kPower, 453, 2},   // 15 from detents 1 and 2
      {CntMidLever::kPower, 536, 0},   // the lowest centre 510 plus the capture 26
      {CntMidLever::kPower, 537, -1},  // out of every detent's reach
      {CntMidLever::kPower, 14, 15},   // centre 40 less 26
      {CntMidLever::kPower, 13, -1},      {CntMidLever::kCondition, 538, 0},  // centre 508 plus 30
      {CntMidLever::kCondition, 539, -1}, {CntMidLever::kCondition, 36, 6},
      {CntMidLever::kCondition, 180, -1},  // between detents 5 (139) and 4 (227)
      {CntMidLever::kFlap, 84, 0},        {CntMidLever::kFlap, 83, -1},
      {CntMidLever::kFlap, 153, 1},  // both 0 and 1 in reach
      {CntMidLever::kFlap, 541, 4},       {CntMidLever::kFlap, 542, -1},
  };
  // The condition case at 180 is 41 from detent 5 and 47 from detent 4, both beyond the reach of
  // 30, so the result is -1 and not the nearest detent.
  for (const Case& c : cases)
    EXPECT_EQ(CntMidDetentAt(c.kind, c.y), c.detent) << static_cast<int>(c.kind) << " y " << c.y;
}

// A finite raw value is clamped to the range, while NaN or infinity gives -1, which stands for no
// event. The order matters, since clamping an infinity first would turn it into a full-travel
// command.
TEST(CntMidDetents, ParametersAreHeldToTheHostRangeAndABadRawSendsNothing) {
  EXPECT_EQ(CntMidThrottleParameter(-40.0), 0);
  EXPECT_EQ(CntMidThrottleParameter(1e300), 16383);
  EXPECT_EQ(CntMidThrottleParameter(std::nan("")), -1);
  EXPECT_EQ(CntMidThrottleParameter(INFINITY), -1);
  EXPECT_EQ(CntMidPropellerParameter(1000.0), 0);
  // The propeller parameter is the raw value less 1024, divided by 4 and cut to a whole number:
  // 403 / 4 is 100.75 and gives 100. A raw 1000 would come out negative and is held at 0.
  EXPECT_EQ(CntMidPropellerParameter(1024.0 + 4 * 100 + 3), 100);
  EXPECT_EQ(CntMidPropellerParameter(1e12), 16383);
  EXPECT_EQ(CntMidPropellerParameter(-INFINITY), -1);
  EXPECT_EQ(CntMidFlapParameter(0), 0);
  EXPECT_EQ(CntMidFlapParameter(1), 4311);
  EXPECT_EQ(CntMidFlapParameter(4), 16384);
  // A calibration with a point that is not finite gives no raw value.
  LookupCurve bad = {{0, 1, 2, 3, 4, 4, 4, 4}, {0, NAN, 2, 3, 4, 4, 4, 4}};
  EXPECT_TRUE(std::isnan(CntMidRawFor(bad, 0.5)));
  // CntMidRawFor reads the curve backwards, from y to x. For 9.0 it goes nine tenths of the way
  // from 100 to 200 and gives 190; 15.0 is halfway from 300 to 400; 99.0 is past the end and gives
  // the last x. The repeated last point fills the curve up to eight entries.
  LookupCurve flat = {{100, 200, 300, 400, 500, 500, 500, 500}, {0, 10, 10, 20, 30, 30, 30, 30}};
  EXPECT_EQ(CntMidRawFor(flat, 9.0), 190.0);
  EXPECT_EQ(CntMidRawFor(flat, 10.0), 300.0) << "at a flat stretch the lookup gives its last point";
  EXPECT_EQ(CntMidRawFor(flat, 15.0), 350.0);
  EXPECT_EQ(CntMidRawFor(flat, 99.0), 500.0);
}

TEST_F(CntMidPanelTest, TheBuiltInCalibrationSendsTheEndsOfTheHostRange) {
  // An x of 50 keeps the pointer off the go-around strip at the edge of the lever, where a drag
  // sends nothing.
  Mouse(CntMidPowerLever1, 50, 40, kLeftDrag);       // detent 15, 95 degrees
  Mouse(CntMidConditionLever1, 30, 508, kLeftDrag);  // detent 0, fuel off
  Mouse(CntMidFlapLever, 30, 506, kLeftDrag);        // detent 4
  Mouse(CntMidFlapLever, 30, 188, kLeftDrag);        // detent 1
  // The flap lever's top value is 16384, one more than the 16383 at which the throttle is held.
  const std::vector<std::pair<uint32_t, int32_t>> want = {{65820, 16383}, {65923, 0}, {65698, 16384}, {65698, 4311}};
  EXPECT_EQ(g_events, want);
  EXPECT_EQ(win32::LastCursorId(), win32::IDC_HAND);
}

// Shifting engine 1's curves makes the two engines need different raw values for the same detent.
// If the pair shared one curve, both parameters would be equal and the test would fail.
TEST_F(CntMidPanelTest, ARightDragMovesThePairEachFromItsOwnCurve) {
  // Engine 1's curve reads 1000 raw steps higher everywhere.
  for (int i = 0; i < 8; ++i) {  // the block's curves are packed: by index, not by reference
    Fadec().PL_curve[0].x[i] += 1000;
    Fadec().CL_curve[0].x[i] += 1000;
  }
  Mouse(CntMidPowerLever2, 50, 345 + 36, kRightDrag);              // detent 4, 20 degrees: raw 19904
  Mouse(CntMidConditionLever2, 30, 241 + 40, kRightDrag);          // detent 3, position 1.5
  // The middle of 4136 and 11000 is 7568, so lever 2 gets 6544 / 4 = 1636. Lever 1 reads 1000
  // higher and gets 7544 / 4 = 1886.
  const int32_t cl2 = (7568 - 1024) / 4, cl1 = (8568 - 1024) / 4;  // halfway between 4136 and 11000
  // The dragged lever's event comes first and its partner's second, although engine 1 has the
  // lower event number.
  const std::vector<std::pair<uint32_t, int32_t>> want = {
      {65821, 19904 / 4}, {65820, 20904 / 4}, {65924, cl2}, {65923, cl1}};
  EXPECT_EQ(g_events, want);
  g_events.clear();
  Mouse(CntMidPowerLever2, 50, 381, kLeftDrag);
  EXPECT_EQ(g_events.size(), 1u) << "a left drag moves its own lever only";
}

// A y of 545 is below the lowest reach of all three kinds: 536 for power, 538 for condition and
// 541 for flaps. The cursor id stays at the 0 that the reset in SetUp left.
TEST_F(CntMidPanelTest, ADragOutOfReachSendsNothingAndLeavesTheCursor) {
  for (Handler h : {CntMidPowerLever1, CntMidConditionLever2, CntMidFlapLever}) Mouse(h, 40, 545, kLeftDrag);
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(win32::LastCursorId(), 0);
}

// The strip lies at x 11 on lever 1 and x 109 on lever 2, and x 12 on lever 1 is already off it.
// The drags use y 40, which elsewhere on the lever is detent 15, so the empty event list shows
// that the strip is tested before the detent.
TEST_F(CntMidPanelTest, TheGoAroundStripSendsNothingAndHoldsTheButtonUntilTheNextMove) {
  Mouse(CntMidPowerLever1, 11, 40, kLeftDrag);
  Mouse(CntMidPowerLever2, 109, 40, kRightDrag);
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(win32::LastCursorId(), win32::IDC_HAND);
  Mouse(CntMidPowerLever1, 11, 300, kLeft);
  EXPECT_EQ(afcs_->inputs.GA_button, 1);
  Mouse(CntMidPowerLever1, 12, 300, kLeft);
  EXPECT_EQ(afcs_->inputs.GA_button, 1) << "a press off the strip leaves it";
  Mouse(CntMidPowerLever1, 50, 300, kMove);
  EXPECT_EQ(afcs_->inputs.GA_button, 0);
  EXPECT_EQ(win32::LastCursorId(), win32::IDC_ARROW) << "300 is far from detent 0's centre 510";
  Mouse(CntMidPowerLever2, 109, 300, kLeft);
  EXPECT_EQ(afcs_->inputs.GA_button, 1);
  // A release also clears the button. At y 480 the pointer is 30 from the centre 510 of the shown
  // detent, so the same call changes the cursor back to the hand.
  Mouse(CntMidPowerLever2, 50, 480, gauge::MOUSE_LEFTRELEASE);
  EXPECT_EQ(afcs_->inputs.GA_button, 0);
  EXPECT_EQ(win32::LastCursorId(), win32::IDC_HAND);
}

// The hand shows within a set distance of the detent the lever is now at, not of any detent. For
// flaps at detent 2, with its centre at 286, 331 is the last y with the hand and 332 gives the
// arrow.
TEST_F(CntMidPanelTest, TheLeverCursorFollowsTheShownDetent) {
  fc_->sensors.FlapsInput = 2;
  Mouse(CntMidFlapLever, 30, 241 + 45 + 45, kMove);
  EXPECT_EQ(win32::LastCursorId(), win32::IDC_HAND);
  Mouse(CntMidFlapLever, 30, 241 + 45 + 46, kMove);
  EXPECT_EQ(win32::LastCursorId(), win32::IDC_ARROW);
  fc_->sensors.FlapsInput = 7;  // outside the lever's detents: the arrow
  Mouse(CntMidFlapLever, 30, 286, kMove);
  EXPECT_EQ(win32::LastCursorId(), win32::IDC_ARROW);
  Mouse(CntMidConditionLever1, 30, 508 - 40, kMove);
  EXPECT_EQ(win32::LastCursorId(), win32::IDC_HAND);
  // Clearing the id first makes the check that follows meaningful, as the hand from the previous
  // move would otherwise still be there.
  win32::ResetCursor();
  Mouse(CntMidConditionLever1, 30, 508, kLeft);
  EXPECT_EQ(win32::LastCursorId(), 0) << "a plain press does nothing";
}

// Each area acts only in the state it can change: the set area while the handle reads 0, the
// release area once it is set. Both brake areas send the same event, so this gating is what keeps
// a press from toggling the wrong way.
TEST_F(CntMidPanelTest, BrakeAndLockAreasAreGatedByTheirFields) {
  Mouse(CntMidParkingBrakeRelease, 10, 10, gauge::MOUSE_LEFTRELEASE);
  Mouse(CntMidControlLockRelease, 10, 10, kLeft);
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(win32::LastCursorId(), 0);
  Mouse(CntMidParkingBrakeSet, 10, 10, kMove);
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(win32::LastCursorId(), win32::IDC_HAND);
  Mouse(CntMidParkingBrakeSet, 10, 10, kLeft);
  // Trigger only records the event, so the test has to move the handle itself, as the simulator
  // would.
  fc_->sensors.PBrake_handle = 255;
  Mouse(CntMidParkingBrakeSet, 10, 10, kLeft);
  Mouse(CntMidParkingBrakeRelease, 10, 10, kLeft);
  Mouse(CntMidParkingBrakeRelease, 10, 10, gauge::MOUSE_LEFTRELEASE);
  const std::vector<std::pair<uint32_t, int32_t>> want = {{65752, 1}, {65752, 1}};
  EXPECT_EQ(g_events, want);
  // Unlike the brake, the lock sends no event; the handler writes the field itself. A second press
  // on engage keeps it at 1, and a mere move over the release area does not free it.
  Mouse(CntMidControlLockEngage, 10, 10, kLeft);
  EXPECT_EQ(fc_->sensors.controlLockOn, 1);
  Mouse(CntMidControlLockEngage, 10, 10, kLeft);
  Mouse(CntMidControlLockRelease, 10, 10, kMove);
  EXPECT_EQ(fc_->sensors.controlLockOn, 1);
  Mouse(CntMidControlLockRelease, 10, 10, kLeft);
  EXPECT_EQ(fc_->sensors.controlLockOn, 0);
}

// Elements 8 to 11 are brake frames 0 to 3. A step needs more than 12 ticks since the last one:
// after the step at tick 1001 an update at 1013 changes nothing, and the one at 1014 moves on to
// frame 0.
TEST_F(CntMidPanelTest, TheFirstUpdateSetsEveryPictureAndFramesStepOnTheTick) {
  Install();
  Run(1);
  EXPECT_EQ(ShownOf(8, 14), (std::vector<int>{9, 13})) << "brake frame 2 stepped at once to 1, lock free";
  EXPECT_EQ(ShownOf(15, 54), (std::vector<int>{15, 35}));
  EXPECT_EQ(ShownOf(56, 69), (std::vector<int>{56, 63}));
  EXPECT_EQ(ShownOf(70, 79), (std::vector<int>{71}));
  // The brake released: one frame down every more than 12 ticks.
  Run(12);
  EXPECT_EQ(CntMidPanelNow().brake_frame, 1);
  Run(1);
  EXPECT_EQ(CntMidPanelNow().brake_frame, 0);
  EXPECT_EQ(ShownOf(8, 11), (std::vector<int>{8}));
  fc_->sensors.PBrake_handle = 255;
  Run(3, 13);
  EXPECT_EQ(CntMidPanelNow().brake_frame, 3);
  EXPECT_EQ(ShownOf(8, 11), (std::vector<int>{11}));
  // The lock: two steps of more than 32 ticks, element 14 with frame 2.
  fc_->sensors.controlLockOn = 1;
  Run(1, 33);
  EXPECT_EQ(ShownOf(12, 14), std::vector<int>{});
  // Element 55 is the middle frame of the lock. It lies outside the 12 to 14 range, which is why
  // that list is empty here.
  EXPECT_TRUE(Shown(55));
  Run(1, 33);
  EXPECT_EQ(ShownOf(12, 14), (std::vector<int>{12, 14}));
  EXPECT_FALSE(Shown(55));
}

// Lever 2's pictures lie 20 elements above lever 1's, so one table serves both. NaN falls back to
// the lowest picture, 15, and an angle past the end stays on the last, 34.
TEST_F(CntMidPanelTest, PowerLeverPicturesFollowTheAngleAndStopAtNineUnderTheLock) {
  Install();
  struct Case {
    double angle;
    uint8_t lock;
    int element;
  };
  const Case cases[] = {{20.0, 0, 18},  {21.5, 0, 19}, {6.5, 0, 15},
                        {200.0, 0, 34}, {NAN, 0, 15},  {50.0, 0, 20 + 2 * 3 + 0},
                        {70.25, 1, 28}, {30.0, 1, 21}};
  for (const Case& c : cases) {
    Fadec().FADEC_engines[0].PL_in_dgr = c.angle;
    Fadec().FADEC_engines[1].PL_in_dgr = c.angle;
    fc_->sensors.controlLockOn = c.lock;
    // The lock needs two steps of more than 32 ticks to reach its end frame, so three updates 40
    // ticks apart are enough.
    Run(3, 40);  // the lock reaches its end frame
    EXPECT_EQ(ShownOf(15, 34), std::vector<int>{c.element}) << c.angle;
    EXPECT_EQ(ShownOf(35, 54), std::vector<int>{c.element + 20}) << c.angle;
  }
}

// The position is looked up again only when the raw input differs from the last one seen.
// Replacing the curve therefore leaves element 68 standing until the input moves by a single unit,
// when the flat curve's position 4 gives element 69.
TEST_F(CntMidPanelTest, ConditionPicturesFollowOnlyAChangedRawInput) {
  Install();
  Fadec().FADEC_engines[1].controls.prop = 19336 - 2048;  // position 3: detent 5
  Run(1);
  EXPECT_EQ(ShownOf(56, 69), (std::vector<int>{56, 68}));
  for (int i = 0; i < 8; ++i) Fadec().CL_curve[1].y[i] = 4;  // a new curve alone changes nothing
  Run(1);
  EXPECT_EQ(ShownOf(63, 69), std::vector<int>{68});
  Fadec().FADEC_engines[1].controls.prop += 1;
  Run(1);
  EXPECT_EQ(ShownOf(63, 69), std::vector<int>{69});
  // Flap pictures are two elements apart, starting at 71, so detent 3 shows 71 + 6 = 77. A value
  // outside the detents hides them all.
  fc_->sensors.FlapsInput = 3;
  Run(1);
  EXPECT_EQ(ShownOf(70, 79), std::vector<int>{77});
  fc_->sensors.FlapsInput = 9;
  Run(1);
  EXPECT_EQ(ShownOf(70, 79), std::vector<int>{});
}

// The shift grows from (111 - t) / 128, so byte 111 is the zero point. For byte 255 that is
// -1.125, which gives -2.8125 across and -84.375 down; for byte 0 it is about 0.867, and the
// vertical shift carries a further factor of 1.13483.
TEST_F(CntMidPanelTest, TrimShiftsReachBothRecordsAndAForwardCommitRedrawsTheBase) {
  Install();
  const CntMidPanelState s = CntMidPanelNow();
  ASSERT_GE(s.trim_record, 0);
  struct Case {
    uint8_t t;
    float x, y;
  };
  const Case cases[] = {{0, 111.0f / 128, 111.0f / 128 * 75 * 1.13483f},
                        {128, -17.0f / 128, -17.0f / 128 * 75},
                        {255, -144.0f / 128 * 2.5f, -144.0f / 128 * 75}};
  for (const Case& c : cases) {
    fc_->out.ElevatorTrimByte = c.t;
    Run(1, 5);
    for (int32_t r : {s.trim_record, s.trim_record + 1}) {
      const PanelElementRecord* rec = PanelElementAt(r);
      ASSERT_NE(rec, nullptr);
      EXPECT_NEAR(rec->shiftX, c.x, 1e-4) << int{c.t};
      EXPECT_NEAR(rec->shiftY, c.y, 1e-3) << int{c.t};
    }
  }
  Run(1, 5);
  const gauge::ElementHeader* base = PanelGaugeElement(*CntMidPanel_gauge.elements_list, 0);
  // The test sets the flag by hand through the const pointer: if it survives an update the base
  // was left alone, and if it is cleared the base is to be taken up again.
  gauge::ElementHeader* mutable_base = const_cast<gauge::ElementHeader*>(base);
  mutable_base->image_flags |= gauge::IMAGE_PIXELS_CURRENT;
  Run(1, 5);
  EXPECT_NE(base->image_flags & gauge::IMAGE_PIXELS_CURRENT, 0u) << "a settled base is not committed";
  // The update consumes the flag, so one request from the forward panel causes one redraw.
  CntFwdRedrawFlag = 1;
  Run(1, 5);
  EXPECT_EQ(CntFwdRedrawFlag, 0);
  EXPECT_EQ(base->image_flags & gauge::IMAGE_PIXELS_CURRENT, 0u) << "the base taken up again";
}

TEST_F(CntMidPanelTest, LeverPicturesAreCutFromTheBaseAtTheirPlaceInThePanel) {
  // Placed under the forward console in its window: the host keeps the
  // elements' places in the window, and the pictures are still cut from the
  // base at their places in the panel, so the lowest power lever picture
  // (at 312, 360 of the panel) is drawn whole: only the edge rows and the
  // last column, which the resampling leaves black, are transparent.
  CntMidPanel_gauge.y = 540;
  Install();
  Run(1, 5);
  // The element's place was fixed before this, so resetting the header does not change the
  // lever->y checked below.
  CntMidPanel_gauge.y = 0;
  ASSERT_TRUE(Shown(15));
  const gauge::ElementHeader* lever = PanelGaugeElement(*CntMidPanel_gauge.elements_list, 15);
  EXPECT_EQ(lever->x, 312);
  EXPECT_EQ(lever->y, 540 + 360) << "its place in the window";
  const gauge::ImageBuffer& image = lever->image;
  int transparent = 0;
  // Pixels are 16 bits wide with the top bit marking an opaque one, so the stride in bytes is
  // halved to index them. The loops leave out the first and last rows and the last column.
  for (int32_t y = 1; y < image.height - 1; ++y)
    for (int32_t x = 0; x < image.width - 1; ++x)
      transparent += !(image.pixels[y * image.stride_bytes / 2 + x] & 0x8000);
  EXPECT_EQ(transparent, 0);
}

// With a scale of 2 the pointer at 100, 80 becomes 50, 40, which is detent 15. NaN, zero and
// negative scales must act as 1, so there y is given as 40 directly.
TEST_F(CntMidPanelTest, TheHeaderScaleDividesThePointerUnlessItIsBad) {
  for (const auto& [scale, y] :
       {std::pair{2.0f, 2 * 40}, std::pair{NAN, 40}, std::pair{0.0f, 40}, std::pair{-1.0f, 40}}) {
    CntMidPanel_gauge.scale_x = CntMidPanel_gauge.scale_y = scale;
    Install();
    g_events.clear();
    Mouse(CntMidPowerLever1, 100, y, kLeftDrag);
    ASSERT_EQ(g_events.size(), 1u) << scale;
    EXPECT_EQ(g_events[0].second, 16383) << scale;
  }
}

// Uses no fixture and no install, so the rows must already be there when the program starts. Row 0
// and row 3 are not looked at beyond the zero ids.
TEST(CntMidMouseTable, FilledAtLoadWithTheTooltipAndNineLeverRows) {
  const gauge::MouseRect* t = CntMidPanelMouseTable();
  using T = gauge::MouseRectType;
  EXPECT_EQ(t[1].type, T::Parent);
  EXPECT_EQ(t[1].x, 16);
  EXPECT_EQ(t[1].height, 131);
  EXPECT_EQ(t[2].type, T::Tooltip);
  EXPECT_STREQ(t[2].tooltip, "Throttles... kinda");
  const Handler handlers[] = {CntMidParkingBrakeSet, CntMidParkingBrakeRelease, CntMidPowerLever1,
                              CntMidPowerLever2,     CntMidControlLockEngage,   CntMidControlLockRelease,
                              CntMidConditionLever1, CntMidConditionLever2,     CntMidFlapLever};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(t[4 + i].type, T::Child);
    EXPECT_EQ(t[4 + i].cursor, 0);
    EXPECT_EQ(t[4 + i].callback, handlers[i]);
  }
  // Row 6 is power lever 1 and row 5 the brake release. The lever's mask contains both bits of the
  // brake's and adds more.
  EXPECT_EQ(t[6].event_flags, 0xA2CA0000u);
  EXPECT_EQ(t[5].event_flags, 0x00420000u);
  for (int i = 0; i < kCntMidMouseRows; ++i) EXPECT_EQ(t[i].help_id + t[i].event_id + t[i].data, 0u) << i;
  EXPECT_EQ(t[13].type, T::EndParent);
  EXPECT_EQ(t[14].type, T::End);
}

}  // namespace
