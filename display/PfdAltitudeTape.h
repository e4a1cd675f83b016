#pragma once
// The altitude column of the PFD: moving tape, ground band, selected
// altitude and MDA bugs, rolling-drum readout, barometric setting, selected
// altitude readout and metric readouts; or ALT FAIL.
#include "platform/graphics/GdiTypes.h"

namespace gdiplus {
class Graphics;
}

void DrawAltitudeTape(gdi::HDC dc, gdiplus::Graphics* graphics, int slot);
