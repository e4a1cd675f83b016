#pragma once
#include "platform/graphics/GdiTypes.h"

// GDI regions, in device pixels (not mapped through the context), as the
// display clips are built: the callers scale logical corners to pixels
// themselves, multiplying before dividing. Freed by DeleteObject.
namespace gdi {

// What CombineRgn and the creators report.
inline constexpr int ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;

// Pixels left <= x < right, top <= y < bottom; corners given the wrong way
// round are put right. Null when the object table is full.
HRGN CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
// The pixels whose centres lie in the ellipse inscribed in the box.
HRGN CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);

inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;
// The pixels whose centres lie inside the closed polygon by the fill rule;
// an empty region for fewer than 3 points or another fill mode.
HRGN CreatePolygonRgn(const POINT* points, int count, int fill_mode);
// destination = first OR second (RGN_OR), first minus second (RGN_DIFF), or
// a copy of first (RGN_COPY); destination may be one of the sources. ERROR,
// with nothing changed, for a stale handle, another mode, or a difference
// whose second region has itself been cut; else the kind of the result.
int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode);
// True when pixel (x, y) is in the region.
bool PtInRegion(HRGN region, int32_t x, int32_t y);
// The smallest rectangle holding the region's shapes before their cut-outs
// (all 0 for an empty one); the kind of region, or ERROR.
int GetRgnBox(HRGN region, RECT* box);

}  // namespace gdi
