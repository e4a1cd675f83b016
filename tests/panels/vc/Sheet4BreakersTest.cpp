/*
 * Checks how the pulled circuit breakers of a cockpit sheet are drawn into its layer and how mouse
 * clicks on them act. The fixture puts one electrical data block behind the module's block
 * pointers, gives the sprite sheet pixels that encode their own position, and collects requested
 * panel windows in a list. Tests pull a breaker by clearing its closed byte and then make a redraw
 * due through a grid signature or a sheet redraw byte, since Draw does nothing while neither calls
 * for it. Clicks go through the grid handlers, or the area handlers in front of them, and change
 * the same data block.
 */
#include "panels/vc/Sheet4Breakers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <utility>
#include <memory>
#include <vector>

#include "blocks/ElectricalSystemData.h"
#include "framework/ModuleContext.h"
#include "host/gauges/PanelServiceCalls.h"
#include "panels/vc/BreakerRedrawFlags.h"
#include "platform/gauge/PanelServices.h"
#include "tests/host/gauges/layer/PanelTestGauge.h"

namespace {

// The sprite sheet's pixel at (x, y) tells where it came from.
uint16_t SpritePixel(int32_t x, int32_t y) { return static_cast<uint16_t>(0x8000 | (y << 7 | x)); }

// Each entry is width, height, x and y. The sprite element is 120 wide because it holds four
// columns of 30 pixels: right DC in column 0, left DC in 1, avionics in 2 and AC in 3.
constexpr std::array<panel_test::ElementPlace, 3> kSheetElements = {{
    {1024, 1024, 0, 0, gauge::ELEMENT_TYPE_STATIC_IMAGE},  // the layer
    {4, 4, 1, 13},                                         // stands in for the HUD picture
    {120, 300, 0, 0},                                      // the sprites
}};

// Idents of the requested windows in call order, so a test can check both which windows opened and
// in what sequence. It is global because the service slot holds a plain function pointer with no
// room for context.
std::vector<int32_t> g_windows;
bool ShowWindow(uint32_t ident) {
  g_windows.push_back(static_cast<int32_t>(ident));
  return true;
}

// Owns everything the code under test reaches through globals: the data block, the sheet and the
// service table. Those globals have to be reset around each test, or one test's signatures and
// redraw bytes would decide whether the next one draws.
class Sheet4BreakersTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetSheet4Breakers();
    for (uint8_t& b : BreakerRedrawFlags) b = 0;
    // A position counts as holding a breaker only if its rating is not 0, so without this step
    // neither drawing nor clicking would find anything.
    FillBreakerRatings(electrics.get());
    saved_ = ModuleBlocks();
    // The pointers are emptied after saving, so that only the electrical block set next can be
    // reached during a test.
    ModuleBlocks() = {};
    ModuleBlocks().electricsData_ = electrics.get();
    services_.slots[gauge::kShowPanelWindow] = reinterpret_cast<void*>(&ShowWindow);
    SetPanelServiceTableOverride(&services_);
    g_windows.clear();
    // Fills the sprite sheet with position codes. The stride is in bytes and pixels are 16 bits,
    // hence the division by 2. The pixel at (65, 20) becomes 0x8000 | 20 * 128 + 65, which is
    // 0x8A41; the top bit keeps a copied pixel apart from the cleared layer's 0.
    gauge::ImageBuffer& s = sheet.Element(2).image;
    for (int32_t y = 0; y < s.height; ++y)
      for (int32_t x = 0; x < s.width; ++x) s.pixels[y * s.stride_bytes / 2 + x] = SpritePixel(x, y);
    sheet.FillPixels(0, 0);
  }
  // The service table and the data block are members of the fixture, so the global pointers to
  // them must be taken back before the fixture is destroyed.
  void TearDown() override {
    SetPanelServiceTableOverride(nullptr);
    ModuleBlocks() = saved_;
    ResetSheet4Breakers();
    for (uint8_t& b : BreakerRedrawFlags) b = 0;
  }

  electricsCBsType& Cb() { return electrics->CBs; }
  // Gives back whether the layer was redrawn, which the tests use as much as the pixels.
  bool Draw() { return DrawBreakerLayer(&sheet.Element(0), Cb()); }
  uint16_t Layer(int32_t x, int32_t y) const { return sheet.Pixel(0, x, y); }
  // A layer pixel (dx, dy) into a sprite shows the sprite sheet's pixel of the same place.
  static uint16_t Expected(int32_t column, uint8_t rating, int32_t dx, int32_t dy) {
    // Columns are 30 pixels wide, so avionics (column 2) with 2 A (row 20) at offset (5, 0)
    // expects the sheet's pixel (65, 20).
    return SpritePixel(30 * column + dx, BreakerRatingSpriteRow(rating) + dy);
  }
  static bool Click(int grid, int32_t x, int32_t y, uint32_t flags = gauge::MOUSE_LEFTSINGLE) {
    gauge::PixelPoint point{x, y};
    // The handler gets the address of a local point in sheet coordinates, so a test's own values
    // stay as they were.
    return VCSheet4BreakerGridClick[grid](&point, flags);
  }

  std::unique_ptr<ElectricalSystemData> electrics = std::make_unique<ElectricalSystemData>();
  panel_test::TestGauge<3> sheet{kSheetElements};
  ModuleBlockPointers saved_{};
  gauge::PanelServiceTable services_{};
};

