#pragma once
#include "platform/graphics/GdiTypes.h"

// The logical-to-pixel mapping of a device context:
//   pixel = (logical - window origin) * viewport extent / window extent + viewport origin
// rounded to the nearest pixel, halves upward. In MM_TEXT both extents are
// 1 x 1, so only the origins shift.
namespace gdi {

struct Mapping {
  int mode = MM_TEXT;
  POINT window_org{};
  SIZE window_ext{1, 1};
  POINT viewport_org{};
  SIZE viewport_ext{1, 1};

  POINT ToDevice(POINT logical) const;
  POINT ToLogical(POINT device) const;
};

// (value - from_origin) * to_extent / from_extent + to_origin, rounded to the
// nearest integer with halves upward, exact for every 32-bit input and
// clamped to the 32-bit range. from_extent is never 0 (the setters refuse it).
int32_t MapCoordinate(int32_t value, int32_t from_origin, int32_t from_extent, int32_t to_origin, int32_t to_extent);

}  // namespace gdi
