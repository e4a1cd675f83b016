#include "platform/graphics/Region.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/graphics/ObjectTable.h"
#include "platform/graphics/RegionShapes.h"

namespace gdi {

using detail::ObjectTable;
using detail::RegionObject;
using detail::RegionShape;

namespace {

HRGN AddRegion(bool is_ellipse, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  auto region = std::make_unique<RegionObject>();
  RegionShape shape;
  shape.is_ellipse = is_ellipse;
  shape.box = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  if (shape.box.left != shape.box.right && shape.box.top != shape.box.bottom) region->shapes.push_back(shape);
  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  return HRGN{{table.Add(std::move(region))}};
}

int KindOf(const RegionObject& region) {
  if (region.shapes.empty()) return NULLREGION;
  const RegionShape& first = region.shapes[0];
  const bool is_rectangle = !first.is_ellipse && first.polygon.empty() && first.cut_outs.empty();
  return region.shapes.size() == 1 && is_rectangle ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

HRGN CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return AddRegion(false, left, top, right, bottom);
}

HRGN CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return AddRegion(true, left, top, right, bottom);
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fill_mode) {
  auto region = std::make_unique<RegionObject>();
  if (points != nullptr && count >= 3 && (fill_mode == ALTERNATE || fill_mode == WINDING)) {
    RegionShape shape;
    shape.polygon.assign(points, points + count);
    shape.is_winding = fill_mode == WINDING;
    shape.box = RECT{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const POINT& p : shape.polygon) {
      shape.box.left = std::min(shape.box.left, p.x);
      shape.box.top = std::min(shape.box.top, p.y);
      shape.box.right = std::max(shape.box.right, p.x);
      shape.box.bottom = std::max(shape.box.bottom, p.y);
    }
    if (shape.box.left != shape.box.right && shape.box.top != shape.box.bottom) region->shapes.push_back(shape);
  }
  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  return HRGN{{table.Add(std::move(region))}};
}

int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode) {
  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  RegionObject* out = table.Find<RegionObject>(destination.value);
  const RegionObject* a = table.Find<RegionObject>(first.value);
  if (out == nullptr || a == nullptr) return ERROR;
  std::vector<RegionShape> shapes = a->shapes;
  if (mode == RGN_OR) {
    const RegionObject* b = table.Find<RegionObject>(second.value);
    if (b == nullptr) return ERROR;
    shapes.insert(shapes.end(), b->shapes.begin(), b->shapes.end());
  } else if (mode == RGN_DIFF) {
    const RegionObject* b = table.Find<RegionObject>(second.value);
    if (b == nullptr) return ERROR;
    for (const RegionShape& cut : b->shapes)
      if (!cut.cut_outs.empty()) return ERROR;
    for (RegionShape& shape : shapes) shape.cut_outs.insert(shape.cut_outs.end(), b->shapes.begin(), b->shapes.end());
  } else if (mode != RGN_COPY) {
    return ERROR;
  }
  out->shapes = std::move(shapes);
  return KindOf(*out);
}

bool PtInRegion(HRGN region, int32_t x, int32_t y) {
  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  const RegionObject* found = table.Find<RegionObject>(region.value);
  return found != nullptr && detail::RegionHolds(found->shapes, x, y);
}

int GetRgnBox(HRGN region, RECT* box) {
  if (box == nullptr) return ERROR;
  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  const RegionObject* found = table.Find<RegionObject>(region.value);
  if (found == nullptr) return ERROR;
  *box = detail::RegionBounds(found->shapes);
  return KindOf(*found);
}

}  // namespace gdi
