/*
 * Builds the canvas over a surface's pixels and later draws through it when a redraw is asked for.
 * Drawing needs a renderer, a canvas, a free surface and a pending redraw, tested in that order;
 * if one is absent, the surface is left as it was.
 */
#include "panels/vc/HgsPanelScreen.h"

#include "blocks/HGSSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/DisplaySurface.h"
#include "display/HgsPanelDisplay.h"
#include "display/VectorCanvas.h"
#include "framework/AtomicBytes.h"
#include "host/gauges/SurfaceHandOver.h"
#include "panels/vc/SheetFrame.h"

namespace {

bool IsHgsPanelDue() {
  HGSSystemData* hgs = LoadDisplayPointer(DisplayBlocks().HGS_);
  return hgs && AtomicLoad(hgs->panelRedraw) != 0;
}

}  // namespace

std::unique_ptr<VectorCanvas> MakeHgsPanelCanvas(const DisplaySurface& surface) {
  if (!AtomicLoad(surface.valid) || !surface.pixels) return nullptr;
  return std::make_unique<VectorCanvas>(surface.pixels, surface.pixel_width, surface.pixel_height,
                                        hgs_panel::kWorldWidth, hgs_panel::kWorldHeight, surface.row_stride_bytes);
}

bool DrawHgsPanelWhenDue(DisplaySurface& surface, VectorCanvas* canvas, CanvasRenderer renderer) {
  if (!renderer || !canvas || !IsSheetSurfaceFree(surface) || !IsHgsPanelDue()) return false;
  renderer(canvas, surface.pixel_width, surface.pixel_height);
  // Marked after the renderer has returned, so that a half-drawn picture is not handed over.
  MarkSheetSurfaceReady(surface);
  return true;
}
