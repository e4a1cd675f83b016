#pragma once
// What every click handler of the cockpit sheets shares: the host's mouse
// flags and the three ways the handlers read them, the one live tooltip text,
// the click-sound request with the table of cockpit positions, and the kinds
// of control that recur on several sheets.
//
// Handlers run on the host's thread. They write single input fields of the
// system blocks (held bytes, 16-bit dimmer words) which the owning systems
// read on their next pass, without locks.
#include <cstddef>
#include <cstdint>
#include <span>

#include "blocks/SoundSystemData.h"
#include "platform/gauge/Gauge.h"

namespace gauge {
// Pointer moves with a button held, the two bits the stand-in header lacks.
inline constexpr uint32_t MOUSE_RIGHTDRAG = 0x02000000;
inline constexpr uint32_t MOUSE_LEFTDRAG = 0x00800000;
}  // namespace gauge

// Left press or wheel down turns a control down.
inline constexpr uint32_t kDecrementFlags = gauge::MOUSE_LEFTSINGLE | gauge::MOUSE_WHEEL_DOWN;
// Right press or wheel up turns it up.
inline constexpr uint32_t kIncrementFlags = gauge::MOUSE_RIGHTSINGLE | gauge::MOUSE_WHEEL_UP;
// Left press or either wheel direction works a button.
inline constexpr uint32_t kClickFlags = gauge::MOUSE_LEFTSINGLE | gauge::MOUSE_WHEEL_UP | gauge::MOUSE_WHEEL_DOWN;

inline bool IsDecrement(uint32_t flags) { return (flags & kDecrementFlags) != 0; }
inline bool IsIncrement(uint32_t flags) { return (flags & kIncrementFlags) != 0; }
inline bool IsClick(uint32_t flags) { return (flags & kClickFlags) != 0; }
// A pointer move (alone or with other bits) never sounds.
inline bool HasMove(uint32_t flags) { return (flags & gauge::MOUSE_MOVE) != 0; }
// Nothing but a move: the handler only rebuilds its tooltip.
inline bool IsPureMove(uint32_t flags) { return flags == gauge::MOUSE_MOVE; }
inline constexpr uint32_t kPressFlags = gauge::MOUSE_LEFTSINGLE | gauge::MOUSE_RIGHTSINGLE;
inline constexpr uint32_t kWheelFlags = gauge::MOUSE_WHEEL_UP | gauge::MOUSE_WHEEL_DOWN;

// The module's one live tooltip text, which every tooltip row showing a state
// points to; the handler under the pointer rebuilds it whole on each call.
// Holds "KVZ27" until the first handler writes it.
inline constexpr size_t kTooltipBufferBytes = 128;
extern char TooltipBuffer[kTooltipBufferBytes];
// Starts the text anew with `text`.
void SetTooltip(const char* text);
// Appends to the text; whatever would not fit the buffer is cut off.
void AppendTooltip(const char* text);
void AppendTooltipNumber(int32_t value);
// Back to the load text (tests).
void ResetTooltipBuffer();

// Click positions in the cockpit (x, y, z as the sound system places them),
// one table for every sheet, popup and panel; rows no control uses are zero.
inline constexpr int kClickSoundPositionRows = 20;
extern const sound3DPosType ClickSoundPositions[kClickSoundPositionRows];

// Click sound ids.
inline constexpr uint16_t kSmallSwitchClickSound = 1;
inline constexpr uint16_t kLargeSwitchClickSound = 2;
inline constexpr uint16_t kMicroOnOffClickSound = 3;
inline constexpr uint16_t kMicroSingleClickSound = 4;
inline constexpr uint16_t kRotaryClickSound = 5;
inline constexpr uint16_t kBrightKnobClickSound = 6;

// Asks the sound system for click `sound_id` at row `position_row` of
// ClickSoundPositions. Without the sound block (or for a row outside the
// table) nothing is asked; the control still acts.
void RequestClickSound(uint16_t sound_id, int position_row);

