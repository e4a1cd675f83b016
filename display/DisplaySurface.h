#pragma once
// The off-screen picture of one glass display: a 16-bit top-down DIB section
// selected into a memory device context that maps the renderer's logical
// coordinates onto the pixels of the host element that shows it.
//
// Hand-off between the render thread and the host's thread, per surface:
// the render callback draws only while shown is 1 and ready is 0, then sets
// ready; the host's pre-draw copies only while ready is 1 and shown is 0,
// then clears ready and sets shown. So the two never touch the pixels at the
// same time. The three bytes are read and written as sequentially consistent
// atomics (the pixels are complete before ready is set, the copy before shown).
#include <cstdint>

#include "display/DisplayGraphics.h"
#include "platform/graphics/GdiTypes.h"

namespace gauge {
struct ElementHeader;
}  // namespace gauge

// Which display variant a renderer draws: the popups always pass kPopupWindow.
inline constexpr uint8_t kDisplayVariantVirtualCockpit = 0;
inline constexpr uint8_t kDisplayVariantPanel2D = 1;
inline constexpr uint8_t kDisplayVariantPopupWindow = 2;

struct DisplaySurface {
  uint8_t valid;  // 1 from the end of creation until freeing starts
  uint8_t ready;  // a drawn picture waits for the host's thread
  uint8_t shown;  // the host's thread ran its pre-draw since the last drawing
  gdi::HBITMAP bitmap;
  gdi::HDC memory_dc;
  uint16_t* pixels;          // first pixel of the top row
  int32_t image_bytes;       // row_stride_bytes x pixel_height: the whole DIB
  int32_t row_stride_bytes;  // rows start on 4-byte boundaries (odd widths carry a pad pixel)
  int32_t pixel_width, pixel_height;
  int32_t logical_width, logical_height;
  DisplayGraphics* graphics;      // owned; null without the drawing object
  int32_t layer_record;           // -1: straight into the element image; n: layer record n
  gauge::ElementHeader* element;  // the receiving element (popups only)
  uint16_t* background;           // owned copy of the element pixels as loaded (popups only)
};

// A display renderer: draws when due and returns true when it drew.
using DisplayRenderer = bool (*)(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t variant);
