#include "display/EnginePages.h"

uint32_t DrawEdPrimaryPage(gdiplus::Graphics*, uint8_t) { return kEdPrimaryPageInterval; }
