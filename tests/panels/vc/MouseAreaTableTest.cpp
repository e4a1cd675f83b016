#include "panels/vc/MouseAreaTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "module/GaugeList.h"
#include "panels/vc/ClickHandlers.h"
#include "panels/vc/Sheet3MouseAreas.h"

namespace {

bool Nothing(gauge::PixelPoint*, uint32_t) { return false; }

using Type = gauge::MouseRectType;

TEST(MouseAreaTableBuilder, LaysControlsTooltipOnlyAndBareAreasInsideTheOuterParent) {
  gauge::MouseRect rows[12] = {};
  MouseAreaTableBuilder b(rows, std::size(rows));
  b.Control({10, 20, 30, 40}, "TEXT", 0x20000000, Nothing);
  b.TooltipOnly({1, 2, 3, 4}, "ONLY");
  b.ClickArea({5, 6, 7, 8}, 0x4000, Nothing);
  ASSERT_EQ(b.Finish(), 11u);
  EXPECT_FALSE(b.HasOverflowed());
  const Type expected[] = {Type::Parent, Type::Parent,    Type::Tooltip, Type::EndParent,
                           Type::Child,  Type::Parent,    Type::Tooltip, Type::EndParent,
                           Type::Child,  Type::EndParent, Type::End};
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(rows[i].type, expected[i]) << i;
  EXPECT_EQ(rows[0].width, 0);
  EXPECT_EQ(rows[0].cursor, kCursorNone);
  EXPECT_EQ(rows[1].x, 10);
  EXPECT_EQ(rows[1].height, 40);
  EXPECT_STREQ(rows[2].tooltip, "TEXT");
  EXPECT_EQ(rows[4].x, 10);
  EXPECT_EQ(rows[4].height, 40);
  EXPECT_EQ(rows[4].cursor, kCursorHand);
  EXPECT_EQ(rows[4].event_flags, 0x20000000u);
  EXPECT_EQ(rows[4].callback, &Nothing);
  EXPECT_EQ(rows[8].event_flags, 0x4000u);
}

TEST(MouseAreaTableBuilder, AFullTableKeepsItsClosingRows) {
  gauge::MouseRect rows[6] = {};
  MouseAreaTableBuilder b(rows, std::size(rows));
  b.Control({0, 0, 1, 1}, "A", 1, Nothing);  // needs 4 rows, 3 are free
  b.ClickArea({0, 0, 1, 1}, 1, Nothing);
  b.ClickArea({0, 0, 1, 1}, 1, Nothing);
  b.ClickArea({0, 0, 1, 1}, 1, Nothing);  // no room left
  EXPECT_TRUE(b.HasOverflowed());
  ASSERT_EQ(b.Finish(), 6u);
  EXPECT_EQ(rows[3].type, Type::Child);
  EXPECT_EQ(rows[4].type, Type::EndParent);
  EXPECT_EQ(rows[5].type, Type::End);
}

gauge::GaugeHeader* LinkedGauge(const char* name) {
  for (gauge::GaugeHeader** g = LinkedGaugeHeaders(); *g; ++g)
    if (std::strcmp((*g)->gauge_name, name) == 0) return *g;
  return nullptr;
}

TEST(Sheet3MouseAreas, TheSheetGaugeCarriesTheTableOfEveryDisplayPanelControl) {
  gauge::GaugeHeader* sheet = LinkedGauge("VC_sheet3_gauges");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->mouse_rect, Sheet3MouseAreaTable);
  // 8 AHRS keys, 11 pedestal pushbuttons, 14 EFIS panel controls, 6 of the
  // system display panel, 74 ARCDU controls, 24 CDU keys with a tooltip, 2
  // lighting knobs, 3 standby VHF and 6 weather radar controls and 10 popup
  // buttons, four rows each, and 78 CDU keys as bare click areas, inside the
  // outer parent.
  const size_t rows = Sheet3MouseAreaRows();
  ASSERT_EQ(rows, 1 + 182 * 4 + 78 + 2u);
  const gauge::MouseRect* t = Sheet3MouseAreaTable;
  EXPECT_EQ(t[0].type, Type::Parent);
  EXPECT_EQ(t[rows - 2].type, Type::EndParent);
  EXPECT_EQ(t[rows - 1].type, Type::End);
  std::set<gauge::MouseCallback> handlers;
  int live = 0;
  int bare = 0;
  for (size_t i = 1; i + 2 < rows;) {
    if (t[i].type == Type::Child) {
      EXPECT_EQ(t[i].cursor, kCursorHand);
      handlers.insert(t[i].callback);
      ++bare;
      ++i;
      continue;
    }
    ASSERT_EQ(t[i].type, Type::Parent) << i;
    ASSERT_EQ(t[i + 1].type, Type::Tooltip) << i;
    ASSERT_EQ(t[i + 2].type, Type::EndParent) << i;
    ASSERT_EQ(t[i + 3].type, Type::Child) << i;
    EXPECT_EQ(t[i + 3].x, t[i].x) << i;
    EXPECT_EQ(t[i + 3].y, t[i].y) << i;
    EXPECT_EQ(t[i + 3].width, t[i].width) << i;
    EXPECT_EQ(t[i + 3].height, t[i].height) << i;
    EXPECT_EQ(t[i + 3].cursor, kCursorHand);
    live += t[i + 1].tooltip == TooltipBuffer;
    handlers.insert(t[i + 3].callback);
    i += 4;
  }
  EXPECT_EQ(bare, 78);
  EXPECT_EQ(live, 9 + 28 + 10)
      << "the brightness, lighting, volume and radar knobs, the DG mode keys and latching pushbuttons show their state";
  EXPECT_EQ(handlers.size(), 260u) << "each area has its own handler";
  // After the system display panel: ARCDU 1's side key L1 from row 157, then
  // from row 453 CDU 1's line-select key L1.
  EXPECT_STREQ(t[158].tooltip, "ARCDU SIDEKEY L1");
  EXPECT_EQ(t[160].x, 507);
  EXPECT_STREQ(t[454].tooltip, "LINE SELECT KEY 1L");
  EXPECT_EQ(t[456].x, 535);
  // The first rows are AHRS 1's slew left key; the captain's TCAS key from
  // row 77; the popup row closes the list.
  EXPECT_EQ(t[4].x, 686);
  EXPECT_EQ(t[4].y, 136);
  EXPECT_STREQ(t[2].tooltip, "SLEW GYRO <--");
  EXPECT_EQ(t[80].x, 588);
  EXPECT_STREQ(t[78].tooltip, "LEFT SIDE TCAS ON/OFF");
  EXPECT_STREQ(t[rows - 5].tooltip, "ARCDU2 POPUP");
}

}  // namespace
