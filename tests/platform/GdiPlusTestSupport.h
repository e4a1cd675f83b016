#pragma once
// A small 16-bit top-down surface with a memory context and a GDI+
// graphics over it, made and freed as the display surfaces do, for the
// drawing tests. Every drawing object is freed by the end of each test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/CallRecorder.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "tests/support/GoldenPicture.h"

class DrawingSurface {
 public:
  DrawingSurface(int32_t width, int32_t height) : width_(width), height_(height) {
    dc_ = gdi::CreateCompatibleDC({});
    gdi::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(gdi::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 16;
    void* bits = nullptr;
    bitmap_ = gdi::CreateDIBSection(dc_, &info, gdi::DIB_RGB_COLORS, &bits);
    bytes_ = static_cast<uint8_t*>(bits);
    previous_ = gdi::SelectObject(dc_, bitmap_);
    stride_ = static_cast<int32_t>(gdi::DibStride(width, 16));
  }
  ~DrawingSurface() {
    gdi::SelectObject(dc_, previous_);
    gdi::DeleteDC(dc_);
    gdi::DeleteObject(bitmap_);
  }
  DrawingSurface(const DrawingSurface&) = delete;
  DrawingSurface& operator=(const DrawingSurface&) = delete;

  // Logical width x height onto the pixels, as the display surfaces map.
  void MapLogical(int32_t logical_width, int32_t logical_height) {
    gdi::SetMapMode(dc_, gdi::MM_ANISOTROPIC);
    gdi::SetWindowExtEx(dc_, logical_width, logical_height, nullptr);
    gdi::SetViewportExtEx(dc_, width_, height_, nullptr);
  }

  uint16_t Pixel(int32_t x, int32_t y) const {
    uint16_t pixel;
    std::memcpy(&pixel, bytes_ + static_cast<size_t>(y) * stride_ + static_cast<size_t>(x) * 2, sizeof pixel);
    return pixel;
  }
  bool IsLit(int32_t x, int32_t y) const { return Pixel(x, y) != 0; }
  int LitInRow(int32_t y) const {
    int lit = 0;
    for (int32_t x = 0; x < width_; ++x) lit += IsLit(x, y);
    return lit;
  }
  int LitInColumn(int32_t x) const {
    int lit = 0;
    for (int32_t y = 0; y < height_; ++y) lit += IsLit(x, y);
    return lit;
  }
  int LitCount() const {
    int lit = 0;
    for (int32_t y = 0; y < height_; ++y) lit += LitInRow(y);
    return lit;
  }
  RgbPicture Picture() const { return PictureFromRgb555(width_, height_, stride_, bytes_); }
  const uint8_t* bytes() const { return bytes_; }
  size_t size_bytes() const { return static_cast<size_t>(stride_) * height_; }
  gdi::HDC dc() const { return dc_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

 private:
  int32_t width_;
  int32_t height_;
  int32_t stride_ = 0;
  gdi::HDC dc_;
  gdi::HBITMAP bitmap_;
  gdi::HGDIOBJ previous_;
  uint8_t* bytes_ = nullptr;
};

// Fails the test when a drawing object made inside it outlives it.
class NoLeakedObjects : public ::testing::Test {
 protected:
  void SetUp() override { objects_before_ = gdi::LiveObjectCount(); }
  void TearDown() override { EXPECT_EQ(gdi::LiveObjectCount(), objects_before_) << "drawing objects left alive"; }

 private:
  size_t objects_before_ = 0;
};

inline constexpr gdiplus::ARGB kOpaqueWhite = 0xFFF8F8F8;
inline constexpr gdiplus::ARGB kOpaqueGreen = 0xFF00F800;
inline constexpr gdiplus::ARGB kOpaqueAmber = 0xFFF8D040;

// The recorder holds exactly these calls, in order, none of them dropped,
// each with pixels written.
inline void ExpectDrawnCalls(const gdi::CallRecorder& recorder, const std::vector<std::string>& operations) {
  std::vector<std::string> recorded;
  for (const gdi::CallRecord& record : recorder.records) {
    recorded.push_back(record.operation);
    EXPECT_FALSE(record.is_dropped) << record.operation;
    EXPECT_LT(record.bounds.left, record.bounds.right) << record.operation << " wrote no pixel";
  }
  EXPECT_EQ(recorded, operations);
}
