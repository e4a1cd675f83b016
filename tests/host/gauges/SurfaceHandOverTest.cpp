#include <gtest/gtest.h>

#include <vector>

#include "display/DisplayBlockPointers.h"
#include "display/GraphicalSubsystem.h"
#include "framework/AtomicBytes.h"
#include "host/gauges/SurfaceHandOver.h"
#include "platform/gauge/Gauge.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/GdiObjects.h"

namespace {

// An element whose image has the host's layout: rows on 4-byte boundaries.
struct TestElement {
  TestElement(int32_t width, int32_t height, int32_t stride_bytes = 0) {
    const int32_t stride = stride_bytes ? stride_bytes : static_cast<int32_t>(gdi::DibStride(width, 16));
    pixels.assign(static_cast<size_t>(stride / 2) * height, 0);
    element.image = {width, height, stride, pixels.data()};
    element.image_flags = 0x36 | gauge::IMAGE_PIXELS_CURRENT;
  }
  uint16_t Pixel(int32_t x, int32_t y) const {
    return pixels[static_cast<size_t>(y) * element.image.stride_bytes / 2 + x];
  }
  std::vector<uint16_t> pixels;
  gauge::ElementHeader element{};
};

uint16_t SurfacePixel(const DisplaySurface& s, int32_t x, int32_t y) {
  return s.pixels[static_cast<size_t>(y) * s.row_stride_bytes / 2 + x];
}

// A value made of a pixel's row and column, so a lost or shifted row shows.
uint16_t Mark(int32_t x, int32_t y) { return static_cast<uint16_t>(y * 331 + x); }

void PaintRowsAndColumns(DisplaySurface& s) {
  for (int32_t y = 0; y < s.pixel_height; ++y)
    for (int32_t x = 0; x < s.pixel_width; ++x)
      s.pixels[static_cast<size_t>(y) * s.row_stride_bytes / 2 + x] = Mark(x, y);
}

class DisplaySurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DisplayBlocks().graphics = nullptr;
    objects_before = gdi::LiveObjectCount();
  }
  void TearDown() override {
    FreeDisplaySurface(&surface);
    DisplayBlocks().graphics = nullptr;
    EXPECT_EQ(gdi::LiveObjectCount(), objects_before) << "every DC and bitmap freed";
  }
  size_t objects_before = 0;
  DisplaySurface surface{};
};

TEST_F(DisplaySurfaceTest, MapsLogicalSpaceOntoTheElementsPixels) {
  GraphicalSubsystem drawing;
  drawing.SetSmoothingQuality(1);
  DisplayBlocks().graphics = &drawing;
  TestElement e(245, 309);
  ASSERT_TRUE(CreateDisplaySurface(&surface, &e.element, 1002, 1336));
  EXPECT_EQ(+surface.valid, 1);
  EXPECT_EQ(surface.pixel_width, 245);
  EXPECT_EQ(surface.pixel_height, 309);
  EXPECT_EQ(surface.row_stride_bytes, 492) << "odd width: one pad pixel per row";
  EXPECT_EQ(surface.image_bytes, 492 * 309);
  EXPECT_EQ(surface.layer_record, -1);

  gdi::DIBSECTION dib{};
  ASSERT_TRUE(gdi::GetObject(surface.bitmap, &dib));
  EXPECT_EQ(dib.dsBmih.biHeight, -309) << "top-down rows";
  EXPECT_EQ(dib.dsBm.bmBitsPixel, 16);
  EXPECT_EQ(dib.dsBm.bmBits, surface.pixels);
  EXPECT_EQ(gdi::GetCurrentObject(surface.memory_dc, gdi::OBJ_BITMAP), surface.bitmap);

  EXPECT_EQ(gdi::GetMapMode(surface.memory_dc), gdi::MM_ANISOTROPIC);
  EXPECT_EQ(gdi::GetBkMode(surface.memory_dc), gdi::TRANSPARENT);
  EXPECT_EQ(gdi::GetStretchBltMode(surface.memory_dc), gdi::HALFTONE);
  gdi::POINT corners[] = {{0, 0}, {501, 668}, {1002, 1336}};
  ASSERT_TRUE(gdi::LPtoDP(surface.memory_dc, corners, 3));
  EXPECT_EQ(corners[1], (gdi::POINT{123, 155}));  // 122.5, 154.5 round up
  EXPECT_EQ(corners[2], (gdi::POINT{245, 309}));

  ASSERT_NE(surface.graphics, nullptr);
  const gdi::HDC dc = surface.graphics->GetHDC();
  EXPECT_EQ(dc, surface.memory_dc);
  surface.graphics->ReleaseHDC(dc);
  EXPECT_EQ(surface.graphics->GetSmoothingMode(), GraphicalSubsystem::kSmoothingAntiAlias);
  EXPECT_EQ(surface.graphics->GetCompositingQuality(), 1);
  EXPECT_EQ(surface.graphics->GetPixelOffsetMode(), 2);
  EXPECT_EQ(surface.graphics->GetTextRenderingHint(), 4);
  EXPECT_EQ(surface.graphics->GetLastStatus(), gdiplus::Ok);
}

