/*
 * Copies a rectangle of a 32-bit image, stretched by taking one source pixel per destination
 * pixel, onto a device context's target, and sets the clip that the copy obeys. SelectClipRgn puts
 * a region's shapes into the context, and StretchDIBits copies them out with the target under the
 * object table's lock, then draws row by row from its own copies. A target with a recorder also
 * gets a record of the call with the box of pixels written.
 */
#include "platform/graphics/StretchBlit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/graphics/CallRecorder.h"
#include "platform/graphics/ObjectTable.h"
#include "platform/graphics/Region.h"
#include "platform/graphics/RegionShapes.h"
#include "platform/graphics/Rgb555.h"

namespace gdi {

using detail::DeviceContextObject;
using detail::DrawTarget;
using detail::ObjectTable;
using detail::RegionObject;
using detail::RegionShape;

int SelectClipRgn(HDC dc, HRGN region) {
  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  DeviceContextObject* context = table.Find<DeviceContextObject>(dc.value);
  if (context == nullptr) return ERROR;
  // A zero handle lifts the clip. That differs from a clip with no shapes, where has_clip stays
  // true and StretchDIBits writes no pixel.
  if (region.value == 0) {
    context->has_clip = false;
    context->clip_shapes.clear();
    return NULLREGION;
  }
  const RegionObject* found = table.Find<RegionObject>(region.value);
  if (found == nullptr) return ERROR;
  context->clip_shapes = found->shapes;
  context->has_clip = true;
  return found->shapes.size() == 1 && found->shapes[0].polygon.empty() && !found->shapes[0].is_ellipse &&
                 found->shapes[0].cut_outs.empty()
             ? SIMPLEREGION
             : COMPLEXREGION;
}

int StretchDIBits(HDC dc, int32_t x_dest, int32_t y_dest, int32_t dest_width, int32_t dest_height, int32_t x_src,
                  int32_t y_src, int32_t src_width, int32_t src_height, const void* bits, const BITMAPINFO* info,
                  uint32_t usage, uint32_t rop) {
  if (bits == nullptr || info == nullptr || usage != DIB_RGB_COLORS || (rop != SRCCOPY && rop != SRCPAINT)) return 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // INT32_MIN is refused because negating it for image_height below would overflow.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biBitCount != 32 || h.biCompression != BI_RGB || h.biWidth <= 0 ||
      h.biHeight == 0 || h.biHeight == INT32_MIN)
    return 0;
  const int32_t image_height = h.biHeight > 0 ? h.biHeight : -h.biHeight;
  // Compared by subtraction, since x_src + src_width could overflow; with biWidth 100 and
  // src_width 40, x_src may be at most 60.
  if (src_width <= 0 || src_height <= 0 || x_src < 0 || y_src < 0 || x_src > h.biWidth - src_width ||
      y_src > image_height - src_height)
    return 0;

  DrawTarget target;
  bool has_clip = false;
  std::vector<RegionShape> clip;
  {
    ObjectTable& table = ObjectTable::Instance();
    auto lock = table.Lock();
    if (!table.DrawTargetOf(dc.value, &target)) return 0;
    const DeviceContextObject* context = table.Find<DeviceContextObject>(dc.value);
    has_clip = context->has_clip;
    clip = context->clip_shapes;
  }
  POINT a = target.mapping.ToDevice({x_dest, y_dest});
  POINT b = target.mapping.ToDevice({x_dest + dest_width, y_dest + dest_height});
  // A mirrored destination is drawn unmirrored: the displays never flip.
  if (a.x > b.x) std::swap(a.x, b.x);
  if (a.y > b.y) std::swap(a.y, b.y);
  // Kept in 64 bits and unclipped: the scale comes from the whole destination even when part of it
  // lies off the target. A zero span leaves left >= right or top >= bottom, so can_draw is false
  // and nothing divides by it.
  const int64_t span_x = int64_t{b.x} - a.x;
  const int64_t span_y = int64_t{b.y} - a.y;
  const int32_t left = std::max(a.x, 0), right = std::min(b.x, target.width);
  const int32_t top = std::max(a.y, 0), bottom = std::min(b.y, target.height);

