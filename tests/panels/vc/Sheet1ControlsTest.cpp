// The eighteen controls of the first cockpit sheet as tables of (state
// before, event, state after, tooltip, click sound), and the sheet's mouse
// table.
#include "panels/vc/Sheet1Controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "blocks/AirdataSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "blocks/SoundSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/ModuleContext.h"
#include "host/cockpit/CockpitVariables.h"
#include "host/gauges/PanelServiceCalls.h"
#include "module/GaugeList.h"
#include "panels/vc/ClickHandlers.h"
#include "panels/vc/Sheet1Gauge.h"
#include "panels/vc/Sheet1MouseAreas.h"
#include "platform/gauge/PanelServices.h"

namespace {

// Short names for the events, to keep the case tables below readable.
constexpr uint32_t kLeft = gauge::MOUSE_LEFTSINGLE, kRight = gauge::MOUSE_RIGHTSINGLE,
                   kMiddle = gauge::MOUSE_MIDDLESINGLE, kUp = gauge::MOUSE_WHEEL_UP, kDown = gauge::MOUSE_WHEEL_DOWN,
                   kMove = gauge::MOUSE_MOVE, kLeftUp = gauge::MOUSE_LEFTRELEASE,
                   kRightUp = gauge::MOUSE_RIGHTRELEASE, kLeave = gauge::MOUSE_LEAVE;

// The values index VCSheet1ControlAreas() and follow the order of the controls in the mouse table,
// so a new control must be inserted at the same place in both.
enum Control {
  kCptSpeedBug, kFoSpeedBug, kCptQnh, kFoQnh, kCptMinimums, kFoMinimums, kCptBugSelect, kFoBugSelect, kStbyQnh,
  kStbyStd, kGear, kN3Valve, kPtu, kStbyPump, kStbyBrighter, kStbyDimmer, kPitotValve, kAltWiper,
};

struct KeyEvent {
  uint32_t id;
  int32_t parameter;
};
// The host service is called through a plain function pointer that can carry no fixture, so the
// events are recorded in a global that SetUp clears.
std::vector<KeyEvent> g_keys;
bool RecordKey(uint32_t id, int32_t parameter) {
  g_keys.push_back({id, parameter});
  return true;
}

// A hand-driven clock: time between two events passes only when a row adds to g_tick, which makes
// quick and slow turns repeatable.
uint32_t g_tick = 0;
uint32_t Tick() { return g_tick; }

// Public: the rows' steps reach the blocks through it.
class Sheet1ControlsTest : public ::testing::Test {
 public:
  void SetUp() override {
    saved_ = ModuleBlocks();
    // All block pointers are cleared before six are set, so a handler can reach no block other
    // than those of this fixture.
    ModuleBlocks() = {};
    ModuleBlocks().EFISdata_ = efis.get();
    ModuleBlocks().airData_ = air.get();
    ModuleBlocks().Hydraulical_ = hydraulics.get();
    ModuleBlocks().FlightControls_ = fc.get();
    ModuleBlocks().Antiice_ = antiice.get();
    ModuleBlocks().Sound_ = sound.get();
    // Only the key event slot is filled, with the recorder cast to the untyped pointer the table
    // stores. No simulator is needed to see what a handler sends.
    table_.slots[gauge::kTriggerKeyEvent] = reinterpret_cast<void*>(&RecordKey);
    SetPanelServiceTableOverride(&table_);
    g_keys.clear();
    // The counters live outside the fixture and keep their values between tests. The exact numbers
    // expected below hold only when each test starts from the initial counts.
    for (int i = 0; i < 6; ++i) MainPanelKnobCounters[i] = kMainPanelKnobInitialCounts[i];
    VCSheet1LatchHoldCountdown = 0;
    ResetTooltipBuffer();
    g_tick = 1000;
    SetPanelClock(Tick);
    // Forgets the last turn, so the first step of a test counts as slow whatever ran before it.
    ResetKnobAcceleration();
  }
  // The clock, the service table and the block pointers are taken away again here, because the
  // last two lead into this fixture, which is destroyed next.
  void TearDown() override {
    SetPanelClock(nullptr);
    ResetKnobAcceleration();
    SetPanelServiceTableOverride(nullptr);
    for (int i = 0; i < 6; ++i) MainPanelKnobCounters[i] = kMainPanelKnobInitialCounts[i];
    VCSheet1LatchHoldCountdown = 0;
    ResetTooltipBuffer();
    ModuleBlocks() = saved_;
  }

