#include "framework/IcpChecksum.h"

#include <gtest/gtest.h>

#include <vector>

TEST(IcpChecksum, RotatesEachByteByItsDistanceFromTheEnd) {
  EXPECT_EQ(IcpChecksum("abc", 3), 0x00F1);
  const std::vector<uint8_t> ones(12, 1);
  EXPECT_EQ(IcpChecksum(ones.data(), ones.size()), 0x0122);
  EXPECT_EQ(IcpChecksum(ones.data(), 0), 0);
  // Only the order from the end matters: a prefix changes the sum, a suffix shifts every rotation.
  EXPECT_NE(IcpChecksum("abcd", 4), IcpChecksum("bcd", 3) + 'a');
}

TEST(IcpChecksum, RangesLongerThan32768BytesGiveZero) {
  const std::vector<uint8_t> big(36089, 0x5A);
  EXPECT_EQ(IcpChecksum(big.data(), big.size()), 0);
  EXPECT_EQ(IcpChecksum(big.data(), 32769), 0);
  EXPECT_NE(IcpChecksum(big.data(), 32768), 0);
}
