#include "platform/graphics/Fill.h"

#include <algorithm>
#include <utility>

#include "platform/graphics/AggCanvas.h"
#include "platform/graphics/ObjectTable.h"

namespace gdi {

using detail::BrushObject;
using detail::DrawTarget;
using detail::ObjectTable;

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
  DrawInto(target, [&](auto& renderer) { renderer.clear(detail::ToAggColour(colour)); });
  return true;
}

}  // namespace gdi
