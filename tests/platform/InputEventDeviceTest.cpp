#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/input/DirectInput.h"
#include "platform/input/EventDeviceLayout.h"
#include "platform/input/EventDevices.h"

using namespace dinput;

namespace {

EventDeviceCapabilities Caps(std::vector<uint16_t> keys, std::vector<uint16_t> axes) {
  EventDeviceCapabilities caps;
  caps.keys = std::move(keys);
  for (uint16_t code : axes) caps.axes.push_back({code, -32768, 32767});
  return caps;
}

TEST(EventDeviceLayout, OnlyDevicesWithControllerButtonsAndCarriedAxesAreGameControllers) {
  struct Case {
    const char* note;
    EventDeviceCapabilities caps;
    bool expected;
  } const cases[] = {
      {"joystick", Caps({BTN_TRIGGER, BTN_THUMB}, {ABS_X, ABS_Y, ABS_THROTTLE}), true},
      {"gamepad", Caps({BTN_SOUTH, BTN_EAST}, {ABS_X, ABS_Y}), true},
      {"pad with only a hat", Caps({BTN_SOUTH}, {ABS_HAT0X, ABS_HAT0Y}), true},
      {"extra trigger buttons only", Caps({BTN_TRIGGER_HAPPY1}, {ABS_RZ}), true},
      {"pedals with a rudder slider", Caps({BTN_TRIGGER}, {ABS_RUDDER}), true},
      {"keyboard", Caps({KEY_A, KEY_B}, {}), false},
      {"mouse", Caps({BTN_LEFT, BTN_RIGHT}, {}), false},
      {"touchpad", Caps({BTN_TOUCH, BTN_TOOL_FINGER, BTN_LEFT}, {ABS_X, ABS_Y}), false},
      {"tablet pen", Caps({BTN_TOOL_PEN, BTN_STYLUS}, {ABS_X, ABS_Y, ABS_PRESSURE}), false},
      {"motion sensor", Caps({}, {ABS_X, ABS_Y, ABS_Z}), false},
      {"buttons with touch axes only", Caps({BTN_SOUTH}, {ABS_MT_POSITION_X}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsGameController(c.caps), c.expected) << c.note;
}

TEST(EventDeviceLayout, AxesScaleOntoTheFullStateRange) {
  struct Case {
    int32_t value, minimum, maximum, expected;
    const char* note;
  } const cases[] = {
      {-32768, -32768, 32767, 0, "bottom of a signed axis"},
      {32767, -32768, 32767, 65535, "top of a signed axis"},
      {0, -32768, 32767, 32768, "centre of a signed axis"},
      {128, 0, 255, 32896, "8-bit axis, just past centre"},
      {1, 0, 1023, 64, "10-bit axis, rounded"},
      {-40000, -32768, 32767, 0, "below the range: clamped"},
      {40000, -32768, 32767, 65535, "above the range: clamped"},
      {INT_MIN, INT_MIN, INT_MAX, 0, "whole 32-bit span, bottom"},
      {INT_MAX, INT_MIN, INT_MAX, 65535, "whole 32-bit span, top"},
      {0, INT_MIN, INT_MAX, 32768, "whole 32-bit span, centre"},
      {5, 5, 5, 0, "no travel"},
      {5, 10, 0, 0, "inverted range"},
  };
  for (const Case& c : cases) EXPECT_EQ(ScaleAxis(c.value, c.minimum, c.maximum), c.expected) << c.note;
}

TEST(EventDeviceLayout, HatsTurnIntoEightDirectionsClockwiseFromForward) {
  struct Case {
    int32_t x, y;
    uint32_t expected;
  } const cases[] = {
      {0, 0, kPovCentred}, {0, -1, 0},       {1, -1, 4500},      {1, 0, 9000},       {1, 1, 13500},
      {0, 1, 18000},       {-1, 1, 22500},   {-1, 0, 27000},     {-1, -1, 31500},    {0, -127, 0},
      {255, 0, 9000},
  };
  for (const Case& c : cases) EXPECT_EQ(HatToPov(c.x, c.y), c.expected) << "x " << c.x << " y " << c.y;
}

TEST(EventDeviceLayout, StateTakesAxesSlidersHatsAndButtonsInTheKernelsOrder) {
  EventDeviceCapabilities caps;
  caps.keys = {BTN_0, BTN_TRIGGER, BTN_THUMB, BTN_SOUTH, BTN_TRIGGER_HAPPY1};
  caps.axes = {{ABS_X, 0, 1000},         {ABS_RZ, -100, 100},     {ABS_THROTTLE, 0, 255}, {ABS_GAS, 0, 255},
               {ABS_BRAKE, 0, 255},      {ABS_HAT0X, -1, 1},      {ABS_HAT0Y, -1, 1},     {ABS_HAT2Y, -1, 1}};
  const JoystickLayout layout(caps);
  EXPECT_EQ(layout.button_count(), 5);

  std::map<std::pair<uint16_t, uint16_t>, int32_t> values = {
      {{EV_ABS, ABS_X}, 1000},     {{EV_ABS, ABS_RZ}, -100},   {{EV_ABS, ABS_THROTTLE}, 255},
      {{EV_ABS, ABS_GAS}, 0},      {{EV_ABS, ABS_BRAKE}, 255}, {{EV_ABS, ABS_HAT0X}, 1},
      {{EV_ABS, ABS_HAT0Y}, -1},   {{EV_ABS, ABS_HAT2Y}, 1},   {{EV_KEY, BTN_0}, 1},
      {{EV_KEY, BTN_SOUTH}, 1},
  };
  const DIJOYSTATE2 state = layout.State([&](uint16_t type, uint16_t code) { return values[{type, code}]; });
  EXPECT_EQ(state.lX, 65535);
  EXPECT_EQ(state.lY, 0);  // the device has none
  EXPECT_EQ(state.lRz, 0);
  EXPECT_EQ(state.rglSlider[0], 65535);  // throttle
  EXPECT_EQ(state.rglSlider[1], 0);      // gas; the brake finds no slider left
  EXPECT_EQ(state.rgdwPOV[0], 4500u);
  EXPECT_EQ(state.rgdwPOV[1], kPovCentred);
  EXPECT_EQ(state.rgdwPOV[2], 18000u);  // a hat with only its y axis
  // Trigger, thumb, south, extra trigger 1, then the misc button 0.
  const uint8_t expected_buttons[] = {0, 0, kButtonPressed, 0, kButtonPressed, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(+state.rgbButtons[i], +expected_buttons[i]) << "button " << i;
}

TEST(EventDeviceLayout, OnlyTheFirst128ButtonsAreKept) {
  EventDeviceCapabilities caps;
  for (uint16_t code = BTN_TRIGGER_HAPPY1; code <= BTN_TRIGGER_HAPPY40; ++code) caps.keys.push_back(code);
  for (uint16_t code = KEY_OK; code < KEY_OK + 100; ++code) caps.keys.push_back(code);
  caps.axes = {{ABS_X, 0, 1}};
  const JoystickLayout layout(caps);
  EXPECT_EQ(layout.button_count(), 128);
  // KEY_OK.. come before the extra trigger buttons: the last 12 of those are
  // past the record.
  const DIJOYSTATE2 state =
      layout.State([](uint16_t type, uint16_t code) { return type == EV_KEY && code == BTN_TRIGGER_HAPPY28; });
  EXPECT_EQ(+state.rgbButtons[127], kButtonPressed);
  const DIJOYSTATE2 past = layout.State([](uint16_t, uint16_t code) { return code == BTN_TRIGGER_HAPPY29; });
  for (uint8_t button : past.rgbButtons) EXPECT_EQ(+button, 0);
}

TEST(EventDevices, AFolderWithoutEventDevicesListsNothing) {
  const std::filesystem::path folder = std::filesystem::current_path() / "no_input_devices";
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(MakeEventDeviceSource(folder.string())->Attached().empty());

  std::filesystem::create_directories(folder);
  for (const char* name : {"event0", "event12", "eventX", "mouse0", "js0"}) std::ofstream(folder / name) << "not a device";
  const auto source = MakeEventDeviceSource(folder.string());
  EXPECT_TRUE(source->Attached().empty());
  EXPECT_EQ(source->Open(GUID{1, 2, 3, {}}), nullptr);
  std::filesystem::remove_all(folder);
}

}  // namespace
