// The third cockpit sheet's frame: its six surfaces with recording
// renderers, the window and page-writer gates, the HGS canvas, the grid's
// placement and the night-light registration.
#include "panels/vc/Sheet3Gauge.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/HGSSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/VectorCanvas.h"
#include "framework/ModuleContext.h"
#include "host/gauges/DisplayGauges.h"
#include "host/gauges/DisplayRenderThread.h"
#include "host/gauges/PanelWindows.h"
#include "host/gauges/SurfaceHandOver.h"
#include "host/gauges/layer/PanelLighting.h"
#include "panels/vc/NightSurfaces3D.h"
#include "platform/gauge/Gauge.h"
#include "platform/graphics/GdiObjects.h"

namespace {

namespace rt = DisplayRenderThread;

// What the substitute renderers were asked to draw. A test empties it before a pass to see that
// pass alone.
struct Recorder {
  std::vector<int> screens;  // surface indices drawn, in order (the HGS panel as 5)
  std::vector<VectorCanvas*> canvases;
};
Recorder g_record;

int SurfaceIndex(const DisplaySurface* s) { return static_cast<int>(s - VCSheet3Surfaces()); }
// A different colour for each surface, from 0x0421 for surface 0 to 0x18C6 for surface 5. Bit 15
// stays clear, so the tests can see that the copy into the element sets it.
uint16_t ScreenColour(int index) { return static_cast<uint16_t>(0x0421 * (index + 1)); }

bool RecordScreen(gdi::HDC, DisplayGraphics*, DisplaySurface* s, uint8_t instance, uint8_t variant) {
  EXPECT_EQ(instance, 0);
  EXPECT_EQ(variant, kDisplayVariantVirtualCockpit);
  g_record.screens.push_back(SurfaceIndex(s));
  ClearDisplaySurface(s, ScreenColour(SurfaceIndex(s)));
  return true;
}

// Is handed a device context and no surface, so comparing it with surface 4's own context is what
// ties the call to that surface.
bool RecordRadio(gdi::HDC dc, DisplayGraphics*, uint8_t instance, uint8_t variant) {
  EXPECT_EQ(dc, VCSheet3Surfaces()[4].memory_dc);
  EXPECT_EQ(instance, 0);
  EXPECT_EQ(variant, kDisplayVariantVirtualCockpit);
  g_record.screens.push_back(4);
  ClearDisplaySurface(&VCSheet3Surfaces()[4], ScreenColour(4));
  return true;
}

// Gets only the canvas, so it fills surface 5 itself and keeps the pointer for comparison with
// VCSheet3HgsCanvas().
void RecordHgs(VectorCanvas* canvas, int32_t, int32_t) {
  g_record.screens.push_back(5);
  g_record.canvases.push_back(canvas);
  ClearDisplaySurface(&VCSheet3Surfaces()[5], ScreenColour(5));
}

class Sheet3GaugeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ModuleBlocks();
    saved_display_ = DisplayBlocks();
    ModuleBlocks() = {};
    ModuleBlocks().electricsData_ = electrics.get();
    DisplayBlocks().electricsData_ = electrics.get();
    DisplayBlocks().FMC_ = fmc.get();
    DisplayBlocks().HGS_ = hgs.get();
    // Not zero, since the HGS panel is skipped at 0; the test that wants it skipped sets that
    // itself.
    hgs->panelRedraw = 100;
    ResetPanelWindowValues();
    WindowVisibleFlags[kWindow30Flag] = 0;
    WindowVisibleFlags[kWindow40Flag] = 0;
    NightSurfaces3DReset();
    g_record = {};
    VCSheet3Renderers& r = VCSheet3DisplayRenderers();
    for (PopupDisplayRenderer& screen : r.screens) screen = RecordScreen;
    r.radio = RecordRadio;
    r.hgs = RecordHgs;
    // Taken before a test installs the gauge, as the baseline for the count in TearDown().
    objects_before_ = gdi::LiveObjectCount();
  }
  void TearDown() override {
    // This also runs after a test that never installed the gauge and after one that has already
    // killed it, so PRE_KILL must bear both. It comes first, while the fixture's blocks are still
    // in place and before the objects are counted.
    Call(gauge::PANEL_SERVICE_PRE_KILL);
    EXPECT_EQ(gdi::LiveObjectCount(), objects_before_) << "every surface freed";
    EXPECT_EQ(VCSheet3HgsCanvas(), nullptr);
    ResetVCSheet3Renderers();
    NightSurfaces3DReset();
    ResetPanelWindowValues();
    DisplayBlocks() = saved_display_;
    ModuleBlocks() = saved_;
  }

  static void Call(int32_t service, gauge::GaugeHeader* g = &VC_sheet3_gauges) { VCSheet3Callback(g, service, 0); }
  static gauge::ElementHeader* First() { return *VC_sheet3_gauges.elements_list; }
  // n counts from the head of the list: 0 is the 1024 x 1024 background, and 70 - i is the element
  // that shows surface i.
  static gauge::ElementHeader* Element(int n) { return GetGaugeElement(First(), n); }
  static DisplaySurface& Surface(int i) { return VCSheet3Surfaces()[i]; }
  // Install, let the host take the empty pictures, one render pass.
  void InstallAndDraw() {
    Call(gauge::PANEL_SERVICE_POST_INSTALL);
    // A pass before the first pre-draw draws nothing, so without this call the record would stay
    // empty.
    Call(gauge::PANEL_SERVICE_PRE_DRAW);
    rt::RunRenderPass();
  }

  std::unique_ptr<ElectricalSystemData> electrics = std::make_unique<ElectricalSystemData>();
  std::unique_ptr<FMCSystemData> fmc = std::make_unique<FMCSystemData>();
  std::unique_ptr<HGSSystemData> hgs = std::make_unique<HGSSystemData>();

 private:
  ModuleBlockPointers saved_{};
  DisplayBlockPointers saved_display_{};
  size_t objects_before_ = 0;
};

