/*
 * Runs one console panel as a host gauge: icon elements cut from a base picture, a knob, lamps,
 * click areas and a screen drawn by another thread. Callback takes the host's services: install
 * frees the old surface, builds the element records and then makes the new surface, each update
 * pass shows or hides elements from the module blocks, and pre-draw copies a finished screen
 * picture into its element. The click handlers only change module data, which the next update pass
 * turns into pictures. The host's thread and the render pass meet in g_aft2, so the render slot is
 * filled last and emptied first around the life of the canvas and surface.
 */
#include "panels/2d/CntAft2Panel.h"

#include <array>
#include <memory>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/HGSSystemData.h"
#include "display/HgsPanelDisplay.h"
#include "display/VectorCanvas.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/gauges/DisplayGauges.h"
#include "host/gauges/DisplayRenderThread.h"
#include "host/gauges/PanelWindows.h"
#include "host/gauges/SurfaceHandOver.h"
#include "host/gauges/layer/PanelLighting.h"
#include "panels/2d/PanelControls.h"
#include "panels/2d/PanelFrame.h"
#include "panels/vc/HgsPanelKeys.h"
#include "panels/vc/SheetFrame.h"
#include "platform/gauge/Gauge.h"

namespace {

constexpr int32_t kRecords = 100;
constexpr int32_t kBaseResource = 0x6300;
constexpr int32_t kWidth = 869, kHeight = 190;
constexpr int32_t kLampWidth = 20, kLampHeight = 8;

// The lamps in the update's order: element and HUDOutput.panelLamps index
// (bytes 86, 85, 84, 83 and 87 of the record).
struct Lamp {
  int32_t element;
  int index;
};
// The update asks the change detector once per entry, without a key, so a lamp's place in this
// table is also its detector slot.
constexpr Lamp kLamps[5] = {{10, 3}, {9, 2}, {8, 1}, {7, 0}, {6, 4}};

std::array<PanelHostElement, 11> MakeElements() {
  std::array<PanelHostElement, 11> e{};
  const auto set = [&e](int32_t n, int32_t x, int32_t y, int32_t w, int32_t h) {
    // The resource number follows the element number: element 10 gets 0x630A. Element 0 alone is a
    // static image.
    e[n] = {n == 0 ? gauge::ELEMENT_TYPE_STATIC_IMAGE : gauge::ELEMENT_TYPE_ICON, kBaseResource + n, x, y, w, h};
  };
  set(0, 0, 0, kWidth, kHeight);
  set(1, 0, 0, kWidth, kHeight);
  set(2, 328, 36, 230, 110);  // lettering of the HGS panel
  set(3, 53, 31, 64, 60);     // IRS knob at 2
  set(4, 53, 31, 64, 60);     // IRS knob at 1
  set(kCntAft2ScreenElement, 360, 35, 100, 86);
  set(6, 324, 124, kLampWidth, kLampHeight);
  set(7, 323, 83, kLampWidth, kLampHeight);
  set(8, 323, 102, kLampWidth, kLampHeight);
  set(9, 362, 127, kLampWidth, kLampHeight);
  set(10, 528, 110, kLampWidth, kLampHeight);
  return e;
}
// Has to stay above g_aft2: objects of one source file are initialised from top to bottom, and the
// panel's elements are built from this table.
const std::array<PanelHostElement, 11> kHostElements = MakeElements();

struct Panel {
  PanelFrameState frame{.capacity = kRecords};
  PanelHostElements elements{kHostElements};
  PanelChangeDetectorSlots<512> detector;
  int32_t base_record = -1;
  DisplaySurface surface{};
  std::unique_ptr<VectorCanvas> canvas;  // over the surface's pixels; null without them
  CanvasRenderer renderer = RenderHgsPanel;
};
Panel g_aft2;

// Stands in for the light level while there is no electrics block, so a record is not handed a
// null level.
uint8_t g_no_light = 0;
const uint8_t* AftLight() {
  ElectricalSystemData* e = ModuleBlocks().electricsData_;
  return e ? &e->lights.CENTER_AFT_light : &g_no_light;
}

// The order counts: the dome picture comes first because the others are lit through it, then the
// base picture, then the elements cut out of it.
void Build(gauge::GaugeHeader* gauge) {
  Panel& p = g_aft2;
  PanelBeginBuild(p.frame);
  // The host keeps element places in the window: measured from the gauge's
  // place, they are the places in the panel.
  SetElementOrigin(gauge->x, gauge->y);
  const PanelElementSource plain;
  p.frame.LightMapIndex =
      CreateSourceElementFromFile(gauge, 1, "panel/CNTAFT2Panel/bmp/CNTAFT2Panel_dome_24.bmp", plain);
  // Kept apart because LightMapIndex is rewritten on each update pass, and the choice made there
  // needs the dome record's number again.
  p.frame.dome_record = p.frame.LightMapIndex;
  PanelElementSource base;
  // The records get the address of LightMapIndex, so one write in the update switches the dome
  // light for all that share it.
  base.light_map = &p.frame.LightMapIndex;
  p.base_record = CreatePanelElement(gauge, 0, "panel/CNTAFT2Panel/bmp/CNTAFT2Panel_24.bmp", base);
  // Cuts element n from the base picture at the element's own place, so element 6 comes from (324,
  // 124). With a level, the base record also serves as the level map; the two IRS knob pictures
  // pass null and have neither.
  const auto from_base = [&](int32_t n, const uint8_t* level) {
    PanelElementSource s;
    s.cut_source = p.base_record;
    s.cut_x = kHostElements[n].x;
    s.cut_y = kHostElements[n].y;
    s.light_map = &p.frame.LightMapIndex;
    if (level) {
      s.level = level;
      s.level_map = p.base_record;
    }
    CreatePanelElementFromSource(gauge, n, s);
  };
  from_base(2, AftLight());
  from_base(3, nullptr);
  from_base(4, nullptr);
  // The loop starts at 6 because element 5, the screen, gets its pixels from CopySurfaces. The
  // lamps take the panel brightness, while the lettering follows the aft console light.
  for (int32_t n = 6; n <= 10; ++n) from_base(n, &PanelBrightnessLevel);
}

void Update(gauge::GaugeHeader* gauge) {
  Panel& p = g_aft2;
  const ModuleBlockPointers& b = ModuleBlocks();
  // The IRS knob on every pass: position 0 is the base picture's.
  const uint8_t knob = b.FMC_ ? AtomicLoad(b.FMC_->FMC[0].sensorData.IRS_.ControlKnob) : 0;
  // At most one of the two knob pictures shows: 2 shows element 3, 1 shows element 4, and 0 or a
  // missing FMC block hides both.
  PanelShowElement(gauge, 3, knob == 2);
  PanelShowElement(gauge, 4, knob == 1);
  // Without the HGS block the lamps keep their last state and no detector slot is used.
  if (const HGSSystemData* hgs = b.HGS_) {
    for (const Lamp& lamp : kLamps) {
      const uint8_t on = AtomicLoad(hgs->HUDOutput.panelLamps[lamp.index]);
      // Only a changed byte touches the element: when panelLamps[3] goes from 0 to 1, element 10
      // is shown once and then left alone until the byte changes again.
      if (p.detector(on)) PanelShowElement(gauge, lamp.element, on != 0);
    }
  }
  PanelCommitElements(p.frame, gauge);
}

bool IsWindow40Visible() { return AtomicLoad(WindowVisibleFlags[kWindow40Flag]) != 0; }

}  // namespace

