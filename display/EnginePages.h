#pragma once
// The engine pages the engine display and the multi-function displays show:
// the engine display's primary page with its dials, the ENGINE page of
// digital values, and the FUEL and DOORS system pages. Each draws into the
// 1002 x 1336 window of a surface the display entry has cleared and lit, and
// returns its redraw interval in ticks. They read their blocks through
// DisplayBlocks() and draw with its drawing object and font table; without
// those they draw nothing and still return their interval.
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

namespace gdiplus {
class Graphics;
}

inline constexpr uint32_t kEdPrimaryPageInterval = 2;  // ticks
inline constexpr uint32_t kEnginePageInterval = 2;
inline constexpr uint32_t kFuelPageInterval = 1;
inline constexpr uint32_t kDoorsPageInterval = 8;

uint32_t DrawEdPrimaryPage(gdiplus::Graphics* graphics, uint8_t variant);
uint32_t DrawEnginePage(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t variant);
uint32_t DrawFuelPage(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t variant);
uint32_t DrawDoorsPage(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t variant);
