#pragma once
// Internal to the drawing stand-in: a solid colour painted through covers
// onto a target's pixels, as AGG's base renderer paints a solid span.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/graphics/AggCanvas.h"

namespace gdi::detail {

// Paints a colour (ARGB) through covers as AGG's base renderer does for
// spans inside the target: the same arithmetic pixel by pixel, an opaque
// colour over full cover being a plain copy. On 16-bit targets it writes
// the pixels itself: most spans are an edge's one or two pixels, and the
// renderer's clipping and row look-up for each cost more than the
// blending. Other targets go through the renderer.
class SpanPainter {
 public:
  SpanPainter(const DrawTarget& target, uint32_t colour)
      : target_(target),
        paint_((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF, colour >> 24),
        lanes_(paint_.b | (uint64_t{paint_.g} << 16) | (uint64_t{paint_.r} << 32)),
        solid_(Rgb555Blender::make_pix(paint_.r, paint_.g, paint_.b)),
        is_rgb555_(target.bits_per_pixel == 16 && target.pixels != nullptr && target.width > 0 && target.height > 0) {
    if (is_rgb555_)
      rows_.attach(target.pixels, static_cast<unsigned>(target.width), static_cast<unsigned>(target.height),
                   target.is_top_down ? target.stride : -target.stride);
  }

  // Pixels [x, x + length) of row y at full cover.
  void Full(int32_t x, int32_t y, int32_t length) {
    if (!is_rgb555_) {
      DrawInto(target_, [&](auto& renderer) {
        if (paint_.a == 255)
          renderer.copy_hline(x, y, x + length - 1, paint_);
        else
          renderer.blend_hline(x, y, x + length - 1, paint_, 255);
      });
      return;
    }
    FullAt(Row(y) + x, length);
  }

  // Pixels [x, x + length) of row y at one cover.
  void Even(int32_t x, int32_t y, int32_t length, uint8_t cover) {
    if (!is_rgb555_) {
      DrawInto(target_, [&](auto& renderer) {
        if (cover == 255 && paint_.a == 255)
          renderer.copy_hline(x, y, x + length - 1, paint_);
        else
          renderer.blend_hline(x, y, x + length - 1, paint_, cover);
      });
      return;
    }
    EvenAt(Row(y) + x, length, cover);
  }

  // covers[0, length) onto pixels [x, x + length) of row y.
  void Partial(int32_t x, int32_t y, int32_t length, const uint8_t* covers) {
    if (!is_rgb555_) {
      DrawInto(target_, [&](auto& renderer) { renderer.blend_solid_hspan(x, y, length, paint_, covers); });
      return;
    }
    CoversAt(Row(y) + x, length, covers);
  }

  // The same onto a 16-bit target's pixels from the given one on, the row's first pixel
  // being PixelRow(y) (null on other targets).
  using Pixel = Rgb555Blender::pixel_type;
  Pixel* PixelRow(int32_t y) { return is_rgb555_ ? Row(y) : nullptr; }
  void FullAt(Pixel* pixels, int32_t length) const {
    if (paint_.a == 255) {
      // Eight pixels a store through a large fill's rows.
      const uint64_t four = solid_ * 0x0001000100010001ull;
      const uint64_t eight[2] = {four, four};
      int32_t i = 0;
      for (; i + 8 <= length; i += 8) std::memcpy(pixels + i, eight, 16);
      if (i + 4 <= length) {
        std::memcpy(pixels + i, &four, 8);
        i += 4;
      }
      for (; i < length; ++i) pixels[i] = solid_;
      return;
    }
    // AGG's alpha for full cover: a * 256 >> 8.
    for (int32_t i = 0; i < length; ++i) Blend(pixels + i, paint_.a);
  }
  void EvenAt(Pixel* pixels, int32_t length, unsigned cover) const {
    if (cover == 255) {
      FullAt(pixels, length);
      return;
    }
    const unsigned alpha = (paint_.a * (cover + 1u)) >> 8;
    for (int32_t i = 0; i < length; ++i) Blend(pixels + i, alpha);
  }
  void CoversAt(Pixel* pixels, int32_t length, const uint8_t* covers) const {
    for (int32_t i = 0; i < length; ++i) Cover(pixels + i, covers[i]);
  }
  void Cover(Pixel* p, unsigned cover) const {
    // AGG's alpha (a * (cover + 1) >> 8) is the cover itself for an opaque colour.
    const unsigned alpha = paint_.a == 255 ? cover : (paint_.a * (cover + 1u)) >> 8;
    if (alpha == 255)
      *p = solid_;
    else
      Blend(p, alpha);
  }

 private:
  Pixel* Row(int32_t y) { return reinterpret_cast<Pixel*>(rows_.row_ptr(y)); }

  // Rgb555Blender::blend_pix with the colour's channels laid out once: each
  // channel's (c - p) * alpha + (p << 8), that is p * (256 - alpha) + c *
  // alpha, stays below 2^16 (at most 255 * 256), so the three go side by
  // side in lanes of 16 bits of one word (blue, green, red from the bottom)
  // and two multiplications serve all three; each keeps its top five bits.
  // Spreading the pixel into the lanes and gathering the lanes' top bits
  // back take a multiplication each: the copies it adds never overlap, so
  // nothing carries into the bits kept.
  void Blend(Pixel* p, unsigned alpha) const {
    const uint64_t rgb = *p;
    // Blue (bits 0-4) to bits 3-7 and red (bits 10-14) to bits 35-39 by one
    // product, green (bits 5-9) to bits 19-23.
    const uint64_t pixel = (((rgb & 0x7C1F) * 0x2000008) & 0xF8000000F8) | ((rgb & 0x03E0) << 14);
    const uint64_t mixed = pixel * (256 - alpha) + lanes_ * alpha;
    // Bits 11-15 of each lane to bits 48-52, 53-57 and 58-62 of one product.
    *p = static_cast<Pixel>(((mixed & 0xF800F800F800) * 0x2004008000) >> 48);
  }

  const DrawTarget& target_;
  agg::rgba8 paint_;
  uint64_t lanes_;  // the colour's channels, 16 bits apart
  Pixel solid_;
  bool is_rgb555_;
  agg::rendering_buffer rows_;
};

}  // namespace gdi::detail
