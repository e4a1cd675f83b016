/*
 * Checks how DIB sections are created: the layout and description of those accepted, and the clean
 * refusal of headers that can't be served. Both tests run tables of headers through
 * CreateDIBSection. Accepted bitmaps are described again through GetObject and their memory is
 * read directly; refused ones must return no handle, no pixel pointer and leave no live object
 * behind.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GdiObjects.h"

namespace {

// A negative height asks for top-down rows. The image size may stay 0 for uncompressed bitmaps.
gdi::BITMAPINFO Header(int32_t width, int32_t height, uint16_t bits_per_pixel, uint32_t image_bytes = 0) {
  gdi::BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(gdi::BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = bits_per_pixel;
  info.bmiHeader.biCompression = gdi::BI_RGB;
  info.bmiHeader.biSizeImage = image_bytes;
  info.bmiHeader.biXPelsPerMeter = 1;
  info.bmiHeader.biYPelsPerMeter = 1;
  return info;
}

// The first four fields go into the header; stride is the expected number of bytes per row,
// padding included.
struct DibRow {
  int32_t width;
  int32_t height;
  uint16_t bits_per_pixel;
  uint32_t given_image_bytes;
  int32_t stride;
  const char* note;
};

TEST(GdiDibSection, RowsArePaddedToFourBytesAndPixelsStartZeroed) {
  const DibRow rows[] = {
      {245, -309, 16, 245 * 309 * 2, 492, "PFD window: 490 bytes of pixels padded to 492; the w x h x 2 size given is too small"},
      {245, 309, 16, 0, 492, "bottom-up, no size given"},
      {1, -1, 16, 0, 4, "one pixel takes a whole 4-byte row"},
      {2, -3, 16, 0, 4, "even width needs no padding"},
      {3, -2, 16, 0, 8, "odd width"},
      {200, -196, 16, 200 * 196 * 2, 400, "standby window"},
      {289, -326, 24, 0, 868, "24 bits: 867 bytes padded to 868"},
      {2, -1, 24, 0, 8, "24 bits: 6 bytes padded to 8"},
  };
  for (const DibRow& row : rows) {
    SCOPED_TRACE(row.note);
    const gdi::BITMAPINFO info = Header(row.width, row.height, row.bits_per_pixel, row.given_image_bytes);
    void* bits = nullptr;
    const gdi::HBITMAP bitmap = gdi::CreateDIBSection({}, &info, gdi::DIB_RGB_COLORS, &bits);
    ASSERT_TRUE(bitmap);
    ASSERT_NE(bits, nullptr);
    // A row is rounded up to whole 32-bit units: 245 pixels of 16 bits are 3920 bits, which take
    // 123 units or 492 bytes.
    EXPECT_EQ(gdi::DibStride(row.width, row.bits_per_pixel), row.stride);

    // GetObject reports the height without its sign in dsBm, while dsBmih keeps the sign, so both
    // forms are needed below.
    const int32_t rows_high = row.height < 0 ? -row.height : row.height;
    gdi::DIBSECTION section;
    ASSERT_TRUE(gdi::GetObject(bitmap, &section));
    EXPECT_EQ(section.dsBm.bmWidth, row.width);
    EXPECT_EQ(section.dsBm.bmHeight, rows_high);
    EXPECT_EQ(section.dsBm.bmWidthBytes, row.stride);
    EXPECT_EQ(section.dsBm.bmBitsPixel, row.bits_per_pixel);
    EXPECT_EQ(section.dsBm.bmBits, bits);
    EXPECT_EQ(section.dsBmih.biHeight, row.height) << "the header keeps the row order";
    // The size is worked out from the stride and not taken from the caller: the first row passes
    // 151410 bytes but needs 492 * 309 = 152028.
    EXPECT_EQ(section.dsBmih.biSizeImage, static_cast<uint32_t>(row.stride * rows_high));

    const auto* bytes = static_cast<const uint8_t*>(bits);
    size_t non_zero = 0;
    // Runs over the full stride, so the padding bytes must be zero as well.
    for (int32_t i = 0; i < row.stride * rows_high; ++i) non_zero += bytes[i] != 0;
    EXPECT_EQ(non_zero, 0u);
    EXPECT_TRUE(gdi::DeleteObject(bitmap));
  }
}

struct RefusedRow {
  gdi::BITMAPINFO info;
  uint32_t usage;
  const char* note;
};

// Takes the header by value, so a table entry can be built from Header in one expression.
gdi::BITMAPINFO WithCompression(gdi::BITMAPINFO info, uint32_t compression) {
  info.bmiHeader.biCompression = compression;
  return info;
}

TEST(GdiDibSection, UnsupportedOrNonsenseHeadersGiveNoBitmap) {
  // Compared again at the end, so a refused call that left an object behind would show up.
  const size_t live_before = gdi::LiveObjectCount();
  // The sizes are picked at the edges of the arithmetic: 40000 pixels of 16 bits make 80000 bytes
  // a row, and 40000 such rows 3.2 billion bytes, beyond a signed 32-bit number. The smallest
  // int32_t can't be negated within its type.
  const RefusedRow rows[] = {
      {Header(0, -10, 16), gdi::DIB_RGB_COLORS, "zero width"},
      {Header(-5, -10, 16), gdi::DIB_RGB_COLORS, "negative width"},
      {Header(10, 0, 16), gdi::DIB_RGB_COLORS, "zero height"},
      {Header(10, -10, 8), gdi::DIB_RGB_COLORS, "palette depth"},
      {Header(10, -10, 32), gdi::DIB_RGB_COLORS, "32 bits"},
      {WithCompression(Header(10, -10, 16), 3), gdi::DIB_RGB_COLORS, "bit-field masks"},
      {Header(10, -10, 16), 1, "palette indices"},
      {Header(40000, -40000, 16), gdi::DIB_RGB_COLORS, "3 GB"},
      {Header(std::numeric_limits<int32_t>::max(), 1, 24), gdi::DIB_RGB_COLORS, "a row beyond 32 bits"},
      {Header(10, std::numeric_limits<int32_t>::min(), 16), gdi::DIB_RGB_COLORS, "height without a positive twin"},
  };
  int sentinel = 0;
  for (const RefusedRow& row : rows) {
    // Starts out non-null, so the check fails if the call returns without touching the pointer.
    void* bits = &sentinel;  // must come back null
    EXPECT_FALSE(gdi::CreateDIBSection({}, &row.info, row.usage, &bits)) << row.note;
    EXPECT_EQ(bits, nullptr) << row.note;
  }
  void* bits = nullptr;
  EXPECT_FALSE(gdi::CreateDIBSection({}, nullptr, gdi::DIB_RGB_COLORS, &bits));
  EXPECT_EQ(gdi::LiveObjectCount(), live_before);

  gdi::BITMAP described;
  EXPECT_FALSE(gdi::GetObject(gdi::HBITMAP{}, &described));
}

}  // namespace
