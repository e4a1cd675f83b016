#include "panels/vc/Sheet4Gauge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "blocks/ElectricalSystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/SoundSystemData.h"
#include "display/ChangeDetector.h"
#include "display/HudFrame.h"
#include "display/VectorCanvas.h"
#include "framework/ModuleContext.h"
#include "host/gauges/DisplayGauges.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "host/gauges/layer/PanelLighting.h"
#include "panels/vc/BreakerRedrawFlags.h"
#include "panels/vc/NightSurfaces3D.h"
#include "panels/vc/Sheet4Breakers.h"
#include "platform/gauge/Gauge.h"

namespace {

// The auxiliary worker, run on the test's thread: a resume runs the slot
// once; the busy byte reads as set for a given number of looks, and the
// last of them can stand for the worker finishing its frame.
struct FakeWorker {
  // When false, the gauge must behave as if there were no worker and keep the picture blank.
  bool exists = true;
  RenderCallback slot = nullptr;
  int resumes = 0;
  // Number of coming looks that still answer busy. It counts down by itself, so a waiting loop
  // under test comes to an end.
  int busy_looks_left = 0;
  // Counts every look, including the one that answers free, so waiting out n busy looks gives n +
  // 1.
  int busy_looks = 0;
  // Runs inside the look that uses up the count. That look still answers busy, so the code under
  // test must look once more before it goes on.
  void (*on_last_busy_look)() = nullptr;
};
FakeWorker g_worker;
const Sheet4AuxWorker kFakeWorker{
    [] { return g_worker.exists; },
    [](RenderCallback callback) { g_worker.slot = callback; },
    [] {
      // Counted even with an empty slot, so a resume without a callback would be noticed.
      ++g_worker.resumes;
      if (g_worker.slot) g_worker.slot();
    },
    [] { g_worker.slot = nullptr; },
    [] {
      ++g_worker.busy_looks;
      if (g_worker.busy_looks_left == 0) return false;
      // With two looks left the answers are true, true, false, and the hook runs during the
      // second.
      if (--g_worker.busy_looks_left == 0 && g_worker.on_last_busy_look) g_worker.on_last_busy_look();
      return true;
    },
};

uint32_t g_tick = 0;
uint32_t TestTick() { return g_tick; }

gauge::ImageBuffer* Image(int32_t n) { return GetElementImage(*VC_sheet4_gauges.elements_list, n); }
uint16_t& HudPixel() { return Image(kSheet4HudElement)->pixels[0]; }
uint32_t HudFlags() { return GetGaugeElement(*VC_sheet4_gauges.elements_list, kSheet4HudElement)->image_flags; }
// Plays the host having taken the picture. If the flag is clear afterwards, the gauge has offered
// new pixels.
void MarkHudTaken() {
  GetGaugeElement(*VC_sheet4_gauges.elements_list, kSheet4HudElement)->image_flags |= gauge::IMAGE_PIXELS_CURRENT;
}

// Stands in for RenderHud: one frame when the last one was taken, marked
// by a pixel.
int g_frames = 0;
void StandInRenderHud() {
  hud::HudFrameState& h = hud::Hud();
  // Draws only with a canvas and with the ready byte at 0, so a picture that has not been handed
  // over is never overwritten. The byte is read atomically because it passes between threads in
  // real use.
  if (!h.canvas || !h.drawn || std::atomic_ref<uint8_t>(*h.drawn).load() != 0) return;
  ++g_frames;
  HudPixel() = 0xFFFF;
  // Set after the pixel is written, so whoever reads 1 finds the picture complete.
  std::atomic_ref<uint8_t>(*h.drawn).store(1);
}

class Sheet4GaugeTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetSheet4();
    NightSurfaces3DReset();
    for (uint8_t& b : BreakerRedrawFlags) b = 0;
    saved_ = ModuleBlocks();
    ModuleBlocks() = {};
    ModuleBlocks().HGS_ = hgs.get();
    ModuleBlocks().Sound_ = sound.get();
    ModuleBlocks().electricsData_ = electrics.get();
    FillBreakerRatings(electrics.get());
    // The starting view. Tests that need a view change set another value later.
    sound->viewType = 2;
    g_worker = {};
    g_frames = 0;
    g_tick = 0;
    SetPanelClock(TestTick);
    SetSheet4AuxWorker(&kFakeWorker);
    SetSheet4HudRenderer(StandInRenderHud);
  }
  void TearDown() override {
    ResetSheet4();
    NightSurfaces3DShutdown();
    SetSheet4AuxWorker(nullptr);
    SetSheet4HudRenderer(nullptr);
    SetPanelClock(nullptr);
    // The blocks used during a test belong to the fixture, so the module must not keep pointers to
    // them.
    ModuleBlocks() = saved_;
    for (uint8_t& b : BreakerRedrawFlags) b = 0;
  }

  static void Call(int32_t service) { VCSheet4Callback(&VC_sheet4_gauges, service, 0); }
  // One host frame on the next tick: pre-update, then pre-draw.
  static void Frame() {
    // The tick moves before the calls, so the first frame of a test runs at tick 1.
    ++g_tick;
    Call(gauge::PANEL_SERVICE_PRE_UPDATE);
    Call(gauge::PANEL_SERVICE_PRE_DRAW);
  }
  static bool LampShown(int lamp) {
    // Lamps and elements run in opposite directions: lamp 1 is element 14 and lamp 12 is element
    // 3.
    return TestElementFlags(*VC_sheet4_gauges.elements_list, 15 - lamp, gauge::IMAGE_HIDDEN) == 0;
  }
  void SetHud(bool on) { hgs->hudDeployed = on ? 1 : 0; }

  std::unique_ptr<HGSSystemData> hgs = std::make_unique<HGSSystemData>();
  std::unique_ptr<SoundSystemData> sound = std::make_unique<SoundSystemData>();
  std::unique_ptr<ElectricalSystemData> electrics = std::make_unique<ElectricalSystemData>();
  ModuleBlockPointers saved_{};
};

