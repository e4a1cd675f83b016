#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/input/DirectInput.h"

// How a Linux event device's keys and absolute axes become the extended
// joystick state. Plain data in, plain data out, so it is tested without a
// device; platform/input/EventDevices.cpp feeds it from libevdev.
namespace dinput {

struct EventAxis {
  uint16_t code;  // ABS_...
  int32_t minimum;
  int32_t maximum;
};

struct EventDeviceCapabilities {
  std::vector<uint16_t> keys;  // EV_KEY codes the device has
  std::vector<EventAxis> axes;  // EV_ABS codes the device has, with their range
};

// A game controller has a joystick or gamepad button (BTN_JOYSTICK up to the
// digitiser tools, or the extra trigger buttons) and an absolute axis or hat
// the state can carry. Keyboards, mice, touchpads, tablets and motion sensors
// have one or the other, never both.
bool IsGameController(const EventDeviceCapabilities& capabilities);

// value over minimum..maximum to 0..65535, rounded, clamped to the range; an
// axis without travel reads 0, like an absent one.
int32_t ScaleAxis(int32_t value, int32_t minimum, int32_t maximum);

// A hat's two axes (negative left/up, positive right/down; only the sign
// counts) as a point-of-view value in hundredths of a degree clockwise from
// forward, or kPovCentred.
uint32_t HatToPov(int32_t x, int32_t y);

// Current value of an EV_KEY or EV_ABS code.
using EventValueReader = std::function<int32_t(uint16_t type, uint16_t code)>;

class JoystickLayout {
 public:
  // Axes X..Rz take ABS_X..ABS_RZ; the two sliders take the first two of
  // throttle, rudder, wheel, gas and brake that the device has; hats 0-3 take
  // ABS_HAT0X/Y..ABS_HAT3X/Y. Buttons are numbered as the kernel's joystick
  // driver numbers them: the codes from BTN_JOYSTICK up, then those from
  // BTN_MISC below BTN_JOYSTICK; the first 128 are kept.
  explicit JoystickLayout(const EventDeviceCapabilities& capabilities);

  // The state for the given current values; what the device lacks rests.
  DIJOYSTATE2 State(const EventValueReader& value_of) const;

  int button_count() const { return static_cast<int>(buttons_.size()); }

 private:
  struct AxisSlot {
    EventAxis axis;
    int slot;  // StateAxis
  };
  struct HatSlot {
    int pov;
    bool has_x, has_y;
    uint16_t x_code, y_code;
  };
  std::vector<AxisSlot> axes_;
  std::vector<HatSlot> hats_;
  std::vector<uint16_t> buttons_;  // key code of button i
};

}  // namespace dinput
