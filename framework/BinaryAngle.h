#pragma once
#include <cmath>
#include <cstdint>

// The host's 32-bit binary angle: 182.04 x 65536 units to the degree, so a
// full turn comes out about 105,000 units short of 2^32.
inline constexpr double kBinaryAngleUnitsPerDegree = 182.04 * 65536.0;
inline constexpr double kDegreesPerRadian = 57.29577951308232;

// Radians as degrees.
inline double Deg(double rad) { return rad * kDegreesPerRadian; }

// A count of binary-angle units, truncated toward zero and kept to its low 32
// bits, as the unsigned 32-bit arithmetic of the 64-bit product would give. A
// direct cast of a double outside 0..2^32 is undefined, so the wrap is written
// out: fmod of an integral double is exact, and so is adding 2^32 to a
// negative remainder. A non-finite count gives 0.
inline uint32_t BinaryAngleUnits32(double units) {
  constexpr double kTwoTo32 = 4294967296.0;
  units = std::trunc(units);
  if (!std::isfinite(units)) return 0;
  double low = std::fmod(units, kTwoTo32);
  if (low < 0.0) low += kTwoTo32;
  return static_cast<uint32_t>(low);
}

// An angle in radians as binary-angle units.
inline uint32_t BinaryAngle32(double angle_rad) {
  return BinaryAngleUnits32(angle_rad * kBinaryAngleUnitsPerDegree * kDegreesPerRadian);
}

// a - b in degrees, reduced into -180..+180 through binary-angle counts: both
// angles are brought into 0..360 first, the counts subtract modulo 2^32 and
// are read back as degrees. The counts span 360.0088 degrees, so whenever b's
// count is the larger the result comes out 0.0088 degrees above the true
// difference.
inline double BinaryAngleDifference_deg(double a_deg, double b_deg) {
  auto to_turn = [](double d) {
    d = std::fmod(d, 360.0);
    return d < 0.0 ? d + 360.0 : d;
  };
  const uint32_t diff = BinaryAngleUnits32(to_turn(a_deg) * kBinaryAngleUnitsPerDegree) -
                        BinaryAngleUnits32(to_turn(b_deg) * kBinaryAngleUnitsPerDegree);
  const double d = diff / 11930173.44;
  return d > 180.0 ? d - 360.0 : d;
}

// The same in radians, reduced into -pi..+pi.
inline double BinaryAngleDifference_rad(double a_rad, double b_rad) {
  constexpr double kTwoPi = 6.283185307179586;
  auto to_turn = [](double r) {
    r = std::fmod(r, kTwoPi);
    return r < 0.0 ? r + kTwoPi : r;
  };
  const uint32_t diff = BinaryAngle32(to_turn(a_rad)) - BinaryAngle32(to_turn(b_rad));
  const double d = diff / 683548586.9710709;
  return d > kTwoPi / 2.0 ? d - kTwoPi : d;
}