TEST_F(DisplaySurfaceTest, TheGraphicsDrawsInLogicalUnitsIntoTheSurface) {
  GraphicalSubsystem drawing;
  DisplayBlocks().graphics = &drawing;
  TestElement e(250, 334);
  ASSERT_TRUE(CreateDisplaySurface(&surface, &e.element, 1000, 1336));  // a quarter pixel per unit
  gdiplus::SolidBrush brush(0xFFF8F8F8);
  EXPECT_EQ(surface.graphics->FillRectangle(&brush, 400, 400, 40, 80), gdiplus::Ok);
  EXPECT_EQ(SurfacePixel(surface, 100, 100), 0x7FFF);
  EXPECT_EQ(SurfacePixel(surface, 109, 119), 0x7FFF);
  EXPECT_EQ(SurfacePixel(surface, 110, 100), 0);
  EXPECT_EQ(SurfacePixel(surface, 99, 100), 0);
}

TEST_F(DisplaySurfaceTest, WithoutDrawingObjectTheSurfaceHasNoGraphics) {
  TestElement e(10, 10);
  ASSERT_TRUE(CreateDisplaySurface(&surface, &e.element, 100, 100));
  EXPECT_EQ(surface.graphics, nullptr);
}

TEST_F(DisplaySurfaceTest, ALayerRecordFromZeroOnGetsTwentyFourBitRows) {
  TestElement e(11, 7);
  for (const int32_t record : {-1, 0, 3}) {
    SCOPED_TRACE(record);
    ASSERT_TRUE(CreateDisplaySurface(&surface, &e.element, 100, 100, record));
    const uint16_t bits = record >= 0 ? 24 : 16;
    gdi::DIBSECTION dib{};
    ASSERT_TRUE(gdi::GetObject(surface.bitmap, &dib));
    EXPECT_EQ(dib.dsBm.bmBitsPixel, bits);
    EXPECT_EQ(surface.row_stride_bytes, gdi::DibStride(11, bits)) << "36 bytes a row at 24 bits, 24 at 16";
    EXPECT_EQ(surface.layer_record, record);
    EXPECT_EQ(surface.element, &e.element);
    FreeDisplaySurface(&surface);
  }
}

TEST_F(DisplaySurfaceTest, RefusesElementsWithoutImageAndHoldsNothing) {
  TestElement empty(0, 0);
  EXPECT_FALSE(CreateDisplaySurface(&surface, &empty.element, 1002, 1336));
  EXPECT_FALSE(CreateDisplaySurface(&surface, nullptr, 1002, 1336));
  EXPECT_EQ(+surface.valid, 0);
  EXPECT_EQ(surface.memory_dc, gdi::HDC{});
}

TEST_F(DisplaySurfaceTest, CopyAndClearReachEveryRowOfAnOddWidthPicture) {
  struct Case {
    int32_t width, height, image_stride;
    const char* note;
  };
  const Case cases[] = {
      {245, 309, 0, "same layout: one block copy"},
      {3, 5, 0, "tiny odd width"},
      {7, 4, 40, "host image with wider rows: row by row"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    TestElement e(c.width, c.height, c.image_stride);
    ASSERT_TRUE(CreateDisplaySurface(&surface, &e.element, 100, 100));
    PaintRowsAndColumns(surface);
    ASSERT_TRUE(CopySurfacePixels(surface, e.element.image));
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x) ASSERT_EQ(e.Pixel(x, y), Mark(x, y)) << x << "," << y;

    ClearDisplaySurface(&surface, 0x7C00);
    EXPECT_EQ(SurfacePixel(surface, c.width - 1, c.height - 1), 0x7C00) << "last pixel of the last row";
    EXPECT_EQ(SurfacePixel(surface, 0, c.height - 1), 0x7C00);
    FreeDisplaySurface(&surface);
  }
}

