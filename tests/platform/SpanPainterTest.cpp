#include "platform/graphics/SpanPainter.h"

#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace
