/*
 * Turns the mouse flags of a panel click into a new value for a switch byte, a knob delta or a
 * picture angle. Small rule functions work out the value from the flags, and the control functions
 * apply it to the caller's byte and then post the click sound, even when the value did not change.
 * Screen areas differ: they leave a popup window request and make no sound.
 */
#include "panels/2d/PanelControls.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "display/ChangeDetector.h"
#include "framework/AtomicBytes.h"
#include "host/gauges/PanelServiceCalls.h"
#include "host/gauges/PanelWindows.h"
#include "panels/2d/PanelFrame.h"

namespace {

}  // namespace

void PostPanelClick(PanelClick click) {
  if (click.sound_id != 0) RequestClickSound(click.sound_id, static_cast<int>(click.place));
}

// The left press is tested first, so an event with both bits set gives 1.
uint8_t ThreeWayValue(uint32_t flags) {
  if (flags & gauge::MOUSE_LEFTSINGLE) return 1;
  if (flags & gauge::MOUSE_RIGHTSINGLE) return 2;
  return 0;
}

// With low 0 and high 4, a stored 7 goes to 6 on a step down and to 4 on a step up; without a step
// it stays 7.
uint8_t SteppedSelectorValue(uint8_t value, uint32_t flags, uint8_t low, uint8_t high) {
  if (IsDecrement(flags)) return value > low ? static_cast<uint8_t>(value - 1) : low;
  if (IsIncrement(flags)) return value < high ? static_cast<uint8_t>(value + 1) : high;
  return value;
}

int8_t CountingKnobStep(uint32_t flags) {
  int8_t step = 0;
  if (IsDecrement(flags)) --step;
  if (IsIncrement(flags)) ++step;
  return step;
}

float WrapKnobAngle(float angle_rad) {
  constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
  // One turn at most is added or taken off, so the input must lie within a turn of the range. One
  // step down from 0.05 gives -0.0373, which becomes 6.2459.
  if (angle_rad < 0) angle_rad += kTurn;
  else if (angle_rad >= kTurn) angle_rad -= kTurn;
  return angle_rad;
}

int32_t AcceleratedKnobStep(uint32_t flags, int32_t k, float* angle) {
  const bool is_down = IsDecrement(flags);
  if (angle) *angle = WrapKnobAngle(*angle + (is_down ? -kKnobPictureStep_rad : kKnobPictureStep_rad));
  return AccelerateKnobStep(is_down ? -k : k);
}

void ToggleControl(uint8_t& byte, uint32_t, PanelClick click) {
  AtomicStore(byte, ToggledValue(AtomicLoad(byte)));
  PostPanelClick(click);
}

void PushControl(uint8_t& byte, uint32_t flags, uint8_t pressed_value, PanelClick click) {
  MomentaryButton(byte, flags, gauge::MOUSE_LEFTSINGLE, 0, pressed_value);
  PostPanelClick(click);
}

void HeldPushControl(uint8_t& byte, uint32_t flags, PanelClick click) {
  // The complement as release mask covers each bit except the left press.
  MomentaryButton(byte, flags, gauge::MOUSE_LEFTSINGLE, ~gauge::MOUSE_LEFTSINGLE, 1);
  // An event with no bit at all is still "every other event".
  if (flags == 0) AtomicStore(byte, 0);
  PostPanelClick(click);
}

void ThreeWayControl(uint8_t& byte, uint32_t flags, PanelClick click) {
  AtomicStore(byte, ThreeWayValue(flags));
  PostPanelClick(click);
}

void SteppedSelectorControl(uint8_t& byte, uint32_t flags, uint8_t low, uint8_t high, PanelClick click) {
  AtomicStore(byte, SteppedSelectorValue(AtomicLoad(byte), flags, low, high));
  PostPanelClick(click);
}

void CountingKnobControl(int8_t& delta, uint32_t flags, PanelClick click) {
  std::atomic_ref<int8_t> d(delta);
  // Steps add up until the owner consumes them: two steps up from 0 leave 2.
  d.store(static_cast<int8_t>(d.load() + CountingKnobStep(flags)));
  PostPanelClick(click);
}

void AcceleratedKnobControl(int8_t& delta, uint32_t flags, int32_t k, float* angle, PanelClick click) {
  const int32_t step = AcceleratedKnobStep(flags, k, angle);
  // Replaces the previous step instead of adding to it. The clamp keeps the direction: a step of
  // 200 is stored as 127, where a bare cast would give -56.
  AtomicStore(delta, static_cast<int8_t>(std::clamp(step, -128, 127)));
  PostPanelClick(click);
}

void GuardedSwitchControl(uint8_t& guard, uint8_t& switch_byte, uint32_t flags, PanelClick click) {
  // The right press is tested first, so an event with both presses only moves the guard.
  if (flags & gauge::MOUSE_RIGHTSINGLE) {
    AtomicStore(guard, ToggledValue(AtomicLoad(guard)));
  } else if ((flags & gauge::MOUSE_LEFTSINGLE) && AtomicLoad(guard)) {
    AtomicStore(switch_byte, ToggledValue(AtomicLoad(switch_byte)));
    AtomicStore(guard, 0);
  }
  PostPanelClick(click);
}

void ScreenAreaControl(uint32_t flags, int32_t window, uint8_t* side_byte, uint8_t side) {
  if (!(flags & kPanelAnyPress)) return;  // a pointer move does nothing
  if (side_byte) AtomicStore(*side_byte, side);
  PendingPanelWindow = window;
}

void HostControl(uint32_t event_id, int32_t parameter, PanelClick click) {
  TriggerHostKeyEvent(event_id, parameter);
  PostPanelClick(click);
}
