#pragma once
// The navigation format's map pictures: the weather radar and terrain picture,
// the FMS route, the traffic and the nearest stations. Each reads NdSnap and
// the clip regions of the slot. Not drawn yet: each call draws nothing.
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

namespace gdiplus {
class Graphics;
}

void DrawWxTerrainPicture(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t side, int slot);
void DrawFmsRoute(gdiplus::Graphics* graphics, uint8_t side, int slot);
void DrawTcasTraffic(gdiplus::Graphics* graphics, uint8_t side, int slot);
void DrawMapNavaids(gdiplus::Graphics* graphics, uint8_t side, int slot);
// The weather picture tables, made once per process; and both sides' weather
// pictures blanked so that the next picture is built afresh.
void InitWxPicture();
void ResetWxPictures();