void CntAft2CreateSurfaces(gauge::GaugeHeader* gauge) {
  Panel& p = g_aft2;
  // Overwrites the old surface without freeing it, so CntAft2FreeSurfaces has to run first, as the
  // install service sees to.
  p.surface = DisplaySurface{};
  gauge::ElementHeader* e = GetGaugeElement(PanelFirstElement(gauge), kCntAft2ScreenElement);
  // An element without rows gets no surface, and so no canvas and no drawing.
  if (e && e->image.height > 0) {
    // The surface is sized from a copy whose width counts the row padding; the host's own element
    // keeps its width.
    gauge::ElementHeader sized = *e;
    sized.image.width = CntAft2ScreenWidth(e->image);
    CreateDisplaySurface(&p.surface, &sized, hgs_panel::kWorldWidth, hgs_panel::kWorldHeight, -1);
    // Set to the host's element because the sized copy ends with this block.
    p.surface.element = e;
  }
  p.canvas = MakeHgsPanelCanvas(p.surface);
  // Only now may a render pass reach the canvas.
  DisplayRenderThread::FillRenderSlot(kRenderSlotCntAft2Panel, CntAft2Render);
}

// Also runs on the first install, before any surface or canvas has been made.
void CntAft2FreeSurfaces() {
  Panel& p = g_aft2;
  // Emptying the slot returns once no pass runs: nothing draws through the
  // canvas or into the surface after it.
  DisplayRenderThread::EmptyRenderSlot(kRenderSlotCntAft2Panel);
  // The canvas lies over the surface's pixels, so it goes before them.
  p.canvas.reset();
  FreeDisplaySurface(&p.surface);
}

