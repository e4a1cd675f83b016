#pragma once
// Internal to the drawing stand-in, and included by its drawing sources only:
// AGG is heavy, and no public header of the stand-in pulls it in.
#include <agg_color_rgba.h>
#include <agg_pixfmt_rgb.h>
#include <agg_pixfmt_rgb_packed.h>
#include <agg_renderer_base.h>
#include <agg_rendering_buffer.h>

#include "platform/graphics/GdiTypes.h"
#include "platform/graphics/ObjectTable.h"

namespace gdi::detail {

// RGB555 as the platform writes it: AGG's own 555 blender sets bit 15 on
// every pixel it touches, the platform's 16-bit bitmaps keep it clear.
struct Rgb555Blender {
  using color_type = agg::rgba8;
  using value_type = color_type::value_type;
  using calc_type = color_type::calc_type;
  using pixel_type = agg::int16u;

  static AGG_INLINE void blend_pix(pixel_type* p, unsigned cr, unsigned cg, unsigned cb, unsigned alpha, unsigned) {
    const pixel_type rgb = *p;
    const calc_type r = (rgb >> 7) & 0xF8;
    const calc_type g = (rgb >> 2) & 0xF8;
    const calc_type b = (rgb << 3) & 0xF8;
    *p = static_cast<pixel_type>(((((cr - r) * alpha + (r << 8)) >> 1) & 0x7C00) |
                                 ((((cg - g) * alpha + (g << 8)) >> 6) & 0x03E0) |
                                 ((((cb - b) * alpha + (b << 8)) >> 11) & 0x001F));
  }

  static AGG_INLINE pixel_type make_pix(unsigned r, unsigned g, unsigned b) {
    return static_cast<pixel_type>(((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3));
  }

  static AGG_INLINE color_type make_color(pixel_type p) {
    return color_type((p >> 7) & 0xF8, (p >> 2) & 0xF8, (p << 3) & 0xF8);
  }
};

using PixfmtRgb555 = agg::pixfmt_alpha_blend_rgb_packed<Rgb555Blender, agg::rendering_buffer>;
using PixfmtBgr24 = agg::pixfmt_bgr24;

inline agg::rgba8 ToAggColour(COLORREF colour) {
  return agg::rgba8(GetRValue(colour), GetGValue(colour), GetBValue(colour), 255);
}

// Calls draw(renderer) with an AGG base renderer over the target's pixels,
// row 0 being the top row whichever way the rows lie in memory. Returns false
// (without calling draw) when the target has no pixels, as the stock bitmap.
template <class Draw>
bool DrawInto(const DrawTarget& target, Draw&& draw) {
  if (target.pixels == nullptr || target.width <= 0 || target.height <= 0) return false;
  agg::rendering_buffer buffer(target.pixels, static_cast<unsigned>(target.width),
                               static_cast<unsigned>(target.height),
                               target.is_top_down ? target.stride : -target.stride);
  switch (target.bits_per_pixel) {
    case 16: {
      PixfmtRgb555 format(buffer);
      agg::renderer_base<PixfmtRgb555> renderer(format);
      draw(renderer);
      return true;
    }
    case 24: {
      PixfmtBgr24 format(buffer);
      agg::renderer_base<PixfmtBgr24> renderer(format);
      draw(renderer);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace gdi::detail
