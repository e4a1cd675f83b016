#include "platform/graphics/PngWriter.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/Gdi.h"
#include "tests/support/Picture.h"

namespace {

bool FileExists(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

TEST(PngWriter, WritesEightBitRgbFromRgb555RowsWithTheirStride) {
  // 3 x 2 pixels in rows of 8 bytes; the padding is junk that must not show.
  const uint16_t pixels[2][4] = {
      {0x7C00, 0x03E0, 0x001F, 0xABCD},
      {0x7FFF, 0x0000, 0x8000 | (16 << 10) | (16 << 5) | 16, 0xABCD},
  };
  const std::string path = "png_writer_colours.png";
  ASSERT_EQ(gdi::WritePngRgb555(path, 3, 2, 8, pixels), gdi::PngWriteResult::kOk);

  RgbPicture png;
  uint32_t format = 0;
  ASSERT_TRUE(ReadPng(path, &png, &format));
  EXPECT_EQ(png.width, 3);
  EXPECT_EQ(png.height, 2);
  EXPECT_EQ(format, static_cast<uint32_t>(PNG_FORMAT_RGB)) << "no alpha, no palette, 8 bits";
  const std::vector<uint8_t> expected = {
      255, 0,   0,   0,   255, 0,   0,   0, 255,  // red, green, blue
      255, 255, 255, 0,   0,   0,   132, 132, 132,  // white, black, mid grey with bit 15 set
  };
  EXPECT_EQ(png.rgb, expected);
  std::remove(path.c_str());
}

TEST(PngWriter, ADrawnSurfaceComesOutAsDrawn) {
  const gdi::HDC dc = gdi::CreateCompatibleDC({});
  gdi::BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(gdi::BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 245;
  info.bmiHeader.biHeight = -309;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 16;
  void* bits = nullptr;
  const gdi::HBITMAP bitmap = gdi::CreateDIBSection(dc, &info, gdi::DIB_RGB_COLORS, &bits);
  const gdi::HGDIOBJ previous = gdi::SelectObject(dc, bitmap);
  const gdi::HBRUSH brush = gdi::CreateSolidBrush(gdi::RGB(0, 255, 0));
  const gdi::RECT rect{10, 20, 11, 21};
  ASSERT_TRUE(gdi::FillRect(dc, &rect, brush));

  gdi::BITMAP described;
  ASSERT_TRUE(gdi::GetObject(bitmap, &described));
  const std::string path = "png_writer_surface.png";
  ASSERT_EQ(gdi::WritePngRgb555(path, described.bmWidth, described.bmHeight, described.bmWidthBytes,
                                described.bmBits),
            gdi::PngWriteResult::kOk);
  RgbPicture png;
  ASSERT_TRUE(ReadPng(path, &png));
  ASSERT_EQ(png.width, 245);
  ASSERT_EQ(png.height, 309);
  size_t lit = 0;
  for (size_t i = 0; i < png.rgb.size(); ++i) lit += png.rgb[i] != 0;
  EXPECT_EQ(lit, 1u);
  EXPECT_EQ(png.rgb[(20 * 245 + 10) * 3 + 1], 255) << "green at (10, 20): a stride of 490 would shear it";

  std::remove(path.c_str());
  gdi::SelectObject(dc, previous);
  gdi::DeleteObject(brush);
  gdi::DeleteObject(bitmap);
  gdi::DeleteDC(dc);
}

struct ErrorRow {
  std::string path;
  int32_t width;
  int32_t height;
  int32_t stride;
  bool has_pixels;
  gdi::PngWriteResult expected;
};

TEST(PngWriter, ErrorsAreReturnedAndLeaveNoFile) {
  const uint16_t pixels[4] = {};
  const ErrorRow rows[] = {
      {"no-such-folder/picture.png", 2, 2, 4, true, gdi::PngWriteResult::kCannotOpen},
      {"", 2, 2, 4, true, gdi::PngWriteResult::kCannotOpen},
      {"png_error_zero_width.png", 0, 2, 4, true, gdi::PngWriteResult::kBadSize},
      {"png_error_zero_height.png", 2, 0, 4, true, gdi::PngWriteResult::kBadSize},
      {"png_error_negative.png", -2, 2, 4, true, gdi::PngWriteResult::kBadSize},
      {"png_error_huge.png", 1 << 20, 1 << 20, 1 << 21, true, gdi::PngWriteResult::kBadSize},
      {"png_error_stride.png", 2, 2, 3, true, gdi::PngWriteResult::kBadStride},
      {"png_error_pixels.png", 2, 2, 4, false, gdi::PngWriteResult::kNoPixels},
  };
  for (const ErrorRow& row : rows) {
    const gdi::PngWriteResult result =
        gdi::WritePngRgb555(row.path, row.width, row.height, row.stride, row.has_pixels ? pixels : nullptr);
    EXPECT_EQ(result, row.expected) << row.path << ": " << gdi::Describe(result);
    EXPECT_FALSE(!row.path.empty() && FileExists(row.path)) << row.path;
  }
}

}  // namespace
