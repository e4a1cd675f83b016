/*
 * Checks the helpers that scale, turn and shift 24-bit pictures, and then the loading of bitmap
 * files. The geometry tests build small source and destination pictures in memory, pass their raw
 * bytes to a helper and compare single pixels with the source or with black. Black gets this
 * attention because it marks transparency, so where a helper must write it is part of the result.
 * The loading tests go through a fixture that keeps the two picture descriptors, the reported size
 * and the captured log. They also set a limit on pixel memory that outlives a single call, so it
 * has to be lifted again.
 */
#include "host/gauges/layer/ElementBitmaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "host/gauges/layer/PlaceholderBitmaps.h"
#include "tests/support/BmpFixture.h"
#include "tests/support/LogCapture.h"

namespace {

// A 24-bit picture with its rows padded, every pixel a different colour
// unless set black.
struct Picture {
  int32_t width, height;
  std::vector<uint8_t> bytes;
  // Blue grows by 20 per column and green by 30 per row, so pixel (2, 1) is blue 50, green 40. Red
  // is fixed at 99, which keeps every generated pixel from being black. The buffer starts zeroed,
  // so the row padding is 0. Blue stays distinct only up to 12 columns: column 13 gives 270, which
  // wraps to 14.
  Picture(int32_t w, int32_t h) : width(w), height(h), bytes(static_cast<size_t>(PanelRowBytes24(w)) * h, 0) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        Set(x, y, static_cast<uint8_t>(10 + 20 * x), static_cast<uint8_t>(10 + 30 * y), 99);
  }
  // Rows are stepped by their padded length, not by width x 3. Coordinates are not checked, so
  // callers must stay inside the picture.
  uint8_t* At(int32_t x, int32_t y) { return bytes.data() + PanelRowBytes24(width) * y + x * 3; }
  void Set(int32_t x, int32_t y, uint8_t b, uint8_t g, uint8_t r) {
    uint8_t* p = At(x, y);
    // Pixels are stored blue first, so index 0 in the checks below is blue and index 2 is red.
    p[0] = b, p[1] = g, p[2] = r;
  }
  bool IsBlack(int32_t x, int32_t y) { return !At(x, y)[0] && !At(x, y)[1] && !At(x, y)[2]; }
  bool Same(int32_t x, int32_t y, Picture& other) { return std::memcmp(At(x, y), other.At(x, y), 3) == 0; }
};

TEST(ScaleBitmapRegionTest, SameSizeReproducesTheBitmapBesideItsBlackEdges) {
  struct Size {
    int32_t width, height;
  };
  for (const Size size : {Size{4, 4}, Size{5, 3}, Size{1, 2}}) {
    for (bool transparent_edges : {false, true}) {
      SCOPED_TRACE(testing::Message() << size.width << " x " << size.height
                                      << (transparent_edges ? ", transparent edges" : ", plain"));
      Picture src(size.width, size.height), dst(size.width, size.height);
      // A new Picture of the same size holds the same colours as the source, so a helper that
      // wrote nothing would pass the comparison. The 0xAB fill is neither black nor a source
      // colour and shows up any byte left unwritten.
      std::fill(dst.bytes.begin(), dst.bytes.end(), uint8_t{0xAB});
      // The eight zeros stand where a cut piece gives the sizes of its source and its place in it,
      // so the picture is scaled on its own.
      ScaleBitmapRegion(dst.bytes.data(), src.bytes.data(), size.width, size.height, size.width, size.height, 0, 0,
                        0, 0, 0, 0, 0, 0, transparent_edges);
      const int32_t row = PanelRowBytes24(size.width);
      for (int32_t y = 0; y < size.height; ++y) {
        for (int32_t x = 0; x < size.width; ++x) {
          // The last column always, the last row where its lower neighbours
          // lie past the picture.
          const bool is_edge = x == size.width - 1 || (transparent_edges && y == size.height - 1);
          if (is_edge) EXPECT_TRUE(dst.IsBlack(x, y)) << x << "," << y;
          else EXPECT_TRUE(dst.Same(x, y, src)) << x << "," << y;
        }
        // At width 5 the pixels end at byte 15 of a 16-byte row, which leaves one padding byte to
        // check. At width 4 the 12 bytes need no padding and the loop does not run.
        for (int32_t b = size.width * 3; b < row; ++b) EXPECT_EQ(dst.bytes[row * y + b], 0) << "padding of row " << y;
      }
    }
  }
}

