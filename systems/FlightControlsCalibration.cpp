#include <algorithm>

#include "systems/FlightControlsSteps.h"

double CalibratedAxis(uint16_t raw, double center, double deflection) {
  if (deflection == 0.0) return 0.0;
  const double value = (raw - center) / deflection;
  if (!(value == value)) return 0.0;  // a non-finite calibration from the settings file
  return std::clamp(value, -1.0, 1.0);
}

double CalibratedBrake(uint16_t raw, double off, double on) {
  return std::max(CalibratedAxis(raw, off, on), 0.0);
}
