// The pieces every cockpit sheet is built from, on a small test gauge: its
// instances, surfaces with their hand-over, lamps and night registration.
#include "panels/vc/SheetFrame.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "display/ChangeDetector.h"
#include "host/gauges/DisplayGauges.h"
#include "host/gauges/DisplayRenderThread.h"
#include "host/gauges/SurfaceHandOver.h"
#include "panels/vc/NightSurfaces3D.h"
#include "platform/gauge/Gauge.h"
#include "platform/graphics/GdiObjects.h"
#include "tests/host/gauges/layer/PanelTestGauge.h"

namespace {

namespace rt = DisplayRenderThread;
constexpr int kSlot = 3;  // a slot no gauge of the module uses

// Element 0 a background; 1 an odd-width screen, 2 one without an image,
// 3 a lamp.
using Gauge = panel_test::TestGauge<4>;
// Element 1 is 5 pixels wide, so its rows carry a pad pixel, and the copy has to keep width and
// stride apart.
constexpr std::array<panel_test::ElementPlace, 4> kPlaces = {
    {{16, 16, 0, 0}, {5, 3, 2, 2}, {0, 0, 0, 0}, {2, 2, 8, 8}}};
// Element index, then logical width and height. Drawing uses 50 by 30 units on an image of only 5
// by 3 pixels.
constexpr SheetSurfaceLayout kLayouts[] = {{1, 50, 30}, {2, 50, 30}};

// Global because the render slot takes a plain function without arguments.
DisplaySurface g_surfaces[2];
int g_draws = 0;

bool Draw(gdi::HDC, DisplayGraphics*, DisplaySurface* s, uint8_t) {
  ++g_draws;
  ClearDisplaySurface(s, 0x0123);  // bit 15 clear, the pad pixels too
  return true;
}

// One pass draws the surfaces that are free and then closes the pass for the whole sheet.
void RenderTestSheet() {
  for (DisplaySurface& s : g_surfaces) DrawSheetSurface(s, Draw, kDisplayVariantVirtualCockpit);
  EndSheetRenderPass(g_surfaces);
}

class SheetFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taken before a test creates surfaces, so TearDown can show that stopping released every
    // graphics object.
    objects_ = gdi::LiveObjectCount();
    g_draws = 0;
    NightSurfaces3DReset();
  }
  void TearDown() override {
    // Also runs after a test that has stopped the slot itself, and after tests that created no
    // surface, so stopping again must do no harm.
    StopSheetRender(kSlot, g_surfaces);
    EXPECT_EQ(gdi::LiveObjectCount(), objects_);
    NightSurfaces3DReset();
  }
  Gauge gauge_{kPlaces};
  size_t objects_ = 0;
};

TEST_F(SheetFrameTest, SurfacesAreHandedOverThroughTheirBytesAndCopiedOpaque) {
  CreateSheetSurfaces(g_surfaces, kLayouts, gauge_.header.elements_list[0], kSlot, RenderTestSheet);
  EXPECT_EQ(rt::RenderSlot(kSlot), &RenderTestSheet);
  EXPECT_EQ(+g_surfaces[0].valid, 1);
  EXPECT_EQ(g_surfaces[0].pixel_width, 5);
  EXPECT_EQ(g_surfaces[0].logical_width, 50);
  EXPECT_EQ(+g_surfaces[1].valid, 0) << "an element without an image gets no surface";

  rt::RunRenderPass();
  EXPECT_EQ(g_draws, 0) << "not shown yet";
  // The first copy finds no finished picture, but it frees the valid surface for drawing. Until
  // then a render pass leaves it alone.
  CopySheetSurfaces(g_surfaces, kLayouts, gauge_.header.elements_list[0]);
  EXPECT_TRUE(IsSheetSurfaceFree(g_surfaces[0]));
  EXPECT_FALSE(IsSheetSurfaceFree(g_surfaces[1]));
  rt::RunRenderPass();
  EXPECT_EQ(g_draws, 1) << "the invalid surface is skipped";
  // Drawing turns the surface from shown to waiting, and the next copy turns it back. This is what
  // keeps the renderer and the host's side from using the pixels at the same time.
  EXPECT_EQ(+g_surfaces[0].shown, 0);
  rt::RunRenderPass();
  EXPECT_EQ(g_draws, 1) << "a picture waiting for the host is not drawn over";

  gauge_.Element(1).image_flags |= gauge::IMAGE_PIXELS_CURRENT;
  CopySheetSurfaces(g_surfaces, kLayouts, gauge_.header.elements_list[0]);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(gauge_.Pixel(1, x, y), 0x8123) << x << "," << y;
  EXPECT_EQ(gauge_.Pixels(1)[5], 0x1234) << "the image's pad pixel is left alone";
  EXPECT_EQ(gauge_.Element(1).image_flags & gauge::IMAGE_PIXELS_CURRENT, 0u);
  EXPECT_EQ(+g_surfaces[0].ready, 0);
  EXPECT_EQ(+g_surfaces[0].shown, 1);

  StopSheetRender(kSlot, g_surfaces);
  EXPECT_EQ(rt::RenderSlot(kSlot), nullptr);
  EXPECT_EQ(+g_surfaces[0].valid, 0);
}

