#include "framework/SaturatingCast.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SaturatingCast, TruncatesTowardZeroAndHoldsEveryDoubleInTheFieldsRange) {
  struct Row {
    double v;
    uint8_t byte;
    uint16_t word;
    int32_t int32;
  };
  const Row rows[] = {
      {kNaN, 0, 0, 0},
      {kInf, 255, 65535, INT32_MAX},
      {-kInf, 0, 0, INT32_MIN},
      {-0.7, 0, 0, 0},
      {-1.5, 0, 0, -1},
      {12.99, 12, 12, 12},
      {255.0, 255, 255, 255},
      {300.0, 255, 300, 300},
      {65535.9, 255, 65535, 65535},
      {1e300, 255, 65535, INT32_MAX},
      {-3e9, 0, 0, INT32_MIN},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(SaturatingCast<uint8_t>(r.v), r.byte) << r.v;
    EXPECT_EQ(SaturatingCast<uint16_t>(r.v), r.word) << r.v;
    EXPECT_EQ(SaturatingCast<int32_t>(r.v), r.int32) << r.v;
  }
}

TEST(TakeFinite, KeepsTheHeldValueForNaNAndInfinities) {
  double held = 2.5;
  EXPECT_FALSE(TakeFinite(held, kNaN));
  EXPECT_FALSE(TakeFinite(held, -kInf));
  EXPECT_EQ(held, 2.5);
  EXPECT_TRUE(TakeFinite(held, -4.0));
  EXPECT_EQ(held, -4.0);
}

}  // namespace
