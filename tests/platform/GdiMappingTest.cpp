/*
 * Checks how logical coordinates turn into device pixels and back: (value - source origin) x
 * target extent / source extent + target origin, rounded to the nearest integer with halves going
 * up. The fixture gives its tests a context that maps 1002 x 1336 units onto 245 x 309 pixels and
 * deletes it afterwards. The last two tests do without it: one calls the bare arithmetic near the
 * limits of int32_t, the other uses a context left in its initial mode.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <limits>

#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/GdiObjects.h"
#include "platform/graphics/Mapping.h"

namespace {

using gdi::POINT;

// A display surface's context: its 1002 x 1336 logical units on a 245 x 309
// pixel picture.
class GdiMapping : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = gdi::CreateCompatibleDC({});
    ASSERT_TRUE(dc_);
    // The mode has to change before the extents: in MM_TEXT the extent calls succeed but 1 x 1
    // stays in force.
    ASSERT_EQ(gdi::SetMapMode(dc_, gdi::MM_ANISOTROPIC), gdi::MM_TEXT);
    ASSERT_TRUE(gdi::SetWindowExtEx(dc_, 1002, 1336, nullptr));
    ASSERT_TRUE(gdi::SetViewportExtEx(dc_, 245, 309, nullptr));
  }
  void TearDown() override { gdi::DeleteDC(dc_); }

  gdi::HDC dc_;
};

struct MappingRow {
  POINT from;
  POINT to;
  const char* note;
};

TEST_F(GdiMapping, LogicalUnitsRoundToTheNearestPixel) {
  const MappingRow rows[] = {
      {{0, 0}, {0, 0}, "origin"},
      {{1002, 1336}, {245, 309}, "far corner: the whole window is the whole picture"},
      {{501, 668}, {123, 155}, "exact halves (122.5, 154.5) round up"},
      {{2, 2}, {0, 0}, "0.49, 0.46 round down"},
      {{3, 3}, {1, 1}, "0.73, 0.69 round up"},
      {{100, 200}, {24, 46}, "24.45, 46.26"},
      {{300, 400}, {73, 93}, "73.35, 92.51"},
      {{1001, 1335}, {245, 309}, "one unit short of the corner is still the last pixel edge"},
      {{-4, -4}, {-1, -1}, "left of and above the window: -0.98, -0.93"},
      {{-2, -2}, {0, 0}, "-0.49, -0.46 round up to 0, not away from 0"},
  };
  for (const MappingRow& row : rows) {
    POINT p = row.from;
    ASSERT_TRUE(gdi::LPtoDP(dc_, &p, 1));
    EXPECT_EQ(p, row.to) << row.note;
  }
}

TEST_F(GdiMapping, PixelsMapBackToLogicalUnits) {
  const MappingRow rows[] = {
      {{245, 309}, {1002, 1336}, "far corner"},
      {{1, 1}, {4, 4}, "one pixel is 4.09 x 4.32 units"},
      {{122, 154}, {499, 666}, "498.96, 665.83"},
      {{244, 308}, {998, 1332}, "last pixel"},
      {{-1, -1}, {-4, -4}, "outside the picture"},
  };
  POINT points[std::size(rows)];
  for (size_t i = 0; i < std::size(rows); ++i) points[i] = rows[i].from;
  // The whole array goes through one call and is overwritten in place, so results are matched to
  // the table by index.
  ASSERT_TRUE(gdi::DPtoLP(dc_, points, static_cast<int>(std::size(rows))));
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(points[i], rows[i].to) << rows[i].note;
}

TEST_F(GdiMapping, OriginsShiftBeforeAndAfterScaling) {
  ASSERT_TRUE(gdi::SetWindowOrgEx(dc_, 100, -20, nullptr));
  ASSERT_TRUE(gdi::SetViewportOrgEx(dc_, 10, 5, nullptr));
  POINT p{150, 0};
  ASSERT_TRUE(gdi::LPtoDP(dc_, &p, 1));
  EXPECT_EQ(p, (POINT{10 + 12, 5 + 5}));  // 50 x 245 / 1002 = 12.2; 20 x 309 / 1336 = 4.6
  ASSERT_TRUE(gdi::DPtoLP(dc_, &p, 1));
  EXPECT_EQ(p, (POINT{149, 2}));  // 12 px = 49.08 units, 5 px = 21.62 units: one pixel is coarser than a unit
}

TEST(GdiMappingMath, ExtremeCoordinatesClampInsteadOfOverflowing) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  // The third argument divides and the last one multiplies, as in 7 x 1 / -2 = -3.5 below. Here
  // the product is (2^32 - 1) x (2^31 - 1), just under 2^63, and the result clamps to kMax.
  EXPECT_EQ(gdi::MapCoordinate(kMax, kMin, 1, 0, kMax), kMax);
  EXPECT_EQ(gdi::MapCoordinate(kMin, kMax, 1, 0, kMax), kMin);
  EXPECT_EQ(gdi::MapCoordinate(kMax, 0, -1, 0, kMin), kMax);
  EXPECT_EQ(gdi::MapCoordinate(7, 0, -2, 0, 1), -3);  // -3.5 rounds up
}

TEST(GdiMappingText, OneUnitIsOnePixelAndExtentsAreIgnored) {
  const gdi::HDC dc = gdi::CreateCompatibleDC({});
  ASSERT_TRUE(dc);
  // Success here does not mean the extent took effect; the getter below still reports 1 x 1.
  EXPECT_TRUE(gdi::SetWindowExtEx(dc, 1002, 1336, nullptr));
  gdi::SIZE extent;
  ASSERT_TRUE(gdi::GetWindowExtEx(dc, &extent));
  EXPECT_EQ(extent, (gdi::SIZE{1, 1}));
  POINT p{37, -5};
  ASSERT_TRUE(gdi::LPtoDP(dc, &p, 1));
  EXPECT_EQ(p, (POINT{37, -5}));
  gdi::DeleteDC(dc);
  EXPECT_FALSE(gdi::LPtoDP(dc, &p, 1));
}

}  // namespace
