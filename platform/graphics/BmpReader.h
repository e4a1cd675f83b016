#pragma once
// Reads Windows bitmap files (BMP) of 24 bits per pixel, or of 8 bits per
// pixel with a colour table, uncompressed, stored bottom-up or top-down
// (negative height). The picture comes out as 24 bits, rows top first, bytes
// blue, green, red per pixel, each row padded to a multiple of 4 bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gdi {

struct Bitmap24 {
  int32_t width = 0, height = 0;
  int32_t row_bytes = 0;       // width x 3 rounded up to a multiple of 4
  std::vector<uint8_t> rows;   // row_bytes x height
};

// Row length of a 24-bit picture of the width.
inline int32_t Bitmap24RowBytes(int32_t width) { return (width * 3 + 3) & ~3; }

// Pictures larger than this on either side are refused: no panel bitmap
// comes near it, and it keeps a header from asking for gigabytes.
inline constexpr int32_t kMaxBitmapSide = 8192;

// Decodes a file's bytes; false with the reason ("compressed", "32 bits per
// pixel", "shorter than its header says", ...) in *reason.
bool DecodeBmp(const uint8_t* bytes, size_t length, Bitmap24& out, std::string* reason);

enum class BmpRead { kOk, kMissing, kRefused };
// Reads and decodes the file; kMissing when it cannot be opened as a regular
// file, kRefused (reason set) when its contents are not a picture read here.
BmpRead ReadBmpFile(const std::string& path, Bitmap24& out, std::string* reason);

}  // namespace gdi
