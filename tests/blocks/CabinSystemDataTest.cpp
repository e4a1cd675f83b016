/*
 * Builds the cabin block in an empty registry and compares its descriptor table, row by row, with
 * a list written out by hand. It then checks that nothing but the header was filled in and that
 * release empties the registry.
 */
#include "blocks/CabinSystemData.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/CProp.h"
#include "tests/support/BlockTestSupport.h"
#include "tests/support/IcpTableCheck.h"

namespace {

// The last column is the offset in the block. Ids 0x9800 and 0x9806 both have 0 there:
// DoorFWDPAX_open is the first byte of the six-byte inputs record, so it is reachable through
// either descriptor.
const std::vector<ExpectedIcp> kCabinDescriptors = {
    {0x9800, "Cabin_->inputs", "struct CabinDataInputsType", 6, 32, 0x0000, 0, 0},
    {0x9801, "Cabin_->FC_animation.out_CPT_HAND_POS", "signed char", 1, 8, 0x0000, 0, 19},
    {0x9802, "Cabin_->FC_animation.out_CPT_HEAD_POS", "signed char", 1, 8, 0x0001, 0, 20},
    {0x9803, "Cabin_->FC_animation.out_FO_HAND_POS", "signed char", 1, 8, 0x0002, 0, 21},
    {0x9804, "Cabin_->FC_animation.out_FO_HEAD_POS", "signed char", 1, 8, 0x0003, 0, 22},
    {0x9805, "Cabin_->pushbackStatusInput", "unsigned char", 1, 64, 0x0583, 0, 23},
    {0x9806, "Cabin_->inputs.DoorFWDPAX_open", "unsigned char", 1, 64, 0x0583, 0, 0},
    {0x9807, "Cabin_->pushBackInProgress", "unsigned char", 1, 64, 0x0583, 0, 24},
    {0x9808, "Cabin_->entertainment_auto_announcements", "unsigned char", 1, 64, 0x0583, 0, 27},
    {0x9809, "Cabin_->fms_pushbackinput", "unsigned char", 1, 64, 0x0583, 0, 26},
};

}  // namespace

TEST(CabinSystemData, IsCreatedOnceWithItsDescriptorsAndNoDefaults) {
  CProp reg;
  CabinSystemData* d = GetCabinSystemData(&reg);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetCabinSystemData(&reg), d);
  // Block and header are registered under separate keys, hence two entries for one block.
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("Cabin System data"), d);
  EXPECT_EQ(reg.getObject("ICP Cabin System"), &d->header);
  ExpectIcpTable(d->header, d, sizeof *d, kCabinDescriptors);
  ExpectZeroOutside(d, sizeof *d, {RANGE_OF(d->header)});

  ReleaseCabinSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}
