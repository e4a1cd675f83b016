/*
 * Maps a Linux event device's key and axis codes to places in the joystick state and fills that
 * state from current values. IsGameController decides from the capabilities whether a device
 * qualifies. The JoystickLayout constructor assigns the places once, and State then reads just the
 * recorded codes, passing axes through ScaleAxis and hats through HatToPov. A layout therefore
 * fits only a device with the capabilities it was built from.
 */
#include "platform/input/EventDeviceLayout.h"

#include <linux/input-event-codes.h>

#include <algorithm>

#include "platform/input/JoystickSource.h"

namespace dinput {
namespace {

// The order is the priority for the two sliders: a device with wheel, gas and brake gets wheel and
// gas, and the brake is not carried.
constexpr uint16_t kSliderCodes[] = {ABS_THROTTLE, ABS_RUDDER, ABS_WHEEL, ABS_GAS, ABS_BRAKE};
constexpr size_t kMaxButtons = sizeof(DIJOYSTATE2::rgbButtons);

bool HasKey(const EventDeviceCapabilities& caps, uint16_t code) {
  return std::find(caps.keys.begin(), caps.keys.end(), code) != caps.keys.end();
}

const EventAxis* FindAxis(const EventDeviceCapabilities& caps, uint16_t code) {
  for (const EventAxis& axis : caps.axes)
    if (axis.code == code) return &axis;
  return nullptr;
}

// Must accept the same codes that the JoystickLayout constructor assigns, or a device could
// qualify by an axis that never reaches the state.
bool IsCarriedAxis(uint16_t code) {
  return code <= ABS_RZ || std::find(std::begin(kSliderCodes), std::end(kSliderCodes), code) != std::end(kSliderCodes) ||
         (code >= ABS_HAT0X && code <= ABS_HAT3Y);
}

}  // namespace

bool IsGameController(const EventDeviceCapabilities& caps) {
  const bool has_controller_button = std::any_of(caps.keys.begin(), caps.keys.end(), [](uint16_t code) {
    return (code >= BTN_JOYSTICK && code < BTN_DIGI) || (code >= BTN_TRIGGER_HAPPY && code <= BTN_TRIGGER_HAPPY40);
  });
  const bool has_axis =
      std::any_of(caps.axes.begin(), caps.axes.end(), [](const EventAxis& axis) { return IsCarriedAxis(axis.code); });
  return has_controller_button && has_axis;
}

int32_t ScaleAxis(int32_t value, int32_t minimum, int32_t maximum) {
  // Also keeps the division below from a span of zero.
  if (maximum <= minimum) return 0;
  // 64-bit: a range of the whole 32-bit span must not overflow.
  const int64_t span = int64_t{maximum} - minimum;
  // Adding half the span rounds to nearest: 0 in -10..10 has offset 10 and span 20, so (10 * 65535
  // + 10) / 20 = 32768.
  const int64_t offset = std::clamp(int64_t{value} - minimum, int64_t{0}, span);
  return static_cast<int32_t>((offset * kAxisMaximum + span / 2) / span);
}

uint32_t HatToPov(int32_t x, int32_t y) {
  // Indexed by (y sign + 1) * 3 + (x sign + 1): up row, middle row, down row.
  static constexpr uint32_t kPov[9] = {31500, 0, 4500, 27000, kPovCentred, 9000, 22500, 18000, 13500};
  // Left and down, x = -1 and y = 1, give index 2 * 3 + 0 = 6, which is 22500.
  const int sx = (x > 0) - (x < 0);
  const int sy = (y > 0) - (y < 0);
  return kPov[(sy + 1) * 3 + (sx + 1)];
}

JoystickLayout::JoystickLayout(const EventDeviceCapabilities& caps) {
  for (uint16_t code = ABS_X; code <= ABS_RZ; ++code)
    if (const EventAxis* axis = FindAxis(caps, code)) axes_.push_back({*axis, static_cast<int>(StateAxis::X) + code});
  int slider = static_cast<int>(StateAxis::Slider0);
  for (uint16_t code : kSliderCodes) {
    if (slider > static_cast<int>(StateAxis::Slider1)) break;
    // The slider number advances only when an axis is found, so absent codes leave no gap.
    if (const EventAxis* axis = FindAxis(caps, code)) axes_.push_back({*axis, slider++});
  }
  for (int pov = 0; pov < 4; ++pov) {
    // Each hat has two consecutive codes, so hat 2 starts at ABS_HAT0X + 4. Unlike sliders, a hat
    // keeps its number when a lower one is absent.
    const uint16_t x_code = static_cast<uint16_t>(ABS_HAT0X + 2 * pov);
    const uint16_t y_code = static_cast<uint16_t>(x_code + 1);
    const bool has_x = FindAxis(caps, x_code) != nullptr;
    const bool has_y = FindAxis(caps, y_code) != nullptr;
    if (has_x || has_y) hats_.push_back({pov, has_x, has_y, x_code, y_code});
  }
  // The size limit keeps State inside rgbButtons, as button i is written to element i.
  for (int code = BTN_JOYSTICK; code <= KEY_MAX && buttons_.size() < kMaxButtons; ++code)
    if (HasKey(caps, static_cast<uint16_t>(code))) buttons_.push_back(static_cast<uint16_t>(code));
  for (int code = BTN_MISC; code < BTN_JOYSTICK && buttons_.size() < kMaxButtons; ++code)
    if (HasKey(caps, static_cast<uint16_t>(code))) buttons_.push_back(static_cast<uint16_t>(code));
}

DIJOYSTATE2 JoystickLayout::State(const EventValueReader& value_of) const {
  DIJOYSTATE2 state = RestingJoystickState();
  for (const AxisSlot& slot : axes_)
    AxisOf(state, static_cast<StateAxis>(slot.slot)) =
        ScaleAxis(value_of(EV_ABS, slot.axis.code), slot.axis.minimum, slot.axis.maximum);
  for (const HatSlot& hat : hats_) {
    const int32_t x = hat.has_x ? value_of(EV_ABS, hat.x_code) : 0;
    const int32_t y = hat.has_y ? value_of(EV_ABS, hat.y_code) : 0;
    state.rgdwPOV[hat.pov] = HatToPov(x, y);
  }
  for (size_t i = 0; i < buttons_.size(); ++i)
    state.rgbButtons[i] = value_of(EV_KEY, buttons_[i]) != 0 ? kButtonPressed : 0;
  return state;
}

}  // namespace dinput