TEST_F(SheetFrameTest, TheOpaqueCopyFollowsBothStrides) {
  CreateSheetSurfaces(g_surfaces, kLayouts, gauge_.header.elements_list[0], kSlot, RenderTestSheet);
  ClearDisplaySurface(&g_surfaces[0], 0x0042);
  // An image with a wider stride and fewer rows than the surface.
  std::vector<uint16_t> pixels(8 * 2, 0);
  // 7 pixels wide, 2 rows high, with a stride of 16 bytes or 8 pixels. The buffer holds exactly
  // those two rows, so copying the surface's third row would run past its end.
  gauge::ImageBuffer image{7, 2, 16, pixels.data()};
  ASSERT_TRUE(CopySurfaceOpaque(g_surfaces[0], image));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pixels[y * 8 + x], x < 5 ? 0x8042 : 0) << x << "," << y;
  gauge::ImageBuffer none{7, 2, 16, nullptr};
  EXPECT_FALSE(CopySurfaceOpaque(g_surfaces[0], none));
}

uint8_t g_lamp_byte = 0;
const uint8_t* LampByte() { return &g_lamp_byte; }

TEST_F(SheetFrameTest, LampsFollowTheirBytesAndAreWrittenOnlyOnAChange) {
  ChangeDetectorSlots<4> detector;
  gauge::ElementHeader* first = gauge_.header.elements_list[0];
  const SheetLampRow rows[] = {{3, LampByte}, {0, nullptr}};
  g_lamp_byte = 0;
  // Starts again at position 0. Each row is matched to its remembered value by position, so every
  // pass must visit the rows in the same order.
  detector.StartPass();
  UpdateSheetLamps(detector, first, rows);
  EXPECT_EQ(detector.position(), 2) << "one position per row, a missing block too";
  EXPECT_NE(gauge_.Element(3).image_flags & gauge::IMAGE_HIDDEN, 0u);
  EXPECT_NE(gauge_.Element(0).image_flags & gauge::IMAGE_HIDDEN, 0u) << "a missing block reads 0";
  // Flips the flag behind the detector's back. Since the byte is unchanged, the next pass must not
  // put it right.
  gauge_.Element(3).image_flags &= ~gauge::IMAGE_HIDDEN;
  detector.StartPass();
  UpdateSheetLamps(detector, first, rows);
  EXPECT_EQ(gauge_.Element(3).image_flags & gauge::IMAGE_HIDDEN, 0u) << "unchanged: not written";
  g_lamp_byte = 180;
  // Hides the lamp by hand, so that the visible state below can only come from the pass that sees
  // the byte go from 0 to 180.
  gauge_.Element(3).image_flags |= gauge::IMAGE_HIDDEN;
  detector.StartPass();
  UpdateSheetLamps(detector, first, rows);
  EXPECT_EQ(gauge_.Element(3).image_flags & gauge::IMAGE_HIDDEN, 0u);
}

TEST_F(SheetFrameTest, InstancesAndNightGroups) {
  SheetInstances instances;
  EXPECT_EQ(SheetFirstElement(instances), nullptr);
  Gauge other{kPlaces};
  InstallSheetInstance(instances, &gauge_.header);
  InstallSheetInstance(instances, &other.header);
  InstallSheetInstance(instances, &gauge_.header);  // installed again: moves to the end
  ASSERT_EQ(instances.count, 2);
  // Installing the first gauge again removes its old entry before adding the new one, so the other
  // gauge moves to the front and the count stays at 2.
  EXPECT_EQ(instances.table.entries[0], &other.header);
  EXPECT_EQ(SheetFirstElement(instances), &other.Element(0));
  RemoveSheetInstance(instances, &other.header);
  EXPECT_EQ(SheetFirstElement(instances), &gauge_.Element(0));
  EXPECT_EQ(GaugeFirstElement(nullptr), nullptr);

  uint8_t a = 1, b = 2;
  // Each group is first element, last element and light byte, both ends included. {3, 3} gives one
  // record and {0, 1} gives two, in the order of the groups.
  const SheetNightGroup groups[] = {{3, 3, &a}, {0, 1, &b}};
  RegisterSheetNightSurfaces(&gauge_.header, groups);
  ASSERT_EQ(NightSurfaces3DCount(), 3);
  EXPECT_EQ(NightSurfaceAt(0)->element, &gauge_.Element(3));
  EXPECT_EQ(NightSurfaceAt(0)->lightByte, &a);
  EXPECT_EQ(NightSurfaceAt(1)->element, &gauge_.Element(0));
  EXPECT_EQ(NightSurfaceAt(2)->element, &gauge_.Element(1));
  EXPECT_EQ(NightSurfaceAt(2)->lightByte, &b);
}

}  // namespace
