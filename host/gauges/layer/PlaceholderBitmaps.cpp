#include "host/gauges/layer/PlaceholderBitmaps.h"

#include <algorithm>
#include <cstddef>
#include <map>

#include "platform/gauge/Gauge.h"
#include "platform/graphics/Bitmap.h"

namespace {

std::map<const gauge::ElementHeader*, std::vector<uint16_t>>& ElementImages() {
  static std::map<const gauge::ElementHeader*, std::vector<uint16_t>> images;
  return images;
}

}  // namespace

std::vector<uint16_t> MakePlaceholderPixels(int32_t resource_id, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return {};
  // Spread the id over the three channels, kept in the upper half of each so
  // the frame (half as bright) stays visible.
  const uint32_t h = static_cast<uint32_t>(resource_id) * 2654435761u;
  const uint16_t r = 16 + ((h >> 8) & 15), g = 16 + ((h >> 16) & 15), b = 16 + ((h >> 24) & 15);
  const uint16_t fill = static_cast<uint16_t>(0x8000 | (r << 10) | (g << 5) | b);
  const uint16_t frame = static_cast<uint16_t>(0x8000 | ((r / 2) << 10) | ((g / 2) << 5) | (b / 2));
  std::vector<uint16_t> pixels(static_cast<size_t>(width) * height, fill);
  for (int32_t x = 0; x < width; ++x) pixels[x] = pixels[static_cast<size_t>(height - 1) * width + x] = frame;
  for (int32_t y = 0; y < height; ++y)
    pixels[static_cast<size_t>(y) * width] = pixels[static_cast<size_t>(y) * width + width - 1] = frame;
  return pixels;
}

std::vector<uint8_t> MakePlaceholderPicture24(int32_t resource_id, int32_t width, int32_t height) {
  const std::vector<uint16_t> pixels = MakePlaceholderPixels(resource_id, width, height);
  if (pixels.empty()) return {};
  const size_t row_bytes = static_cast<size_t>(width * 3 + 3) & ~size_t{3};
  std::vector<uint8_t> picture(row_bytes * height, 0);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint16_t p = pixels[static_cast<size_t>(y) * width + x];
      uint8_t* out = picture.data() + row_bytes * y + static_cast<size_t>(x) * 3;
      out[0] = static_cast<uint8_t>((p & 31) * 8);
      out[1] = static_cast<uint8_t>(((p >> 5) & 31) * 8);
      out[2] = static_cast<uint8_t>(((p >> 10) & 31) * 8);
    }
  return picture;
}

void LoadElementBitmap(gauge::ElementHeader& element, int32_t resource_id, int32_t width, int32_t height) {
  const std::vector<uint16_t> picture = MakePlaceholderPixels(resource_id, width, height);
  std::vector<uint16_t>& buffer = ElementImages()[&element];
  const int32_t stride_pixels = static_cast<int32_t>(gdi::DibStride(width, 16) / 2);
  buffer.assign(static_cast<size_t>(stride_pixels) * std::max(height, 0), 0);
  for (int32_t y = 0; y < height; ++y)
    std::copy_n(picture.begin() + static_cast<ptrdiff_t>(y) * width, width,
                buffer.begin() + static_cast<ptrdiff_t>(y) * stride_pixels);
  element.image.width = width;
  element.image.height = height;
  element.image.stride_bytes = stride_pixels * 2;
  element.image.pixels = buffer.empty() ? nullptr : buffer.data();
}

void PaintElementRect(gauge::ElementHeader& element, int32_t x, int32_t y, int32_t width, int32_t height,
                      uint16_t colour) {
  gauge::ImageBuffer& image = element.image;
  if (!image.pixels) return;
  const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int32_t x1 = std::min(x + width, image.width), y1 = std::min(y + height, image.height);
  for (int32_t row = y0; row < y1; ++row) {
    uint16_t* line = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(image.pixels) +
                                                 static_cast<ptrdiff_t>(row) * image.stride_bytes);
    std::fill(line + x0, line + std::max(x0, x1), colour);
  }
}