TEST(BreakerRatingSpriteRowTest, EachRatingClassHasItsRowAndAnyOtherTheTopRow) {
  const struct {
    uint8_t rating;
    int32_t row;
  } rows[] = {{2, 20},   {3, 40},   {5, 60},   {7, 80},  {10, 100}, {15, 120}, {20, 140}, {25, 160},
              {30, 180}, {35, 200}, {50, 220}, {75, 240}, {0, 0},    {1, 0},    {60, 0},   {255, 0}};
  // The twelve known ratings step down by 20 pixels each from row 20. Row 0 is the fallback, so a
  // rating such as 60, between two classes, is not rounded to a neighbour.
  for (const auto& r : rows) EXPECT_EQ(BreakerRatingSpriteRow(r.rating), r.row) << "rating " << +r.rating;
}

TEST(BreakerSpritePositionsTest, SpritesLieBelowTheHudPictureInsideTheSheetAndClearOfEachOther) {
  // Gathers the positions of all four grids in one list, so that overlaps between different grids
  // are found as well as those within one. Entries with a 0 coordinate are left out as unfilled
  // table cells.
  std::vector<BreakerSpritePosition> all;
  const auto gather = [&](const auto& table) {
    for (const auto& row : table)
      for (const BreakerSpritePosition& p : row)
        if (p.x != 0 && p.y != 0) all.push_back(p);
  };
  gather(BreakerSpritePositions.AC);
  gather(BreakerSpritePositions.Avionics);
  gather(BreakerSpritePositions.LeftDC);
  gather(BreakerSpritePositions.RightDC);
  // 394 positions in all. A wrong entry with a 0 coordinate would drop out of the list unseen by
  // the checks below, and this count catches it.
  ASSERT_EQ(all.size(), 24u + 75 + 125 + 170);
  for (size_t i = 0; i < all.size(); ++i) {
    const BreakerSpritePosition& p = all[i];
    EXPECT_GE(p.y, 13 + 613) << "under the HUD picture: " << p.x << ", " << p.y;
    EXPECT_LE(p.y + 20, 1024);
    // Allows x down to -5, where 25 of the 30 columns are still visible.
    EXPECT_GE(p.x + 30, 25);  // at most the first five columns cut off
    EXPECT_LE(p.x + 30, 1024);
    // The annunciator lamps (x 7..174, y 929..1012) stay uncovered.
    EXPECT_FALSE(p.x < 174 && p.x + 30 > 7 && p.y + 20 > 929) << p.x << ", " << p.y;
    // Two boxes of 30 by 20 overlap exactly when their corners are less than 30 apart in x and
    // less than 20 apart in y. Starting at i + 1 compares each pair once and no sprite with
    // itself.
    for (size_t j = i + 1; j < all.size(); ++j)
      EXPECT_FALSE(std::abs(p.x - all[j].x) < 30 && std::abs(p.y - all[j].y) < 20)
          << p.x << ", " << p.y << " and " << all[j].x << ", " << all[j].y;
  }
}

