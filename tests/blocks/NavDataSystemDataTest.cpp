/*
 * Checks that the navigation data block is created once, with a table of a single descriptor for
 * the byte at offset 16424, and is removed by one release. The zero check covers the rest of the
 * block, where no descriptor points.
 */
#include "blocks/NavDataSystemData.h"

#include <gtest/gtest.h>

#include "framework/CProp.h"
#include "tests/support/BlockTestSupport.h"
#include "tests/support/IcpTableCheck.h"

TEST(NavDataSystemData, IsCreatedOnceWithOnlyItsStableByteDescribed) {
  CProp reg;
  NavDataSystemData* d = GetNavDataSystemData(&reg);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetNavDataSystemData(&reg), d);
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("Nav Data System data"), d);
  EXPECT_EQ(reg.getObject("ICP Nav Data System"), &d->header);
  ExpectIcpTable(d->header, d, sizeof *d,
                 {{0x9400, "NavData_->InRange_data_stable", "unsigned char", 1, 32, 0x0780, 0, 16424}});
  // No facility tables yet: every handle and count is 0.
  ExpectZeroOutside(d, sizeof *d, {RANGE_OF(d->header)});

  ReleaseNavDataSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}
