// The glareshield warning and flight guidance controls of the second cockpit
// sheet as tables of (event, state before, state after, tooltip, click), and
// their rows in the sheet's mouse table.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "blocks/AFCSSystemData.h"
#include "blocks/CautionWarningSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StallSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/ModuleContext.h"
#include "host/cockpit/CockpitVariables.h"
#include "panels/vc/ClickHandlers.h"
#include "panels/vc/Sheet2FlightGuidance.h"
#include "panels/vc/Sheet2Gauge.h"
#include "panels/vc/Sheet2Glareshield.h"
#include "panels/vc/Sheet2MouseAreas.h"
#include "platform/gauge/Gauge.h"
#include "tests/panels/vc/ClickSoundProbe.h"

namespace sheet2_controls_test {
namespace {

// Short names for the host's mouse event bits. They are flags, so a row may join several, as in
// kRight | kMove.
constexpr uint32_t kLeft = gauge::MOUSE_LEFTSINGLE, kRight = gauge::MOUSE_RIGHTSINGLE, kUp = gauge::MOUSE_WHEEL_UP,
                   kDown = gauge::MOUSE_WHEEL_DOWN, kMove = gauge::MOUSE_MOVE, kLeftUp = gauge::MOUSE_LEFTRELEASE,
                   kRightUp = gauge::MOUSE_RIGHTRELEASE, kLeave = gauge::MOUSE_LEAVE;

// Controls by their place in the sheet's table.
enum Control {
  // The order is load-bearing: a value is both the index into the joined area lists in Entry() and
  // the base of the row number in the sheet's mouse table. A control added in the sheet has to be
  // added at the same place here.
  kFireL, kPusher1, kTrim1, kEgpwsTest1, kGsInhibit1, kTerrain1, kMasterWarning, kMasterCaution,
  kCrsL, kHdgL, kSrcL, kPitchWheel, kCrsR, kHdgR, kSrcR, kSelAlt,
  kIas, kVs, kVnav, kAltHold, kAltSel, kHdgMode, kNav, kApp, kBc, kStandby, kApEngage, kYdEngage, kHsiSelect,
  kLowerRudder, kInboard, kOutboard, kUpperRudder, kEgpwsTest2, kGsInhibit2, kTerrain2, kPusher2, kTrim2, kFireR,
  // The cancels come last in the joined lists, at 39 and 40, although in the sheet's table other
  // rows stand between them and the right fire cancel.
  kApCancel1, kApCancel2, kControlCount
};

// Looks a control up in the four area lists, joined once on the first call in the order the enum
// expects. An index past the end throws through at() and does not read stray memory.
const MouseAreaEntry& Entry(Control c) {
  static std::vector<MouseAreaEntry> all = [] {
    std::vector<MouseAreaEntry> v;
    for (auto part : {VCSheet2GlareshieldFirstAreas(), VCSheet2FlightGuidanceAreas(),
                      VCSheet2GlareshieldSecondAreas(), VCSheet2AutopilotCancelAreas()})
      v.insert(v.end(), part.begin(), part.end());
    return v;
  }();
  return all.at(c);
}

// The time the knobs see. It moves only when a test changes it, so a quick turn and a slow one are
// exact numbers of ticks and not a matter of how fast the machine runs.
uint32_t g_tick = 0;
uint32_t Tick() { return g_tick; }

// Runs the click handlers on blocks of its own. The handlers take no block argument, so the
// fixture points the global block pointers at its members and restores them afterwards.
class Sheet2ControlsTest : public ::testing::Test {
 public:
  void SetUp() override {
    saved_ = ModuleBlocks();
    // A block that is not set below is null during the test, whatever was there before.
    ModuleBlocks() = {};
    ModuleBlocks().AFCS_ = afcs.get();
    ModuleBlocks().CautionWarning_ = cw.get();
    ModuleBlocks().EFISdata_ = efis.get();
    ModuleBlocks().EGPWS_ = egpws.get();
    ModuleBlocks().Fire_ = fire.get();
    ModuleBlocks().FlightControls_ = fc.get();
    ModuleBlocks().Nav_ = nav.get();
    ModuleBlocks().Sound_ = sound.get();
    ModuleBlocks().Stall_ = stall.get();
    Reset();
    g_tick = 1000;
    SetPanelClock(Tick);
    // The time of the last knob step outlives a test. Without the reset, the first turn here could
    // count as a quick one.
    ResetKnobAcceleration();
  }
  void TearDown() override {
    // Takes the test's clock out again, so that later tests do not run on a time that stands
    // still.
    SetPanelClock(nullptr);
    ResetKnobAcceleration();
    Reset();
    ModuleBlocks() = saved_;
  }
  // Clears the globals that the handlers change outside the blocks. Called both before and after a
  // test, so state passes neither in nor out.
  static void Reset() {
    VCSheet2LatchHoldCountdown = 0;
    for (uint8_t& b : GpwsButtonHoldFlags) b = 0;
    PitchTrimWheelCounter = kPitchTrimWheelInitialCount;
    ResetTooltipBuffer();
  }

