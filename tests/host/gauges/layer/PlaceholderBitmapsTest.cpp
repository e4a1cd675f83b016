#include "host/gauges/layer/PlaceholderBitmaps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gauge/Gauge.h"

namespace {

constexpr int32_t kResource = 4242;
// Columns 2..4 of rows 1..2, cut by the pictures narrower or lower than that.
constexpr int32_t kOpeningX = 2, kOpeningY = 1, kOpeningW = 3, kOpeningH = 2;

uint16_t PixelOf(const gauge::ElementHeader& e, int32_t x, int32_t y) {
  uint16_t p;
  std::memcpy(&p,
              reinterpret_cast<const uint8_t*>(e.image.pixels) + static_cast<size_t>(e.image.stride_bytes) * y +
                  static_cast<size_t>(x) * 2,
              2);
  return p;
}

bool IsInOpening(int32_t x, int32_t y) {
  return x >= kOpeningX && x < kOpeningX + kOpeningW && y >= kOpeningY && y < kOpeningY + kOpeningH;
}

// The element's 16-bit picture against the 24-bit one the element layer
// loads, which is written another way: the same frame, tint and opening at
// every pixel, each 5-bit channel times 8, and the rows' padding black.
TEST(PlaceholderBitmaps, TheElementPictureAndTheLayersPictureAgreeAtEveryPixel) {
  SetPlaceholderOpening(kResource, kOpeningX, kOpeningY, kOpeningW, kOpeningH);
  struct Size {
    int32_t width, height;
  };
  for (const Size size : {Size{1, 1}, Size{5, 1}, Size{5, 2}, Size{4, 3}, Size{7, 3}, Size{9, 6}, Size{1025, 4}}) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    gauge::ElementHeader e{};
    LoadElementBitmap(e, kResource, size.width, size.height);
    ASSERT_NE(e.image.pixels, nullptr);
    ASSERT_EQ(e.image.stride_bytes % 4, 0);
    const std::vector<uint8_t> bgr = MakePlaceholderPicture24(kResource, size.width, size.height);
    const size_t row_bytes = static_cast<size_t>(size.width * 3 + 3) & ~size_t{3};
    ASSERT_EQ(bgr.size(), row_bytes * size.height);
    const uint16_t frame = PixelOf(e, 0, 0), fill = size.width > 2 && size.height > 2 ? PixelOf(e, 1, 1) : frame;
    for (int32_t y = 0; y < size.height; ++y) {
      for (int32_t x = 0; x < size.width; ++x) {
        const uint16_t p = PixelOf(e, x, y);
        const bool is_edge = x == 0 || y == 0 || x == size.width - 1 || y == size.height - 1;
        const uint16_t expected = IsInOpening(x, y) ? 0 : is_edge ? frame : fill;
        ASSERT_EQ(p, expected) << x << "," << y;
        const uint8_t* c = &bgr[row_bytes * y + static_cast<size_t>(x) * 3];
        ASSERT_EQ(c[0], (p & 31) * 8) << x << "," << y;
        ASSERT_EQ(c[1], ((p >> 5) & 31) * 8) << x << "," << y;
        ASSERT_EQ(c[2], ((p >> 10) & 31) * 8) << x << "," << y;
      }
      for (int32_t x = size.width; x < e.image.stride_bytes / 2; ++x) ASSERT_EQ(PixelOf(e, x, y), 0) << x << "," << y;
    }
    EXPECT_NE(frame & 0x8000, 0) << "opaque";
  }
}

TEST(PlaceholderBitmaps, ALoadAgainAtTheSameSizeRewritesEveryPixelOfTheSameBuffer) {
  gauge::ElementHeader e{};
  LoadElementBitmap(e, 17, 40, 30);
  const std::vector<uint16_t> first(e.image.pixels, e.image.pixels + e.image.stride_bytes / 2 * 30);
  uint16_t* const buffer = e.image.pixels;
  PaintElementRect(e, 0, 0, 40, 30, 0x1234);
  LoadElementBitmap(e, 17, 40, 30);
  EXPECT_EQ(e.image.pixels, buffer);
  EXPECT_EQ(std::vector<uint16_t>(e.image.pixels, e.image.pixels + e.image.stride_bytes / 2 * 30), first);
}

}  // namespace
