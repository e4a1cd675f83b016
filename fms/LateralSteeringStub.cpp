#include <algorithm>

#include "fms/CFMSSystem.h"
#include "framework/LookupCurves.h"

// Stand-in for the steering's gain law until the lateral steering is merged;
// the leg sequencing's intercept capture needs the same figures.
double CFMSSystem::ComputeSteeringGain(FMCUnitType&, double trueAirspeed, double crossTrackError) {
  static constexpr LookupCurve kGainCurve = {{0.0, 120.0, 180.0, 220.0, 250.0, 250.0, 250.0, 250.0},
                                             {1.3, 1.2, 1.1, 1.0, 1.0, 1.0, 1.0, 1.0}};
  return std::clamp(20.0 * crossTrackError * kGainCurve.Evaluate(trueAirspeed), -60.0, 60.0);
}
