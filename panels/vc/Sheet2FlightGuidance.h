#pragma once
// The flight guidance controls of the second virtual-cockpit sheet: both
// sides' course, heading and navigation-source knobs, the selected-altitude
// knob and the autopilot pitch wheel (signed step bytes the EFIS system
// applies and clears), and the thirteen mode buttons (a code the autopilot
// takes). Host thread.
#include <cstdint>
#include <span>

#include "host/gauges/layer/MouseAreaTable.h"

// The knobs (rows 33 to 64), then the mode buttons (rows 65 to 116).
std::span<const MouseAreaEntry> VCSheet2FlightGuidanceAreas();

// The labels of a navigation source: a source byte outside 0..9 counts as 0.
const char* VCSheet2CourseLabel(uint8_t source);
const char* VCSheet2SourceLabel(uint8_t source);
