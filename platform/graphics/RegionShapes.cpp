#include "platform/graphics/RegionShapes.h"

#include <algorithm>

namespace gdi::detail {

bool ShapeHolds(const RegionShape& shape, int32_t x, int32_t y) {
  const RECT& box = shape.box;
  if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return false;
  if (!shape.is_ellipse) return true;
  // In doubles: the box spans up to 2^32 pixels.
  const double rx = (static_cast<double>(box.right) - box.left) / 2;
  const double ry = (static_cast<double>(box.bottom) - box.top) / 2;
  const double dx = (x + 0.5 - box.left - rx) / rx;
  const double dy = (y + 0.5 - box.top - ry) / ry;
  return dx * dx + dy * dy <= 1.0;
}

bool RegionHolds(const std::vector<RegionShape>& shapes, int32_t x, int32_t y) {
  return std::any_of(shapes.begin(), shapes.end(), [&](const RegionShape& s) { return ShapeHolds(s, x, y); });
}

RECT RegionBounds(const std::vector<RegionShape>& shapes) {
  if (shapes.empty()) return RECT{};
  RECT bounds = shapes[0].box;
  for (const RegionShape& shape : shapes) {
    bounds.left = std::min(bounds.left, shape.box.left);
    bounds.top = std::min(bounds.top, shape.box.top);
    bounds.right = std::max(bounds.right, shape.box.right);
    bounds.bottom = std::max(bounds.bottom, shape.box.bottom);
  }
  return bounds;
}

}  // namespace gdi::detail
