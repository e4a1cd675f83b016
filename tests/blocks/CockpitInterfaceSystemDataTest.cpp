/*
 * Checks the cockpit interface block with and without a descriptor table. In both cases the block
 * must be registered, be returned again by a second call and have its boards numbered from one.
 * With a table, the descriptors are also compared with a handwritten list and the remaining bytes
 * must be zero.
 */
#include "blocks/CockpitInterfaceSystemData.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/CProp.h"
#include "tests/blocks/AvionicsBlockTestSupport.h"
#include "tests/support/IcpTableCheck.h"

namespace {

const std::vector<ExpectedIcp> kCockpitInterfaceDescriptors = {
    {0xF800, "CockpitInterface_->board_configuration_request", "unsigned short", 2, 8, 0x0090, 0, 18},
    {0xF801, "CockpitInterface_->board_configured_report", "unsigned short", 2, 8, 0x0090, 0, 20},
    {0xF802, "CockpitInterface_->board_all_reset", "unsigned short", 2, 8, 0x0090, 0, 22},
};

// Shared by both tests, since the numbering must not depend on the table. Board numbers are one
// above the array index, so boards[0] holds 1.
void ExpectBoardsNumberedOneToSeven(const CockpitInterfaceSystemData& d) {
  for (int i = 0; i < CockpitInterfaceSystemData::kBoards; ++i)
    EXPECT_EQ(d.boards[i].board_number, i + 1) << "board " << i;
}

}  // namespace

TEST(CockpitInterfaceSystemData, IsCreatedOnceWithItsDescriptorsAndNumberedBoards) {
  CProp reg;
  CockpitInterfaceSystemData* d = GetCockpitInterfaceSystemData(&reg);
  ASSERT_NE(d, nullptr);
  d->board_all_reset = 3;  // a second call must neither rebuild nor clear the block
  EXPECT_EQ(GetCockpitInterfaceSystemData(&reg), d);
  // The braces make a copy, because the test macro takes its arguments by reference and a packed
  // member cannot be bound to one.
  EXPECT_EQ(uint16_t{d->board_all_reset}, 3);
  // Put back to zero, or the check of the remaining bytes below would report the 3 written above.
  d->board_all_reset = 0;
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("CockpitInterface System data"), d);
  EXPECT_EQ(reg.getObject("ICP CockpitInterface System"), &d->header);
  ExpectIcpTable(d->header, d, sizeof *d, kCockpitInterfaceDescriptors);

  ExpectBoardsNumberedOneToSeven(*d);
  ExpectZeroExcept(d, sizeof *d,
                   {{offsetof(CockpitInterfaceSystemData, header), sizeof(IcpTableHeader)},
                    {offsetof(CockpitInterfaceSystemData, boards), sizeof d->boards}});

  ReleaseCockpitInterfaceSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}

TEST(CockpitInterfaceSystemData, WithoutATableTheBlockIsStillRegisteredAndNumbered) {
  CProp reg;
  CockpitInterfaceSystemData* d = nullptr;
  {
    // Only the first call runs under the shortage; the second one below comes after it has ended.
    DescriptorHandleShortage hog;
    d = GetCockpitInterfaceSystemData(&reg);
  }
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(int32_t{d->header.count}, 0);
  // The id base is set even though there is no table for it to number.
  EXPECT_EQ(uint16_t{d->header.idBase}, 0xF800);
  EXPECT_EQ(d->header.Find(0xF800), nullptr);
  EXPECT_EQ(reg.getObject("ICP CockpitInterface System"), &d->header);
  EXPECT_EQ(GetCockpitInterfaceSystemData(&reg), d);
  ExpectBoardsNumberedOneToSeven(*d);

  ReleaseCockpitInterfaceSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}
