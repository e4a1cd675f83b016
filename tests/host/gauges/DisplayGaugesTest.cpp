#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "blocks/FDESystemData.h"
#include "blocks/StatesSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/DisplayEntries.h"
#include "display/GraphicalSubsystem.h"
#include "host/gauges/DisplayGauges.h"
#include "host/gauges/DisplayRenderThread.h"
#include "platform/gauge/Gauge.h"
#include "platform/gauge/PanelServices.h"
#include "platform/graphics/GdiObjects.h"

extern "C" gauge::ImportEntry ImportTable[2];

namespace rt = DisplayRenderThread;

namespace {

TEST(GaugeElementList, FindsTheNthElementAndChangesOnlyItsFlags) {
  gauge::ElementHeader e[3]{};
  e[0].next = &e[1];
  e[1].next = &e[2];
  EXPECT_EQ(GetGaugeElement(&e[0], 0), &e[0]);
  EXPECT_EQ(GetGaugeElement(&e[0], 2), &e[2]);
  EXPECT_EQ(GetGaugeElement(&e[0], 3), nullptr);
  EXPECT_EQ(GetGaugeElement(nullptr, 0), nullptr);

  SetGaugeElementFlags(&e[0], 1, gauge::IMAGE_HIDDEN | gauge::IMAGE_PIXELS_CURRENT);
  EXPECT_EQ(ClearGaugeElementFlags(&e[0], 1, gauge::IMAGE_HIDDEN), &e[1]);
  SetGaugeElementFlags(&e[0], 5, gauge::IMAGE_HIDDEN);
  EXPECT_EQ(ClearGaugeElementFlags(&e[0], 5, gauge::IMAGE_HIDDEN), nullptr);
  EXPECT_EQ(e[0].image_flags, 0u);
  EXPECT_EQ(e[1].image_flags, gauge::IMAGE_PIXELS_CURRENT);
  EXPECT_EQ(e[2].image_flags, 0u);
}

// Each window's gauge, surface, slot, logical size and window ident.
struct Window {
  gauge::GaugeHeader* header;
  DisplaySurface& (*surface)();
  int slot;
  int32_t logical_height;
  uint32_t ident;
};
const Window kWindows[] = {
    {&PFD1_gauge, PfdPopupSurface, 4, 1336, 183},
    {&MFD1_gauge, MfdPopupSurface, 5, 1344, 184},
    {&ED_gauge, EdPopupSurface, 6, 1336, 185},
};

gauge::ElementHeader* Element(const Window& w) { return *w.header->elements_list; }
uint16_t LastPixel(const Window& w) {
  const gauge::ImageBuffer& image = Element(w)->image;
  return image.pixels[(image.height - 1) * image.stride_bytes / 2 + image.width - 1];
}

std::vector<uint32_t> g_toggled;
bool Toggle(uint32_t ident) {
  g_toggled.push_back(ident);
  return true;
}

// Which renderer entry drew, as a pixel value.
bool Draw(DisplaySurface* s, uint16_t colour) {
  ClearDisplaySurface(s, colour);
  return true;
}
bool DrawPfd1(gdi::HDC, DisplayGraphics*, DisplaySurface* s, uint8_t) { return Draw(s, 0x0101); }
bool DrawPfd2(gdi::HDC, DisplayGraphics*, DisplaySurface* s, uint8_t) { return Draw(s, 0x0202); }
bool DrawMfd1(gdi::HDC, DisplayGraphics*, DisplaySurface* s, uint8_t) { return Draw(s, 0x0303); }
bool DrawMfd2(gdi::HDC, DisplayGraphics*, DisplaySurface* s, uint8_t) { return Draw(s, 0x0404); }
bool DrawEd(gdi::HDC, DisplayGraphics*, DisplaySurface* s, uint8_t) { return Draw(s, 0x0505); }

class DisplayGaugesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = DisplayBlocks();
    DisplayBlocks() = {};
    objects_before = gdi::LiveObjectCount();
    table.slots[gauge::kTogglePanelWindow] = reinterpret_cast<void*>(&Toggle);
    ImportTable[0].table = &table;
    g_toggled.clear();
    PfdPopupSide = MfdPopupSide = 0;
  }
  void TearDown() override {
    for (const Window& w : kWindows) w.header->gauge_callback(w.header, gauge::PANEL_SERVICE_PRE_KILL, 0);
    rt::StopRenderThread();
    rt::SetRenderThreadStopTimeout(0);
    EXPECT_EQ(gdi::LiveObjectCount(), objects_before);
    ResetDisplayRenderers();
    ImportTable[0].table = nullptr;
    DisplayBlocks() = saved;
  }
  static void Call(const Window& w, int32_t service) { w.header->gauge_callback(w.header, service, 0); }

  DisplayBlockPointers saved{};
  size_t objects_before = 0;
  gauge::PanelServiceTable table{};
  // What the render thread reads; they outlive the thread, which TearDown stops.
  GraphicalSubsystem drawing;
  std::unique_ptr<StatesSystemData> states = std::make_unique<StatesSystemData>();
  std::unique_ptr<FDESystemData> fde = std::make_unique<FDESystemData>();
};

