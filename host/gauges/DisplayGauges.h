#pragma once
// The popup windows of the primary flight display, the multifunction display
// and the engine display: one host gauge each, with a single static-image
// element into which the host's pre-draw copies each picture the render
// thread drew into the gauge's surface. A left click closes the window.
//
// Also the element-list operations every gauge of the module uses.
#include <cstdint>

#include "host/gauges/SurfaceHandOver.h"
#include "host/gauges/layer/PopupSides.h"

namespace gauge {
struct ElementHeader;
struct GaugeHeader;
struct PixelPoint;
}  // namespace gauge

extern gauge::GaugeHeader PFD1_gauge;
extern gauge::GaugeHeader MFD1_gauge;
extern gauge::GaugeHeader ED_gauge;

void PFD1GaugeCallback(gauge::GaugeHeader* gauge_header, int32_t service_id, uintptr_t extra);
void MFD1GaugeCallback(gauge::GaugeHeader* gauge_header, int32_t service_id, uintptr_t extra);
void EDGaugeCallback(gauge::GaugeHeader* gauge_header, int32_t service_id, uintptr_t extra);

// Left click on a display window: asks the host to toggle (close) it.
bool ClosePfdPopupWindow(gauge::PixelPoint* position, uint32_t mouse_flags);
bool CloseMfdPopupWindow(gauge::PixelPoint* position, uint32_t mouse_flags);
bool CloseEdPopupWindow(gauge::PixelPoint* position, uint32_t mouse_flags);

// The render callbacks the gauges put into their slots (render thread).
void RenderPfdPopupDisplay();
void RenderMfdPopupDisplay();
void RenderEdPopupDisplay();

// Which side's display the PFD and MFD windows show (PfdPopupSide,
// MfdPopupSide): 0 captain's / MFD 1, 1 first officer's / MFD 2. Read by the
// render callbacks at each drawing.

// The screen renderers' entries the windows draw with. Tests put their own in.
struct PopupDisplayRenderers {
  DisplayRenderer RenderPfd1;
  DisplayRenderer RenderPfd2;
  DisplayRenderer RenderMfd1;
  DisplayRenderer RenderMfd2;
  DisplayRenderer RenderEd;
};
PopupDisplayRenderers& DisplayRenderers();
// Back to the module's entries.
void ResetDisplayRenderers();

// The surfaces of the three windows.
DisplaySurface& PfdPopupSurface();
DisplaySurface& MfdPopupSurface();
DisplaySurface& EdPopupSurface();

// Size of the element image of each window, pixels.
inline constexpr int32_t kDisplayPopupImageWidth = 245;
inline constexpr int32_t kDisplayPopupImageHeight = 309;
// Placeholder picture of the window's bitmap, until pictures arrive.
inline constexpr uint16_t kDisplayPopupPlaceholderBorder = 0x4210;  // mid grey
inline constexpr uint16_t kDisplayPopupPlaceholderFill = 0x0842;    // dark grey

// Element-list operations. The n-th element, following the next-element
// links from the first; null when the first is null or the list ends sooner.
gauge::ElementHeader* GetGaugeElement(gauge::ElementHeader* first, int n);
void SetGaugeElementFlags(gauge::ElementHeader* first, int n, uint32_t mask);
gauge::ElementHeader* ClearGaugeElementFlags(gauge::ElementHeader* first, int n, uint32_t mask);
