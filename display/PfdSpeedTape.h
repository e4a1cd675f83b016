#pragma once
// The airspeed column of the PFD: moving tape, trend, target and reference
// bugs, V speeds, speed bands and the rolling-drum readout; or IAS FAIL.
#include "platform/graphics/GdiTypes.h"

namespace gdiplus {
class Graphics;
}

void DrawSpeedTape(gdi::HDC dc, gdiplus::Graphics* graphics, int slot);
