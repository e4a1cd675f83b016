#pragma once
// Internal to the drawing stand-in: pixel tests on region shapes, shared by
// the regions and the clips made from them.
#include <vector>

#include "platform/graphics/ObjectTable.h"

namespace gdi::detail {

bool ShapeHolds(const RegionShape& shape, int32_t x, int32_t y);
// The pixels [first, last) of row y inside the shape with x in [0, width),
// cut-outs taken away, as ShapeHolds decides them; appended to spans.
struct PixelSpan {
  int32_t first;
  int32_t last;
};
void ShapeRowSpans(const RegionShape& shape, int32_t y, int32_t width, std::vector<PixelSpan>& spans);
bool RegionHolds(const std::vector<RegionShape>& shapes, int32_t x, int32_t y);
RECT RegionBounds(const std::vector<RegionShape>& shapes);

}  // namespace gdi::detail
