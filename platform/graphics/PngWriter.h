#pragma once
#include <cstdint>
#include <string>

// Writes a 16-bit RGB555 picture (red bits 14-10, green 9-5, blue 4-0; bit 15
// ignored) as an 8-bit RGB PNG file. It depends on nothing but libpng and the
// file replacer, so the stand-in host can build it in as well.
namespace gdi {

enum class PngWriteResult {
  kOk,
  kBadSize,      // width or height zero, negative, or the picture too large
  kBadStride,    // fewer bytes per row than width x 2
  kNoPixels,
  kCannotOpen,   // the file could not be created (missing folder, no permission)
  kWriteFailed,  // libpng or the file system failed while writing; a file already there stays as it was
};

const char* Describe(PngWriteResult result);

// stride_bytes: bytes from the start of one row to the next (at least
// width x 2; DIB rows are padded to 4 bytes). Rows are read top row first.
// Never throws; an existing file at path is replaced only by a complete picture.
PngWriteResult WritePngRgb555(const std::string& path, int32_t width, int32_t height, int32_t stride_bytes,
                              const void* pixels);

}  // namespace gdi
