#include "framework/BinaryAngle.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180.0;

TEST(BinaryAngle, TruncatesTowardZeroAndKeepsTheLow32Bits) {
  struct Row {
    double angle_rad;
    uint32_t expected;
    const char* note;
  };
  const Row rows[] = {
      {0.0, 0u, "zero"},
      {1.0 * kRadPerDeg, 11930173u, "one degree: 11930173.44 units, truncated"},
      {-1.0 * kRadPerDeg, 4294967296u - 11930173u, "minus one degree wraps below 2^32"},
      {2.0 * std::numbers::pi, 4294862438u, "a full turn is 360 x 11930173.44 units, short of 2^32"},
      {4.0 * std::numbers::pi, 4294757580u, "two turns: the 64-bit product less 2^32"},
      {std::numeric_limits<double>::quiet_NaN(), 0u, "not a number"},
      {std::numeric_limits<double>::infinity(), 0u, "infinite"},
      {-std::numeric_limits<double>::infinity(), 0u, "minus infinite"},
  };
  for (const Row& r : rows) EXPECT_EQ(BinaryAngle32(r.angle_rad), r.expected) << r.note;
}

TEST(BinaryAngle, HugeAnglesWrapWithoutUndefinedConversion) {
  // 2^70 units: a multiple of 2^32, so the low bits are all zero.
  const double two_to_70 = 1180591620717411303424.0;
  EXPECT_EQ(BinaryAngle32(two_to_70 / (kBinaryAngleUnitsPerDegree * kDegreesPerRadian)) % 65536u, 0u);
}

TEST(BinaryAngle, DifferenceWrapsIntoHalfTurnsThroughTheCounts) {
  struct Row {
    double a, b, expected;
    const char* note;
  };
  // The counts span 360.0088 degrees: when b's count is the larger, the
  // wrapped difference comes out 0.0088 degrees above the true one.
  const Row rows[] = {
      {10.0, 5.0, 5.0, "plain"},
      {5.0, 10.0, -4.99121, "b larger"},
      {1.0, 359.0, 2.00879, "across north, b larger"},
      {359.0, 1.0, -2.0, "across north the other way"},
      {370.0, -20.0, 30.00879, "angles brought into a turn first"},
      {180.0, 0.0, 180.0, "a half turn stays positive"},
  };
  for (const Row& r : rows) {
    EXPECT_NEAR(BinaryAngleDifference_deg(r.a, r.b), r.expected, 1e-4) << r.note;
    EXPECT_NEAR(BinaryAngleDifference_rad(r.a * kRadPerDeg, r.b * kRadPerDeg), r.expected * kRadPerDeg, 1e-5) << r.note;
  }
}

}  // namespace
