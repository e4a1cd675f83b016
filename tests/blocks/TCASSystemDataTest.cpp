/*
 * Checks that the TCAS block is built once, with ten catalogued descriptors and no defaults, and
 * is released completely.
 */
#include "blocks/TCASSystemData.h"

#include <gtest/gtest.h>

#include "framework/CProp.h"
#include "tests/blocks/AvionicsBlockTestSupport.h"

TEST(TCASSystemData, IsCreatedOnceZeroFilledWithTheCataloguedDescriptors) {
  CProp reg;
  TCASSystemData* d = GetTCASSystemData(&reg);
  ASSERT_NE(d, nullptr);
  // Kept from before the second fetch, to compare with the table address after it.
  const IcpDescriptor* table = d->header.Table();
  EXPECT_EQ(GetTCASSystemData(&reg), d);
  EXPECT_EQ(d->header.Table(), table) << "a second call must build nothing";
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("TCAS System data"), d);
  EXPECT_EQ(reg.getObject("ICP TCAS System"), &d->header);

  // Each row gives name, type, size, rate, flags and offset. The offsets close up: 333 + 90 + 90 =
  // 513, where the count sits, and the two 120-byte arrays at 0 and 120 end at 240.
  CatalogueRows r("TCAS_->", 0xf400);
  r.At(0xf400).Row("tcasACForNDCount", "unsigned char", 1, 64, 0x3, 513);
  // Each half of the display list covers 15 symbols and is named after its
  // first, with a blank before the bracket.
  r.At(0xf401).Row("tcasACForND [0]", "struct TCASAircraftForNDType", 90, 64, 0x3, 333);
  r.Row("tcasACForND [15]", "struct TCASAircraftForNDType", 90, 64, 0x3, 423);
  r.At(0xf403).Row("tcasVisionPlaneCount", "unsigned char", 1, 64, 0x1, 240);
  r.At(0xf404).Row("tcasVisionPlaneIndex", "unsigned long [30]", 120, 4, 0x0, 120);
  r.At(0xf405).Row("tcasVisionPlaneIndex_DistSq", "float [30]", 120, 4, 0x0, 0);
  r.At(0xf406).Row("TCAS_test_active", "unsigned char", 1, 32, 0x1, 1288);
  r.At(0xf407).Row("TCAS_mode", "unsigned char", 1, 64, 0x801, 1287);
  r.Row("TCASScenarioInput", "unsigned char", 1, 64, 0x2, 1290);
  r.At(0xf409).Row("tcasVSColors", "unsigned char [20]", 20, 16, 0x1, 1265);
  // Rows 0xf400 to 0xf409 make ten entries, so 0xf40a is the first id not used.
  r.At(0xf40a);
  ExpectIcpTable(d->header, d, sizeof *d, r.rows());

  ExpectZeroExcept(d, sizeof *d, {{1295, 10}});  // no defaults
  ReleaseTCASSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}
