/*
 * Checks solid fills by drawing into small bitmaps and reading the pixel memory back. Surface owns
 * a memory context with a DIB section selected and gives access to its raw rows, while Brush owns
 * a solid brush for the length of a test or a single call. The tests cover the mapping from
 * logical units to pixels, colour conversion, clipping, row order, and the difference between
 * drawing nothing and being refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/graphics/Gdi.h"

namespace {

// A memory context with a DIB section selected, set up as the display
// surfaces set theirs, and freed in the order they free it.
class Surface {
 public:
  // A negative height gives a top-down bitmap. The bitmap that was selected before is kept, since
  // the destructor must put it back.
  Surface(int32_t width, int32_t height, uint16_t bits_per_pixel = 16) : width_(width) {
    dc_ = gdi::CreateCompatibleDC({});
    gdi::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(gdi::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bits_per_pixel;
    info.bmiHeader.biCompression = gdi::BI_RGB;
    void* bits = nullptr;
    bitmap_ = gdi::CreateDIBSection(dc_, &info, gdi::DIB_RGB_COLORS, &bits);
    bytes_ = static_cast<uint8_t*>(bits);
    previous_ = gdi::SelectObject(dc_, bitmap_);
    stride_ = static_cast<int32_t>(gdi::DibStride(width, bits_per_pixel));
    rows_ = height < 0 ? -height : height;
  }
  // The order matters: GDI does not delete a bitmap that is still selected into a context, so the
  // old one is selected again and the context deleted before the bitmap goes.
  ~Surface() {
    gdi::SelectObject(dc_, previous_);
    gdi::DeleteDC(dc_);
    gdi::DeleteObject(bitmap_);
  }
  // A copy would hold the same handles and free them a second time.
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // Makes the logical size cover the pixel size. The mode must come before the two extents,
  // because GDI ignores extents in its default mapping mode.
  void MapLogical(int32_t logical_width, int32_t logical_height, int32_t pixel_width, int32_t pixel_height) {
    gdi::SetBkMode(dc_, gdi::TRANSPARENT);
    gdi::SetMapMode(dc_, gdi::MM_ANISOTROPIC);
    gdi::SetStretchBltMode(dc_, gdi::HALFTONE);
    gdi::SetWindowExtEx(dc_, logical_width, logical_height, nullptr);
    gdi::SetViewportExtEx(dc_, pixel_width, pixel_height, nullptr);
  }

  // Pixel x of memory row y (memory order, whatever the row order).
  uint16_t Pixel(int32_t x, int32_t memory_row) const {
    // Valid for 16-bit surfaces only: a pixel is taken as two bytes at x * 2. Rows are a full
    // stride apart, padding included.
    uint16_t pixel;
    std::memcpy(&pixel, bytes_ + memory_row * stride_ + x * 2, sizeof pixel);
    return pixel;
  }
  // Bytes after the last pixel of each row that are not zero.
  int PaddingBytesTouched() const {
    int touched = 0;
    for (int32_t y = 0; y < rows_; ++y) {
      // For a 16-bit row of 245 pixels this looks at bytes 490 and 491.
      for (int32_t i = width_ * 2; i < stride_; ++i) touched += bytes_[y * stride_ + i] != 0;
    }
    return touched;
  }

  gdi::HDC dc() const { return dc_; }
  const uint8_t* bytes() const { return bytes_; }
  int32_t rows() const { return rows_; }

 private:
  int32_t width_;
  int32_t stride_ = 0;
  int32_t rows_ = 0;
  gdi::HDC dc_;
  gdi::HBITMAP bitmap_;
  gdi::HGDIOBJ previous_;
  uint8_t* bytes_ = nullptr;
};

// Frees its brush when it goes out of scope. The conversion lets it be passed where a brush handle
// is expected, also as a temporary, which lives until the call has returned.
class Brush {
 public:
  explicit Brush(gdi::COLORREF colour) : brush_(gdi::CreateSolidBrush(colour)) {}
  ~Brush() { gdi::DeleteObject(brush_); }
  Brush(const Brush&) = delete;
  Brush& operator=(const Brush&) = delete;
  operator gdi::HBRUSH() const { return brush_; }

 private:
  gdi::HBRUSH brush_;
};

TEST(GdiFill, RectangleInLogicalUnitsLandsOnTheMappedPixels) {
  Surface surface(245, -309);
  surface.MapLogical(1002, 1336, 245, 309);
  const Brush red(gdi::RGB(255, 0, 0));
  // Edges are scaled and rounded to the nearest pixel: 100 * 245 / 1002 = 24.45 gives 24, and 400
  // * 309 / 1336 = 92.5 gives 93. Right and bottom are exclusive, so the last pixels filled are 72
  // and 92.
  const gdi::RECT rect{100, 200, 300, 400};  // pixels x 24..72, y 46..92
  ASSERT_TRUE(gdi::FillRect(surface.dc(), &rect, red));

  int wrong = 0;
  for (int32_t y = 0; y < 309; ++y) {
    for (int32_t x = 0; x < 245; ++x) {
      const bool inside = x >= 24 && x < 73 && y >= 46 && y < 93;
      // Pure red in 5-5-5 format: the five red bits are bits 10 to 14.
      const uint16_t expected = inside ? 0x7C00 : 0x0000;
      if (surface.Pixel(x, y) != expected) {
        // Only the first four wrong pixels are printed, but all are counted for the check at the
        // end.
        if (++wrong < 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ") = " << surface.Pixel(x, y);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(GdiFill, ColoursLoseTheirLowBitsAndBit15StaysClear) {
  Surface surface(3, -1);
  // Each channel keeps its upper five bits: 0x87 >> 3 = 16, 0x4F >> 3 = 9 and 0x0F >> 3 = 1. Only
  // the middle of the three pixels is filled, so both neighbours must stay 0.
  const Brush brush(gdi::RGB(0x87, 0x4F, 0x0F));
  const gdi::RECT rect{1, 0, 2, 1};
  ASSERT_TRUE(gdi::FillRect(surface.dc(), &rect, brush));
  EXPECT_EQ(surface.Pixel(0, 0), 0);
  EXPECT_EQ(surface.Pixel(1, 0), (16 << 10) | (9 << 5) | 1);
  EXPECT_EQ(surface.Pixel(1, 0), gdi::ToRgb555(gdi::RGB(0x87, 0x4F, 0x0F)));
  EXPECT_EQ(surface.Pixel(2, 0), 0);
}

TEST(GdiFill, FillsAreClippedToTheBitmapAndLeaveTheRowPaddingAlone) {
  Surface surface(245, -309);
  surface.MapLogical(1002, 1336, 245, 309);
  // Reaches past the logical area of 1002 by 1336 on all four sides, so each edge has to be
  // clipped.
  const gdi::RECT everything{-500, -500, 3000, 3000};
  ASSERT_TRUE(gdi::FillRect(surface.dc(), &everything, Brush(gdi::RGB(255, 255, 255))));
  int not_white = 0;
  for (int32_t y = 0; y < 309; ++y) {
    for (int32_t x = 0; x < 245; ++x) not_white += surface.Pixel(x, y) != 0x7FFF;
  }
  EXPECT_EQ(not_white, 0);
  EXPECT_EQ(surface.PaddingBytesTouched(), 0);

  // Every pixel is white by now, so one that the clear missed would be counted as not blue.
  ASSERT_TRUE(gdi::ClearBitmap(surface.dc(), gdi::RGB(0, 0, 255)));
  int not_blue = 0;
  for (int32_t y = 0; y < 309; ++y) {
    for (int32_t x = 0; x < 245; ++x) not_blue += surface.Pixel(x, y) != 0x001F;
  }
  EXPECT_EQ(not_blue, 0);
  EXPECT_EQ(surface.PaddingBytesTouched(), 0);
}

TEST(GdiFill, BackwardsEmptyAndHollowRectangles) {
  Surface surface(4, -4);
  const Brush green(gdi::RGB(0, 255, 0));
  // The corners are swapped into order first, giving 1 to 3 on both axes, and so pixels 1 and 2
  // but not 3.
  const gdi::RECT backwards{3, 3, 1, 1};
  ASSERT_TRUE(gdi::FillRect(surface.dc(), &backwards, green));
  EXPECT_EQ(surface.Pixel(1, 1), 0x03E0);
  EXPECT_EQ(surface.Pixel(2, 2), 0x03E0);
  EXPECT_EQ(surface.Pixel(3, 3), 0) << "right and bottom stay outside";
  EXPECT_EQ(surface.Pixel(0, 0), 0);

  // Wipes the green pixels, so that the byte count below starts from an all-zero bitmap.
  ASSERT_TRUE(gdi::ClearBitmap(surface.dc(), gdi::RGB(0, 0, 0)));
  const gdi::RECT empty{2, 0, 2, 4};
  // A rectangle without width succeeds and draws nothing, as does the hollow brush below; neither
  // is an error.
  EXPECT_TRUE(gdi::FillRect(surface.dc(), &empty, green));
  const gdi::RECT all{0, 0, 4, 4};
  EXPECT_TRUE(gdi::FillRect(surface.dc(), &all, gdi::HandleAs<gdi::HBRUSH>(gdi::GetStockObject(gdi::NULL_BRUSH))));
  // Four rows of four 2-byte pixels make 32 bytes, with no padding in this width.
  EXPECT_EQ(std::count_if(surface.bytes(), surface.bytes() + 32, [](uint8_t b) { return b != 0; }), 0);

  // Unlike the empty cases above, a missing brush, context or rectangle makes the call fail.
  EXPECT_FALSE(gdi::FillRect(surface.dc(), &all, gdi::HBRUSH{})) << "no brush";
  EXPECT_FALSE(gdi::FillRect(gdi::HDC{}, &all, green)) << "no context";
  EXPECT_FALSE(gdi::FillRect(surface.dc(), nullptr, green));
}

TEST(GdiFill, TopRowIsFirstInMemoryOnlyForTopDownBitmaps) {
  const Brush white(gdi::RGB(255, 255, 255));
  const gdi::RECT top_row{0, 0, 3, 1};
  // Both get the same fill at the top of the picture. In the bottom-up bitmap that row is the last
  // in memory, so it appears at memory row 1.
  Surface top_down(3, -2);
  Surface bottom_up(3, 2);
  ASSERT_TRUE(gdi::FillRect(top_down.dc(), &top_row, white));
  ASSERT_TRUE(gdi::FillRect(bottom_up.dc(), &top_row, white));
  EXPECT_EQ(top_down.Pixel(0, 0), 0x7FFF);
  EXPECT_EQ(top_down.Pixel(2, 1), 0);
  EXPECT_EQ(bottom_up.Pixel(0, 0), 0);
  EXPECT_EQ(bottom_up.Pixel(2, 1), 0x7FFF);
}

TEST(GdiFill, TwentyFourBitPixelsAreBlueGreenRed) {
  Surface surface(2, -1, 24);
  const gdi::RECT second{1, 0, 2, 1};
  ASSERT_TRUE(gdi::FillRect(surface.dc(), &second, Brush(gdi::RGB(1, 2, 3))));
  // Compared as raw bytes because Pixel reads 16-bit pixels. The first pixel stays 0, the second
  // is stored as blue 3, green 2, red 1, and two padding bytes fill the row to 8.
  const uint8_t expected[8] = {0, 0, 0, 3, 2, 1, 0, 0};
  EXPECT_EQ(std::memcmp(surface.bytes(), expected, sizeof expected), 0);
}

TEST(GdiFill, AContextWithoutABitmapOfItsOwnDrawsNothing) {
  // No DIB section is selected here. Both calls must still report success, so a caller doesn't see
  // this state as a failure.
  const gdi::HDC dc = gdi::CreateCompatibleDC({});
  const gdi::RECT rect{0, 0, 10, 10};
  EXPECT_TRUE(gdi::FillRect(dc, &rect, gdi::HandleAs<gdi::HBRUSH>(gdi::GetStockObject(gdi::BLACK_BRUSH))));
  EXPECT_TRUE(gdi::ClearBitmap(dc, 0));
  gdi::DeleteDC(dc);
}

}  // namespace