TEST_F(DisplayGaugesTest, InstallMakesTheSurfaceAndFillsTheSlotKillUndoesBoth) {
  for (const Window& w : kWindows) {
    SCOPED_TRACE(w.header->gauge_name);
    Call(w, gauge::PANEL_SERVICE_POST_INSTALL);
    const DisplaySurface& s = w.surface();
    EXPECT_EQ(+s.valid, 1);
    EXPECT_EQ(s.logical_width, 1002);
    EXPECT_EQ(s.logical_height, w.logical_height);
    EXPECT_EQ(s.pixel_width, 245);
    EXPECT_EQ(s.pixel_height, 309);
    EXPECT_NE(rt::RenderSlot(w.slot), nullptr);
    EXPECT_EQ(Element(w)->image_flags & 0xFF, 0x36u);

    // A reinstall frees the first surface before making the second.
    const size_t objects = gdi::LiveObjectCount();
    Call(w, gauge::PANEL_SERVICE_POST_INSTALL);
    EXPECT_EQ(gdi::LiveObjectCount(), objects);

    Call(w, gauge::PANEL_SERVICE_PRE_KILL);
    EXPECT_EQ(+w.surface().valid, 0);
    EXPECT_EQ(rt::RenderSlot(w.slot), nullptr);
    w.header->gauge_callback(nullptr, gauge::PANEL_SERVICE_POST_INSTALL, 0);
    EXPECT_EQ(+w.surface().valid, 0) << "a null header is ignored";
  }
}

TEST_F(DisplayGaugesTest, TheWindowsDrawWithTheModulesScreenEntries) {
  ResetDisplayRenderers();
  const PopupDisplayRenderers& r = DisplayRenderers();
  EXPECT_EQ(r.RenderPfd1, &RenderPfd1);
  EXPECT_EQ(r.RenderPfd2, &RenderPfd2);
  EXPECT_EQ(r.RenderMfd1, &RenderMfd1);
  EXPECT_EQ(r.RenderMfd2, &RenderMfd2);
  EXPECT_EQ(r.RenderEd, &RenderEd);
}

TEST_F(DisplayGaugesTest, FirstPictureArrivesAtALaterPreDrawFromTheChosenSide) {
  DisplayRenderers() = {DrawPfd1, DrawPfd2, DrawMfd1, DrawMfd2, DrawEd};
  for (const Window& w : kWindows) Call(w, gauge::PANEL_SERVICE_POST_INSTALL);
  const uint16_t placeholder = LastPixel(kWindows[0]);

  // The slots run on this thread here, in the render thread's place.
  rt::RunRenderPass();
  for (const Window& w : kWindows) Call(w, gauge::PANEL_SERVICE_PRE_DRAW);
  EXPECT_EQ(LastPixel(kWindows[0]), placeholder) << "nothing ready at the first pre-draw";
  rt::RunRenderPass();
  PfdPopupSide = 1;  // a picture already drawn is still copied
  for (const Window& w : kWindows) Call(w, gauge::PANEL_SERVICE_PRE_DRAW);
  EXPECT_EQ(LastPixel(kWindows[0]), 0x0101);
  EXPECT_EQ(LastPixel(kWindows[1]), 0x0303);
  EXPECT_EQ(LastPixel(kWindows[2]), 0x0505);
  EXPECT_EQ(Element(kWindows[0])->image_flags & gauge::IMAGE_PIXELS_CURRENT, 0u);

  MfdPopupSide = 1;
  rt::RunRenderPass();
  for (const Window& w : kWindows) Call(w, gauge::PANEL_SERVICE_PRE_DRAW);
  EXPECT_EQ(LastPixel(kWindows[0]), 0x0202);
  EXPECT_EQ(LastPixel(kWindows[1]), 0x0404);
}

