#include "panels/vc/Sheet3TestTrimHgs.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

#include "blocks/AirdataSystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/StallSystemData.h"
#include "framework/ModuleContext.h"
#include "host/cockpit/CockpitVariables.h"
#include "host/gauges/PanelServiceCalls.h"
#include "panels/vc/ClickHandlers.h"
#include "panels/vc/HgsPanelKeys.h"

namespace {

constexpr uint32_t kTestSwitchMask = 0xA04A0000;  // both presses, move, both releases
constexpr uint32_t kTrimSwitchMask = 0xA04A0800;  // as the test switches, and leave
constexpr uint32_t kHgsKeyMask = 0xA0400000;      // both presses, move
constexpr uint32_t kReleaseFlags = gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_RIGHTRELEASE;
constexpr uint32_t kLetGoFlags = kReleaseFlags | gauge::MOUSE_LEAVE;

// ClickSoundPositions rows.
constexpr int kAftPedestalRow = 4;    // aft baggage smoke test
constexpr int kTestPanelRow = 6;      // the four tests beside the captain
constexpr int kCentreConsoleRow = 12; // the trims
constexpr int kGearHornRow = 18;

// A spring-loaded test switch: the byte its system reads, the values the
// two presses select (one-position switches select 1 with either), the
// texts for 0, 1 and 2.
struct TestSwitch {
  uint8_t* (*field)();  // null without the block
  uint8_t right_value;
  const char* texts[3];
  uint16_t sound;
  int sound_row;
};

template <auto Block, auto Member>
uint8_t* BlockByte() {
  auto* block = ModuleBlocks().*Block;
  return block ? &Member(*block) : nullptr;
}

uint8_t& ToWarn(PSEUSystemData& b) { return b.controls.to_warn_switch; }
uint8_t& AdcTest(AirdataSystemData& b) { return b.controls_Operational_Test_Switch; }
uint8_t& StallTest(StallSystemData& b) { return b.STALL_computer_TEST_switch; }
uint8_t& OsgTest(PCUSystemData& b) { return b.OSGTestButtonPressed; }
uint8_t& GearHorn(FlightControlsSystemData& b) { return b.sensors.GearWarnSwitch; }
uint8_t& AftBaggageTest(FireSystemData& b) { return b.controls.BAGGAGE_AFT_TEST_SW; }

constexpr int kAftBaggageSwitch = 5;

const TestSwitch kTestSwitches[] = {
    {BlockByte<&ModuleBlockPointers::PSEU_, ToWarn>, 1,
     {"T/O WARNING", "T/O WARNING TEST: ON", "T/O WARNING TEST: ON"}, kSmallSwitchClickSound, kTestPanelRow},
    {BlockByte<&ModuleBlockPointers::airData_, AdcTest>, 2, {"ADC TEST", "ADC TEST #1", "ADC TEST #2"},
     kSmallSwitchClickSound, kTestPanelRow},
    {BlockByte<&ModuleBlockPointers::Stall_, StallTest>, 2,
     {"STALL WARNING TEST", "STALL WARNING TEST #1", "STALL WARNING TEST #2"}, kSmallSwitchClickSound, kTestPanelRow},
    {BlockByte<&ModuleBlockPointers::PCU_, OsgTest>, 1,
     {"OVERSPEED GOVERNER TEST", "OVERSPEED GOVERNER TEST: ON", "OVERSPEED GOVERNER TEST: ON"},
     kLargeSwitchClickSound, kTestPanelRow},
    {BlockByte<&ModuleBlockPointers::FlightControls_, GearHorn>, 2, {"GEAR HORN", "GEAR HORN: MUTE", "GEAR HORN: TEST"},
     kSmallSwitchClickSound, kGearHornRow},
    {BlockByte<&ModuleBlockPointers::Fire_, AftBaggageTest>, 2,
     {"AFT BAGGAGE COMPT SMOKE TEST", "AFT BAGGAGE COMPT SMOKE TEST #1", "AFT BAGGAGE COMPT SMOKE TEST #2"},
     kSmallSwitchClickSound, kAftPedestalRow},
};

// The value the switch is left at by this event; `value` when the event
// moves it not at all.
uint8_t TestSwitchValue(uint8_t value, uint32_t flags, uint8_t right_value, bool is_release_winning) {
  if (is_release_winning) {
    // The aft baggage switch takes the bits one after the other, so a
    // release carried by a press leaves it at rest.
    if (flags & gauge::MOUSE_LEFTSINGLE) value = 1;
    if (flags & gauge::MOUSE_RIGHTSINGLE) value = right_value;
    if (flags & kReleaseFlags) value = 0;
    return value;
  }
  if (flags & gauge::MOUSE_LEFTSINGLE) return 1;
  if (flags & gauge::MOUSE_RIGHTSINGLE) return right_value;
  if (flags & kReleaseFlags) return 0;
  return value;
}

template <int kSwitch>
bool TestSwitchHandler(gauge::PixelPoint*, uint32_t flags) {
  const TestSwitch& s = kTestSwitches[kSwitch];
  uint8_t value = 0;
  if (uint8_t* field = s.field()) {
    // The tested system reads the byte on its own thread.
    std::atomic_ref<uint8_t> byte(*field);
    value = TestSwitchValue(byte.load(), flags, s.right_value, kSwitch == kAftBaggageSwitch);
    byte.store(value);
  }
  SetTooltip(s.texts[value < 2 ? value : 2]);
  if (!HasMove(flags)) RequestClickSound(s.sound, s.sound_row);
  return false;
}

// "<prefix>NN%% RIGHT" or "...LEFT" from a trim command (fraction of full
// trim, positive to the right); a value that is not a number shows neutral.
void TrimTooltip(const char* prefix, float command) {
  SetTooltip(prefix);
  if (command > 0) {
    AppendTooltipTruncated(double{command} * 100);
    AppendTooltip("%% RIGHT");
  } else if (command < 0) {
    AppendTooltipTruncated(-double{command} * 100);
    AppendTooltip("%% LEFT");
  } else {
    AppendTooltip("NEUTRAL");
  }
}

// The commands sit at odd offsets of the packed block: read by value.
float RudderTrimCommand() {
  const FlightControlsSystemData* fc = ModuleBlocks().FlightControls_;
  return fc ? fc->out.rudderTrim_cmd : 0.0f;
}
float AileronTrimCommand() {
  const FlightControlsSystemData* fc = ModuleBlocks().FlightControls_;
  return fc ? fc->out.aileronTrim_cmd : 0.0f;
}

// Two steps each way: 1 and 2 with the left button, 3 and 4 with the right.
// The 3-D cockpit writer turns the step into trim keys and springs the knob
// back once it has been let go for a while.
bool RudderTrimKnob(gauge::PixelPoint*, uint32_t flags) {
  const uint8_t before = RudderTrimKnobState;
  if (flags & gauge::MOUSE_LEFTSINGLE) {
    if (RudderTrimKnobState == 0 || RudderTrimKnobState == 1) ++RudderTrimKnobState;
    RudderTrimKnobReleased = 0;
  }
  if (flags & gauge::MOUSE_RIGHTSINGLE) {
    if (RudderTrimKnobState == 0) RudderTrimKnobState = 3;
    else if (RudderTrimKnobState == 3) RudderTrimKnobState = 4;
    RudderTrimKnobReleased = 0;
  }
  if (flags & kLetGoFlags) RudderTrimKnobReleased = 1;
  TrimTooltip("RUDDER TRIM: ", RudderTrimCommand());
  if (RudderTrimKnobState != before) RequestClickSound(kBrightKnobClickSound, kCentreConsoleRow);
  return false;
}

// Held to one side: the first trim key goes at the press, the writer repeats
// it while the switch stays there.
bool AileronTrimSwitch(gauge::PixelPoint*, uint32_t flags) {
  const uint8_t before = AileronTrimSwitchState;
  if (flags & gauge::MOUSE_LEFTSINGLE) {
    TriggerHostKeyEvent(kAileronTrimLeftKeyEvent, 1);
    AileronTrimSwitchState = 1;
  } else if (flags & gauge::MOUSE_RIGHTSINGLE) {
    TriggerHostKeyEvent(kAileronTrimRightKeyEvent, 1);
    AileronTrimSwitchState = 2;
  } else if (flags & kLetGoFlags) {
    AileronTrimSwitchState = 0;
  }
  TrimTooltip("AILERONS TRIM: ", AileronTrimCommand());
  if (AileronTrimSwitchState != before) RequestClickSound(kMicroSingleClickSound, kCentreConsoleRow);
  return false;
}

template <uint8_t kCode>
bool HgsKey(gauge::PixelPoint*, uint32_t flags) {
  PressHGSPanelKey(flags, kCode);
  return false;
}

constexpr MouseAreaRect kTestSwitchRects[] = {{954, 209, 11, 11}, {966, 209, 11, 11}, {978, 209, 11, 11},
                                              {990, 209, 11, 11}, {954, 197, 11, 11}, {966, 197, 11, 11}};
static_assert(std::size(kTestSwitchRects) == std::size(kTestSwitches));

template <size_t... I>
constexpr std::array<MouseAreaEntry, sizeof...(I)> TestSwitchEntries(std::index_sequence<I...>) {
  return {MouseAreaEntry{kTestSwitchRects[I], TooltipBuffer, kTestSwitchMask, TestSwitchHandler<I>}...};
}
constexpr auto kTestSwitchAreas = TestSwitchEntries(std::make_index_sequence<std::size(kTestSwitchRects)>{});

constexpr MouseAreaEntry kTrimAreas[] = {
    {{978, 263, 16, 12}, TooltipBuffer, kTrimSwitchMask, RudderTrimKnob},
    {{978, 277, 16, 12}, TooltipBuffer, kTrimSwitchMask, AileronTrimSwitch},
};

constexpr MouseAreaEntry HgsArea(MouseAreaRect r, const char* tooltip, gauge::MouseCallback handler) {
  return {r, tooltip, kHgsKeyMask, handler};
}
constexpr uint8_t Digit(int d) { return static_cast<uint8_t>(kHgsKeyDigit0 + d); }

constexpr MouseAreaEntry kHgsAreas[] = {
    HgsArea({703, 336, 29, 9}, "HGS MODE", HgsKey<kHgsKeyMode>),
    HgsArea({703, 354, 29, 9}, "HGS STANDBY", HgsKey<kHgsKeyStandby>),
    HgsArea({703, 371, 29, 9}, "HGS RUNWAY", HgsKey<kHgsKeyRunway>),
    HgsArea({703, 390, 29, 9}, "HGS GS", HgsKey<kHgsKeyGs>),
    HgsArea({817, 323, 30, 9}, "HGS CLR", HgsKey<kHgsKeyClear>),
    HgsArea({851, 323, 26, 9}, "HGS DISPLAY BRIGHT", HgsKey<kHgsKeyBright>),
    HgsArea({883, 323, 26, 9}, "HGS DISPLAY DIM", HgsKey<kHgsKeyDim>),
    HgsArea({864, 418, 18, 17}, "HGS 0", HgsKey<Digit(0)>),
    HgsArea({840, 346, 18, 17}, "HGS 1", HgsKey<Digit(1)>),
    HgsArea({864, 346, 18, 17}, "HGS 2", HgsKey<Digit(2)>),
    HgsArea({888, 346, 18, 17}, "HGS 3", HgsKey<Digit(3)>),
    HgsArea({840, 370, 18, 17}, "HGS 4", HgsKey<Digit(4)>),
    HgsArea({864, 370, 18, 17}, "HGS 5", HgsKey<Digit(5)>),
    HgsArea({888, 370, 18, 17}, "HGS 6", HgsKey<Digit(6)>),
    HgsArea({840, 394, 18, 17}, "HGS 7", HgsKey<Digit(7)>),
    HgsArea({864, 394, 18, 17}, "HGS 8", HgsKey<Digit(8)>),
    HgsArea({888, 394, 18, 17}, "HGS 9", HgsKey<Digit(9)>),
    HgsArea({840, 418, 18, 17}, "HGS ENTER", HgsKey<kHgsKeyEnter>),
    HgsArea({888, 418, 18, 17}, "HGS TEST", HgsKey<kHgsKeyTest>),
};

constexpr MouseAreaEntry kTooltipOnlyAreas[] = {
    {{803, 128, 25, 11}, "AHRS DIRECTIONAL GYRO SLAVED MODE", 0, nullptr},
    {{803, 202, 25, 11}, "AHRS DIRECTIONAL GYRO SLAVED MODE", 0, nullptr},
    {{841, 128, 25, 11}, "AHRS PITCH BASIC MODE (NO TAS CORRECTION)", 0, nullptr},
    {{841, 202, 25, 11}, "AHRS PITCH BASIC MODE (NO TAS CORRECTION)", 0, nullptr},
    {{3, 580, 25, 162}, "ELEVATOR TRIM INDICATOR", 0, nullptr},
};

}  // namespace

std::span<const MouseAreaEntry> TestSwitchAreas() { return kTestSwitchAreas; }
std::span<const MouseAreaEntry> TrimSwitchAreas() { return kTrimAreas; }
std::span<const MouseAreaEntry> HgsKeyAreas() { return kHgsAreas; }
std::span<const MouseAreaEntry> PedestalTooltipOnlyAreas() { return kTooltipOnlyAreas; }