// Each step covers half a source pixel. Columns 2 and 3 fall at 1.0 and 1.5, in the last source
// column, which has no right neighbour to interpolate with. Row 2 falls exactly on source row 1
// and is kept, while row 3 at 1.5 lies beyond it.
TEST(ScaleBitmapRegionTest, EnlargingLeavesTheLastTwoColumnsAndTheLastRowBlack) {
  Picture src(2, 2), dst(4, 4);
  ScaleBitmapRegion(dst.bytes.data(), src.bytes.data(), 2, 2, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, false);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(dst.IsBlack(x, y), x >= 2 || y == 3) << x << "," << y;
}

TEST(ScaleBitmapRegionTest, TransparentEdgesKeepPixelsNextToBlackOnesBlack) {
  Picture src(4, 4), plain(4, 4), edges(4, 4);
  // The black pixel (2, 1) is the right neighbour of (1, 1), the lower one of (2, 0) and the
  // lower-right one of (1, 0). The neighbours of (0, 0) are all coloured, so that pixel has to
  // survive in both modes.
  src.Set(2, 1, 0, 0, 0);
  ScaleBitmapRegion(plain.bytes.data(), src.bytes.data(), 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, false);
  ScaleBitmapRegion(edges.bytes.data(), src.bytes.data(), 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, true);
  EXPECT_TRUE(edges.IsBlack(1, 1)) << "right neighbour black";
  EXPECT_TRUE(edges.IsBlack(2, 0)) << "lower neighbour black";
  EXPECT_TRUE(edges.IsBlack(1, 0)) << "lower-right neighbour black";
  EXPECT_TRUE(edges.Same(0, 0, src));
  EXPECT_FALSE(plain.IsBlack(1, 1)) << "without the mode it is interpolated";
}

TEST(ScaleBitmapRegionTest, ACutPieceAtItsOwnPlaceKeepsItsPixelsBelowItsFirstRow) {
  // The cut source is 8 x 8 in bitmap and work pixels; the piece, 4 x 4, lies
  // at (2, 3) of it on both. Its first row stays black, as the alignment has it.
  Picture src(4, 4), dst(4, 4);
  // The sizes 8 x 8 are given twice and the offset (2, 3) twice, once in bitmap pixels and once in
  // work pixels. Being equal, they make the piece one to one, so its pixels can be compared with
  // the source directly.
  ScaleBitmapRegion(dst.bytes.data(), src.bytes.data(), 4, 4, 4, 4, 8, 8, 8, 8, 2, 3, 2, 3, false);
  for (int32_t x = 0; x < 4; ++x) EXPECT_TRUE(dst.IsBlack(x, 0)) << x;
  // The comparison stops before column 3, the last one, which has no right neighbour inside the
  // piece.
  for (int32_t y = 1; y < 4; ++y)
    for (int32_t x = 0; x < 3; ++x) EXPECT_TRUE(dst.Same(x, y, src)) << x << "," << y;
}

TEST(RotateElementImageTest, NoTurnReproducesTheBitmapBesideBlackNeighbours) {
  Picture src(4, 4), dst(4, 4);
  src.Set(1, 1, 0, 0, 0);
  RotateElementImage(src.bytes.data(), dst.bytes.data(), 4, 4, 4, 4, 1.0, 1.0, 0.0, 0.0, 0.0, false, false);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      // Pixel (1, 1) is black, so it spoils itself and the three pixels that read it as right,
      // lower or lower-right neighbour: (0, 1), (1, 0) and (0, 0).
      const bool next_to_black = (x == 0 || x == 1) && (y == 0 || y == 1);
      if (x == 3 || y == 3 || next_to_black) EXPECT_TRUE(dst.IsBlack(x, y)) << x << "," << y;
      else EXPECT_TRUE(dst.Same(x, y, src)) << x << "," << y;
    }
  // With the keep flag black neighbours are interpolated over.
  RotateElementImage(src.bytes.data(), dst.bytes.data(), 4, 4, 4, 4, 1.0, 1.0, 0.0, 0.0, 0.0, false, true);
  // The first call left this pixel black, so a match proves that the second call wrote it.
  EXPECT_TRUE(dst.Same(0, 0, src));
}

TEST(RotateElementImageTest, PixelsTurnedOutsideTheBitmapAreBlack) {
  Picture src(4, 4), dst(4, 4);
  // Half a turn about the top-left corner maps every other pixel off the bitmap.
  RotateElementImage(src.bytes.data(), dst.bytes.data(), 4, 4, 4, 4, 1.0, 1.0, 0.0, 0.0, std::numbers::pi, false,
                     false);
  // About the corner (0, 0), half a turn sends (2, 2) to (-2, -2) and (1, 0) to (-1, 0), both off
  // the bitmap.
  EXPECT_TRUE(dst.IsBlack(2, 2));
  EXPECT_TRUE(dst.IsBlack(1, 0));
  // A quarter turn about the middle keeps the middle.
  RotateElementImage(src.bytes.data(), dst.bytes.data(), 4, 4, 4, 4, 1.0, 1.0, 1.5, 1.5, std::numbers::pi / 2, false,
                     true);
  // Seen from the centre (1.5, 1.5), pixel (1, 1) lies at (-0.5, -0.5). A quarter turn takes it to
  // (1, 2) or (2, 1), depending on the direction, and both are coloured.
  EXPECT_FALSE(dst.IsBlack(1, 1));
}