bool g_draws = true;
int g_render_calls = 0;
bool PaintRed(gdi::HDC dc, DisplayGraphics*, DisplaySurface* s, uint8_t variant) {
  ++g_render_calls;
  EXPECT_EQ(dc, s->memory_dc);
  EXPECT_EQ(variant, kDisplayVariantPopupWindow);
  if (g_draws) ClearDisplaySurface(s, 0x7C00);
  return g_draws;
}

TEST_F(DisplaySurfaceTest, PicturesPassOnlyThroughTheReadyAndShownBytes) {
  TestElement e(5, 3);
  ASSERT_TRUE(CreateDisplaySurface(&surface, &e.element, 100, 100));
  g_render_calls = 0;
  g_draws = true;

  // Nothing is drawn before the host's first pre-draw.
  EXPECT_FALSE(RenderDisplaySurface(&surface, PaintRed, kDisplayVariantPopupWindow));
  EXPECT_EQ(g_render_calls, 0);
  // The first pre-draw copies nothing but sets shown.
  EXPECT_FALSE(CopyDisplaySurface(&surface, &e.element));
  EXPECT_EQ(+surface.shown, 1);
  EXPECT_EQ(e.Pixel(4, 2), 0);

  // A renderer that is not due leaves the bytes alone.
  g_draws = false;
  EXPECT_FALSE(RenderDisplaySurface(&surface, PaintRed, kDisplayVariantPopupWindow));
  EXPECT_EQ(+surface.ready, 0);
  EXPECT_EQ(+surface.shown, 1);

  // A drawing sets ready and clears shown; no second drawing until the copy.
  g_draws = true;
  EXPECT_TRUE(RenderDisplaySurface(&surface, PaintRed, kDisplayVariantPopupWindow));
  EXPECT_EQ(+surface.ready, 1);
  EXPECT_EQ(+surface.shown, 0);
  EXPECT_TRUE(RenderDisplaySurface(&surface, PaintRed, kDisplayVariantPopupWindow));
  EXPECT_EQ(g_render_calls, 2);

  // The copy takes it, marks the element's pixels new and sets shown.
  EXPECT_TRUE(CopyDisplaySurface(&surface, &e.element));
  EXPECT_EQ(e.Pixel(4, 2), 0x7C00);
  EXPECT_EQ(+surface.ready, 0);
  EXPECT_EQ(+surface.shown, 1);
  EXPECT_EQ(e.element.image_flags, 0x36u) << "only the on-screen bit is cleared";
  EXPECT_FALSE(CopyDisplaySurface(&surface, &e.element)) << "a picture is copied once";
}

TEST_F(DisplaySurfaceTest, FreeingClearsTheBytesAndAnInvalidSurfaceIsLeftAlone) {
  DisplaySurface never_made{};
  FreeDisplaySurface(&never_made);
  EXPECT_EQ(never_made.memory_dc, gdi::HDC{});

  TestElement e(4, 4);
  ASSERT_TRUE(CreateDisplaySurface(&surface, &e.element, 100, 100));
  AtomicStore(surface.ready, 1);
  FreeDisplaySurface(&surface);
  EXPECT_EQ(+surface.valid, 0);
  EXPECT_EQ(+surface.ready, 0);
  EXPECT_EQ(surface.pixels, nullptr);
  EXPECT_FALSE(CopyDisplaySurface(&surface, &e.element));
  EXPECT_EQ(+surface.shown, 0) << "an invalid surface is never marked shown";
}

TEST_F(DisplaySurfaceTest, PopupFormKeepsTheElementAndItsPixelsAsLoaded) {
  TestElement e(3, 2);
  for (size_t i = 0; i < e.pixels.size(); ++i) e.pixels[i] = static_cast<uint16_t>(0x8421 + i);
  ASSERT_TRUE(CreatePopupDisplaySurface(&surface, &e.element, 251, 160, -1));
  EXPECT_EQ(surface.element, &e.element);
  ASSERT_NE(surface.background, nullptr);
  for (size_t i = 0; i < e.pixels.size(); ++i) EXPECT_EQ(surface.background[i], e.pixels[i]) << i;
}

}  // namespace