namespace {

void CopySurfaces(gauge::GaugeHeader* gauge) {
  DisplaySurface& s = g_aft2.surface;
  // The hand-over with the render thread: a picture is taken when the surface is valid, a picture
  // is ready and it has not been shown yet.
  if (AtomicLoad(s.valid) && AtomicLoad(s.ready) && !AtomicLoad(s.shown)) {
    gauge::ElementHeader* e = GetGaugeElement(PanelFirstElement(gauge), kCntAft2ScreenElement);
    // The host paints only pixels with bit 15, and the screen is drawn whole.
    if (e && CopySurfaceOpaque(s, e->image))
      e->image_flags &= ~(gauge::IMAGE_PIXELS_CURRENT | gauge::IMAGE_HIDDEN_UNTIL_PICTURE);
    // Cleared even when the element is missing or the copy fails; such a picture is dropped and
    // not tried again.
    AtomicStore(s.ready, 0);
  }
  // Set on each pre-draw of a valid surface, with or without a new picture.
  if (AtomicLoad(s.valid)) AtomicStore(s.shown, 1);
  DisplayRenderThread::ResumeRenderThread();
}

void Callback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t) {
  if (!gauge) return;
  Panel& p = g_aft2;
  p.frame.gauge = gauge;
  gauge->elements_list = p.elements.list();
  switch (service_id) {
    case gauge::PANEL_SERVICE_POST_INSTALL:
      // The render thread lets go of an earlier install's surface before the
      // elements are loaded again.
      CntAft2FreeSurfaces();
      p.elements.Load(*gauge);
      PanelFreeElements(p.frame);
      Build(gauge);
      // The rebuilt elements do not carry over what was shown before, so the remembered values go
      // too.
      p.detector.Clear();
      CntAft2CreateSurfaces(gauge);
      break;
    case gauge::PANEL_SERVICE_PRE_UPDATE: {
      // Sets the detector back to its first slot, so each lamp meets its own value of the last
      // pass.
      p.detector.StartPass();
      const ElectricalSystemData* e = ModuleBlocks().electricsData_;
      // Chosen before Update, whose commit works with records that read this index through their
      // pointer. A missing electrics block counts as the dome light being off.
      p.frame.LightMapIndex = DomeLightMap(p.frame.dome_record, e && AtomicLoad(e->lights.DOME_light));
      Update(gauge);
      break;
    }
    case gauge::PANEL_SERVICE_PRE_DRAW:
      CopySurfaces(gauge);
      break;
    case gauge::PANEL_SERVICE_PRE_KILL:
      CntAft2FreeSurfaces();
      PanelFreeElements(p.frame);
      break;
    default:
      break;
  }
}

// The IRS control knob, a stepped selector 0 (OFF) to 2 whose two ways are
// tested apart; no sound.
bool IrsKnob(gauge::PixelPoint*, uint32_t flags) {
  FMCSystemData* fmc = ModuleBlocks().FMC_;
  if (!fmc) return false;
  uint8_t& knob = fmc->FMC[0].sensorData.IRS_.ControlKnob;
  uint8_t v = AtomicLoad(knob);
  // Each call sees only the flags of its own direction, and the second works on the first one's
  // result, within 0 to 2.
  v = SteppedSelectorValue(v, flags & (gauge::MOUSE_LEFTSINGLE | gauge::MOUSE_WHEEL_DOWN), 0, 2);
  v = SteppedSelectorValue(v, flags & (gauge::MOUSE_RIGHTSINGLE | gauge::MOUSE_WHEEL_UP), 0, 2);
  AtomicStore(knob, v);
  return false;
}

// The code is a template argument because a click handler gets only the point and the flags. The
// flags go on unfiltered, so PressHGSPanelKey decides what counts as a press.
template <uint8_t Code>
bool HgsKey(gauge::PixelPoint*, uint32_t flags) {
  PressHGSPanelKey(flags, Code);
  return false;
}

constexpr uint32_t kKnobMask = 0xA0006000;
constexpr uint32_t kKeyMask = 0xA0000000;