// A momentary button: `press_value` on any of the press flags, 0 on any of
// the release flags (a press carried by the same event wins). Other events
// leave the byte alone, so that a press the owning system has taken (and
// cleared on its own thread) is never written back.
void MomentaryButton(uint8_t& button, uint32_t flags, uint32_t press_flags, uint32_t release_flags,
                     uint8_t press_value);

// A dimmer word: down by `step` to no less than 0, up by `step` to no more
// than `cap`.
uint16_t DimmerDown(uint16_t value, uint16_t step);
uint16_t DimmerUp(uint16_t value, uint16_t step, uint16_t cap);

// The percentage a dimmer word shows in its tooltip: value / 655.35,
// truncated, 0 to 100.
int32_t DimmerPercent(uint16_t value);

// Appends a double as the tooltips show numbers: truncated towards zero
// (held to the 32-bit range, 0 for a value that is not a number).
void AppendTooltipTruncated(double value);
// Appends a double with two decimals ("%2.2f").
void AppendTooltipTwoDecimals(double value);

// The kinds of control the sheets share. Each works on the block byte the
// control stands for and tells whether it changed, so that a selector can
// click only when it moved.

// A two-position switch: 1 when it was 0, else 0, on any of on_flags.
bool ToggleSwitch(uint8_t& byte, uint32_t flags, uint32_t on_flags);
// A push that only ever writes: value on any of on_flags; the owning system
// clears the byte when it has taken it. kEveryEvent as both flags and
// on_flags writes whatever the event.
inline constexpr uint32_t kEveryEvent = ~0u;
bool PressButton(uint8_t& byte, uint32_t flags, uint32_t on_flags, uint8_t value);

// The countdown of a sheet's latching buttons: set to the hold value by a
// press that latched a button on, counted down once per visibility step.
using LatchHoldCountdown = uint8_t;
// One visibility step: down by one while not zero.
void CountDownLatchHold(LatchHoldCountdown& countdown);
// A push-on, push-off button that also works as a hold-to-run button:
//  - with wheel_toggles, a wheel event flips the button and ends the hold;
//  - a left or right press of a button that was off starts the hold; the
//    button is then on;
//  - on release_flags a button still on turns off once the hold has run
//    out, and the hold ends.
// So a short click latches, the next click unlatches, and a first press held
// past the countdown lets go at the release.
bool LatchWithHold(uint8_t& button, LatchHoldCountdown& countdown, uint32_t flags, uint8_t hold,
                   uint32_t release_flags, bool wheel_toggles);

// The 16-bit turn counter of a rotary knob that animates it in the 3-D
// cockpit: 5 per step, wrapping.
using KnobTurnCounter = uint16_t;
inline constexpr int32_t kKnobTurnStep = 5;
// direction -1, 0 or 1 (any sign of a larger step counts as one step).
void TurnKnobCounter(KnobTurnCounter& counter, int32_t direction);

// Step knobs on a signed delta byte that the owning system applies and
// clears: the steps between two of its passes add up, held to -128..127 so
// that a fast turn never wraps round to the other direction.
int8_t SaturatedDelta(int32_t value);
// Adds step (+-1 knobs).
void AddKnobStep(int8_t& delta, int32_t step);
// Adds AccelerateKnobStep(step): the sign alone when turned slowly, the
// whole step when the previous knob click came less than 5 ticks before.
void AddAcceleratedKnobStep(int8_t& delta, int32_t step);
// Stores AccelerateKnobStep(step), overwriting steps not yet taken.
void SetAcceleratedKnobStep(int8_t& delta, int32_t step);

// A selector's row of positions, listed from the decrement end to the
// increment end. A decrement moves one place towards the front, an
// increment one towards the back; an end stays unless the row wraps. A byte
// that is not in the row stays as it is.
struct SelectorPositions {
  std::span<const uint8_t> positions;
  bool wraps = false;
};
bool SelectorStep(uint8_t& byte, uint32_t flags, SelectorPositions row);
// A spring-loaded position: on any of release_flags, spring becomes
// neighbour.
bool SpringReturn(uint8_t& byte, uint32_t flags, uint32_t release_flags, uint8_t spring, uint8_t neighbour);
