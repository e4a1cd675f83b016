#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "blocks/CduKeys.h"
#include "display/CduRenderer.h"
#include "display/DisplayBlockPointers.h"
#include "display/GraphicalSubsystem.h"
#include "fms/cdu/CduScreen.h"
#include "host/gauges/CduPopupGauge.h"
#include "host/gauges/DisplayRenderThread.h"
#include "display/ChangeDetector.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "host/gauges/layer/PopupSides.h"
#include "tests/host/gauges/PopupTestBed.h"

namespace rt = DisplayRenderThread;
using popup_test::AreaAt;
using popup_test::Press;

namespace {

constexpr uint32_t kPress = gauge::MOUSE_LEFTSINGLE;
constexpr uint32_t kRelease = gauge::MOUSE_LEFTRELEASE;
constexpr uint32_t kLeave = gauge::MOUSE_LEAVE;

gauge::ElementHeader* Element(int n) {
  gauge::ElementHeader* e = *FMSPOPUP_gauge.elements_list;
  for (int i = 0; e && i < n; ++i) e = e->next;
  return e;
}

bool DrawCdu1(gdi::HDC, DisplayGraphics*, DisplaySurface* s, uint8_t instance, uint8_t variant) {
  EXPECT_EQ(instance, 0);
  EXPECT_EQ(variant, kDisplayVariantPopupWindow);
  ClearDisplaySurface(s, 0x1111);
  return true;
}
bool DrawCdu2(gdi::HDC, DisplayGraphics*, DisplaySurface* s, uint8_t, uint8_t) {
  ClearDisplaySurface(s, 0x2222);
  return true;
}

class CduPopupTest : public popup_test::PopupTestBed {
 protected:
  void SetUp() override {
    PopupTestBed::SetUp();
    CduPopupSide = 0;
    CduPopupStatics().last_update_tick = 0;
  }
  void TearDown() override {
    Call(gauge::PANEL_SERVICE_PRE_KILL);
    ExpectNoObjectsLeft();
    SetCduPopupRenderers(nullptr, nullptr);
    SetPanelClock(nullptr);
    CduPopupSide = 0;
    PopupTestBed::TearDown();
  }
  static void Call(int32_t service) { FMSPopupGaugeCallback(&FMSPOPUP_gauge, service, 0); }
  uint8_t Key(int unit) const { return +fmc->FMC[unit].eventState.key_press_input; }
};

TEST_F(CduPopupTest, EveryKeyAreaSitsWhereTheUnitHasItAndWritesItsCode) {
  // A sample of the unit's layout, one or two keys per row of keys.
  struct Row {
    const char* name;
    uint8_t code;
    int32_t x, y, w, h;
  };
  const Row rows[] = {
      {"L1", 1, 2, 51, 34, 18},        {"L5", 5, 2, 142, 34, 18},       {"R3", 8, 252, 98, 35, 18},
      {"DATA", 20, 11, 167, 28, 22},   {"PREV", 25, 157, 167, 28, 22},  {"FUEL", 30, 11, 192, 28, 22},
      {"NEXT", 35, 157, 192, 28, 22},  {"A", 100, 11, 220, 22, 23},     {"N", 113, 161, 247, 22, 23},
      {"O", 114, 36, 270, 22, 23},     {"Z", 125, 161, 295, 22, 23},    {"1", 201, 192, 167, 26, 22},
      {"9", 209, 249, 217, 26, 22},    {"BACK", 240, 191, 241, 27, 22}, {"0", 200, 221, 241, 26, 22},
      {"MSG", 241, 250, 241, 27, 22},  {"PLUSMINUS", 243, 221, 267, 27, 22}, {"ENTER", 244, 192, 296, 50, 22},
  };
  for (const Row& r : rows) {
    const gauge::MouseRect* area = AreaAt(FMSPOPUP_gauge.mouse_rect, r.x, r.y);
    EXPECT_EQ(area->width, r.w) << r.name;
    EXPECT_EQ(area->height, r.h) << r.name;
    EXPECT_EQ(area->cursor, 5) << r.name;
    EXPECT_EQ(area->event_flags, 0x20020800u) << r.name;
    Press(area, kPress);
    EXPECT_EQ(Key(0), r.code) << r.name;
    Press(area, kRelease);
    EXPECT_EQ(Key(0), r.code) << r.name << ": a release leaves the code for the FMS";
  }

  // All 63 keys, in table order after the parent, with 63 different codes.
  std::set<int> codes;
  for (int k = 0; k < kCduKeyCount; ++k) {
    const gauge::MouseRect& area = FMSPOPUP_gauge.mouse_rect[1 + k];
    ASSERT_EQ(area.type, gauge::MouseRectType::Child);
    Press(&area, kPress);
    codes.insert(Key(0));
  }
  EXPECT_EQ(codes.size(), 63u);
  EXPECT_EQ(codes.count(0), 0u);
}

TEST_F(CduPopupTest, OnOffIsHeldOnlyWhileTheButtonIsDown) {
  const gauge::MouseRect* onoff = AreaAt(FMSPOPUP_gauge.mouse_rect, 192, 267);
  const struct {
    uint32_t flags;
    uint8_t key;
    const char* note;
  } steps[] = {
      {kPress, 242, "press"},
      {kRelease, 0, "release"},
      {kPress, 242, "second press"},
      {kLeave, 0, "pointer leaves the pressed key"},
  };
  for (const auto& s : steps) {
    Press(onoff, s.flags);
    EXPECT_EQ(Key(0), s.key) << s.note;
  }
  // Another key's leave writes nothing.
  Press(AreaAt(FMSPOPUP_gauge.mouse_rect, 11, 167), kPress);
  Press(AreaAt(FMSPOPUP_gauge.mouse_rect, 11, 167), kLeave);
  EXPECT_EQ(Key(0), 20);
}

TEST_F(CduPopupTest, KeysReachTheSelectedUnitAndEveryCallAsksForAClick) {
  const gauge::MouseRect* enter = AreaAt(FMSPOPUP_gauge.mouse_rect, 192, 296);
  for (uint32_t flags : {kPress, kRelease, kLeave}) {
    sound->request_switch_sound = 0;
    sound->request_switch_pos = {9, 9, 9};
    Press(enter, flags);
    EXPECT_EQ(SoundId(), 4);
    EXPECT_DOUBLE_EQ(+sound->request_switch_pos.x, 0.0);
    EXPECT_DOUBLE_EQ(+sound->request_switch_pos.y, -2.2);
    EXPECT_DOUBLE_EQ(+sound->request_switch_pos.z, -2.7);
  }
  CduPopupSide = 1;
  fmc->FMC[0].eventState.key_press_input = 0;
  Press(enter, kPress);
  EXPECT_EQ(Key(1), 244);
  EXPECT_EQ(Key(0), 0);

  // Without the blocks a click does nothing and does not fail.
  ModuleBlocks().FMC_ = nullptr;
  ModuleBlocks().Sound_ = nullptr;
  Press(enter, kPress);
}

TEST_F(CduPopupTest, LightMapFollowsTheDomeAndStormLights) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  const struct {
    uint8_t dome, storm;
    int32_t light_map;
  } rows[] = {{0, 0, -1}, {1, 0, 0}, {0, 1, 1}, {1, 1, 2}};
  for (const auto& r : rows) {
    electrics->lights.DOME_light = r.dome;
    electrics->lights.STORM_light = r.storm;
    Call(gauge::PANEL_SERVICE_PRE_UPDATE);
    EXPECT_EQ(CduPopupStatics().LightMapIndex, r.light_map) << +r.dome << "/" << +r.storm;
  }
}