  // Sends one event to a control's handler and checks that it returns false. The point is fixed at
  // 0,0, so the results here come from the flags and the state alone.
  static void Call(Control c, uint32_t flags) {
    gauge::PixelPoint point{0, 0};
    EXPECT_FALSE(Entry(c).handler(&point, flags));
  }
  // The click asked for since the last look: id and position row (-1 none).
  std::pair<uint16_t, int> TakeSound() { return panel_test::TakeClickSound(*sound); }

  // Owned by the fixture, so the blocks are still alive when TearDown puts the saved pointers
  // back.
  std::unique_ptr<AFCSSystemData> afcs = std::make_unique<AFCSSystemData>();
  std::unique_ptr<CautionWarningSystemData> cw = std::make_unique<CautionWarningSystemData>();
  std::unique_ptr<EFISSystemData> efis = std::make_unique<EFISSystemData>();
  std::unique_ptr<EGPWSSystemData> egpws = std::make_unique<EGPWSSystemData>();
  std::unique_ptr<FireSystemData> fire = std::make_unique<FireSystemData>();
  std::unique_ptr<FlightControlsSystemData> fc = std::make_unique<FlightControlsSystemData>();
  std::unique_ptr<NavSystemData> nav = std::make_unique<NavSystemData>();
  std::unique_ptr<SoundSystemData> sound = std::make_unique<SoundSystemData>();
  std::unique_ptr<StallSystemData> stall = std::make_unique<StallSystemData>();

