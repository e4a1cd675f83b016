#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/IcpTable.h"
#include "tests/support/BlockTestSupport.h"
#include "tests/support/IcpTableCheck.h"

// A block's descriptor catalogue as the tests transcribe it: rows in table
// order, names given without the block's prefix. At() marks where a range of
// the catalogue starts, so that the transcription is tied to the catalogue's
// own id column rather than to a running count.
class CatalogueRows {
 public:
  CatalogueRows(const char* prefix, uint16_t first_id) : prefix_(prefix), next_id_(first_id) {}
  // The rows point into names_: a move keeps the texts where they are, a copy
  // would not.
  CatalogueRows(const CatalogueRows&) = delete;
  CatalogueRows& operator=(const CatalogueRows&) = delete;
  CatalogueRows(CatalogueRows&&) = default;

  CatalogueRows& At(uint16_t id) {
    EXPECT_EQ(next_id_, id) << "the rows before id 0x" << std::hex << id << " do not end just before it";
    next_id_ = id;
    return *this;
  }

  CatalogueRows& Row(const std::string& path, const char* type, uint16_t size, uint8_t rate, uint16_t flags,
                     int32_t offset, uint16_t alt_size = 0) {
    const std::string& name = names_.emplace_back(prefix_ + path);
    rows_.push_back(ExpectedIcp{next_id_++, name.c_str(), type, size, rate, flags, alt_size, offset});
    return *this;
  }

  const std::vector<ExpectedIcp>& rows() const { return rows_; }
  uint16_t next_id() const { return next_id_; }

 private:
  std::string prefix_;
  uint16_t next_id_;
  std::deque<std::string> names_;  // stable addresses for the rows' names
  std::vector<ExpectedIcp> rows_;
};

// Bytes [offset, offset + size) of a block.
struct BlockBytes {
  size_t offset;
  size_t size;
};

// Every byte of the block outside the listed ranges is zero: the builder
// wrote nothing but its defaults (and the descriptor header).
inline void ExpectZeroExcept(const void* block, size_t block_size, std::initializer_list<BlockBytes> written) {
  std::vector<ByteRange> ranges;
  for (const BlockBytes& r : written) ranges.push_back({static_cast<const unsigned char*>(block) + r.offset, r.size});
  ExpectZeroOutside(block, block_size, ranges);
}
