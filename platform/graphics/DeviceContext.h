#pragma once
#include "platform/graphics/GdiTypes.h"

// Memory device contexts: the bitmap and brush selected into them, and the
// modes and mapping the display surfaces set.
namespace gdi {

// A memory context compatible with the given one; null means the screen. It
// starts with the stock 1 x 1 bitmap, into which nothing is drawn, the white
// stock brush, opaque background, BLACKONWHITE stretching and MM_TEXT.
// Null when the given context is not valid or the object table is full.
HDC CreateCompatibleDC(HDC dc);
// Frees the context. The objects selected into it are not freed, only
// released, so they can then be deleted.
bool DeleteDC(HDC dc);

// Selects a bitmap, brush or font and returns the object it replaces; null (and no
// change) when either handle is not valid or the bitmap is selected into
// another context.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// The selected object of the given type (OBJ_BITMAP, OBJ_BRUSH or OBJ_FONT).
HGDIOBJ GetCurrentObject(HDC dc, uint32_t object_type);

// Each setter returns the previous mode, or 0 (and no change) for an invalid
// context or mode.
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
// MM_TEXT or MM_ANISOTROPIC. Returning to MM_TEXT sets both extents to 1 x 1;
// entering MM_ANISOTROPIC keeps the extents there are.
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);

// The extents are refused (false) when a component is 0, and ignored (true)
// in MM_TEXT, as on the platform. previous, when given, receives the old value.
bool SetWindowExtEx(HDC dc, int32_t cx, int32_t cy, SIZE* previous);
bool SetViewportExtEx(HDC dc, int32_t cx, int32_t cy, SIZE* previous);
bool SetWindowOrgEx(HDC dc, int32_t x, int32_t y, POINT* previous);
bool SetViewportOrgEx(HDC dc, int32_t x, int32_t y, POINT* previous);
bool GetWindowExtEx(HDC dc, SIZE* out);
bool GetViewportExtEx(HDC dc, SIZE* out);

// Converts count points in place between logical units and pixels, rounding
// to the nearest pixel (halves upward).
bool LPtoDP(HDC dc, POINT* points, int count);
bool DPtoLP(HDC dc, POINT* points, int count);

}  // namespace gdi
