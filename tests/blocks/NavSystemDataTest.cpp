/*
 * Checks the navigation data block that GetNavSystemData builds in a registry. A first call must
 * register the block and its embedded header, and a second must return the same block without
 * adding names. The table is then compared with the expected rows, whose offsets follow from the
 * slot layout, and everything but the header must be zero. A release must leave the registry
 * empty.
 */
#include "blocks/NavSystemData.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/CProp.h"
#include "tests/support/BlockTestSupport.h"
#include "tests/support/IcpTableCheck.h"

namespace {

// Offsets: NavSourceType is 215 bytes, so slot k starts at 215 k; within a
// slot navsource_type is at 0, freq 8, needle_avail 121, needle 122,
// gs_avail 168, gs_needle 170.
const std::vector<ExpectedIcp> kNavDescriptors = {
    {0x2800, nullptr, nullptr, 430, 16, 0x0000, 0, 215},
    {0x2801, nullptr, nullptr, 430, 16, 0x0001, 0, 645},
    {0x2802, nullptr, nullptr, 430, 16, 0x0002, 0, 1075},
    {0x2803, nullptr, nullptr, 430, 16, 0x0003, 0, 1505},
    {0x2804, "Nav_->RadioAltimeters", "struct RadioAltimeterType [2]", 58, 4, 0x0000, 0, 2365},
    {0x2805, "Nav_->MarkerBeaconSource.OM_from_FS_flag", "unsigned char", 1, 64, 0x0002, 0, 2358},
    {0x2806, "Nav_->MarkerBeaconSource.MM_from_FS_flag", "unsigned char", 1, 64, 0x0002, 0, 2359},
    {0x2807, "Nav_->MarkerBeaconSource.IM_from_FS_flag", "unsigned char", 1, 64, 0x0002, 0, 2360},
    {0x2808, "Nav_->ilsVisionData [0]", "struct ilsVisionDataType", 102, 0, 0x0000, 0, 2150},
    {0x2809, "Nav_->ilsVisionData [1]", "struct ilsVisionDataType", 102, 0, 0x0000, 0, 2252},
    {0x280A, "Nav_->atcTransponders", "struct atcTransponderType [2]", 12, 2, 0x0000, 0, 2423},
    {0x280B, "Nav_->MarkerBeaconSource.OM_receiving", "unsigned char", 1, 32, 0x0010, 0, 2361},
    {0x280C, "Nav_->MarkerBeaconSource.MM_receiving", "unsigned char", 1, 32, 0x0010, 0, 2362},
    {0x280D, "Nav_->MarkerBeaconSource.IM_receiving", "unsigned char", 1, 32, 0x0010, 0, 2363},
    {0x280E, "Nav_->navsources_failures", "unsigned short [12]", 24, 64, 0x1400, 0, 2443},
    {0x280F, "Nav_->_10Nearest_Navaids", "struct _10Nearest_stations_data_type [10]", 300, 64, 0x0080, 0, 2467},
    {0x2810, "Nav_->_10Nearest_Airports", "struct _10Nearest_stations_data_type [10]", 300, 64, 0x0082, 0, 2767},
    {0x2811, "Nav_->NavSources[NavSystem_NAVSOURCE_NAV1].freq", "unsigned short", 2, 64, 0x0880, 0, 223},
    {0x2812, "Nav_->NavSources[NavSystem_NAVSOURCE_NAV2].freq", "unsigned short", 2, 64, 0x0881, 0, 653},
    {0x2813, "Nav_->NavSources[NavSystem_NAVSOURCE_ADF1].freq", "unsigned short", 2, 64, 0x0882, 0, 438},
    {0x2814, "Nav_->NavSources[NavSystem_NAVSOURCE_ADF2].freq", "unsigned short", 2, 64, 0x0883, 0, 868},
    {0x2815, "Nav_->NavSources[NavSystem_NAVSOURCE_NAV1].gs_avail", "unsigned char", 1, 64, 0x0780, 0, 383},
    {0x2816, "Nav_->NavSources[NavSystem_NAVSOURCE_NAV2].gs_avail", "unsigned char", 1, 64, 0x0781, 0, 813},
    {0x2817, "Nav_->NavSources[NavSystem_NAVSOURCE_NAV1].gs_needle", "double", 8, 64, 0x0782, 0, 385},
    {0x2818, "Nav_->NavSources[NavSystem_NAVSOURCE_NAV2].gs_needle", "double", 8, 64, 0x0783, 0, 815},
    {0x2819, "Nav_->NavSources[NavSystem_NAVSOURCE_NAV1].needle_avail", "unsigned char", 1, 64, 0x0780, 0, 336},
    {0x281A, "Nav_->NavSources[NavSystem_NAVSOURCE_NAV2].needle_avail", "unsigned char", 1, 64, 0x0781, 0, 766},
    {0x281B, "Nav_->NavSources[NavSystem_NAVSOURCE_NAV1].needle", "double", 8, 64, 0x0780, 0, 337},
    {0x281C, "Nav_->NavSources[NavSystem_NAVSOURCE_NAV2].needle", "double", 8, 64, 0x0781, 0, 767},
    {0x281D, "Nav_->NavSources[NavSystem_NAVSOURCE_NAV1].navsource_type", "unsigned short", 2, 64, 0x0782, 0, 215},
    {0x281E, "Nav_->NavSources[NavSystem_NAVSOURCE_NAV2].navsource_type", "unsigned short", 2, 64, 0x0783, 0, 645},
    {0x281F, "Nav_->atcTransponders[0].mode", "unsigned char", 1, 64, 0x0880, 0, 2423},
    {0x2820, "Nav_->atcTransponders[0].activeCode", "unsigned short", 2, 64, 0x0880, 0, 2424},
    {0x2821, "Nav_->atcTransponders[1].mode", "unsigned char", 1, 64, 0x0882, 0, 2429},
    {0x2822, "Nav_->atcTransponders[1].activeCode", "unsigned short", 2, 64, 0x0882, 0, 2430},
};

}  // namespace

// Unlike a block with built-in defaults, this one has no value to check on its own, so the zero
// sweep leaves out nothing but the header.
TEST(NavSystemData, IsCreatedOnceWithItsDescriptorsAndNoDefaults) {
  CProp reg;
  NavSystemData* d = GetNavSystemData(&reg);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetNavSystemData(&reg), d);
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("Nav System data"), d);
  EXPECT_EQ(reg.getObject("ICP Nav System"), &d->header);
  // The first four rows have no name or type and take two slots each, 2 * 215 = 430 bytes. The row
  // at 215 spans slots 1 and 2, which hold NAV1 and ADF1, and the row at 645 spans slots 3 and 4,
  // which hold NAV2 and ADF2. The named rows point into the same slots: the frequency of NAV2 is
  // at 3 * 215 + 8 = 653. Transponder entries are 6 bytes apart, so the second starts at 2423 + 6
  // = 2429.
  ExpectIcpTable(d->header, d, sizeof *d, kNavDescriptors);
  // The frequencies and transponder codes are the receivers' reset, not the
  // builder's.
  ExpectZeroOutside(d, sizeof *d, {RANGE_OF(d->header)});

  // One release takes away both names, the block and its header.
  ReleaseNavSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}
