#pragma once
// The eighteen controls of the first virtual-cockpit sheet: the speed-bug,
// QNH and minimums knobs of both sides with their bug select buttons, the
// standby altimeter's QNH knob and STD button, the landing-gear handle, the
// hydraulic and pitot-static switches, the standby instrument's brightness
// buttons and the alternate wiper.
//
// Each handler writes the input field of the owning system's block (a knob
// adds to its signed delta byte, which the system takes and clears), keeps
// the knob's turn counter for the 3-D cockpit, rebuilds TooltipBuffer where
// its row shows the live state, and asks for its click sound. Host thread.
#include <cstdint>
#include <span>

#include "host/gauges/layer/MouseAreaTable.h"

namespace gauge {
struct PixelPoint;
}

// Captain's side 0, first officer's side 1.
bool Sheet1SpeedBugKnob(int side, const gauge::PixelPoint* point, uint32_t flags);
bool Sheet1QnhKnob(int side, const gauge::PixelPoint* point, uint32_t flags);
bool Sheet1MinimumsKnob(int side, const gauge::PixelPoint* point, uint32_t flags);
bool Sheet1BugSelectButton(int side, const gauge::PixelPoint* point, uint32_t flags);

// The host's gear-handle events: the first is sent while the handle is
// down, the second while it is up.
inline constexpr uint32_t kGearHandleWhileDownEvent = 0x1021F;
inline constexpr uint32_t kGearHandleWhileUpEvent = 0x10220;

// The standby altimeter's setting [hPa]: one step is a hundredth of an inch
// of mercury, held to 740..1100; STD is 1013.25.
inline constexpr double kStbyQnhStep_hpa = 0.3386388666671832;
inline constexpr double kStbyQnhLowest_hpa = 740.0;
inline constexpr double kStbyQnhHighest_hpa = 1100.0;
inline constexpr double kStandardPressure_hpa = 1013.25;

// The eighteen controls in the order of the sheet's table rows.
std::span<const MouseAreaEntry> VCSheet1ControlAreas();
