// The aft 2 console panel: its HGS keys, the IRS knob, the lamps and the
// HGS screen drawn through its canvas while window 40 shows and the HGS
// computer asks for redraws.
#include "panels/2d/CntAft2Panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/SoundSystemData.h"
#include "display/ChangeDetector.h"
#include "display/DisplayBlockPointers.h"
#include "display/VectorCanvas.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/gauges/DisplayGauges.h"
#include "host/gauges/DisplayRenderThread.h"
#include "host/gauges/PanelWindows.h"
#include "host/gauges/SurfaceHandOver.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "platform/gauge/Gauge.h"
#include "platform/graphics/GdiObjects.h"

namespace {

namespace rt = DisplayRenderThread;

// The clock is set to 1000 in SetUp and stays there, since Call does not move it.
uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }

// Canvases passed to the recorder, in order. The size tells how often the screen was drawn, so it
// is emptied before each test.
std::vector<VectorCanvas*> g_drawn;
constexpr uint16_t kDrawnColour = 0x1234;  // bit 15 clear, as a renderer may leave it

// Takes the place of the HGS renderer. It checks that the size passed is the surface's size in
// pixels, not its logical 132 by 113, and fills the surface with one known colour that can be
// found again in the element.
void RecordHgs(VectorCanvas* canvas, int32_t width, int32_t height) {
  g_drawn.push_back(canvas);
  EXPECT_EQ(width, CntAft2ScreenSurface()->pixel_width);
  EXPECT_EQ(height, CntAft2ScreenSurface()->pixel_height);
  ClearDisplaySurface(CntAft2ScreenSurface(), kDrawnColour);
}

constexpr uint32_t kL = gauge::MOUSE_LEFTSINGLE, kR = gauge::MOUSE_RIGHTSINGLE, kUp = gauge::MOUSE_WHEEL_UP,
                   kDown = gauge::MOUSE_WHEEL_DOWN, kLR = gauge::MOUSE_LEFTRELEASE;

// Installs the panel on a copy of its gauge header and checks after each test that the pre-kill
// released the graphics objects it had made.
class CntAft2PanelTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = ModuleBlocks();
    saved_display_ = DisplayBlocks();
    ModuleBlocks() = {};
    ModuleBlocks().electricsData_ = electrics_.get();
    ModuleBlocks().FMC_ = fmc_.get();
    ModuleBlocks().HGS_ = hgs_.get();
    ModuleBlocks().Sound_ = sound_.get();
    // The same HGS block is reachable through two sets of pointers, and both have to name it, or
    // panel and display code would work on different data.
    DisplayBlocks().HGS_ = hgs_.get();
    ResetPanelWindowValues();
    // The screen is drawn only while this flag is set, so tests start with the window showing.
    WindowVisibleFlags[kWindow40Flag] = 1;
    g_drawn.clear();
    SetPanelClock(TestClock);
    g_now = 1000;  // the element layer renders at its first update
    ResetCntAft2Panel();
    // Set after the reset, so the reset cannot replace it, and before the install, so no render
    // pass can meet another renderer.
    CntAft2HgsRenderer() = RecordHgs;
    // Counted before the install, so that TearDown can demand exactly this number again.
    objects_before_ = gdi::LiveObjectCount();
    gauge_.y = 620;  // placed below the aft console, as in window 40
    Call(gauge::PANEL_SERVICE_POST_INSTALL);
  }
  void TearDown() override {
    // The kill has to precede the count and the canvas check, and it needs the blocks that are put
    // back at the end.
    Call(gauge::PANEL_SERVICE_PRE_KILL);
    EXPECT_EQ(gdi::LiveObjectCount(), objects_before_) << "the surface freed";
    EXPECT_EQ(CntAft2HgsCanvas(), nullptr);
    ResetCntAft2Panel();
    ForgetCurrentElementTable();
    ResetPanelWindowValues();
    SetPanelClock(nullptr);
    DisplayBlocks() = saved_display_;
    ModuleBlocks() = saved_;
  }
  void Call(int32_t service) { gauge_.gauge_callback(&gauge_, service, 0); }
  gauge::ElementHeader* Element(int n) { return GetGaugeElement(*gauge_.elements_list, n); }
  bool Shown(int n) { return !(Element(n)->image_flags & gauge::IMAGE_HIDDEN); }
  // The row is the index in the table itself: 1 is the IRS knob, 2 and up are the keys. The point
  // is always (0, 0), so the row alone decides what a click does.
  static void Click(int row, uint32_t flags) {
    gauge::PixelPoint p{};
    const gauge::MouseRect& r = CntAft2Panel_gauge.mouse_rect[row];
    ASSERT_NE(r.callback, nullptr) << row;
    EXPECT_FALSE(r.callback(&p, flags));
  }
  // Clears the request after reading it, so that a following 0 means silence and not an old sound.
  uint16_t TakeSound() {
    const uint16_t id = sound_->request_switch_sound;
    sound_->request_switch_sound = 0;
    return id;
  }
  uint8_t Knob() const { return fmc_->FMC[0].sensorData.IRS_.ControlKnob; }
  // The host takes the (empty) first picture, then one render pass.
  void DrawAndRender() {
    Call(gauge::PANEL_SERVICE_PRE_DRAW);
    rt::RunRenderPass();
  }

  // A copy, so the window position can be changed without touching the shared header. The element
  // list behind it is still the shared one.
  gauge::GaugeHeader gauge_ = CntAft2Panel_gauge;
  std::unique_ptr<ElectricalSystemData> electrics_ = std::make_unique<ElectricalSystemData>();
  std::unique_ptr<FMCSystemData> fmc_ = std::make_unique<FMCSystemData>();
  std::unique_ptr<HGSSystemData> hgs_ = std::make_unique<HGSSystemData>();
  std::unique_ptr<SoundSystemData> sound_ = std::make_unique<SoundSystemData>();

 private:
  ModuleBlockPointers saved_{};
  DisplayBlockPointers saved_display_{};
  size_t objects_before_ = 0;
};

