/*
 * Builds the clocks block, rebuilds its expected descriptor list from two nested loops and a pair
 * of whole-record rows, and compares the two. Afterwards it checks the digits, which start at 255,
 * and that all other bytes outside the header are zero.
 */
#include "blocks/ClocksSystemData.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/CProp.h"
#include "tests/blocks/AvionicsBlockTestSupport.h"

TEST(ClocksSystemData, IsCreatedOnceWithTheCataloguedDescriptorsAndBlankDigits) {
  CProp reg;
  ClocksSystemData* d = GetClocksSystemData(&reg);
  ASSERT_NE(d, nullptr);
  // Kept from before the second call, so that a rebuilt table would show as a changed pointer.
  const IcpDescriptor* table = d->header.Table();
  EXPECT_EQ(GetClocksSystemData(&reg), d);
  EXPECT_EQ(d->header.Table(), table) << "a second call must build nothing";
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("Clocks System data"), d);
  EXPECT_EQ(reg.getObject("ICP Clocks System"), &d->header);

  constexpr int kClockSize = 79;
  // Ids run on without a gap: three controls per clock from 0x8400, eight outputs per clock from
  // 0x8406, then two whole records. That is 6 + 16 + 2 = 24 rows, which makes 0x8418 the first id
  // past the table.
  CatalogueRows r("Clocks_->", 0x8400);
  const char* controls[] = {"modeSwitchPos", "ET_pressed", "CHR_pressed"};
  for (int clock = 0; clock < 2; ++clock) {
    r.At(clock == 0 ? 0x8400 : 0x8403);
    for (int i = 0; i < 3; ++i)
      r.Row("clock[" + std::to_string(clock) + "].controls_." + controls[i], "unsigned char", 1, 8, 0x8,
            clock * kClockSize + i);
  }
  const char* outputs[] = {"d1_left", "d1_right", "d2_left", "d2_right", "dot_pos", "arrow_output_sec", "sc_upper",
                           "sc_lower"};
  for (int clock = 0; clock < 2; ++clock) {
    r.At(clock == 0 ? 0x8406 : 0x840e);
    for (int i = 0; i < 8; ++i)
      r.Row("clock[" + std::to_string(clock) + "].outputs_." + outputs[i], "unsigned char", 1, 8, 0x0,
            clock * kClockSize + 3 + i);
  }
  r.At(0x8416).Row("clock[0]", "struct ClocksType", 79, 64, 0x100, 0);
  r.Row("clock[1]", "struct ClocksType", 79, 64, 0x102, 79);
  r.At(0x8418);
  ExpectIcpTable(d->header, d, sizeof *d, r.rows());

  for (const ClocksType& c : d->clock) {
    EXPECT_EQ(c.outputs_.d1_left, 255);
    EXPECT_EQ(c.outputs_.d1_right, 255);
    EXPECT_EQ(c.outputs_.d2_left, 255);
    EXPECT_EQ(c.outputs_.d2_right, 255);
  }
  // The four digits follow the three control bytes, so they sit at 3 to 6 and, one clock further,
  // at 82 to 85. The header starts at 2 * 79 = 158.
  ExpectZeroExcept(d, sizeof *d, {{3, 4}, {kClockSize + 3, 4}, {158, 10}});
  ReleaseClocksSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}
