#pragma once
// The primary flight display format. Its drawing is not written yet: the
// entry point draws nothing and asks to be drawn again every tick, and no
// clip regions are ever built, so there are none to free.
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

namespace gdiplus {
class Graphics;
}

inline constexpr uint32_t kPfdFormatInterval = 1;  // ticks
inline constexpr int kPfdClipSlotCount = 6;       // side + 2 x DisplayVariant

// Draws side 0 or 1's PFD into the 1002 x 1336 window; the redraw interval.
uint32_t DrawPfdFormat(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t side, uint8_t variant);
// Frees the clip regions of slot 0..5 and marks it to be rebuilt.
void FreePfdClipRegions(int slot);