TEST_F(Sheet3GaugeTest, TheElementListHoldsTheSheetsElementsWithTheirResourcesAndFlags) {
  LoadVCSheet3Elements();
  int count = 0;
  for (gauge::ElementHeader* e = First(); e; e = e->next) {
    EXPECT_LE(e->x + e->image.width, 1024) << count;
    EXPECT_LE(e->y + e->image.height, 1024) << count;
    ++count;
  }
  EXPECT_EQ(count, kVCSheet3ElementCount);
  struct Row {
    int n;
    int32_t resource, x, y;
    uint32_t flags;
    int32_t width, height;
  };
  // The sampled elements from 74 on are still at 0, 0 after loading; the grid gets its places when
  // the gauge connects to the window.
  const Row rows[] = {
      {0, 9220, 0, 0, 0x40000010, 1024, 1024},   {5, 13488, 614, 129, 0x20000011, 64, 2},
      {6, 13472, 537, 221, 0x20000011, 62, 2},   {25, 13456, 510, 418, 0x20000011, 16, 12},
      {35, 13600, 722, 421, 0x20000011, 249, 158}, {40, 13760, 324, 480, 0x20000011, 282, 187},
      {64, 14000, 780, 320, 0x20000012, 12, 10},  {65, 18032, 483, 671, 0x20000010, 132, 111},
      {67, 17984, 821, 581, 0x20000010, 201, 200}, {70, 18000, 261, 3, 0x20000010, 251, 160},
      {73, 13984, 967, 125, 0x20000012, 18, 18},  {74, 17360, 0, 0, 0x20000012, 62, 25},
      {87, 17152, 0, 0, 0x20000012, 62, 25},      {88, 17104, 0, 0, 0x20000012, 62, 25},
      {89, 17088, 0, 0, 0x20000012, 62, 25},      {94, 17008, 0, 0, 0x20000012, 62, 25},
      {95, 16992, 0, 0, 0x20000012, 62, 25},      {101, 16896, 0, 0, 0x20000012, 62, 25},
      {102, 16848, 0, 0, 0x20000012, 62, 25},     {129, 16384, 0, 0, 0x20000012, 62, 25},
      {130, 14800, 0, 0, 0x20000012, 62, 25},     {157, 14336, 0, 0, 0x20000012, 62, 25},
      {171, 14080, 0, 0, 0x20000012, 62, 25},
  };
  for (const Row& r : rows) {
    const gauge::ElementHeader* e = Element(r.n);
    ASSERT_NE(e, nullptr) << r.n;
    EXPECT_EQ(e->type, r.n == 0 ? gauge::ELEMENT_TYPE_STATIC_IMAGE : gauge::ELEMENT_TYPE_ICON) << r.n;
    EXPECT_EQ(e->id, r.resource) << r.n;
    EXPECT_EQ(e->x, r.x) << r.n;
    EXPECT_EQ(e->y, r.y) << r.n;
    EXPECT_EQ(e->image_flags, r.flags) << r.n;
    EXPECT_EQ(e->image.width, r.width) << r.n;
    EXPECT_EQ(e->image.height, r.height) << r.n;
  }
}

