#include "display/EnginePages.h"

uint32_t DrawFuelPage(gdi::HDC, gdiplus::Graphics*, uint8_t) { return kFuelPageInterval; }
uint32_t DrawDoorsPage(gdi::HDC, gdiplus::Graphics*, uint8_t) { return kDoorsPageInterval; }
