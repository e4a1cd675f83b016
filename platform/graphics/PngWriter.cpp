#include "platform/graphics/PngWriter.h"

// Only header-only parts of the stand-in and the file replacer are used here,
// so the stand-in host can build these files in without the rest.

#include <png.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/graphics/Rgb555.h"
#include "platform/win32/FileReplacer.h"

namespace gdi {
namespace {

// Far above any display picture, and small enough that the 8-bit copy and
// libpng's own row arithmetic stay inside 32 bits.
constexpr int64_t kMaxPixels = int64_t{1} << 26;

}  // namespace

const char* Describe(PngWriteResult result) {
  switch (result) {
    case PngWriteResult::kOk:
      return "written";
    case PngWriteResult::kBadSize:
      return "picture size out of range";
    case PngWriteResult::kBadStride:
      return "row stride shorter than a row";
    case PngWriteResult::kNoPixels:
      return "no pixels";
    case PngWriteResult::kCannotOpen:
      return "cannot create the file";
    case PngWriteResult::kWriteFailed:
      return "writing the file failed";
  }
  return "unknown result";
}

PngWriteResult WritePngRgb555(const std::string& path, int32_t width, int32_t height, int32_t stride_bytes,
                              const void* pixels) {
  if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxPixels) return PngWriteResult::kBadSize;
  if (int64_t{stride_bytes} < int64_t{width} * 2) return PngWriteResult::kBadStride;
  if (pixels == nullptr) return PngWriteResult::kNoPixels;

  std::vector<uint8_t> rgb;
  try {
    rgb.resize(static_cast<size_t>(width) * 3 * static_cast<size_t>(height));
  } catch (const std::bad_alloc&) {
    return PngWriteResult::kBadSize;
  }
  const auto* source = static_cast<const uint8_t*>(pixels);
  uint8_t* out = rgb.data();
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = source + static_cast<size_t>(y) * static_cast<size_t>(stride_bytes);
    for (int32_t x = 0; x < width; ++x) {
      // The rows need not be 2-byte aligned, so the pixel is read bytewise
      // (little-endian, as the pictures are laid out in memory).
      uint16_t pixel;
      std::memcpy(&pixel, row + static_cast<size_t>(x) * 2, sizeof pixel);
      *out++ = Expand5To8(pixel >> 10);
      *out++ = Expand5To8(pixel >> 5);
      *out++ = Expand5To8(pixel);
    }
  }

  // A failed write leaves the picture already there as it was.
  win32::FileReplacer file(path);
  if (file.file() == nullptr) return PngWriteResult::kCannotOpen;

  // libpng's simplified interface keeps its error handling (a long jump)
  // inside libpng and reports failure by return value.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  const bool encoded = png_image_write_to_stdio(&image, file.file(), 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return encoded && file.Commit() ? PngWriteResult::kOk : PngWriteResult::kWriteFailed;
}

}  // namespace gdi
