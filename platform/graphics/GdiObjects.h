#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

// Operations on every drawing object, and what tests look at.
namespace gdi {

// Frees a bitmap, brush or region. False for a null, stale or unknown handle and for
// an object still selected into a device context (select the previous object
// back first). A stock object is left alone and gives true.
bool DeleteObject(HGDIOBJ object);

// OBJ_BITMAP, OBJ_BRUSH, OBJ_MEMDC, ...; 0 for a null or stale handle.
uint32_t GetObjectType(HGDIOBJ object);
uint32_t GetObjectType(HDC dc);

// Device contexts, drawing objects and GDI+ objects alive now, stock
// objects not counted:
// a test compares it before and after to find leaks.
size_t LiveObjectCount();

}  // namespace gdi
