#pragma once
#include "platform/graphics/GdiTypes.h"

// Solid brushes and the stock brushes.
namespace gdi {

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;  // paints nothing

// Null when the object table is full.
HBRUSH CreateSolidBrush(COLORREF colour);
// A stock object: never freed, DeleteObject on it does nothing. Null for an
// unknown index.
HGDIOBJ GetStockObject(int index);

}  // namespace gdi
