#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/graphics/Gdi.h"

namespace {

// A 16-bit top-down surface of 20 x 10 pixels, mapped from a logical window
// of 40 x 20.
class StretchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = gdi::CreateCompatibleDC({});
    gdi::BITMAPINFO info{};
    info.bmiHeader = {sizeof(gdi::BITMAPINFOHEADER), kWidth, -kHeight, 1, 16, gdi::BI_RGB};
    void* bits = nullptr;
    bitmap_ = gdi::CreateDIBSection(dc_, &info, gdi::DIB_RGB_COLORS, &bits);
    pixels_ = static_cast<uint16_t*>(bits);
    previous_ = gdi::SelectObject(dc_, bitmap_);
    gdi::SetMapMode(dc_, gdi::MM_ANISOTROPIC);
    gdi::SetWindowExtEx(dc_, 2 * kWidth, 2 * kHeight, nullptr);
    gdi::SetViewportExtEx(dc_, kWidth, kHeight, nullptr);
    // A 2 x 2 source, bottom-up: red and green in the bottom row, blue and
    // white on top.
    image_info_.bmiHeader = {sizeof(gdi::BITMAPINFOHEADER), 2, 2, 1, 32, gdi::BI_RGB};
    image_ = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  }
  void TearDown() override {
    gdi::SelectObject(dc_, previous_);
    gdi::DeleteDC(dc_);
    gdi::DeleteObject(bitmap_);
  }
  uint16_t At(int x, int y) const { return pixels_[y * (gdi::DibStride(kWidth, 16) / 2) + x]; }

  static constexpr int32_t kWidth = 20;
  static constexpr int32_t kHeight = 10;
  gdi::HDC dc_{};
  gdi::HBITMAP bitmap_{};
  gdi::HGDIOBJ previous_{};
  uint16_t* pixels_ = nullptr;
  gdi::BITMAPINFO image_info_{};
  std::vector<uint32_t> image_;
};

TEST_F(StretchTest, TheImageIsStretchedUprightOntoTheMappedRectangle) {
  // Logical (0, 0, 20, 20) is pixels (0, 0)..(10, 10): 5 x 5 per source pixel.
  EXPECT_EQ(gdi::StretchDIBits(dc_, 0, 0, 20, 20, 0, 0, 2, 2, image_.data(), &image_info_, gdi::DIB_RGB_COLORS,
                               gdi::SRCCOPY),
            2);
  EXPECT_EQ(At(0, 0), gdi::ToRgb555(gdi::RGB(0, 0, 255))) << "the top row of a bottom-up image is its last";
  EXPECT_EQ(At(9, 4), gdi::ToRgb555(gdi::RGB(255, 255, 255)));
  EXPECT_EQ(At(0, 5), gdi::ToRgb555(gdi::RGB(255, 0, 0)));
  EXPECT_EQ(At(9, 9), gdi::ToRgb555(gdi::RGB(0, 255, 0)));
  EXPECT_EQ(At(10, 0), 0) << "outside the rectangle";
}

TEST_F(StretchTest, PaintOrsIntoTheDestinationInsideTheClip) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pixels_[y * (gdi::DibStride(kWidth, 16) / 2) + x] = gdi::ToRgb555(gdi::RGB(255, 0, 0));
  const gdi::HRGN clip = gdi::CreateRectRgn(0, 0, 3, 10);
  EXPECT_EQ(gdi::SelectClipRgn(dc_, clip), gdi::SIMPLEREGION);
  gdi::DeleteObject(clip);  // the context keeps a copy
  gdi::CallRecorder recorder;
  gdi::AttachRecorder(dc_, &recorder);
  gdi::StretchDIBits(dc_, 0, 0, 20, 20, 0, 0, 2, 2, image_.data(), &image_info_, gdi::DIB_RGB_COLORS, gdi::SRCPAINT);
  gdi::AttachRecorder(dc_, nullptr);
  EXPECT_EQ(At(0, 0), gdi::ToRgb555(gdi::RGB(255, 0, 255))) << "red OR blue";
  EXPECT_EQ(At(2, 9), gdi::ToRgb555(gdi::RGB(255, 0, 0))) << "red OR red";
  EXPECT_EQ(At(3, 0), gdi::ToRgb555(gdi::RGB(255, 0, 0))) << "outside the clip";
  ASSERT_EQ(recorder.records.size(), 1u);
  EXPECT_EQ(recorder.records[0].operation, "StretchDIBits");
  EXPECT_TRUE(recorder.records[0].is_clipped);
  EXPECT_EQ(recorder.records[0].bounds.right, 3);

  EXPECT_EQ(gdi::SelectClipRgn(dc_, gdi::HRGN{}), gdi::NULLREGION);
  gdi::StretchDIBits(dc_, 0, 0, 20, 20, 0, 0, 2, 2, image_.data(), &image_info_, gdi::DIB_RGB_COLORS, gdi::SRCPAINT);
  EXPECT_EQ(At(5, 0), gdi::ToRgb555(gdi::RGB(255, 255, 255)));
}

TEST_F(StretchTest, BadImagesAndOperationsTransferNothing) {
  gdi::BITMAPINFO wrong_depth = image_info_;
  wrong_depth.bmiHeader.biBitCount = 24;
  EXPECT_EQ(gdi::StretchDIBits(dc_, 0, 0, 20, 20, 0, 0, 2, 2, image_.data(), &wrong_depth, gdi::DIB_RGB_COLORS,
                               gdi::SRCCOPY),
            0);
  EXPECT_EQ(gdi::StretchDIBits(dc_, 0, 0, 20, 20, 1, 0, 2, 2, image_.data(), &image_info_, gdi::DIB_RGB_COLORS,
                               gdi::SRCCOPY),
            0)
      << "source rectangle beyond the image";
  EXPECT_EQ(gdi::StretchDIBits(dc_, 0, 0, 20, 20, 0, 0, 2, 2, image_.data(), &image_info_, gdi::DIB_RGB_COLORS, 0x1),
            0);
  EXPECT_EQ(gdi::StretchDIBits(dc_, 0, 0, 20, 20, 0, 0, 2, 2, nullptr, &image_info_, gdi::DIB_RGB_COLORS,
                               gdi::SRCCOPY),
            0);
  EXPECT_EQ(At(0, 0), 0);
  EXPECT_EQ(gdi::SelectClipRgn(gdi::HDC{}, gdi::HRGN{}), gdi::ERROR);
}

}  // namespace
