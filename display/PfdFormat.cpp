#include "display/PfdFormat.h"

uint32_t DrawPfdFormat(gdi::HDC, gdiplus::Graphics*, uint8_t, uint8_t) { return kPfdFormatInterval; }

void FreePfdClipRegions(int) {}
