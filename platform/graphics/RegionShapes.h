#pragma once
// Internal to the drawing stand-in: pixel tests on region shapes, shared by
// the regions and the clips made from them.
#include <vector>

#include "platform/graphics/ObjectTable.h"

namespace gdi::detail {

bool ShapeHolds(const RegionShape& shape, int32_t x, int32_t y);
bool RegionHolds(const std::vector<RegionShape>& shapes, int32_t x, int32_t y);
RECT RegionBounds(const std::vector<RegionShape>& shapes);

}  // namespace gdi::detail
