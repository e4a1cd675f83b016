#pragma once
// The HGS control panel's screen as the third cockpit sheet and the aft 2
// console panel both draw it: a vector canvas over the screen's surface, drawn
// on the display render thread only while the HGS computer asks for redraws.
#include <cstdint>
#include <memory>

class VectorCanvas;
struct DisplaySurface;

// RenderHgsPanel's shape: the canvas and two arguments the renderer ignores.
using CanvasRenderer = void (*)(VectorCanvas* canvas, int32_t unused_a, int32_t unused_b);

// Host thread. A canvas over the surface's pixels with the panel's 132 x 113
// world; null while the surface is invalid or has no pixels, so that nothing
// is ever drawn through a canvas on memory that does not exist.
std::unique_ptr<VectorCanvas> MakeHgsPanelCanvas(const DisplaySurface& surface);

// Render thread. While the HGS computer's redraw count is not 0 (each redraw
// lowers it), the surface waits for a picture and the canvas exists: draws
// through the canvas and marks the picture ready whatever the renderer
// reports, as the picture is complete either way. True when it drew.
bool DrawHgsPanelWhenDue(DisplaySurface& surface, VectorCanvas* canvas, CanvasRenderer renderer);
