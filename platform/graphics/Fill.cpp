#include "platform/graphics/Fill.h"

#include <algorithm>
#include <utility>

#include "platform/graphics/AggCanvas.h"
#include "platform/graphics/CallRecorder.h"
#include "platform/graphics/ObjectTable.h"

namespace gdi {

namespace detail {

CallRecord& AppendGdiRecord(const DrawTarget& target, const char* operation, std::vector<double> arguments) {
  CallRecord& record = target.recorder->records.emplace_back();
  record.operation = operation;
  record.arguments = std::move(arguments);
  const Mapping& m = target.mapping;
  const double sx = static_cast<double>(m.viewport_ext.cx) / m.window_ext.cx;
  const double sy = static_cast<double>(m.viewport_ext.cy) / m.window_ext.cy;
  const double mapping[6] = {sx, 0, 0, sy, m.viewport_org.x - m.window_org.x * sx, m.viewport_org.y - m.window_org.y * sy};
  std::copy(mapping, mapping + 6, record.mapping);
  return record;
}

}  // namespace detail

using detail::AppendGdiRecord;
using detail::BrushObject;
using detail::DrawTarget;
using detail::ObjectTable;

namespace {

// The part of a pixel rectangle inside the bitmap; all 0 when none is.
RECT InsideBitmap(const DrawTarget& target, POINT top_left, POINT bottom_right) {
  if (target.pixels == nullptr) return RECT{};
  const RECT inside{std::max(top_left.x, 0), std::max(top_left.y, 0), std::min(bottom_right.x, target.width),
                    std::min(bottom_right.y, target.height)};
  return inside.left < inside.right && inside.top < inside.bottom ? inside : RECT{};
}

}  // namespace

bool FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (rect == nullptr) return false;
  DrawTarget target;
  COLORREF colour = 0;
  {
    ObjectTable& table = ObjectTable::Instance();
    auto lock = table.Lock();
    const BrushObject* found = table.Find<BrushObject>(brush.value);
    if (found == nullptr || !table.DrawTargetOf(dc.value, &target)) return false;
    if (found->is_hollow) return true;
    colour = found->colour;
  }
  POINT top_left = target.mapping.ToDevice({rect->left, rect->top});
  POINT bottom_right = target.mapping.ToDevice({rect->right, rect->bottom});
  // A mapping with a negative extent, or a rectangle given backwards, turns
  // the corners round; the filled area is the same either way.
  if (top_left.x > bottom_right.x) std::swap(top_left.x, bottom_right.x);
  if (top_left.y > bottom_right.y) std::swap(top_left.y, bottom_right.y);
  if (target.recorder != nullptr) {
    CallRecord& record = AppendGdiRecord(target, "FillRect", {double(rect->left), double(rect->top),
                                                              double(rect->right), double(rect->bottom)});
    record.has_brush = true;
    record.brush_colour = colour;
    record.bounds = InsideBitmap(target, top_left, bottom_right);
  }
  if (top_left.x == bottom_right.x || top_left.y == bottom_right.y) return true;
  DrawInto(target, [&](auto& renderer) {
    // copy_bar takes inclusive corners and clips to the bitmap.
    renderer.copy_bar(top_left.x, top_left.y, bottom_right.x - 1, bottom_right.y - 1, detail::ToAggColour(colour));
  });
  return true;
}

bool ClearBitmap(HDC dc, COLORREF colour) {
  DrawTarget target;
  {
    ObjectTable& table = ObjectTable::Instance();
    auto lock = table.Lock();
    if (!table.DrawTargetOf(dc.value, &target)) return false;
  }
  if (target.recorder != nullptr) {
    CallRecord& record = AppendGdiRecord(target, "ClearBitmap", {double(colour)});
    record.bounds = InsideBitmap(target, {0, 0}, {target.width, target.height});
  }
  DrawInto(target, [&](auto& renderer) { renderer.clear(detail::ToAggColour(colour)); });
  return true;
}

}  // namespace gdi
