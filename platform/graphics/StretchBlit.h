#pragma once
#include <cstdint>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GdiTypes.h"

// Image transfers from a caller's pixel array into the bitmap of a context,
// and the context's clip region that they keep to.
namespace gdi {

inline constexpr uint32_t SRCCOPY = 0x00CC0020;   // destination = source
inline constexpr uint32_t SRCPAINT = 0x00EE0086;  // destination = destination OR source

// Replaces the context's clip with a copy of the region (device pixels);
// a null region removes the clip. SIMPLEREGION or COMPLEXREGION as the
// region is, NULLREGION without a clip, ERROR (nothing changed) for an
// invalid context or a stale region.
int SelectClipRgn(HDC dc, HRGN region);

// Stretches the source rectangle of a 32-bit uncompressed image (0x00RRGGBB
// per pixel; bottom-up rows for a positive height, whose y_src counts from
// the bottom row, as the platform does) onto the destination rectangle in
// logical units, nearest pixel, inside the context's clip, with SRCCOPY or
// SRCPAINT. The source pixel is brought to the bitmap's depth first (16-bit
// pixels keep the top five bits of each channel). Returns the source rows
// transferred, 0 for an invalid context, image or operation, or a source
// rectangle outside the image.
int StretchDIBits(HDC dc, int32_t x_dest, int32_t y_dest, int32_t dest_width, int32_t dest_height, int32_t x_src,
                  int32_t y_src, int32_t src_width, int32_t src_height, const void* bits, const BITMAPINFO* info,
                  uint32_t usage, uint32_t rop);

}  // namespace gdi
