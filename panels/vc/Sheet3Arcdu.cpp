/*
 * Builds the two constant tables of mouse areas for the ARCDU units, together with the handlers
 * behind them. A control is known by its index from 0 to 36: Entry derives the rectangle, tooltip
 * and event mask from it, and ArcduHandler picks the handling function from the same index at
 * compile time, so both depend on the same index constants. On an event the handler looks up the
 * unit's record in the EFIS block and writes an input field there; without the block that write is
 * skipped.
 */
#include "panels/vc/Sheet3Arcdu.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "blocks/EFISSystemData.h"
#include "blocks/NavSystemData.h"
#include "framework/ModuleContext.h"
#include "host/cockpit/CockpitVariables.h"
#include "panels/vc/ClickHandlers.h"

namespace {

constexpr uint32_t kKeyMask = 0x20420800;          // left press, move, left release, leave
constexpr uint32_t kPushbuttonMask = 0xA0406800;   // both presses, move, wheel, leave
constexpr uint32_t kRadio1KnobMask = 0xE0606000;   // all presses, move, repeat, wheel
// The repeat and middle-press bits of the radio 1 mask are left out, so holding the button on a
// tuning knob of ARCDU 2 brings no repeat events.
constexpr uint32_t kRadio2KnobMask = 0xA0406000;   // both presses, move, wheel
constexpr uint32_t kVolumeKnobMask = 0xE0606000;
constexpr int kSoundRow = 12;
constexpr int kSideKeys = 8;
constexpr uint8_t kHeldSideKey = 8;  // R4
// This is an index in the control table, while kHeldSideKey above is a key code. Codes start at 1,
// so R4 has index 7 and code 8.
constexpr int kIdent = 8;
constexpr int kFirstPushbutton = 9;
constexpr int kPushbuttons = 12;
constexpr int kOuterKnob = kFirstPushbutton + kPushbuttons;  // 21
constexpr int kInnerKnob = kOuterKnob + 1;
constexpr int kFirstVolumeKnob = kInnerKnob + 1;  // 23
constexpr int kVolumeKnobs = 14;
static_assert(kFirstVolumeKnob + kVolumeKnobs == kSheet3ArcduControlCount);
// Sixteen steps cover the whole range: from 0 the fifteenth gives 61440, and the sixteenth is
// clamped to 65535.
constexpr uint16_t kVolumeStep = 4096;
constexpr uint16_t kVolumeTop = 65535;

// The order must match the columns of kVolumeRects, since both are read with the control index
// less 23.
constexpr int kVolumeRegisters[kVolumeKnobs] = {
    ARCDU_SOUND_REG_VHF1, ARCDU_SOUND_REG_VORILS1, ARCDU_SOUND_REG_SPKR, ARCDU_SOUND_REG_VHF2,
    ARCDU_SOUND_REG_VORILS2, ARCDU_SOUND_REG_MKR,  ARCDU_SOUND_REG_HF,   ARCDU_SOUND_REG_AUX1,
    ARCDU_SOUND_REG_AUX2,   ARCDU_SOUND_REG_DME1,  ARCDU_SOUND_REG_ADF1, ARCDU_SOUND_REG_SERV_INT,
    ARCDU_SOUND_REG_DME2,   ARCDU_SOUND_REG_ADF2};

// Null while the EFIS block is not there, which callers have to test. The unit is not
// range-checked: it comes from the handlers' template argument, 0 or 1.
ARCDU_type* Unit(int unit) {
  EFISSystemData* efis = ModuleBlocks().EFISdata_;
  return efis ? &efis->ARCDUs[unit] : nullptr;
}

void Click(uint16_t sound) { RequestClickSound(sound, kSoundRow); }
bool MovesOrLeaves(uint32_t flags) { return (flags & (gauge::MOUSE_MOVE | gauge::MOUSE_LEAVE)) != 0; }

// Only R4 clears its code at the release; the other keys leave theirs for the radio logic to take.
// A press and a release both click, as only move and leave events are silent.
void SideKey(int unit, uint8_t code, uint32_t flags) {
  if (ARCDU_type* a = Unit(unit)) {
    if (flags & gauge::MOUSE_LEFTSINGLE)
      a->cntrl_sidekey_input = code;
    else if (code == kHeldSideKey && (flags & gauge::MOUSE_LEFTRELEASE))
      a->cntrl_sidekey_input = 0;
  }
  if (!MovesOrLeaves(flags)) Click(kMicroSingleClickSound);
}

void Pushbutton(int unit, uint8_t code, uint32_t flags) {
  ARCDU_type* a = Unit(unit);
  if (a && IsClick(flags)) a->cntrl_key_pressed = code;
  if (!MovesOrLeaves(flags)) Click(kMicroSingleClickSound);
}

// ARCDU 1's knobs animate the pedestal's radio 1 knobs: one count a step,
// wrapping.
void TuningKnob(int unit, bool is_outer, uint32_t flags) {
  ARCDU_type* a = Unit(unit);
  uint16_t* counter = nullptr;
  if (unit == 0) counter = &PedestalKnobCounters[is_outer ? kRadio1HighKnob : kRadio1LowKnob];
  auto step = [&](int32_t d) {
    if (a) {
      int8_t delta = is_outer ? a->cntrl_tune_large : a->cntrl_tune_small;
      AddKnobStep(delta, d);
      (is_outer ? a->cntrl_tune_large : a->cntrl_tune_small) = delta;
    }
    // The 16-bit count goes from 0 down to 65535 and from 65535 up to 0, and it moves even when
    // the EFIS block is missing.
    if (counter) *counter = static_cast<uint16_t>(*counter + d);
  };
  if (IsDecrement(flags)) step(-1);
  if (IsIncrement(flags)) step(1);
  // Neither radio knob mask asks for leave events, so testing for a move is enough here.
  if (!HasMove(flags)) Click(kRotaryClickSound);
}

// The volume words are packed at odd addresses: copied, never referenced.
uint16_t LoadVolume(const ARCDU_type& a, int reg) {
  uint16_t v;
  // A register takes two bytes counted from the start of cntrl_sound_volume, so register 3 is
  // bytes 6 and 7.
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&a) + offsetof(ARCDU_type, cntrl_sound_volume) + 2 * reg, 2);
  return v;
}
void StoreVolume(ARCDU_type& a, int reg, uint16_t v) {
  std::memcpy(reinterpret_cast<uint8_t*>(&a) + offsetof(ARCDU_type, cntrl_sound_volume) + 2 * reg, &v, 2);
}

