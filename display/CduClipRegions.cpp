#include "display/CduClipRegions.h"

void FreeCduClipRegions(int) {}