TEST_F(CntAft2PanelTest, EveryKeyWritesItsCodeOnTheLeftPressOrWheelWithTheAftConsoleClick) {
  // Listed by table row, starting at row 2: row 9 is codes[7] = 11 and row 20 is codes[18] = 9.
  // The list has to grow with kCntAft2Areas, or the loop would read past its end.
  const uint8_t codes[] = {1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16, 17, 18, 19, 8, 10, 9};
  for (int row = 2; row <= kCntAft2Areas; ++row) {
    const uint8_t code = codes[row - 2];
    // Cleared each time, so a key that writes nothing cannot pass on the code of the row before.
    hgs_->HUDControls.keyCode = 0;
    // Even rows are pressed with the left button and odd rows turned with the wheel, which covers
    // both ways in without doubling the loop.
    Click(row, row % 2 ? kUp : kL);
    EXPECT_EQ(hgs_->HUDControls.keyCode, code) << "row " << row;
    EXPECT_EQ(TakeSound(), 4) << "row " << row;
    const sound3DPosType at = sound_->request_switch_pos;  // packed: by value
    EXPECT_EQ(at.x, 0.0);
    EXPECT_EQ(at.y, -2.3);
    EXPECT_EQ(at.z, -0.4);
    EXPECT_EQ(CntAft2Panel_gauge.mouse_rect[row].event_flags, 0xA0000000u) << "row " << row;
  }
}

TEST_F(CntAft2PanelTest, ARightPressOrReleaseWritesNothingAndStaysSilent) {
  for (uint32_t flags : {kR, kLR, gauge::MOUSE_LEAVE}) {
    Click(2, flags);
    EXPECT_EQ(hgs_->HUDControls.keyCode, 0) << flags;
    EXPECT_EQ(TakeSound(), 0) << flags;
  }
}

// There is one field for the code and no queue: 11 from row 9 is overwritten by 9 from row 20
// before anyone reads it.
TEST_F(CntAft2PanelTest, TwoKeysBeforeTheHgsComputerTakesTheFirstLeaveTheSecondCode) {
  Click(9, kL);   // digit 1
  Click(20, kL);  // the key right of 0
  EXPECT_EQ(hgs_->HUDControls.keyCode, 9);
}