TEST_F(DisplayGaugesTest, LeftClickTogglesTheWindowOtherButtonsDoNothing) {
  for (const Window& w : kWindows) {
    const gauge::MouseRect* area = &w.header->mouse_rect[4];
    ASSERT_EQ(area->type, gauge::MouseRectType::Child);
    EXPECT_EQ(area->event_flags, gauge::MOUSE_LEFTSINGLE);
    EXPECT_EQ(std::string(w.header->mouse_rect[2].tooltip), "CLICK TO CLOSE");
    gauge::PixelPoint point{100, 100};
    EXPECT_FALSE(area->callback(&point, gauge::MOUSE_RIGHTSINGLE));
    EXPECT_FALSE(area->callback(&point, gauge::MOUSE_LEFTSINGLE));
  }
  EXPECT_EQ(g_toggled, (std::vector<uint32_t>{183, 184, 185}));
}

// The render thread draws each picture in one colour that changes with
// every drawing; the host's pre-draw must only ever see whole pictures.
std::atomic<uint16_t> g_next_colour{1};
std::atomic<int> g_handshake_faults{0};
bool DrawNextColour(gdi::HDC, DisplayGraphics*, DisplaySurface* s, uint8_t) {
  if (!std::atomic_ref<uint8_t>(s->shown).load() || std::atomic_ref<uint8_t>(s->ready).load()) ++g_handshake_faults;
  const uint16_t colour = g_next_colour++ & 0x7FFF;
  for (int32_t y = 0; y < s->pixel_height; ++y)
    for (int32_t x = 0; x < s->pixel_width; ++x) s->pixels[y * s->row_stride_bytes / 2 + x] = colour;
  return true;
}

TEST_F(DisplayGaugesTest, RenderThreadServesTheWindowsWithoutTornPictures) {
  g_handshake_faults = 0;
  DisplayBlocks().graphics = &drawing;
  DisplayBlocks().StatesData_ = states.get();
  DisplayBlocks().fdeData_ = fde.get();
  DisplayRenderers() = {DrawNextColour, DrawNextColour, DrawNextColour, DrawNextColour, DrawNextColour};
  rt::SetRenderThreadStopTimeout(20);
  rt::StartRenderThread();
  for (const Window& w : kWindows) Call(w, gauge::PANEL_SERVICE_POST_INSTALL);

  int pictures = 0;
  uint16_t last[3];
  for (int i = 0; i < 3; ++i) last[i] = Element(kWindows[i])->image.pixels[0];
  for (long frame = 0; pictures < 600 && frame < 50'000'000; ++frame) {
    for (int i = 0; i < 3; ++i) {
      const Window& w = kWindows[i];
      Call(w, gauge::PANEL_SERVICE_PRE_DRAW);
      const gauge::ImageBuffer& image = Element(w)->image;
      const uint16_t first = image.pixels[0];
      if (first == last[i]) continue;
      ++pictures;
      last[i] = first;
      for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
          ASSERT_EQ(image.pixels[y * image.stride_bytes / 2 + x], first)
              << w.header->gauge_name << " " << x << "," << y;
    }
    // Now and then a window is closed and opened again while the thread draws.
    if (frame % 997 == 0) {
      Call(kWindows[frame % 3], gauge::PANEL_SERVICE_PRE_KILL);
      Call(kWindows[frame % 3], gauge::PANEL_SERVICE_POST_INSTALL);
    }
  }
  EXPECT_GE(pictures, 600);
  EXPECT_EQ(g_handshake_faults, 0);
}

}  // namespace
