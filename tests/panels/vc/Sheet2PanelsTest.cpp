// The overhead, engine-panel and lever controls of the second cockpit sheet
// as tables of (event, state before, state after, tooltip, click), the key
// events the levers send, and the account of the sheet's whole mouse table.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "blocks/AFCSSystemData.h"
#include "blocks/AirSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/ClocksSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDRSystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/SoundSystemData.h"
#include "framework/CProp.h"
#include "framework/ModuleContext.h"
#include "host/cockpit/CockpitVariables.h"
#include "host/connector/FSXConnector.h"
#include "host/gauges/PanelServiceCalls.h"
#include "panels/vc/ClickHandlers.h"
#include "panels/vc/Sheet2EnginePanels.h"
#include "panels/vc/Sheet2Gauge.h"
#include "panels/vc/Sheet2Levers.h"
#include "panels/vc/Sheet2MouseAreas.h"
#include "panels/vc/Sheet2Overhead.h"
#include "platform/gauge/Gauge.h"
#include "platform/gauge/PanelServices.h"
#include "tests/panels/vc/ClickRowTable.h"
#include "tests/panels/vc/ClickSoundProbe.h"
#include "tests/panels/vc/MouseTableChecks.h"

namespace sheet2_panels_test {
namespace {

// These are bits of one flags word, and a call may carry several of them. Rows such as kLeft | kUp
// check which one a handler lets win.
constexpr uint32_t kLeft = gauge::MOUSE_LEFTSINGLE, kRight = gauge::MOUSE_RIGHTSINGLE, kUp = gauge::MOUSE_WHEEL_UP,
                   kDown = gauge::MOUSE_WHEEL_DOWN, kMove = gauge::MOUSE_MOVE, kLeftUp = gauge::MOUSE_LEFTRELEASE,
                   kRightUp = gauge::MOUSE_RIGHTRELEASE, kLeave = gauge::MOUSE_LEAVE,
                   kLeftDrag = gauge::MOUSE_LEFTDRAG, kRightDrag = gauge::MOUSE_RIGHTDRAG;

using O = Sheet2OverheadControl;
using E = Sheet2EngineControl;
using L = Sheet2LeverControl;
// The overloads pick the area table by the enum's type, so a row names a control and the test runs
// the handler registered for it.
gauge::MouseCallback H(O c) { return VCSheet2OverheadArea(c).handler; }
gauge::MouseCallback H(E c) { return VCSheet2EngineArea(c).handler; }
gauge::MouseCallback H(L c) { return VCSheet2LeverArea(c).handler; }

// The recorder is a global because the service table takes plain function pointers, which cannot
// carry a pointer to the fixture. SetUp empties it, and Drag empties it again before each call.
std::vector<std::pair<uint32_t, int32_t>> g_keys;
bool RecordKey(uint32_t id, int32_t value) {
  g_keys.emplace_back(id, value);
  return true;
}
// One variable stands behind the three functions below. They ignore the name and the id, so
// whichever variable a handler asks for, it reads and writes this value.
double g_lock = 0;
int32_t RegisterVar(const char*) { return 7; }
double GetVar(int32_t) { return g_lock; }
void SetVar(int32_t, double v) { g_lock = v; }

// The block members are public because the lambdas in the click rows reach them through a T
// reference from outside the class. Each test gets fresh blocks, while the hold counts, the drag
// anchors and the tooltip buffer live outside the fixture and need Reset.
class Sheet2PanelsTest : public ::testing::Test {
 public:
  void SetUp() override {
    saved_ = ModuleBlocks();
    ModuleBlocks() = {};
    ModuleBlocks().AFCS_ = afcs.get();
    ModuleBlocks().Air_ = air.get();
    ModuleBlocks().Antiice_ = antiice.get();
    ModuleBlocks().Clocks_ = clocks.get();
    ModuleBlocks().EGPWS_ = egpws.get();
    ModuleBlocks().electricsData_ = electrics.get();
    ModuleBlocks().FADEC_ = fadec.get();
    ModuleBlocks().FDR_ = fdr.get();
    ModuleBlocks().Fire_ = fire.get();
    ModuleBlocks().FlightControls_ = fc.get();
    ModuleBlocks().Sound_ = sound.get();
    // The slots are untyped, so the compiler cannot check these casts. The signature of each
    // function has to match the one the panel services call through, or the call is undefined
    // behaviour.
    table_.slots[gauge::kTriggerKeyEvent] = reinterpret_cast<void*>(&RecordKey);
    table_.slots[gauge::kRegisterNamedVariable] = reinterpret_cast<void*>(&RegisterVar);
    table_.slots[gauge::kGetNamedVariableValue] = reinterpret_cast<void*>(&GetVar);
    table_.slots[gauge::kSetNamedVariableValue] = reinterpret_cast<void*>(&SetVar);
    SetPanelServiceTableOverride(&table_);
    g_keys.clear();
    Reset();
  }
  void TearDown() override {
    // The override points at a member of this fixture, and the published context is a member too.
    // Both are withdrawn here, before the fixture is destroyed.
    SetPanelServiceTableOverride(nullptr);
    PublishModuleContext(nullptr);
    Reset();
    ModuleBlocks() = saved_;
  }
  // Runs before and after each test. An anchor left from an earlier drag would turn the first drag
  // of the next test into a movement, and a held connector would let the levers send events in the
  // test that expects none.
  static void Reset() {
    VCSheet2LatchHoldCountdown = 0;
    ApuStarterButtonState = EngineStartButtonHold = CautionLightBrightnessSwitch = 0;
    ResetLeverDragAnchors();
    ResetVCSheet2HostConnector();
    ResetTooltipBuffer();
  }
  // Gives the sheet a host connector whose last received lever positions
  // the test sets.
  FSXReceivedValues& Connect() {
    // The order matters: the connector goes into the context, the context is published, and then a
    // callback without gauge or service makes the sheet pick it up. The returned reference points
    // into the connector and ends with it, so a second call to Connect would leave the first
    // reference dangling.
    connector = std::make_unique<FSXConnector>(&registry);
    context.fsx_connector = connector.get();
    PublishModuleContext(&context);
    VCSheet2Callback(nullptr, 0, 0);
    return connector->ReceivedForTests();
  }
  std::pair<uint16_t, int> TakeSound() { return panel_test::TakeClickSound(*sound); }

