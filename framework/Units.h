#pragma once
// Angle, length and mass conversions that many systems share. Each is the
// exact double of the literal the systems are written against (pi to double
// precision, the foot per metre as the host's own figure, the nautical mile
// and the pound as defined), so a file that takes its constant from here
// computes what it did with its own.
#include <numbers>

namespace units {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;
inline constexpr double kDegPerRad = 180.0 / std::numbers::pi;
inline constexpr double kRadPerDeg = std::numbers::pi / 180.0;
inline constexpr double kFeetPerMetre = 3.2808399;
inline constexpr double kFeetPerNm = 6076.11549;
inline constexpr double kKgPerLb = 0.45359237;

static_assert(kPi == 3.14159265358979323846 && kTwoPi == 6.283185307179586);
static_assert(kDegPerRad == 57.29577951308232 && kRadPerDeg == 0.017453292519943295);

}  // namespace units