TEST_F(CduPopupTest, InstallBuildsTheLayerBodyAndKeysShowAtOnce) {
  uint32_t now = 100;
  static uint32_t* clock = nullptr;
  clock = &now;
  SetPanelClock([] { return *clock; });
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  const CduPopupState& st = CduPopupStatics();
  EXPECT_EQ(st.layer_count, 7);
  EXPECT_EQ(st.LightMapIndex, 0) << "record 0 is the dome light map";
  EXPECT_NE(rt::RenderSlot(kRenderSlotCduPopup), nullptr);
  for (int n = 1; n <= 3; ++n) EXPECT_NE(Element(n)->image_flags & gauge::IMAGE_HIDDEN, 0u) << n;
  EXPECT_NE(Element(7)->image_flags & gauge::IMAGE_HIDDEN_UNTIL_PICTURE, 0u);

  // The key pictures follow the key backlight: with the backlight off they
  // are transparent, so that the body beneath shows; the host is told to
  // take them up.
  electrics->lights.CENTER_FWD_light = 0;
  for (int n : {4, 5, 6}) Element(n)->image_flags |= gauge::IMAGE_PIXELS_CURRENT;
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  for (int n : {4, 5, 6}) {
    EXPECT_EQ(Element(n)->image_flags & gauge::IMAGE_PIXELS_CURRENT, 0u) << "element " << n << " committed";
    EXPECT_EQ(Element(n)->image.pixels[Element(n)->image.stride_bytes / 2 * 5 + 5], 0) << n;
  }
  EXPECT_NE(Element(0)->image.pixels[5], 0x8000) << "the body has no backlight level";

  // A reinstall frees the layer and the surface before making new ones.
  const size_t objects = gdi::LiveObjectCount();
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  EXPECT_EQ(gdi::LiveObjectCount(), objects);
  EXPECT_EQ(CduPopupStatics().layer_count, 7);

  Call(gauge::PANEL_SERVICE_PRE_KILL);
  EXPECT_EQ(rt::RenderSlot(kRenderSlotCduPopup), nullptr);
  EXPECT_EQ(CduPopupStatics().layer, nullptr);
  EXPECT_EQ(+CduPopupStatics().surface.valid, 0);
}