  // Runs a control's handler directly, without the mouse table's event mask, so a row can send an
  // event the host would filter out. Each handler must return false. The point is a copy, and it
  // matters to the QNH knobs, which treat their centre differently.
  static void Call(Control c, uint32_t flags, gauge::PixelPoint point = {0, 0}) {
    EXPECT_FALSE(VCSheet1ControlAreas()[c].handler(&point, flags));
  }
  // Reads the request without clearing it, so a click posted earlier in a test still shows. The
  // unary plus yields a plain value instead of a reference to the block's field; in the checks on
  // byte fields it also promotes to int, so that a failure prints a number and not a character.
  uint16_t Sound() const { return +sound->request_switch_sound; }
  // The click asked for since the last look, as id and position row (0, -1: none).
  std::pair<uint16_t, int> TakeSound() {
    // The id decides whether there was a click at all: with id 0 the loop does not run and the row
    // stays -1.
    const uint16_t id = Sound();
    int row = -1;
    for (int r = 0; r < kClickSoundPositionRows && id; ++r) {
      const sound3DPosType& p = ClickSoundPositions[r];
      const sound3DPosType q = sound->request_switch_pos;
      // A row of ClickSoundPositions that is all zero is never matched, since a request without a
      // position would otherwise seem to come from it.
      if (p.x == q.x && p.y == q.y && p.z == q.z && (p.x || p.y || p.z)) row = r;
    }
    // Clearing the request makes the next call report only clicks posted after this one.
    sound->request_switch_sound = 0;
    sound->request_switch_pos = {};
    return {id, id ? row : -1};
  }

  // The blocks are allocated with each fixture object, and GoogleTest builds a new one per test,
  // so no state written by one test reaches the next.
  std::unique_ptr<EFISSystemData> efis = std::make_unique<EFISSystemData>();
  std::unique_ptr<AirdataSystemData> air = std::make_unique<AirdataSystemData>();
  std::unique_ptr<HydraulicalSystemData> hydraulics = std::make_unique<HydraulicalSystemData>();
  std::unique_ptr<FlightControlsSystemData> fc = std::make_unique<FlightControlsSystemData>();
  std::unique_ptr<AntiiceSystemData> antiice = std::make_unique<AntiiceSystemData>();
  std::unique_ptr<SoundSystemData> sound = std::make_unique<SoundSystemData>();

 private:
  ModuleBlockPointers saved_{};
  gauge::PanelServiceTable table_{};
};

using T = Sheet1ControlsTest;

// One event on one control: the state it meets, what it leaves, the tooltip
// (null: TooltipBuffer untouched) and the click (id 0: none).
struct Row {
  // Shown by SCOPED_TRACE when a check in the row fails.
  const char* what;
  Control control;
  uint32_t flags;
  gauge::PixelPoint point;
  // Either step may be null. Without a before step the event meets whatever the previous row left.
  std::function<void(T&)> before;
  std::function<void(T&)> after;
  const char* tooltip;
  uint16_t sound;
  // In the tables below the captain's controls click at row 17, the standby ones at 18 and the
  // first officer's at 19. It is compared only when a sound is expected.
  int sound_row;
};

// The rows run in order on the same blocks, counters and clock, and nothing is reset between them
// except the tooltip and the click. Moving or removing a row therefore changes what the later ones
// must expect.
void RunRows(T& t, const std::vector<Row>& rows) {
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The reset leaves the text KVZ27 in the buffer, which is how a handler that writes no tooltip
    // is told from one that does.
    ResetTooltipBuffer();
    // Throws away a click left over from before the row, which would otherwise be counted as its
    // own.
    t.TakeSound();
    if (r.before) r.before(t);
    T::Call(r.control, r.flags, r.point);
    if (r.after) r.after(t);
    EXPECT_STREQ(TooltipBuffer, r.tooltip ? r.tooltip : "KVZ27");
    const auto [id, row] = t.TakeSound();
    EXPECT_EQ(id, r.sound);
    if (r.sound) {
      EXPECT_EQ(row, r.sound_row);
    }
  }
}

uint16_t Counter(MainPanelKnob k) { return MainPanelKnobCounters[k]; }