TEST(RotateElementImageTest, MaskedRotationBlendsBlackNeighboursIntoTheBackground) {
  Picture src(4, 4), dst(4, 4);
  src.Set(1, 0, 0, 0, 0);
  PanelImageDesc background;
  background.width = 4;
  background.height = 4;
  // The background has 16 bits per pixel, so a row of 4 pixels takes 8 bytes and needs no padding.
  background.size = 8 * 4;
  background.data = std::make_unique<uint8_t[]>(background.size);
  // Nothing without the background's pixels.
  PanelImageDesc none;
  // The copy is taken before the call because the destination is not blank: it must come back
  // unchanged, not cleared.
  const std::vector<uint8_t> before = dst.bytes;
  RotateElementImageMasked(src.bytes.data(), dst.bytes.data(), none, 4, 4, 4, 4, 1.0, 1.0, 0, 0, 0, 0, 0.0);
  EXPECT_EQ(dst.bytes, before);
  // RGB555 with every channel its own value: red 3, green 17, blue 9.
  const uint16_t colour = (3 << 10) | (17 << 5) | 9;
  // i / 4 picks the row of 8 bytes and i % 4 the 2-byte pixel in it, so i = 6 writes at byte 8 + 4
  // = 12.
  for (int i = 0; i < 16; ++i) std::memcpy(background.data.get() + (i / 4) * 8 + (i % 4) * 2, &colour, 2);
  RotateElementImageMasked(src.bytes.data(), dst.bytes.data(), background, 4, 4, 4, 4, 1.0, 1.0, 0, 0, 0, 0, 0.0);
  // (0, 0)'s right neighbour is black: it takes the background's colour.
  EXPECT_EQ(dst.At(0, 0)[0], src.At(0, 0)[0]) << "no fraction: the pixel itself";
  EXPECT_FALSE(dst.IsBlack(0, 0));
  // A black pixel shows the background, each channel times 8 (blue, green, red).
  EXPECT_EQ(dst.At(1, 0)[0], 72);
  EXPECT_EQ(dst.At(1, 0)[1], 136);
  EXPECT_EQ(dst.At(1, 0)[2], 24);
  EXPECT_TRUE(dst.IsBlack(3, 3)) << "the last row and column are off the bitmap's cells";
}

TEST(ShiftElementImageTest, ARectangleShiftedOffTheLeftDrawsNothing) {
  Picture src(4, 4), dst(4, 4);
  // The picture starts coloured and is cleared here, so any pixel the call draws shows up as not
  // black.
  std::memset(dst.bytes.data(), 0, dst.bytes.size());
  // A work pixel reads the bitmap at x plus the first shift and y minus the second. Here (0, 0)
  // would read (10, 0), past the 4-pixel picture.
  ShiftElementImage(src.bytes.data(), dst.bytes.data(), 4, 4, 4, 4, 1.0, 1.0, 10.0, 0.0, 0, 0, 4, 4);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_TRUE(dst.IsBlack(x, y));
  // One pixel down: row 1 shows row 0 of the bitmap.
  ShiftElementImage(src.bytes.data(), dst.bytes.data(), 4, 4, 4, 4, 1.0, 1.0, 0.0, 1.0, 0, 0, 2, 2);
  // Row 0 would read bitmap row 0 - 1 = -1, which is outside the shifted rectangle.
  EXPECT_TRUE(dst.IsBlack(0, 0));
  EXPECT_EQ(std::memcmp(dst.At(0, 1), src.At(0, 0), 3), 0);
}

TEST(ShiftElementImageTest, AFractionalPlaceWeighsItsFourNeighboursByBothFractions) {
  // The neighbours differ so that no channel is a plane: every weight shows.
  Picture src(4, 4), dst(4, 4);
  // Opposite corners must not add up to the same sum, or a wrong weight could still give the right
  // value. In blue, 10 + 210 = 220 against 50 + 90 = 140.
  src.Set(0, 0, 10, 200, 40);
  src.Set(1, 0, 50, 100, 80);
  src.Set(0, 1, 90, 20, 160);
  src.Set(1, 1, 210, 60, 240);
  // Work pixel (0, 0) reads the bitmap at (0.25, 0.5).
  ShiftElementImage(src.bytes.data(), dst.bytes.data(), 4, 4, 4, 4, 1.0, 1.0, 0.25, -0.5, 0, 0, 1, 1);
  // 0.375 p00 + 0.125 p10 + 0.375 p01 + 0.125 p11, channel by channel.
  EXPECT_EQ(dst.At(0, 0)[0], 70);
  EXPECT_EQ(dst.At(0, 0)[1], 102);  // 102.5, truncated
  EXPECT_EQ(dst.At(0, 0)[2], 115);
}