TEST_F(Sheet3GaugeTest, SurfacesComeFromElementSeventyMinusTheirIndexAndAllSixDraw) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  EXPECT_EQ(rt::RenderSlot(kRenderSlotVcSheet3), &VCSheet3Render);
  // The pixel size comes from the element's image, but the logical size is the surface's own, and
  // the two can differ: surface 5 is 132 x 113 logical on the 132 x 111 pixels of element 65, and
  // surface 3 is 200 x 200 on the 201 x 200 pixels of element 67.
  const int32_t logical[kVCSheet3SurfaceCount][2] = {{251, 160}, {251, 160}, {200, 200},
                                                     {200, 200}, {77, 37},   {132, 113}};
  for (int i = 0; i < kVCSheet3SurfaceCount; ++i) {
    EXPECT_EQ(+Surface(i).valid, 1) << i;
    EXPECT_EQ(Surface(i).pixel_width, Element(70 - i)->image.width) << i;
    EXPECT_EQ(Surface(i).pixel_height, Element(70 - i)->image.height) << i;
    EXPECT_EQ(Surface(i).logical_width, logical[i][0]) << i;
    EXPECT_EQ(Surface(i).logical_height, logical[i][1]) << i;
  }
  rt::RunRenderPass();
  EXPECT_TRUE(g_record.screens.empty()) << "nothing before the first pre-draw";
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  rt::RunRenderPass();
  EXPECT_EQ(g_record.screens, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  ASSERT_EQ(g_record.canvases.size(), 1u);
  EXPECT_EQ(g_record.canvases[0], VCSheet3HgsCanvas());
  // Rendering fills the surfaces; this next pre-draw copies them into the element images. The copy
  // sets bit 15, so 0x0421 arrives as 0x8421.
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  for (int i = 0; i < kVCSheet3SurfaceCount; ++i) {
    EXPECT_EQ(Element(70 - i)->image.pixels[0], ScreenColour(i) | 0x8000) << i;
    EXPECT_EQ(Element(70 - i)->image_flags & gauge::IMAGE_PIXELS_CURRENT, 0u) << i;
  }
}

TEST_F(Sheet3GaugeTest, EveryCopiedPixelIsOpaqueOverTheOddWidths) {
  InstallAndDraw();
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  for (int i = 0; i < kVCSheet3SurfaceCount; ++i) {
    // Rows are stepped by the stride, halved because it counts bytes and a pixel has two; a row
    // may be longer than the image is wide. With odd widths such as 251 and 201, a copy that
    // worked on pairs of pixels would miss the last column.
    const gauge::ImageBuffer& image = Element(70 - i)->image;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        ASSERT_EQ(image.pixels[y * image.stride_bytes / 2 + x], ScreenColour(i) | 0x8000)
            << "element " << 70 - i << " at " << x << "," << y;
  }
}

