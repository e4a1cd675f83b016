/*
 * Checks the HGS data block: a first call registers the block and its embedded descriptor header,
 * and a second call must return the same block with the same descriptor table. The expected rows
 * are built up in a CatalogueRows helper and compared with the table in one go, before a zero
 * check over the block and a release that must leave the registry empty.
 */
#include "blocks/HGSSystemData.h"

#include <gtest/gtest.h>

#include "framework/CProp.h"
#include "tests/blocks/AvionicsBlockTestSupport.h"

TEST(HGSSystemData, IsCreatedOnceZeroFilledWithTheCataloguedDescriptors) {
  CProp reg;
  HGSSystemData* d = GetHGSSystemData(&reg);
  ASSERT_NE(d, nullptr);
  // Taken before the second call, so that a rebuilt table would show as a different pointer.
  const IcpDescriptor* table = d->header.Table();
  EXPECT_EQ(GetHGSSystemData(&reg), d);
  EXPECT_EQ(d->header.Table(), table) << "a second call must build nothing";
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("HGS System data"), d);
  EXPECT_EQ(reg.getObject("ICP HGS System"), &d->header);

  // Rows that follow one another without At take the next id: the three rows from 0x6a0f get
  // 0x6a0f, 0x6a10 and 0x6a11, and the closing At(0x6a12) names the id after the last row.
  CatalogueRows r("HGS_->", 0x6a00);
  // Only the key-code byte of the controls is exchanged and saved.
  r.At(0x6a00).Row("HUDControls", "struct HUDControlsType", 1, 64, 0x100, 100);
  r.At(0x6a01).Row("HUDOutput", "struct HUDOutputType", 100, 64, 0x102, 0);
  r.At(0x6a02).Row("HUDOutput.HUDActiveMode", "unsigned char", 1, 8, 0x810, 1);
  r.Row("HUDOutput.HUDStandbyMode", "unsigned char", 1, 8, 0x810, 2);
  r.Row("HUDOutput.HUDFlightRegime", "unsigned char", 1, 8, 0x810, 3);
  r.At(0x6a05).Row("HUDOutput.RWYAttDegrees", "float", 4, 32, 0x800, 45);
  r.At(0x6a06).Row("HUDOutput.RWYLength", "unsigned short", 2, 32, 0x801, 49);
  r.At(0x6a07).Row("HUDOutput.RWYElevation", "int", 4, 32, 0x802, 51);
  r.At(0x6a08).Row("HUDOutput.editingMode", "unsigned char", 1, 16, 0x803, 61);
  r.Row("HUDOutput.editLine", "unsigned char", 1, 16, 0x803, 62);
  r.Row("HUDOutput.rwyLineElevationMode", "unsigned char", 1, 16, 0x803, 63);
  r.At(0x6a0b).Row("HUDOutput.forceElevationIndication", "unsigned char", 1, 32, 0x803, 64);
  r.At(0x6a0c).Row("HUDOutput.testMode", "unsigned short", 2, 4, 0x880, 65);
  r.At(0x6a0d).Row("HUDOutput.HUDCATIIIActive", "unsigned char", 1, 64, 0x2, 5);
  r.At(0x6a0e).Row("failure_AIIIFailExt", "unsigned char", 1, 64, 0x1003, 119);
  r.At(0x6a0f).Row("sc_FD_x", "float", 4, 8, 0xc80, 120);
  r.Row("sc_FD_y", "float", 4, 8, 0xc81, 124);
  r.Row("sc_flareCmdDev", "float", 4, 8, 0xc82, 128);
  r.At(0x6a12);
  ExpectIcpTable(d->header, d, sizeof *d, r.rows());

  // Skips 10 bytes from offset 132, the first byte after sc_flareCmdDev (128 + 4). Bytes 101 to
  // 118 have no row above, yet they are checked here.
  ExpectZeroExcept(d, sizeof *d, {{132, 10}});  // no defaults
  ReleaseHGSSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}