TEST(BlitBreakerSpriteTest, CopiesTheSpriteOfTheColumnAndRatingCutAtEveryEdge) {
  panel_test::TestGauge<2> g{{{{100, 50, 0, 0}, {120, 300, 0, 0}}}};
  gauge::ImageBuffer& s = g.Element(1).image;
  for (int32_t y = 0; y < s.height; ++y)
    for (int32_t x = 0; x < s.width; ++x) s.pixels[y * s.stride_bytes / 2 + x] = SpritePixel(x, y);
  const struct {
    int32_t x, y;
    uint8_t rating;
    int32_t column;
    int32_t first_x, end_x, first_y, end_y;  // the layer pixels written
    const char* note;
  } rows[] = {
      {10, 5, 5, 2, 10, 40, 5, 25, "inside: all 30 x 20"},
      {-5, 5, 75, 3, 0, 25, 5, 25, "left edge: 25 columns from x 0, the sprite's first five skipped"},
      {80, 40, 2, 0, 80, 100, 40, 50, "right and bottom edges cut"},
      {20, -15, 60, 1, 20, 50, 0, 5, "top edge cut; an unknown rating takes the top row"},
      {100, 0, 5, 0, 0, 0, 0, 0, "past the right edge: nothing"},
      {-30, 0, 5, 0, 0, 0, 0, 0, "past the left edge: nothing"},
  };
  for (const auto& r : rows) {
    // Clearing for each row makes a pixel outside the expected rectangle show up as an error
    // instead of a leftover of the row before.
    g.FillPixels(0, 0);
    BlitBreakerSprite(&g.Element(0).image, &s, r.x, r.y, r.rating, r.column);
    for (int32_t y = 0; y < 50; ++y)
      for (int32_t x = 0; x < 100; ++x) {
        const bool inside = x >= r.first_x && x < r.end_x && y >= r.first_y && y < r.end_y;
        // The source offset comes from the uncut position. With x at -5 and column 3, layer column
        // 0 must show sprite column 90 + 0 + 5 = 95, not 90.
        const uint16_t expected =
            inside ? SpritePixel(30 * r.column + x - r.x, BreakerRatingSpriteRow(r.rating) + y - r.y) : 0;
        ASSERT_EQ(g.Pixel(0, x, y), expected) << r.note << " at " << x << ", " << y;
      }
  }
}

TEST_F(Sheet4BreakersTest, NothingIsRedrawnWhileTheSignaturesAndTheSheetsBytesStand) {
  Cb().signature_Avionics = 100;
  ASSERT_TRUE(Draw());
  // A fill value that drawing would wipe, together with the flag set by hand, shows that a skipped
  // Draw touches neither the pixels nor the flag.
  sheet.FillPixels(0, 0x1234);
  sheet.Element(0).image_flags |= gauge::IMAGE_PIXELS_CURRENT;
  PanelBreakerRedraw(kBreakerGridLeftDc) = 1;  // the two-dimensional panel's byte is not this sheet's
  EXPECT_FALSE(Draw());
  EXPECT_EQ(Layer(500, 500), 0x1234);
  EXPECT_NE(sheet.Element(0).image_flags & gauge::IMAGE_PIXELS_CURRENT, 0u);

  // A signature change or one of the sheet's bytes redraws, and the host takes it.
  Cb().signature_AC = -7;
  EXPECT_TRUE(Draw());
  // A redraw clears the whole layer first, so the fill disappears even where no breaker sits.
  // Clearing the flag is what makes the host take the new pixels.
  EXPECT_EQ(Layer(500, 500), 0);
  EXPECT_EQ(sheet.Element(0).image_flags & gauge::IMAGE_PIXELS_CURRENT, 0u);
  SheetBreakerRedraw(kBreakerGridAc) = 1;
  EXPECT_TRUE(Draw());
  // Draw uses up the sheet's own byte and leaves the panel's, since the two views redraw
  // independently. With the byte used up and the signatures unchanged, the last Draw has nothing
  // to do.
  EXPECT_EQ(SheetBreakerRedraw(kBreakerGridAc), 0);
  EXPECT_EQ(PanelBreakerRedraw(kBreakerGridLeftDc), 1);
  EXPECT_FALSE(Draw());
}

