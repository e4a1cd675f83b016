#pragma once
#include <cmath>
#include <cstdint>

// The host's 32-bit binary angle: 182.04 x 65536 units to the degree, so a
// full turn comes out about 105,000 units short of 2^32.
inline constexpr double kBinaryAngleUnitsPerDegree = 182.04 * 65536.0;
inline constexpr double kDegreesPerRadian = 57.29577951308232;

// An angle in radians as binary-angle units, truncated toward zero and kept to
// its low 32 bits, as the unsigned 32-bit arithmetic of the 64-bit product
// would give. A direct cast of a double outside 0..2^32 is undefined, so the
// wrap is written out: fmod of an integral double is exact, and so is adding
// 2^32 to a negative remainder. A non-finite angle gives 0.
inline uint32_t BinaryAngle32(double angle_rad) {
  constexpr double kTwoTo32 = 4294967296.0;
  const double units = std::trunc(angle_rad * kBinaryAngleUnitsPerDegree * kDegreesPerRadian);
  if (!std::isfinite(units)) return 0;
  double low = std::fmod(units, kTwoTo32);
  if (low < 0.0) low += kTwoTo32;
  return static_cast<uint32_t>(low);
}

// The difference a - b of two angles taken on the 32-bit binary-angle circle,
// in degrees from -180 to 180: the low 32 bits of the difference read as
// unsigned, so a turn through north needs no special case. The circle is
// about 105,000 units short of 2^32, so a difference across north is off by
// about 0.01 degree, as in the host's own arithmetic.
inline double BinaryAngleDifferenceDeg(double a_rad, double b_rad) {
  const uint32_t units = BinaryAngle32(a_rad) - BinaryAngle32(b_rad);
  const double deg = static_cast<double>(units) / kBinaryAngleUnitsPerDegree;
  return deg > 180.0 ? deg - 360.0 : deg;
}