gauge::MouseRect* MouseTable() {
  // Built on the first call, which comes from the initialiser of CntAft2Panel_gauge, and kept for
  // the whole run, so the pointer handed out stays good.
  static std::array<gauge::MouseRect, PanelMouseRows(kCntAft2Areas)> rows = [] {
    const PanelClickArea areas[kCntAft2Areas] = {
        {47, 13, 76, 70, kKnobMask, IrsKnob},
        // Left of the screen, top down.
        {317, 37, 39, 20, kKeyMask, HgsKey<kHgsKeyMode>},
        {317, 57, 39, 20, kKeyMask, HgsKey<kHgsKeyStandby>},
        {317, 76, 39, 20, kKeyMask, HgsKey<kHgsKeyRunway>},
        {317, 95, 39, 20, kKeyMask, HgsKey<kHgsKeyGs>},
        // Below the screen.
        {356, 121, 37, 21, kKeyMask, HgsKey<kHgsKeyClear>},
        {392, 121, 37, 21, kKeyMask, HgsKey<kHgsKeyBright>},
        {424, 121, 37, 21, kKeyMask, HgsKey<kHgsKeyDim>},
        // The keypad: digits 1 to 9, then the bottom row.
        {474, 31, 24, 23, kKeyMask, HgsKey<kHgsKeyDigit0 + 1>},
        {499, 31, 24, 23, kKeyMask, HgsKey<kHgsKeyDigit0 + 2>},
        {524, 31, 24, 23, kKeyMask, HgsKey<kHgsKeyDigit0 + 3>},
        {474, 56, 24, 23, kKeyMask, HgsKey<kHgsKeyDigit0 + 4>},
        {499, 56, 24, 23, kKeyMask, HgsKey<kHgsKeyDigit0 + 5>},
        {524, 56, 24, 23, kKeyMask, HgsKey<kHgsKeyDigit0 + 6>},
        {474, 81, 24, 23, kKeyMask, HgsKey<kHgsKeyDigit0 + 7>},
        {499, 81, 24, 23, kKeyMask, HgsKey<kHgsKeyDigit0 + 8>},
        {524, 81, 24, 23, kKeyMask, HgsKey<kHgsKeyDigit0 + 9>},
        {474, 106, 24, 81, kKeyMask, HgsKey<kHgsKeyEnter>},
        {499, 106, 24, 81, kKeyMask, HgsKey<kHgsKeyDigit0>},
        {524, 106, 24, 81, kKeyMask, HgsKey<kHgsKeyTest>},
    };
    std::array<gauge::MouseRect, PanelMouseRows(kCntAft2Areas)> r{};
    BuildPanelMouseTable(r, areas, 5);
    return r;
  }();
  return rows.data();
}

}  // namespace

// Has to stay below g_aft2, whose element list is read here during start-up.
gauge::GaugeHeader CntAft2Panel_gauge{.gauge_name = "CntAft2Panel_gauge",
                                      .elements_list = g_aft2.elements.list(),
                                      .gauge_callback = Callback,
                                      .mouse_rect = MouseTable(),
                                      .default_width = kWidth};

int32_t CntAft2ScreenWidth(const gauge::ImageBuffer& image) {
  // Guards the division below and keeps an empty image at width 0.
  if (image.height <= 0 || image.stride_bytes <= 0) return 0;
  const int32_t data_size = image.stride_bytes * image.height;
  // With 86 rows of 204 bytes, 17544 bytes give 17544 / 2 / 86 = 102 pixels, even if the picture
  // itself is only 100 wide.
  return data_size / 2 / image.height;
}

void CntAft2Render() {
  // A hidden window ends the pass before the surface is touched.
  if (!IsWindow40Visible()) return;
  Panel& p = g_aft2;
  DisplaySurface& s = p.surface;
  // The canvas may be null here, since the slot is filled even when the element gave no surface.
  DrawHgsPanelWhenDue(s, p.canvas.get(), p.renderer);
  EndSheetRenderPass({&s, 1});
}

DisplaySurface* CntAft2ScreenSurface() { return &g_aft2.surface; }
VectorCanvas* CntAft2HgsCanvas() { return g_aft2.canvas.get(); }
CanvasRenderer& CntAft2HgsRenderer() { return g_aft2.renderer; }

void ResetCntAft2Panel() {
  Panel& p = g_aft2;
  // Comes first: once the slot is empty no pass can be reading the renderer that is put back
  // below.
  CntAft2FreeSurfaces();
  PanelFreeElements(p.frame);
  p.frame.update_state = 0;
  p.renderer = RenderHgsPanel;
}
