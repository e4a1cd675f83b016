#pragma once
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

// Device-independent bitmaps whose pixels the caller reads and writes directly
// (DIB sections), the off-screen pictures of the displays.
namespace gdi {

inline constexpr uint32_t BI_RGB = 0;  // uncompressed
inline constexpr uint32_t DIB_RGB_COLORS = 0;

// The 40-byte bitmap header of the platform's file and memory formats.
struct BITMAPINFOHEADER {
  uint32_t biSize = 0;
  int32_t biWidth = 0;
  int32_t biHeight = 0;  // negative: rows top-down (first row in memory is the top one)
  uint16_t biPlanes = 0;
  uint16_t biBitCount = 0;
  uint32_t biCompression = 0;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  uint8_t rgbBlue = 0;
  uint8_t rgbGreen = 0;
  uint8_t rgbRed = 0;
  uint8_t rgbReserved = 0;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];  // unused: the supported formats carry no colour table
};

struct BITMAP {
  int32_t bmType = 0;
  int32_t bmWidth = 0;
  int32_t bmHeight = 0;      // always positive
  int32_t bmWidthBytes = 0;  // row stride in bytes
  uint16_t bmPlanes = 0;
  uint16_t bmBitsPixel = 0;
  void* bmBits = nullptr;    // first byte in memory: the top row when top-down, else the bottom row
};

struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;  // as created: biHeight keeps its sign, biSizeImage is the real size
};

// Bytes per row: rows start on 4-byte boundaries, as the platform lays them
// out, so a 16-bit row of 245 pixels takes 492 bytes, not 490.
constexpr int64_t DibStride(int32_t width, uint16_t bits_per_pixel) {
  return ((static_cast<int64_t>(width) * bits_per_pixel + 31) / 32) * 4;
}

// Makes a DIB section of 16 (RGB555) or 24 (blue, green, red bytes) bits per
// pixel, uncompressed, with zeroed pixels, and stores the first pixel byte in
// *bits (null on failure). The size comes from width, height and stride:
// biSizeImage may be 0 or anything else, as on the platform for
// uncompressed bitmaps. The context is not used for these formats and may be
// null. Null for a zero or negative width, a zero height, another depth or
// compression, or a picture beyond 256 MiB.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, uint32_t usage, void** bits);

// Size, stride, depth and pixel pointer of a bitmap; false for anything else.
bool GetObject(HBITMAP bitmap, BITMAP* out);
bool GetObject(HBITMAP bitmap, DIBSECTION* out);

}  // namespace gdi
