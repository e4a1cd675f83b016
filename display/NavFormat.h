#pragma once
// The navigation format and the other multi-function display pieces drawn
// by the navigation half of the display code. Their drawing is not written
// yet: each entry draws nothing; the navigation format still takes over its
// side's range for the map symbols and asks for its interval.
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

namespace gdiplus {
class Graphics;
}

inline constexpr uint32_t kNavFormatInterval = 2;  // ticks
inline constexpr uint32_t kElecPageInterval = 4;   // ticks

// Side 0 or 1's navigation format; copies the side's range into
// NavFormatRange. The redraw interval.
uint32_t DrawNavFormat(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t side, uint8_t variant);
// The ELECTRICAL system page; the redraw interval.
uint32_t DrawElecPage(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t variant);
// The lower strips of the multi-function displays, below the separator line
// at y 969: each display's own, or the combined one when the other display
// shows a full-height page or has failed.
void DrawMfd1LowerStrip(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t variant);
void DrawMfd2LowerStrip(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t variant);
void DrawCombinedLowerStrip(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t variant);
