#include "display/GraphicalSubsystem.h"

void GraphicalSubsystem::SetSmoothingQuality(uint8_t quality) {
  SmoothingQuality = quality;
  smoothing_mode = quality != 0 ? kSmoothingAntiAlias : kSmoothingHighSpeed;
}
