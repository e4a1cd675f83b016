#include "display/PopupRenderers.h"

#include "host/gauges/DisplaySurface.h"

namespace {

bool DrawEmptyScreen(DisplaySurface* surface) {
  if (!surface) return false;
  ClearDisplaySurface(surface, 0);
  return true;
}

}  // namespace

bool RenderArcdu1(gdi::HDC, DisplayGraphics*, DisplaySurface* surface, uint8_t, uint8_t) {
  return DrawEmptyScreen(surface);
}
bool RenderArcdu2(gdi::HDC, DisplayGraphics*, DisplaySurface* surface, uint8_t, uint8_t) {
  return DrawEmptyScreen(surface);
}
bool RenderStby(gdi::HDC, DisplayGraphics*, DisplaySurface* surface, uint8_t) { return DrawEmptyScreen(surface); }
