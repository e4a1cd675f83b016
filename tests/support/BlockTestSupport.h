#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "framework/IcpTable.h"

// A byte range [begin, begin + size) of a block, given by a member.
struct ByteRange {
  const void* begin;
  size_t size;
};

// Packed members cannot bind to references, so the range is taken by address.
#define RANGE_OF(member) (ByteRange{static_cast<const void*>(&(member)), sizeof(member)})

// Every byte of the block outside the given ranges (the descriptor header and
// the fields a builder sets) is still zero.
inline void ExpectZeroOutside(const void* block, size_t block_size, const std::vector<ByteRange>& skipped) {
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

// Takes every free descriptor-table handle but leave_free while it lives, so
// that the next table installs fail as a failed allocation would; the
// destructor gives them back.
class DescriptorHandleShortage {
 public:
  explicit DescriptorHandleShortage(size_t leave_free = 0) {
    while (uint32_t handle = IcpDescriptorHandles::Register(&filler_)) taken_.push_back(handle);
    for (size_t i = 0; i < leave_free && !taken_.empty(); ++i) {
      IcpDescriptorHandles::Release(taken_.back());
      taken_.pop_back();
    }
  }
  ~DescriptorHandleShortage() {
    for (uint32_t handle : taken_) IcpDescriptorHandles::Release(handle);
  }
  DescriptorHandleShortage(const DescriptorHandleShortage&) = delete;
  DescriptorHandleShortage& operator=(const DescriptorHandleShortage&) = delete;

 private:
  IcpDescriptor filler_{};
  std::vector<uint32_t> taken_;
};
