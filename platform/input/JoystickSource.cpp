#include "platform/input/JoystickSource.h"

#include <cstring>
#include <mutex>

#include "platform/input/EventDevices.h"

namespace dinput {
namespace {

std::mutex g_source_mutex;
std::shared_ptr<JoystickSource> g_source;  // null: the event devices

// Byte offset of each axis: the first eight lie before the hats and buttons,
// the other 24 after them.
size_t AxisOffset(StateAxis axis) {
  const int index = static_cast<int>(axis);
  return index < 8 ? static_cast<size_t>(index) * 4 : offsetof(DIJOYSTATE2, lVX) + static_cast<size_t>(index - 8) * 4;
}

}  // namespace

int32_t& AxisOf(DIJOYSTATE2& state, StateAxis axis) {
  return *reinterpret_cast<int32_t*>(reinterpret_cast<unsigned char*>(&state) + AxisOffset(axis));
}

int32_t AxisOf(const DIJOYSTATE2& state, StateAxis axis) {
  int32_t value;
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(&state) + AxisOffset(axis), sizeof value);
  return value;
}

DIJOYSTATE2 RestingJoystickState() {
  DIJOYSTATE2 state{};
  for (uint32_t& pov : state.rgdwPOV) pov = kPovCentred;
  return state;
}

std::shared_ptr<JoystickSource> InstallJoystickSource(std::shared_ptr<JoystickSource> source) {
  std::lock_guard lock(g_source_mutex);
  std::shared_ptr<JoystickSource> previous = std::move(g_source);
  g_source = std::move(source);
  return previous;
}

std::shared_ptr<JoystickSource> InstalledJoystickSource() {
  {
    std::lock_guard lock(g_source_mutex);
    if (g_source) return g_source;
  }
  // Each interface object gets its own view of the event devices, so that
  // nothing of one survives its release.
  return MakeEventDeviceSource(kEventDeviceFolder);
}

}  // namespace dinput
