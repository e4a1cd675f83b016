/*
 * Shared steps for cockpit click handlers: composing the tooltip text, posting click sounds and
 * turning mouse flags into new switch, dimmer, knob and selector values. The tooltip is one global
 * buffer, begun with SetTooltip and extended by the append functions. Control bytes are read and
 * written atomically because other threads use them, and the switch helpers return whether the
 * byte changed, so a caller can tell a real move from an ignored event.
 */
#include "panels/vc/ClickHandlers.h"

#include <cstdio>
#include <cstring>

#include "display/ChangeDetector.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "framework/SaturatingCast.h"

namespace {
constexpr const char* kTooltipLoadText = "KVZ27";
}

char TooltipBuffer[kTooltipBufferBytes] = "KVZ27";

// The buffer is emptied before the copy, so text must not point into it.
void SetTooltip(const char* text) {
  TooltipBuffer[0] = '\0';
  AppendTooltip(text);
}

// Text that does not fit is cut and the buffer stays terminated. At least one byte is left for the
// terminator, so a full buffer simply stays as it is.
void AppendTooltip(const char* text) {
  const size_t used = std::strlen(TooltipBuffer);
  std::snprintf(TooltipBuffer + used, kTooltipBufferBytes - used, "%s", text);
}

// Sixteen bytes hold the longest value, -2147483648, with its terminator.
void AppendTooltipNumber(int32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
  AppendTooltip(digits);
}

void ResetTooltipBuffer() { SetTooltip(kTooltipLoadText); }

const sound3DPosType ClickSoundPositions[kClickSoundPositionRows] = {
    {0.0, 0.0, 0.0},    {0.0, 0.0, 0.0},     {-1.0, 1.3, -0.3},  {-1.0, 0.7, -1.4},  {1.0, 1.3, -0.3},
    {1.0, 0.7, -1.4},   {-3.0, -1.5, -2.0},  {3.0, -1.5, -2.0},  {0.0, 0.0, 0.0},    {0.0, 0.0, 0.0},
    {0.0, -2.2, -2.7},  {0.0, -1.9, -1.7},   {0.0, -2.3, -0.4},  {0.0, 0.0, 0.0},    {-2.3, -0.9, -2.7},
    {0.0, -0.9, -2.7},  {2.3, -0.9, -2.7},   {-4.5, -1.9, -2.9}, {0.0, -1.5, -3.3},  {4.5, -1.9, -2.9},
};

// Drops the request silently if there is no sound block or the row is outside the table.
void RequestClickSound(uint16_t sound_id, int position_row) {
  SoundSystemData* sound = ModuleBlocks().Sound_;
  if (!sound || position_row < 0 || position_row >= kClickSoundPositionRows) return;
  PostSwitchSoundRequest(*sound, sound_id, ClickSoundPositions[position_row]);
}

// A press wins when both kinds of flag are set. With neither, the button keeps its value.
void MomentaryButton(uint8_t& button, uint32_t flags, uint32_t press_flags, uint32_t release_flags,
                     uint8_t press_value) {
  if (flags & press_flags)
    AtomicStore(button, press_value);
  else if (flags & release_flags)
    AtomicStore(button, 0);
}

uint16_t DimmerDown(uint16_t value, uint16_t step) {
  return value > step ? static_cast<uint16_t>(value - step) : 0;
}

// Adds in 32 bits so that the cap is tested before any wrap: 65000 + 1000 is 66000, not 464. A
// value already above the cap is brought down to it.
uint16_t DimmerUp(uint16_t value, uint16_t step, uint16_t cap) {
  const uint32_t up = uint32_t{value} + step;
  return up >= cap ? cap : static_cast<uint16_t>(up);
}

// Rounds down: 655 gives 0 and 32768 gives 50.
int32_t DimmerPercent(uint16_t value) { return static_cast<int32_t>(value / 655.35); }

void AppendTooltipTruncated(double value) { AppendTooltipNumber(SaturatingCast<int32_t>(value)); }

void AppendTooltipTwoDecimals(double value) {
  char digits[48];
  std::snprintf(digits, sizeof digits, "%2.2f", value);
  AppendTooltip(digits);
}

namespace {

// Block bytes that the owning systems read (and some clear) on their own
// threads: each write is one atomic store, reporting whether the byte changed.
template <class T>
bool Store(T& byte, T value) {
  if (AtomicLoad(byte) == value) return false;
  AtomicStore(byte, value);
  return true;
}

}  // namespace

