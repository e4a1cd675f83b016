#pragma once
// The PFD's vertical speed scale at the right edge: pointer, readout,
// selected-speed bug, the TCAS resolution band and the TCAS status legend;
// or the VSI FAIL letters. Reads PfdSnapshotData() only.
#include "platform/graphics/GdiTypes.h"

namespace gdiplus {
class Graphics;
}

// The scale's non-linear curve: |vertical speed| in ft/min to scale units
// (25.666667 logical units each).
float VerticalSpeedScaleUnits(double magnitude_fpm);

void DrawVerticalSpeedIndicator(gdi::HDC dc, gdiplus::Graphics* graphics);