// The test keeps the subtraction from wrapping below 0: 5000 gives 904, while 4096 or less gives
// 0.
uint16_t VolumeDown(uint16_t v) { return v > kVolumeStep ? static_cast<uint16_t>(v - kVolumeStep) : 0; }
uint16_t VolumeUp(uint16_t v) {
  // The limit is 61439, which keeps the sum within 16 bits: 61438 gives 65534, and 61439 or more
  // gives 65535.
  return v < kVolumeTop - kVolumeStep ? static_cast<uint16_t>(v + kVolumeStep) : kVolumeTop;
}

// The knob's centre, whatever its area: the push of the knob.
bool IsAtCentre(const gauge::PixelPoint* p) { return p && p->x > 4 && p->x < 14 && p->y > 3 && p->y < 9; }

void VolumeKnob(int unit, int reg, const gauge::PixelPoint* point, uint32_t flags) {
  ARCDU_type* a = Unit(unit);
  const uint16_t v = a ? LoadVolume(*a, reg) : 0;
  // The tooltip shows the volume before this event.
  SetTooltip("VOLUME: ");
  // The percentage is cut to a whole number: 32768 shows 50, and a single step of 4096 shows 6.
  AppendTooltipNumber(static_cast<int32_t>(v / 655.36));
  AppendTooltip("%%");
  if (!a) return;
  // Wheel events end here, so that turning the wheel over the centre is not taken for a push.
  if (flags & kWheelFlags) {
    if (flags & gauge::MOUSE_WHEEL_DOWN) StoreVolume(*a, reg, VolumeDown(v));
    if (flags & gauge::MOUSE_WHEEL_UP) StoreVolume(*a, reg, VolumeUp(v));
    return;
  }
  // A push is a press with x from 5 to 13 and y from 4 to 8, or a middle press anywhere on the
  // knob. The return keeps it from stepping the volume as well.
  if (((flags & kPressFlags) && IsAtCentre(point)) || (flags & gauge::MOUSE_MIDDLESINGLE)) {
    a->cntrl_sound_volume_act[reg] = 1;
    return;
  }
  if (flags & gauge::MOUSE_LEFTSINGLE) StoreVolume(*a, reg, VolumeDown(v));
  // The word is read again because the line before may just have stored a new one.
  if (flags & gauge::MOUSE_RIGHTSINGLE) StoreVolume(*a, reg, VolumeUp(LoadVolume(*a, reg)));
}

// Only two transponders exist: a selected index above 1 is ignored.
void Ident(int unit, uint32_t flags) {
  if (!(flags & gauge::MOUSE_LEFTSINGLE)) return;
  ARCDU_type* a = Unit(unit);
  NavSystemData* nav = ModuleBlocks().Nav_;
  if (a && nav) {
    // Copied once, so that the range test and the index use the same number.
    const uint8_t t = a->selectedTransponder;
    if (t < std::size(nav->atcTransponders)) nav->atcTransponders[t].ident = 1;
  }
  Click(kMicroSingleClickSound);
}

// The callback is not told which control was hit, so each control gets its own instance with unit
// and index built in. Index 12 becomes pushbutton code 4, 21 the outer tuning knob and 23 the
// first volume register.
template <int kUnit, int kControl>
bool ArcduHandler(gauge::PixelPoint* point, uint32_t flags) {
  if constexpr (kControl < kSideKeys)
    SideKey(kUnit, kControl + 1, flags);
  else if constexpr (kControl == kIdent)
    Ident(kUnit, flags);
  else if constexpr (kControl < kOuterKnob)
    Pushbutton(kUnit, kControl - kFirstPushbutton + 1, flags);
  else if constexpr (kControl < kFirstVolumeKnob)
    TuningKnob(kUnit, kControl == kOuterKnob, flags);
  else
    VolumeKnob(kUnit, kVolumeRegisters[kControl - kFirstVolumeKnob], point, flags);
  return false;
}

