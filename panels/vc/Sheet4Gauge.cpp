#include "panels/vc/Sheet4Gauge.h"

#include <cstring>

#include "blocks/ElectricalSystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/SoundSystemData.h"
#include "display/ChangeDetector.h"
#include "display/HudFrame.h"
#include "display/VectorCanvas.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/gauges/DisplayGauges.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "host/gauges/layer/PanelLighting.h"
#include "host/gauges/layer/PlaceholderBitmaps.h"
#include "panels/vc/NightSurfaces3D.h"
#include "panels/vc/Sheet4Breakers.h"
#include "platform/gauge/Gauge.h"

namespace {

constexpr int32_t kLayerElement = 0;
constexpr uint8_t kOutsideView = 2;  // the view type until the connector first writes one

// The sheet's elements in chain order: bitmap resource, size, position and
// the image flags the header starts with.
struct Sheet4Element {
  int32_t type;
  int32_t resource;
  int32_t width, height;
  int32_t x, y;
  uint32_t flags;
};
constexpr int32_t kStatic = gauge::ELEMENT_TYPE_STATIC_IMAGE;
constexpr int32_t kIcon = gauge::ELEMENT_TYPE_ICON;
constexpr Sheet4Element kElements[kSheet4ElementCount] = {
    {kStatic, 9220, 1024, 1024, 0, 0, 0x10},        // the breaker layer
    {kIcon, 18176, 1022, 613, 1, 13, 0x20000010},   // the HUD picture
    {kIcon, 18432, 120, 300, 0, 0, 0x60000010},     // the breaker sprites, a pixel source only
    {kIcon, 18480, 25, 31, 149, 975, 0x20000012},   // lamp 12
    {kIcon, 18476, 39, 42, 98, 976, 0x20000012},    // lamp 11
    {kIcon, 18472, 61, 19, 75, 998, 0x20000012},    // lamp 10
    {kIcon, 18468, 49, 22, 48, 976, 0x20000012},    // lamp 9
    {kIcon, 18464, 38, 23, 10, 976, 0x20000012},    // lamp 8
    {kIcon, 18460, 43, 21, 96, 949, 0x20000012},    // lamp 7
    {kIcon, 18456, 23, 20, 105, 929, 0x20000012},   // lamp 6
    {kIcon, 18452, 44, 21, 51, 949, 0x20000012},    // lamp 5
    {kIcon, 18448, 24, 20, 61, 929, 0x20000012},    // lamp 4
    {kIcon, 18444, 44, 20, 7, 950, 0x20000012},     // lamp 3
    {kIcon, 18440, 28, 19, 16, 930, 0x20000012},    // lamp 2
    {kIcon, 18436, 26, 10, 17, 1002, 0x20000012},   // lamp 1
    {kIcon, 18484, 65, 53, 1, 569, 0x20000011},     // lit by the overhead panel lights
};

gauge::ElementHeader g_elements[kSheet4ElementCount] = {};
gauge::ElementHeader* g_element_list = &g_elements[0];

// Only the outer parent and its end: the sheet has no click area and no
// tooltip.
gauge::MouseRect g_mouse[] = {
    {gauge::MouseRectType::Parent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0},
    {gauge::MouseRectType::EndParent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0},
    {gauge::MouseRectType::End, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0},
};

Sheet4State g_state{{}, nullptr, 0, 0, 0, kOutsideView, false};

bool AuxExists() { return AtomicLoad(DisplayRenderThread::AuxRenderThread().thread) != nullptr; }
bool AuxBusy() { return AtomicLoad(DisplayRenderThread::AuxRenderThread().busy) != 0; }
constexpr Sheet4AuxWorker kAuxRenderThread{AuxExists, DisplayRenderThread::FillAuxRenderSlot,
                                           DisplayRenderThread::ResumeAuxRenderThread,
                                           DisplayRenderThread::EmptyAuxRenderSlot, AuxBusy};
const Sheet4AuxWorker* g_worker = &kAuxRenderThread;
RenderCallback g_renderer = RenderHud;

// The host loads an element's bitmap when it installs the gauge; here the
// placeholders of the resources stand in, loaded once so that a second
// installation keeps the pictures (and the canvas its pixels).
void LoadElements() {
  for (int32_t n = 0; n < kSheet4ElementCount; ++n) {
    const Sheet4Element& d = kElements[n];
    gauge::ElementHeader& e = g_elements[n];
    if (e.image.pixels) continue;
    e.type = d.type;
    e.id = d.resource;
    e.x = d.x;
    e.y = d.y;
    e.image_flags = d.flags;
    e.next = n + 1 < kSheet4ElementCount ? &g_elements[n + 1] : nullptr;
    LoadElementBitmap(e, d.resource, d.width, d.height);
  }
}

void ClearImage(gauge::ImageBuffer* image) {
  if (image && image->pixels)
    std::memset(image->pixels, 0, static_cast<size_t>(image->stride_bytes) * static_cast<size_t>(image->height));
}

// Spins while the worker draws a frame: what it draws must not land after
// the clear or the canvas's end.
void WaitWhileWorkerBusy() {
  while (g_worker->is_busy()) {
  }
}

void PostInstall(gauge::GaugeHeader* g) {
  LoadElements();
  InstallSheetInstance(g_state.instances, g);
  VCSheet4UpdateVisibility();
  NightSurfaces3DRemoveGauge(g);
  VCSheet4RegisterNightSurfaces(g);
  gauge::ElementHeader* first = Sheet4FirstElement();
  ClearImage(GetElementImage(first, kLayerElement));
  if (!g_state.canvas) {
    gauge::ImageBuffer* hud = GetElementImage(first, kSheet4HudElement);
    if (hud && hud->pixels) {
      g_state.canvas = new VectorCanvas(hud->pixels, hud->width, hud->height, 0, 0, hud->stride_bytes);
      AttachHudCanvas(g_state.canvas, &g_state.HudFrameReady);
    }
  }
}

void PreUpdate(gauge::GaugeHeader* g) {
  VCSheet4UpdateVisibility();
  updateRoutine(g);
  NightSurfaces3DRefresh(g);
}

// The HUD picture's hand-over: blank, then (after the HUD is switched on)
// 160 ticks of waiting, then the pre-draws alternate between starting a
// frame on the worker and handing the finished one to the host.
void PreDraw() {
  const bool has_worker = g_worker->exists();
  if (has_worker) g_worker->fill_slot(g_renderer);
  const ModuleBlockPointers& b = ModuleBlocks();
  const uint8_t view = b.Sound_ ? b.Sound_->viewType : g_state.LastViewType;
  const bool view_changed = view != g_state.LastViewType;
  g_state.LastViewType = view;
  gauge::ElementHeader* first = Sheet4FirstElement();

  if (b.HGS_ && b.HGS_->hudDeployed != 0 && has_worker) {
    const uint32_t tick = PanelTickCount();
    if (g_state.HudBlank == 1) g_state.HudShowTick = tick + kHudShowDelayTicks;
    if (g_state.HudShowTick < tick) {
      if (AtomicLoad(g_state.HudFrameReady) == 1) {
        ClearGaugeElementFlags(first, kSheet4HudElement, gauge::IMAGE_PIXELS_CURRENT);
        AtomicStore(g_state.HudFrameReady, 0);
        AtomicStore(g_state.is_frame_requested, false);
      } else {
        // The byte is 0 already: clearing it after the resume could drop a
        // frame the worker finished in between.
        AtomicStore(g_state.is_frame_requested, true);
        g_worker->resume();
      }
    }
    g_state.HudBlank = 0;
  } else if (g_state.HudBlank == 0 || view_changed) {
    WaitWhileWorkerBusy();
    if (g_state.canvas) g_state.canvas->Clear();
    ClearGaugeElementFlags(first, kSheet4HudElement, gauge::IMAGE_PIXELS_CURRENT);
    g_state.HudBlank = 1;
    g_state.HudShowTick = 0;
    AtomicStore(g_state.is_frame_requested, false);
  }
  VCSheet4DrawBreakers();
}

void DestroyCanvas() {
  if (!g_state.canvas) return;
  AttachHudCanvas(nullptr, nullptr);
  delete g_state.canvas;
  g_state.canvas = nullptr;
}

void PreKill(gauge::GaugeHeader* g) {
  NightSurfaces3DRemoveGauge(g);
  RemoveSheetInstance(g_state.instances, g);
  g_worker->empty_slot();
  WaitWhileWorkerBusy();
  AtomicStore(g_state.is_frame_requested, false);
  DestroyCanvas();
}

}  // namespace

