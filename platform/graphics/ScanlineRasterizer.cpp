#include "platform/graphics/ScanlineRasterizer.h"

#include <algorithm>

namespace gdi::detail {

void qsort_cells(RasterCell** start, unsigned count) {
  std::sort(start, start + count, [](const RasterCell* a, const RasterCell* b) { return a->x < b->x; });
}

}  // namespace gdi::detail
