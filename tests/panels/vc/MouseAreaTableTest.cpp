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
  // 14 EFIS panel controls, 6 of the system display panel, 74 ARCDU
  // controls, 24 CDU keys with a tooltip, 2 trims, 2 lighting knobs, 10
  // popup buttons, 6 test switches and 19 HGS keys, four rows each, 78 CDU
  // keys as bare click areas and 5 tooltip-only areas of three rows, inside
  // the outer parent.
  const size_t rows = Sheet3MouseAreaRows();
  ASSERT_EQ(rows, 1 + 181 * 4 + 78 + 5 * 3 + 2u);
  const gauge::MouseRect* t = Sheet3MouseAreaTable;
  EXPECT_EQ(t[0].type, Type::Parent);
  EXPECT_EQ(t[rows - 2].type, Type::EndParent);
  EXPECT_EQ(t[rows - 1].type, Type::End);
  std::set<gauge::MouseCallback> handlers;
  int live = 0;
  int bare = 0;
  int tooltip_only = 0;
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
    if (t[i + 3].type != Type::Child) {  // a tooltip-only area
      ++tooltip_only;
      i += 3;
      continue;
    }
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
  EXPECT_EQ(tooltip_only, 5);
  EXPECT_EQ(live, 9 + 28 + 2 + 6) << "the knobs, trims and test switches show their value";
  EXPECT_EQ(handlers.size(), 259u) << "each area has its own handler";
  // After the system display panel: ARCDU 1's side key L1, then from row
  // 377 CDU 1's line-select key L1.
  EXPECT_STREQ(t[82].tooltip, "ARCDU SIDEKEY L1");
  EXPECT_EQ(t[84].x, 507);
  EXPECT_STREQ(t[378].tooltip, "LINE SELECT KEY 1L");
  EXPECT_EQ(t[380].x, 535);
  // The first rows are the captain's TCAS key; the tooltip-only areas close
  // the list.
  EXPECT_EQ(t[4].x, 588);
  EXPECT_EQ(t[4].y, 11);
  EXPECT_STREQ(t[2].tooltip, "LEFT SIDE TCAS ON/OFF");
  EXPECT_STREQ(t[rows - 4].tooltip, "ELEVATOR TRIM INDICATOR");
}

}  // namespace