TEST_F(Sheet3GaugeTest, Window30KeepsBothCduPicturesAndWindow40TheOtherFour) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  WindowVisibleFlags[kWindow30Flag] = 1;
  rt::RunRenderPass();
  EXPECT_EQ(g_record.screens, (std::vector<int>{2, 3, 4, 5}));
  // Takes the four finished pictures, so that their absence from the next pass comes from window
  // 40 and not from a picture still waiting for the host.
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  g_record = {};
  WindowVisibleFlags[kWindow30Flag] = 0;
  WindowVisibleFlags[kWindow40Flag] = 1;
  rt::RunRenderPass();
  EXPECT_EQ(g_record.screens, (std::vector<int>{0, 1}));
  g_record = {};
  WindowVisibleFlags[kWindow30Flag] = 1;
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  rt::RunRenderPass();
  EXPECT_TRUE(g_record.screens.empty()) << "both console windows open: the sheet draws nothing";
}

TEST_F(Sheet3GaugeTest, AHeldPageWriterSkipsThatCduOnly) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  fmc->FMC[0].interfce.writer_busy = 1;  // CDU 1: surface 1
  rt::RunRenderPass();
  EXPECT_EQ(g_record.screens, (std::vector<int>{0, 2, 3, 4, 5}));
  EXPECT_EQ(+Surface(1).ready, 0);
  fmc->FMC[0].interfce.writer_busy = 0;
  fmc->FMC[1].interfce.writer_busy = 1;  // CDU 2: surface 0, whose picture waits for the host
  g_record = {};
  // No pre-draw came in between: surfaces 0 and 2 to 5 still hold their pictures and are left
  // alone, while surface 1, skipped last time, is free to draw now.
  rt::RunRenderPass();
  EXPECT_EQ(g_record.screens, std::vector<int>{1});
}

TEST_F(Sheet3GaugeTest, TheHgsPanelDrawsOnlyWhileItsRedrawCountIsNotZero) {
  hgs->panelRedraw = 0;
  InstallAndDraw();
  EXPECT_EQ(g_record.screens, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(+Surface(5).ready, 0);
  // Read before the pre-draw, which copies the five drawn surfaces but must pass over the one that
  // is not ready.
  const uint16_t placeholder = Element(65)->image.pixels[0];
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  EXPECT_EQ(Element(65)->image.pixels[0], placeholder) << "element 65 keeps its picture";
  hgs->panelRedraw = 1;
  g_record = {};
  rt::RunRenderPass();
  EXPECT_EQ(g_record.screens, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(Sheet3GaugeTest, TheHgsCanvasCoversSurfaceFivesPixelsWithThePanelsWorld) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  VectorCanvas* canvas = VCSheet3HgsCanvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->width(), 132);
  EXPECT_EQ(canvas->height(), 111);
  // The lower half of the 132 x 113 world is the lower half of the pixels.
  const double half[] = {0, 56.5, 132, 56.5, 132, 113, 0, 113};
  canvas->Clear();
  canvas->AddPolygon(half, sizeof half, 0x00FF00, 1);
  canvas->FillPath(0x00FF00);
  const DisplaySurface& s = Surface(5);
  auto pixel = [&](int x, int y) { return s.pixels[y * s.row_stride_bytes / 2 + x]; };
  EXPECT_EQ(pixel(66, 50), 0);
  // Full green in 5-5-5 form is 0x03E0, and bit 15 makes it 0x83E0.
  EXPECT_EQ(pixel(66, 60), 0x83E0);
  EXPECT_EQ(pixel(131, 110), 0x83E0) << "the last pixel";
}

TEST_F(Sheet3GaugeTest, ASecondPostInstallLeavesSixSurfacesAndOneCanvas) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  const size_t objects = gdi::LiveObjectCount();
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  EXPECT_EQ(gdi::LiveObjectCount(), objects) << "the first install's surfaces were freed";
  for (int i = 0; i < kVCSheet3SurfaceCount; ++i) EXPECT_EQ(+Surface(i).valid, 1) << i;
  EXPECT_NE(VCSheet3HgsCanvas(), nullptr);
  EXPECT_EQ(VCSheet3Instances().count, 1);
  // One registration holds 165 records: elements 1 to 64 and the 101 from 71 to 171. A second
  // install that added to the list instead of replacing it would give 330.
  EXPECT_EQ(NightSurfaces3DCount(), 165);
  EXPECT_EQ(rt::RenderSlot(kRenderSlotVcSheet3), &VCSheet3Render);
  Call(gauge::PANEL_SERVICE_PRE_KILL);
  EXPECT_EQ(rt::RenderSlot(kRenderSlotVcSheet3), nullptr);
  EXPECT_EQ(VCSheet3HgsCanvas(), nullptr);
  for (int i = 0; i < kVCSheet3SurfaceCount; ++i) EXPECT_EQ(+Surface(i).valid, 0) << i;
  VCSheet3Render();  // a late pass finds nothing to draw
  EXPECT_TRUE(g_record.screens.empty());
}

