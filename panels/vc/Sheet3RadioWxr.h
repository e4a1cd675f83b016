#pragma once
// The standby VHF control head and the weather radar panel of the third
// cockpit sheet.
//
// The transfer key hands the audio system one request, chosen by how long
// it was held (exchange, toggle the tuned frequency, emergency frequency);
// the two tune knobs add detents to its signed step bytes and turn the 3-D
// cockpit's knobs (PedestalKnobCounters). The radar keys select its mode,
// two knobs step its gain and antenna tilt, and the spot in the middle of
// the tilt knob switches the stabilisation. The audio system and the radar
// take the fields on their next passes.
#include <cstdint>
#include <span>

#include "host/gauges/layer/MouseAreaTable.h"

// The tick count (8 ms ticks) at the last left press of the transfer key.
extern uint32_t ActivateFrequencyPressTick;

// Hold times of the transfer key, in 8 ms ticks: below the first an
// exchange, below the second a toggle, else the emergency frequency.
inline constexpr uint32_t kTransferToggleTicks = 250;     // 2 s
inline constexpr uint32_t kTransferEmergencyTicks = 875;  // 7 s

// The transfer key, the whole-part knob, the small-part knob.
std::span<const MouseAreaEntry> StandbyVhfAreas();
// The WX, WX ALERT and GMAP keys, the gain knob, the stabiliser spot, the
// tilt knob (the spot, inside the knob, comes first).
std::span<const MouseAreaEntry> WeatherRadarAreas();
