#pragma once
// The captain's and the first officer's side consoles as two-dimensional
// panels: breaker-light switches, side-console light dimmers, test switches,
// the steering switch and the first officer's microphone switch. No screens.
// Host thread only.
#include <cstdint>

namespace gauge {
struct GaugeHeader;
}  // namespace gauge

extern gauge::GaugeHeader CptSidePanel_gauge;
extern gauge::GaugeHeader FoSidePanel_gauge;

// The dimmer picture's angle for a dimmer word: 65535 at 2 pi, 0 about 270
// degrees further.
float SideDimmerAngle(uint16_t value);
// The side dimmers' rule: down 2048 to no less than 0, up 2048 to no more
// than 65535.
uint16_t SideDimmerValue(uint16_t value, uint32_t flags);

// Panel state (tests): the dimmer angles and the microphone switch.
struct SidePanelsState {
  float cpt_dimmer_rad;
  float fo_dimmer_rad;
  uint32_t fo_microphone;  // 0 released, 1 left side, 2 right side
};
SidePanelsState SidePanelsStateNow();
// Back to the load state.
void ResetSidePanels();