TEST_F(CduPopupTest, ScreenPictureIsMaskedByTheWindowAndShowsAfterTheFirstCopy) {
  SetCduPopupRenderers(DrawCdu1, DrawCdu2);
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  gauge::ElementHeader* screen = Element(7);
  const gauge::ImageBuffer& image = screen->image;
  auto pixel = [&](int x, int y) { return image.pixels[y * image.stride_bytes / 2 + x]; };
  const uint16_t bezel = pixel(0, 0);

  rt::RunRenderPass();  // nothing shown yet: nothing drawn
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  EXPECT_EQ(pixel(0, 0), bezel) << "the first pre-draw copies nothing";
  EXPECT_NE(screen->image_flags & gauge::IMAGE_HIDDEN_UNTIL_PICTURE, 0u);

  rt::RunRenderPass();
  CduPopupSide = 1;  // the picture drawn for CDU 1 is still the one copied
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  EXPECT_EQ(pixel(100, 60), 0x1111 | 0x8000) << "inside the window: opaque";
  EXPECT_EQ(pixel(0, 0), 0x1111 | 0x8000) << "the window reaches the element's corners";
  EXPECT_EQ(pixel(image.width - 1, image.height - 1), 0x1111 | 0x8000);
  EXPECT_EQ(screen->image_flags & (gauge::IMAGE_HIDDEN_UNTIL_PICTURE | gauge::IMAGE_PIXELS_CURRENT), 0u);

  rt::RunRenderPass();
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  EXPECT_EQ(pixel(100, 60), 0x2222 | 0x8000) << "CDU 2 from the next drawing on";
}

TEST_F(CduPopupTest, TheScreenOfTheSelectedUnitIsDrawnByTheCduRenderer) {
  GraphicalSubsystem drawing;
  DisplayBlocks().graphics = &drawing;
  DisplayBlocks().EFISdata_ = efis.get();
  DisplayBlocks().FMC_ = fmc.get();
  efis->CDU2_.brightness = 255;
  for (FMCUnitType& unit : fmc->FMC) {
    ClearCduScreen(unit.interfce);
    unit.interfce.frame_ready = 1;
  }
  // A green reverse-video cell at row 5, column 10 of CDU 2 only.
  WriteCduText(fmc->FMC[1].interfce, " ", 10, 5, cdu_screen::kGreen, cdu_screen::kLarge, cdu_screen::kReverse);
  CduPopupSide = 1;
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  const gauge::ImageBuffer& image = Element(7)->image;
  auto pixel = [&](int x, int y) { return image.pixels[y * image.stride_bytes / 2 + x]; };
  for (int pass = 0; pass < 2; ++pass) {
    rt::RunRenderPass();
    Call(gauge::PANEL_SERVICE_PRE_DRAW);
  }
  // The 251 x 160 window on the 203 x 133 element: the box covers about
  // (83..93, 59..72).
  EXPECT_EQ(pixel(88, 65), 0x8000 | 0x03E0) << "green, opaque";
  EXPECT_EQ(pixel(40, 30), 0x8000) << "black around it";
  EXPECT_EQ(+fmc->FMC[1].interfce.vector_in_redraw, 0);

  CduPopupSide = 0;
  rt::RunRenderPass();
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  EXPECT_EQ(pixel(88, 65), 0x8000) << "CDU 1's screen is empty";
  Call(gauge::PANEL_SERVICE_PRE_KILL);
  DisplayBlocks() = {};
}

