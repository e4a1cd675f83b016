#include "platform/graphics/SpanPainter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kWidth = 40;
constexpr int32_t kHeight = 3;

// A 16-bit picture whose pixels vary from one to the next, bit 15 of some
// set (drawing clears it, as the platform does).
struct Picture {
  std::vector<uint16_t> pixels;
  gdi::detail::DrawTarget target{};

  explicit Picture(bool is_top_down) : pixels(kWidth * kHeight) {
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>(i * 2654435761u >> 7);
    target.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    target.width = kWidth;
    target.height = kHeight;
    target.stride = kWidth * 2;
    target.bits_per_pixel = 16;
    target.is_top_down = is_top_down;
  }
};

// Given a table of colours (opaque, translucent, nearly clear) and of
// spans (full cover, one cover, covers of every kind, zero among them), on
// pictures of either row order, then the painter leaves the pixels AGG's
// base renderer leaves for the same span.
TEST(SpanPainter, PaintsThePixelsOfAggsRenderer) {
  std::vector<uint8_t> covers(kWidth);
  for (int32_t i = 0; i < kWidth; ++i) covers[i] = static_cast<uint8_t>((i * 67 + 3) % 256);
  covers[5] = 0;
  covers[6] = 255;
  for (const uint32_t colour : {0xFFF8F8F8u, 0xFF1234ABu, 0x80F80000u, 0xC000F8F8u, 0x01FFFFFFu, 0xFEFFFFFFu}) {
    for (const bool is_top_down : {true, false}) {
      for (const int32_t x : {0, 7}) {
        for (const int32_t length : {1, 3, 8, 13, kWidth - 7}) {
          for (int kind = 0; kind < 4; ++kind) {
            Picture ours(is_top_down), agg(is_top_down);
            gdi::detail::SpanPainter painter(ours.target, colour);
            const agg::rgba8 paint((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF, colour >> 24);
            const uint8_t one = kind == 2 ? 255 : 141;
            const int32_t y = 1;
            gdi::detail::DrawInto(agg.target, [&](auto& renderer) {
              if (kind == 0 && paint.a == 255) renderer.copy_hline(x, y, x + length - 1, paint);
              else if (kind == 0) renderer.blend_hline(x, y, x + length - 1, paint, 255);
              else if (kind == 3) renderer.blend_solid_hspan(x, y, length, paint, covers.data());
              else renderer.blend_hline(x, y, x + length - 1, paint, one);
            });
            if (kind == 0) painter.Full(x, y, length);
            else if (kind == 3) painter.Partial(x, y, length, covers.data());
            else painter.Even(x, y, length, one);
            EXPECT_EQ(ours.pixels, agg.pixels) << std::hex << "colour " << colour << std::dec << ", span kind " << kind
                                               << " at " << x << " of " << length << (is_top_down ? "" : ", bottom up");
          }
        }
      }
    }
  }
}

// Given covers with zeros among them, in runs of every length about the
// painter's eight pixels at a time, on pixels of every kind (bit 15 of some
// set), then the painter leaves a pixel of cover 0 as it is and paints every
// other as it paints that one pixel alone.
TEST(SpanPainter, CoversSkippingZerosLeaveThePixelsOfNoCoverAsTheyAre) {
  std::vector<uint8_t> covers(kWidth);
  for (int32_t i = 0; i < kWidth; ++i) covers[i] = i % 5 == 2 || i % 11 == 7 ? 0 : static_cast<uint8_t>((i * 89 + 17) % 256);
  covers[20] = 255;
  for (const uint32_t colour : {0xFFF8F8F8u, 0xFF1234ABu, 0x80F80000u}) {
    for (const int32_t length : {1, 7, 8, 9, 16, 23, kWidth - 3}) {
      Picture ours(true), alone(true);
      gdi::detail::SpanPainter painter(ours.target, colour), one_by_one(alone.target, colour);
      const int32_t x = 2, y = 1;
      painter.CoversSkippingZerosAt(painter.PixelRow(y) + x, length, covers.data());
      for (int32_t i = 0; i < length; ++i)
        if (covers[i] != 0) one_by_one.Partial(x + i, y, 1, &covers[i]);
      EXPECT_EQ(ours.pixels, alone.pixels) << std::hex << "colour " << colour << std::dec << ", length " << length;
    }
  }
}

// Given every cover over every value of each channel, for opaque and
// translucent colours of every kind of channel, then the painter's blending
// of all three channels in one word leaves the pixels AGG's blender leaves.
TEST(SpanPainter, BlendsEveryCoverOverEveryChannelValueAsAgg) {
  constexpr int32_t kCovers = 256, kValues = 32;
  std::vector<uint8_t> covers(kCovers);
  for (int32_t i = 0; i < kCovers; ++i) covers[i] = static_cast<uint8_t>(i);
  for (const uint32_t colour : {0xFF000000u, 0xFFFFFFFFu, 0xFF07F880u, 0xFF80FF01u, 0x7FF8F8F8u, 0x01123456u, 0xFE00FF7Fu}) {
    std::vector<uint16_t> ours(kCovers * kValues), agg(kCovers * kValues);
    for (int32_t v = 0; v < kValues; ++v)
      for (int32_t x = 0; x < kCovers; ++x)
        ours[v * kCovers + x] = agg[v * kCovers + x] =
            static_cast<uint16_t>((v << 10) | ((kValues - 1 - v) << 5) | ((v * 5 + x) % kValues) | (x % 2 << 15));
    gdi::detail::DrawTarget ours_target{}, agg_target{};
    for (auto [target, pixels] : {std::pair{&ours_target, &ours}, std::pair{&agg_target, &agg}}) {
      target->pixels = reinterpret_cast<uint8_t*>(pixels->data());
      target->width = kCovers;
      target->height = kValues;
      target->stride = kCovers * 2;
      target->bits_per_pixel = 16;
      target->is_top_down = true;
    }
    gdi::detail::SpanPainter painter(ours_target, colour);
    const agg::rgba8 paint((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF, colour >> 24);
    for (int32_t y = 0; y < kValues; ++y) {
      painter.Partial(0, y, kCovers, covers.data());
      gdi::detail::DrawInto(agg_target, [&](auto& renderer) { renderer.blend_solid_hspan(0, y, kCovers, paint, covers.data()); });
    }
    EXPECT_EQ(ours, agg) << std::hex << "colour " << colour;
  }
}

}  // namespace
