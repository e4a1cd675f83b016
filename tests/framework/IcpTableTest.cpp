#include "framework/IcpTable.h"

#include <gtest/gtest.h>

#include "framework/CProp.h"
#include "tests/support/IcpTableCheck.h"

namespace {
#pragma pack(push, 1)
struct DemoBlock {
  unsigned char flag;
  double value;
  char text[16];
  IcpTableHeader header;
};
#pragma pack(pop)
}  // namespace

TEST(IcpTable, InstalledTableResolvesIdsAndIsFreedWithItsBlock) {
  CProp reg;
  auto* block = AllocateZeroedBlock<DemoBlock>("Demo System data");
  ASSERT_NE(block, nullptr);
  IcpTableBuilder b;
  ICP_ADD(b, block->flag, 1, ICP_LOCAL_WINS, "Demo_->flag", "unsigned char");
  ICP_ADD_ALT(b, block->text, 4, 0x0080, "Demo_->text", "char [16]", block->flag);
  ICP_ADD(b, block->value, 0, 0, "Demo_->value", "double");
  ASSERT_TRUE(b.Install(block->header, 0x7700));
  RegisterBlock(&reg, "Demo System data", block, "ICP Demo System", &block->header);

  ExpectIcpTable(block->header, block, sizeof *block,
                 {{0x7700, "Demo_->flag", "unsigned char", 1, 1, 0x0008, 0, 0},
                  {0x7701, "Demo_->text", "char [16]", 16, 4, 0x0080, 1, 9},
                  {0x7702, "Demo_->value", "double", 8, 0, 0, 0, 1}});
  EXPECT_EQ(block->header.Find(0x7702)->address, &block->value);
  EXPECT_EQ(block->header.Find(0x7703), nullptr);
  EXPECT_EQ(block->header.Find(0x76FF), nullptr);
  EXPECT_EQ(reg.getObject("ICP Demo System"), &block->header);

  ReleaseBlock(&reg, "Demo System data", block, "ICP Demo System", &block->header);
  EXPECT_EQ(reg.count(), 0);
}

TEST(IcpTable, TypeNamesImplySizes) {
  EXPECT_EQ(TypeNameSize("unsigned short [12]"), 24u);
  EXPECT_EQ(TypeNameSize("char [2][16]"), 32u);
  EXPECT_EQ(TypeNameSize("__int64"), 8u);
  EXPECT_EQ(TypeNameSize("struct RadioAltimeterType [2]"), 0u);
}
