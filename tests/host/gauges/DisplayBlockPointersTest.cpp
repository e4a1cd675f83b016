#include "display/DisplayBlockPointers.h"

#include <gtest/gtest.h>

#include "blocks/EFISSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "tests/support/BlockCleanup.h"

TEST(FetchSystemDataPointers, FetchesTheDisplaysBlocksAndResetsTheirState) {
  CProp reg;
  EFISSystemData* efis = GetEFISSystemData(&reg);
  efis->ED_.system_page = 1;
  DisplayRender() = {7, 1};
  reg.addObject("Fonts Subsystem", &reg);  // any object stands for the font table here

  FetchSystemDataPointers(&reg);
  const DisplayBlockPointers first = DisplayBlocks();
  EXPECT_EQ(first.EFISdata_, efis);
  EXPECT_EQ(+efis->ED_.system_page, 4);
  EXPECT_EQ(DisplayRender().value, 0);
  EXPECT_EQ(DisplayRender().flag, 0);
  EXPECT_EQ(static_cast<void*>(first.fonts), &reg);
  EXPECT_EQ(first.graphics, nullptr);
  // 30 blocks, two keys each (three for the electrical block), plus the fonts record.
  EXPECT_EQ(reg.count(), 62);
  EXPECT_EQ(reg.getObject("Fire System data"), nullptr);
  EXPECT_EQ(reg.getObject("Oil System data"), nullptr);

  efis->ED_.system_page = 2;
  FetchSystemDataPointers(&reg);
  EXPECT_EQ(DisplayBlocks().ASN_, first.ASN_);
  EXPECT_EQ(+efis->ED_.system_page, 4);
  EXPECT_EQ(reg.count(), 62);

  // At module stop nothing is left pointing at the blocks.
  ClearSystemDataPointers();
  EXPECT_EQ(DisplayBlocks().EFISdata_, nullptr);
  EXPECT_EQ(DisplayBlocks().ASN_, nullptr);
  EXPECT_EQ(static_cast<void*>(DisplayBlocks().fonts), nullptr);
  ReleaseAllBlocks(reg);
}
