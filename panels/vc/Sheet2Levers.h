#pragma once
// The lever quadrant and pedestal controls of the second cockpit sheet: the
// landing-flaps override, the take-off and go-around button, the control
// lock, both power and condition levers (dragged, moving the host's own
// levers through key events) and the steering tiller. Host thread.
#include <cstdint>

#include "host/gauges/layer/MouseAreaTable.h"

enum class Sheet2LeverControl {
  kFlapsOverride, kGoAround, kControlLock, kPowerLever1, kPowerLever2, kConditionLever1, kConditionLever2,
  kTiller, kCount
};
const MouseAreaEntry& VCSheet2LeverArea(Sheet2LeverControl c);

// The pointer coordinate of each drag control's previous event (y of the
// four levers, x of the tiller); kNoDragAnchor until the first drag event.
inline constexpr int32_t kNoDragAnchor = -9999;
inline constexpr int kLeverDragAnchorCount = 5;
extern int32_t LeverDragAnchors[kLeverDragAnchorCount];
void ResetLeverDragAnchors();  // tests

// The host's key events of the levers.
inline constexpr uint32_t kThrottle1KeyEvent = 0x1011C;
inline constexpr uint32_t kThrottle2KeyEvent = 0x1011D;
inline constexpr uint32_t kPropeller1KeyEvent = 0x10183;
inline constexpr uint32_t kPropeller2KeyEvent = 0x10184;
