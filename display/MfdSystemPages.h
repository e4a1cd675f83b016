#pragma once
// The ELECTRICAL system page and the lower strips of the multi-function
// displays. Each draws into the 1002 x 1336 window of a surface the display
// entry has cleared and lit, from the blocks of DisplayBlocks(); without the
// drawing object, the font table or a block it reads it draws nothing.
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

namespace gdiplus {
class Graphics;
}

inline constexpr uint32_t kElecPageInterval = 4;  // ticks

// The ELECTRICAL page (page 0 of every display); the redraw interval.
uint32_t DrawElecPage(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t variant);

// The strips below the separator line at y 969: MFD1's flight-control
// surfaces, MFD2's flap dial with the analogue hydraulic gauges, and the
// combined strip (compact surfaces, flap dial, hydraulic table) an MFD shows
// when its neighbour has a full-height page or has failed.
void DrawMfd1LowerStrip(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t variant);
void DrawMfd2LowerStrip(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t variant);
void DrawCombinedLowerStrip(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t variant);
