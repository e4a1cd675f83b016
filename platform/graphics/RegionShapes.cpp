#include "platform/graphics/RegionShapes.h"

#include <algorithm>

namespace gdi::detail {

namespace {

// Winding number of the polygon about (px, py); the crossing count's parity
// when alternate.
bool PolygonHolds(const std::vector<POINT>& points, bool is_winding, double px, double py) {
  int winding = 0;
  int crossings = 0;
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    const POINT& a = points[i];
    const POINT& b = points[(i + 1) % n];
    const bool is_upward = a.y <= py && b.y > py;
    const bool is_downward = b.y <= py && a.y > py;
    if (!is_upward && !is_downward) continue;
    const double x_at = a.x + (py - a.y) * (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y);
    if (x_at <= px) continue;
    ++crossings;
    winding += is_upward ? 1 : -1;
  }
  return is_winding ? winding != 0 : (crossings & 1) != 0;
}

bool BaseHolds(const RegionShape& shape, int32_t x, int32_t y) {
  const RECT& box = shape.box;
  if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return false;
  if (!shape.polygon.empty()) return PolygonHolds(shape.polygon, shape.is_winding, x + 0.5, y + 0.5);
  if (!shape.is_ellipse) return true;
  // In doubles: the box spans up to 2^32 pixels.
  const double rx = (static_cast<double>(box.right) - box.left) / 2;
  const double ry = (static_cast<double>(box.bottom) - box.top) / 2;
  const double dx = (x + 0.5 - box.left - rx) / rx;
  const double dy = (y + 0.5 - box.top - ry) / ry;
  return dx * dx + dy * dy <= 1.0;
}

}  // namespace

bool ShapeHolds(const RegionShape& shape, int32_t x, int32_t y) {
  if (!BaseHolds(shape, x, y)) return false;
  return std::none_of(shape.cut_outs.begin(), shape.cut_outs.end(),
                      [&](const RegionShape& cut) { return BaseHolds(cut, x, y); });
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