 private:
  ModuleBlockPointers saved_{};
};

using T = Sheet2ControlsTest;

// One event on one control: the state it meets, what it leaves, the tooltip
// (null: TooltipBuffer untouched) and the click (id 0: none).
struct Row {
  // Names the row in a failure message through SCOPED_TRACE.
  const char* what;
  Control control;
  uint32_t flags;
  // May be null. Besides preparing a block, it is the place where a row moves g_tick on before its
  // event.
  std::function<void(T&)> before;
  std::function<void(T&)> after;
  const char* tooltip;
  uint16_t sound;
  // The position is compared only when a click is expected; with sound 0 the value here is not
  // looked at.
  int sound_row;
};

// The rows run in order on one fixture and the block state carries over, so a row may build on the
// one before it. Only the tooltip and the pending click are cleared between rows.
void RunRows(T& t, const std::vector<Row>& rows) {
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ResetTooltipBuffer();
    // Throws away a click still pending, so that the one read after the event belongs to this row.
    t.TakeSound();
    if (r.before) r.before(t);
    T::Call(r.control, r.flags);
    if (r.after) r.after(t);
    // The literal is the text that ResetTooltipBuffer() leaves behind; finding it again shows that
    // the handler did not write to the buffer.
    EXPECT_STREQ(TooltipBuffer, r.tooltip ? r.tooltip : "KVZ27");
    const auto [id, row] = t.TakeSound();
    EXPECT_EQ(id, r.sound);
    if (r.sound) {
      EXPECT_EQ(row, r.sound_row);
    }
  }
}

TEST_F(Sheet2ControlsTest, CancelsPressOnAClickAndClickByTheirOwnRules) {
  // These helpers return a check bound to one expected value, which keeps the rows below to one
  // line each.
  auto fire_reset = [](uint8_t v) { return [v](T& t) { EXPECT_EQ(+t.fire->controls.ENGINE_FIRE_WARN_RESET_SW, v); }; };
  auto clear_fire = [](T& t) { t.fire->controls.ENGINE_FIRE_WARN_RESET_SW = 0; };
  auto warning = [](uint8_t v) { return [v](T& t) { EXPECT_EQ(+t.cw->controls_.master_warning_reset_button, v); }; };
  auto caution = [](uint8_t v) { return [v](T& t) { EXPECT_EQ(+t.cw->controls_.master_caution_reset_button, v); }; };
  // The two kinds differ in their click. A right press on a fire cancel clicks although it writes
  // nothing, while the master buttons click only when they write 255. The wheel counts as a press
  // for the master caution.
  RunRows(*this, {
      {"left fire cancel, left press", kFireL, kLeft, clear_fire, fire_reset(255), nullptr, 4, 14},
      {"right press clicks without effect", kFireL, kRight, clear_fire, fire_reset(0), nullptr, 4, 14},
      {"a move neither resets nor clicks", kFireL, kMove, clear_fire, fire_reset(0), nullptr, 0, 0},
      {"right fire cancel at its own place", kFireR, kLeft, clear_fire, fire_reset(255), nullptr, 4, 16},
      {"master warning, left press", kMasterWarning, kLeft, nullptr, warning(255), nullptr, 3, 15},
      {"master warning ignores a right press", kMasterWarning, kRight,
       [](T& t) { t.cw->controls_.master_warning_reset_button = 0; }, warning(0), nullptr, 0, 0},
      {"master caution, wheel step", kMasterCaution, kDown, nullptr, caution(255), nullptr, 3, 15},
      {"master caution ignores a right press and a move", kMasterCaution, kRight | kMove,
       [](T& t) { t.cw->controls_.master_caution_reset_button = 0; }, caution(0), nullptr, 0, 0},
  });
}

// A press on an open latch sets 1 and starts the shared countdown at 255. The release looks at
// that countdown: if it is still running, the latch stays on and the countdown goes to 0; if it is
// 0, the latch lets go.
TEST_F(Sheet2ControlsTest, ShutoffsLatchOnAQuickClickAndOffOnTheNextOrAfterALongHold) {
  auto trim = [](uint8_t v) { return [v](T& t) { EXPECT_EQ(+t.fc->FCECU.gaugedata.elev_trim_shutoff1_cmd, v); }; };
  const char* on = "ELEVATOR TRIM SHUTOFF: SHUTOFF";
  const char* off = "ELEVATOR TRIM SHUTOFF: NORMAL";
  // Traced: press gives 1 and 255, release gives 1 and 0, the second press leaves 1, and its
  // release finds 0 and gives 0. Clearing the countdown in the after step plays a long hold, and
  // leaving the area then counts as a release. The wheel toggles at once and stops the countdown.
  RunRows(*this, {
      {"press latches at once", kTrim1, kLeft, nullptr,
       [&](T& t) { trim(1)(t); EXPECT_EQ(+VCSheet2LatchHoldCountdown, 255); }, on, 0, 0},
      {"a quick release keeps it", kTrim1, kLeftUp, nullptr,
       [&](T& t) { trim(1)(t); EXPECT_EQ(+VCSheet2LatchHoldCountdown, 0); }, on, 0, 0},
      {"a second click: the press keeps it", kTrim1, kRight, nullptr, trim(1), on, 0, 0},
      {"and its release lets go", kTrim1, kRightUp, nullptr, trim(0), off, 0, 0},
      {"a move only shows the state", kTrim1, kMove, nullptr, trim(0), off, 0, 0},
      {"a first press held past the countdown", kTrim1, kLeft, nullptr,
       [](T&) { VCSheet2LatchHoldCountdown = 0; }, on, 0, 0},
      {"lets go at the release", kTrim1, kLeave, nullptr, trim(0), off, 0, 0},
      {"the wheel toggles on", kTrim1, kUp, [](T&) { VCSheet2LatchHoldCountdown = 9; },
       [&](T& t) { trim(1)(t); EXPECT_EQ(+VCSheet2LatchHoldCountdown, 0); }, on, 0, 0},
      {"and off", kTrim1, kDown, nullptr, trim(0), off, 0, 0},
  });
  // Every latch on its own byte and texts.
  struct Latch {
    Control control;
    // Returns a reference into the fixture's block, so the same entry can be read again after
    // every click.
    std::function<uint8_t&(T&)> byte;
    const char* on;
  };
  const Latch latches[] = {
      {kPusher1, [](T& t) -> uint8_t& { return t.stall->StickPusherOFFSwitch1; }, "STICK PUSHER SHUTOFF: SHUTOFF"},
      {kPusher2, [](T& t) -> uint8_t& { return t.stall->StickPusherOFFSwitch2; }, "STICK PUSHER SHUTOFF: SHUTOFF"},
      {kTrim2, [](T& t) -> uint8_t& { return t.fc->FCECU.gaugedata.elev_trim_shutoff2_cmd; }, on},
      {kTerrain1, [](T& t) -> uint8_t& { return t.egpws->GPWS_terrain_inhibit_sw_L; },
       "GPWS TERRAIN WARNING INHIBIT: INHIBIT"},
      {kTerrain2, [](T& t) -> uint8_t& { return t.egpws->GPWS_terrain_inhibit_sw_R; },
       "GPWS TERRAIN WARNING INHIBIT: INHIBIT"},
      {kLowerRudder, [](T& t) -> uint8_t& { return t.fc->FCECU.gaugedata.rudder_L_PCU_shutoff_button; },
       "LOWER RUDDER POWER SHUTOFF: SHUTOFF"},
      {kInboard, [](T& t) -> uint8_t& { return t.fc->FCECU.gaugedata.spoiler_1_shutoff_button; },
       "INBOARD ROLL SPOILERS POWER SHUTOFF: SHUTOFF"},
      {kOutboard, [](T& t) -> uint8_t& { return t.fc->FCECU.gaugedata.spoiler_2_shutoff_button; },
       "OUTBOARD ROLL SPOILERS POWER SHUTOFF: SHUTOFF"},
      {kUpperRudder, [](T& t) -> uint8_t& { return t.fc->FCECU.gaugedata.rudder_H_PCU_shutoff_button; },
       "UPPER RUDDER POWER SHUTOFF: SHUTOFF"},
  };
  // Two full clicks on each latch. The first release uses up the countdown, so the second finds 0
  // and lets go, and the next latch in the list starts with nothing left over.
  for (const Latch& l : latches) {
    SCOPED_TRACE(l.on);
    Call(l.control, kLeft);
    Call(l.control, kLeftUp);
    EXPECT_EQ(+l.byte(*this), 1);
    EXPECT_STREQ(TooltipBuffer, l.on);
    Call(l.control, kLeft);
    Call(l.control, kLeftUp);
    EXPECT_EQ(+l.byte(*this), 0);
  }
}

TEST_F(Sheet2ControlsTest, EgpwsTestAndGlideslopeInhibitSteps) {
  // The hold flag shows the button itself, the block byte is what the system reads. The rows check
  // both, because the two do not move together for the glideslope inhibit.
  auto held = [](GpwsButton b, uint8_t v) { return [b, v](T&) { EXPECT_EQ(+GpwsButtonHoldFlags[b], v); }; };
  auto test = [](uint8_t v) { return [v](T& t) { EXPECT_EQ(+t.egpws->GPWS_test_button_pressed, v); }; };
  auto inhibit = [](uint8_t v) { return [v](T& t) { EXPECT_EQ(+t.egpws->GPWS_GS_cancel_button_pressed, v); }; };
  auto both = [](auto a, auto b) { return [a, b](T& t) { a(t); b(t); }; };
  // The first buttons hold 255 and the second ones 1, while the block byte gets 255 from either. A
  // test ends with the release or on leaving the area. An inhibit release clears only the hold
  // flag, so the request stays for its reader.
  RunRows(*this, {
      {"first test, right press", kEgpwsTest1, kRight, nullptr, both(held(kGpwsTest1, 255), test(255)), nullptr, 0, 0},
      {"a move keeps it", kEgpwsTest1, kMove, nullptr, both(held(kGpwsTest1, 255), test(255)), nullptr, 0, 0},
      {"leaving the area ends it", kEgpwsTest1, kLeave, nullptr, both(held(kGpwsTest1, 0), test(0)), nullptr, 0, 0},
      {"second test holds 1, the block byte 255", kEgpwsTest2, kLeft, nullptr,
       both(held(kGpwsTest2, 1), test(255)), nullptr, 0, 0},
      {"its release", kEgpwsTest2, kLeftUp, nullptr, both(held(kGpwsTest2, 0), test(0)), nullptr, 0, 0},
      {"first inhibit press", kGsInhibit1, kLeft, nullptr, both(held(kGpwsGsCancel1, 255), inhibit(255)), nullptr,
       0, 0},
      {"its release leaves the request", kGsInhibit1, kLeftUp, nullptr,
       both(held(kGpwsGsCancel1, 0), inhibit(255)), nullptr, 0, 0},
      {"second inhibit press holds 1", kGsInhibit2, kRight, [](T& t) { t.egpws->GPWS_GS_cancel_button_pressed = 0; },
       both(held(kGpwsGsCancel2, 1), inhibit(255)), nullptr, 0, 0},
      {"the wheel turns it off without touching the request", kGsInhibit2, kUp,
       [](T& t) {
         // Emptied beforehand so that a write by the handler would show: turning the button off
         // must leave the request at 0.
         t.egpws->GPWS_GS_cancel_button_pressed = 0;
         // Any non-zero start will do; the row shows that a wheel step sets the countdown to 0.
         VCSheet2LatchHoldCountdown = 7;
       },
       [&](T& t) {
         held(kGpwsGsCancel2, 0)(t);
         inhibit(0)(t);
         EXPECT_EQ(+VCSheet2LatchHoldCountdown, 0);
       },
       nullptr, 0, 0},
      {"and on again, asking for the inhibit", kGsInhibit2, kDown, nullptr,
       both(held(kGpwsGsCancel2, 1), inhibit(255)), nullptr, 0, 0},
  });
}

TEST_F(Sheet2ControlsTest, BothAutopilotCancelAreasHoldTheSameInput) {
  // One handler serves both areas, so a press in one and a press in the other set the same input.
  EXPECT_EQ(Entry(kApCancel1).handler, Entry(kApCancel2).handler);
  auto ap = [](uint8_t v) { return [v](T& t) { EXPECT_EQ(+t.afcs->inputs.AP_disengage, v); }; };
  // The input is held and not latched: it is 1 from the press until the release or until the mouse
  // leaves the area, and a move in between does not end it.
  RunRows(*this, {
      {"first area press", kApCancel1, kLeft, nullptr, ap(1), nullptr, 0, 0},
      {"a move keeps it", kApCancel1, kMove, nullptr, ap(1), nullptr, 0, 0},
      {"release", kApCancel1, kLeftUp, nullptr, ap(0), nullptr, 0, 0},
      {"second area press", kApCancel2, kLeft, nullptr, ap(1), nullptr, 0, 0},
      {"leave", kApCancel2, kLeave, nullptr, ap(0), nullptr, 0, 0},
  });
}

TEST_F(Sheet2ControlsTest, BugKnobsStoreTheAcceleratedStepAndShowTheirBugs) {
  // The tooltips show these stored values. The handlers write only the delta, so the text stays at
  // 275 however often the knob is turned here.
  efis->bugs.HDG_L_bug = 275;
  efis->bugs.HDG_R_bug = 3;
  afcs->inputs.selected_altitude = 12000;
  auto hdg_l = [](int8_t v) { return [v](T& t) { EXPECT_EQ(t.efis->HDG_L_bug_delta, v); }; };
  // A step within 4 ticks of the last one counts 10, from 5 ticks on it counts 1. Left press and
  // wheel down are negative, right press and wheel up positive. The delta is replaced and not
  // summed: after -1, a quick step up leaves 10 and not 9. One time is kept for all knobs, so a
  // course turn 2 ticks after a heading turn is quick too.
  RunRows(*this, {
      {"a slow turn stores the sign", kHdgL, kDown, nullptr, hdg_l(-1), "LEFT HEADING BUG: 275\xB0", 5, 15},
      {"a quick one the whole step, over the one not yet taken", kHdgL, kUp, [](T&) { g_tick += 4; }, hdg_l(10),
       "LEFT HEADING BUG: 275\xB0", 5, 15},
      {"slow again", kHdgL, kRight, [](T&) { g_tick += 5; }, hdg_l(1), "LEFT HEADING BUG: 275\xB0", 5, 15},
      {"a move steps nothing and does not click", kHdgL, kMove, [](T&) { g_tick += 100; }, hdg_l(1),
       "LEFT HEADING BUG: 275\xB0", 0, 0},
      {"right heading", kHdgR, kLeft, [](T&) { g_tick += 100; },
       [](T& t) { EXPECT_EQ(t.efis->HDG_R_bug_delta, -1); }, "RIGHT HEADING BUG: 3\xB0", 5, 15},
      {"the acceleration is shared between knobs", kCrsR, kRight, [](T&) { g_tick += 2; },
       [](T& t) { EXPECT_EQ(t.efis->CRS_R_bug_delta, 10); }, "0\xB0", 5, 15},
      {"captain's course", kCrsL, kLeft, [](T&) { g_tick += 100; },
       [](T& t) { EXPECT_EQ(t.efis->CRS_L_bug_delta, -1); }, "0\xB0", 5, 15},
      {"selected altitude clicks sound 4", kSelAlt, kUp, [](T&) { g_tick += 100; },
       [](T& t) { EXPECT_EQ(t.efis->sel_altitude_bug_delta, 1); }, "SELECTED ALTITUDE: 12000 FT", 4, 15},
      {"a press with the move flag still clicks", kSelAlt, kLeft | kMove, [](T&) { g_tick += 100; },
       [](T& t) { EXPECT_EQ(t.efis->sel_altitude_bug_delta, -1); }, "SELECTED ALTITUDE: 12000 FT", 4, 15},
  });
}

TEST_F(Sheet2ControlsTest, CourseAndSourceTooltipsFollowEachSidesSource) {
  // Source n gets the course 10n + 0.9, so the number in the tooltip tells which source was read,
  // and the fraction shows that it is cut off and not rounded: source 3 holds 30.9 and reads 30.
  for (int n = 0; n < NavSystemData::kSourceCount; ++n) nav->NavSources[n].selected_course = 10.0 * n + 0.9;
  struct Label {
    uint8_t source;
    const char* course;
    const char* name;
  };
  // The course text names the receiver, not the source: 2 is called ADF1 but its course reads
  // NAV1. The values 0, 10 and 255 have no name and give a plain 0, so a number outside the list
  // must not be used as an index.
  const Label labels[] = {
      {0, "0\xB0", ""},          {1, "NAV1 COURSE: 10\xB0", "NAV1"}, {2, "NAV1 COURSE: 20\xB0", "ADF1"},
      {3, "NAV2 COURSE: 30\xB0", "NAV2"}, {4, "NAV2 COURSE: 40\xB0", "ADF2"}, {5, "NAV1 COURSE: 50\xB0", "DME1"},
      {6, "NAV2 COURSE: 60\xB0", "DME2"}, {7, "FMS1 COURSE: 70\xB0", "FMS1"}, {8, "FMS2 COURSE: 80\xB0", "FMS2"},
      {9, "AUX COURSE: 90\xB0", "AUX"},   {10, "0\xB0", ""},                  {255, "0\xB0", ""},
  };
  for (const Label& l : labels) {
    SCOPED_TRACE(+l.source);
    // Both sides get the same source, so one row of the table serves the left and the right knobs.
    efis->PFD1_.NAVSource = l.source;
    efis->PFD2_.NAVSource = l.source;
    // A move is enough to refresh the text and does not turn the knob.
    Call(kCrsL, kMove);
    EXPECT_STREQ(TooltipBuffer, l.course);
    Call(kCrsR, kMove);
    EXPECT_STREQ(TooltipBuffer, l.course);
    Call(kSrcL, kMove);
    EXPECT_EQ(std::string(TooltipBuffer), std::string("PFD1 SOURCE: ") + l.name);
    Call(kSrcR, kMove);
    EXPECT_EQ(std::string(TooltipBuffer), std::string("PFD2 SOURCE: ") + l.name);
  }
  // The degree sign is one byte.
  efis->PFD1_.NAVSource = 1;
  Call(kCrsL, kMove);
  // In UTF-8 the sign would take two bytes and the length would be one more.
  EXPECT_EQ(std::strlen(TooltipBuffer), std::strlen("NAV1 COURSE: 10") + 1);
}

TEST_F(Sheet2ControlsTest, SourceKnobsStepByOneWhateverTheSpeed) {
  // Checks the left side's pending step, which the block's owner has yet to take.
  auto src_l = [](int8_t v) { return [v](T& t) { EXPECT_EQ(t.efis->NAVSource_L_bug_delta, v); }; };
  // The second row comes 1 tick after the first, which would give 10 on a bug knob but gives 1
  // here. The third shows that a step replaces the pending one: two steps up leave 1 and not 2.
  RunRows(*this, {
      {"left press", kSrcL, kLeft, nullptr, src_l(-1), "PFD1 SOURCE: ", 5, 15},
      {"a quick wheel up", kSrcL, kUp, [](T&) { g_tick += 1; }, src_l(1), "PFD1 SOURCE: ", 5, 15},
      {"a quick right press stores, not adds", kSrcL, kRight, [](T&) { g_tick += 1; }, src_l(1), "PFD1 SOURCE: ", 5,
       15},
      {"right side wheel down", kSrcR, kDown, nullptr,
       [](T& t) { EXPECT_EQ(t.efis->NAVSource_R_bug_delta, -1); }, "PFD2 SOURCE: ", 5, 15},
  });
}

TEST_F(Sheet2ControlsTest, ThePitchWheelTurnsTheOtherWayRoundAndCounts) {
  // Reset() in SetUp puts the counter at its initial count, and the rows below reckon from there.
  EXPECT_EQ(+PitchTrimWheelCounter, 50);
  auto pitch = [](int8_t delta, uint8_t count) {
    return [delta, count](T& t) {
      EXPECT_EQ(t.efis->sel_pitch_bug_delta, delta);
      EXPECT_EQ(+PitchTrimWheelCounter, count);
    };
  };
  // Compared with the bug knobs only the presses are reversed: left is up and right is down, while
  // the wheel keeps its direction. The counter moves by one an event whatever the step, so the
  // quick turn of 10 takes it from 51 to 52. There is neither a click nor a tooltip text.
  RunRows(*this, {
      {"left press is up", kPitchWheel, kLeft, nullptr, pitch(1, 51), nullptr, 0, 0},
      {"a quick wheel up", kPitchWheel, kUp, [](T&) { g_tick += 1; }, pitch(10, 52), nullptr, 0, 0},
      {"right press is down", kPitchWheel, kRight, [](T&) { g_tick += 50; }, pitch(-1, 51), nullptr, 0, 0},
      {"wheel down", kPitchWheel, kDown, [](T&) { g_tick += 50; }, pitch(-1, 50), nullptr, 0, 0},
      {"a move does nothing", kPitchWheel, kMove, [](T&) { g_tick += 50; }, pitch(-1, 50), nullptr, 0, 0},
      {"the count wraps as a byte", kPitchWheel, kRight,
       [](T&) {
         g_tick += 50;
         PitchTrimWheelCounter = 0;
       },
       pitch(-1, 255), nullptr, 0, 0},
  });
}

TEST_F(Sheet2ControlsTest, ModeButtonsLeaveTheirCodesAndClickOnEveryEventButAMove) {
  // The order gives the codes: the button at index i writes i + 1, so kIas leaves 1, kHdgMode 6
  // and kHsiSelect 13.
  const Control buttons[] = {kIas, kVs,      kVnav,     kAltHold,  kAltSel,    kHdgMode, kNav,
                             kApp, kBc,      kStandby,  kApEngage, kYdEngage, kHsiSelect};
  for (int i = 0; i < 13; ++i) {
    const Control c = buttons[i];
    const uint8_t code = static_cast<uint8_t>(i + 1);
    SCOPED_TRACE(+code);
    afcs->inputs.mode_button = 0;
    // Drops the click left over from the button before.
    TakeSound();
    Call(c, kLeft);
    EXPECT_EQ(+afcs->inputs.mode_button, code);
    EXPECT_EQ(TakeSound(), std::make_pair(uint16_t{4}, 15));
    afcs->inputs.mode_button = 0;  // the autopilot took it
    Call(c, kRight);
    EXPECT_EQ(+afcs->inputs.mode_button, 0) << "a right press writes nothing";
    EXPECT_EQ(TakeSound(), std::make_pair(uint16_t{4}, 15));
    // No button writes 77, as the codes run from 1 to 13, so a changed value can only come from
    // the release that follows.
    afcs->inputs.mode_button = 77;
    // A release sets the byte to 0 for kAltSel and leaves it alone for the other twelve, where a
    // press is a single request that the reader clears.
    Call(c, kLeftUp);
    EXPECT_EQ(+afcs->inputs.mode_button, c == kAltSel ? 0 : 77) << "only ALT SEL is held";
    EXPECT_EQ(TakeSound(), std::make_pair(uint16_t{4}, 15)) << "the release clicks";
    Call(c, kMove);
    EXPECT_EQ(TakeSound().first, 0);
  }
}

TEST_F(Sheet2ControlsTest, WithoutTheSoundBlockTheControlsStillAct) {
  // Only the pointer is removed. The block itself lives on in the fixture, so the last check can
  // see that nothing was written to it.
  ModuleBlocks().Sound_ = nullptr;
  Call(kFireL, kLeft);
  Call(kHdgMode, kLeft);
  EXPECT_EQ(+fire->controls.ENGINE_FIRE_WARN_RESET_SW, 255);
  // The press still leaves the button's code, which is 6 for kHdgMode.
  EXPECT_EQ(+afcs->inputs.mode_button, 6);
  EXPECT_EQ(+sound->request_switch_sound, 0);
}

TEST_F(Sheet2ControlsTest, TheSheetsTableHoldsTheControlsInTheirOrderWithTheirAreasAndMasks) {
  const gauge::MouseRect* rows = VCSheet2MouseAreaTable;
  EXPECT_EQ(VC_sheet2_gauges.mouse_rect, rows);
  EXPECT_EQ(VCSheet2MouseAreaRowCount(), kVCSheet2MouseAreaRows);
  struct Check {
    Control c;
    int32_t x, y, w, h;
    uint32_t mask;
    const char* tooltip;  // null: TooltipBuffer
  };
  // A selection from the top, the middle and the end of the list. As the row number is worked out
  // from the control's place, an area inserted or dropped shifts the later ones and fails here.
  const Check checks[] = {
      {kFireL, 5, 74, 83, 28, 0xA0400000, "CANCEL FIRE WARNING"},
      {kPusher1, 48, 106, 36, 36, 0xA04A6800, nullptr},
      {kMasterCaution, 104, 431, 97, 30, 0xA0400000, "CANCEL MASTER CAUTION"},
      {kCrsL, 145, 187, 61, 61, 0xA0606000, nullptr},
      {kPitchWheel, 216, 273, 16, 28, 0xA0606000, "AUTOPILOT PITCH WHEEL"},
      {kIas, 7, 293, 40, 28, 0xA0420000, "AP INDICATED AIRSPEED MODE"},
      {kAltSel, 7, 419, 40, 28, 0x20420000, "AP ALTITUDE SELECT ARM/DISARM"},
      {kHsiSelect, 128, 397, 40, 28, 0xA0420000, "SELECT THE SOURCE HSI FOR AP"},
      {kLowerRudder, 336, 330, 38, 34, 0xA04A6800, nullptr},
      {kFireR, 207, 413, 83, 28, 0xA0400000, "CANCEL FIRE WARNING"},
      {kApCancel2, 280, 99, 39, 32, 0x20420800, "AP CANCEL. NOTE: IN THE REAL PLANE IT IS LOCATED ON THE YOKE"},
  };
  for (const Check& k : checks) {
    SCOPED_TRACE(static_cast<int>(k.c));
    // The autopilot cancels follow the overhead and pedestal rows, at 337.
    const size_t first = k.c < kApCancel1 ? 1 + 4 * static_cast<size_t>(k.c) : 337 + 4 * size_t(k.c - kApCancel1);
    // A control takes four rows, and row 0 comes before the first of them: kFireL starts at 1,
    // kHsiSelect at 1 + 4 x 28 = 113, and kApCancel2 at 337 + 4 = 341.
    const gauge::MouseRect& parent = rows[first];
    const gauge::MouseRect& tip = rows[first + 1];
    const gauge::MouseRect& click = rows[first + 3];
    EXPECT_EQ(parent.type, gauge::MouseRectType::Parent);
    EXPECT_EQ(parent.x, k.x);
    EXPECT_EQ(parent.y, k.y);
    EXPECT_EQ(parent.width, k.w);
    EXPECT_EQ(parent.height, k.h);
    // Fixed texts are compared by content. For the others the row must hold the address of
    // TooltipBuffer itself, because the handlers rewrite that buffer and the host has to see the
    // new text.
    if (k.tooltip)
      EXPECT_STREQ(tip.tooltip, k.tooltip);
    else
      EXPECT_EQ(tip.tooltip, TooltipBuffer);
    EXPECT_EQ(click.type, gauge::MouseRectType::Child);
    EXPECT_EQ(click.cursor, 5);
    EXPECT_EQ(click.event_flags, k.mask);
    // Ties the sheet's table to the area lists: the row must call the same handler that the tests
    // above reached through Entry().
    EXPECT_EQ(click.callback, Entry(k.c).handler);
  }
}

}  // namespace
}  // namespace sheet2_controls_test
