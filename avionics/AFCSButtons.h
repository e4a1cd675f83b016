#pragma once
#include <cstdint>

namespace afcs {

// The autopilot panel's button codes as `inputs.mode_button` carries them.
enum Button : uint8_t {
  kNone = 0,
  kIas = 1,
  kVs = 2,
  kVnav = 3,
  kAlt = 4,
  kAltSel = 5,
  kHdg = 6,
  kNav = 7,
  kAppr = 8,
  kBc = 9,
  kStandby = 10,
  kApEngage = 11,
  kYdEngage = 12,
  kHsiSelect = 13,
};

}  // namespace afcs