// Any value other than 0 counts as on, so a byte of 2 goes to 0.
bool ToggleSwitch(uint8_t& byte, uint32_t flags, uint32_t on_flags) {
  if (!(flags & on_flags)) return false;
  return Store<uint8_t>(byte, AtomicLoad(byte) == 0 ? 1 : 0);
}

bool PressButton(uint8_t& byte, uint32_t flags, uint32_t on_flags, uint8_t value) {
  if (!(flags & on_flags)) return false;
  return Store(byte, value);
}

void CountDownLatchHold(LatchHoldCountdown& countdown) {
  if (countdown != 0) --countdown;
}

// A short click latches the button, a long press acts only while held. With hold 10, a release
// after 4 counts finds 6 left and the button stays 1; after 10 or more it goes back to 0. A wheel
// toggle clears the countdown, so a later release is not taken for the end of a short click.
bool LatchWithHold(uint8_t& button, LatchHoldCountdown& countdown, uint32_t flags, uint8_t hold,
                   uint32_t release_flags, bool wheel_toggles) {
  bool changed = false;
  if (wheel_toggles && (flags & kWheelFlags)) {
    changed |= Store<uint8_t>(button, AtomicLoad(button) == 0 ? 1 : 0);
    countdown = 0;
  }
  if (flags & kPressFlags) {
    // Only a press from off starts the countdown. On a latched button it stays 0, so the release
    // that follows unlatches it.
    if (AtomicLoad(button) == 0) countdown = hold;
    changed |= Store<uint8_t>(button, 1);
  }
  if (flags & release_flags) {
    if (countdown == 0 && AtomicLoad(button) != 0) changed |= Store<uint8_t>(button, 0);
    countdown = 0;
  }
  return changed;
}

void TurnKnobCounter(KnobTurnCounter& counter, int32_t direction) {
  if (direction > 0) counter = static_cast<KnobTurnCounter>(counter + kKnobTurnStep);
  if (direction < 0) counter = static_cast<KnobTurnCounter>(counter - kKnobTurnStep);
}

int8_t SaturatedDelta(int32_t value) {
  return static_cast<int8_t>(value < INT8_MIN ? INT8_MIN : value > INT8_MAX ? INT8_MAX : value);
}

// Adds to what the byte still holds, so quick turns pile up to the limits: 100 plus a step of 50
// gives 127.
void AddKnobStep(int8_t& delta, int32_t step) {
  // A step beyond the byte is held to it before the sum, so the sum cannot overflow.
  Store(delta, SaturatedDelta(int32_t{AtomicLoad(delta)} + SaturatedDelta(step)));
}

void AddAcceleratedKnobStep(int8_t& delta, int32_t step) { AddKnobStep(delta, AccelerateKnobStep(step)); }

// Replaces the byte instead of adding to it, so only the latest turn counts.
void SetAcceleratedKnobStep(int8_t& delta, int32_t step) {
  AtomicStore(delta, SaturatedDelta(AccelerateKnobStep(step)));
}

// Moves to the neighbour in the row's order, not to the next number. At an end it wraps or stays,
// and staying returns false: from 2 in the row 0, 1, 2, up gives 0 with wrapping and 2 without. A
// value not in the row is left untouched.
bool SelectorStep(uint8_t& byte, uint32_t flags, SelectorPositions row) {
  const int32_t direction = IsDecrement(flags) ? -1 : IsIncrement(flags) ? 1 : 0;
  const std::span<const uint8_t> p = row.positions;
  if (direction == 0 || p.empty()) return false;
  const uint8_t now = AtomicLoad(byte);
  size_t at = 0;
  while (at < p.size() && p[at] != now) ++at;
  if (at == p.size()) return false;
  const size_t last = p.size() - 1;
  size_t next = at;
  if (direction < 0)
    next = at > 0 ? at - 1 : row.wraps ? last : at;
  else
    next = at < last ? at + 1 : row.wraps ? 0 : at;
  return Store(byte, p[next]);
}

// Acts only while the byte is at the sprung position, so releasing the button elsewhere moves
// nothing.
bool SpringReturn(uint8_t& byte, uint32_t flags, uint32_t release_flags, uint8_t spring, uint8_t neighbour) {
  if (!(flags & release_flags) || AtomicLoad(byte) != spring) return false;
  return Store(byte, neighbour);
}
