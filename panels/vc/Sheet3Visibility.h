#pragma once
// The visibility pass of VC_sheet3_gauges: the caution and warning grid
// follows the panel's 98 light bytes, 27 single lamps follow their systems'
// bytes, and the pedestal push-buttons' press counters count down.
#include <cstdint>

#include "panels/vc/ClickHandlers.h"

namespace gauge {
struct ElementHeader;
}

// The single lamps: elements 41 to 64 and 71 to 73, one change-detector
// slot each, in the pass's order.
inline constexpr int kVCSheet3LampCount = 27;

// One pass over the element list that starts at first (host thread).
void UpdateVCSheet3Elements(gauge::ElementHeader* first);

// Brightness level the grid was last applied at; a change forces the next
// pass to apply all 98 lamps again. 128 at load, so the first pass forces.
extern uint8_t CautionGridLastLevel;
// Set by the latching push-buttons when a press switches one on; counted
// down by one each pass.
extern LatchHoldCountdown Sheet3PushButtonLatch;
// The pass also counts down the engine rating keys' RatingButtonHeld.
