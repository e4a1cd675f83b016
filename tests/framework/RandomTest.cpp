#include "framework/Random.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Random15, SeededSequenceIsFixedAndRepeatsAfterReseeding) {
  Random15 random(1);
  std::vector<int32_t> first;
  for (int i = 0; i < 5; ++i) first.push_back(random.Next());
  EXPECT_EQ(first, (std::vector<int32_t>{41, 18467, 6334, 26500, 19169}));
  random.Seed(1);
  EXPECT_EQ(random.Next(), 41);
}

TEST(Random15, ResultsCoverTheFifteenBitRange) {
  Random15 random(12345);
  int32_t low = Random15::kMax, high = 0;
  for (int i = 0; i < 200000; ++i) {
    const int32_t r = random.Next();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, Random15::kMax);
    low = r < low ? r : low;
    high = r > high ? r : high;
  }
  EXPECT_LT(low, 10);
  EXPECT_GT(high, Random15::kMax - 10);
}
