#pragma once
// Small Windows bitmap files made by the tests: a picture given as rows top
// first of blue, green, red bytes, written as 24 or 8 bits per pixel (8 bits
// with a colour table of the picture's colours), bottom-up or top-down, or
// with a depth, compression or header size the readers refuse.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bmp_fixture {

struct Options {
  int bits = 24;  // 24, 8, or 32 (refused)
  bool top_down = false;
  uint32_t compression = 0;
  uint32_t header_bytes = 40;
};

inline void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = v & 255;
  b[at + 1] = (v >> 8) & 255;
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = (v >> (8 * k)) & 255;
}

// bgr: width x height pixels, rows top first, 3 bytes each, no padding.
inline std::vector<uint8_t> MakeBmp(int width, int height, const std::vector<uint8_t>& bgr, Options o = {}) {
  std::map<uint32_t, uint8_t> palette;
  if (o.bits == 8)
    for (size_t i = 0; i + 2 < bgr.size(); i += 3) {
      const uint32_t key = bgr[i] | bgr[i + 1] << 8 | bgr[i + 2] << 16;
      if (!palette.count(key)) palette.emplace(key, static_cast<uint8_t>(palette.size()));
    }
  const size_t table_bytes = palette.size() * 4;
  const size_t row = (static_cast<size_t>(width) * o.bits + 31) / 32 * 4;
  const size_t offset = 14 + o.header_bytes + table_bytes;
  std::vector<uint8_t> b(offset + row * height, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  Put32(b, 10, static_cast<uint32_t>(offset));
  Put32(b, 14, o.header_bytes);
  Put32(b, 18, static_cast<uint32_t>(width));
  Put32(b, 22, static_cast<uint32_t>(o.top_down ? -height : height));
  Put16(b, 26, 1);
  Put16(b, 28, static_cast<uint32_t>(o.bits));
  Put32(b, 30, o.compression);
  Put32(b, 46, static_cast<uint32_t>(palette.size()));
  for (const auto& [key, index] : palette) Put32(b, 14 + o.header_bytes + index * 4u, key);
  for (int y = 0; y < height; ++y) {
    const int stored = o.top_down ? y : height - 1 - y;
    uint8_t* out = b.data() + offset + row * stored;
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = bgr.data() + (static_cast<size_t>(y) * width + x) * 3;
      if (o.bits == 8) out[x] = palette[p[0] | p[1] << 8 | p[2] << 16];
      else
        for (int c = 0; c < 3; ++c) out[x * (o.bits / 8) + c] = p[c];
    }
  }
  return b;
}

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The test picture: 6 x 5 with a black border, colours inside and an
// isolated black pixel at (3, 2).
inline constexpr int kWidth = 6, kHeight = 5;
inline std::vector<uint8_t> Picture() {
  std::vector<uint8_t> p(kWidth * kHeight * 3, 0);
  for (int y = 1; y < kHeight - 1; ++y)
    for (int x = 1; x < kWidth - 1; ++x) {
      if (x == 3 && y == 2) continue;
      uint8_t* px = p.data() + (y * kWidth + x) * 3;
      px[0] = static_cast<uint8_t>(40 * x);
      px[1] = static_cast<uint8_t>(50 * y);
      px[2] = static_cast<uint8_t>(200 - 10 * x - 20 * y);
    }
  return p;
}

}  // namespace bmp_fixture