gauge::GaugeHeader VC_sheet4_gauges{"VC_sheet4_gauges", &g_element_list, VCSheet4Callback, g_mouse, 0, 0, 0, 0, 0,
                                    nullptr, nullptr};

Sheet4State& Sheet4Statics() { return g_state; }

gauge::ElementHeader* Sheet4FirstElement() { return SheetFirstElement(g_state.instances); }

void VCSheet4Callback(gauge::GaugeHeader* g, int32_t service_id, uintptr_t) {
  if (!g) return;
  switch (service_id) {
    case gauge::PANEL_SERVICE_POST_INSTALL:
      PostInstall(g);
      break;
    case gauge::PANEL_SERVICE_PRE_UPDATE:
      PreUpdate(g);
      break;
    case gauge::PANEL_SERVICE_PRE_DRAW:
      PreDraw();
      break;
    case gauge::PANEL_SERVICE_PRE_KILL:
      PreKill(g);
      break;
    default:
      break;
  }
}

void VCSheet4RegisterNightSurfaces(gauge::GaugeHeader* g) {
  const SheetNightGroup lamps{kSheet4FirstLamp, kSheet4LastLamp, &PanelBrightnessLevel};
  RegisterSheetNightSurfaces(g, {&lamps, 1});
  if (const ElectricalSystemData* electrics = ModuleBlocks().electricsData_) {
    const SheetNightGroup overhead{kSheet4OverheadLitElement, kSheet4OverheadLitElement, &electrics->lights.OH_light};
    RegisterSheetNightSurfaces(g, {&overhead, 1});
  }
}

