#pragma once
// The third virtual-cockpit sheet, VC_sheet3_gauges: a 1024 x 1024 texture
// of the pedestal and centre console. It carries both CDU screens, both ARCDU
// screens, the standby VHF frequency display and the HGS control panel's
// screen, drawn on the display render thread into six surfaces and copied
// into the sheet's elements at each pre-draw; the 7 x 14 caution and warning
// light grid, placed when the sheet is connected to its window; and its lit
// panel images, lamps and grid labels re-tinted at night.
#include <cstdint>

#include "display/DisplaySurface.h"
#include "display/PopupRenderers.h"
#include "panels/vc/HgsPanelScreen.h"
#include "panels/vc/SheetFrame.h"

class VectorCanvas;
namespace gauge {
struct ElementHeader;
struct GaugeHeader;
}  // namespace gauge

extern gauge::GaugeHeader VC_sheet3_gauges;

inline constexpr int kVCSheet3ElementCount = 172;
inline constexpr int kVCSheet3SurfaceCount = 6;
// Surface i is made from, and copied into, element 70 - i: CDU 2, CDU 1,
// ARCDU 2, ARCDU 1, the standby VHF display, the HGS control panel.
inline constexpr int kVCSheet3LastScreenElement = 70;
inline constexpr int kVCSheet3HgsSurface = 5;
// The caution and warning grid: element 74 + k shows light 97 - k.
inline constexpr int kVCSheet3FirstGridElement = 74;
inline constexpr int kVCSheet3GridRows = 7;
inline constexpr int kVCSheet3GridColumns = 14;
inline constexpr int kVCSheet3GridCount = kVCSheet3GridRows * kVCSheet3GridColumns;

// The gauge callback: post-install, pre-update, pre-draw, pre-kill and
// connect-to-window.
void VCSheet3Callback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t extra);
// The frame's steps (host thread but VCSheet3Render).
void VCSheet3CreateSurfaces(gauge::ElementHeader* first);
void VCSheet3StopRender();
void VCSheet3Render();
void VCSheet3CopySurfaces(gauge::ElementHeader* first);
void VCSheet3RegisterNightSurfaces(gauge::GaugeHeader* gauge);
void VCSheet3UpdateVisibility(gauge::ElementHeader* first);
// Connect to window: puts the grid's labels in their rows and columns and
// makes the visibility pass apply every one of them again.
void VCSheet3PlaceGrid(gauge::ElementHeader* first);

// The sheet's state.
DisplaySurface* VCSheet3Surfaces();  // kVCSheet3SurfaceCount records
SheetInstances& VCSheet3Instances();
// The HGS control panel's canvas over surface 5; null while the surfaces do
// not exist or it could not be made.
VectorCanvas* VCSheet3HgsCanvas();
// What the visibility pass last applied to grid element 74 + k; 255 forces
// the next pass to apply it.
extern uint8_t VCSheet3GridStates[kVCSheet3GridCount];

// The renderers the sheet draws with; tests put their own in.
using RadioDisplayRenderer = bool (*)(gdi::HDC dc, DisplayGraphics* graphics, uint8_t instance, uint8_t variant);
struct VCSheet3Renderers {
  PopupDisplayRenderer screens[4];  // CDU 2, CDU 1, ARCDU 2, ARCDU 1
  RadioDisplayRenderer radio;
  CanvasRenderer hgs;
};
VCSheet3Renderers& VCSheet3DisplayRenderers();
void ResetVCSheet3Renderers();

// Gives the sheet's elements their placeholder images and the flags the
// gauge definition carries, as the host does when it loads the gauge.
void LoadVCSheet3Elements();
