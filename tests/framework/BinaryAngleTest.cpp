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

TEST(BinaryAngle, DifferencesOnTheCircleAreSignedAndWrapAcrossNorth) {
  struct Row {
    double a_deg, b_deg, expected_deg;
  };
  const Row rows[] = {{10.0, 350.0, 20.0}, {350.0, 10.0, -20.0}, {90.0, 90.0, 0.0}, {270.0, 90.0, 180.0}, {-5.0, 5.0, -10.0}};
  // The circle is 104,858 units short of 2^32: a difference across north is
  // off by those units, 0.0088 degrees.
  for (const Row& r : rows)
    EXPECT_NEAR(BinaryAngleDifferenceDeg(r.a_deg * kRadPerDeg, r.b_deg * kRadPerDeg), r.expected_deg, 0.009)
        << r.a_deg << " - " << r.b_deg;
}

}  // namespace