constexpr const char* kSideKeyTooltips[kSideKeys] = {"ARCDU SIDEKEY L1", "ARCDU SIDEKEY L2", "ARCDU SIDEKEY L3",
                                                     "ARCDU SIDEKEY L4", "ARCDU SIDEKEY R1", "ARCDU SIDEKEY R2",
                                                     "ARCDU SIDEKEY R3", "ARCDU SIDEKEY R4"};
constexpr const char* kPushbuttonTooltips[kPushbuttons] = {
    "PAGE1\\2 PUSHBUTTON",           "EXPANDED PAGE PUSHBUTTON",        "DME HOLD ON/OFF SWITCH",
    "CHANNELS PAGE PUSHBUTTON",      "BRIGHTNESS\\RETURN PUSHBUTTON",   "PREVIOUS PAGE PUSHBUTTON",
    "NEXT PAGE PUSHBUTTON",          "MAINTENANCE FUNCTION PUSHBUTTON", "PASSENGER ADVISORY PUSHBUTTON",
    "CABIN CHIME PUSHBUTTON",        "CABIN CALL PUSHBUTTON",           "EMERGENCY CALL PUSHBUTTON"};
constexpr MouseAreaRect kVolumeRects[2][kVolumeKnobs] = {
    {{925, 222, 13, 11}, {940, 222, 13, 11}, {955, 222, 13, 11}, {968, 222, 13, 11}, {983, 222, 13, 11},
     {999, 222, 13, 11}, {820, 234, 13, 11}, {834, 234, 13, 11}, {850, 234, 13, 11}, {865, 234, 13, 11},
     {881, 234, 13, 11}, {893, 234, 15, 12}, {910, 234, 12, 12}, {926, 234, 12, 12}},
    {{941, 234, 13, 11}, {954, 234, 13, 11}, {969, 234, 13, 11}, {984, 234, 13, 11}, {999, 234, 13, 11},
     {821, 247, 13, 11}, {834, 247, 12, 12}, {849, 247, 12, 12}, {863, 247, 12, 12}, {878, 247, 12, 12},
     {893, 247, 12, 12}, {909, 247, 12, 12}, {923, 247, 12, 12}, {938, 247, 12, 12}},
};

constexpr MouseAreaEntry Entry(int unit, int control, gauge::MouseCallback handler) {
  constexpr int32_t kSideKeyY[] = {412, 428, 445, 460};
  constexpr int32_t kPushbuttonX[2][4] = {{332, 367, 403, 437}, {561, 597, 631, 667}};
  constexpr int32_t kPushbuttonY[2][3] = {{322, 350, 378}, {333, 359, 388}};
  if (control < kSideKeys) {
    const int32_t x = control < 4 ? (unit == 0 ? 507 : 613) : (unit == 0 ? 589 : 696);
    return {{x, kSideKeyY[control % 4], 19, 13}, kSideKeyTooltips[control], kKeyMask, handler};
  }
  if (control == kIdent) return {{unit == 0 ? 273 : 300, 358, 20, 16}, "ATC ID PUSHBUTTON", kKeyMask, handler};
  if (control < kOuterKnob) {
    const int k = control - kFirstPushbutton;
    // The buttons lie four to a row: k of 6 is the third column of the second row, at 403, 350 on
    // unit 0.
    return {{kPushbuttonX[unit][k % 4], kPushbuttonY[unit][k / 4], 31, 21}, kPushbuttonTooltips[k], kPushbuttonMask,
            handler};
  }
  if (control < kFirstVolumeKnob) {
    const bool is_outer = control == kOuterKnob;
    const int32_t x = (unit == 0 ? 836 : 866) + (is_outer ? 0 : 15);
    return {{x, 222, 13, 11}, is_outer ? "TUNE WHOLE PART" : "TUNE FRACTION PART",
            unit == 0 ? kRadio1KnobMask : kRadio2KnobMask, handler};
  }
  // The tooltip is the shared buffer instead of a fixed text, as VolumeKnob composes the
  // percentage anew at each event.
  return {kVolumeRects[unit][control - kFirstVolumeKnob], TooltipBuffer, kVolumeKnobMask, handler};
}

template <int kUnit, size_t... I>
constexpr std::array<MouseAreaEntry, sizeof...(I)> UnitControls(std::index_sequence<I...>) {
  return {Entry(kUnit, static_cast<int>(I), ArcduHandler<kUnit, static_cast<int>(I)>)...};
}

constexpr auto kArcdu1 = UnitControls<0>(std::make_index_sequence<kSheet3ArcduControlCount>{});
constexpr auto kArcdu2 = UnitControls<1>(std::make_index_sequence<kSheet3ArcduControlCount>{});

}  // namespace

// The spans refer to tables with static storage, so they stay valid as long as the program runs.
std::span<const MouseAreaEntry> ArcduControlAreas(int unit) {
  if (unit == 0) return kArcdu1;
  if (unit == 1) return kArcdu2;
  return {};
}