TEST_F(Sheet4GaugeTest, PostInstallRegistersTheInstanceLampsReTintAndOneCanvas) {
  hgs->HUDOutput.annunciators[0] = 1;    // lamp 1, element 14
  hgs->HUDOutput.annunciators[11] = 90;  // lamp 12, element 3
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  const Sheet4State& s = Sheet4Statics();
  ASSERT_EQ(s.instances.count, 1);
  EXPECT_EQ(s.instances.table.entries[0], &VC_sheet4_gauges);
  for (int lamp = 1; lamp <= 12; ++lamp) EXPECT_EQ(LampShown(lamp), lamp == 1 || lamp == 12) << "lamp " << lamp;

  // Elements 3 to 14 with the panel brightness, 15 with the overhead light.
  ASSERT_EQ(NightSurfaces3DCount(), 13);
  for (int32_t i = 0; i < 13; ++i) {
    const NightSurfaceRecord* r = NightSurfaceAt(i);
    EXPECT_EQ(r->element, GetGaugeElement(*VC_sheet4_gauges.elements_list, 3 + i)) << i;
    // The records hold the address of a light byte and not its value. The first twelve share the
    // panel brightness, and the thirteenth, element 15, uses the overhead light of the electrical
    // block.
    EXPECT_EQ(r->lightByte, i < 12 ? &PanelBrightnessLevel : &electrics->lights.OH_light) << i;
  }
  ASSERT_NE(s.canvas, nullptr);
  EXPECT_EQ(hud::Hud().canvas, s.canvas);
  EXPECT_EQ(hud::Hud().drawn, &s.HudFrameReady);
  EXPECT_EQ(s.canvas->width(), 1022);
  EXPECT_EQ(s.canvas->height(), 613);

  // Again: the layer is cleared, the one canvas, instance and set of records kept.
  VectorCanvas* canvas = s.canvas;
  gauge::ImageBuffer* layer = Image(0);
  // Dirties the pixel at (7, 5), so that the clearing by the second installation can be seen.
  layer->pixels[5 * layer->stride_bytes / 2 + 7] = 0x1234;
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  EXPECT_EQ(s.canvas, canvas);
  EXPECT_EQ(s.instances.count, 1);
  EXPECT_EQ(NightSurfaces3DCount(), 13);
  // Counts whole strides, so pad pixels at the row ends must be cleared as well.
  const int32_t count = layer->stride_bytes / 2 * layer->height;
  EXPECT_TRUE(std::all_of(layer->pixels, layer->pixels + count, [](uint16_t p) { return p == 0; }));
}

