/*
 * Checks that the PSEU block is built once per registry with five descriptors and no non-zero
 * defaults, and that its release removes both registered names.
 */
#include "blocks/PSEUSystemData.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/CProp.h"
#include "tests/support/BlockTestSupport.h"
#include "tests/support/IcpTableCheck.h"

namespace {

// Ids do not follow the layout: the combined outputs.WOW at offset 5 comes second, ahead of the
// three sensor bytes at 2 to 4.
const std::vector<ExpectedIcp> kPSEUDescriptors = {
    {0x8800, "PSEU_->controls.to_warn_switch", "unsigned char", 1, 32, 0x000A, 0, 1},
    {0x8801, "PSEU_->outputs.WOW", "unsigned char", 1, 64, 0x0582, 0, 5},
    {0x8802, "PSEU_->sensors.WOW_L", "unsigned char", 1, 64, 0x0582, 0, 2},
    {0x8803, "PSEU_->sensors.WOW_R", "unsigned char", 1, 64, 0x0582, 0, 3},
    {0x8804, "PSEU_->sensors.WOW_C", "unsigned char", 1, 64, 0x0582, 0, 4},
};

}  // namespace

TEST(PSEUSystemData, IsCreatedOnceWithItsDescriptorsAndDefaults) {
  CProp reg;
  PSEUSystemData* d = GetPSEUSystemData(&reg);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetPSEUSystemData(&reg), d);
  // Read after the second fetch, so a repeated registration would show here as well.
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("PSEU System data"), d);
  EXPECT_EQ(reg.getObject("ICP PSEU System"), &d->header);
  ExpectIcpTable(d->header, d, sizeof *d, kPSEUDescriptors);

  // Apart from the descriptor header, every byte starts at zero.
  ExpectZeroOutside(d, sizeof *d, {RANGE_OF(d->header)});

  ReleasePSEUSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}