TEST_F(Sheet4BreakersTest, SignatureSumsWrapInsteadOfOverflowing) {
  Cb().signature_Avionics = 0x7FFFFFFF;
  Cb().signature_LeftDC = 0x7FFFFFFF;
  Cb().signature_RightDC = 3;
  EXPECT_TRUE(Draw());
  // 0x7FFFFFFF twice gives 0xFFFFFFFE, and adding 3 passes 32 bits and leaves 1. Adding these as
  // signed values would be undefined behaviour, so the sum has to be unsigned.
  EXPECT_EQ(BreakerSignatureSum, 1u);
}

TEST_F(Sheet4BreakersTest, EachGridIsDrawnWithItsColumnAndEachRatingWithItsRow) {
  const auto& P = BreakerSpritePositions;
  struct Pull {
    electricsCBType* cell;
    BreakerSpritePosition at;
    int32_t column;
    uint8_t rating;
    const char* note;
  };
  // Ratings are set so that every class and an unknown one show.
  const Pull pulls[] = {
      {&Cb().Avionics[1][1], P.Avionics[1][1], 2, 2, "avionics, 2 A, cut at the left edge"},
      {&Cb().Avionics[3][2], P.Avionics[3][2], 2, 3, "avionics, 3 A"},
      {&Cb().Avionics[3][3], P.Avionics[3][3], 2, 5, "avionics, 5 A"},
      {&Cb().LeftDC[2][5], P.LeftDC[2][5], 1, 7, "left DC, 7 A"},
      {&Cb().LeftDC[2][6], P.LeftDC[2][6], 1, 10, "left DC, 10 A"},
      {&Cb().LeftDC[2][7], P.LeftDC[2][7], 1, 15, "left DC, 15 A"},
      {&Cb().RightDC[1][1], P.RightDC[1][1], 0, 20, "right DC, 20 A"},
      {&Cb().RightDC[1][2], P.RightDC[1][2], 0, 25, "right DC, 25 A"},
      {&Cb().RightDC[1][3], P.RightDC[1][3], 0, 30, "right DC, 30 A"},
      {&Cb().RightDC[1][4], P.RightDC[1][4], 0, 35, "right DC, 35 A"},
      {&Cb().RightDC[10][1], P.RightDC[10][1], 0, 50, "right DC, 50 A"},
      {&Cb().RightDC[10][2], P.RightDC[10][2], 0, 75, "right DC, 75 A"},
      {&Cb().LeftDC[1][1], P.LeftDC[1][1], 1, 4, "left DC, 4 A: not a class, the top row"},
  };
  // Closed 0 means pulled. Ratings are overwritten after the fixture filled them, so the expected
  // rows do not depend on the real ratings.
  for (const Pull& p : pulls) {
    p.cell->rating = p.rating;
    p.cell->closed = 0;
  }
  // A position without a breaker, even with its closed byte 0, draws nothing.
  ASSERT_EQ(Cb().Avionics[1][4].rating, 0);
  Cb().Avionics[1][4].closed = 0;
  // Changing a closed byte directly marks nothing for redraw, so the signature has to change too.
  Cb().signature_LeftDC = 1;  // as the electrical system's next pass leaves it
  ASSERT_TRUE(Draw());
  for (const Pull& p : pulls)
    for (const auto& [dx, dy] : {std::pair{5, 0}, std::pair{29, 19}, std::pair{12, 7}}) {
      if (p.at.x + dx < 0) continue;
      EXPECT_EQ(Layer(p.at.x + dx, p.at.y + dy), Expected(p.column, p.rating, dx, dy)) << p.note;
    }
  // The avionics sprite at x -5 is drawn 25 pixels wide from the left edge.
  EXPECT_EQ(Layer(0, P.Avionics[1][1].y), SpritePixel(60 + 5, 20));
  EXPECT_EQ(Layer(24, P.Avionics[1][1].y), SpritePixel(60 + 29, 20));
  const BreakerSpritePosition empty = P.Avionics[1][4];
  EXPECT_EQ(Layer(empty.x + 10, empty.y + 10), 0);
  // A closed breaker next to the pulled ones draws nothing.
  EXPECT_EQ(Layer(P.Avionics[1][2].x + 10, P.Avionics[1][2].y + 10), 0);
}