void VCSheet4UpdateVisibility() {
  gauge::ElementHeader* first = Sheet4FirstElement();
  for (int32_t n = kSheet4FirstLamp; n <= kSheet4LastLamp; ++n) SetGaugeElementFlags(first, n, gauge::IMAGE_HIDDEN);
  const HGSSystemData* hgs = ModuleBlocks().HGS_;
  if (!hgs) return;
  for (int32_t lamp = 1; lamp <= kSheet4LampCount; ++lamp)
    if (AtomicLoad(hgs->HUDOutput.annunciators[lamp - 1]) != 0)
      ClearGaugeElementFlags(first, kSheet4OverheadLitElement - lamp, gauge::IMAGE_HIDDEN);
}

bool IsSheet4HudFrameDrawing() {
  return (AtomicLoad(g_state.is_frame_requested) && AtomicLoad(g_state.HudFrameReady) == 0) || g_worker->is_busy();
}

void SetSheet4AuxWorker(const Sheet4AuxWorker* worker) { g_worker = worker ? worker : &kAuxRenderThread; }
void SetSheet4HudRenderer(RenderCallback renderer) { g_renderer = renderer ? renderer : RenderHud; }

void ResetSheet4() {
  DestroyCanvas();
  g_state.instances = {};
  AtomicStore(g_state.HudFrameReady, 0);
  g_state.HudBlank = 0;
  g_state.HudShowTick = 0;
  g_state.LastViewType = kOutsideView;
  AtomicStore(g_state.is_frame_requested, false);
  ResetSheet4Breakers();
}