// Selector values 0 and 1 name V1 and Vr, 3 and 4 the two reference bugs, and 255 none of them.
// The bug's name and speed appear only while the select timer of that side is above 0; otherwise
// the knob's own name is shown.
TEST_F(Sheet1ControlsTest, SpeedBugKnobsStepTheirDeltaAndCounterAndNameTheSelectedBug) {
  efis->bugs.debug_IAS_V1_bug = 104;
  efis->bugs.debug_IAS_VR_bug = 108;
  efis->bugs.debug_IAS_V2_bug = 112;
  efis->bugs.ref_bug_L_1_kts = 130;
  efis->bugs.ref_bug_R_2_kts = 160;
  RunRows(*this, {
      {"left press steps down", kCptSpeedBug, kLeft, {}, nullptr,
       [](T& t) {
         // The delta moves by 1 for each event but the counter by 5, as the next row shows: 32762
         // goes to 32767.
         EXPECT_EQ(t.efis->speed_bugs_L_delta, -1);
         EXPECT_EQ(Counter(kCptSpeedBugKnob), 32762);
       },
       "CPT SPEED BUGS KNOB", 5, 17},
      {"wheel up steps up, steps add up until taken", kCptSpeedBug, kUp, {}, nullptr,
       [](T& t) {
         EXPECT_EQ(t.efis->speed_bugs_L_delta, 0);
         EXPECT_EQ(Counter(kCptSpeedBugKnob), 32767);
       },
       "CPT SPEED BUGS KNOB", 5, 17},
      {"a selected bug replaces the name while its timer runs", kCptSpeedBug, kDown, {},
       [](T& t) {
         // Nothing counts the timer down in this test, so 40 stays in force for the following rows
         // until one sets it to 0.
         t.efis->bugs.speedBugSelectTimer_L = 40;
         t.efis->bugs.speed_bug_selector_L = 1;
       },
       nullptr, "Vr: 108 kts", 5, 17},
      {"reference bug 1", kCptSpeedBug, kMove, {}, [](T& t) { t.efis->bugs.speed_bug_selector_L = 3; },
       [](T& t) { EXPECT_EQ(t.efis->speed_bugs_L_delta, -1) << "a move steps nothing"; }, "CPT #1: 130 kts", 0, 0},
      {"no selection index: the name", kCptSpeedBug, kMove, {}, [](T& t) { t.efis->bugs.speed_bug_selector_L = 255; },
       nullptr, "CPT SPEED BUGS KNOB", 0, 0},
      {"timer at 0: the name whatever is selected", kCptSpeedBug, kMove, {},
       [](T& t) {
         // Selector 0 would name V1, so the plain name proves that the timer is looked at first.
         t.efis->bugs.speed_bug_selector_L = 0;
         t.efis->bugs.speedBugSelectTimer_L = 0;
       },
       nullptr, "CPT SPEED BUGS KNOB", 0, 0},
      {"first officer, right press", kFoSpeedBug, kRight, {},
       [](T& t) {
         // A timer of 1 is enough to show the bug: the limit is 0, not some minimum time.
         t.efis->bugs.speedBugSelectTimer_R = 1;
         t.efis->bugs.speed_bug_selector_R = 4;
       },
       [](T& t) {
         // The right press goes up where a left press goes down. The captain's counter is still at
         // the 32762 his last wheel step left, so the two knobs share nothing.
         EXPECT_EQ(t.efis->speed_bugs_R_delta, 1);
         EXPECT_EQ(Counter(kFoSpeedBugKnob), 32774);
         EXPECT_EQ(Counter(kCptSpeedBugKnob), 32762);
       },
       "FO #2: 160 kts", 5, 19},
      {"V1 and V2", kFoSpeedBug, kMove, {}, [](T& t) { t.efis->bugs.speed_bug_selector_R = 0; }, nullptr,
       "V1: 104 kts", 0, 0},
      {"the delta byte stops at its end", kFoSpeedBug, kUp, {}, [](T& t) { t.efis->speed_bugs_R_delta = 127; },
       [](T& t) { EXPECT_EQ(t.efis->speed_bugs_R_delta, 127); }, "V1: 104 kts", 5, 19},
  });
}

