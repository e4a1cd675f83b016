#pragma once
// The PFD's glideslope or vertical-path scale right of the attitude sphere
// and the expanded localizer scale below it, which also raises the
// "LOC EXCESS DEV" message. Read PfdSnapshotData() only.
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

namespace gdiplus {
class Graphics;
}

void DrawVerticalDeviationScale(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t side);
void DrawIlsDeviation(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t side);
