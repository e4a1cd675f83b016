/*
 * Checks the PCU block's creation, descriptor table, starting values and release. The test fetches
 * the block from a fresh registry, fetches it again to show that the same object comes back, and
 * compares the header's table with the expected rows. It then tests the bytes the builder leaves
 * at zero, and releasing the block must empty the registry again.
 */
#include "blocks/PCUSystemData.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/CProp.h"
#include "tests/support/BlockTestSupport.h"
#include "tests/support/IcpTableCheck.h"

namespace {

// The two units lie 45 bytes apart, so each PCUs[1] offset is the PCUs[0] offset plus 45, as in 8
// and 53 or 41 and 86. The rows are not plain copies, though: ins_ and outs_ have rate 16 for unit
// 0 and 4 for unit 1. Rows follow the ids and not the offsets, and the last two list
// real_prop_beta again, as the first 8 of the 9 bytes of outs_, with a rate of its own.
const std::vector<ExpectedIcp> kPCUDescriptors = {
    {0x8000, "PCU_->PCUs[0].controls_.featherPumpButtonPressed", "unsigned char", 1, 4, 0x0008, 0, 8},
    {0x8001, "PCU_->PCUs[0].ins_", "struct SinglePCUInputsType", 1, 16, 0x0001, 0, 9},
    {0x8002, "PCU_->PCUs[0].outs_", "struct SinglePCUOutputsType", 9, 16, 0x0002, 0, 10},
    {0x8003, "PCU_->PCUs[0].indications_.prop_groundrange_light", "unsigned char", 1, 4, 0x0013, 0, 19},
    {0x8004, "PCU_->PCUs[0].Autofeather_fail_flag", "unsigned char", 1, 4, 0x1000, 0, 21},
    {0x8005, "PCU_->PCUs[0].Autofeather_armed", "unsigned char", 1, 4, 0x0001, 0, 23},
    {0x8006, "PCU_->PCUs[0].Autofeather_remote_arm_prohibit", "unsigned char", 1, 4, 0x0002, 0, 24},
    {0x8007, "PCU_->PCUs[0].Autofeather_feather_requested_flag", "unsigned char", 1, 4, 0x0003, 0, 29},
    {0x8008, "PCU_->PCUs[0].auxFeatherPumpLight", "unsigned char", 1, 4, 0x0010, 0, 34},
    {0x8009, "PCU_->PCUs[0].uptrim_armed", "unsigned char", 1, 4, 0x0002, 0, 35},
    {0x800A, "PCU_->PCUs[0].number", "unsigned char", 1, 8, 0x0001, 0, 40},
    {0x800B, "PCU_->PCUs[0].electricalPowerAvail", "unsigned char", 1, 32, 0x0003, 0, 41},
    {0x800C, "PCU_->PCUs[1].controls_.featherPumpButtonPressed", "unsigned char", 1, 4, 0x0008, 0, 53},
    {0x800D, "PCU_->PCUs[1].ins_", "struct SinglePCUInputsType", 1, 4, 0x0001, 0, 54},
    {0x800E, "PCU_->PCUs[1].outs_", "struct SinglePCUOutputsType", 9, 4, 0x0002, 0, 55},
    {0x800F, "PCU_->PCUs[1].indications_.prop_groundrange_light", "unsigned char", 1, 4, 0x0013, 0, 64},
    {0x8010, "PCU_->PCUs[1].Autofeather_fail_flag", "unsigned char", 1, 4, 0x1000, 0, 66},
    {0x8011, "PCU_->PCUs[1].Autofeather_armed", "unsigned char", 1, 4, 0x0001, 0, 68},
    {0x8012, "PCU_->PCUs[1].Autofeather_remote_arm_prohibit", "unsigned char", 1, 4, 0x0002, 0, 69},
    {0x8013, "PCU_->PCUs[1].Autofeather_feather_requested_flag", "unsigned char", 1, 4, 0x0003, 0, 74},
    {0x8014, "PCU_->PCUs[1].auxFeatherPumpLight", "unsigned char", 1, 4, 0x0010, 0, 79},
    {0x8015, "PCU_->PCUs[1].uptrim_armed", "unsigned char", 1, 4, 0x0002, 0, 80},
    {0x8016, "PCU_->PCUs[1].number", "unsigned char", 1, 8, 0x0001, 0, 85},
    {0x8017, "PCU_->PCUs[1].electricalPowerAvail", "unsigned char", 1, 32, 0x0003, 0, 86},
    {0x8018, "PCU_->AutofeatherSelectButtonPressed", "unsigned char", 1, 8, 0x000B, 0, 0},
    {0x8019, "PCU_->AutofeatherSelectLight", "unsigned char", 1, 8, 0x0013, 0, 1},
    {0x801A, "PCU_->AutofeatherArmLight", "unsigned char", 1, 8, 0x0013, 0, 2},
    {0x801B, "PCU_->OSGTestButtonPressed", "unsigned char", 1, 8, 0x000B, 0, 5},
    {0x801C, "PCU_->AF_test_counter", "unsigned short", 2, 8, 0x0000, 0, 98},
    {0x801D, "PCU_->AF_test_performed", "unsigned char", 1, 8, 0x0003, 0, 100},
    {0x801E, "PCU_->AF_test_result", "unsigned char", 1, 8, 0x0002, 0, 101},
    {0x801F, "PCU_->OSG1MinuteTimer", "unsigned short", 2, 8, 0x0000, 0, 6},
    {0x8020, "PCU_->OSG_test_performed", "unsigned char", 1, 8, 0x0003, 0, 3},
    {0x8021, "PCU_->OSG_test_result", "unsigned char", 1, 8, 0x0002, 0, 4},
    {0x8022, "PCU_->PCUs[0].outs_.real_prop_beta", "double", 8, 32, 0x0000, 0, 10},
    {0x8023, "PCU_->PCUs[1].outs_.real_prop_beta", "double", 8, 32, 0x0001, 0, 55},
};

}  // namespace

TEST(PCUSystemData, IsCreatedOnceWithItsDescriptorsAndDefaults) {
  CProp reg;
  PCUSystemData* d = GetPCUSystemData(&reg);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetPCUSystemData(&reg), d);
  // Two entries after two fetches: the block and its header, each found under its own name below.
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("PCU System data"), d);
  EXPECT_EQ(reg.getObject("ICP PCU System"), &d->header);
  ExpectIcpTable(d->header, d, sizeof *d, kPCUDescriptors);
  EXPECT_EQ(d->PCUs[0].number, 0);
  // Each unit carries its own index. Only unit 1's number is non-zero, which is why the zero check
  // below has to leave out that byte, at offset 85, but not unit 0's at offset 40.
  EXPECT_EQ(d->PCUs[1].number, 1);

  // Apart from the descriptor header and the second unit's number, every byte starts at zero.
  ExpectZeroOutside(d, sizeof *d, {RANGE_OF(d->header), RANGE_OF(d->PCUs[1].number)});

  ReleasePCUSystemData(&reg);
  // The release has to take out both entries, the header's as well as the block's.
  EXPECT_EQ(reg.count(), 0);
}