// The knob has a centre that reaches from (3, 4) to (5, 8), both included, while (6, 5) is already
// outside. A left or right press inside it asks for STD and one outside turns the knob; a middle
// press asks for STD anywhere, and the wheel turns anywhere.
TEST_F(Sheet1ControlsTest, QnhKnobsTurnOnTheWheelAndTheSidesAndSelectStdInTheCentre) {
  // The fractions show how the tooltip is built: hPa is cut to 1013, while inHg comes from the
  // full 1013.9 and reads 29.94. From the cut value it would read 29.91.
  air->ADC[0].outputs.barometric_correction = 1013.9;
  air->ADC[1].outputs.barometric_correction = 998.6;
  const char* kCpt = "CPT QNH: 1013 HPA, 29.94 inHg. Middle mouse button to set STD";
  RunRows(*this, {
      {"wheel down: delta and counter only, no tooltip, no click", kCptQnh, kDown, {}, nullptr,
       [](T& t) {
         // The wheel still steps both values, -1 on the delta and -5 on the counter, though it
         // leaves no sign for the user.
         EXPECT_EQ(t.air->ADC[0].controls.barometricCorrectionRotaryDelta, -1);
         EXPECT_EQ(Counter(kCptQnhKnob), 32754);
       },
       nullptr, 0, 0},
      {"wheel up", kCptQnh, kUp, {4, 5}, nullptr,
       [](T& t) {
         EXPECT_EQ(t.air->ADC[0].controls.barometricCorrectionRotaryDelta, 0);
         EXPECT_EQ(+t.air->ADC[0].controls.barometricCorrectionSTDPush, 0) << "the wheel on the centre turns";
       },
       nullptr, 0, 0},
      {"a middle press asks for STD and ends", kCptQnh, kMiddle, {0, 0}, nullptr,
       [](T& t) { EXPECT_EQ(+t.air->ADC[0].controls.barometricCorrectionSTDPush, 1); }, nullptr, 0, 0},
      {"a left press at the centre asks for STD", kFoQnh, kLeft, {3, 4}, nullptr,
       [](T& t) {
         // The press is used up by STD: the delta stays 0, and the last row finds this knob's
         // counter unmoved after two presses in the centre.
         EXPECT_EQ(+t.air->ADC[1].controls.barometricCorrectionSTDPush, 1);
         EXPECT_EQ(t.air->ADC[1].controls.barometricCorrectionRotaryDelta, 0);
       },
       nullptr, 0, 0},
      {"the centre's far corner", kFoQnh, kRight, {5, 8},
       [](T& t) { t.air->ADC[1].controls.barometricCorrectionSTDPush = 0; },
       [](T& t) { EXPECT_EQ(+t.air->ADC[1].controls.barometricCorrectionSTDPush, 1); }, nullptr, 0, 0},
      {"a left press off the centre steps down", kCptQnh, kLeft, {0, 0},
       [](T& t) { t.air->ADC[0].controls.barometricCorrectionSTDPush = 0; },
       [](T& t) {
         // The before step took back the STD request of the earlier middle press, so the 0 checked
         // next shows that this press did not raise it again.
         EXPECT_EQ(t.air->ADC[0].controls.barometricCorrectionRotaryDelta, -1);
         EXPECT_EQ(+t.air->ADC[0].controls.barometricCorrectionSTDPush, 0);
         EXPECT_EQ(Counter(kCptQnhKnob), 32754);
       },
       kCpt, 5, 17},
      {"just outside the centre (x 6)", kCptQnh, kRight, {6, 5}, nullptr,
       [](T& t) { EXPECT_EQ(t.air->ADC[0].controls.barometricCorrectionRotaryDelta, 0); }, kCpt, 5, 17},
      {"a move rebuilds the tooltip only", kFoQnh, kMove, {3, 4}, nullptr,
       [](T&) { EXPECT_EQ(Counter(kFoQnhKnob), 32779); },
       "FO QNH: 998 HPA, 29.49 inHg. Middle mouse button to set STD", 0, 0},
  });
}

