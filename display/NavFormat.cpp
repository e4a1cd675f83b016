#include "display/NavFormat.h"

#include "blocks/EFISSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/GraphicalSubsystem.h"

uint32_t DrawNavFormat(gdi::HDC, gdiplus::Graphics*, uint8_t side, uint8_t) {
  if (const EFISSystemData* efis = DisplayBlocks().EFISdata_)
    NavFormatRange = side == 0 ? efis->MFD1_.range : efis->MFD2_.range;
  return kNavFormatInterval;
}

uint32_t DrawElecPage(gdi::HDC, gdiplus::Graphics*, uint8_t) { return kElecPageInterval; }

void DrawMfd1LowerStrip(gdi::HDC, gdiplus::Graphics*, uint8_t) {}
void DrawMfd2LowerStrip(gdi::HDC, gdiplus::Graphics*, uint8_t) {}
void DrawCombinedLowerStrip(gdi::HDC, gdiplus::Graphics*, uint8_t) {}
