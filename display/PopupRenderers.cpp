#include "display/PopupRenderers.h"

#include "display/StandbyInstrument.h"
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
bool RenderStby(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t variant) {
  return RenderStandbyInstrument(dc, graphics, surface, variant);
}
