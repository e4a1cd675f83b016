/*
 * Handles the mouse on the overhead knobs, selectors and switches for lighting, air and de-icing.
 * Two tables describe most of them: a dimmer row reads, steps and writes a 16-bit word, and a
 * selector row moves a byte along a list of positions and may spring back. The handler templates
 * take the row's index, so each mouse area gets a function of its own. The intake switches latch
 * on the sheet's shared countdown, and the dim-bright switch keeps its shown position apart from
 * the electrical one. While a block is null its controls do nothing, except that the dim-bright
 * switch still moves.
 */
#include "panels/vc/Sheet2Overhead.h"

#include "blocks/AirSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/cockpit/CockpitVariables.h"
#include "panels/vc/ClickHandlers.h"
#include "panels/vc/Sheet2Gauge.h"
#include "platform/gauge/Gauge.h"

namespace {

constexpr int kSoundRowA = 2, kSoundRowB = 3, kSoundRowC = 4, kSoundRowD = 5;
constexpr uint32_t kReleaseFlags = gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_RIGHTRELEASE | gauge::MOUSE_LEAVE;

// The dimmer words sit unaligned in the packed blocks: they are read and
// written by value, never through a reference.
#define WORD_FIELD(block, path)                                  \
  [](uint16_t& v) {                                              \
    auto* b = ModuleBlocks().block;                              \
    if (!b) return false;                                        \
    v = b->path;                                                 \
    return true;                                                 \
  },                                                             \
      [](uint16_t v) {                                           \
        if (auto* b = ModuleBlocks().block) b->path = v;         \
      }

enum class Shown { kPercent, kTemperature, kLandingAltitude };
struct DimmerDef {
  // Returns false while the block is null and leaves the argument alone; Dimmer then neither steps
  // nor writes a text.
  bool (*read)(uint16_t&);
  void (*write)(uint16_t);
  // In word units: steps of 2048 divide the 16-bit range into 32, the landing altitude's 512 into
  // 128. The outflow valve's top of 63488 is 31 whole steps of 2048.
  uint16_t step, top;
  bool reversed;  // increment lowers the word, tested first
  Shown shown;
  const char* text;
};

// WORD_FIELD expands to two functions, so it fills both the read and the write member of a row.
const DimmerDef kDimmers[] = {
    {WORD_FIELD(electricsData_, control.instlight_ovhd), 2048, 65535, false, Shown::kPercent,
     "OVERHEAD PANEL LIGHTING: "},
    {WORD_FIELD(electricsData_, control.instlight_glareshield), 2048, 65535, false, Shown::kPercent,
     "GLARESHIELD PANEL LIGHTING: "},
    {WORD_FIELD(electricsData_, control.instlight_center_fwd), 2048, 65535, false, Shown::kPercent,
     "CENTER CONSOLE FORWARD PANEL LIGHTING: "},
    {WORD_FIELD(electricsData_, control.instlight_center_aft), 2048, 65535, false, Shown::kPercent,
     "CENTER CONSOLE AFT PANEL LIGHTING: "},
    {WORD_FIELD(Air_, controls.fltcomp_temp_regulator), 2048, 65535, false, Shown::kTemperature,
     "FLIGHT COMPARTMENT TEMPERATURE REGULATOR: "},
    {WORD_FIELD(Air_, controls.cabin_temp_regulator), 2048, 65535, false, Shown::kTemperature,
     "CABIN COMPARTMENT TEMPERATURE REGULATOR: "},
    {WORD_FIELD(Air_, controls.landing_altitude_input), 512, 65535, true, Shown::kLandingAltitude,
     "LANDING ALTITUDE: "},
    {WORD_FIELD(Air_, controls.fwd_valve_pos_input), 2048, 63488, false, Shown::kPercent,
     "MANUAL FWD OUTFLOW VALVE: "},
};
// Indexes into kDimmers, in the order of its rows; the two must be changed together.
enum { kOvhdDim, kGlareDim, kFwdDim, kAftDim, kFltTemp, kCabinTemp, kLdgAlt, kOutflow };

template <int kDimmer>
bool Dimmer(gauge::PixelPoint*, uint32_t flags) {
  const DimmerDef& d = kDimmers[kDimmer];
  uint16_t v = 0;
  if (!d.read(v)) return false;
  // For the reversed landing altitude, an increment event takes the DimmerDown path with step 512
  // and a decrement event the DimmerUp path.
  const bool lower = d.reversed ? IsIncrement(flags) : IsDecrement(flags);
  const bool raise = d.reversed ? IsDecrement(flags) : IsIncrement(flags);
  // One step a call: the lowering test comes first.
  const uint16_t next = lower ? DimmerDown(v, d.step) : raise ? DimmerUp(v, d.step, d.top) : v;
  // Moves reach this handler too; they leave the word unwritten and only refresh the text.
  if (next != v) d.write(next);
  // The buffer is shared by many controls, so the text is started anew here before anything is
  // appended. The percentage and temperature come from next, the value just stored.
  SetTooltip(d.text);
  switch (d.shown) {
    case Shown::kPercent:
      AppendTooltipNumber(DimmerPercent(next));
      AppendTooltip("%%");
      break;
    case Shown::kTemperature:
      // The divisor is 65536 / 12, so the word spans 12 degrees from 12 upwards: 0 gives 12, 32768
      // gives 18, and 65535 gives 23.9998 before truncation.
      AppendTooltipTruncated(next / 5461.333333333333 + 12);
      AppendTooltip("\xB0" "C");
      break;
    case Shown::kLandingAltitude: {
      // Not null here, because the word was read through the same block above. This display
      // therefore suits only words that live in Air_.
      const AirSystemData* air = ModuleBlocks().Air_;
      // The feet come from the air system's logic and not from the word; nothing in this handler
      // recomputes them after a step.
      const int32_t feet = air->logic.selectedLandingAltitude;
      AppendTooltipNumber(feet);
      AppendTooltip(" FT");
      break;
    }
  }
  return false;
}

// A selector: its row of positions, the spring position that returns on a
// release or leave, its texts by value and its click place.
struct SelectorDef {
  uint8_t* (*byte)();
  // Byte values in the order the knob passes through them, which need not be numeric order.
  std::span<const uint8_t> positions;
  bool wraps;
  bool has_spring;
  bool spring_only_without_step;  // the spring returns only on an event that took no step
  // Used only with has_spring: the byte value that does not stay, and the value it returns to.
  uint8_t spring, neighbour;
  // A value beyond the end of this list shows the fallback, so the fallback often names the
  // highest position. With a null fallback the selector writes no text.
  std::span<const char* const> texts;  // by value; empty: no text written
  const char* fallback;
  int sound_row;
};

#define BYTE_FIELD(block, path) \
  []() -> uint8_t* { auto* b = ModuleBlocks().block; return b ? &b->path : nullptr; }

// Value 2 lies between 0 and 1, so turning from 0 to 1 passes through 2.
constexpr uint8_t kDuctRow[] = {0, 2, 1};
constexpr uint8_t kBleedRow[] = {1, 0, 2};
constexpr uint8_t kWiperRow[] = {0, 1, 2, 3};
constexpr uint8_t kAirframeModeRow[] = {3, 0, 1, 2};
constexpr uint8_t kManualRow[] = {0, 1, 2, 3, 4, 5, 6, 7};
// The momentary 2 stands at the end of the row, next to the 0 it springs back to.
constexpr uint8_t kPropTimerRow[] = {2, 0, 1};
constexpr uint8_t kWindshieldRow[] = {0, 1, 2};

constexpr const char* kDuctTexts[] = {"TEMPERATURE INDICATOR SWITCH: CABIN DUCT",
                                      "TEMPERATURE INDICATOR SWITCH: FLIGHT COMPARTMENT DUCT"};
// Texts are indexed by byte value, not by place in kBleedRow: 1 is MIN although it comes first in
// the row, and 2 has no text here and shows the fallback, MAX.
constexpr const char* kBleedTexts[] = {"BLEED MODE: NORMAL", "BLEED MODE: MIN"};
constexpr const char* kWiperTexts[] = {"WIPERS: PARK", "WIPERS: OFF", "WIPERS: LOW", "WIPERS: HIGH"};
constexpr const char* kAirframeTexts[] = {"AIRFRAME DEICE MODE: OFF", "AIRFRAME DEICE MODE: SLOW",
                                          "AIRFRAME DEICE MODE: FAST"};
constexpr const char* kWindshieldTexts[] = {"WINDSHIELD DEICE MODE: OFF", "WINDSHIELD DEICE MODE: WARM UP"};

const SelectorDef kSelectors[] = {
    {BYTE_FIELD(Air_, controls.cabin_duct_gauge_sw), kDuctRow, false, false, false, 0, 0, kDuctTexts,
     "TEMPERATURE INDICATOR SWITCH: CABIN", kSoundRowC},
    {BYTE_FIELD(Air_, controls.bleed_mode_sw), kBleedRow, false, false, false, 0, 0, kBleedTexts,
     "BLEED MODE: MAX", kSoundRowC},
    // PARK springs back to OFF.
    {BYTE_FIELD(Antiice_, controls.Wiper_sw), kWiperRow, false, true, true, 0, 1, kWiperTexts, "WIPERS CONTROL",
     kSoundRowB},
    {BYTE_FIELD(Antiice_, controls.airframe_mode_select_sw), kAirframeModeRow, false, false, false, 0, 0,
     kAirframeTexts, "AIRFRAME DEICE MODE: MANUAL", kSoundRowA},
    {BYTE_FIELD(Antiice_, controls.airframe_manual_select_sw), kManualRow, true, false, false, 0, 0, {}, nullptr,
     kSoundRowA},
    // The one-shot position 2 is momentary. The area shows the live text, so
    // the handler writes a constant one of its own rather than leave another
    // control's state there.
    {BYTE_FIELD(Antiice_, controls.prop_timer_sw), kPropTimerRow, false, true, false, 2, 0, {},
     "PROP DEICE TIMER SWITCH", kSoundRowA},
    {BYTE_FIELD(Antiice_, controls.Windshield_heat_sw), kWindshieldRow, false, false, false, 0, 0,
     kWindshieldTexts, "WINDSHIELD DEICE MODE: NORMAL", kSoundRowB},
};
// Indexes into kSelectors, in the order of its rows. This order differs from that of the mouse
// areas below.
enum { kDuct, kBleed, kWipers, kAirframeMode, kAirframeManual, kPropTimer, kWindshield };

template <int kSelector>
bool Selector(gauge::PixelPoint*, uint32_t flags) {
  const SelectorDef& d = kSelectors[kSelector];
  uint8_t* byte = d.byte();
  if (!byte) return false;
  bool changed = SelectorStep(*byte, flags, {d.positions, d.wraps});
  const bool stepped = IsDecrement(flags) || IsIncrement(flags);
  // A step that brings the wipers to PARK (0) must not be undone by the same event. The spring is
  // skipped then, and a later release or leave without a step returns the byte to OFF (1).
  if (d.has_spring && !(d.spring_only_without_step && stepped))
    changed |= SpringReturn(*byte, flags, kReleaseFlags, d.spring, d.neighbour);
  if (d.fallback) {
    // Read back after both the step and the spring, so the text names the position where the knob
    // ended up.
    const uint8_t s = AtomicLoad(*byte);
    SetTooltip(s < d.texts.size() ? d.texts[s] : d.fallback);
  }
  // Either a step or a spring return can set this; an event that changes nothing stays silent.
  if (changed) RequestClickSound(kBrightKnobClickSound, d.sound_row);
  return false;
}

template <uint8_t* (*kByte)(), const char* const* kTexts>
bool IntakeSwitch(gauge::PixelPoint*, uint32_t flags) {
  uint8_t* byte = kByte();
  if (!byte) return false;
  // This is the same countdown that the glareshield's latching buttons use, not one per switch.
  LatchWithHold(*byte, VCSheet2LatchHoldCountdown, flags, kVCSheet2LatchHold, kReleaseFlags, false);
  SetTooltip(AtomicLoad(*byte) != 0 ? kTexts[0] : kTexts[1]);
  return false;
}
uint8_t* LeftIntake() { auto* a = ModuleBlocks().Antiice_; return a ? &a->controls.engine_intake_sw_1 : nullptr; }
uint8_t* RightIntake() { auto* a = ModuleBlocks().Antiice_; return a ? &a->controls.engine_intake_sw_2 : nullptr; }
// The text for a nonzero byte comes first, as IntakeSwitch picks entry 0 for it.
constexpr const char* kLeftIntakeTexts[] = {"LEFT ENGINE INTAKE SWITCH: OPEN", "LEFT ENGINE INTAKE SWITCH: CLOSED"};
constexpr const char* kRightIntakeTexts[] = {"RIGHT ENGINE INTAKE SWITCH: OPEN",
                                             "RIGHT ENGINE INTAKE SWITCH: CLOSED"};

// Spring-loaded to the centre: a right press dims, a left press brightens,
// the electrical switch keeps the side last pressed.
bool DimBright(gauge::PixelPoint*, uint32_t flags) {
  // Kept so that the sound follows real movement: a press from 0 to 1 clicks, the release back to
  // 0 clicks again, and a leave with the switch already at 0 does not.
  const uint8_t before = CautionLightBrightnessSwitch;
  ElectricalSystemData* electrics = ModuleBlocks().electricsData_;
  auto set = [&](uint8_t pos) {
    CautionLightBrightnessSwitch = pos;
    if (electrics) AtomicStore(electrics->control.lightsbrightness_sw, pos);
  };
  // If an event carried both presses, the left one would win, because it is applied second.
  if (flags & gauge::MOUSE_RIGHTSINGLE) set(1);
  if (flags & gauge::MOUSE_LEFTSINGLE) set(2);
  // Only the shown switch returns to the centre. The electrical byte is left out on purpose of
  // this line, so it still holds 1 or 2 after the release.
  if (flags & kReleaseFlags) CautionLightBrightnessSwitch = 0;
  if (CautionLightBrightnessSwitch != before) RequestClickSound(kSmallSwitchClickSound, kSoundRowD);
  return false;
}

constexpr uint32_t kDimmerMask = 0xA0606000;
constexpr uint32_t kSelectorMask = 0xA0406800;
// Adds the button releases that kSelectorMask lacks; the spring-loaded selectors and the latching
// intake switches act on them.
constexpr uint32_t kSpringMask = 0xA04A6800;

// Entries are found by the numeric value of Sheet2OverheadControl, so they must stand in the order
// of its enumerators.
constexpr MouseAreaEntry kAreas[] = {
    {{534, 299, 17, 17}, TooltipBuffer, kDimmerMask, Dimmer<kOvhdDim>},
    {{552, 298, 16, 17}, TooltipBuffer, kDimmerMask, Dimmer<kGlareDim>},
    {{569, 298, 16, 17}, TooltipBuffer, kDimmerMask, Dimmer<kFwdDim>},
    {{586, 298, 16, 17}, TooltipBuffer, kDimmerMask, Dimmer<kAftDim>},
    {{603, 298, 17, 17}, TooltipBuffer, kDimmerMask, Selector<kDuct>},
    {{621, 298, 16, 18}, TooltipBuffer, kDimmerMask, Dimmer<kFltTemp>},
    {{636, 298, 17, 17}, TooltipBuffer, kDimmerMask, Dimmer<kCabinTemp>},
    {{535, 315, 15, 15}, TooltipBuffer, kDimmerMask, Dimmer<kLdgAlt>},
    {{810, 379, 49, 49}, TooltipBuffer, kSpringMask, IntakeSwitch<LeftIntake, kLeftIntakeTexts>},
    {{876, 379, 49, 49}, TooltipBuffer, kSpringMask, IntakeSwitch<RightIntake, kRightIntakeTexts>},
    {{18, 160, 20, 19}, TooltipBuffer, kSpringMask, Selector<kWipers>},
    {{2, 183, 20, 20}, TooltipBuffer, kSelectorMask, Selector<kAirframeMode>},
    {{23, 183, 20, 20}, "AIRFRAME MANUAL DEICE SELECTOR", kSelectorMask, Selector<kAirframeManual>},
    {{44, 183, 20, 20}, TooltipBuffer, kSpringMask, Selector<kPropTimer>},
    {{2, 204, 20, 20}, TooltipBuffer, kSelectorMask, Selector<kWindshield>},
    {{2, 225, 20, 20}, TooltipBuffer, 0xA0606800, Dimmer<kOutflow>},
    {{23, 225, 20, 20}, TooltipBuffer, kSelectorMask, Selector<kBleed>},
    {{86, 183, 20, 20}, "DIM-BRIGHT LIGHT MODE SWITCH", 0xA04A0800, DimBright},
};
// Catches a missing or extra entry, but not two entries that have changed places.
static_assert(std::size(kAreas) == static_cast<size_t>(Sheet2OverheadControl::kCount));

}  // namespace

const MouseAreaEntry& VCSheet2OverheadArea(Sheet2OverheadControl c) { return kAreas[static_cast<size_t>(c)]; }
