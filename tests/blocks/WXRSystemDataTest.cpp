/*
 * Checks that the weather radar block is built once, with 18 catalogued descriptors and no
 * defaults, and is released completely.
 */
#include "blocks/WXRSystemData.h"

#include <gtest/gtest.h>

#include "framework/CProp.h"
#include "tests/blocks/AvionicsBlockTestSupport.h"

TEST(WXRSystemData, IsCreatedOnceZeroFilledWithTheCataloguedDescriptors) {
  CProp reg;
  WXRSystemData* d = GetWXRSystemData(&reg);
  ASSERT_NE(d, nullptr);
  // Fetched before the second call so that the comparison below can tell a kept table from a new
  // one.
  const IcpDescriptor* table = d->header.Table();
  EXPECT_EQ(GetWXRSystemData(&reg), d);
  EXPECT_EQ(d->header.Table(), table) << "a second call must build nothing";
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("WXR System data"), d);
  EXPECT_EQ(reg.getObject("ICP WXR System"), &d->header);

  // The prefix is put before each name, and a row without its own At takes the id after the
  // previous row's, so inserting a row shifts the ids behind it.
  CatalogueRows r("WXR_->", 0xf600);
  r.At(0xf600).Row("controls.mode_cntrl", "unsigned char", 1, 8, 0x8, 0);
  r.Row("controls.map_mode_cntrl", "unsigned char", 1, 8, 0x9, 1);
  r.Row("controls.stab_off_cntr", "unsigned char", 1, 8, 0xa, 2);
  r.At(0xf603).Row("controls.tilt_cntrl", "unsigned short", 2, 4, 0xb, 3);
  r.Row("controls.gain_cntrl", "unsigned short", 2, 4, 0x8, 5);
  r.At(0xf605).Row("wxr_mode", "unsigned char", 1, 16, 0x0, 8);
  r.Row("WXA_requested", "unsigned char", 1, 16, 0x1, 9);
  r.Row("WXR_submode", "unsigned char", 1, 16, 0x2, 10);
  // The same byte listed a second time with another rate and flags.
  r.At(0xf608).Row("WXA_requested", "unsigned char", 1, 8, 0x3, 9);
  r.Row("ant_fail", "unsigned char", 1, 8, 0x1000, 13);
  r.At(0xf60a).Row("ant_pos_dgr", "double", 8, 4, 0x1, 14);
  r.At(0xf60b).Row("ant_motor_dir", "unsigned char", 1, 4, 0x2, 22);
  r.At(0xf60c).Row("ant_tilt_dgr", "double", 8, 8, 0x3, 23);
  r.At(0xf60d).Row("ant_gain", "double", 8, 16, 0x0, 39);
  r.At(0xf60e).Row("ant_stab_on", "unsigned char", 1, 16, 0x1, 47);
  r.Row("TGT_ind", "unsigned char", 1, 16, 0x2, 48);
  r.At(0xf610).Row("DISPLAY_OFF_ind [0]", "unsigned char", 1, 16, 0x3, 49);
  r.Row("DISPLAY_OFF_ind [1]", "unsigned char", 1, 16, 0x0, 50);
  // The ids run from 0xf600 to 0xf611, which is 18 rows; 0xf612 is the next one.
  r.At(0xf612);
  ExpectIcpTable(d->header, d, sizeof *d, r.rows());

  // The pair is an offset and a length: the ten header bytes from 147 are left out of the zero
  // check.
  ExpectZeroExcept(d, sizeof *d, {{147, 10}});  // no defaults
  ReleaseWXRSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}