  std::unique_ptr<AFCSSystemData> afcs = std::make_unique<AFCSSystemData>();
  std::unique_ptr<AirSystemData> air = std::make_unique<AirSystemData>();
  std::unique_ptr<AntiiceSystemData> antiice = std::make_unique<AntiiceSystemData>();
  std::unique_ptr<ClocksSystemData> clocks = std::make_unique<ClocksSystemData>();
  std::unique_ptr<EGPWSSystemData> egpws = std::make_unique<EGPWSSystemData>();
  std::unique_ptr<ElectricalSystemData> electrics = std::make_unique<ElectricalSystemData>();
  std::unique_ptr<FADECSystemData> fadec = std::make_unique<FADECSystemData>();
  std::unique_ptr<FDRSystemData> fdr = std::make_unique<FDRSystemData>();
  std::unique_ptr<FireSystemData> fire = std::make_unique<FireSystemData>();
  std::unique_ptr<FlightControlsSystemData> fc = std::make_unique<FlightControlsSystemData>();
  std::unique_ptr<SoundSystemData> sound = std::make_unique<SoundSystemData>();
  // Declared before the connector, which is built with its address. Members are destroyed in
  // reverse order, so the registry outlives the connector.
  CProp registry;
  std::unique_ptr<FSXConnector> connector;
  ModuleContext context;

