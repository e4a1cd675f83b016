#pragma once
#include "platform/graphics/GdiTypes.h"

// Solid fills into the bitmap selected into a context.
namespace gdi {

// Fills the rectangle, given in logical units, with the brush: the corners are
// mapped to pixels, the pixels from left/top up to but not including
// right/bottom are painted, clipped to the bitmap. A rectangle given the
// wrong way round is filled as the right way round. False for an invalid
// context or brush; a hollow brush or an empty rectangle paints nothing.
bool FillRect(HDC dc, const RECT* rect, HBRUSH brush);

// Sets every pixel of the selected bitmap to the colour, whatever the mapping
// (the row padding is left as it is). False for an invalid context.
bool ClearBitmap(HDC dc, COLORREF colour);

}  // namespace gdi
