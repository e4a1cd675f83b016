#pragma once
// The first virtual-cockpit sheet, VC_sheet1_gauges: a 1024 x 1024 texture
// of the main instrument panel that the host maps onto the 3-D cockpit. It
// carries both PFDs and MFDs, the engine display, the standby instrument and
// the digit windows of the two clocks, drawn on the display render thread
// into ten surfaces and copied into the sheet's elements at each pre-draw;
// its eighteen lamps are shown and hidden from the system blocks, and its
// panel images are re-tinted at night.
#include <cstdint>

#include "display/ClockDisplay.h"
#include "display/DisplaySurface.h"
#include "panels/vc/ClickHandlers.h"
#include "panels/vc/SheetFrame.h"

namespace gauge {
struct ElementHeader;
struct GaugeHeader;
}  // namespace gauge

extern gauge::GaugeHeader VC_sheet1_gauges;

inline constexpr int kVCSheet1ElementCount = 41;
inline constexpr int kVCSheet1SurfaceCount = 10;
// Elements of the screens: PFD1, MFD1, ED, MFD2, PFD2, standby, then the
// upper and lower digit windows of clock 0 and of clock 1.
inline constexpr int kVCSheet1FirstScreenElement = 31;
inline constexpr int kVCSheet1FirstLampElement = 13;
inline constexpr int kVCSheet1LampCount = 18;
// The hold of the sheet's latching button, in visibility steps.
inline constexpr uint8_t kVCSheet1LatchHold = 32;

// The gauge callback: post-install, pre-update, pre-draw and pre-kill.
void VCSheet1Callback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t extra);
// The frame's steps (host thread but VCSheet1Render).
void VCSheet1CreateSurfaces(gauge::ElementHeader* first);
void VCSheet1StopRender();
void VCSheet1Render();
void VCSheet1CopySurfaces(gauge::ElementHeader* first);
void VCSheet1RegisterNightSurfaces(gauge::GaugeHeader* gauge);
void VCSheet1UpdateVisibility(gauge::ElementHeader* first);

// The sheet's state.
DisplaySurface* VCSheet1Surfaces();  // kVCSheet1SurfaceCount records
SheetInstances& VCSheet1Instances();
// The sheet's LatchHoldCountdown (the alternate wiper's hold).
extern LatchHoldCountdown VCSheet1LatchHoldCountdown;

// The renderers the sheet draws with; tests put their own in.
using ClockRenderer = bool (*)(gdi::HDC upper_dc, gdi::HDC lower_dc, DisplayGraphics* upper, DisplayGraphics* lower,
                               uint8_t clock, LightingColour lighting, uint8_t plain_colour);
struct VCSheet1Renderers {
  DisplayRenderer screens[6];  // PFD1, MFD1, ED, MFD2, PFD2, standby
  ClockRenderer clock;
};
VCSheet1Renderers& VCSheet1DisplayRenderers();
void ResetVCSheet1Renderers();

// The clocks' lighting colour from the ambient light word and the
// glareshield light byte: per 5-bit channel min(channel x 20, 255) x 0.48
// (at least 60), raised under the glareshield light to L x 178 / 256 for
// red and L x 202 / 256 for green and blue, L = min(light x 1.3, 255).
LightingColour VCSheet1ClockColour(uint16_t ambient, uint8_t glareshield_light);

// Gives the sheet's elements their placeholder images and the flags the
// gauge definition carries, as the host does when it loads the gauge.
void LoadVCSheet1Elements();
