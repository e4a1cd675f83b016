// The third cockpit sheet's test switches, trims and HGS keys as tables of
// (event, state before, state after, tooltip, click), the key events the
// aileron trim sends, and where their rows sit in the sheet's mouse table.
#include "panels/vc/Sheet3TestTrimHgs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "blocks/AirdataSystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StallSystemData.h"
#include "framework/ModuleContext.h"
#include "host/cockpit/CockpitVariables.h"
#include "host/gauges/PanelServiceCalls.h"
#include "panels/vc/ClickHandlers.h"
#include "panels/vc/Sheet3MouseAreas.h"
#include "platform/gauge/Gauge.h"
#include "platform/gauge/PanelServices.h"
#include "tests/panels/vc/ClickRowTable.h"
#include "tests/panels/vc/ClickSoundProbe.h"

namespace sheet3_test_trim_hgs_test {
namespace {

// The rows join some of these bits with |, so that one handler call carries two events and the
// table pins down which of the two the handler lets win.
constexpr uint32_t kLeft = gauge::MOUSE_LEFTSINGLE, kRight = gauge::MOUSE_RIGHTSINGLE, kMove = gauge::MOUSE_MOVE,
                   kLeftUp = gauge::MOUSE_LEFTRELEASE, kRightUp = gauge::MOUSE_RIGHTRELEASE,
                   kLeave = gauge::MOUSE_LEAVE;

// Key events as (id, value) in the order they were sent. The list is global because the service
// slot holds a plain function address, which has no room for a pointer to the fixture.
std::vector<std::pair<uint32_t, int32_t>> g_keys;
// Takes the place of the panel service that triggers key events. Its signature has to match the
// type the caller gives the slot, since the slot stores a void* and the compiler can't check the
// two against each other.
bool RecordKey(uint32_t id, int32_t value) {
  g_keys.emplace_back(id, value);
  return true;
}

// Owns a fresh set of data blocks for each test and points the module's global block pointers at
// them. Handlers under test reach their state through those globals, so a test sets and reads the
// same objects through the members here.
class Sheet3TestTrimHgsTest : public ::testing::Test {
 public:
  void SetUp() override {
    saved_ = ModuleBlocks();
    // Clearing all pointers first leaves null any block this fixture doesn't supply, so no test
    // depends on what an earlier one left in the globals.
    ModuleBlocks() = {};
    ModuleBlocks().PSEU_ = pseu.get();
    ModuleBlocks().airData_ = air_data.get();
    ModuleBlocks().Stall_ = stall.get();
    ModuleBlocks().PCU_ = pcu.get();
    ModuleBlocks().FlightControls_ = fc.get();
    ModuleBlocks().Fire_ = fire.get();
    ModuleBlocks().HGS_ = hgs.get();
    ModuleBlocks().Sound_ = sound.get();
    // This is the one slot the fixture fills. The rest of table_ is value-initialised, so its
    // other entries stay null.
    table_.slots[gauge::kTriggerKeyEvent] = reinterpret_cast<void*>(&RecordKey);
    SetPanelServiceTableOverride(&table_);
    g_keys.clear();
    Reset();
  }
  // The override goes first because it points at table_, a member that dies with the fixture. The
  // block pointers are put back for the same reason: the unique_ptr members free their blocks once
  // the test ends.
  void TearDown() override {
    SetPanelServiceTableOverride(nullptr);
    Reset();
    ModuleBlocks() = saved_;
  }
  // The knob and switch states and the tooltip text are globals that outlive the fixture. They are
  // reset before and after each test, so a knob left at step 2 can't change the first row of the
  // next test.
  static void Reset() {
    RudderTrimKnobState = 0;
    RudderTrimKnobReleased = 0;
    AileronTrimSwitchState = 0;
    ResetTooltipBuffer();
  }
  // Gives the row runner the click a handler left in this fixture's own sound block, as a pair to
  // compare with the last two numbers of a row.
  std::pair<uint16_t, int> TakeSound() { return panel_test::TakeClickSound(*sound); }

