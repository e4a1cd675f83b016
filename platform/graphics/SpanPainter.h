#pragma once
// Internal to the drawing stand-in: a solid colour painted through covers
// onto a target's pixels, as AGG's base renderer paints a solid span.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  void CoversAt(Pixel* pixels, int32_t length, const uint8_t* covers) const { Covers<false>(pixels, length, covers); }
  // As CoversAt, but a pixel of cover 0 is left as it is (as if it lay in no run).
  void CoversSkippingZerosAt(Pixel* pixels, int32_t length, const uint8_t* covers) const {
    Covers<true>(pixels, length, covers);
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

  template <bool kSkipZeros>
  void Covers(Pixel* pixels, int32_t length, const uint8_t* covers) const {
    int32_t i = 0;
#if defined(__SSE2__)
    if (length >= 8) {
      const Lanes8 lanes = MakeLanes8();
      for (; i + 8 <= length; i += 8) Blend8<kSkipZeros>(pixels + i, covers + i, lanes);
    }
#endif
    for (; i < length; ++i)
      if (!kSkipZeros || covers[i] != 0) Cover(pixels + i, covers[i]);
  }

#if defined(__SSE2__)
  // Cover and Blend for eight pixels at once, the pixel's channels (as
  // 8-bit values) and the colour's in 16-bit lanes: p * (256 - alpha) + c *
  // alpha stays below 2^16, so each product and the sum are exact in their
  // lanes, and a channel keeps its top five bits as Blend keeps them.
  struct Lanes8 {
    __m128i r, g, b, solid, alpha, one, inverse_base, full, channel;
  };
  Lanes8 MakeLanes8() const {
    return {_mm_set1_epi16(static_cast<short>(paint_.r)), _mm_set1_epi16(static_cast<short>(paint_.g)),
            _mm_set1_epi16(static_cast<short>(paint_.b)),  _mm_set1_epi16(static_cast<short>(solid_)),
            _mm_set1_epi16(static_cast<short>(paint_.a)),  _mm_set1_epi16(1),
            _mm_set1_epi16(256),                           _mm_set1_epi16(255),
            _mm_set1_epi16(0xF8)};
  }
  template <bool kSkipZeros>
  void Blend8(Pixel* p, const uint8_t* covers, const Lanes8& lanes) const {
    const __m128i zero = _mm_setzero_si128();
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    uint64_t eight_covers;
    std::memcpy(&eight_covers, covers, sizeof eight_covers);
    const __m128i cover = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(eight_covers)), zero);
    const __m128i alpha =
        paint_.a == 255 ? cover : _mm_srli_epi16(_mm_mullo_epi16(lanes.alpha, _mm_add_epi16(cover, lanes.one)), 8);
    const __m128i inverse = _mm_sub_epi16(lanes.inverse_base, alpha);
    const auto mix = [&](__m128i channel, __m128i colour) {
      return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(channel, inverse), _mm_mullo_epi16(colour, alpha)), 11);
    };
    const __m128i r = mix(_mm_and_si128(_mm_srli_epi16(pixels, 7), lanes.channel), lanes.r);
    const __m128i g = mix(_mm_and_si128(_mm_srli_epi16(pixels, 2), lanes.channel), lanes.g);
    const __m128i b = mix(_mm_and_si128(_mm_slli_epi16(pixels, 3), lanes.channel), lanes.b);
    __m128i out = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 10), _mm_slli_epi16(g, 5)), b);
    const __m128i is_full = _mm_cmpeq_epi16(alpha, lanes.full);
    out = _mm_or_si128(_mm_and_si128(is_full, lanes.solid), _mm_andnot_si128(is_full, out));
    if (kSkipZeros) {
      const __m128i is_none = _mm_cmpeq_epi16(cover, zero);
      out = _mm_or_si128(_mm_and_si128(is_none, pixels), _mm_andnot_si128(is_none, out));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), out);
  }
#endif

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
