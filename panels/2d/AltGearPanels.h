#pragma once
// The two alternate landing-gear panels. The floor box has a cover, a
// release handle, a hand pump, a verification switch and three lamps; the
// upper panel a selector door with a release handle behind it and a guarded
// switch. Each panel has one click area over all of it and finds the control
// under the pointer itself; its pictures step through small frame counters
// paced by the 8 ms tick. They write the controls' input bytes of the flight
// controls and hydraulic blocks; no click sound. Host thread only.
#include <cstdint>

namespace gauge {
struct GaugeHeader;
struct PixelPoint;
}  // namespace gauge

extern gauge::GaugeHeader FloorAltGearPanel_gauge;
extern gauge::GaugeHeader TopAltGearPanel_gauge;

// The click handlers (one click area each).
bool FloorAltGearClick(gauge::PixelPoint* point, uint32_t flags);
bool TopAltGearClick(gauge::PixelPoint* point, uint32_t flags);

// The frame counters, module-wide (tests).
struct FloorAltGearFrames {
  int32_t pump;       // P, 0..5
  int32_t direction;  // -1, 0, +1
  int32_t handle;     // H, 0..3
};
struct TopAltGearFrames {
  int32_t handle;  // H, 0..2
  int32_t guard;   // G, 0..3
};
FloorAltGearFrames FloorAltGearFramesNow();
TopAltGearFrames TopAltGearFramesNow();
// Back to the load state: P 1, every other counter and stamp 0, scale 1.
void ResetAltGearPanels();