TEST_F(CntAft2PanelTest, WithoutTheSoundBlockAKeyStillWritesItsCode) {
  ModuleBlocks().Sound_ = nullptr;
  Click(19, kL);
  EXPECT_EQ(hgs_->HUDControls.keyCode, 10);
  // Read from the fixture's own block, which stays untouched once the global pointer is gone.
  EXPECT_EQ(TakeSound(), 0);
}

// The step down and the step up are two separate tests, down first. With both flags set, 0 is held
// at 0 and then raised to 1, and 2 drops to 1 and returns to 2. An else between them would give 0
// and 1 instead.
TEST_F(CntAft2PanelTest, TheIrsKnobStepsWithinItsEndsWithBothWaysTestedApart) {
  struct Case {
    uint8_t from;
    uint32_t flags;
    uint8_t to;
    const char* note;
  };
  const Case cases[] = {
      {0, kL, 0, "held at OFF"},       {1, kL, 0, "left press down"},     {2, kDown, 1, "wheel down"},
      {0, kR, 1, "right press up"},    {1, kUp, 2, "wheel up"},           {2, kR, 2, "held at ATT"},
      {0, kL | kR, 1, "down, then up"}, {2, kL | kR, 2, "down, then up"}, {1, kLR, 1, "a release does nothing"},
  };
  EXPECT_EQ(CntAft2Panel_gauge.mouse_rect[1].event_flags, 0xA0006000u);
  for (const Case& c : cases) {
    fmc_->FMC[0].sensorData.IRS_.ControlKnob = c.from;
    Click(1, c.flags);
    EXPECT_EQ(Knob(), c.to) << c.note;
    EXPECT_EQ(TakeSound(), 0) << c.note;
  }
}

// Position 0 shows neither picture, leaving the base visible, and so does a value outside the
// range, such as 7.
TEST_F(CntAft2PanelTest, TheIrsKnobPictureFollowsItsPositionOnEveryPass) {
  for (uint8_t position : {2, 1, 0, 7}) {
    fmc_->FMC[0].sensorData.IRS_.ControlKnob = position;
    Call(gauge::PANEL_SERVICE_PRE_UPDATE);
    EXPECT_EQ(Shown(3), position == 2) << +position;
    EXPECT_EQ(Shown(4), position == 1) << +position;
  }
}

TEST_F(CntAft2PanelTest, PicturesArePlacedOnTheBaseAtTheirPlaceInTheGauge) {
  // The gauge sits at (0, 620) in its window and its elements' places are
  // the gauge's own: the knob's picture lies wholly on the base picture, so
  // no row of it comes out black (transparent) but the edge rows and the
  // last column, which the layer's resampling leaves black.
  fmc_->FMC[0].sensorData.IRS_.ControlKnob = 1;
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  const gauge::ImageBuffer& knob = Element(4)->image;
  int transparent = 0;
  // Bit 15 marks an opaque pixel. The stride is in bytes and a pixel has two, hence the division
  // by 2.
  for (int32_t y = 1; y < knob.height - 1; ++y)
    for (int32_t x = 0; x < knob.width - 1; ++x) transparent += !(knob.pixels[y * knob.stride_bytes / 2 + x] & 0x8000);
  EXPECT_EQ(transparent, 0);
}

// Lamp order and element order differ: lamp 0 is element 7 and lamp 3 is element 10, but lamp 4 is
// element 6.
TEST_F(CntAft2PanelTest, TheFirstUpdateSetsAllFiveLampsThenOnlyChangesMove) {
  hgs_->HUDOutput.panelLamps[0] = 1;  // element 7
  hgs_->HUDOutput.panelLamps[3] = 1;  // element 10
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_TRUE(Shown(7));
  EXPECT_TRUE(Shown(10));
  for (int n : {6, 8, 9}) EXPECT_FALSE(Shown(n)) << n;
  hgs_->HUDOutput.panelLamps[4] = 1;  // element 6
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_TRUE(Shown(6));
  // Unchanged values leave the elements alone.
  Element(7)->image_flags |= gauge::IMAGE_HIDDEN;
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_FALSE(Shown(7));
}