// A turn is quick when it comes less than 5 ticks after the last one: 4 ticks later steps by 5, 5
// ticks later by 1. The captain's delta thus runs -1, -6, -5. Only the DH mode speeds up; the MDA
// mode steps by 1 at any pace.
TEST_F(Sheet1ControlsTest, MinimumsKnobsStepByOneInMdaAndByFiveWhenTurnedFastInDh) {
  efis->bugs.dh_L = 200;
  efis->bugs.mda_R = 560;
  RunRows(*this, {
      {"DH, a slow turn: 1", kCptMinimums, kDown, {}, nullptr,
       [](T& t) {
         // The counter ignores the pace. It loses 5 here and 5 on the quick turn, then gains 5,
         // which is why the middle press row finds 32748 again.
         EXPECT_EQ(t.efis->dh_mda_L_delta, -1);
         EXPECT_EQ(Counter(kCptDhKnob), 32748);
       },
       "DH: 200 ft", 5, 17},
      {"DH, a quick turn: 5", kCptMinimums, kLeft, {}, [](T&) { g_tick += 4; },
       [](T& t) { EXPECT_EQ(t.efis->dh_mda_L_delta, -6); }, "DH: 200 ft", 5, 17},
      {"DH, 5 ticks later is slow again", kCptMinimums, kUp, {}, [](T&) { g_tick += 5; },
       [](T& t) { EXPECT_EQ(t.efis->dh_mda_L_delta, -5); }, "DH: 200 ft", 5, 17},
      {"a middle press changes nothing", kCptMinimums, kMiddle, {}, nullptr,
       [](T& t) {
         // A middle press still shows the tooltip and clicks, as any press does here; only the
         // step is left out.
         EXPECT_EQ(t.efis->dh_mda_L_delta, -5);
         EXPECT_EQ(Counter(kCptDhKnob), 32748);
       },
       "DH: 200 ft", 5, 17},
      {"MDA, a quick turn still 1", kFoMinimums, kRight, {},
       [](T& t) {
         // Mode 1 selects MDA for this side alone, and the captain's knob goes on in DH in the
         // next row.
         t.efis->minimumsMode_R = 1;
         g_tick += 1;
       },
       [](T& t) {
         EXPECT_EQ(t.efis->dh_mda_R_delta, 1);
         EXPECT_EQ(Counter(kFoDhKnob), 32747);
       },
       "MDA: 560 ft", 5, 19},
      {"the delta at its limit", kCptMinimums, kUp, {},
       [](T& t) {
         // One tick on, the turn is quick: 125 + 5 would be 130, which a signed byte cannot hold,
         // so it stops at 127. A slow step would have given 126.
         t.efis->dh_mda_L_delta = 125;
         g_tick += 1;
       },
       [](T& t) { EXPECT_EQ(t.efis->dh_mda_L_delta, 127); }, "DH: 200 ft", 5, 17},
      {"a move: no step, no click", kFoMinimums, kMove, {}, nullptr,
       [](T& t) { EXPECT_EQ(t.efis->dh_mda_R_delta, 1); }, "MDA: 560 ft", 0, 0},
  });
}

// The standby setting is kept within 740 and 1100 on every event of its knob, moves included, so a
// value out of range is corrected without a turn. The STD button answers a left press and the
// wheel but not a right press.
TEST_F(Sheet1ControlsTest, BugSelectStandbyQnhAndStdButton) {
  efis->STBY_QNH = 1013.25f;
  // The NaN row guards a special case: every comparison with NaN is false, so a plain limit check
  // would let it through and each further step would keep it. The limits and 1013.25 are exact in
  // a float and are compared with EXPECT_EQ; stepped values get EXPECT_FLOAT_EQ, because the
  // rounding may differ.
  RunRows(*this, {
      {"captain's bug select", kCptBugSelect, kLeft, {}, nullptr,
       [](T& t) { EXPECT_EQ(+t.efis->bug_selector_knob_L_pressed, 1); }, nullptr, 3, 17},
      {"first officer's", kFoBugSelect, kLeft, {}, nullptr,
       [](T& t) { EXPECT_EQ(+t.efis->bug_selector_knob_R_pressed, 1); }, nullptr, 3, 19},
      {"standby QNH down", kStbyQnh, kDown, {}, nullptr,
       [](T& t) { EXPECT_FLOAT_EQ(+t.efis->STBY_QNH, static_cast<float>(1013.25 - kStbyQnhStep_hpa)); },
       "STBY QNH: 1012 HPA, 29.91 inHg.", 3, 18},
      {"from 740.2 one decrement gives 740", kStbyQnh, kLeft, {}, [](T& t) { t.efis->STBY_QNH = 740.2f; },
       [](T& t) { EXPECT_EQ(+t.efis->STBY_QNH, 740.0f); }, "STBY QNH: 740 HPA, 21.85 inHg.", 3, 18},
      {"and stays there", kStbyQnh, kDown, {}, nullptr, [](T& t) { EXPECT_EQ(+t.efis->STBY_QNH, 740.0f); },
       "STBY QNH: 740 HPA, 21.85 inHg.", 3, 18},
      {"the top stays at 1100", kStbyQnh, kRight, {}, [](T& t) { t.efis->STBY_QNH = 1099.9f; },
       [](T& t) { EXPECT_EQ(+t.efis->STBY_QNH, 1100.0f); }, "STBY QNH: 1100 HPA, 32.48 inHg.", 3, 18},
      {"the limits hold on a move too", kStbyQnh, kMove, {}, [](T& t) { t.efis->STBY_QNH = 1200.0f; },
       [](T& t) { EXPECT_EQ(+t.efis->STBY_QNH, 1100.0f); }, "STBY QNH: 1100 HPA, 32.48 inHg.", 0, 0},
      {"a setting that is not a number steps from STD", kStbyQnh, kUp, {},
       [](T& t) { t.efis->STBY_QNH = std::nanf(""); },
       [](T& t) { EXPECT_FLOAT_EQ(+t.efis->STBY_QNH, static_cast<float>(1013.25 + kStbyQnhStep_hpa)); },
       "STBY QNH: 1013 HPA, 29.93 inHg.", 3, 18},
      {"the STD button sets 1013.25, not 1013", kStbyStd, kLeft, {}, nullptr,
       [](T& t) { EXPECT_EQ(+t.efis->STBY_QNH, 1013.25f); }, nullptr, 0, 0},
      {"so does its wheel", kStbyStd, kDown, {}, [](T& t) { t.efis->STBY_QNH = 990.0f; },
       [](T& t) { EXPECT_EQ(+t.efis->STBY_QNH, 1013.25f); }, nullptr, 0, 0},
      {"but not a right press", kStbyStd, kRight, {}, [](T& t) { t.efis->STBY_QNH = 990.0f; },
       [](T& t) { EXPECT_EQ(+t.efis->STBY_QNH, 990.0f); }, nullptr, 0, 0},
  });
}