TEST_F(Sheet4GaugeTest, TheLampsFollowTheirTwelveBytesAtEveryPreUpdate) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  const struct {
    int lamp;
    uint8_t value;
  } steps[] = {{3, 255}, {7, 1}, {3, 0}, {12, 4}, {1, 9}, {7, 0}, {12, 0}, {1, 0}};
  bool on[13] = {};
  for (const auto& step : steps) {
    hgs->HUDOutput.annunciators[step.lamp - 1] = step.value;
    // Any value other than 0 lights a lamp, not just 1. All twelve are checked after each step, so
    // a change that disturbs another lamp is caught too.
    on[step.lamp] = step.value != 0;
    Call(gauge::PANEL_SERVICE_PRE_UPDATE);
    for (int lamp = 1; lamp <= 12; ++lamp)
      EXPECT_EQ(LampShown(lamp), on[lamp]) << "lamp " << lamp << " after lamp " << step.lamp << " = " << +step.value;
  }
}

TEST_F(Sheet4GaugeTest, WithTheHudOnAtTheFirstPreDrawFramesStartAtOnceAndAlternateWithTheHandOver) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  SetHud(true);
  Frame();
  EXPECT_EQ(g_worker.slot, &StandInRenderHud);
  // The wait for the picture applies only when coming from a blank display. Here the display was
  // never blanked, so the first pre-draw starts a frame.
  EXPECT_EQ(g_worker.resumes, 1);
  EXPECT_EQ(g_frames, 1);
  for (int i = 0; i < 3; ++i) {
    MarkHudTaken();
    Frame();  // hand-over: the host takes the new picture
    EXPECT_EQ(HudFlags() & gauge::IMAGE_PIXELS_CURRENT, 0u);
    EXPECT_EQ(Sheet4Statics().HudFrameReady, 0);
    // One host frame hands over and the next starts a picture, so resumes go 1, 2, 3, 4 over seven
    // host frames.
    EXPECT_EQ(g_worker.resumes, 1 + i);
    Frame();  // the next frame starts
    EXPECT_EQ(g_worker.resumes, 2 + i);
    EXPECT_EQ(g_frames, 2 + i);
  }
}

TEST_F(Sheet4GaugeTest, AFrameStartedAndNotFinishedCountsAsDrawingUntilHandedOverOrBlanked) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  // It never sets the ready byte, so a started frame stays unfinished until the test sets the byte
  // itself.
  SetSheet4HudRenderer([] {});  // a worker still drawing
  SetHud(true);
  EXPECT_FALSE(IsSheet4HudFrameDrawing());
  Frame();
  EXPECT_TRUE(IsSheet4HudFrameDrawing());
  Sheet4Statics().HudFrameReady = 1;  // the frame is done
  EXPECT_FALSE(IsSheet4HudFrameDrawing());
  Frame();  // handed over
  Frame();  // the next one started
  EXPECT_TRUE(IsSheet4HudFrameDrawing());
  SetHud(false);
  Frame();
  // Blanking drops the started frame even though its ready byte was never set.
  EXPECT_FALSE(IsSheet4HudFrameDrawing());
  // No frame is pending any more, so the worker's busy state alone must be enough for the answer
  // to be true.
  g_worker.busy_looks_left = 1;
  EXPECT_TRUE(IsSheet4HudFrameDrawing()) << "while the worker is busy";
}

TEST_F(Sheet4GaugeTest, SwitchedOnFromBlankThePictureWaits160TicksFirst) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  Frame();  // off: blanked
  EXPECT_EQ(Sheet4Statics().HudBlank, 1);
  SetHud(true);
  // The blanking frame ran at tick 1, so the switch is first seen at tick 2. With a delay of 160
  // the show tick is 162, tick 162 itself still waits, and the first frame starts at 163.
  const uint32_t on_tick = g_tick + 1;
  while (g_tick < on_tick + kHudShowDelayTicks) {
    Frame();
    ASSERT_EQ(g_worker.resumes, 0) << "tick " << g_tick;
  }
  EXPECT_EQ(Sheet4Statics().HudShowTick, on_tick + kHudShowDelayTicks);
  Frame();
  EXPECT_EQ(g_worker.resumes, 1);
  EXPECT_EQ(g_frames, 1);
}

