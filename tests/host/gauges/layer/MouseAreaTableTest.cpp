/*
 * Checks the builder that writes mouse areas as a flat list of typed rows with nested parents. The
 * first row opens an outer parent, each call adds a whole group or nothing, and Finish closes the
 * list and returns the row count.
 */
#include "host/gauges/layer/MouseAreaTable.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

bool Nothing(gauge::PixelPoint*, uint32_t) { return false; }

using Type = gauge::MouseRectType;

TEST(MouseAreaTableBuilder, LaysControlsTooltipOnlyAndBareAreasInsideTheOuterParent) {
  gauge::MouseRect rows[12] = {};
  MouseAreaTableBuilder b(rows, std::size(rows));
  b.Control({10, 20, 30, 40}, "TEXT", 0x20000000, Nothing);
  b.TooltipOnly({1, 2, 3, 4}, "ONLY");
  b.ClickArea({5, 6, 7, 8}, 0x4000, Nothing);
  // The outer parent takes 1 row, the control 4, the tooltip 3, the click area 1 and the closing
  // pair 2, which makes 11.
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
  // Of the 6 rows one is the outer parent and two are kept for closing. The refused control writes
  // nothing, so the three single-row areas still fill rows 1 to 3.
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

}  // namespace