// The handler only sends an event and leaves the handle's sensor as it is. The tooltip is built
// from that sensor, so it shows the position before the host has acted.
TEST_F(Sheet1ControlsTest, TheGearHandleAsksTheHostBothWaysAndShowsTheHandleAsItWas) {
  RunRows(*this, {
      {"handle down: the event sent with the handle down", kGear, kLeft, {},
       [](T& t) { t.fc->sensors.GearHandlePos = 1; }, nullptr, "GEAR HANDLE DOWN", 0, 0},
      {"handle up", kGear, kUp, {}, [](T& t) { t.fc->sensors.GearHandlePos = 0; }, nullptr, "GEAR HANDLE UP", 0, 0},
      {"a move only shows it", kGear, kMove, {}, nullptr, nullptr, "GEAR HANDLE UP", 0, 0},
  });
  // Two events from three rows: the move sent none. The size is asserted because the lines below
  // index the list.
  ASSERT_EQ(g_keys.size(), 2u);
  EXPECT_EQ(g_keys[0].id, 0x1021Fu);
  // The parameter is 1 for both events, so the direction is told by the id alone.
  EXPECT_EQ(g_keys[0].parameter, 1);
  EXPECT_EQ(g_keys[1].id, 0x10220u);
  EXPECT_EQ(g_keys[1].parameter, 1);
}

TEST_F(Sheet1ControlsTest, TheTwoPositionSwitchesToggleOnAClickAndShowTheirState) {
  // The byte points straight into the fixture's block, which lets one loop serve switches of two
  // different blocks. The on text belongs to a non-zero byte, which for the pitot static valve
  // reads CLOSED.
  struct Switch {
    Control control;
    uint8_t* byte;
    const char* on;
    const char* off;
  };
  const Switch switches[] = {
      {kN3Valve, &hydraulics->controls_.n3_isol_vlv_open_switch, "N3 HYDR ISOLATION VALVE SWITCH ON",
       "N3 HYDR ISOLATION VALVE SWITCH OFF"},
      {kPtu, &hydraulics->controls_.ptu_switch, "PTU SWITCH ON", "PTU SWITCH OFF"},
      {kStbyPump, &hydraulics->controls_.stby_hyd_switch, "STBY HYDRAULIC PUMP SWITCH ON",
       "STBY HYDRAULIC PUMP SWITCH OFF"},
      {kPitotValve, &air->controls_pitotStaticIsolationValveSwitch, "PITOT STATIC VALVE CLOSED",
       "PITOT STATIC VALVE OPEN"},
  };
  for (const Switch& s : switches) {
    struct Step {
      uint32_t flags;
      uint8_t after;
    };
    // From 0 the byte goes 1, 1, 0, 1, 0. Wheel down and wheel up both toggle, so the direction of
    // the wheel has no meaning, and the move only rewrites the tooltip.
    for (const Step step : {Step{kLeft, 1}, Step{kMove, 1}, Step{kDown, 0}, Step{kUp, 1}, Step{kLeft, 0}}) {
      Call(s.control, step.flags);
      EXPECT_EQ(+*s.byte, +step.after) << s.on << " flags " << std::hex << step.flags;
      EXPECT_STREQ(TooltipBuffer, step.after ? s.on : s.off);
    }
    *s.byte = 2;  // any non-zero byte is on, and a click turns it off
    Call(s.control, kMove);
    EXPECT_STREQ(TooltipBuffer, s.on);
    Call(s.control, kLeft);
    EXPECT_EQ(+*s.byte, 0);
  }
  // Sound() does not clear the request, so this one look covers every click of the loop.
  EXPECT_EQ(Sound(), 0) << "the switches post no click";
}

