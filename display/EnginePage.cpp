#include "display/EnginePages.h"

uint32_t DrawEnginePage(gdi::HDC, gdiplus::Graphics*, uint8_t) { return kEnginePageInterval; }
