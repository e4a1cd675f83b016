#pragma once
// What the overhead panel's indications let tests see.
#include <cstdint>

#include "framework/LookupCurves.h"

// The element-layer record of host element n (-1 none or not built).
int32_t OhdPanelRecordOf(int32_t element);
// The rotation value of a rotating host element, radians.
float OhdPanelRotation(int32_t element);
// Detector calls of the last update.
uint16_t OhdPanelDetectorCalls();
