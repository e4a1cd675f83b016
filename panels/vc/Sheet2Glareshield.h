#pragma once
// The glareshield warning controls of the second virtual-cockpit sheet: the
// fire-warning, master warning and master caution cancels, the EGPWS test and
// glideslope-inhibit buttons of both sides, the stick-pusher, elevator-trim,
// terrain-inhibit and flight-control power shutoffs (latching buttons on the
// sheet's latch countdown) and the autopilot cancel. Host thread.
#include <span>

#include "host/gauges/layer/MouseAreaTable.h"

// In the order of the sheet's table: the captain's side and the middle
// (rows 1 to 32), the flight-control shutoffs and the first officer's side
// (rows 117 to 156), the two autopilot-cancel areas (rows 337 to 344).
std::span<const MouseAreaEntry> VCSheet2GlareshieldFirstAreas();
std::span<const MouseAreaEntry> VCSheet2GlareshieldSecondAreas();
std::span<const MouseAreaEntry> VCSheet2AutopilotCancelAreas();
