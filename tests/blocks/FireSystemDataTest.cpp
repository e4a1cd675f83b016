/*
 * Checks the shared data block of the fire system against a fixed description of its memory. The
 * test asks a registry for the block twice, then compares the descriptor table in the block's
 * header with an expected list of ids, types, sizes, flags and byte offsets. After that it
 * requires the remaining memory to be zero and releases the block. The expected list is written
 * out by hand and not computed from the struct, so a member that moves or changes its size shows
 * up as a mismatch.
 */
#include "blocks/FireSystemData.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/CProp.h"
#include "tests/support/BlockTestSupport.h"
#include "tests/support/IcpTableCheck.h"

namespace {

// The fourth column is the member's size in bytes and the last its byte offset from the start of
// the block. The twelve one-byte controls fill offsets 0 to 11, so the first output,
// handle1_light, is expected at 12, and the 26 outputs end at 37. Ids don't follow memory order:
// the failures take ids 0xA826 to 0xA82A but sit at 59 to 63, behind the bottles at 39 to 49. A
// member inserted into the struct shifts the offset of the members behind it, and those rows must
// follow.
const std::vector<ExpectedIcp> kFireDescriptors = {
    {0xA800, "Fire_->controls.handle1_pulled", "unsigned char", 1, 64, 0x0008, 0, 0},
    {0xA801, "Fire_->controls.handle2_pulled", "unsigned char", 1, 64, 0x000A, 0, 1},
    {0xA802, "Fire_->controls.ENGINE_1_EXTG_SW", "unsigned char", 1, 64, 0x000A, 0, 2},
    {0xA803, "Fire_->controls.ENGINE_2_EXTG_SW", "unsigned char", 1, 64, 0x000A, 0, 3},
    {0xA804, "Fire_->controls.ENGINE_TEST_DETECTION_SW", "unsigned char", 1, 64, 0x000A, 0, 4},
    {0xA805, "Fire_->controls.APU_EXTG_SW", "unsigned char", 1, 64, 0x000A, 0, 5},
    {0xA806, "Fire_->controls.APU_FIRE_TEST_SW", "unsigned char", 1, 64, 0x000A, 0, 6},
    {0xA807, "Fire_->controls.BAGGAGE_AFT_EXTG_SW", "unsigned char", 1, 64, 0x000A, 0, 7},
    {0xA808, "Fire_->controls.BAGGAGE_AFT_TEST_SW", "unsigned char", 1, 64, 0x000A, 0, 8},
    {0xA809, "Fire_->controls.BAGGAGE_FWD_EXTG_SW", "unsigned char", 1, 64, 0x000A, 0, 9},
    {0xA80A, "Fire_->controls.BAGGAGE_FWD_TEST_SW", "unsigned char", 1, 64, 0x000A, 0, 10},
    {0xA80B, "Fire_->controls.ENGINE_FIRE_WARN_RESET_SW", "unsigned char", 1, 64, 0x000A, 0, 11},
    {0xA80C, "Fire_->outputs.handle1_light", "unsigned char", 1, 8, 0x0011, 0, 12},
    {0xA80D, "Fire_->outputs.handle2_light", "unsigned char", 1, 8, 0x0013, 0, 13},
    {0xA80E, "Fire_->outputs.FaultA_L_light", "unsigned char", 1, 8, 0x0013, 0, 14},
    {0xA80F, "Fire_->outputs.FaultB_L_light", "unsigned char", 1, 8, 0x0013, 0, 15},
    {0xA810, "Fire_->outputs.FaultA_R_light", "unsigned char", 1, 8, 0x0013, 0, 16},
    {0xA811, "Fire_->outputs.FaultB_R_light", "unsigned char", 1, 8, 0x0013, 0, 17},
    {0xA812, "Fire_->outputs.Engine_1_BottleArmingAft_light", "unsigned char", 1, 8, 0x0013, 0, 18},
    {0xA813, "Fire_->outputs.Engine_1_BottleArmingFwd_light", "unsigned char", 1, 8, 0x0013, 0, 19},
    {0xA814, "Fire_->outputs.Engine_2_BottleArmingAft_light", "unsigned char", 1, 8, 0x0013, 0, 20},
    {0xA815, "Fire_->outputs.Engine_2_BottleArmingFwd_light", "unsigned char", 1, 8, 0x0013, 0, 21},
    {0xA816, "Fire_->outputs.Engine_BottleLow_light", "unsigned char", 1, 8, 0x0013, 0, 22},
    {0xA817, "Fire_->outputs.EngineFire_glareshield_light", "unsigned char", 1, 8, 0x0013, 0, 23},
    {0xA818, "Fire_->outputs.APU_BottleArm_light", "unsigned char", 1, 8, 0x0011, 0, 24},
    {0xA819, "Fire_->outputs.APU_FIRE_light", "unsigned char", 1, 8, 0x0011, 0, 25},
    {0xA81A, "Fire_->outputs.APU_BottleLow_light", "unsigned char", 1, 8, 0x0011, 0, 26},
    {0xA81B, "Fire_->outputs.APU_Fault_light", "unsigned char", 1, 8, 0x0011, 0, 27},
    {0xA81C, "Fire_->outputs.BaggageAft_VentInlt_light", "unsigned char", 1, 8, 0x0011, 0, 28},
    {0xA81D, "Fire_->outputs.BaggageAft_VentOutlt_light", "unsigned char", 1, 8, 0x0011, 0, 29},
    {0xA81E, "Fire_->outputs.BaggageAft_Smoke_light", "unsigned char", 1, 8, 0x0011, 0, 30},
    {0xA81F, "Fire_->outputs.BaggageAft_Extg_light", "unsigned char", 1, 8, 0x0011, 0, 31},
    {0xA820, "Fire_->outputs.BaggageFwd_Smoke_light", "unsigned char", 1, 8, 0x0011, 0, 32},
    {0xA821, "Fire_->outputs.BaggageFwd_Extg_light", "unsigned char", 1, 8, 0x0011, 0, 33},
    {0xA822, "Fire_->outputs.Baggage_bottle_AftArm_light", "unsigned char", 1, 8, 0x0011, 0, 34},
    {0xA823, "Fire_->outputs.Baggage_bottle_ForwardArm_light", "unsigned char", 1, 8, 0x0011, 0, 35},
    {0xA824, "Fire_->outputs.Baggage_bottle_AftLow_light", "unsigned char", 1, 8, 0x0011, 0, 36},
    {0xA825, "Fire_->outputs.Baggage_bottle_ForwardLow_light", "unsigned char", 1, 8, 0x0011, 0, 37},
    {0xA826, "Fire_->failures.force_engine1_fire", "unsigned char", 1, 32, 0x1000, 0, 59},
    {0xA827, "Fire_->failures.force_engine2_fire", "unsigned char", 1, 32, 0x1001, 0, 60},
    {0xA828, "Fire_->failures.force_aft_baggage_cmpt_fire", "unsigned char", 1, 32, 0x1002, 0, 61},
    {0xA829, "Fire_->failures.force_fwd_baggage_cmpt_fire", "unsigned char", 1, 32, 0x1003, 0, 62},
    {0xA82A, "Fire_->failures.force_apu_fire", "unsigned char", 1, 32, 0x1000, 0, 63},
    {0xA82B, "Fire_->bottles.engine_FWD_bottle_discharged", "unsigned char", 1, 64, 0x1000, 0, 39},
    {0xA82C, "Fire_->bottles.engine_AFT_bottle_discharged", "unsigned char", 1, 64, 0x1001, 0, 40},
    {0xA82D, "Fire_->bottles.fwd_HRD_baggage_comp_bottle_discharged", "unsigned char", 1, 64, 0x1002, 0, 41},
    {0xA82E, "Fire_->bottles.aft_HRD_baggage_comp_bottle_discharged", "unsigned char", 1, 64, 0x1003, 0, 42},
    {0xA82F, "Fire_->bottles.LRD_baggage_comp_bottle_discharged", "unsigned char", 1, 64, 0x1000, 0, 43},
    {0xA830, "Fire_->bottles.APU_bottle_discharged", "unsigned char", 1, 64, 0x1001, 0, 44},
    {0xA831, "Fire_->bottles.LRD_baggage_comp_bottle_discharged", "unsigned char", 1, 64, 0x1002, 0, 43},
    {0xA832, "Fire_->bottles.aft_HRD_baggage_comp_flooded", "unsigned char", 1, 32, 0x8400, 0, 45},
    {0xA833, "Fire_->bottles.fwd_HRD_baggage_comp_flooded", "unsigned char", 1, 32, 0x8401, 0, 46},
    {0xA834, "Fire_->bottles.engine1_flooded", "unsigned char", 1, 32, 0x8402, 0, 47},
    {0xA835, "Fire_->bottles.engine2_flooded", "unsigned char", 1, 32, 0x8403, 0, 48},
    {0xA836, "Fire_->bottles.APU_flooded", "unsigned char", 1, 32, 0x8400, 0, 49},
};

}  // namespace

