#include "host/gauges/layer/PlaceholderBitmaps.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "platform/gauge/Gauge.h"
#include "platform/graphics/Bitmap.h"

namespace {

// Pictures of this size or more lie on its boundaries and are offered to the
// kernel for huge pages: a sheet's background, written whole at its install,
// then takes one page fault per 2 MiB instead of 512.
constexpr size_t kHugePageBytes = size_t{2} << 20;

struct FreePixels {
  void operator()(uint16_t* pixels) const { std::free(pixels); }
};
using PixelBuffer = std::unique_ptr<uint16_t[], FreePixels>;

// Uninitialised pixels; throws std::bad_alloc, as new does, when there is no
// memory.
PixelBuffer AllocatePixels(size_t count) {
  const size_t bytes = count * sizeof(uint16_t);
  void* pixels = nullptr;
  if (bytes >= kHugePageBytes) {
    const size_t rounded = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    if (posix_memalign(&pixels, kHugePageBytes, rounded) == 0)
      madvise(pixels, rounded, MADV_HUGEPAGE);  // a refusal leaves small pages
    else
      pixels = nullptr;
  } else {
    pixels = std::malloc(bytes);
  }
  if (!pixels) throw std::bad_alloc();
  return PixelBuffer(static_cast<uint16_t*>(pixels));
}

// An element's pixels. The buffer is left uninitialised on allocation, since
// the placeholder writes every pixel: zeroing first would touch the large
// sheet images twice at load.
struct ElementImage {
  PixelBuffer pixels;
  size_t count = 0;
};

std::map<const gauge::ElementHeader*, ElementImage>& ElementImages() {
  static std::map<const gauge::ElementHeader*, ElementImage> images;
  return images;
}

// The two colours of a resource's placeholder: the tint spread from the id
// over the three channels, kept in the upper half of each so that the frame
// (half as bright) stays visible.
struct PlaceholderColours {
  uint16_t fill, frame;
};

PlaceholderColours ColoursOf(int32_t resource_id) {
  const uint32_t h = static_cast<uint32_t>(resource_id) * 2654435761u;
  const uint16_t r = 16 + ((h >> 8) & 15), g = 16 + ((h >> 16) & 15), b = 16 + ((h >> 24) & 15);
  return {static_cast<uint16_t>(0x8000 | (r << 10) | (g << 5) | b),
          static_cast<uint16_t>(0x8000 | ((r / 2) << 10) | ((g / 2) << 5) | (b / 2))};
}

struct Opening {
  int32_t x, y, width, height;
};
struct Openings {
  std::mutex mutex;
  std::map<int32_t, Opening> by_resource;
};
Openings& PlaceholderOpenings() {
  static Openings openings;
  return openings;
}

// Clears the resource's see-through rectangle, where a screen or readout
// lies under the picture, row by row: clear(y, x0, x1) blacks out x0..x1-1.
template <class ClearRow>
void ClearOpening(int32_t resource_id, int32_t width, int32_t height, ClearRow clear) {
  Openings& o = PlaceholderOpenings();
  std::lock_guard lock(o.mutex);
  const auto found = o.by_resource.find(resource_id);
  if (found == o.by_resource.end()) return;
  const Opening& open = found->second;
  const int32_t x0 = std::clamp(open.x, 0, width), x1 = std::clamp(open.x + open.width, x0, width);
  for (int32_t y = std::max(open.y, 0); y < std::min(open.y + open.height, height); ++y) clear(y, x0, x1);
}

// Writes the placeholder into rows of stride_pixels, each row's padding
// zeroed: every pixel once, as start-up builds hundreds of these. The inner
// rows are all alike: the first is written pixel by pixel and copied to the
// others whole, which goes many pixels a store.
void WritePlaceholder(uint16_t* out, size_t stride_pixels, int32_t resource_id, int32_t width, int32_t height) {
  const PlaceholderColours c = ColoursOf(resource_id);
  const auto write_row = [&](uint16_t* row, uint16_t colour) {
    std::fill_n(row, width, colour);
    row[0] = row[width - 1] = c.frame;
    std::fill(row + width, row + stride_pixels, uint16_t{0});
  };
  const uint16_t* first_inner_row = out + stride_pixels;
  for (int32_t y = 0; y < height; ++y) {
    uint16_t* row = out + static_cast<size_t>(y) * stride_pixels;
    if (y == 0 || y == height - 1)
      write_row(row, c.frame);
    else if (y == 1)
      write_row(row, c.fill);
    else
      std::memcpy(row, first_inner_row, stride_pixels * sizeof(uint16_t));
  }
  ClearOpening(resource_id, width, height, [&](int32_t y, int32_t x0, int32_t x1) {
    std::fill(out + static_cast<size_t>(y) * stride_pixels + x0, out + static_cast<size_t>(y) * stride_pixels + x1,
              uint16_t{0});
  });
}

}  // namespace

