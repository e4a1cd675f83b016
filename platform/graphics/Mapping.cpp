#include "platform/graphics/Mapping.h"

#include <cstdint>
#include <limits>

namespace gdi {
namespace {

// 128-bit intermediates: a 33-bit coordinate difference times a 32-bit
// extent does not fit in 64 bits at the extremes.
using Wide = __int128;

Wide FloorDivide(Wide numerator, Wide denominator) {
  Wide quotient = numerator / denominator;
  if (numerator % denominator != 0 && ((numerator < 0) != (denominator < 0))) --quotient;
  return quotient;
}

}  // namespace

int32_t MapCoordinate(int32_t value, int32_t from_origin, int32_t from_extent, int32_t to_origin, int32_t to_extent) {
  if (from_extent == 0) return to_origin;
  Wide numerator = (Wide{value} - from_origin) * to_extent;
  Wide denominator = from_extent;
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  // floor(n / d + 1/2) = floor((2n + d) / 2d)
  const Wide mapped = FloorDivide(2 * numerator + denominator, 2 * denominator) + to_origin;
  constexpr Wide kLowest = std::numeric_limits<int32_t>::min();
  constexpr Wide kHighest = std::numeric_limits<int32_t>::max();
  if (mapped < kLowest) return std::numeric_limits<int32_t>::min();
  if (mapped > kHighest) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(mapped);
}

POINT Mapping::ToDevice(POINT logical) const {
  return {MapCoordinate(logical.x, window_org.x, window_ext.cx, viewport_org.x, viewport_ext.cx),
          MapCoordinate(logical.y, window_org.y, window_ext.cy, viewport_org.y, viewport_ext.cy)};
}

POINT Mapping::ToLogical(POINT device) const {
  return {MapCoordinate(device.x, viewport_org.x, viewport_ext.cx, window_org.x, window_ext.cx),
          MapCoordinate(device.y, viewport_org.y, viewport_ext.cy, window_org.y, window_ext.cy)};
}

}  // namespace gdi