  std::unique_ptr<PSEUSystemData> pseu = std::make_unique<PSEUSystemData>();
  std::unique_ptr<AirdataSystemData> air_data = std::make_unique<AirdataSystemData>();
  std::unique_ptr<StallSystemData> stall = std::make_unique<StallSystemData>();
  std::unique_ptr<PCUSystemData> pcu = std::make_unique<PCUSystemData>();
  std::unique_ptr<FlightControlsSystemData> fc = std::make_unique<FlightControlsSystemData>();
  std::unique_ptr<FireSystemData> fire = std::make_unique<FireSystemData>();
  std::unique_ptr<HGSSystemData> hgs = std::make_unique<HGSSystemData>();
  std::unique_ptr<SoundSystemData> sound = std::make_unique<SoundSystemData>();

 private:
  // The global pointers as they were before SetUp, copied whole so that TearDown can restore them
  // in one assignment.
  ModuleBlockPointers saved_{};
  gauge::PanelServiceTable table_{};
};

using T = Sheet3TestTrimHgsTest;

using Row = panel_test::ClickRow<T>;
// Rows run in order on one fixture and nothing is reset between them. A row whose "before" is
// nullptr therefore starts from the state the row above it left, and moving or removing a row can
// change what the next ones prove.
void RunRows(T& t, const std::vector<Row>& rows) { panel_test::RunClickRows(t, rows); }

// These macros build lambdas without captures, so v has to be a constant or a global, not a local
// variable of the test. The path is written as seen from the fixture: pseu->x becomes t.pseu->x.
#define SET_BYTE(path, v) [](T& t) { t.path = v; }
// The unary plus promotes a uint8_t to int, so that a failure prints 2 and not the character with
// code 2.
#define EXPECT_BYTE(path, v) [](T& t) { EXPECT_EQ(+t.path, v); }
#define SET_STATE(name, v) [](T&) { name = v; }

// The values are indexes into TestSwitchAreas(), so their order must stay that of the areas. The
// layout test at the end walks the same six areas in the same order.
enum TestSwitch { kToWarn, kAdc, kStall, kOsg, kGearHorn, kAftBaggage };
gauge::MouseCallback Switch(TestSwitch s) { return TestSwitchAreas()[s].handler; }
// Rudder is area 0 and aileron area 1, the order in which the layout test expects their rows in
// the sheet's table.
gauge::MouseCallback RudderTrim() { return TrimSwitchAreas()[0].handler; }
gauge::MouseCallback AileronTrim() { return TrimSwitchAreas()[1].handler; }

TEST_F(Sheet3TestTrimHgsTest, TestSwitchesHoldTheirTestPositionOnlyWhileAButtonIsDown) {
  const auto to = Switch(kToWarn), adc = Switch(kAdc), stall = Switch(kStall), osg = Switch(kOsg),
             horn = Switch(kGearHorn), aft = Switch(kAftBaggage);
  // The switch values run on from row to row. ADC goes 2 on the right press, stays 2 on the move,
  // drops to 0 on the release and becomes 1 on the left press. Where a row would expect the value
  // already there, it first sets 0, as the T/O right press does. Combined events show that the
  // handlers differ: a press with its release leaves the gear horn at 1 but the aft baggage switch
  // at 0. Either button's release ends a test, whichever button began it.
  RunRows(*this, {
      {"T/O warning: left press", to, kLeft, nullptr, EXPECT_BYTE(pseu->controls.to_warn_switch, 1),
       "T/O WARNING TEST: ON", 1, 6},
      {"T/O warning: the right press has the same one position", to, kRight,
       SET_BYTE(pseu->controls.to_warn_switch, 0), EXPECT_BYTE(pseu->controls.to_warn_switch, 1),
       "T/O WARNING TEST: ON", 1, 6},
      {"T/O warning: the release", to, kRightUp, nullptr, EXPECT_BYTE(pseu->controls.to_warn_switch, 0), "T/O WARNING",
       1, 6},
      {"ADC: right press tests ADC 2", adc, kRight, nullptr,
       EXPECT_BYTE(air_data->controls_Operational_Test_Switch, 2), "ADC TEST #2", 1, 6},
      {"ADC: a move only shows", adc, kMove, nullptr, EXPECT_BYTE(air_data->controls_Operational_Test_Switch, 2),
       "ADC TEST #2"},
      {"ADC: released", adc, kRightUp, nullptr, EXPECT_BYTE(air_data->controls_Operational_Test_Switch, 0), "ADC TEST",
       1, 6},
      {"ADC: left press tests ADC 1", adc, kLeft, nullptr, EXPECT_BYTE(air_data->controls_Operational_Test_Switch, 1),
       "ADC TEST #1", 1, 6},
      {"stall: right press", stall, kRight, nullptr, EXPECT_BYTE(stall->STALL_computer_TEST_switch, 2),
       "STALL WARNING TEST #2", 1, 6},
      {"stall: left release ends either test", stall, kLeftUp, nullptr,
       EXPECT_BYTE(stall->STALL_computer_TEST_switch, 0), "STALL WARNING TEST", 1, 6},
      {"overspeed governor: right press, the large click", osg, kRight, nullptr, EXPECT_BYTE(pcu->OSGTestButtonPressed, 1),
       "OVERSPEED GOVERNER TEST: ON", 2, 6},
      {"overspeed governor: released", osg, kLeftUp, nullptr, EXPECT_BYTE(pcu->OSGTestButtonPressed, 0),
       "OVERSPEED GOVERNER TEST", 2, 6},
      {"gear horn: left mutes", horn, kLeft, nullptr, EXPECT_BYTE(fc->sensors.GearWarnSwitch, 1), "GEAR HORN: MUTE", 1,
       18},
      {"gear horn: right tests", horn, kRight, nullptr, EXPECT_BYTE(fc->sensors.GearWarnSwitch, 2), "GEAR HORN: TEST", 1,
       18},
      {"gear horn: a press carrying a release wins", horn, kLeft | kLeftUp, SET_BYTE(fc->sensors.GearWarnSwitch, 0),
       EXPECT_BYTE(fc->sensors.GearWarnSwitch, 1), "GEAR HORN: MUTE", 1, 18},
      {"gear horn: released", horn, kLeftUp, nullptr, EXPECT_BYTE(fc->sensors.GearWarnSwitch, 0), "GEAR HORN", 1, 18},
      {"aft baggage: left press", aft, kLeft, nullptr, EXPECT_BYTE(fire->controls.BAGGAGE_AFT_TEST_SW, 1),
       "AFT BAGGAGE COMPT SMOKE TEST #1", 1, 4},
      {"aft baggage: right press", aft, kRight, nullptr, EXPECT_BYTE(fire->controls.BAGGAGE_AFT_TEST_SW, 2),
       "AFT BAGGAGE COMPT SMOKE TEST #2", 1, 4},
      {"aft baggage: the release carried by a press wins", aft, kRight | kRightUp,
       SET_BYTE(fire->controls.BAGGAGE_AFT_TEST_SW, 0), EXPECT_BYTE(fire->controls.BAGGAGE_AFT_TEST_SW, 0),
       "AFT BAGGAGE COMPT SMOKE TEST", 1, 4},
      {"aft baggage: both presses, the right one last", aft, kLeft | kRight, nullptr,
       EXPECT_BYTE(fire->controls.BAGGAGE_AFT_TEST_SW, 2), "AFT BAGGAGE COMPT SMOKE TEST #2", 1, 4},
      {"aft baggage: released", aft, kLeftUp, nullptr, EXPECT_BYTE(fire->controls.BAGGAGE_AFT_TEST_SW, 0),
       "AFT BAGGAGE COMPT SMOKE TEST", 1, 4},
  });
}

// A handler may run while its block pointer is null, so it must check before writing the switch.
// The tooltip then falls back to the text without ": ON", as there is no position to show, while
// the click is still expected.
TEST_F(Sheet3TestTrimHgsTest, WithoutItsBlockATestSwitchShowsItsRestTextAndStillClicks) {
  ModuleBlocks().PSEU_ = nullptr;
  RunRows(*this, {{"no PSEU block", Switch(kToWarn), kLeft, nullptr, nullptr, "T/O WARNING", 1, 6}});
}

// The knob state is 0 at neutral, 1 and 2 for the left steps, 3 and 4 for the right ones. A press
// clears the released flag even when the state can't move on, as the right press at 2 shows; a
// release or a leave sets the flag and doesn't touch the state.
TEST_F(Sheet3TestTrimHgsTest, RudderTrimTakesTwoStepsEachWayAndRepeatsSilently) {
  const auto rudder = RudderTrim();
  // The last rows fix the tooltip's percentage, which is cut and not rounded: -0.257 is 25.7
  // percent and shows 25, with the sign turned into LEFT. The expected text holds both percent
  // characters, because a plain string literal doesn't fold them into one. Not a number has a row
  // of its own because converting it to an integer is undefined in C++.
  RunRows(*this, {
      {"left from neutral: first step", rudder, kLeft, nullptr,
       [](T&) {
         EXPECT_EQ(+RudderTrimKnobState, 1);
         EXPECT_EQ(RudderTrimKnobReleased, 0);
       },
       "RUDDER TRIM: NEUTRAL", 6, 12},
      {"released: the knob stays for the writer to spring back", rudder, kLeftUp, nullptr,
       [](T&) {
         EXPECT_EQ(+RudderTrimKnobState, 1);
         EXPECT_EQ(RudderTrimKnobReleased, 1);
       },
       "RUDDER TRIM: NEUTRAL"},
      {"a second left press before that: second step", rudder, kLeft, nullptr,
       [](T&) {
         EXPECT_EQ(+RudderTrimKnobState, 2);
         EXPECT_EQ(RudderTrimKnobReleased, 0);
       },
       "RUDDER TRIM: NEUTRAL", 6, 12},
      {"a third left press keeps 2, silent", rudder, kLeft, nullptr, [](T&) { EXPECT_EQ(+RudderTrimKnobState, 2); },
       "RUDDER TRIM: NEUTRAL"},
      {"a right press at 2 keeps 2, silent", rudder, kRight, SET_STATE(RudderTrimKnobReleased, 1),
       [](T&) {
         EXPECT_EQ(+RudderTrimKnobState, 2);
         EXPECT_EQ(RudderTrimKnobReleased, 0);
       },
       "RUDDER TRIM: NEUTRAL"},
      {"leaving lets go", rudder, kLeave, nullptr, [](T&) { EXPECT_EQ(RudderTrimKnobReleased, 1); },
       "RUDDER TRIM: NEUTRAL"},
      {"right from neutral: first step", rudder, kRight, SET_STATE(RudderTrimKnobState, 0),
       [](T&) { EXPECT_EQ(+RudderTrimKnobState, 3); }, "RUDDER TRIM: NEUTRAL", 6, 12},
      {"right again: second step", rudder, kRight, nullptr, [](T&) { EXPECT_EQ(+RudderTrimKnobState, 4); },
       "RUDDER TRIM: NEUTRAL", 6, 12},
      {"a left press at 3 changes nothing", rudder, kLeft, SET_STATE(RudderTrimKnobState, 3),
       [](T&) { EXPECT_EQ(+RudderTrimKnobState, 3); }, "RUDDER TRIM: NEUTRAL"},
      {"trimmed left", rudder, kMove, [](T& t) { t.fc->out.rudderTrim_cmd = -0.257f; }, nullptr,
       "RUDDER TRIM: 25%% LEFT"},
      {"trimmed right", rudder, kMove, [](T& t) { t.fc->out.rudderTrim_cmd = 0.5f; }, nullptr,
       "RUDDER TRIM: 50%% RIGHT"},
      {"not a number shows neutral", rudder, kMove,
       [](T& t) { t.fc->out.rudderTrim_cmd = std::numeric_limits<float>::quiet_NaN(); }, nullptr,
       "RUDDER TRIM: NEUTRAL"},
  });
  // The list was last cleared in SetUp, so this covers all presses and releases in the table
  // above.
  EXPECT_TRUE(g_keys.empty()) << "the 3-D cockpit writer sends the rudder trim keys";
}

// Here the handler itself sends the key event, unlike the rudder trim's. Sending and clicking are
// separate: a repeated left press sends again without a click, and a release clicks without
// sending.
TEST_F(Sheet3TestTrimHgsTest, AileronTrimSendsItsKeyEventAtThePressAndClicksOnEachChange) {
  const auto aileron = AileronTrim();
  using Keys = std::vector<std::pair<uint32_t, int32_t>>;
  // Pairs a click row with the full list of key events it must cause; an empty list means that
  // none may be sent.
  struct Case {
    Row row;
    Keys keys;
  };
  // The state carries over from case to case: 1 after the left press, 0 after the release, 2 after
  // the right press, then straight to 1 when both buttons arrive together, with the left key alone
  // sent. Percentages are cut here too: 0.129 is 12.9 percent and shows 12.
  const Case cases[] = {
      {{"left press", aileron, kLeft, nullptr, [](T&) { EXPECT_EQ(+AileronTrimSwitchState, 1); },
        "AILERONS TRIM: NEUTRAL", 4, 12},
       {{66276, 1}}},
      {{"a move sends nothing", aileron, kMove, [](T& t) { t.fc->out.aileronTrim_cmd = -0.031f; },
        [](T&) { EXPECT_EQ(+AileronTrimSwitchState, 1); }, "AILERONS TRIM: 3%% LEFT"},
       {}},
      {{"a second left press sends again, no click", aileron, kLeft, nullptr,
        [](T&) { EXPECT_EQ(+AileronTrimSwitchState, 1); }, "AILERONS TRIM: 3%% LEFT"},
       {{66276, 1}}},
      {{"the release: back to the centre, click", aileron, kLeftUp, nullptr,
        [](T&) { EXPECT_EQ(+AileronTrimSwitchState, 0); }, "AILERONS TRIM: 3%% LEFT", 4, 12},
       {}},
      {{"right press", aileron, kRight, [](T& t) { t.fc->out.aileronTrim_cmd = 0.129f; },
        [](T&) { EXPECT_EQ(+AileronTrimSwitchState, 2); }, "AILERONS TRIM: 12%% RIGHT", 4, 12},
       {{66277, 1}}},
      {{"a left press carrying a right one: left", aileron, kLeft | kRight, nullptr,
        [](T&) { EXPECT_EQ(+AileronTrimSwitchState, 1); }, "AILERONS TRIM: 12%% RIGHT", 4, 12},
       {{66276, 1}}},
      {{"leaving lets go", aileron, kLeave, nullptr, [](T&) { EXPECT_EQ(+AileronTrimSwitchState, 0); },
        "AILERONS TRIM: 12%% RIGHT", 4, 12},
       {}},
  };
  for (const Case& c : cases) {
    // Clearing before each row ties the recorded events to that row alone. This is why the cases
    // run one at a time and not as one table.
    g_keys.clear();
    RunRows(*this, {c.row});
    // Comparing whole vectors also catches a key sent twice, an extra key or a wrong value.
    EXPECT_EQ(g_keys, c.keys) << c.row.what;
  }
}

// Unlike the switches above, these keys have fixed tooltips held by their areas. The handlers'
// text is therefore the same in all rows, and the labels are checked on the areas.
TEST_F(Sheet3TestTrimHgsTest, HgsKeysHandTheirCodeOnALeftPressAndARightPressDoesNothing) {
  struct Key {
    const char* tooltip;
    uint8_t code;
  };
  // The order is that of the areas, not of the codes. Digit d has code 10 + d, so "HGS 0" is 10
  // and "HGS 9" is 19, while ENTER and TEST come last with 8 and 9.
  const Key keys[] = {{"HGS MODE", 1},  {"HGS STANDBY", 2}, {"HGS RUNWAY", 3}, {"HGS GS", 4},     {"HGS CLR", 5},
                      {"HGS DISPLAY BRIGHT", 6},           {"HGS DISPLAY DIM", 7},                 {"HGS 0", 10},
                      {"HGS 1", 11},    {"HGS 2", 12},     {"HGS 3", 13},     {"HGS 4", 14},     {"HGS 5", 15},
                      {"HGS 6", 16},    {"HGS 7", 17},     {"HGS 8", 18},     {"HGS 9", 19},     {"HGS ENTER", 8},
                      {"HGS TEST", 9}};
  const auto areas = HgsKeyAreas();
  // Stops the test on a mismatch, since the loop below indexes keys by the areas' count and would
  // read past its end.
  ASSERT_EQ(areas.size(), std::size(keys));
  for (size_t i = 0; i < areas.size(); ++i) {
    SCOPED_TRACE(keys[i].tooltip);
    EXPECT_STREQ(areas[i].tooltip, keys[i].tooltip);
    EXPECT_EQ(areas[i].event_mask, 0xA0400000u) << "both presses and moves, no release";
    const uint8_t code = keys[i].code;
    // The code is set to 0, which no key uses, so a right press or a move that wrote anything
    // would show. It also wipes the code left by the key before.
    RunRows(*this, {
        {"right press", areas[i].handler, kRight, SET_BYTE(hgs->HUDControls.keyCode, 0),
         EXPECT_BYTE(hgs->HUDControls.keyCode, 0), "KVZ27"},
        {"move", areas[i].handler, kMove, nullptr, EXPECT_BYTE(hgs->HUDControls.keyCode, 0), "KVZ27"},
    });
    RunRows(*this, {{"left press", areas[i].handler, kLeft, nullptr, nullptr, "KVZ27", 4, 12}});
    // Checked outside the row because the expected code is a local variable, which a lambda
    // without captures can't read.
    EXPECT_EQ(+hgs->HUDControls.keyCode, code);
  }
}

// Where the groups sit in the sheet's table, counted from landed neighbours:
// a control with a tooltip is four rows, a tooltip-only area three.
size_t FirstRowWithTooltip(const char* text) {
  for (size_t i = 0; i < Sheet3MouseAreaRows(); ++i) {
    const char* t = Sheet3MouseAreaTable[i].tooltip;
    if (t && std::strcmp(t, text) == 0) return i - 1;  // the parent row
  }
  // 0 stands for "not found"; callers must test for it before adding offsets.
  return 0;
}

// Finds two landmarks by their text and reaches the other groups by offsets from them. Adding or
// removing a row inside a counted group shifts all that follows it, so the sizes used here must
// change with the table.
TEST_F(Sheet3TestTrimHgsTest, TheRowsFollowCduTwoThePopupRowAndCloseTheTable) {
  using Type = gauge::MouseRectType;
  const gauge::MouseRect* t = Sheet3MouseAreaTable;
  const size_t rows = Sheet3MouseAreaRows();
  const size_t cdu1 = FirstRowWithTooltip("LINE SELECT KEY 1L");
  const size_t popups = FirstRowWithTooltip("PFD1 POPUP");
  ASSERT_GT(cdu1, 0u);
  ASSERT_GT(popups, 0u);
  // Two CDUs of 135 rows, then the rudder and aileron trims before the
  // lighting knobs.
  const size_t trims = cdu1 + 2 * 135;
  // Within a control's four rows, the parent is at offset 0, the tooltip at 1 and the mouse area
  // with the callback at 3.
  for (size_t k = 0; k < 2; ++k) {
    const gauge::MouseRect& click = t[trims + 4 * k + 3];
    EXPECT_EQ(t[trims + 4 * k].type, Type::Parent);
    // Compares addresses, not text: the row must point at the shared buffer that the handler
    // rewrites, or the tooltip would never follow the trim.
    EXPECT_EQ(t[trims + 4 * k + 1].tooltip, TooltipBuffer);
    EXPECT_EQ(click.callback, TrimSwitchAreas()[k].handler);
    EXPECT_EQ(click.x, 978);
    EXPECT_EQ(click.y, k == 0 ? 263 : 277);
    // This mask has the leave bit, 0x800, which the test switches' 0xA04A0000 lacks. Without it
    // the trims would not hear of the mouse leaving, and leaving is one of the ways they let go.
    EXPECT_EQ(click.event_flags, 0xA04A0800u);
  }
  EXPECT_EQ(t[trims + 8 + 1].tooltip, TooltipBuffer);
  EXPECT_EQ(t[trims + 8 + 3].x, 955) << "the captain's lighting knob follows";
  // Ten popup buttons, then the six test switches, the 19 HGS keys and the
  // five tooltip-only areas.
  const size_t tests = popups + 10 * 4, hgs = tests + 6 * 4, only = hgs + 19 * 4;
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(t[tests + 4 * k + 1].tooltip, TooltipBuffer);
    EXPECT_EQ(t[tests + 4 * k + 3].callback, TestSwitchAreas()[k].handler) << k;
    EXPECT_EQ(t[tests + 4 * k + 3].event_flags, 0xA04A0000u);
  }
  EXPECT_EQ(t[tests + 3].x, 954);
  EXPECT_EQ(t[tests + 3].y, 209);
  EXPECT_STREQ(t[hgs + 1].tooltip, "HGS MODE");
  EXPECT_STREQ(t[hgs + 18 * 4 + 1].tooltip, "HGS TEST");
  EXPECT_EQ(t[hgs + 18 * 4 + 3].event_flags, 0xA0400000u);
  const char* only_texts[] = {"AHRS DIRECTIONAL GYRO SLAVED MODE", "AHRS DIRECTIONAL GYRO SLAVED MODE",
                              "AHRS PITCH BASIC MODE (NO TAS CORRECTION)", "AHRS PITCH BASIC MODE (NO TAS CORRECTION)",
                              "ELEVATOR TRIM INDICATOR"};
  // These areas have no mouse row, so their group is parent, tooltip and end of parent, and the
  // stride is 3.
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(t[only + 3 * k].type, Type::Parent) << k;
    EXPECT_STREQ(t[only + 3 * k + 1].tooltip, only_texts[k]);
    EXPECT_EQ(t[only + 3 * k + 2].type, Type::EndParent) << k;
  }
  EXPECT_EQ(t[only].x, 803);
  // Row only + 12 is the parent of the fifth area, the elevator trim indicator, as 4 * 3 = 12.
  EXPECT_EQ(t[only + 12].height, 162);
  // Five areas of three rows end at only + 15. This ties the count from the popups to the table's
  // real length, so a stray row in between fails here.
  EXPECT_EQ(only + 15, rows - 2) << "the end of the sheet-wide parent, then the end row";
  EXPECT_EQ(t[rows - 2].type, Type::EndParent);
  EXPECT_EQ(t[rows - 1].type, Type::End);
}

}  // namespace
}  // namespace sheet3_test_trim_hgs_test