 private:
  ModuleBlockPointers saved_{};
  // Value-initialised, so the services that SetUp does not fill have empty slots.
  gauge::PanelServiceTable table_{};
};

using T = Sheet2PanelsTest;

using Row = panel_test::ClickRow<T>;
// Rows run in order on the same blocks. A row without a set-up step continues from the state the
// row before it left, so moving or removing one can break those after it.
void RunRows(T& t, const std::vector<Row>& rows) { panel_test::RunClickRows(t, rows); }

// Sets a 16-bit word of a packed block, by value.
#define SET_WORD(path, v) [](T& t) { t.path = v; }
// The cast makes a temporary int. The test macros take their arguments by reference, and a
// reference cannot be bound to a field of a packed block.
#define EXPECT_WORD(path, v) [](T& t) { EXPECT_EQ(static_cast<int>(t.path), v); }
// The lambda captures nothing and gets the fixture as its argument, so the path is resolved for
// each run of the row and not when the table is built.
#define SET_BYTE(path, v) [](T& t) { t.path = v; }
// The unary plus promotes the byte to an int. That avoids a reference to a packed field, and a
// failure prints a number instead of a character.
#define EXPECT_BYTE(path, v) [](T& t) { EXPECT_EQ(+t.path, v); }

// One call moves a lighting word by 2048 and holds it inside 0 to 65535. From 64000 the sum 66048
// stops at 65535 instead of wrapping to 512, and from 1000 a step down gives 0. The text drops the
// fraction: 2048 of 65535 is 3.1 and shows 3, 63487 is 96.9 and shows 96. When a call carries both
// directions, down wins and a single step is made, 4096 to 2048.
TEST_F(Sheet2PanelsTest, DimmersStepOncePerCallToTheirEndsAndShowTheirNumbers) {
  // The landing altitude runs against the others: a left press or wheel down raises it, a right
  // press or wheel up lowers it. Its step is 512, so 1000 becomes 1512 and 300 stops at 0.
  const gauge::MouseCallback ovhd = H(O::kOverheadLighting), temp = H(O::kFlightCompartmentTemperature),
                             ldg = H(O::kLandingAltitude), valve = H(O::kOutflowValve);
  // The landing altitude text shows the altitude the air system selected, not the input word being
  // turned. It therefore stays at -150 in the three rows, although the input changes. The outflow
  // valve has a lower top than the dimmers: 62000 plus a step would pass 63488, so it stops there,
  // and a further step changes nothing. That top is 96.9 percent of the full word and shows as 96.
  RunRows(*this, {
      {"up from 0", ovhd, kRight, SET_WORD(electrics->control.instlight_ovhd, 0),
       EXPECT_WORD(electrics->control.instlight_ovhd, 2048), "OVERHEAD PANEL LIGHTING: 3%%"},
      {"up to the top", ovhd, kUp, SET_WORD(electrics->control.instlight_ovhd, 64000),
       EXPECT_WORD(electrics->control.instlight_ovhd, 65535), "OVERHEAD PANEL LIGHTING: 100%%"},
      {"down from the top", ovhd, kLeft, SET_WORD(electrics->control.instlight_ovhd, 65535),
       EXPECT_WORD(electrics->control.instlight_ovhd, 63487), "OVERHEAD PANEL LIGHTING: 96%%"},
      {"down to 0 and it stays", ovhd, kDown, SET_WORD(electrics->control.instlight_ovhd, 1000),
       EXPECT_WORD(electrics->control.instlight_ovhd, 0), "OVERHEAD PANEL LIGHTING: 0%%"},
      {"a move only shows", H(O::kConsoleAftLighting), kMove, SET_WORD(electrics->control.instlight_center_aft, 32768),
       EXPECT_WORD(electrics->control.instlight_center_aft, 32768), "CENTER CONSOLE AFT PANEL LIGHTING: 50%%"},
      {"both flags: one step down", H(O::kGlareshieldLighting), kLeft | kUp,
       SET_WORD(electrics->control.instlight_glareshield, 4096),
       EXPECT_WORD(electrics->control.instlight_glareshield, 2048), "GLARESHIELD PANEL LIGHTING: 3%%"},
      {"temperature at 0 shows 12", temp, kMove, SET_WORD(air->controls.fltcomp_temp_regulator, 0), nullptr,
       "FLIGHT COMPARTMENT TEMPERATURE REGULATOR: 12\xB0" "C"},
      {"temperature at the top shows 23", H(O::kCabinTemperature), kRight,
       SET_WORD(air->controls.cabin_temp_regulator, 65000), EXPECT_WORD(air->controls.cabin_temp_regulator, 65535),
       "CABIN COMPARTMENT TEMPERATURE REGULATOR: 23\xB0" "C"},
      {"landing altitude: a left press raises", ldg, kLeft,
       [](T& t) { t.air->controls.landing_altitude_input = 1000; t.air->logic.selectedLandingAltitude = -150; },
       EXPECT_WORD(air->controls.landing_altitude_input, 1512), "LANDING ALTITUDE: -150 FT"},
      {"landing altitude: wheel up lowers, not below 0", ldg, kUp, SET_WORD(air->controls.landing_altitude_input, 300),
       EXPECT_WORD(air->controls.landing_altitude_input, 0), "LANDING ALTITUDE: -150 FT"},
      {"landing altitude: the raise stops at the top", ldg, kDown,
       SET_WORD(air->controls.landing_altitude_input, 65300), EXPECT_WORD(air->controls.landing_altitude_input, 65535),
       "LANDING ALTITUDE: -150 FT"},
      {"outflow valve stops at its lower top", valve, kRight, SET_WORD(air->controls.fwd_valve_pos_input, 62000),
       EXPECT_WORD(air->controls.fwd_valve_pos_input, 63488), "MANUAL FWD OUTFLOW VALVE: 96%%"},
      {"and stays there", valve, kRight, nullptr, EXPECT_WORD(air->controls.fwd_valve_pos_input, 63488),
       "MANUAL FWD OUTFLOW VALVE: 96%%"},
  });
}

// Every dimmer held at both its ends, with the number it shows there.
TEST_F(Sheet2PanelsTest, EveryDimmerStopsAtBothEnds) {
  // Some rows start exactly on an end and check that a step leaves the word there. Others start
  // within one step of it, such as 1 going down or 65000 going up, and check that the step is cut
  // short. For an unsigned word both matter, since an unchecked step would wrap to the opposite
  // end. The two temperature knobs show 12 and 23 degrees at their ends instead of a percentage.
  RunRows(*this, {
      {"glareshield at 0", H(O::kGlareshieldLighting), kLeft, SET_WORD(electrics->control.instlight_glareshield, 0),
       EXPECT_WORD(electrics->control.instlight_glareshield, 0), "GLARESHIELD PANEL LIGHTING: 0%%"},
      {"glareshield at the top", H(O::kGlareshieldLighting), kRight,
       SET_WORD(electrics->control.instlight_glareshield, 65535),
       EXPECT_WORD(electrics->control.instlight_glareshield, 65535), "GLARESHIELD PANEL LIGHTING: 100%%"},
      {"console forward at 0", H(O::kConsoleFwdLighting), kDown, SET_WORD(electrics->control.instlight_center_fwd, 0),
       EXPECT_WORD(electrics->control.instlight_center_fwd, 0), "CENTER CONSOLE FORWARD PANEL LIGHTING: 0%%"},
      {"console forward at the top", H(O::kConsoleFwdLighting), kUp,
       SET_WORD(electrics->control.instlight_center_fwd, 65000),
       EXPECT_WORD(electrics->control.instlight_center_fwd, 65535), "CENTER CONSOLE FORWARD PANEL LIGHTING: 100%%"},
      {"console aft at 0", H(O::kConsoleAftLighting), kLeft, SET_WORD(electrics->control.instlight_center_aft, 1),
       EXPECT_WORD(electrics->control.instlight_center_aft, 0), "CENTER CONSOLE AFT PANEL LIGHTING: 0%%"},
      {"console aft at the top", H(O::kConsoleAftLighting), kRight,
       SET_WORD(electrics->control.instlight_center_aft, 65535),
       EXPECT_WORD(electrics->control.instlight_center_aft, 65535), "CENTER CONSOLE AFT PANEL LIGHTING: 100%%"},
      {"flight compartment temperature at 0", H(O::kFlightCompartmentTemperature), kLeft,
       SET_WORD(air->controls.fltcomp_temp_regulator, 0), EXPECT_WORD(air->controls.fltcomp_temp_regulator, 0),
       "FLIGHT COMPARTMENT TEMPERATURE REGULATOR: 12\xB0" "C"},
      {"flight compartment temperature at the top", H(O::kFlightCompartmentTemperature), kRight,
       SET_WORD(air->controls.fltcomp_temp_regulator, 65535), EXPECT_WORD(air->controls.fltcomp_temp_regulator, 65535),
       "FLIGHT COMPARTMENT TEMPERATURE REGULATOR: 23\xB0" "C"},
      {"cabin temperature at 0", H(O::kCabinTemperature), kDown, SET_WORD(air->controls.cabin_temp_regulator, 2000),
       EXPECT_WORD(air->controls.cabin_temp_regulator, 0), "CABIN COMPARTMENT TEMPERATURE REGULATOR: 12\xB0" "C"},
      {"outflow valve at 0", H(O::kOutflowValve), kLeft, SET_WORD(air->controls.fwd_valve_pos_input, 0),
       EXPECT_WORD(air->controls.fwd_valve_pos_input, 0), "MANUAL FWD OUTFLOW VALVE: 0%%"},
  });
}

// The stored number is a code, not the place on the knob. Turning the duct selector right goes 0,
// 2, 1, and the bleed selector has 0 in the middle with 1 to the left and 2 to the right. A change
// to the codes has to keep these maps, because the tests check the stored byte as well as the
// text.
TEST_F(Sheet2PanelsTest, SelectorsFollowTheirMapsWrapAndSpringBackClickingOnlyOnAChange) {
  // The wiper switch springs from PARK, 0, to OFF, 1, on a release or when the mouse leaves. If
  // one call carries both a press and a release, the press wins and PARK holds until the next
  // call. The deice timer springs as well, from 2 back to 0.
  const auto duct = H(O::kTemperatureIndicator), wipers = H(O::kWipers), timer = H(O::kPropDeiceTimer);
  // Ends differ between the selectors. The manual deice selector wraps between 7 and 0, and the
  // airframe mode goes left from 0 to 3 and back, while the duct, wiper and windshield selectors
  // stop. An unknown wiper value such as 9 is kept, and the text then names the control without a
  // position. The rows that close with two numbers are those in which the setting moves; a turn
  // against a stop carries none.
  RunRows(*this, {
      {"duct: left from 0 stays, no click", duct, kLeft, SET_BYTE(air->controls.cabin_duct_gauge_sw, 0),
       EXPECT_BYTE(air->controls.cabin_duct_gauge_sw, 0), "TEMPERATURE INDICATOR SWITCH: CABIN DUCT"},
      {"duct: right gives 2", duct, kRight, nullptr, EXPECT_BYTE(air->controls.cabin_duct_gauge_sw, 2),
       "TEMPERATURE INDICATOR SWITCH: CABIN", 6, 4},
      {"duct: right again gives 1", duct, kRight, nullptr, EXPECT_BYTE(air->controls.cabin_duct_gauge_sw, 1),
       "TEMPERATURE INDICATOR SWITCH: FLIGHT COMPARTMENT DUCT", 6, 4},
      {"bleed: left from 0 gives MIN", H(O::kBleedMode), kDown, SET_BYTE(air->controls.bleed_mode_sw, 0),
       EXPECT_BYTE(air->controls.bleed_mode_sw, 1), "BLEED MODE: MIN", 6, 4},
      {"bleed: right from 0 gives MAX", H(O::kBleedMode), kRight, SET_BYTE(air->controls.bleed_mode_sw, 0),
       EXPECT_BYTE(air->controls.bleed_mode_sw, 2), "BLEED MODE: MAX", 6, 4},
      {"wipers: to PARK", wipers, kLeft, SET_BYTE(antiice->controls.Wiper_sw, 1),
       EXPECT_BYTE(antiice->controls.Wiper_sw, 0), "WIPERS: PARK", 6, 3},
      {"wipers: PARK held while the press carries a release", wipers, kLeft | kLeftUp, nullptr,
       EXPECT_BYTE(antiice->controls.Wiper_sw, 0), "WIPERS: PARK"},
      {"wipers: the release springs PARK back to OFF", wipers, kLeftUp, nullptr,
       EXPECT_BYTE(antiice->controls.Wiper_sw, 1), "WIPERS: OFF", 6, 3},
      {"wipers: leaving springs it back too", wipers, kLeave, SET_BYTE(antiice->controls.Wiper_sw, 0),
       EXPECT_BYTE(antiice->controls.Wiper_sw, 1), "WIPERS: OFF", 6, 3},
      {"wipers: HIGH stays HIGH", wipers, kRight, SET_BYTE(antiice->controls.Wiper_sw, 3),
       EXPECT_BYTE(antiice->controls.Wiper_sw, 3), "WIPERS: HIGH"},
      {"wipers: an unknown value stays", wipers, kRight, SET_BYTE(antiice->controls.Wiper_sw, 9),
       EXPECT_BYTE(antiice->controls.Wiper_sw, 9), "WIPERS CONTROL"},
      {"airframe mode: left from OFF to MANUAL", H(O::kAirframeDeiceMode), kLeft,
       SET_BYTE(antiice->controls.airframe_mode_select_sw, 0), EXPECT_BYTE(antiice->controls.airframe_mode_select_sw, 3),
       "AIRFRAME DEICE MODE: MANUAL", 6, 2},
      {"airframe mode: right from MANUAL to OFF", H(O::kAirframeDeiceMode), kUp, nullptr,
       EXPECT_BYTE(antiice->controls.airframe_mode_select_sw, 0), "AIRFRAME DEICE MODE: OFF", 6, 2},
      {"manual selector wraps 7 to 0, no text", H(O::kAirframeManualDeice), kRight,
       SET_BYTE(antiice->controls.airframe_manual_select_sw, 7),
       EXPECT_BYTE(antiice->controls.airframe_manual_select_sw, 0), nullptr, 6, 2},
      {"manual selector wraps 0 to 7", H(O::kAirframeManualDeice), kDown, nullptr,
       EXPECT_BYTE(antiice->controls.airframe_manual_select_sw, 7), nullptr, 6, 2},
      {"prop timer: left from 0 to the one-shot", timer, kLeft, SET_BYTE(antiice->controls.prop_timer_sw, 0),
       EXPECT_BYTE(antiice->controls.prop_timer_sw, 2), "PROP DEICE TIMER SWITCH", 6, 2},
      {"prop timer: the release returns it", timer, kLeftUp, nullptr, EXPECT_BYTE(antiice->controls.prop_timer_sw, 0),
       "PROP DEICE TIMER SWITCH", 6, 2},
      {"windshield: right to WARM UP", H(O::kWindshieldDeice), kRight,
       SET_BYTE(antiice->controls.Windshield_heat_sw, 0), EXPECT_BYTE(antiice->controls.Windshield_heat_sw, 1),
       "WINDSHIELD DEICE MODE: WARM UP", 6, 3},
      {"windshield: NORMAL is the end", H(O::kWindshieldDeice), kRight,
       SET_BYTE(antiice->controls.Windshield_heat_sw, 2), EXPECT_BYTE(antiice->controls.Windshield_heat_sw, 2),
       "WINDSHIELD DEICE MODE: NORMAL"},
  });
}

// The intake switch latches over two clicks. The first press opens it and its release leaves it
// open; the second press still shows OPEN, and only that click's release closes it. The wheel must
// not toggle it, whereas it does toggle the APU power switch.
TEST_F(Sheet2PanelsTest, LatchesTogglesAndTheDimBrightSwitch) {
  // The rows for each of these switches form one sequence that starts from a fresh block, so the
  // same handler gives different results for the same flags depending on what came before.
  const auto intake = H(O::kLeftIntake), apu = H(E::kApuPower), db = H(O::kDimBright);
  // The dim-bright control writes two values. CautionLightBrightnessSwitch is the position of the
  // sprung switch and returns to 0 on release, while lightsbrightness_sw keeps the last choice, 1
  // for dim or 2 for bright. Clearing the second on release would lose the selected brightness.
  // The ignition and fuel cut-off controls act on the press alone, so a move or a release leaves
  // their bytes as they are.
  RunRows(*this, {
      {"intake: a press opens it", intake, kLeft, nullptr, EXPECT_BYTE(antiice->controls.engine_intake_sw_1, 1),
       "LEFT ENGINE INTAKE SWITCH: OPEN"},
      {"intake: the release keeps it", intake, kLeftUp, nullptr, EXPECT_BYTE(antiice->controls.engine_intake_sw_1, 1),
       "LEFT ENGINE INTAKE SWITCH: OPEN"},
      {"intake: the wheel does not toggle it", intake, kUp, nullptr,
       EXPECT_BYTE(antiice->controls.engine_intake_sw_1, 1), "LEFT ENGINE INTAKE SWITCH: OPEN"},
      {"intake: the next click closes it", intake, kRight, nullptr, nullptr, "LEFT ENGINE INTAKE SWITCH: OPEN"},
      {"at its release", intake, kRightUp, nullptr, EXPECT_BYTE(antiice->controls.engine_intake_sw_1, 0),
       "LEFT ENGINE INTAKE SWITCH: CLOSED"},
      {"APU power: the wheel toggles it", apu, kDown, nullptr, EXPECT_BYTE(electrics->control.APU_PWR_SW, 1),
       "APU POWER: ON"},
      {"APU generator: a click latches", H(E::kApuGenerator), kLeft, nullptr,
       EXPECT_BYTE(electrics->control.APU_GEN_SW, 1), "APU DC GENERATOR: ON"},
      {"ignition: a press toggles", H(E::kIgnition1), kLeft, SET_BYTE(fadec->controls.ignition1, 1),
       EXPECT_BYTE(fadec->controls.ignition1, 0), "ENGINE 1 IGNITION: OFF"},
      {"ignition: a move only shows", H(E::kIgnition2), kMove, SET_BYTE(fadec->controls.ignition2, 1),
       EXPECT_BYTE(fadec->controls.ignition2, 1), "ENGINE 2 IGNITION: NORMAL"},
      {"fuel cut-off: a right press pulls it", H(E::kFuelCutoff2), kRight, nullptr,
       EXPECT_BYTE(fire->controls.handle2_pulled, 1), "FUEL CUT-OFF ENGINE2: ON"},
      {"fuel cut-off: a release does nothing", H(E::kFuelCutoff2), kLeftUp, nullptr,
       EXPECT_BYTE(fire->controls.handle2_pulled, 1), "FUEL CUT-OFF ENGINE2: ON"},
      {"dim-bright: a right press dims", db, kRight, nullptr,
       [](T& t) { EXPECT_EQ(+CautionLightBrightnessSwitch, 1); EXPECT_EQ(+t.electrics->control.lightsbrightness_sw, 1); },
       nullptr, 1, 5},
      {"dim-bright: the release centres the switch only", db, kRightUp, nullptr,
       [](T& t) { EXPECT_EQ(+CautionLightBrightnessSwitch, 0); EXPECT_EQ(+t.electrics->control.lightsbrightness_sw, 1); },
       nullptr, 1, 5},
      {"dim-bright: a left press brightens", db, kLeft, nullptr,
       [](T& t) { EXPECT_EQ(+CautionLightBrightnessSwitch, 2); EXPECT_EQ(+t.electrics->control.lightsbrightness_sw, 2); },
       nullptr, 1, 5},
      {"dim-bright: a move does not click", db, kMove, nullptr, nullptr, nullptr},
  });
}

// Three kinds of button are mixed here. Momentary ones write on the press and clear on a release
// or a leave. Request buttons set a byte that their handler does not take back in these rows. Held
// starters also keep a count that passes step down.
TEST_F(Sheet2PanelsTest, MomentaryRequestAndHeldButtons) {
  // The two starters differ on release. Letting go of the engine starter clears its hold count but
  // leaves start_button_trigger at 1, while the APU starter clears both its count and its switch.
  const auto starter = H(E::kApuStarter), engine = H(E::kEngineStarter), test = H(E::kApuFireTest);
  // The fire test clicks on both edges, but a leave with the button already up must stay silent,
  // or moving the mouse away would click. The chronometer writes 255 when held where other buttons
  // write 1, so a reader should test for non-zero. The flaps override sets its request on any
  // call, even a plain move.
  RunRows(*this, {
      {"APU fire test: the press clicks", test, kLeft, nullptr, EXPECT_BYTE(fire->controls.APU_FIRE_TEST_SW, 1),
       nullptr, 4, 2},
      {"APU fire test: the release clicks again", test, kLeftUp, nullptr,
       EXPECT_BYTE(fire->controls.APU_FIRE_TEST_SW, 0), nullptr, 4, 2},
      {"APU fire test: a leave while up is silent", test, kLeave, nullptr, nullptr, nullptr},
      {"APU extinguish: a request on a click", H(E::kApuFireExtinguish), kLeft, nullptr,
       EXPECT_BYTE(fire->controls.APU_EXTG_SW, 1), nullptr},
      {"forward baggage extinguish: a right press asks nothing", H(E::kFwdBaggageExtinguish), kRight, nullptr,
       EXPECT_BYTE(fire->controls.BAGGAGE_FWD_EXTG_SW, 0), nullptr},
      {"DC bus reset held", H(E::kDcBusReset), kLeft, nullptr, EXPECT_BYTE(electrics->control.busFaultReset, 1),
       nullptr},
      {"recorder test: released", H(E::kRecorderTest), kLeftUp, SET_BYTE(fdr->FDR_test_button_pressed, 1),
       EXPECT_BYTE(fdr->FDR_test_button_pressed, 0), nullptr},
      {"clock 2 elapsed time on the wheel", H(E::kClock2ElapsedTime), kUp, nullptr,
       EXPECT_BYTE(clocks->clock[1].controls_.ET_pressed, 1), nullptr},
      {"chronometer 1 held", H(E::kClock1Chronometer), kLeft, nullptr,
       EXPECT_BYTE(clocks->clock[0].controls_.CHR_pressed, 255), nullptr},
      {"chronometer 1 let go on leaving", H(E::kClock1Chronometer), kLeave, nullptr,
       EXPECT_BYTE(clocks->clock[0].controls_.CHR_pressed, 0), nullptr},
      {"engine starter press", engine, kRight, nullptr,
       [](T& t) { EXPECT_EQ(+EngineStartButtonHold, 255); EXPECT_EQ(+t.fadec->controls.start_button_trigger, 1); },
       nullptr},
      {"engine starter release keeps the trigger", engine, kRightUp, nullptr,
       [](T& t) { EXPECT_EQ(+EngineStartButtonHold, 0); EXPECT_EQ(+t.fadec->controls.start_button_trigger, 1); },
       nullptr},
      {"APU starter held", starter, kLeft, nullptr,
       [](T& t) { EXPECT_EQ(+ApuStarterButtonState, 255); EXPECT_EQ(+t.electrics->control.APU_STARTER_SW, 1); },
       nullptr},
      {"APU starter released", starter, kLeave, nullptr,
       [](T& t) { EXPECT_EQ(+ApuStarterButtonState, 0); EXPECT_EQ(+t.electrics->control.APU_STARTER_SW, 0); },
       nullptr},
      {"GPWS flaps override asks on every call", H(L::kFlapsOverride), kMove, nullptr,
       EXPECT_BYTE(egpws->GPWS_flaps_override_pressed, 1), nullptr},
      {"go-around held", H(L::kGoAround), kDown, nullptr, EXPECT_BYTE(afcs->inputs.GA_button, 1), nullptr},
      {"go-around let go", H(L::kGoAround), kLeftUp, nullptr, EXPECT_BYTE(afcs->inputs.GA_button, 0), nullptr},
  });
}

// No release follows the wheel step, so the count has to end the start. It begins at 32 instead of
// the 255 of a held press: 31 steps leave the switch at 1 and the next one clears it.
TEST_F(Sheet2PanelsTest, AWheelStepRunsTheApuStarterFor32VisibilitySteps) {
  // A non-zero start value makes it visible that the wheel step also ends a running latch hold.
  VCSheet2LatchHoldCountdown = 9;
  gauge::PixelPoint p{0, 0};
  H(E::kApuStarter)(&p, kUp);
  EXPECT_EQ(+VCSheet2LatchHoldCountdown, 0);
  // The visibility step is called directly, with no gauge installed. The countdown therefore does
  // not depend on an instance being present.
  for (int i = 0; i < 31; ++i) VCSheet2UpdateVisibility();
  EXPECT_EQ(+electrics->control.APU_STARTER_SW, 1);
  VCSheet2UpdateVisibility();
  EXPECT_EQ(+electrics->control.APU_STARTER_SW, 0);
}

// What a release does depends on the position. The locator returns from test, 1, to armed, 0, but
// stays when on, 2. A right press from on goes to armed and not straight to test, so testing takes
// a second press.
TEST_F(Sheet2PanelsTest, SpringLoadedSwitches) {
  // The loop and caution tests share one pattern: left gives 1, right gives 2 and a release gives
  // 0. For the loop test a leave is no release, so the switch stays at 2 when the mouse moves off.
  const auto elt = H(E::kLocator), loop = H(E::kFireLoopTest), caution = H(E::kCautionTest), skid = H(E::kAntiskid);
  // The antiskid switch counts 0 for off, 1 for on and 2 for test. Left presses climb 0, 1, 2 and
  // a release drops 2 to 1. A right press acts from on but not from test, so the system cannot go
  // from test to off in a single press.
  RunRows(*this, {
      {"ELT: a right press from armed tests", elt, kRight, nullptr, EXPECT_BYTE(fdr->ELT_switch, 1), "ELT: TEST"},
      {"ELT: the release re-arms", elt, kRightUp, nullptr, EXPECT_BYTE(fdr->ELT_switch, 0),
       "EMERGENCY LOCATOR TRANSMITTER"},
      {"ELT: a left press turns it on", elt, kLeft, nullptr, EXPECT_BYTE(fdr->ELT_switch, 2), "ELT: ON"},
      {"ELT: the release keeps it on", elt, kLeftUp, nullptr, EXPECT_BYTE(fdr->ELT_switch, 2), "ELT: ON"},
      {"ELT: a right press from on re-arms", elt, kRight, nullptr, EXPECT_BYTE(fdr->ELT_switch, 0),
       "EMERGENCY LOCATOR TRANSMITTER"},
      {"ELT: an unknown value leaves the text", elt, kMove, SET_BYTE(fdr->ELT_switch, 7), nullptr, nullptr},
      {"loop test: left", loop, kLeft, nullptr, EXPECT_BYTE(fire->controls.ENGINE_TEST_DETECTION_SW, 1), nullptr, 1, 2},
      {"loop test: release", loop, kLeftUp, nullptr, EXPECT_BYTE(fire->controls.ENGINE_TEST_DETECTION_SW, 0), nullptr,
       1, 2},
      {"loop test: right", loop, kRight, nullptr, EXPECT_BYTE(fire->controls.ENGINE_TEST_DETECTION_SW, 2), nullptr, 1,
       2},
      {"loop test: a leave leaves it", loop, kLeave, nullptr, EXPECT_BYTE(fire->controls.ENGINE_TEST_DETECTION_SW, 2),
       nullptr},
      {"caution test: right", caution, kRight, nullptr, EXPECT_BYTE(electrics->control.lightstest_sw, 2), nullptr, 1, 5},
      {"caution test: left", caution, kLeft, nullptr, EXPECT_BYTE(electrics->control.lightstest_sw, 1), nullptr, 1, 5},
      {"caution test: release", caution, kLeftUp, nullptr, EXPECT_BYTE(electrics->control.lightstest_sw, 0), nullptr, 1,
       5},
      {"antiskid: left from off", skid, kLeft, nullptr, EXPECT_BYTE(fc->FCECU.gaugedata.antiskid_sw, 1), nullptr},
      {"antiskid: left again tests", skid, kLeft, nullptr, EXPECT_BYTE(fc->FCECU.gaugedata.antiskid_sw, 2), nullptr},
      {"antiskid: a right press from test does nothing", skid, kRight, nullptr,
       EXPECT_BYTE(fc->FCECU.gaugedata.antiskid_sw, 2), nullptr},
      {"antiskid: the release returns to on", skid, kLeftUp, nullptr, EXPECT_BYTE(fc->FCECU.gaugedata.antiskid_sw, 1),
       nullptr},
      {"antiskid: right from on turns it off", skid, kRight, nullptr, EXPECT_BYTE(fc->FCECU.gaugedata.antiskid_sw, 0),
       nullptr},
  });
}

// The key events one lever call sends.
std::vector<std::pair<uint32_t, int32_t>> Drag(gauge::MouseCallback h, int32_t x, int32_t y, uint32_t flags) {
  // Clearing first makes the result the events of this one call. The list is returned as a copy,
  // so a later drag does not alter it.
  g_keys.clear();
  gauge::PixelPoint p{x, y};
  h(&p, flags);
  return g_keys;
}
using Keys = std::vector<std::pair<uint32_t, int32_t>>;

// A lever event carries the host's last received position plus the movement, on a scale where 100
// percent is 16384. The test leaves the host at 50 percent, so each forward drag starts from 8192
// again and the movements do not add up.
TEST_F(Sheet2PanelsTest, LeversMoveTheHostsLeversFromTheirOwnPositions) {
  FSXReceivedValues& host = Connect();
  host.throttleLever_pct[0] = 50.0;
  const auto pl1 = H(L::kPowerLever1);
  EXPECT_EQ(Drag(pl1, 3, 4, kLeft), (Keys{{65820, 8192}})) << "the press moves nothing";
  // Taking the anchor on the first drag keeps the lever from jumping by the distance between the
  // press at 4 and this point at 9.
  EXPECT_EQ(Drag(pl1, 3, 9, kLeftDrag), (Keys{{65820, 8192}})) << "the first drag takes its anchor";
  // Lever 1 moves 30 a pixel and y grows downwards, so 9 to 14 takes off 5 * 30 = 150.
  EXPECT_EQ(Drag(pl1, 3, 14, kLeftDrag), (Keys{{65820, 8042}})) << "5 pixels down";
  EXPECT_EQ(Drag(pl1, 3, 19, kRightDrag), (Keys{{65820, 8042}, {65821, 8042}})) << "a right drag moves both";
  // From 19 to -31 is 50 pixels, of which 20 count. The anchor still moves to -31, so the drag
  // after it measures 5 pixels and not the rest of the jump.
  EXPECT_EQ(Drag(pl1, 3, -31, kLeftDrag), (Keys{{65820, 8192 + 20 * 30}})) << "a jump counts as 20 pixels";
  host.throttleLever_pct[0] = -10.0;
  // Below zero the step is halved: -10 percent is -1638, and 5 pixels down take off 75, 15 a
  // pixel.
  EXPECT_EQ(Drag(pl1, 3, -26, kLeftDrag), (Keys{{65820, -1713}})) << "the reverse range";
  EXPECT_EQ(Drag(pl1, 3, 0, kMove), Keys{}) << "a move sends nothing";
  FADECSystemData& f = *fadec;
  // The angle in the text is cut, not rounded, so 35.7 shows as 35.
  f.FADEC_engines[0].PL_in_dgr = 35.7;
  Drag(pl1, 0, 0, kMove);
  EXPECT_STREQ(TooltipBuffer, "POWER LEVER 1: 35\xB0" " PLA");

  host.throttleLever_pct[1] = 50.0;
  const auto pl2 = H(L::kPowerLever2);
  // The events of this first drag are dropped, since it only sets the anchor for the one measured
  // next.
  Drag(pl2, 0, 0, kLeftDrag);
  EXPECT_EQ(Drag(pl2, 0, 1, kLeftDrag), (Keys{{65821, 8092}})) << "power lever 2: 100 a pixel";

  host.propellerLever_pct[1] = 100.0;
  const auto cl2 = H(L::kConditionLever2);
  Drag(cl2, 0, 0, kRightDrag);
  // 100 percent is 16384 and 2 pixels up add 300, so condition levers move 150 a pixel. Both
  // events carry the value worked out from lever 2, whatever lever 1's own position is, and lever
  // 2's event goes first.
  EXPECT_EQ(Drag(cl2, 0, -2, kRightDrag), (Keys{{65924, 16384 + 300}, {65923, 16384 + 300}}))
      << "both condition levers follow lever 2";
  // Converting a value that is not a number to an integer is undefined in C++, so the handler has
  // to drop out before it forms an event.
  host.propellerLever_pct[1] = std::nan("");
  EXPECT_EQ(Drag(cl2, 0, -2, kRightDrag), Keys{}) << "no position, no event";
  f.FADEC_engines[1].CL_in_pos = 1;
  Drag(cl2, 0, 0, kMove);
  EXPECT_STREQ(TooltipBuffer, "CONDITION LEVER2: START&&FEATHER");
  // An unknown lever position leaves the bare name of the lever, without a made-up setting.
  f.FADEC_engines[0].CL_in_pos = 9;
  Drag(H(L::kConditionLever1), 0, 0, kMove);
  EXPECT_STREQ(TooltipBuffer, "CONDITION LEVER1");
}

// The two halves of a lever handler use different sources. Moving needs the host's positions from
// the connector, while the text comes from the FADEC block and so still shows 80 here.
TEST_F(Sheet2PanelsTest, WithoutAConnectorTheLeversSendNothingButShowTheirText) {
  fadec->FADEC_engines[1].PL_in_dgr = 80.0;
  EXPECT_EQ(Drag(H(L::kPowerLever2), 0, 5, kLeftDrag), Keys{});
  EXPECT_STREQ(TooltipBuffer, "POWER LEVER 2: 80\xB0" " PLA");
}

TEST_F(Sheet2PanelsTest, TheTillerTurnsOnALeftDragAndSpringsBack) {
  const auto tiller = H(L::kTiller);
  // The lambda reads the block anew on each call and returns a copy, so each check sees the tiller
  // as the last drag left it.
  auto value = [&] { return double{fc->sensors.Tiller}; };
  Drag(tiller, 10, 0, kLeft);
  // The first drag sets the anchor at x = 10, and the tiller stays at 0.
  Drag(tiller, 10, 0, kLeftDrag);
  EXPECT_DOUBLE_EQ(value(), 0.0);
  // The tiller gains 0.005 a pixel, so 10 to 30 gives 0.1.
  Drag(tiller, 30, 0, kLeftDrag);
  EXPECT_DOUBLE_EQ(value(), 0.1) << "20 pixels";
  // 30 to 80 is 50 pixels, cut to 20, which adds 0.1 to the 0.1 already there. Unlike the power
  // levers, the tiller builds on its own last value.
  Drag(tiller, 80, 0, kLeftDrag);
  EXPECT_DOUBLE_EQ(value(), 0.2) << "a jump counts as 20";
  EXPECT_STREQ(TooltipBuffer, "STEERING: 19 %");
  // 80 to 100 adds 0.1, and the sum 1.05 is held to 1.0.
  fc->sensors.Tiller = 0.95;
  Drag(tiller, 100, 0, kLeftDrag);
  EXPECT_DOUBLE_EQ(value(), 1.0) << "held to full travel";
  EXPECT_STREQ(TooltipBuffer, "STEERING: 99 %");
  Drag(tiller, 0, 0, kMove);
  EXPECT_DOUBLE_EQ(value(), 1.0) << "a move only shows";
  fc->sensors.Tiller = std::nan("");
  // The result also shows that the move to x = 0 left the anchor at 100. From there 110 is 10
  // pixels, or 0.05; from 0 it would have been cut to 20 pixels and given 0.1.
  Drag(tiller, 110, 0, kLeftDrag);
  EXPECT_DOUBLE_EQ(value(), 0.05) << "a tiller that is not a number starts from 0";
  // A release at any deflection goes straight to 0, without steps in between.
  Drag(tiller, 110, 0, kLeftUp);
  EXPECT_DOUBLE_EQ(value(), 0.0);
  EXPECT_STREQ(TooltipBuffer, "STEERING: 0 %");
}

// The handler decides from the value it reads back, not from a memory of its own, so a change made
// elsewhere is respected. Zero becomes 100, and anything else becomes 0.
TEST_F(Sheet2PanelsTest, TheControlLockAlternatesAndAnyNonZeroValueIsLocked) {
  gauge::PixelPoint p{0, 0};
  const auto lock = H(L::kControlLock);
  g_lock = 0;
  lock(&p, kLeft);
  EXPECT_DOUBLE_EQ(g_lock, 100.0);
  lock(&p, kUp);
  EXPECT_DOUBLE_EQ(g_lock, 0.0);
  // A handler that compared with 100 would take 37 for unlocked and write 100. Reading it as
  // locked gives 0.
  g_lock = 37;
  lock(&p, kDown);
  EXPECT_DOUBLE_EQ(g_lock, 0.0);
  lock(&p, kMove);
  EXPECT_DOUBLE_EQ(g_lock, 0.0) << "a move does nothing";
}

// The totals catch rows added or lost anywhere in the table, and the sampled rows below catch
// changes of place, flags or text. A deliberate change to the table has to update both.
TEST_F(Sheet2PanelsTest, TheSheetsTableHasItsFullAccount) {
  const gauge::MouseRect* rows = VCSheet2MouseAreaTable;
  // An assertion, because the code below indexes up to row 405 and would read past the end of a
  // shorter table.
  ASSERT_EQ(VCSheet2MouseAreaRowCount(), 406u);
  const panel_test::MouseTableAccount account = panel_test::CountMouseRows(rows, 0, 406);
  EXPECT_EQ(account.parents, 105);
  EXPECT_EQ(account.tooltips, 104);
  EXPECT_EQ(account.live_tooltips, 46);
  EXPECT_EQ(account.clicks, 91);
  EXPECT_EQ(account.handlers.size(), 90u);
  // The last parent is closed before the end marker. The marker has to be the final row, since it
  // is what ends a walk through the table.
  EXPECT_EQ(rows[404].type, gauge::MouseRectType::EndParent);
  EXPECT_EQ(rows[405].type, gauge::MouseRectType::End);

  // Each check begins with its row index, followed by the rectangle, the flags and the text.
  // Inserting a row shifts the later ones, so the indices after it have to move along. The samples
  // mix rows with flags and no text, rows with both, and rows with text and no flags.
  const panel_test::MouseRowCheck checks[] = {
      {157, 534, 299, 17, 17, 0xA0606000, nullptr},
      {185, 535, 315, 15, 15, 0xA0606000, nullptr},
      {197, 32, 850, 45, 45, 0xA0400000, "APU FIRE EXTINGUISH"},
      {225, 347, 661, 36, 36, 0xA00A0800, "ENGINE STARTER PUSHBUTTON"},
      {233, 786, 27, 41, 41, 0xA04A6800, "APU STARTER PUSHBUTTON"},
      {249, 914, 863, 106, 25, 0x20420800, nullptr},
      {253, 249, 954, 44, 24, 0x20000000, "GPWS LANDING FLAPS OVERRIDE"},
      {257, 18, 160, 20, 19, 0xA04A6800, nullptr},
      {273, 1, 170, 7, 7, 0x20420800, "CHRONOMETER START//STOP"},
      {285, 23, 183, 20, 20, 0xA0406800, "AIRFRAME MANUAL DEICE SELECTOR"},
      {305, 2, 225, 20, 20, 0xA0606800, nullptr},
      {325, 86, 183, 20, 20, 0xA04A0800, "DIM-BRIGHT LIGHT MODE SWITCH"},
      {333, 388, 643, 25, 16, 0x20406000, "CONTROL LOCK"},
      {337, 304, 254, 39, 32, 0x20420800, "AP CANCEL. NOTE: IN THE REAL PLANE IT IS LOCATED ON THE YOKE"},
      {345, 238, 647, 25, 17, 0xA2C00000, nullptr},
      {361, 327, 647, 17, 14, 0x22C20000, nullptr},
      {365, 415, 7, 309, 125, 0, "PRESSURE COMPUTER"},
      {401, 650, 882, 39, 40, 0, "BAGGAGE COMPARTMENT FIRE BOTTLES LIGHTS"},
  };
  panel_test::ExpectMouseRows(rows, checks);

}

}  // namespace
}  // namespace sheet2_panels_test
