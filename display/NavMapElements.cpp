#include "display/NavMapElements.h"

void DrawWxTerrainPicture(gdi::HDC, gdiplus::Graphics*, uint8_t, int) {}
void DrawFmsRoute(gdiplus::Graphics*, uint8_t, int) {}
void DrawTcasTraffic(gdiplus::Graphics*, uint8_t, int) {}
void DrawMapNavaids(gdiplus::Graphics*, uint8_t, int) {}
void InitWxPicture() {}
void ResetWxPictures() {}
