#include "platform/graphics/RegionShapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

// The runs of row y inside the shape's base (no cut-outs), clipped to
// [0, width). Each run's ends are computed and then settled against
// BaseHolds, so rounding never makes them differ from the pixel test.
void BaseRowSpans(const RegionShape& shape, int32_t y, int32_t width, std::vector<PixelSpan>& spans) {
  const RECT& box = shape.box;
  if (y < box.top || y >= box.bottom) return;
  const int32_t left = std::max(box.left, 0);
  const int32_t right = std::min(box.right, width);
  if (left >= right) return;
  auto settle = [&](double from, double to) {
    // from, to: the run's first and last pixel as reals.
    int32_t a = static_cast<int32_t>(std::clamp(std::ceil(from), static_cast<double>(left), static_cast<double>(right)));
    int32_t b = static_cast<int32_t>(std::clamp(std::floor(to), static_cast<double>(left) - 1, static_cast<double>(right) - 1));
    while (a > left && BaseHolds(shape, a - 1, y)) --a;
    while (a <= b && !BaseHolds(shape, a, y)) ++a;
    while (b + 1 < right && BaseHolds(shape, b + 1, y)) ++b;
    while (b >= a && !BaseHolds(shape, b, y)) --b;
    if (a <= b) spans.push_back({a, b + 1});
  };
  if (!shape.polygon.empty()) {
    // Crossings of the row's centre line, then the winding or parity of the
    // runs between them, counted from the right as PolygonHolds counts.
    const double py = y + 0.5;
    // A clip is drawn through row by row: the buffer keeps its room.
    thread_local std::vector<std::pair<double, int>> crossings;
    crossings.clear();
    const size_t n = shape.polygon.size();
    for (size_t i = 0; i < n; ++i) {
      const POINT& p = shape.polygon[i];
      const POINT& q = shape.polygon[(i + 1) % n];
      const bool is_upward = p.y <= py && q.y > py;
      const bool is_downward = q.y <= py && p.y > py;
      if (!is_upward && !is_downward) continue;
      crossings.push_back({p.x + (py - p.y) * (static_cast<double>(q.x) - p.x) / (static_cast<double>(q.y) - p.y),
                           is_upward ? 1 : -1});
    }
    std::sort(crossings.begin(), crossings.end());
    int winding = 0;
    int count = 0;
    for (const auto& c : crossings) {
      winding += c.second;
      ++count;
    }
    // Left of every crossing all of them count; passing one drops it.
    for (size_t k = 0; k + 1 < crossings.size(); ++k) {
      winding -= crossings[k].second;
      --count;
      const bool is_inside = shape.is_winding ? winding != 0 : (count & 1) != 0;
      if (is_inside) settle(crossings[k].first - 0.5, crossings[k + 1].first - 0.5);
    }
    return;
  }
  if (!shape.is_ellipse) {
    spans.push_back({left, right});
    return;
  }
  const double rx = (static_cast<double>(box.right) - box.left) / 2;
  const double ry = (static_cast<double>(box.bottom) - box.top) / 2;
  const double dy = (y + 0.5 - box.top - ry) / ry;
  if (dy * dy > 1.0) return;
  const double half = rx * std::sqrt(1.0 - dy * dy);
  const double centre = box.left + rx - 0.5;
  settle(centre - half, centre + half);
}

}  // namespace

void ShapeRowSpans(const RegionShape& shape, int32_t y, int32_t width, std::vector<PixelSpan>& spans) {
  // A clip is drawn through row by row, mostly a shape without cut-outs.
  if (shape.cut_outs.empty()) {
    BaseRowSpans(shape, y, width, spans);
    return;
  }
  std::vector<PixelSpan> runs;
  BaseRowSpans(shape, y, width, runs);
  for (const RegionShape& cut : shape.cut_outs) {
    std::vector<PixelSpan> holes;
    BaseRowSpans(cut, y, width, holes);
    for (const PixelSpan& hole : holes) {
      std::vector<PixelSpan> kept;
      for (const PixelSpan& run : runs) {
        if (hole.last <= run.first || hole.first >= run.last) {
          kept.push_back(run);
          continue;
        }
        if (run.first < hole.first) kept.push_back({run.first, hole.first});
        if (hole.last < run.last) kept.push_back({hole.last, run.last});
      }
      runs = std::move(kept);
    }
  }
  spans.insert(spans.end(), runs.begin(), runs.end());
}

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
