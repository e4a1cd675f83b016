#pragma once
// The aft 2 centre console panel: the HGS control panel with its screen,
// nineteen keys and five lamps, and the IRS control knob. Installed once. The
// screen is drawn on the display render thread through a vector canvas while
// the aft console's window (40) shows and the HGS computer asks for redraws;
// everything else runs on the host's thread.
#include <cstdint>

#include "panels/vc/HgsPanelScreen.h"

namespace gauge {
struct GaugeHeader;
struct ElementHeader;
struct ImageBuffer;
}  // namespace gauge
struct DisplaySurface;
class VectorCanvas;

extern gauge::GaugeHeader CntAft2Panel_gauge;

// Host element 5, the HGS panel's screen (it has no layer record).
inline constexpr int32_t kCntAft2ScreenElement = 5;
// The mouse table: row n is the panel's click area n (1 the IRS knob, 2 to
// 20 the HGS keys).
inline constexpr int kCntAft2Areas = 20;

// The screen surface's pixel width: the image's data size over two bytes a
// pixel and its height, so a padded row counts whole; 0 for an image without
// rows.
int32_t CntAft2ScreenWidth(const gauge::ImageBuffer& image);

// The screen's surface steps (host thread): the surface on host element 5
// with its canvas, then the render slot; the slot emptied, then the canvas
// and surface freed.
void CntAft2CreateSurfaces(gauge::GaugeHeader* gauge);
void CntAft2FreeSurfaces();
// The render-slot callback (display render thread).
void CntAft2Render();

// For tests: the screen surface, its canvas (null while there is none), and
// the renderer the screen is drawn with (RenderHgsPanel unless replaced).
DisplaySurface* CntAft2ScreenSurface();
VectorCanvas* CntAft2HgsCanvas();
CanvasRenderer& CntAft2HgsRenderer();
// Back to the load state: surfaces and records freed, the renderer restored.
void ResetCntAft2Panel();
