/*
 * Checks that ZeroedArray holds the requested number of zeros after each Assign, even when the
 * previous contents were overwritten.
 */
#include "framework/ZeroedArray.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(ZeroedArray, EveryAssignGivesZerosWhateverWasWrittenBefore) {
  ZeroedArray<double> values;
  EXPECT_EQ(values.size(), 0u);
  // Covers the same size twice, then growth, then shrinking, each after 7.5 was written.
  for (const size_t count : {size_t{5}, size_t{5}, size_t{1} << 18, size_t{3}}) {
    SCOPED_TRACE(count);
    values.Assign(count);
    ASSERT_EQ(values.size(), count);
    EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](double v) { return v == 0.0; }));
    std::fill(values.begin(), values.end(), 7.5);
    EXPECT_EQ(values[count - 1], 7.5);
  }
  values.Assign(0);
  EXPECT_EQ(values.size(), 0u);
  EXPECT_EQ(values.begin(), values.end());
}

}  // namespace