TEST_F(CntAft2PanelTest, TheDomeLightAloneSelectsTheLightMap) {
  // The first update comes before the record is looked up, so the light map pointer is there to be
  // followed.
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  PanelElementRecord* base = PanelElementAt(1);
  ASSERT_NE(base, nullptr);
  ASSERT_NE(base->lightMap, nullptr);
  electrics_->lights.STORM_light = 1;
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_EQ(*base->lightMap, -1) << "storm light alone";
  electrics_->lights.DOME_light = 1;
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_EQ(*base->lightMap, 0) << "the dome map, record 0";
}

TEST_F(CntAft2PanelTest, TheScreenSurfaceAndCanvasCoverElementFiveAndTakeSlotFifteen) {
  const DisplaySurface& s = *CntAft2ScreenSurface();
  ASSERT_EQ(AtomicLoad(s.valid), 1);
  EXPECT_EQ(s.pixel_width, Element(5)->image.width);
  EXPECT_EQ(s.pixel_height, Element(5)->image.height);
  EXPECT_EQ(s.logical_width, 132);
  EXPECT_EQ(s.logical_height, 113);
  ASSERT_NE(CntAft2HgsCanvas(), nullptr);
  EXPECT_EQ(CntAft2HgsCanvas()->width(), s.pixel_width);
  EXPECT_EQ(rt::RenderSlot(kRenderSlotCntAft2Panel), &CntAft2Render);
  // An odd-width image's padded rows count whole.
  EXPECT_EQ(CntAft2ScreenWidth(gauge::ImageBuffer{131, 86, 264, nullptr}), 132);
  EXPECT_EQ(CntAft2ScreenWidth(gauge::ImageBuffer{131, 0, 264, nullptr}), 0);
}

// Drawing needs three things at once: a redraw count above 0, the window showing and no finished
// picture still waiting. Each is withheld in turn.
TEST_F(CntAft2PanelTest, TheScreenRedrawsOnlyWhileTheHgsAsksAndWindow40Shows) {
  hgs_->panelRedraw = 0;
  DrawAndRender();
  EXPECT_TRUE(g_drawn.empty()) << "redraw count 0";
  EXPECT_EQ(AtomicLoad(CntAft2ScreenSurface()->ready), 0);
  hgs_->panelRedraw = 8;
  WindowVisibleFlags[kWindow40Flag] = 0;
  rt::RunRenderPass();
  EXPECT_TRUE(g_drawn.empty()) << "window 40 hidden";
  WindowVisibleFlags[kWindow40Flag] = 1;
  rt::RunRenderPass();
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(g_drawn[0], CntAft2HgsCanvas());
  EXPECT_EQ(AtomicLoad(CntAft2ScreenSurface()->ready), 1);
  EXPECT_EQ(AtomicLoad(CntAft2ScreenSurface()->shown), 0);
  // The earlier picture has not been taken yet, so a second pass would draw over something the
  // host is about to copy.
  rt::RunRenderPass();
  EXPECT_EQ(g_drawn.size(), 1u) << "the picture waits for the pre-draw";
}

TEST_F(CntAft2PanelTest, EveryCopiedPixelIsOpaqueUpToTheLast) {
  hgs_->panelRedraw = 1;
  DrawAndRender();
  ASSERT_EQ(g_drawn.size(), 1u);
  gauge::ElementHeader* e = Element(5);
  // Set by hand, so that finding it cleared later proves the pre-draw did it.
  e->image_flags |= gauge::IMAGE_PIXELS_CURRENT;
  Call(gauge::PANEL_SERVICE_PRE_DRAW);
  const gauge::ImageBuffer& image = e->image;
  int wrong = 0;
  // The copy sets bit 15 in each pixel: 0x1234 drawn becomes 0x9234 in the element. A pixel left
  // as drawn would be transparent.
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x)
      wrong += image.pixels[y * image.stride_bytes / 2 + x] != (kDrawnColour | 0x8000);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(image.pixels[(image.height - 1) * image.stride_bytes / 2 + image.width - 1], kDrawnColour | 0x8000);
  EXPECT_EQ(e->image_flags & gauge::IMAGE_PIXELS_CURRENT, 0u) << "the host redraws the element";
  EXPECT_EQ(AtomicLoad(CntAft2ScreenSurface()->ready), 0);
  EXPECT_EQ(AtomicLoad(CntAft2ScreenSurface()->shown), 1);
}

