#include <cstddef>
#include <cstring>
#include <numbers>
#include <string>

#include "host/gauges/ArcduPopupGauge.h"
#include "host/gauges/DisplayRenderThread.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "host/gauges/layer/PopupSides.h"
#include "tests/host/gauges/PopupTestBed.h"

namespace rt = DisplayRenderThread;
using popup_test::AreaAt;
using popup_test::Press;

namespace {

constexpr uint32_t kL = gauge::MOUSE_LEFTSINGLE, kR = gauge::MOUSE_RIGHTSINGLE, kU = gauge::MOUSE_WHEEL_UP,
                   kD = gauge::MOUSE_WHEEL_DOWN, kLU = gauge::MOUSE_LEFTRELEASE, kLV = gauge::MOUSE_LEAVE;

const gauge::MouseRect* Area(int32_t x, int32_t y) { return AreaAt(ARCDUPOPUP_gauge.mouse_rect, x, y); }
const gauge::MouseRect* ModeSelector() { return Area(9, 221); }
const gauge::MouseRect* MicSelector() { return Area(124, 329); }
const gauge::MouseRect* VhfOneRing() { return Area(17, 298); }
const gauge::MouseRect* VhfOnePush() { return Area(27, 308); }

gauge::ElementHeader* Element(int n) {
  gauge::ElementHeader* e = *ARCDUPOPUP_gauge.elements_list;
  for (int i = 0; e && i < n; ++i) e = e->next;
  return e;
}
uint8_t& Byte(ARCDU_type& unit, size_t offset) { return reinterpret_cast<uint8_t*>(&unit)[offset]; }
bool IsHidden(int n) { return Element(n)->image_flags & gauge::IMAGE_HIDDEN; }

class ArcduPopupTest : public popup_test::PopupTestBed {
 protected:
  void SetUp() override {
    PopupTestBed::SetUp();
    ArcduPopupSide = 0;
  }
  void TearDown() override {
    Call(gauge::PANEL_SERVICE_PRE_KILL);
    ExpectNoObjectsLeft();
    ArcduPopupSide = 0;
    PopupTestBed::TearDown();
  }
  static void Call(int32_t service) { ARCDUPopupGaugeCallback(&ARCDUPOPUP_gauge, service, 0); }
  ARCDU_type& Unit(int n = 0) { return efis->ARCDUs[n]; }
  int32_t SourceOf(int record) {
    PanelElementRecord* r = PanelElementAt(record);
    return r ? r->levelMap : -99;
  }
};

TEST_F(ArcduPopupTest, ModeSelectorRunsOneTwoThreeZeroBetweenItsEnds) {
  const struct {
    uint8_t from;
    uint32_t flags;
    uint8_t to;
  } rows[] = {
      {1, kL, 1}, {1, kD, 1}, {1, kR, 2}, {2, kU, 3}, {3, kR, 0}, {0, kU, 0},
      {0, kL, 3}, {3, kD, 2}, {2, kL, 1},
  };
  for (const auto& r : rows) {
    Unit().cntrl_mode = r.from;
    Press(ModeSelector(), r.flags);
    EXPECT_EQ(+Unit().cntrl_mode, r.to) << "from " << +r.from << " flags " << std::hex << r.flags;
  }
  EXPECT_EQ(SoundId(), 0) << "the mode selector makes no sound";
}

TEST_F(ArcduPopupTest, VolumeStepsByAStepAndStopsAtBothEnds) {
  const struct {
    const gauge::MouseRect* (*area)();
    uint16_t from;
    uint32_t flags;
    uint16_t to;
  } rows[] = {
      {VhfOneRing, 65535, kL, 61439}, {VhfOneRing, 4095, kD, 0},     {VhfOneRing, 4096, kL, 0},
      {VhfOneRing, 0, kD, 0},         {VhfOneRing, 61439, kR, 65535}, {VhfOneRing, 61438, kU, 65534},
      {VhfOnePush, 65535, kD, 61439}, {VhfOnePush, 61439, kU, 65535}, {VhfOnePush, 8192, kL, 8192},
  };
  for (const auto& r : rows) {
    Unit().cntrl_sound_volume[ARCDU_SOUND_REG_VHF1] = r.from;
    Press(r.area(), r.flags);
    EXPECT_EQ(+Unit().cntrl_sound_volume[ARCDU_SOUND_REG_VHF1], r.to) << r.from << " flags " << std::hex << r.flags;
  }
  Unit().cntrl_sound_volume[ARCDU_SOUND_REG_VHF1] = 0;
  for (int i = 0; i < 16; ++i) Press(VhfOneRing(), kU);
  EXPECT_EQ(+Unit().cntrl_sound_volume[ARCDU_SOUND_REG_VHF1], 65535);

  // The push switches the register on and off with either button.
  Unit().cntrl_sound_volume_act[ARCDU_SOUND_REG_VHF1] = 0;
  Press(VhfOnePush(), kL);
  EXPECT_EQ(+Unit().cntrl_sound_volume_act[ARCDU_SOUND_REG_VHF1], 1);
  Unit().cntrl_sound_volume_act[ARCDU_SOUND_REG_VHF1] = 7;
  Press(VhfOnePush(), kR);
  EXPECT_EQ(+Unit().cntrl_sound_volume_act[ARCDU_SOUND_REG_VHF1], 0);
  EXPECT_EQ(SoundId(), 0);
}

TEST_F(ArcduPopupTest, EachVolumeKnobDrivesItsOwnRegister) {
  const struct {
    int32_t ring_x, ring_y;
    int reg;
  } knobs[] = {
      {17, 298, 1},   {61, 298, 3},   {105, 298, 6},  {149, 298, 7},  {193, 298, 8},  {237, 298, 9},  {17, 344, 10},
      {61, 344, 11},  {193, 344, 12}, {237, 344, 13}, {17, 390, 14},  {61, 390, 15},  {193, 390, 4},  {237, 390, 5},
  };
  for (const auto& k : knobs) {
    std::memset(Unit().cntrl_sound_volume, 0, sizeof Unit().cntrl_sound_volume);
    std::memset(Unit().cntrl_sound_volume_act, 0, sizeof Unit().cntrl_sound_volume_act);
    const gauge::MouseRect* ring = Area(k.ring_x, k.ring_y);
    EXPECT_EQ(ring->width, 32);
    EXPECT_EQ(ring->height, 32);
    Press(ring, kR);
    const gauge::MouseRect* push = Area(k.ring_x + 10, k.ring_y + 10);
    EXPECT_EQ(push->width, 13);
    EXPECT_EQ(push->height, 11);
    EXPECT_EQ(push, ring + 1) << "the push follows its ring in the table";
    Press(push, kL);
    for (int r = 0; r < kArcduVolumeRegisters; ++r) {
      EXPECT_EQ(+Unit().cntrl_sound_volume[r], r == k.reg ? 4096 : 0) << "knob of register " << k.reg;
      EXPECT_EQ(+Unit().cntrl_sound_volume_act[r], r == k.reg ? 1 : 0) << "knob of register " << k.reg;
    }
  }
}

TEST_F(ArcduPopupTest, MicrophoneSelectorClicksOnlyWhenItMoves) {
  const struct {
    uint8_t from;
    uint32_t flags;
    uint8_t to;
    uint16_t sound;
  } rows[] = {
      {1, kR, 2, 6}, {6, kU, 7, 6}, {7, kR, 7, 0}, {7, kU, 7, 0}, {7, kL, 6, 6}, {2, kD, 1, 6}, {1, kL, 1, 0},
  };
  for (const auto& r : rows) {
    Unit().arcdu_MIC_selector_cntr = r.from;
    sound->request_switch_sound = 0;
    Press(MicSelector(), r.flags);
    EXPECT_EQ(+Unit().arcdu_MIC_selector_cntr, r.to) << +r.from;
    EXPECT_EQ(SoundId(), r.sound) << +r.from;
  }
  EXPECT_DOUBLE_EQ(+sound->request_switch_pos.y, -2.3);
  EXPECT_DOUBLE_EQ(+sound->request_switch_pos.z, -0.4);
}

TEST_F(ArcduPopupTest, KeysAndKnobsWriteTheUnitsControlsWithTheirSounds) {
  struct Row {
    int32_t x, y;
    uint32_t flags;
    size_t field;  // byte offset in the unit record
    uint8_t before, after;
    uint16_t sound;
    const char* note;
  };
  const Row rows[] = {
      {12, 34, kL, offsetof(ARCDU_type, cntrl_sidekey_input), 0, 1, 4, "line key 1 press"},
      {12, 34, kLU, offsetof(ARCDU_type, cntrl_sidekey_input), 1, 0, 4, "line key 1 release"},
      {12, 148, kL, offsetof(ARCDU_type, cntrl_sidekey_input), 0, 4, 4, "line key 4"},
      {221, 34, kL, offsetof(ARCDU_type, cntrl_sidekey_input), 0, 5, 4, "line key 5"},
      {221, 148, kL, offsetof(ARCDU_type, cntrl_sidekey_input), 0, 8, 4, "line key 8"},
      {73, 213, kL, offsetof(ARCDU_type, cntrl_key_pressed), 0, 1, 4, "pad key 1"},
      {178, 241, kL, offsetof(ARCDU_type, cntrl_key_pressed), 0, 8, 4, "pad key 8"},
      {178, 269, kL, offsetof(ARCDU_type, cntrl_key_pressed), 0, 12, 4, "pad key 12"},
      {215, 222, kL, offsetof(ARCDU_type, cntrl_tune_large), 0, 0xFF, 5, "outer knob down from 0"},
      {215, 222, kU, offsetof(ARCDU_type, cntrl_tune_large), 0x7F, 0x80, 5, "outer knob wraps up"},
      {215, 222, kD, offsetof(ARCDU_type, cntrl_tune_large), 0x80, 0x7F, 5, "outer knob wraps down"},
      {234, 246, kR, offsetof(ARCDU_type, cntrl_tune_small), 3, 4, 5, "inner knob up"},
      {98, 371, kL, offsetof(ARCDU_type, arcu_NORM_EMER_sw), 0, 1, 0, "NORM/EMER"},
      {151, 370, kR, offsetof(ARCDU_type, arcu_BOOM_MASK_sw), 1, 0, 0, "BOOM/MASK"},
      {144, 393, kL, offsetof(ARCDU_type, arcu_HOT_MIC_sw), 5, 0, 0, "HOT MIC from a stray value"},
  };
  for (const Row& r : rows) {
    for (int side = 0; side < 2; ++side) {
      ArcduPopupSide = static_cast<uint8_t>(side);
      Byte(Unit(side), r.field) = r.before;
      Byte(Unit(1 - side), r.field) = r.before;
      sound->request_switch_sound = 0;
      Press(Area(r.x, r.y), r.flags);
      EXPECT_EQ(+Byte(Unit(side), r.field), r.after) << r.note << ", side " << side;
      EXPECT_EQ(+Byte(Unit(1 - side), r.field), r.before) << r.note << ": the other unit is untouched";
      EXPECT_EQ(SoundId(), r.sound) << r.note;
    }
  }
}

TEST_F(ArcduPopupTest, IdentKeyFlagsTheUnitsTransponderOnPressOnly) {
  const gauge::MouseRect* ident = Area(229, 191);
  EXPECT_EQ(ident->event_flags, kL | kLU | kLV);
  Unit().selectedTransponder = 1;
  Press(ident, kLU);
  EXPECT_EQ(+nav->atcTransponders[1].ident, 0);
  EXPECT_EQ(SoundId(), 0);
  Press(ident, kL);
  EXPECT_EQ(+nav->atcTransponders[1].ident, 1);
  EXPECT_EQ(+nav->atcTransponders[0].ident, 0);
  EXPECT_EQ(SoundId(), 4);

  // An index past the two transponders writes nothing beyond them.
  Unit().selectedTransponder = 2;
  const uint8_t after = nav->atcTransponders[1].ident;
  Press(ident, kL);
  EXPECT_EQ(+nav->atcTransponders[1].ident, +after);
}

TEST_F(ArcduPopupTest, TableListsTheAreasInOrderAndEndsWithTheCloseArea) {
  const gauge::MouseRect* t = ARCDUPOPUP_gauge.mouse_rect;
  EXPECT_EQ(t[0].type, gauge::MouseRectType::Parent);
  EXPECT_EQ(&t[1], ModeSelector());
  EXPECT_EQ(&t[2], MicSelector());
  EXPECT_EQ(&t[6], VhfOneRing());
  EXPECT_EQ(&t[34], Area(12, 34)) << "line key 1 after the 28 volume areas";
  EXPECT_EQ(&t[43], Area(215, 222)) << "outer knob after the ident key";
  EXPECT_EQ(&t[45], Area(73, 213));
  EXPECT_EQ(t[57].type, gauge::MouseRectType::Parent);
  EXPECT_EQ(std::string(t[58].tooltip), "CLICK TO CLOSE");
  const gauge::MouseRect* close = &t[60];
  EXPECT_EQ(close, Area(74, 36));
  EXPECT_EQ(close->width, 140);
  EXPECT_EQ(close->height, 144);
  Press(close, kL);
  EXPECT_EQ(popup_test::g_windows.toggled, std::vector<uint32_t>{187});
  EXPECT_EQ(t[62].type, gauge::MouseRectType::End);
}

TEST_F(ArcduPopupTest, PreUpdateShowsThePicturesOfTheValuesThatChanged) {
  Unit().cntrl_mode = 1;
  Unit().arcdu_MIC_selector_cntr = 1;
  Unit().arcu_NORM_EMER_sw = 1;
  audio->audioPASystem.light_CALL = 1;
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  EXPECT_EQ(ArcduPopupStatics().layer_count, 46);
  EXPECT_NE(rt::RenderSlot(kRenderSlotArcduPopup), nullptr);

  // First pre-update: every watched value counts as changed.
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_TRUE(IsHidden(9)) << "mode 1 hides the mode picture";
  EXPECT_EQ(SourceOf(9), 6);
  EXPECT_TRUE(IsHidden(16)) << "microphone position 1";
  EXPECT_TRUE(IsHidden(18));
  EXPECT_FALSE(IsHidden(20)) << "NORM/EMER at 1";
  EXPECT_FALSE(IsHidden(22)) << "BOOM/MASK at 0";
  EXPECT_TRUE(IsHidden(24));
  EXPECT_TRUE(IsHidden(43));
  EXPECT_FALSE(IsHidden(44)) << "CALL lamp";
  EXPECT_TRUE(IsHidden(45));

  const struct {
    uint8_t mode;
    bool is_hidden;
    int32_t source;
  } modes[] = {{2, false, 6}, {3, false, 8}, {0, false, 7}, {1, true, 6}};
  for (const auto& m : modes) {
    Unit().cntrl_mode = m.mode;
    Call(gauge::PANEL_SERVICE_PRE_UPDATE);
    EXPECT_EQ(IsHidden(9), m.is_hidden) << "mode " << +m.mode;
    EXPECT_EQ(SourceOf(9), m.source) << "mode " << +m.mode;
  }
  const struct {
    uint8_t position;
    bool is_hidden;
    int32_t source;
  } mics[] = {{2, false, 10}, {3, false, 11}, {7, false, 15}, {9, false, 15}};
  for (const auto& m : mics) {
    Unit().arcdu_MIC_selector_cntr = m.position;
    Call(gauge::PANEL_SERVICE_PRE_UPDATE);
    EXPECT_EQ(IsHidden(16), m.is_hidden) << "microphone " << +m.position;
    EXPECT_EQ(SourceOf(16), m.source) << "microphone " << +m.position;
  }
}

TEST_F(ArcduPopupTest, KnobAnglesFollowTheVolumesWhenTheirSumChanges) {
  EXPECT_FLOAT_EQ(ArcduKnobAngle(0), 0.0f);
  EXPECT_NEAR(ArcduKnobAngle(65535), -240.0 * std::numbers::pi / 180.0, 1e-3);
  EXPECT_NEAR(ArcduKnobAngle(32768), -120.0 * std::numbers::pi / 180.0, 1e-4);

  Unit().cntrl_sound_volume[1] = 32768;
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  const float* angle = ArcduPopupStatics().knob_angle_rad;
  EXPECT_NEAR(angle[1], -120.0 * std::numbers::pi / 180.0, 1e-4);

  // Volumes moved so that their sum stays: the knobs keep their angles
  // while the mode picture still follows its own change.
  Unit().cntrl_sound_volume[1] = 0;
  Unit().cntrl_sound_volume[3] = 32768;
  Unit().cntrl_mode = 3;
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_EQ(SourceOf(9), 8);
  EXPECT_NEAR(angle[1], -120.0 * std::numbers::pi / 180.0, 1e-4);
  EXPECT_FLOAT_EQ(angle[3], 0.0f);

  Unit().cntrl_sound_volume[3] = 36864;
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_FLOAT_EQ(angle[1], 0.0f);
  EXPECT_NEAR(angle[3], ArcduKnobAngle(36864), 1e-6);
}

bool DrawArcdu1(gdi::HDC, DisplayGraphics*, DisplaySurface* s, uint8_t, uint8_t) {
  ClearDisplaySurface(s, 0x0222);
  return true;
}
bool DrawArcdu(gdi::HDC, DisplayGraphics*, DisplaySurface* s, uint8_t instance, uint8_t variant) {
  EXPECT_EQ(instance, 3);
  EXPECT_EQ(variant, kDisplayVariantPopupWindow);
  ClearDisplaySurface(s, 0x0333);
  return true;
}

TEST_F(ArcduPopupTest, ScreenPictureReachesItsElementMaskedAfterTheHandshake) {
  SetArcduPopupRenderers(nullptr, DrawArcdu);
  ArcduPopupSide = 1;
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  const gauge::ImageBuffer& image = Element(46)->image;
  EXPECT_EQ(image.width, 144);
  EXPECT_EQ(image.height, 149);
  EXPECT_EQ(ArcduPopupStatics().surface.logical_width, 200);
  Call(gauge::PANEL_SERVICE_PRE_DRAW);  // shown
  rt::RunRenderPass();                  // drawn
  Call(gauge::PANEL_SERVICE_PRE_DRAW);  // copied
  EXPECT_EQ(image.pixels[70 * image.stride_bytes / 2 + 70], 0x0333 | 0x8000);
  SetArcduPopupRenderers(nullptr, nullptr);
}

// The screen's picture is scaled to the whole element; every edge row and
// column of it shows, for the picture of each unit.
TEST_F(ArcduPopupTest, TheWholeScreenPictureShowsForEachUnit) {
  SetArcduPopupRenderers(DrawArcdu1, DrawArcdu);
  for (uint8_t side = 0; side < 2; ++side) {
    ArcduPopupSide = side;
    Call(gauge::PANEL_SERVICE_POST_INSTALL);
    Call(gauge::PANEL_SERVICE_PRE_DRAW);
    rt::RunRenderPass();
    Call(gauge::PANEL_SERVICE_PRE_DRAW);
    const gauge::ImageBuffer& image = Element(46)->image;
    const uint16_t expected = (side ? 0x0333 : 0x0222) | 0x8000;
    for (int x = 0; x < image.width; ++x)
      for (int y : {0, image.height - 1})
        ASSERT_EQ(image.pixels[y * image.stride_bytes / 2 + x], expected) << "side " << +side << " at " << x << "," << y;
    for (int y = 0; y < image.height; ++y)
      for (int x : {0, image.width - 1})
        ASSERT_EQ(image.pixels[y * image.stride_bytes / 2 + x], expected) << "side " << +side << " at " << x << "," << y;
    Call(gauge::PANEL_SERVICE_PRE_KILL);
  }
  SetArcduPopupRenderers(nullptr, nullptr);
}

}  // namespace
