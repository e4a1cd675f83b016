#pragma once
// A gauge of the panel tests: elements of given sizes and positions, each
// with its own 16-bit image as the host holds it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/gauge/Gauge.h"

namespace panel_test {

struct ElementPlace {
  int32_t width, height, x, y;
  int32_t type = gauge::ELEMENT_TYPE_ICON;
};

template <size_t N>
class TestGauge {
 public:
  explicit TestGauge(const std::array<ElementPlace, N>& places) {
    for (size_t i = 0; i < N; ++i) {
      const ElementPlace& s = places[i];
      gauge::ElementHeader& e = elements_[i];
      e.type = s.type;
      e.id = 1000 + static_cast<int32_t>(i);
      e.x = s.x;
      e.y = s.y;
      e.image_flags = 0x20000011;
      const int32_t stride = (s.width * 2 + 3) & ~3;
      pixels_[i].assign(static_cast<size_t>(stride / 2) * s.height, 0x1234);
      e.image = {s.width, s.height, stride, pixels_[i].data()};
      e.next = i + 1 < N ? &elements_[i + 1] : nullptr;
    }
    header.elements_list = &first_;
  }
  TestGauge(const TestGauge&) = delete;

  gauge::ElementHeader& Element(size_t n) { return elements_[n]; }
  uint16_t Pixel(size_t n, int32_t x, int32_t y) const {
    const gauge::ImageBuffer& image = elements_[n].image;
    return image.pixels[static_cast<size_t>(image.stride_bytes / 2) * y + x];
  }
  const std::vector<uint16_t>& Pixels(size_t n) const { return pixels_[n]; }
  void FillPixels(size_t n, uint16_t value) { std::fill(pixels_[n].begin(), pixels_[n].end(), value); }

  gauge::GaugeHeader header{};

 private:
  std::array<gauge::ElementHeader, N> elements_{};
  std::array<std::vector<uint16_t>, N> pixels_;
  gauge::ElementHeader* first_ = &elements_[0];
};

}  // namespace panel_test
