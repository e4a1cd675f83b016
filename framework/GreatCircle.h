#pragma once
#include <algorithm>
#include <cmath>

// Great-circle distance in nautical miles between two positions (radians),
// by the spherical law of cosines on a sphere of 60 NM to the degree. The
// cosine is held to -1..1 so rounding never makes the arc cosine a NaN.
inline double GreatCircleDistanceNm(double lat1_rad, double lon1_rad, double lat2_rad, double lon2_rad) {
  const double c = std::sin(lat1_rad) * std::sin(lat2_rad) +
                   std::cos(lat1_rad) * std::cos(lat2_rad) * std::cos(lon1_rad - lon2_rad);
  return std::fabs(std::acos(std::clamp(c, -1.0, 1.0))) * 60.0 * 57.29577951308232;
}
