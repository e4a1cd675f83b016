#include <string>

#include "host/gauges/DisplayRenderThread.h"
#include "host/gauges/StbyPopupGauge.h"
#include "tests/host/gauges/PopupTestBed.h"

namespace rt = DisplayRenderThread;

namespace {

bool DrawStby(gdi::HDC, DisplayGraphics*, DisplaySurface* s, uint8_t variant) {
  EXPECT_EQ(variant, kDisplayVariantPopupWindow);
  ClearDisplaySurface(s, 0x0444);
  return true;
}

class StbyPopupTest : public popup_test::PopupTestBed {
 protected:
  void TearDown() override {
    Call(gauge::PANEL_SERVICE_PRE_KILL);
    SetStbyPopupRenderer(nullptr);
    ExpectNoObjectsLeft();
    PopupTestBed::TearDown();
  }
  static void Call(int32_t service) { STBYPopupGaugeCallback(&STBYPOPUP_gauge, service, 0); }
};

TEST_F(StbyPopupTest, PictureReachesTheElementOnlyThroughTheHandshake) {
  SetStbyPopupRenderer(DrawStby);
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  gauge::ElementHeader* e = *STBYPOPUP_gauge.elements_list;
  EXPECT_EQ(e->image.width, 200);
  EXPECT_EQ(e->image.height, 196);
  EXPECT_EQ(e->image_flags, 0x36u);
  const DisplaySurface& s = StbyPopupSurface();
  EXPECT_EQ(+s.valid, 1);
  EXPECT_EQ(s.logical_width, 200);
  EXPECT_EQ(s.logical_height, 196);
  EXPECT_NE(rt::RenderSlot(kRenderSlotStbyPopup), nullptr);
  const uint16_t placeholder = e->image.pixels[100];

  rt::RunRenderPass();  // not shown yet: nothing drawn
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  EXPECT_EQ(e->image.pixels[100], placeholder);
  rt::RunRenderPass();
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  EXPECT_EQ(e->image.pixels[100], 0x0444);

  // A reinstall frees the first surface; a kill empties the slot.
  const size_t objects = gdi::LiveObjectCount();
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  EXPECT_EQ(gdi::LiveObjectCount(), objects);
  Call(gauge::PANEL_SERVICE_PRE_KILL);
  EXPECT_EQ(rt::RenderSlot(kRenderSlotStbyPopup), nullptr);
  EXPECT_EQ(+StbyPopupSurface().valid, 0);
}

TEST_F(StbyPopupTest, LeftClickOnTheInstrumentTogglesItsWindow) {
  const gauge::MouseRect* t = STBYPOPUP_gauge.mouse_rect;
  EXPECT_EQ(std::string(t[2].tooltip), "CLICK TO CLOSE");
  const gauge::MouseRect* close = popup_test::AreaAt(t, 25, 25);
  EXPECT_EQ(close->width, 175);
  EXPECT_EQ(close->height, 171);
  EXPECT_EQ(close->event_flags, gauge::MOUSE_LEFTSINGLE);
  popup_test::Press(close, gauge::MOUSE_LEFTSINGLE);
  EXPECT_EQ(popup_test::g_windows.toggled, std::vector<uint32_t>{188});
}

}  // namespace