TEST_F(Sheet4BreakersTest, AnAcPositionWithOnePhasePulledShowsTheLargestPhaseRating) {
  const BreakerSpritePosition p = BreakerSpritePositions.AC[1][2];
  // Only phase b, at 10 A, is pulled, while phase c has the largest rating. The position must show
  // 35 A, so the rating is taken over all three phases and not just the pulled one.
  Cb().ACVAR_a[1][2] = {5, 1, 1, 0};
  Cb().ACVAR_b[1][2] = {10, 0, 0, 0};
  Cb().ACVAR_c[1][2] = {35, 1, 1, 0};
  Cb().signature_AC = 1;
  ASSERT_TRUE(Draw());
  // Column 3 starts at 90, and the row for 35 A is 200.
  EXPECT_EQ(Layer(p.x + 3, p.y + 4), SpritePixel(90 + 3, 200 + 4));
  // With every phase pushed in again, the position is empty at the next redraw.
  Cb().ACVAR_b[1][2].closed = 1;
  // The signature stays at 1 here, so the byte is what makes the redraw due.
  SheetBreakerRedraw(kBreakerGridAc) = 1;
  ASSERT_TRUE(Draw());
  EXPECT_EQ(Layer(p.x + 3, p.y + 4), 0);
}

TEST_F(Sheet4BreakersTest, AClickPushesAPulledBreakerInAndOpensTheWindowOfAClosedOne) {
  const BreakerSpritePosition p = BreakerSpritePositions.LeftDC[2][1];
  Cb().LeftDC[2][1].closed = 0;
  // Edge pixels and points outside every cell hit nothing.
  for (const auto& [x, y] : {std::pair{p.x, p.y + 10}, std::pair{p.x + 10, p.y}, std::pair{p.x + 30, p.y + 10},
                            std::pair{p.x + 10, p.y + 20}, std::pair{5, 5}}) {
    EXPECT_FALSE(Click(kBreakerGridLeftDc, x, y));
    EXPECT_EQ(Cb().LeftDC[2][1].closed, 0) << x << ", " << y;
  }
  // Only a left press acts.
  Click(kBreakerGridLeftDc, p.x + 1, p.y + 1, gauge::MOUSE_RIGHTSINGLE | gauge::MOUSE_LEFTRELEASE);
  EXPECT_EQ(Cb().LeftDC[2][1].closed, 0);
  EXPECT_TRUE(g_windows.empty());
  EXPECT_EQ(BreakerRedrawFlags[kBreakerGridLeftDc], 0);

  Click(kBreakerGridLeftDc, p.x + 1, p.y + 1);
  EXPECT_EQ(Cb().LeftDC[2][1].closed, 1);
  // A push marks both views, because the cockpit sheet and the two-dimensional panel show the same
  // breaker.
  EXPECT_EQ(SheetBreakerRedraw(kBreakerGridLeftDc), 1);
  EXPECT_EQ(PanelBreakerRedraw(kBreakerGridLeftDc), 1);
  EXPECT_TRUE(g_windows.empty());

  // Closed now: each grid opens its own breaker panel.
  Click(kBreakerGridLeftDc, p.x + 29, p.y + 19);
  const BreakerSpritePosition a = BreakerSpritePositions.Avionics[1][1];
  const BreakerSpritePosition r = BreakerSpritePositions.RightDC[4][1];
  Click(kBreakerGridAvionics, a.x + 1, a.y + 1);
  Click(kBreakerGridRightDc, r.x + 15, r.y + 10);
  // Left DC opens 80, avionics 70 and right DC 90, in the order of the clicks. Opening a window
  // changes no breaker, so no redraw is marked.
  EXPECT_EQ(g_windows, (std::vector<int32_t>{80, 70, 90}));
  EXPECT_EQ(BreakerRedrawFlags[kBreakerGridAvionics], 0);
}