// Reverse-video cells in the four corners of the screen and one in the
// middle, each in its own colour: every corner cell shows as whole a box as
// the middle one, on each unit, so no row or column of the screen is cut.
TEST_F(CduPopupTest, EveryRowAndColumnOfEachUnitsScreenShowsWhole) {
  GraphicalSubsystem drawing;
  DisplayBlocks().graphics = &drawing;
  DisplayBlocks().EFISdata_ = efis.get();
  DisplayBlocks().FMC_ = fmc.get();
  efis->CDU1_.brightness = 255;
  efis->CDU2_.brightness = 255;
  constexpr int kLastRow = cdu_screen::kDrawnRows - 1;
  const struct {
    int column, row;
    uint8_t colour;
  } kCells[] = {{10, 5, cdu_screen::kWhite},
                {0, 0, cdu_screen::kGreen},
                {23, 0, cdu_screen::kAmber},
                {0, kLastRow, cdu_screen::kMagenta},
                {23, kLastRow, cdu_screen::kYellow}};
  for (FMCUnitType& unit : fmc->FMC) {
    ClearCduScreen(unit.interfce);
    for (const auto& cell : kCells)
      WriteCduText(unit.interfce, " ", cell.column, cell.row, cell.colour, cdu_screen::kLarge, cdu_screen::kReverse);
    unit.interfce.frame_ready = 1;
  }
  for (int side = 0; side < 2; ++side) {
    CduPopupSide = side;
    Call(gauge::PANEL_SERVICE_POST_INSTALL);
    for (int pass = 0; pass < 2; ++pass) {
      rt::RunRenderPass();
      Call(gauge::PANEL_SERVICE_PRE_DRAW);
    }
    // The box of each opaque colour other than black, in element pixels.
    struct Box {
      int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    };
    std::map<uint16_t, Box> boxes;
    const gauge::ImageBuffer& image = Element(7)->image;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const uint16_t p = image.pixels[y * image.stride_bytes / 2 + x];
        if (!(p & 0x8000) || p == 0x8000) continue;
        Box& b = boxes[p];
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
      }
    ASSERT_EQ(boxes.size(), std::size(kCells)) << "side " << side;
    // The middle cell is the one nearest the element's centre.
    const Box* middle = nullptr;
    auto distance = [&](const Box& b) {
      return std::abs(b.x0 + b.x1 - image.width) + std::abs(b.y0 + b.y1 - image.height);
    };
    for (const auto& [colour, box] : boxes)
      if (!middle || distance(box) < distance(*middle)) middle = &box;
    for (const auto& [colour, box] : boxes) {
      EXPECT_NEAR(box.x1 - box.x0, middle->x1 - middle->x0, 1) << "side " << side << " colour " << colour;
      EXPECT_NEAR(box.y1 - box.y0, middle->y1 - middle->y0, 1) << "side " << side << " colour " << colour;
    }
    Call(gauge::PANEL_SERVICE_PRE_KILL);
  }
  DisplayBlocks() = {};
}

TEST_F(CduPopupTest, LeftClickOnTheScreenTogglesItsWindow) {
  const gauge::MouseRect* close = AreaAt(FMSPOPUP_gauge.mouse_rect, 71, 44);
  EXPECT_EQ(close->width, 75);
  EXPECT_EQ(close->height, 95);
  EXPECT_EQ(close->event_flags, gauge::MOUSE_LEFTSINGLE);
  Press(close, kPress);
  EXPECT_EQ(popup_test::g_windows.toggled, std::vector<uint32_t>{186});
  // The tooltip parent just before it.
  EXPECT_EQ(std::string((close - 2)->tooltip), "CLICK TO CLOSE");
}

}  // namespace
