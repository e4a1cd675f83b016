/*
 * Follows pictures from the render step into the panel and checks the flags that hand them over.
 * PanelCreateSurfaces makes the surfaces valid and takes a render slot; PanelCopySurfaces marks
 * them shown, which lets the render step draw; a finished picture sets ready and clears shown
 * until the next copy collects it. The copy goes into the element's own pixels, or into a record's
 * working picture when target_record names one. Fake renderers stand in for the displays, and one
 * test runs drawing and freeing on separate threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "display/ChangeDetector.h"
#include "framework/AtomicBytes.h"
#include "host/gauges/DisplayRenderThread.h"
#include "host/gauges/SurfaceHandOver.h"
#include "host/gauges/layer/PanelLighting.h"
#include "panels/2d/PanelFrame.h"
#include "tests/host/gauges/layer/PanelTestGauge.h"

namespace {

uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }

// Element 0 the base, 1 and 2 the two windows of a clock, 3 a screen.
constexpr std::array<panel_test::ElementPlace, 4> kElements = {
    {{16, 8, 0, 0, gauge::ELEMENT_TYPE_STATIC_IMAGE}, {4, 4, 0, 0}, {4, 4, 4, 0}, {8, 4, 4, 4}}};

// The counters and switches are atomic because the last test runs the renderer on its own thread
// while the test thread watches them.
std::atomic<int> g_renders{0};
std::atomic<int> g_clock_draws{0};
std::atomic<bool> g_drawing{false};
std::atomic<bool> g_release{true};
// A plain byte is enough: it is written before the render thread starts, or used on one thread
// only.
uint8_t g_fill = 0x12;

// Fills the picture with g_fill bytes; while g_release is clear it holds the
// render thread inside the drawing.
bool FakeRenderer(gdi::HDC, DisplayGraphics*, DisplaySurface* surface, uint8_t variant) {
  EXPECT_EQ(variant, kDisplayVariantPanel2D);
  // Raised before the wait on g_release, so a test that sees it set knows the renderer is inside
  // the drawing and will stay there.
  g_drawing = true;
  while (!g_release) std::this_thread::yield();
  std::memset(surface->pixels, g_fill, static_cast<size_t>(surface->image_bytes));
  ++g_renders;
  g_drawing = false;
  return true;
}

bool FakeClock(DisplaySurface&, DisplaySurface&) {
  ++g_clock_draws;
  return true;
}

// The first entry draws element 3 with its own renderer. The other two have none and name each
// other in their last field, which makes them the pair that FakeClock draws in one call.
PanelScreen g_screens[3] = {{3, 80, 40, FakeRenderer}, {1, 20, 20, nullptr, -1, 2}, {2, 20, 20, nullptr, -1, 1}};
// Declared ahead because g_set needs its address while its body needs g_set.
void Render();
PanelScreens g_set{g_screens, kRenderSlotCptPanel, Render, FakeClock};
void Render() { PanelRender(g_set); }

class PanelSurfacesTest : public testing::Test {
 protected:
  void SetUp() override {
    SetPanelClock(TestClock);
    g_now = 100;
    g_renders = g_clock_draws = 0;
    g_release = true;
    g_fill = 0x12;
    AmbientLightColour = 0x7FFF;
    // g_screens is shared by the tests and one of them sets target_record; -1 sends the picture
    // back to the element itself.
    for (PanelScreen& s : g_screens) s.target_record = -1;
  }
  // The surfaces go first, which empties the render slot before the element records are freed.
  // Tests that already freed the surfaces reach PanelFreeSurfaces a second time here.
  void TearDown() override {
    PanelFreeSurfaces(g_set);
    PanelFreeElements(panel_);
    ForgetCurrentElementTable();
    SetPanelClock(nullptr);
    AmbientLightColour = 0x7FFF;
  }
  DisplaySurface& Surface(int i) { return g_screens[i].surface; }
  // Does by hand what a copy does for a valid surface, but for one window at a time, so the clock
  // pair can be caught half ready.
  void Shown(int i) { AtomicStore(Surface(i).shown, 1); }

  panel_test::TestGauge<4> gauge_{kElements};
  PanelFrameState panel_{.capacity = 4};
};

TEST_F(PanelSurfacesTest, ACreatedScreenTakesTheRenderSlotAndTheFreeGivesItBack) {
  PanelCreateSurfaces(g_set, &gauge_.Element(0));
  EXPECT_EQ(DisplayRenderThread::RenderSlot(kRenderSlotCptPanel), Render);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(AtomicLoad(Surface(i).valid), 1) << i;
  PanelFreeSurfaces(g_set);
  EXPECT_EQ(DisplayRenderThread::RenderSlot(kRenderSlotCptPanel), nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(AtomicLoad(Surface(i).valid), 0) << i;
  // Called directly, since the slot no longer holds it; the cleared valid flags alone must keep
  // the renderer from running.
  Render();
  EXPECT_EQ(g_renders, 0) << "nothing is drawn once the surfaces are gone";
}

TEST_F(PanelSurfacesTest, AClockPairIsDrawnOnlyWhenBothWindowsWait) {
  PanelCreateSurfaces(g_set, &gauge_.Element(0));
  Shown(1);
  Render();
  EXPECT_EQ(g_clock_draws, 0) << "the lower window has not been shown";
  Shown(2);
  Render();
  EXPECT_EQ(g_clock_draws, 1) << "one call draws both";
  EXPECT_EQ(AtomicLoad(Surface(1).ready), 1);
  EXPECT_EQ(AtomicLoad(Surface(2).ready), 1);
  EXPECT_EQ(AtomicLoad(Surface(1).shown), 0) << "a finished picture waits for the copy";
  Render();
  EXPECT_EQ(g_clock_draws, 1);
}

TEST_F(PanelSurfacesTest, APictureForTheElementIsCopiedOpaqueAndTheHostRedrawsIt) {
  PanelCreateSurfaces(g_set, &gauge_.Element(0));
  PanelCopySurfaces(g_set, panel_, &gauge_.Element(0));  // every valid surface shown
  Render();
  ASSERT_EQ(g_renders, 1);
  // Set by hand so that its clearing can be seen; a copy that left it set would not get the
  // element redrawn by the host.
  gauge_.Element(3).image_flags |= gauge::IMAGE_PIXELS_CURRENT;
  PanelCopySurfaces(g_set, panel_, &gauge_.Element(0));
  // Two fill bytes of 0x12 make the pixel 0x1212, and with bit 15 added it is 0x9212. The next
  // check reads the last pixel of the 8 x 4 element, so the whole picture is covered.
  EXPECT_EQ(gauge_.Pixel(3, 0, 0), 0x9212) << "bit 15 set on every pixel";
  EXPECT_EQ(gauge_.Pixel(3, 7, 3), 0x9212);
  EXPECT_EQ(gauge_.Element(3).image_flags & gauge::IMAGE_PIXELS_CURRENT, 0u);
  EXPECT_EQ(AtomicLoad(Surface(0).ready), 0);
  EXPECT_EQ(AtomicLoad(Surface(0).shown), 1) << "the render step may draw again";
}

TEST_F(PanelSurfacesTest, APictureForARecordIsRelitEvenInFullDaylight) {
  // 0xFFFF is a real lighting key: full daylight with bit 15.
  AmbientLightColour = 0xFFFF;
  PanelBeginBuild(panel_);
  PanelElementSource plain;
  ASSERT_EQ(CreatePanelElement(&gauge_.header, 0, nullptr, plain), 0);
  plain.cut_source = 0;
  // Records are numbered in the order they are created, so element 3 becomes record 1.
  const int32_t screen = CreatePanelElementFromSource(&gauge_.header, 3, plain);
  ASSERT_EQ(screen, 1);
  PanelCommitElements(panel_, &gauge_.header);
  PanelMakeCurrent(panel_);
  ASSERT_EQ(PanelElementAt(screen)->lastColour, 0xFFFF);

  // Has to be set before the surfaces are created, because it decides their layout: 8 pixels of 3
  // bytes give the 24-byte row checked below.
  g_screens[0].target_record = screen;
  PanelCreateSurfaces(g_set, &gauge_.Element(0));
  EXPECT_EQ(Surface(0).row_stride_bytes, 24) << "24 bits, the record's row layout";
  PanelCopySurfaces(g_set, panel_, &gauge_.Element(0));
  g_fill = 0x80;
  Render();
  PanelCopySurfaces(g_set, panel_, &gauge_.Element(0));
  PanelMakeCurrent(panel_);
  PanelElementRecord& r = *PanelElementAt(screen);
  EXPECT_EQ(r.mirrorBuffer.data[0], 0x80);
  // The light has not changed, so a record still keyed 0xFFFF would look up to date and keep the
  // old picture. The copy puts in the relight key to make the next commit light it again.
  EXPECT_EQ(r.lastColour, kPanelRelightKey);
  // Blanks the element, so a nonzero pixel afterwards can only come from the commit.
  gauge_.FillPixels(3, 0);
  g_now += 4;
  PanelCommitElements(panel_, &gauge_.header);
  EXPECT_NE(gauge_.Pixel(3, 0, 0), 0) << "the new picture was lit into the element";
}

TEST_F(PanelSurfacesTest, APreKillWaitsForADrawingRendererBeforeFreeing) {
  PanelCreateSurfaces(g_set, &gauge_.Element(0));
  // Marks the surface shown; without it the renderer would not be called and the wait for
  // g_drawing would never end.
  PanelCopySurfaces(g_set, panel_, &gauge_.Element(0));
  g_release = false;
  std::thread render([] { DisplayRenderThread::RunRenderPass(); });
  while (!g_drawing) std::this_thread::yield();
  std::atomic<bool> freed{false};
  std::thread kill([&] {
    PanelFreeSurfaces(g_set);
    freed = true;
  });
  // Gives the kill thread time to reach the free. If it is slow to start, freed is false anyway,
  // so a late thread can't make the check fail by mistake.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(freed) << "the surfaces are still being drawn into";
  EXPECT_EQ(AtomicLoad(Surface(0).valid), 1);
  g_release = true;
  render.join();
  kill.join();
  EXPECT_TRUE(freed);
  EXPECT_EQ(AtomicLoad(Surface(0).valid), 0);
}

}  // namespace
