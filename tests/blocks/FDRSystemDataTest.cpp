/*
 * Tests that the FDR data block is created once per registry with its descriptor table, starts
 * with zeros outside its header, and disappears from the registry on release.
 */
#include "blocks/FDRSystemData.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/CProp.h"
#include "tests/support/BlockTestSupport.h"
#include "tests/support/IcpTableCheck.h"

namespace {

// Rows follow the ids, not the layout: 0x6804 is at offset 2, although 0x6803 before it is at 6.
const std::vector<ExpectedIcp> kFDRDescriptors = {
    {0x6800, "FDR_->CL_FDR", "unsigned char", 1, 64, 0x0000, 0, 0},
    {0x6801, "FDR_->CVR_status_led", "unsigned char", 1, 4, 0x0011, 0, 4},
    {0x6802, "FDR_->CVR_erase_button_pressed", "unsigned char", 1, 64, 0x000A, 0, 5},
    {0x6803, "FDR_->CVR_test_button_pressed", "unsigned char", 1, 64, 0x000B, 0, 6},
    {0x6804, "FDR_->FDR_test_button_pressed", "unsigned char", 1, 64, 0x000A, 0, 2},
    {0x6805, "FDR_->ELT_switch", "unsigned char", 1, 64, 0x0009, 0, 8},
    {0x6806, "FDR_->ELT_test_indicator", "unsigned char", 1, 4, 0x0011, 0, 9},
};

}  // namespace

TEST(FDRSystemData, IsCreatedOnceWithItsDescriptorsAndNoDefaults) {
  CProp reg;
  FDRSystemData* d = GetFDRSystemData(&reg);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetFDRSystemData(&reg), d);
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("FDR System data"), d);
  EXPECT_EQ(reg.getObject("ICP FDR System"), &d->header);
  ExpectIcpTable(d->header, d, sizeof *d, kFDRDescriptors);
  // The header is exempt because installing the table fills it. A default value given to any other
  // byte would fail here.
  ExpectZeroOutside(d, sizeof *d, {RANGE_OF(d->header)});

  ReleaseFDRSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}