TEST_F(Sheet3GaugeTest, ConnectingToTheWindowPlacesTheGridAndForcesEveryGridState) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  for (uint8_t& state : VCSheet3GridStates) state = 0;
  Call(gauge::PANEL_SERVICE_CONNECT_TO_WINDOW);
  for (uint8_t state : VCSheet3GridStates) EXPECT_EQ(+state, 255);
  // Light L is element 171 - L, in row L div 14 and column L mod 14.
  const int corners[][3] = {{0, 8, 792}, {13, 929, 792}, {84, 8, 979}, {97, 929, 979}, {15, 78, 823}};
  for (const auto& c : corners) {
    EXPECT_EQ(Element(171 - c[0])->x, c[1]) << "light " << c[0];
    EXPECT_EQ(Element(171 - c[0])->y, c[2]) << "light " << c[0];
  }
  EXPECT_EQ(Element(73)->x, 967) << "the lamps before the grid stay";
}

TEST_F(Sheet3GaugeTest, NightRegistrationTakesTheElementsInOrderWithTheirLightBytes) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  const auto& l = electrics->lights;
  // The records are compared by position, so the breaks in the sequence matter: 40 comes straight
  // after 16, and 36 before 35. Element 0 and elements 65 to 70, the background and the six
  // display surfaces, are not registered.
  std::vector<std::pair<int, const uint8_t*>> expected;
  auto add = [&](int first, int last, const uint8_t* light) {
    for (int n = first; n <= last; ++n) expected.push_back({n, light});
  };
  add(1, 16, &l.CENTER_FWD_light);
  add(40, 40, &l.CENTER_FWD_light);
  add(17, 34, &l.CENTER_AFT_light);
  add(36, 36, &l.FOSIDE_light);
  add(35, 35, &l.FOSIDE_light);
  add(37, 37, &l.CPTSIDE_light);
  add(38, 39, &l.OH_light);
  add(41, 64, &PanelBrightnessLevel);
  add(71, 73, &PanelBrightnessLevel);
  add(74, 171, &PanelBrightnessLevel);
  ASSERT_EQ(NightSurfaces3DCount(), static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    const NightSurfaceRecord* r = NightSurfaceAt(static_cast<int32_t>(i));
    EXPECT_EQ(r->element, Element(expected[i].first)) << i;
    // Compares addresses: the record points to the live brightness byte and holds no copy of the
    // level.
    EXPECT_EQ(r->lightByte, expected[i].second) << i;
  }
}

TEST_F(Sheet3GaugeTest, WithoutTheElectricalBlockThereIsNoNightRegistration) {
  // Only the module's pointer is cleared; the display set keeps its own. Even the elements lit by
  // PanelBrightnessLevel, which lies outside the electrical block, then go unregistered, while the
  // surfaces are still made.
  ModuleBlocks().electricsData_ = nullptr;
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  EXPECT_EQ(NightSurfaces3DCount(), 0);
  EXPECT_EQ(+Surface(0).valid, 1);
}

}  // namespace
