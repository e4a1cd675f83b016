/*
 * Forwards each popup entry to the routine that draws it; the two radio control unit entries
 * differ only in the unit number they add, 0 or 1, and the routine's result is returned unchanged.
 */
#include "display/PopupRenderers.h"

#include "display/ArcduDisplay.h"
#include "display/StandbyInstrument.h"

bool RenderArcdu1(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t instance,
                  uint8_t variant) {
  return RenderArcduUnit(0, dc, graphics, surface, instance, variant);
}
bool RenderArcdu2(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t instance,
                  uint8_t variant) {
  return RenderArcduUnit(1, dc, graphics, surface, instance, variant);
}
bool RenderStby(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t variant) {
  return RenderStandbyInstrument(dc, graphics, surface, variant);
}
