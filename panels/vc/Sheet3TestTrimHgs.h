#pragma once
// The last controls of the third cockpit sheet's pedestal: the six
// spring-loaded test switches, the rudder and aileron trim switches, the 19
// keys of the HGS control panel, and the areas that only name a lamp or an
// indicator.
//
// The test switches hold their test position only while a button is down
// and show it in TooltipBuffer. The rudder trim knob keeps its step in
// RudderTrimKnobState for the 3-D cockpit writer, which sends the trim keys
// and springs it back to neutral; the aileron trim switch sends its first
// trim key itself and the writer repeats it while held. The HGS keys hand
// their code to PressHGSPanelKey, as the aft 2 console panel does.
#include <cstdint>
#include <span>

#include "host/gauges/layer/MouseAreaTable.h"

// Host key events of the trims.
inline constexpr uint32_t kAileronTrimLeftKeyEvent = 66276;
inline constexpr uint32_t kAileronTrimRightKeyEvent = 66277;

// T/O warning, ADC, stall warning, overspeed governor, gear horn, aft
// baggage smoke test, in table order.
std::span<const MouseAreaEntry> TestSwitchAreas();
// Rudder trim knob, then aileron trim switch.
std::span<const MouseAreaEntry> TrimSwitchAreas();
// MODE, STANDBY, RUNWAY, GS, CLR, BRIGHT, DIM, the digits 0 to 9, ENTER,
// TEST.
std::span<const MouseAreaEntry> HgsKeyAreas();
// Texts over the slave-mode lamps of AHRS 1 and 2, their basic-mode lamps,
// and the elevator trim indicator (no handler: tooltip-only areas).
std::span<const MouseAreaEntry> PedestalTooltipOnlyAreas();