// Both buttons write the same byte, 1 for brighter and 2 for dimmer, and 0 ends the request.
// Leaving the area must end it as well, since a release outside would not reach the handler and
// the brightness would go on changing.
TEST_F(Sheet1ControlsTest, StandbyBrightnessButtonsAreHeldFromPressToReleaseOrLeave) {
  RunRows(*this, {
      {"brighter pressed", kStbyBrighter, kLeft, {}, nullptr,
       [](T& t) { EXPECT_EQ(+t.efis->STBY_brightness_button, 1); }, nullptr, 0, 0},
      {"a move keeps it", kStbyBrighter, kMove, {}, nullptr,
       [](T& t) { EXPECT_EQ(+t.efis->STBY_brightness_button, 1); }, nullptr, 0, 0},
      {"released", kStbyBrighter, kLeftUp, {}, nullptr, [](T& t) { EXPECT_EQ(+t.efis->STBY_brightness_button, 0); },
       nullptr, 0, 0},
      {"dimmer pressed", kStbyDimmer, kLeft, {}, nullptr, [](T& t) { EXPECT_EQ(+t.efis->STBY_brightness_button, 2); },
       nullptr, 0, 0},
      {"the pointer leaves", kStbyDimmer, kLeave, {}, nullptr,
       [](T& t) { EXPECT_EQ(+t.efis->STBY_brightness_button, 0); }, nullptr, 0, 0},
  });
}

// The press turns the wiper on and starts a countdown of 32. What the release does depends on the
// steps left: with some left the click latches, with none left the wiper goes off.
TEST_F(Sheet1ControlsTest, TheAlternateWiperLatchesAQuickClickAndLetsGoOfOneHeldPastItsCountdown) {
  uint8_t& wiper = antiice->controls.alt_Wiper_sw;
  Call(kAltWiper, kLeft);
  EXPECT_EQ(+wiper, 1);
  EXPECT_EQ(+VCSheet1LatchHoldCountdown, 32);
  EXPECT_STREQ(TooltipBuffer, "ALTERNATE WIPER: ON");
  // Five steps leave 27 of the 32, so the release comes in time to latch.
  for (int i = 0; i < 5; ++i) CountDownLatchHold(VCSheet1LatchHoldCountdown);
  Call(kAltWiper, kLeftUp);
  EXPECT_EQ(+wiper, 1) << "released within 32 steps: latched";
  // The right button works like the left one. This click is just as quick, but it meets a wiper
  // that is already on and so ends with it off.
  Call(kAltWiper, kRight);
  Call(kAltWiper, kRightUp);
  EXPECT_EQ(+wiper, 0) << "the second click unlatches";
  EXPECT_STREQ(TooltipBuffer, "ALTERNATE WIPER: OFF");
  Call(kAltWiper, kLeft);
  // Exactly 32 steps bring the countdown to 0, the shortest hold that no longer latches.
  for (int i = 0; i < 32; ++i) CountDownLatchHold(VCSheet1LatchHoldCountdown);
  // Unlike the brightness buttons, this switch does not let go when the pointer leaves; it waits
  // for the release.
  Call(kAltWiper, kLeave);
  EXPECT_EQ(+wiper, 1) << "a leave only rebuilds the tooltip";
  Call(kAltWiper, kLeftUp);
  EXPECT_EQ(+wiper, 0) << "held past the countdown: off at the release";
  Call(kAltWiper, kUp);
  EXPECT_EQ(+wiper, 0) << "no wheel toggle";
  EXPECT_EQ(Sound(), 0);
}

// The fixture's sound block still exists but is no longer registered. The handler must pass over
// the missing pointer, do its step and write nothing to the old block.
TEST_F(Sheet1ControlsTest, WithoutTheSoundBlockTheControlsStillAct) {
  ModuleBlocks().Sound_ = nullptr;
  Call(kCptSpeedBug, kLeft);
  EXPECT_EQ(efis->speed_bugs_L_delta, -1);
  EXPECT_EQ(Sound(), 0);
}

