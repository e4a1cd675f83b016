/*
 * Checks the EGPWS block that GetEGPWSSystemData builds in a CProp registry: that it is created
 * once, registered together with its descriptor header, and described by the rows transcribed
 * below. Each row gives id, name, type, size, rate, flags, alternate size and byte offset from the
 * start of the block. The test owns its registry and releases the block before that registry goes
 * out of scope.
 */
#include "blocks/EGPWSSystemData.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/CProp.h"
#include "tests/support/BlockTestSupport.h"
#include "tests/support/IcpTableCheck.h"

namespace {

// Overlay records at 53 and 7859 (terrainMinIndication +7801, terrainMax
// +7803, peaksMode +7805); the inhibit bytes at 15667..15670.
const std::vector<ExpectedIcp> kEGPWSDescriptors = {
    {0xBC00, "EGPWS_->GPWS_pullup_onscreen", "unsigned char", 1, 1, 0x0010, 0, 0},
    {0xBC01, "EGPWS_->GPWS_GS_onscreen", "unsigned char", 1, 1, 0x0011, 0, 1},
    {0xBC02, "EGPWS_->GPWS_FLAPS_10_onscreen", "unsigned char", 1, 4, 0x0012, 0, 2},
    {0xBC03, "EGPWS_->GPWS_FLAPS_15_onscreen", "unsigned char", 1, 4, 0x0013, 0, 3},
    {0xBC04, "EGPWS_->GPWS_FLAPS_35_onscreen", "unsigned char", 1, 4, 0x0010, 0, 4},
    {0xBC05, "EGPWS_->GPWS_GS_cancel_button_pressed", "unsigned char", 1, 4, 0x0008, 0, 5},
    {0xBC06, "EGPWS_->GPWS_test_button_pressed", "unsigned char", 1, 4, 0x0009, 0, 6},
    {0xBC07, "EGPWS_->GPWS_flaps_selector", "unsigned char", 1, 64, 0x0009, 0, 10},
    {0xBC08, "EGPWS_->GPWS_mode1_switch", "unsigned char", 1, 64, 0x0008, 0, 11},
    {0xBC09, "EGPWS_->GPWS_mode1_indicator", "unsigned char", 1, 4, 0x0011, 0, 12},
    {0xBC0A, "EGPWS_->GPWS_terrain_inhibit_sw_L", "unsigned char", 1, 64, 0x000A, 0, 15667},
    {0xBC0B, "EGPWS_->GPWS_terrain_inhibit_sw_R", "unsigned char", 1, 64, 0x000A, 0, 15668},
    {0xBC0C, "EGPWS_->GPWS_terrain_inhibit_status_L", "unsigned char", 1, 4, 0x0012, 0, 15669},
    {0xBC0D, "EGPWS_->GPWS_terrain_inhibit_status_R", "unsigned char", 1, 4, 0x0012, 0, 15670},
    {0xBC0E, "EGPWS_->EGPWS_MFD_Overlays[0].peaksMode", "unsigned char", 1, 32, 0x0000, 0, 7858},
    {0xBC0F, "EGPWS_->EGPWS_MFD_Overlays[0].terrainMinIndication", "short", 2, 32, 0x0001, 0, 7854},
    {0xBC10, "EGPWS_->EGPWS_MFD_Overlays[0].terrainMaxIndication", "short", 2, 32, 0x0001, 0, 7856},
    {0xBC11, "EGPWS_->EGPWS_MFD_Overlays[1].peaksMode", "unsigned char", 1, 32, 0x0002, 0, 15664},
    {0xBC12, "EGPWS_->EGPWS_MFD_Overlays[1].terrainMinIndication", "short", 2, 32, 0x0003, 0, 15660},
    {0xBC13, "EGPWS_->EGPWS_MFD_Overlays[1].terrainMaxIndication", "short", 2, 32, 0x0003, 0, 15662},
};

}  // namespace

TEST(EGPWSSystemData, IsCreatedOnceWithItsHeaderInsideTheBlock) {
  CProp reg;
  EGPWSSystemData* d = GetEGPWSSystemData(&reg);
  ASSERT_NE(d, nullptr);
  // A second request must hand back the same pointer and register nothing more, so the count read
  // after it is still two: the block and its header.
  EXPECT_EQ(GetEGPWSSystemData(&reg), d);
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("EGPWS System data"), d);
  EXPECT_EQ(reg.getObject("ICP EGPWS System"), &d->header);
  // Byte pointers give the distance in bytes. The header starts at 43 and the first overlay record
  // at 53.
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(&d->header) - reinterpret_cast<const unsigned char*>(d), 43);
  // Offsets count from d, so terrainMinIndication of the second overlay is expected at 7859 + 7801
  // = 15660.
  ExpectIcpTable(d->header, d, sizeof *d, kEGPWSDescriptors);
  // The flap selector and take-off mode start values are the system's.
  ExpectZeroOutside(d, sizeof *d, {RANGE_OF(d->header)});

  ReleaseEGPWSSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}