TEST_F(CntAft2PanelTest, AScreenElementWithoutRowsGetsNoSurfaceCanvasOrDrawing) {
  // The install has already made a surface, which has to go before a new attempt with the changed
  // height.
  CntAft2FreeSurfaces();
  gauge::ElementHeader* e = Element(5);
  const gauge::ImageBuffer kept = e->image;
  e->image.height = 0;
  CntAft2CreateSurfaces(&gauge_);
  EXPECT_EQ(AtomicLoad(CntAft2ScreenSurface()->valid), 0);
  EXPECT_EQ(CntAft2HgsCanvas(), nullptr);
  EXPECT_EQ(rt::RenderSlot(kRenderSlotCntAft2Panel), &CntAft2Render) << "the slot is filled all the same";
  hgs_->panelRedraw = 8;
  DrawAndRender();
  EXPECT_TRUE(g_drawn.empty());
  EXPECT_EQ(AtomicLoad(CntAft2ScreenSurface()->shown), 0);
  // The element belongs to the shared list, so later tests would inherit the height of 0.
  e->image = kept;
}

TEST_F(CntAft2PanelTest, WithoutACanvasTheRenderDrawsNothing) {
  // A valid surface whose canvas could not be made: nothing is drawn and no
  // empty picture is handed over.
  CntAft2FreeSurfaces();
  DisplaySurface& s = *CntAft2ScreenSurface();
  // Makes the surface alone, by passing the panel function that would also make the canvas.
  CreateDisplaySurface(&s, Element(5), 132, 113, -1);
  ASSERT_EQ(CntAft2HgsCanvas(), nullptr);
  // The slot is filled by hand so that the pass reaches the render function and the missing canvas
  // is what stops it.
  rt::FillRenderSlot(kRenderSlotCntAft2Panel, CntAft2Render);
  hgs_->panelRedraw = 8;
  DrawAndRender();
  EXPECT_TRUE(g_drawn.empty());
  EXPECT_EQ(AtomicLoad(s.ready), 0);
}

TEST_F(CntAft2PanelTest, PreKillFreesTheScreenAndARepeatedInstallStartsAfresh) {
  Click(1, kR);
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  // Taken with one install in place; a second install that forgot the first surface would raise
  // it.
  const size_t installed = gdi::LiveObjectCount();
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  EXPECT_EQ(gdi::LiveObjectCount(), installed) << "a second install frees the first surface";
  Call(gauge::PANEL_SERVICE_PRE_KILL);
  EXPECT_EQ(rt::RenderSlot(kRenderSlotCntAft2Panel), nullptr);
  EXPECT_EQ(CntAft2HgsCanvas(), nullptr);
  EXPECT_EQ(AtomicLoad(CntAft2ScreenSurface()->valid), 0);
  hgs_->panelRedraw = 8;
  // Called directly, since the slot is already empty and a pass would no longer get here. It
  // stands for a pass that had begun before the kill.
  CntAft2Render();  // a late pass finds nothing to draw
  EXPECT_TRUE(g_drawn.empty());
  // The knob's field is the FMC block's and survives; the lamps are set
  // again by the first update of the next install.
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  // The right press at the start moved the knob from 0 to 1, and neither kill nor install may
  // reset it.
  EXPECT_EQ(Knob(), 1);
  EXPECT_NE(CntAft2HgsCanvas(), nullptr);
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_TRUE(Shown(4));
  for (int n : {6, 7, 8, 9, 10}) EXPECT_FALSE(Shown(n)) << n;
}

}  // namespace