// The 75 rows are the outer parent, four rows for each of 18 controls and two closing rows: 1 + 72
// + 2.
TEST(Sheet1MouseAreas, SeventyFiveRowsOfEighteenControlsWithTheirMasksAndTooltips) {
  ASSERT_EQ(VCSheet1MouseAreaRowCount(), 75u);
  const gauge::MouseRect* t = VCSheet1MouseAreaTable;
  EXPECT_EQ(VC_sheet1_gauges.mouse_rect, t);
  bool is_linked = false;
  // The list ends with a null pointer. Comparing addresses, not names, shows that it is this very
  // header that is linked.
  for (gauge::GaugeHeader** g = LinkedGaugeHeaders(); *g; ++g) is_linked |= *g == &VC_sheet1_gauges;
  EXPECT_TRUE(is_linked) << "the module exports the sheet's own header";
  using Type = gauge::MouseRectType;
  EXPECT_EQ(t[0].type, Type::Parent);
  EXPECT_EQ(t[0].width, 0);
  EXPECT_EQ(t[73].type, Type::EndParent);
  EXPECT_EQ(t[74].type, Type::End);
  struct Expected {
    int32_t x, y, width, height;
    uint32_t mask;
    const char* text;  // null: TooltipBuffer
  };
  // In the order of the Control values. The QNH and minimums knobs have one mask bit more than the
  // speed bug knobs: 0xE0606000 against 0xA0606000.
  const Expected controls[18] = {
      {820, 575, 9, 13, 0xA0606000, nullptr},  {850, 575, 9, 13, 0xA0606000, nullptr},
      {830, 575, 9, 13, 0xE0606000, nullptr},  {860, 575, 9, 13, 0xE0606000, nullptr},
      {840, 575, 9, 13, 0xE0606000, nullptr},  {870, 575, 9, 13, 0xE0606000, nullptr},
      {475, 951, 34, 23, 0x20000000, "CPT SIDE BUG SELECT"},
      {477, 975, 33, 25, 0x20000000, "FO SIDE BUG SELECT"},
      {870, 561, 9, 13, 0xA0606000, nullptr},
      {772, 443, 32, 13, 0xA0406000, "STBY QNH STD"},
      {753, 940, 70, 80, 0x20406000, nullptr}, {976, 542, 32, 31, 0x20406000, nullptr},
      {932, 542, 32, 31, 0x20406000, nullptr}, {888, 542, 32, 31, 0x20406000, nullptr},
      {806, 396, 12, 32, 0x20420800, "STBY INSTRUMENT BRIGHTNESS +"},
      {807, 431, 12, 32, 0x20420800, "STBY INSTRUMENT BRIGHTNESS -"},
      {983, 976, 39, 40, 0x20406000, nullptr}, {869, 546, 11, 12, 0xA04A0800, nullptr},
  };
  int live = 0;
  for (int c = 0; c < 18; ++c) {
    // Control c starts at row 1 + 4c, so the last one, 17, takes rows 69 to 72, just before the
    // closing rows 73 and 74.
    const gauge::MouseRect* r = t + 1 + 4 * c;
    const Expected& e = controls[c];
    SCOPED_TRACE(c);
    EXPECT_EQ(r[0].type, Type::Parent);
    EXPECT_EQ(r[1].type, Type::Tooltip);
    EXPECT_EQ(r[2].type, Type::EndParent);
    EXPECT_EQ(r[3].type, Type::Child);
    // The tooltip's parent and the click area must cover the same rectangle, or part of the
    // control would show a text without taking clicks.
    for (const gauge::MouseRect* box : {&r[0], &r[3]}) {
      EXPECT_EQ(box->x, e.x);
      EXPECT_EQ(box->y, e.y);
      EXPECT_EQ(box->width, e.width);
      EXPECT_EQ(box->height, e.height);
    }
    EXPECT_EQ(r[3].event_flags, e.mask);
    EXPECT_EQ(r[3].cursor, 5);
    EXPECT_NE(r[3].callback, nullptr);
    if (e.text) {
      EXPECT_STREQ(r[1].tooltip, e.text);
    } else {
      // The address is compared here, not the text: the row must point at the shared buffer so
      // that it shows whatever a handler writes there later.
      EXPECT_EQ(r[1].tooltip, TooltipBuffer);
      ++live;
    }
  }
  // Five controls have a fixed text, the two bug selects, the STD button and the two brightness
  // buttons, which leaves 13 of 18.
  EXPECT_EQ(live, 13);
}

}  // namespace
