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