class NightLight2DTest : public testing::Test {
 protected:
  // The limit is not part of the fixture, so it would carry over into later tests. Zero means no
  // limit.
  void TearDown() override { SetPanelPixelLimit(0); }
  void Load(const std::string& path, uint16_t resource = 7, int32_t w = bmp_fixture::kWidth,
            int32_t h = bmp_fixture::kHeight) {
    // Both descriptors and the size are reused by each call, so a test that compares two loads has
    // to copy the first result.
    NightLight2D(orig, mirror, resource, path, w, h, &width, &height, {}, false);
  }
  PanelImageDesc orig, mirror;
  int32_t width = 0, height = 0;
  LogCapture log;
};

TEST_F(NightLight2DTest, AnEightBitFileGivesTheSamePictureAsTheTwentyFourBitOne) {
  bmp_fixture::Options eight;
  eight.bits = 8;
  eight.top_down = true;
  ASSERT_TRUE(bmp_fixture::WriteFile("p24.bmp", bmp_fixture::MakeBmp(6, 5, bmp_fixture::Picture())));
  ASSERT_TRUE(bmp_fixture::WriteFile("p8.bmp", bmp_fixture::MakeBmp(6, 5, bmp_fixture::Picture(), eight)));
  Load("p24.bmp");
  // The second load refills the same descriptor, so the bytes are copied out before it.
  const std::vector<uint8_t> from24(orig.data.get(), orig.data.get() + orig.size);
  EXPECT_EQ(width, 6);
  EXPECT_EQ(height, 5);
  // Six pixels take 18 bytes, padded to 20 for each of the 5 rows.
  EXPECT_EQ(orig.size, 20 * 5);
  EXPECT_EQ(mirror.width, 6);
  // Index 20 + 3 = 23 is the blue byte of pixel (1, 1), which fixes the row order in memory as top
  // row first, whichever way the file stores it.
  EXPECT_EQ(orig.data[PanelRowBytes24(6) * 1 + 3], 40) << "row 1 is the picture's second row from the top";
  Load("p8.bmp");
  EXPECT_EQ(std::vector<uint8_t>(orig.data.get(), orig.data.get() + orig.size), from24);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(NightLight2DTest, MissingAndRefusedFilesGiveThePlaceholder) {
  // The arguments repeat the defaults of Load, resource 7 at 6 x 5, because the placeholder is
  // made from the resource number and the size.
  const std::vector<uint8_t> placeholder = MakePlaceholderPicture24(7, 6, 5);
  Load("missing.bmp");
  Load("missing.bmp");
  EXPECT_EQ(std::vector<uint8_t>(orig.data.get(), orig.data.get() + orig.size), placeholder);
  EXPECT_EQ(log.lines().size(), 1u) << "a missing file is logged once per run";
  EXPECT_TRUE(log.Contains("NightLight2D: Bitmap file not found, placeholder used: missing.bmp"));

  bmp_fixture::Options deep;
  deep.bits = 32;
  ASSERT_TRUE(bmp_fixture::WriteFile("deep.bmp", bmp_fixture::MakeBmp(6, 5, bmp_fixture::Picture(), deep)));
  // Clearing drops the message about the missing file, so the count below covers the refused file
  // alone.
  log.Clear();
  Load("deep.bmp");
  EXPECT_EQ(std::vector<uint8_t>(orig.data.get(), orig.data.get() + orig.size), placeholder);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.Contains("NightLight2D: Bitmap file refused (32 bits per pixel), placeholder used: deep.bmp"));
}

TEST_F(NightLight2DTest, PixelMemoryThatCannotBeHadIsLoggedWithItsSize) {
  SetPanelPixelLimit(100);
  Load("", 7, 10, 10);  // 10 x 5 + 32 x 10 bytes
  EXPECT_EQ(orig.data, nullptr);
  EXPECT_EQ(mirror.data, nullptr);
  // The size is logged in hexadecimal: rows of 32 bytes x 10 plus 10 x 5 extra bytes make 370,
  // which is 0x172 and well over the limit of 100.
  EXPECT_TRUE(log.Contains("NightLight2D: Not enough memory to create origData 172")) << log.lines().size();
  SetPanelPixelLimit(0);
  log.Clear();
  Load("", 7, 10, 10);
  ASSERT_NE(mirror.data, nullptr);
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
