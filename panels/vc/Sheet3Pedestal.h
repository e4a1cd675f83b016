#pragma once
// The pedestal pushbuttons of the third cockpit sheet: the slew, DG mode and
// align keys of both attitude and heading references; the four engine
// rating keys and the two reduced take-off keys; and the five latching
// pushbuttons (auxiliary fuel pumps, alternate feather, autofeather select).
//
// The AHRS keys hold or request bytes that the AHRS system takes and clears;
// the rating and take-off keys write the FADEC's one rating request byte; the
// rating keys also hold RatingButtonHeld, which shows the key pressed in the
// 3-D cockpit and which the sheet's visibility pass counts down. The latching
// pushbuttons share Sheet3PushButtonLatch, counted down by the same pass.
#include <span>

#include "host/gauges/layer/MouseAreaTable.h"

inline constexpr int kSheet3AhrsControlCount = 8;
inline constexpr int kSheet3PedestalPushbuttonCount = 11;

// AHRS 1's slew left, slew right, DG mode and align keys, then AHRS 2's.
std::span<const MouseAreaEntry> AhrsControlAreas();
// Auxiliary fuel pumps 1 and 2; the max take-off, reduced Np landing, max
// climb and max cruise rating keys; request and cancel reduced take-off;
// alternate feather 1 and 2; autofeather select.
std::span<const MouseAreaEntry> PedestalPushbuttonAreas();
