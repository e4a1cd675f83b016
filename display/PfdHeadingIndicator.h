#pragma once
// The PFD's horizontal situation indicator (compass card, heading bug, drift,
// course and deviation, bearing pointers, slaving indicator, or the heading
// failure picture) and the navigation texts around it. Read
// PfdSnapshotData() only.
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

namespace gdiplus {
class Graphics;
}

void DrawHeadingIndicator(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t side);
void DrawPfdNavReadouts(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t side);
