/*
 * Turns mouse events on the second sheet's engine, APU, fire, test and clock controls into switch
 * bytes of the shared system blocks. The table near the end pairs a rectangle with a tooltip, an
 * event mask and a handler, and the accessor at the very end returns a row by its control's enum
 * value. Templates cover the toggling, latching, request and held buttons; starters and
 * three-position switches have handlers of their own. A handler fetches its block afresh at each
 * event and writes nothing to a block that is null.
 */
#include "panels/vc/Sheet2EnginePanels.h"

#include "blocks/ClocksSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDRSystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/cockpit/CockpitVariables.h"
#include "panels/vc/ClickHandlers.h"
#include "panels/vc/Sheet2Gauge.h"
#include "platform/gauge/Gauge.h"

namespace {

constexpr int kSoundRowA = 2, kSoundRowD = 5;
// Includes MOUSE_LEAVE, so sliding the pointer off a control lets go of it just as a button
// release does.
constexpr uint32_t kReleaseFlags = gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_RIGHTRELEASE | gauge::MOUSE_LEAVE;
// Without MOUSE_LEAVE: switches tested against this set spring back on a button release alone.
constexpr uint32_t kBothReleases = gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_RIGHTRELEASE;
constexpr uint32_t kLeft = gauge::MOUSE_LEFTSINGLE, kRight = gauge::MOUSE_RIGHTSINGLE;

// Expands to a captureless lambda, which converts to the plain function pointer ByteDef holds. The
// block is looked up when the pointer is called, not when the table is built, so the table may
// exist before the blocks do.
#define BYTE_FIELD(block, path) \
  []() -> uint8_t* { auto* b = ModuleBlocks().block; return b ? &b->path : nullptr; }

// A byte with its two texts (when not 0, when 0).
struct ByteDef {
  // Returns null while the owning block is absent; callers must test it before use.
  uint8_t* (*byte)();
  const char* on;
  const char* off;
};
const ByteDef kBytes[] = {
    {BYTE_FIELD(FADEC_, controls.ignition1), "ENGINE 1 IGNITION: NORMAL", "ENGINE 1 IGNITION: OFF"},
    {BYTE_FIELD(FADEC_, controls.ignition2), "ENGINE 2 IGNITION: NORMAL", "ENGINE 2 IGNITION: OFF"},
    {BYTE_FIELD(electricsData_, control.APU_PWR_SW), "APU POWER: ON", "APU POWER: OFF"},
    {BYTE_FIELD(electricsData_, control.APU_GEN_SW), "APU DC GENERATOR: ON", "APU DC GENERATOR: OFF"},
    {BYTE_FIELD(electricsData_, control.APU_BLAIR_SW), "APU BLEED AIR: ON", "APU BLEED AIR: OFF"},
    {BYTE_FIELD(Fire_, controls.handle1_pulled), "FUEL CUT-OFF ENGINE1: ON", "FUEL CUT-OFF ENGINE1: OFF"},
    {BYTE_FIELD(Fire_, controls.handle2_pulled), "FUEL CUT-OFF ENGINE2: ON", "FUEL CUT-OFF ENGINE2: OFF"},
};
// Indexes kBytes, so the order must follow its rows. Nothing checks this at compile time: a
// swapped pair would drive one switch from another's control.
enum { kIgn1, kIgn2, kApuPwr, kApuGen, kApuBleed, kCutoff1, kCutoff2 };

// kOnFlags names the events that flip the byte. The text is written on every event, not just on a
// flip, so hovering already shows the present state.
template <int kByte, uint32_t kOnFlags>
bool Toggle(gauge::PixelPoint*, uint32_t flags) {
  const ByteDef& d = kBytes[kByte];
  if (uint8_t* b = d.byte()) {
    ToggleSwitch(*b, flags, kOnFlags);
    // Read again after the switch has acted, so a click shows the new state.
    SetTooltip(AtomicLoad(*b) != 0 ? d.on : d.off);
  }
  return false;
}

template <int kByte>
bool Latch(gauge::PixelPoint*, uint32_t flags) {
  const ByteDef& d = kBytes[kByte];
  if (uint8_t* b = d.byte()) {
    // The APU power, generator and bleed buttons share this one countdown, which the sheet's
    // visibility pass counts down.
    LatchWithHold(*b, VCSheet2LatchHoldCountdown, flags, kVCSheet2LatchHold, kReleaseFlags, true);
    SetTooltip(AtomicLoad(*b) != 0 ? d.on : d.off);
  }
  return false;
}

// A request the owning system takes and clears.
template <uint8_t* (*kByte)(), uint8_t kValue>
bool Request(gauge::PixelPoint*, uint32_t flags) {
  if (uint8_t* b = kByte()) PressButton(*b, flags, kClickFlags, kValue);
  return false;
}

// Held while pressed; with a sound row, clicks whenever the byte changed.
template <uint8_t* (*kByte)(), uint32_t kPress, uint32_t kRelease, uint8_t kValue, int kSoundRow = -1>
bool Momentary(gauge::PixelPoint*, uint32_t flags) {
  uint8_t* b = kByte();
  if (!b) return false;
  const uint8_t before = AtomicLoad(*b);
  MomentaryButton(*b, flags, kPress, kRelease, kValue);
  // Comparing with the value before the event keeps moves and other events that change nothing
  // silent. The default row of -1 means no sound at all.
  if (kSoundRow >= 0 && AtomicLoad(*b) != before) RequestClickSound(kMicroSingleClickSound, kSoundRow);
  return false;
}

// Named functions rather than lambdas in a table, because Request and Momentary take the getter as
// a template argument.
#define BYTE_GETTER(name, block, path) \
  uint8_t* name() { auto* b = ModuleBlocks().block; return b ? &b->path : nullptr; }
BYTE_GETTER(kApuExtg, Fire_, controls.APU_EXTG_SW)
BYTE_GETTER(kApuFireTest, Fire_, controls.APU_FIRE_TEST_SW)
BYTE_GETTER(kAftExtg, Fire_, controls.BAGGAGE_AFT_EXTG_SW)
BYTE_GETTER(kFwdExtg, Fire_, controls.BAGGAGE_FWD_EXTG_SW)
BYTE_GETTER(kFwdTest, Fire_, controls.BAGGAGE_FWD_TEST_SW)
BYTE_GETTER(kBusReset, electricsData_, control.busFaultReset)
BYTE_GETTER(kFdrTest, FDR_, FDR_test_button_pressed)
BYTE_GETTER(kEt1, Clocks_, clock[0].controls_.ET_pressed)
BYTE_GETTER(kEt2, Clocks_, clock[1].controls_.ET_pressed)
BYTE_GETTER(kChr1, Clocks_, clock[0].controls_.CHR_pressed)
BYTE_GETTER(kChr2, Clocks_, clock[1].controls_.CHR_pressed)

// The engine start trigger stays for the engine control to take.
bool EngineStarter(gauge::PixelPoint*, uint32_t flags) {
  if (flags & kPressFlags) {
    // Set even when the FADEC block is absent, so the button still moves.
    EngineStartButtonHold = 255;
    if (FADECSystemData* fadec = ModuleBlocks().FADEC_) AtomicStore(fadec->controls.start_button_trigger, 1);
  } else if (flags & kReleaseFlags) {
    // Drops the button's hold alone; the trigger byte is left as it is.
    EngineStartButtonHold = 0;
  }
  return false;
}

// A wheel step runs the starter for 32 visibility steps, a press until the
// release (or 255 steps); the sheet's visibility pass lets go at 0.
bool ApuStarter(gauge::PixelPoint*, uint32_t flags) {
  ElectricalSystemData* electrics = ModuleBlocks().electricsData_;
  auto set = [&](uint8_t held, uint8_t sw) {
    ApuStarterButtonState = held;
    if (electrics) AtomicStore(electrics->control.APU_STARTER_SW, sw);
  };
  if (flags & kWheelFlags) {
    set(32, 1);
    // Cancels any hold still running for the latching APU buttons.
    VCSheet2LatchHoldCountdown = 0;
  }
  if (flags & kPressFlags) set(255, 1);
  // Tested last, so an event carrying both a press and a release ends released. A leave event also
  // ends a wheel-started run before its 32 steps are up.
  if (flags & kReleaseFlags) set(0, 0);
  return false;
}

// 0 armed, 1 test (held), 2 on.
bool Locator(gauge::PixelPoint*, uint32_t flags) {
  FDRSystemData* fdr = ModuleBlocks().FDR_;
  if (!fdr) return false;
  uint8_t s = AtomicLoad(fdr->ELT_switch);
  // From 0, a left press gives 2 and its release keeps 2; a right press gives 1 and its release
  // returns to 0. From 2, only a right press goes back to 0.
  if ((flags & kLeft) && s == 0) s = 2;
  if (flags & kRight) s = s == 2 ? 0 : s == 0 ? 1 : s;
  if ((flags & kBothReleases) && s == 1) s = 0;
  AtomicStore(fdr->ELT_switch, s);
  static constexpr const char* kTexts[] = {"EMERGENCY LOCATOR TRANSMITTER", "ELT: TEST", "ELT: ON"};
  // A byte above 2 passes through unchanged; the guard keeps it from indexing past kTexts, and the
  // tooltip stays as it was.
  if (s < 3) SetTooltip(kTexts[s]);
  return false;
}

// 1 while the left button is held, 2 while the right one is, 0 on release. The click sounds on
// both press and release, as each changes the byte.
bool FireLoopTest(gauge::PixelPoint*, uint32_t flags) {
  FireSystemData* fire = ModuleBlocks().Fire_;
  if (!fire) return false;
  uint8_t& b = fire->controls.ENGINE_TEST_DETECTION_SW;
  const uint8_t before = AtomicLoad(b);
  uint8_t s = before;
  if (flags & kLeft) s = 1;
  if (flags & kRight) s = 2;
  if (flags & kBothReleases) s = 0;
  AtomicStore(b, s);
  if (s != before) RequestClickSound(kSmallSwitchClickSound, kSoundRowA);
  return false;
}

bool CautionTest(gauge::PixelPoint*, uint32_t flags) {
  ElectricalSystemData* electrics = ModuleBlocks().electricsData_;
  if (!electrics) return false;
  uint8_t& b = electrics->control.lightstest_sw;
  const uint8_t before = AtomicLoad(b);
  uint8_t s = before;
  // A press that includes the right button selects 2, any other press 1.
  if (flags & kPressFlags) s = (flags & kRight) ? 2 : 1;
  if (flags & kBothReleases) s = 0;
  AtomicStore(b, s);
  if (s != before) RequestClickSound(kSmallSwitchClickSound, kSoundRowD);
  return false;
}

// 0 off, 1 on, 2 test (momentary).
bool Antiskid(gauge::PixelPoint*, uint32_t flags) {
  FlightControlsSystemData* fc = ModuleBlocks().FlightControls_;
  if (!fc) return false;
  uint8_t& b = fc->FCECU.gaugedata.antiskid_sw;
  uint8_t s = AtomicLoad(b);
  // From 0, the first left press gives 1 and its release keeps it; a second gives 2, and that
  // release falls back to 1. A right press switches off from 1 only.
  if (flags & kLeft) s = s == 0 ? 1 : s == 1 ? 2 : s;
  if ((flags & kRight) && s == 1) s = 0;
  if ((flags & kBothReleases) && s == 2) s = 1;
  AtomicStore(b, s);
  return false;
}

constexpr uint32_t kApuMask = 0xA04A6800;
constexpr uint32_t kRequestMask = 0xA0400000;
constexpr uint32_t kLeftPressRelease = 0x20020000;
constexpr uint32_t kSpringMask = 0xA04A0800;
constexpr uint32_t kClockEtMask = 0x20406000;
constexpr uint32_t kHeldMask = 0x20420800;
// Lets the ignition switches flip on a wheel step too; the fuel cut-offs take presses alone.
constexpr uint32_t kTogglePress = kPressFlags | kWheelFlags;
constexpr const char* kEtText = "LOWER DISPLAY: ELAPSED TIME//CHRONOMETER SWITCH";
constexpr const char* kChrText = "CHRONOMETER START//STOP";
constexpr uint32_t kLeftRelLeave = gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_LEAVE;

// Rows must stand in the order of Sheet2EngineControl. Rows naming TooltipBuffer show the text
// their handler writes, the others a fixed one. The rectangles are repeated in kOverheadImageAreas
// of Sheet2Gauge.cpp, so moving a control means changing both.
constexpr MouseAreaEntry kAreas[] = {
    {{32, 850, 45, 45}, "APU FIRE EXTINGUISH", kRequestMask, Request<kApuExtg, 1>},
    {{102, 948, 50, 50}, "APU FIRE TEST", kHeldMask, Momentary<kApuFireTest, kLeft, kLeftRelLeave, 1, kSoundRowA>},
    {{694, 764, 48, 49}, "AFT BAGGAGE COMPARTMENT FIRE EXTINGUISH", kRequestMask, Request<kAftExtg, 1>},
    {{696, 944, 43, 41}, "FORWARD BAGGAGE COMPARTMENT FIRE EXTINGUISH", kRequestMask, Request<kFwdExtg, 1>},
    {{628, 946, 53, 54}, "FORWARD BAGGAGE COMPARTMENT FIRE TEST", kLeftPressRelease,
     Momentary<kFwdTest, kLeft, gauge::MOUSE_LEFTRELEASE, 1>},
    {{86, 204, 20, 20}, "DC BUS FAILURE RESET", kLeftPressRelease,
     Momentary<kBusReset, kLeft, gauge::MOUSE_LEFTRELEASE, 1>},
    {{86, 225, 20, 20}, "FLIGHT DATA RECORDER TEST", kLeftPressRelease,
     Momentary<kFdrTest, kLeft, gauge::MOUSE_LEFTRELEASE, 1>},
    {{347, 661, 36, 36}, "ENGINE STARTER PUSHBUTTON", 0xA00A0800, EngineStarter},
    {{739, 27, 41, 41}, TooltipBuffer, kApuMask, Latch<kApuPwr>},
    {{786, 27, 41, 41}, "APU STARTER PUSHBUTTON", kApuMask, ApuStarter},
    {{835, 27, 41, 41}, TooltipBuffer, kApuMask, Latch<kApuGen>},
    {{884, 27, 41, 41}, TooltipBuffer, kApuMask, Latch<kApuBleed>},
    {{122, 638, 106, 25}, TooltipBuffer, kHeldMask, Toggle<kCutoff1, kPressFlags>},
    {{914, 863, 106, 25}, TooltipBuffer, kHeldMask, Toggle<kCutoff2, kPressFlags>},
    {{44, 225, 20, 20}, TooltipBuffer, kSpringMask, Locator},
    {{1, 162, 7, 7}, kEtText, kClockEtMask, Request<kEt1, 1>},
    {{9, 162, 7, 7}, kEtText, kClockEtMask, Request<kEt2, 1>},
    {{1, 170, 7, 7}, kChrText, kHeldMask, Momentary<kChr1, kClickFlags, kLeftRelLeave, 255>},
    {{9, 170, 7, 7}, kChrText, kHeldMask, Momentary<kChr2, kClickFlags, kLeftRelLeave, 255>},
    {{23, 204, 20, 20}, TooltipBuffer, 0xA0406800, Toggle<kIgn1, kTogglePress>},
    {{44, 204, 20, 20}, TooltipBuffer, 0xA0406800, Toggle<kIgn2, kTogglePress>},
    {{65, 183, 20, 20}, "ENGINE FIRE DETECTION LOOP TEST", kSpringMask, FireLoopTest},
    {{65, 204, 20, 20}, "CAUTION-ADVISORY TEST", kSpringMask, CautionTest},
    {{65, 225, 20, 20}, "ANTISKID SWITCH", kSpringMask, Antiskid},
};
// Catches a missing or extra row, but not two rows in the wrong order.
static_assert(std::size(kAreas) == static_cast<size_t>(Sheet2EngineControl::kCount));

}  // namespace

// c must be below kCount, as the index is not checked. The reference stays valid for the module's
// life.
const MouseAreaEntry& VCSheet2EngineArea(Sheet2EngineControl c) { return kAreas[static_cast<size_t>(c)]; }
