#pragma once
#include <memory>
#include <string>

#include "platform/input/JoystickSource.h"

// The game controllers among the Linux event devices of a folder
// ("event<n>" entries, in the order of n). A device that cannot be opened
// (no permission, gone, not an event device) is left out without a message:
// a machine without a controller is the ordinary case.
namespace dinput {

inline constexpr const char* kEventDeviceFolder = "/dev/input";

std::shared_ptr<JoystickSource> MakeEventDeviceSource(const std::string& folder);

}  // namespace dinput