TEST_F(Sheet4BreakersTest, APositionWithoutABreakerTakesNoClick) {
  const BreakerSpritePosition p = BreakerSpritePositions.Avionics[1][4];
  Cb().Avionics[1][4].closed = 0;
  Click(kBreakerGridAvionics, p.x + 10, p.y + 10);
  // With rating 0 the click neither pushes the position in nor opens a window, although its closed
  // byte says pulled.
  EXPECT_EQ(Cb().Avionics[1][4].closed, 0);
  EXPECT_TRUE(g_windows.empty());
}

TEST_F(Sheet4BreakersTest, AnAcClickPushesEveryPulledPhaseOrOpensTheAcPanelWhenNoneIsPulled) {
  const BreakerSpritePosition p = BreakerSpritePositions.AC[4][1];
  Click(kBreakerGridAc, p.x + 10, p.y + 10);
  // No phase is pulled, so the click opens window 100 and leaves the phases closed.
  EXPECT_EQ(g_windows, std::vector<int32_t>{100});
  EXPECT_EQ(BreakerRedrawFlags[kBreakerGridAc], 0);
  EXPECT_EQ(Cb().ACVAR_a[4][1].closed, 1);

  g_windows.clear();
  Cb().ACVAR_a[4][1].closed = 0;
  Cb().ACVAR_c[4][1].closed = 0;
  Click(kBreakerGridAc, p.x + 10, p.y + 10);
  EXPECT_TRUE(g_windows.empty());
  // One click closes both pulled phases, and no window opens because there was something to push
  // in.
  EXPECT_EQ(Cb().ACVAR_a[4][1].closed, 1);
  EXPECT_EQ(Cb().ACVAR_c[4][1].closed, 1);
  EXPECT_EQ(SheetBreakerRedraw(kBreakerGridAc), 1);
  EXPECT_EQ(PanelBreakerRedraw(kBreakerGridAc), 1);
}

TEST_F(Sheet4BreakersTest, AreaHandlersAddTheirOffsetAndPassTheEventToTheirGrid) {
  // The last area is the right DC grid's, at (662, 626) on the sheet.
  Cb().RightDC[1][1].closed = 0;
  // With the area's offset added, this is (667, 639) on the sheet, which lies inside the sprite of
  // RightDC[1][1].
  gauge::PixelPoint area_point{5, 13};
  EXPECT_FALSE(VCSheet4MouseHandlers[16](&area_point, gauge::MOUSE_LEFTSINGLE));
  EXPECT_EQ(Cb().RightDC[1][1].closed, 1);
  EXPECT_EQ(area_point.x, 5);  // the host's point is not changed
  // The first is an avionics area at (330, 651): a closed breaker there opens window 70.
  const BreakerSpritePosition a = BreakerSpritePositions.Avionics[2][1];
  // Takes the area's offset off beforehand, so that the handler's addition lands at (10, 10)
  // inside the sprite.
  gauge::PixelPoint avionics_point{a.x + 10 - 330, a.y + 10 - 651};
  VCSheet4MouseHandlers[0](&avionics_point, gauge::MOUSE_LEFTSINGLE);
  EXPECT_EQ(g_windows, std::vector<int32_t>{70});
}

}  // namespace
