#pragma once
// Renders one record of the panel element layer into its 16-bit image: brings
// its day picture up to date after a rotation or shift, lights every pixel
// with the ambient levels, the light maps and the panel-lighting level, and
// reduces the result to the host's RGB555 with a two-by-two ordered dither.
#include <cstdint>
#include <span>

#include "host/gauges/layer/PanelElementLayer.h"

// The record and every record it names (light maps, level map, cut source)
// belong to records; indices outside it name nothing. A null record does
// nothing.
void renderproc2(PanelElementRecord* record, std::span<PanelElementRecord> records, AmbientLevels ambient);

// The dither's 5-bit value of an 8-bit channel at row parity r and column
// parity s (threshold matrix 0 2 / 3 1).
uint16_t DitherChannel(uint32_t value, int32_t row_parity, int32_t column_parity);
