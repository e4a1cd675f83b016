#include "tests/support/IcpTableCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

size_t TypeNameSize(const char* type_name) {
  if (!type_name) return 0;
  std::string text = type_name;
  size_t count = 1;
  const size_t bracket = text.find(" [");
  if (bracket != std::string::npos) {
    count = std::strtoul(text.c_str() + bracket + 2, nullptr, 10);
    text = text.substr(0, bracket);
    // Multi-dimensional arrays: "char [2][16]".
    size_t next = std::string(type_name).find("][", bracket);
    while (next != std::string::npos) {
      count *= std::strtoul(type_name + next + 2, nullptr, 10);
      next = std::string(type_name).find("][", next + 1);
    }
  }
  static const struct {
    const char* name;
    size_t size;
  } kBasic[] = {{"char", 1},          {"unsigned char", 1}, {"signed char", 1}, {"bool", 1},
                {"unsigned short", 2}, {"short", 2},        {"int", 4},         {"unsigned int", 4},
                {"long", 4},          {"unsigned long", 4}, {"__int64", 8},     {"unsigned __int64", 8},
                {"float", 4},         {"double", 8}};
  for (const auto& basic : kBasic)
    if (text == basic.name) return basic.size * count;
  return 0;
}

void ExpectIcpTable(const IcpTableHeader& header, const void* block, size_t block_size,
                    const std::vector<ExpectedIcp>& rows) {
  // Packed members are copied out before gtest binds references to them.
  const int32_t count = header.count;
  const uint16_t id_base = header.idBase;
  ASSERT_EQ(count, static_cast<int32_t>(rows.size()));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(id_base, rows.front().id);
  const IcpDescriptor* table = header.Table();
  ASSERT_NE(table, nullptr);
  const auto* begin = static_cast<const unsigned char*>(block);
  const auto* end = begin + block_size;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ExpectedIcp& row = rows[i];
    const IcpDescriptor& d = table[i];
    SCOPED_TRACE(::testing::Message() << "entry " << i << " id 0x" << std::hex << row.id << " "
                                      << (row.name ? row.name : "(no name)"));
    EXPECT_EQ(static_cast<uint16_t>(id_base + i), row.id);
    if (row.name) {
      ASSERT_NE(d.name, nullptr);
      EXPECT_STREQ(d.name, row.name);
    } else {
      EXPECT_EQ(d.name, nullptr);
    }
    if (row.type) {
      ASSERT_NE(d.typeName, nullptr);
      EXPECT_STREQ(d.typeName, row.type);
    } else {
      EXPECT_EQ(d.typeName, nullptr);
    }
    EXPECT_EQ(d.size, row.size);
    EXPECT_EQ(d.rateDivider, row.rate);
    EXPECT_EQ(d.flags, row.flags) << "flags 0x" << std::hex << d.flags << " expected 0x" << row.flags;
    EXPECT_EQ(d.altSize, row.altSize);
    const auto* address = static_cast<const unsigned char*>(d.address);
    EXPECT_TRUE(address >= begin && address + d.size <= end) << "variable lies outside its block";
    if (row.offset >= 0) {
      EXPECT_EQ(address - begin, row.offset);
    }
    if (d.altSize) {
      const auto* alt = static_cast<const unsigned char*>(d.altAddress);
      EXPECT_TRUE(alt >= begin && alt + d.altSize <= end) << "alternate lies outside its block";
    } else {
      EXPECT_EQ(d.altAddress, nullptr);
    }
    if (const size_t implied = TypeNameSize(d.typeName)) {
      EXPECT_EQ(implied, d.size) << "type name and size disagree";
    }
  }
}