void SetPlaceholderOpening(int32_t resource_id, int32_t x, int32_t y, int32_t width, int32_t height) {
  Openings& o = PlaceholderOpenings();
  std::lock_guard lock(o.mutex);
  o.by_resource[resource_id] = {x, y, width, height};
}

std::vector<uint16_t> MakePlaceholderPixels(int32_t resource_id, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return {};
  std::vector<uint16_t> pixels(static_cast<size_t>(width) * height);
  WritePlaceholder(pixels.data(), static_cast<size_t>(width), resource_id, width, height);
  return pixels;
}

void WritePlaceholderPicture24(uint8_t* out, int32_t resource_id, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  const PlaceholderColours c = ColoursOf(resource_id);
  const auto bgr = [](uint16_t p) {
    return std::array<uint8_t, 3>{static_cast<uint8_t>((p & 31) * 8), static_cast<uint8_t>(((p >> 5) & 31) * 8),
                                  static_cast<uint8_t>(((p >> 10) & 31) * 8)};
  };
  const std::array<uint8_t, 3> fill = bgr(c.fill), frame = bgr(c.frame);
  const size_t row_bytes = static_cast<size_t>(width * 3 + 3) & ~size_t{3};
  // One row of each kind, copied to every row of that kind.
  std::vector<uint8_t> edge_row(row_bytes, 0), inner_row(row_bytes, 0);
  for (int32_t x = 0; x < width; ++x) {
    const bool is_edge_column = x == 0 || x == width - 1;
    std::copy(frame.begin(), frame.end(), edge_row.begin() + x * 3);
    std::copy((is_edge_column ? frame : fill).begin(), (is_edge_column ? frame : fill).end(),
              inner_row.begin() + x * 3);
  }
  for (int32_t y = 0; y < height; ++y) {
    const std::vector<uint8_t>& row = y == 0 || y == height - 1 ? edge_row : inner_row;
    std::copy(row.begin(), row.end(), out + row_bytes * static_cast<size_t>(y));
  }
  ClearOpening(resource_id, width, height, [&](int32_t y, int32_t x0, int32_t x1) {
    uint8_t* line = out + row_bytes * static_cast<size_t>(y);
    std::fill(line + static_cast<size_t>(x0) * 3, line + static_cast<size_t>(x1) * 3, uint8_t{0});
  });
}

std::vector<uint8_t> MakePlaceholderPicture24(int32_t resource_id, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return {};
  const size_t row_bytes = static_cast<size_t>(width * 3 + 3) & ~size_t{3};
  std::vector<uint8_t> picture(row_bytes * static_cast<size_t>(height));
  WritePlaceholderPicture24(picture.data(), resource_id, width, height);
  return picture;
}

void LoadElementBitmap(gauge::ElementHeader& element, int32_t resource_id, int32_t width, int32_t height) {
  ElementImage& buffer = ElementImages()[&element];
  const int32_t stride_pixels = static_cast<int32_t>(gdi::DibStride(width, 16) / 2);
  // Loaded again at the same size, the element keeps its buffer and every
  // pixel is rewritten.
  const size_t count = static_cast<size_t>(stride_pixels) * static_cast<size_t>(std::max(height, 0));
  if (count != buffer.count) {
    buffer.pixels = count > 0 ? AllocatePixels(count) : nullptr;
    buffer.count = count;
  }
  if (width > 0 && height > 0)
    WritePlaceholder(buffer.pixels.get(), static_cast<size_t>(stride_pixels), resource_id, width, height);
  else
    std::fill_n(buffer.pixels.get(), count, uint16_t{0});
  element.image.width = width;
  element.image.height = height;
  element.image.stride_bytes = stride_pixels * 2;
  element.image.pixels = buffer.pixels.get();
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
