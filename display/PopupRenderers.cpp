#include "display/PopupRenderers.h"

#include "display/ArcduDisplay.h"
#include "host/gauges/DisplaySurface.h"

namespace {

bool DrawEmptyScreen(DisplaySurface* surface) {
  if (!surface) return false;
  ClearDisplaySurface(surface, 0);
  return true;
}

}  // namespace

bool RenderArcdu1(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t instance,
                  uint8_t variant) {
  return RenderArcduUnit(0, dc, graphics, surface, instance, variant);
}
bool RenderArcdu2(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t instance,
                  uint8_t variant) {
  return RenderArcduUnit(1, dc, graphics, surface, instance, variant);
}
bool RenderStby(gdi::HDC, DisplayGraphics*, DisplaySurface* surface, uint8_t) { return DrawEmptyScreen(surface); }
