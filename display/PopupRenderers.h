#pragma once
// Renderer entries of the popup screens (radio control unit, standby
// instrument; the CDU's are in display/CduRenderer.h). Called on the display
// render thread only; each returns true when it drew a picture into the
// surface. The radio control units are drawn by display/ArcduDisplay, the
// standby instrument by display/StandbyInstrument.
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

struct DisplaySurface;
struct DisplayGraphics;

// instance: 0 the CDU popup, 3 the radio control unit popup.
using PopupDisplayRenderer = bool (*)(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface,
                                      uint8_t instance, uint8_t variant);

bool RenderArcdu1(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t instance,
                  uint8_t variant);
bool RenderArcdu2(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t instance,
                  uint8_t variant);
bool RenderStby(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t variant);
