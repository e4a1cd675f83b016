#pragma once
// A small 16-bit top-down picture for the text tests, with what they look at:
// inked pixels, their bounding box, and a PNG of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/graphics/Gdi.h"
#include "platform/graphics/PngWriter.h"

class TextTestSurface {
 public:
  TextTestSurface(int32_t width, int32_t height) : width_(width), height_(height) {
    dc_ = gdi::CreateCompatibleDC({});
    gdi::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(gdi::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, as the display surfaces
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 16;
    info.bmiHeader.biCompression = gdi::BI_RGB;
    void* bits = nullptr;
    bitmap_ = gdi::CreateDIBSection(dc_, &info, gdi::DIB_RGB_COLORS, &bits);
    bytes_ = static_cast<uint8_t*>(bits);
    previous_ = gdi::SelectObject(dc_, bitmap_);
    stride_ = static_cast<int32_t>(gdi::DibStride(width, 16));
    gdi::SetBkMode(dc_, gdi::TRANSPARENT);
  }
  ~TextTestSurface() {
    gdi::SelectObject(dc_, previous_);
    gdi::DeleteDC(dc_);
    gdi::DeleteObject(bitmap_);
  }
  TextTestSurface(const TextTestSurface&) = delete;
  TextTestSurface& operator=(const TextTestSurface&) = delete;

  gdi::HDC dc() const { return dc_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t stride() const { return stride_; }
  const uint8_t* bytes() const { return bytes_; }

  void Clear() { std::memset(bytes_, 0, static_cast<size_t>(stride_) * static_cast<size_t>(height_)); }

  uint16_t Pixel(int32_t x, int32_t y) const {
    uint16_t pixel;
    std::memcpy(&pixel, bytes_ + y * stride_ + x * 2, sizeof pixel);
    return pixel;
  }

  // Pixels that are not black.
  int InkCount() const {
    int count = 0;
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = 0; x < width_; ++x) count += Pixel(x, y) != 0;
    return count;
  }

  // Bounding box of the ink, right and bottom inside; left > right when none.
  struct Box {
    int32_t left, top, right, bottom;
    bool IsEmpty() const { return left > right; }
    double CentreX() const { return (left + right + 1) / 2.0; }
  };
  Box InkBox(int32_t from_y = 0, int32_t to_y = -1) const {
    if (to_y < 0) to_y = height_;
    Box box{width_, height_, -1, -1};
    for (int32_t y = from_y; y < to_y; ++y)
      for (int32_t x = 0; x < width_; ++x)
        if (Pixel(x, y) != 0) {
          box.left = std::min(box.left, x);
          box.right = std::max(box.right, x);
          box.top = std::min(box.top, y);
          box.bottom = std::max(box.bottom, y);
        }
    return box;
  }

  void WritePng(const std::string& path) const {
    EXPECT_EQ(gdi::WritePngRgb555(path, width_, height_, stride_, bytes_), gdi::PngWriteResult::kOk) << path;
  }

 private:
  int32_t width_;
  int32_t height_;
  int32_t stride_ = 0;
  gdi::HDC dc_;
  gdi::HBITMAP bitmap_;
  gdi::HGDIOBJ previous_;
  uint8_t* bytes_ = nullptr;
};
