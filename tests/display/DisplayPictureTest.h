#pragma once
// What every picture test of the screens starts from: the embedded font
// table, the drawing object and an element image of the window's size that a
// display surface draws into and the host would show.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/DisplayBlockPointers.h"
#include "display/FontsSubsystem.h"
#include "display/GraphicalSubsystem.h"
#include "host/gauges/SurfaceHandOver.h"
#include "platform/gauge/Gauge.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GdiObjects.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "resources/ModuleResources.h"
#include "tests/support/Picture.h"

class DisplayPictureTest : public ::testing::Test {
 protected:
  DisplayPictureTest(int32_t width, int32_t height) : width_(width), height_(height) {
    fonts_.stringFormat = new gdiplus::StringFormat(0, 0);
    fonts_.instance = resources::ModuleInstance();
    LoadEmbeddedFonts(fonts_);
    const int32_t stride = static_cast<int32_t>(gdi::DibStride(width, 16));
    element_pixels_.assign(static_cast<size_t>(stride / 2) * static_cast<size_t>(height), 0);
    element_.image = {width, height, stride, element_pixels_.data()};
  }

  // Puts the drawing object and the fonts where the renderers find them and
  // counts the live GDI objects, which a test must leave as it found them.
  void AttachDrawing() {
    objects_before_ = gdi::LiveObjectCount();
    DisplayBlocks().graphics = &drawing_;
    DisplayBlocks().fonts = &fonts_;
  }

  // The element image as the host would show it.
  RgbPicture ElementPicture() const {
    return PictureFromRgb555(width_, height_, element_.image.stride_bytes, element_pixels_.data());
  }

  int32_t width_;
  int32_t height_;
  GraphicalSubsystem drawing_;
  FontsSubsystem fonts_;
  std::vector<uint16_t> element_pixels_;
  gauge::ElementHeader element_{};
  DisplaySurface surface_{};
  size_t objects_before_ = 0;
};