TEST_F(Sheet4GaugeTest, SwitchingOffBlanksOnceAndAViewChangeWhileOffBlanksAgain) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  SetHud(true);
  Frame();
  ASSERT_EQ(HudPixel(), 0xFFFF);
  SetHud(false);
  MarkHudTaken();
  Frame();
  EXPECT_EQ(HudPixel(), 0);
  // The cleared flag makes the host take the blank picture; otherwise it would go on showing the
  // old one.
  EXPECT_EQ(HudFlags() & gauge::IMAGE_PIXELS_CURRENT, 0u);
  EXPECT_EQ(Sheet4Statics().HudBlank, 1);
  EXPECT_EQ(Sheet4Statics().HudShowTick, 0u);

  // A value planted by hand shows whether the picture is cleared again. It stays while nothing
  // changes and goes when the view type moves from 2 to 1.
  HudPixel() = 0x7777;
  Frame();  // still off, same view: nothing cleared
  EXPECT_EQ(HudPixel(), 0x7777);
  sound->viewType = 1;
  Frame();
  EXPECT_EQ(HudPixel(), 0);

  // While on, a view change is ignored.
  SetHud(true);
  HudPixel() = 0x7777;
  sound->viewType = 4;
  Frame();
  // The planted pixel also survives because the display has just left blank and is still in its
  // delay, so the renderer has not drawn over it yet.
  EXPECT_EQ(HudPixel(), 0x7777);
  EXPECT_EQ(Sheet4Statics().HudBlank, 0);
}

TEST_F(Sheet4GaugeTest, BlankingWaitsForTheFrameTheWorkerIsDrawing) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  Frame();  // blank
  SetHud(true);
  Frame();
  SetHud(false);
  sound->viewType = 1;
  // The worker is still drawing: the frame lands in the picture before the clear.
  g_worker.busy_looks_left = 3;
  g_worker.on_last_busy_look = [] { HudPixel() = 0x5555; };
  // Earlier frames have looked at the worker too, so the count starts afresh here.
  g_worker.busy_looks = 0;
  Frame();
  // Three busy looks and one free. The pixel written during the third must be gone afterwards,
  // which proves that the clear comes after the wait.
  EXPECT_EQ(g_worker.busy_looks, 4);
  EXPECT_EQ(HudPixel(), 0);
}

TEST_F(Sheet4GaugeTest, WithoutTheWorkerTheHudStaysBlank) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  g_worker.exists = false;
  SetHud(true);
  HudPixel() = 0x7777;
  Frame();
  EXPECT_EQ(g_worker.slot, nullptr);
  EXPECT_EQ(g_worker.resumes, 0);
  EXPECT_EQ(HudPixel(), 0);
  EXPECT_EQ(Sheet4Statics().HudBlank, 1);
}

TEST_F(Sheet4GaugeTest, PreDrawRedrawsThePulledBreakers) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  const BreakerSpritePosition p = BreakerSpritePositions.RightDC[1][1];
  electrics->CBs.RightDC[1][1].closed = 0;
  // The changed signature makes the redraw due; the closed byte alone does not.
  electrics->CBs.signature_RightDC = 1;
  Frame();
  gauge::ImageBuffer* layer = Image(0);
  const gauge::ImageBuffer* sprites = Image(2);
  const int32_t row = BreakerRatingSpriteRow(electrics->CBs.RightDC[1][1].rating);
  EXPECT_EQ(layer->pixels[(p.y + 3) * layer->stride_bytes / 2 + p.x + 4],
            sprites->pixels[(row + 3) * sprites->stride_bytes / 2 + 4]);
  // Without this, the comparison above would also hold if both pixels were 0.
  EXPECT_NE(layer->pixels[(p.y + 3) * layer->stride_bytes / 2 + p.x + 4], 0);
}

TEST_F(Sheet4GaugeTest, PreKillEmptiesTheSlotWaitsForTheWorkerAndDestroysTheCanvas) {
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  SetHud(true);
  Frame();
  ASSERT_NE(g_worker.slot, nullptr);
  g_worker.busy_looks_left = 2;
  g_worker.busy_looks = 0;
  Call(gauge::PANEL_SERVICE_PRE_KILL);
  EXPECT_EQ(g_worker.slot, nullptr);
  // Two busy looks and one free. The canvas may go only once the worker has stopped, since a
  // running renderer could still draw into it.
  EXPECT_EQ(g_worker.busy_looks, 3);
  EXPECT_EQ(Sheet4Statics().canvas, nullptr);
  EXPECT_EQ(hud::Hud().canvas, nullptr);
  EXPECT_EQ(Sheet4Statics().instances.count, 0);
  EXPECT_EQ(NightSurfaces3DCount(), 0);
  // A new installation makes a new canvas.
  Call(gauge::PANEL_SERVICE_POST_INSTALL);
  EXPECT_NE(Sheet4Statics().canvas, nullptr);
}

}  // namespace
