#pragma once
#include <cstdint>

// The virtual-cockpit night re-tint table: which panel images are re-tinted
// with the cockpit lighting. Module start and stop empty it; its records stay.
void NightSurfaces3DReset();
void NightSurfaces3DShutdown();
int32_t NightSurfaces3DCount();
