#pragma once
// The attitude sphere of the PFD: sky and ground, pitch ladder, roll scale
// and pointer, slip indicator, aircraft symbol, minimums alerts and the
// radio altitude; or the attitude failure picture. Reads PfdSnapshotData()
// and the slot's clip regions only.
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

namespace gdiplus {
class Graphics;
}

void DrawAttitudeIndicator(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t side, int slot);
