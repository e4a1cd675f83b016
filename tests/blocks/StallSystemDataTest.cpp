/*
 * Checks the stall block from creation to release: registration, descriptor table, lookup by id,
 * zero fill, and a second fetch that must leave everything as it was.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "blocks/StallSystemData.h"
#include "framework/CProp.h"
#include "tests/support/IcpTableCheck.h"

TEST(StallSystemData, IsCreatedOnceZeroFilledWithItsDescriptors) {
  CProp reg;
  StallSystemData* d = GetStallSystemData(&reg);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("Stall System data"), d);
  EXPECT_EQ(reg.getObject("ICP Stall System"), &d->header);
  // The two SPM records are 30 bytes each, at 0 and 30. Later rows list single fields inside them
  // again with their own rates, such as AoA at 22 and at 30 + 22 = 52, so the entries overlap on
  // purpose of the table.
  ExpectIcpTable(d->header, d, sizeof *d,
                 {
                     {0xB400, "Stall_->STALL_computer_TEST_switch", "unsigned char", 1, 64, 0x0008, 0, 61},
                     {0xB401, "Stall_->StickPusherOFFSwitch1", "unsigned char", 1, 64, 0x0008, 0, 63},
                     {0xB402, "Stall_->StickPusherOFFSwitch2", "unsigned char", 1, 64, 0x0008, 0, 64},
                     {0xB403, "Stall_->REF_SPEED_switch", "unsigned char", 1, 64, 0x0008, 0, 62},
                     {0xB404, "Stall_->StickPusher_Light", "unsigned char", 1, 16, 0x0010, 0, 65},
                     {0xB405, "Stall_->SPM [0]", "struct StallComputerType", 30, 8, 0x0000, 0, 0},
                     {0xB406, "Stall_->SPM [1]", "struct StallComputerType", 30, 8, 0x0002, 0, 30},
                     {0xB407, "Stall_->SPM [0].AoA", "double", 8, 32, 0x0201, 0, 22},
                     {0xB408, "Stall_->SPM [1].AoA", "double", 8, 32, 0x0203, 0, 52},
                     {0xB409, "Stall_->SPM [0].stick_shaker_signal", "unsigned char", 1, 4, 0x0A00, 0, 1},
                     {0xB40A, "Stall_->SPM [1].stick_shaker_signal", "unsigned char", 1, 4, 0x0A01, 0, 31},
                     {0xB40B, "Stall_->SPM [0].stick_pusher_signal", "unsigned char", 1, 32, 0x0202, 0, 2},
                     {0xB40C, "Stall_->SPM [1].stick_pusher_signal", "unsigned char", 1, 32, 0x0203, 0, 32},
                     {0xB40D, "Stall_->ice_detecting_valid", "unsigned char", 1, 32, 0x0000, 0, 71},
                     {0xB40E, "Stall_->ice_detected", "unsigned char", 1, 32, 0x0002, 0, 70},
                 });
  EXPECT_EQ(d->header.Find(0xB40E)->address, &d->ice_detected);
  // 0xB40E is the last id in the table, so the next one must give null and not a neighbouring
  // entry.
  EXPECT_EQ(d->header.Find(0xB40F), nullptr);

  const auto* bytes = reinterpret_cast<const unsigned char*>(d);
  // The check stops where the header begins, because the header holds the table data and is not
  // zero.
  for (size_t i = 0; i < offsetof(StallSystemData, header); ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;

  // Taken before the second fetch, so that a table built anew could show up as a changed value.
  const uint32_t table = d->header.table;
  EXPECT_EQ(GetStallSystemData(&reg), d);
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(+d->header.table, table);

  ReleaseStallSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}