// Needs no settings or other blocks: an empty registry is enough to create this one. The zero
// check at the end skips the header, because creation fills it in.
TEST(FireSystemData, IsCreatedOnceWithItsDescriptorsAndDefaults) {
  CProp reg;
  FireSystemData* d = GetFireSystemData(&reg);
  ASSERT_NE(d, nullptr);
  // Asking again must hand back the same block. This comes before the count, so the 2 below also
  // proves that the second call registered nothing more.
  EXPECT_EQ(GetFireSystemData(&reg), d);
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("Fire System data"), d);
  // The second registered object is not an allocation of its own but the header inside the block,
  // so its pointer is only good as long as the block is.
  EXPECT_EQ(reg.getObject("ICP Fire System"), &d->header);
  ExpectIcpTable(d->header, d, sizeof *d, kFireDescriptors);
  // The low-rate bottle is described twice: both ids reach the same byte.
  EXPECT_EQ(d->header.Find(0xA82F)->address, &d->bottles.LRD_baggage_comp_bottle_discharged);
  // Both rows expect offset 43 and differ only in the id and the flags, 0x1000 against 0x1002. Ids
  // are therefore unique here, but addresses are not.
  EXPECT_EQ(d->header.Find(0xA831)->address, &d->bottles.LRD_baggage_comp_bottle_discharged);
  // The ids run without a gap from 0xA800 to 0xA836, which makes 55 entries. The next id must find
  // nothing, so a new descriptor needs a row above and a new limit here.
  EXPECT_EQ(d->header.Find(0xA837), nullptr);

  // Apart from the descriptor header, every byte starts at zero.
  ExpectZeroOutside(d, sizeof *d, {RANGE_OF(d->header)});

  // One release call has to remove both names, the block and its header, or the count would stay
  // above 0.
  ReleaseFireSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}
