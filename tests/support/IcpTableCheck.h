#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/IcpTable.h"

// One descriptor as a block's catalogue lists it. offset < 0: not checked.
struct ExpectedIcp {
  uint16_t id;
  const char* name;
  const char* type;
  uint16_t size;
  uint8_t rate;
  uint16_t flags;
  uint16_t altSize = 0;
  int32_t offset = -1;
};

// Size in bytes a type-name text implies: the basic names, "char", and arrays
// of them ("unsigned short [12]"); 0 for records and unknown names.
size_t TypeNameSize(const char* type_name);

// Compares a block's installed descriptor table with its catalogue, row by row
// (id, name, type name, size, rate, flags, alternate size, offset when given),
// and checks that every entry and alternate lies inside the block and that a
// basic type name agrees with the entry's size.
void ExpectIcpTable(const IcpTableHeader& header, const void* block, size_t block_size,
                    const std::vector<ExpectedIcp>& rows);