  RECT written{};
  const bool can_draw = target.pixels != nullptr && (target.bits_per_pixel == 16 || target.bits_per_pixel == 24) &&
                        left < right && top < bottom;
  if (can_draw) {
    const uint8_t* source = static_cast<const uint8_t*>(bits);
    const size_t source_stride = static_cast<size_t>(h.biWidth) * 4;
    // Each destination column's source pixel, the same on every row.
    std::vector<size_t> source_offsets(static_cast<size_t>(right - left));
    // Rounds down, so the index stays below x_src + src_width. With x_src 10, src_width 4 and
    // span_x 8, the sixth column gives 10 + 5 * 4 / 8 = 12, byte offset 48.
    for (int32_t x = left; x < right; ++x)
      source_offsets[static_cast<size_t>(x - left)] =
          static_cast<size_t>(x_src + (int64_t{x} - a.x) * src_width / span_x) * 4;
    // Without a clip this stays all ones; with one it is rebuilt for each row as the union of the
    // shapes' spans.
    std::vector<uint8_t> inside(static_cast<size_t>(target.width), 1);
    std::vector<detail::PixelSpan> spans;
    // Starts inside out, so the first row written sets it and a box still inside out means no
    // pixel was written.
    RECT box{right, bottom, left, top};
    for (int32_t y = top; y < bottom; ++y) {
      if (has_clip) {
        std::fill(inside.begin(), inside.end(), uint8_t{0});
        spans.clear();
        for (const RegionShape& shape : clip) detail::ShapeRowSpans(shape, y, target.width, spans);
        for (const detail::PixelSpan& s : spans) std::fill(inside.begin() + s.first, inside.begin() + s.last, uint8_t{1});
      }
      // Row of the source rectangle from its top as shown.
      const int64_t row_in_rect = (int64_t{y} - a.y) * src_height / span_y;
      // A positive biHeight stores the bottom row first, and y_src then counts from the bottom:
      // with y_src 2 and src_height 3, the rows shown from the top are 4, 3, 2 in memory, against
      // 2, 3, 4 for a negative height.
      const int64_t memory_row = h.biHeight > 0 ? int64_t{y_src} + src_height - 1 - row_in_rect
                                                : int64_t{y_src} + row_in_rect;
      const uint8_t* source_row = source + static_cast<size_t>(memory_row) * source_stride;
      const int32_t target_row = target.is_top_down ? y : target.height - 1 - y;
      uint8_t* out = target.pixels + static_cast<size_t>(target_row) * static_cast<size_t>(target.stride);
      int32_t first = right, last = left - 1;  // the row's pixels written
      for (int32_t x = left; x < right; ++x) {
        if (!inside[static_cast<size_t>(x)]) continue;
        const uint8_t* p = source_row + source_offsets[static_cast<size_t>(x - left)];  // blue, green, red, unused
        if (target.bits_per_pixel == 16) {
          uint16_t pixel = ToRgb555(RGB(p[2], p[1], p[0]));
          uint16_t* d = reinterpret_cast<uint16_t*>(out) + x;
          // The OR is done on packed pixels, after the source is reduced to five bits a channel.
          if (rop == SRCPAINT) pixel = static_cast<uint16_t>(pixel | *d);
          *d = pixel;
        } else {
          uint8_t* d = out + static_cast<size_t>(x) * 3;
          for (int i = 0; i < 3; ++i) d[i] = rop == SRCPAINT ? static_cast<uint8_t>(d[i] | p[i]) : p[i];
        }
        first = std::min(first, x);
        last = x;
      }
      if (first <= last)
        box = {std::min(box.left, first), std::min(box.top, y), std::max(box.right, last + 1), std::max(box.bottom, y + 1)};
    }
    if (box.left < box.right) written = box;
  }
  // Recorded even when nothing was drawn, with the caller's coordinates from before the mapping;
  // written is then an empty rectangle.
  if (target.recorder != nullptr) {
    CallRecord& record = detail::AppendGdiRecord(
        target, "StretchDIBits",
        {double(x_dest), double(y_dest), double(dest_width), double(dest_height), double(x_src), double(y_src),
         double(src_width), double(src_height), double(rop)});
    record.is_clipped = has_clip;
    if (has_clip) record.clip_bounds = detail::RegionBounds(clip);
    record.bounds = written;
  }
  // The full source height, however much was clipped away; 0 is kept for refused calls.
  return src_height;
}

}  // namespace gdi
