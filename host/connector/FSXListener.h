#pragma once
#include <cstdint>

// Listener distance factor of an outside view: a fixed 64 for locked views,
// otherwise the view category's base distance shrinking as the pilot zooms in
// (zoom limited to 0.25..64, 3 being the host's normal zoom).
double ListenerDistanceFactor(uint8_t category, double zoom);
