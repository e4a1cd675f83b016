#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>

// A byte range [begin, begin + size) of a block, given by a member.
struct ByteRange {
  const void* begin;
  size_t size;
};

// Packed members cannot bind to references, so the range is taken by address.
#define RANGE_OF(member) (ByteRange{static_cast<const void*>(&(member)), sizeof(member)})

// Every byte of the block outside the given ranges (the descriptor header and
// the fields a builder sets) is still zero.
inline void ExpectZeroOutside(const void* block, size_t block_size, std::initializer_list<ByteRange> skipped) {
  const auto* bytes = static_cast<const unsigned char*>(block);
  size_t nonzero = 0;
  for (size_t i = 0; i < block_size; ++i) {
    bool skip = false;
    for (const ByteRange& r : skipped) {
      const auto* begin = static_cast<const unsigned char*>(r.begin);
      skip = skip || (bytes + i >= begin && bytes + i < begin + r.size);
    }
    if (!skip && bytes[i] != 0 && nonzero++ < 8) ADD_FAILURE() << "byte " << i << " is " << int{bytes[i]};
  }
  EXPECT_EQ(nonzero, 0u) << "non-zero bytes outside the expected fields";
}
