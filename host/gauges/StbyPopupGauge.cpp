#include "host/gauges/StbyPopupGauge.h"

#include "display/DisplayEntries.h"
#include "display/PopupRenderers.h"
#include "display/StandbyInstrument.h"
#include "host/gauges/DisplayRenderThread.h"
#include "host/gauges/PanelWindows.h"
#include "host/gauges/GaugeServiceSteps.h"
#include "host/gauges/layer/PlaceholderBitmaps.h"
#include "platform/gauge/Gauge.h"

namespace {

constexpr int kRenderSlot = kRenderSlotStbyPopup;
constexpr int32_t kLogicalWidth = 200, kLogicalHeight = 196;
constexpr int32_t kBitmapResource = 9256;  // 200 x 196
constexpr int32_t kImageWidth = 200, kImageHeight = 196;
constexpr uint32_t kInitialImageFlags = 0x36;
constexpr int32_t kStaticImageElement = 0;
constexpr int32_t kCursorHand = 5;

gauge::ElementHeader g_element{};
gauge::ElementHeader* g_element_list = &g_element;
DisplaySurface g_surface{};
DisplayRenderer g_renderer = RenderStby;

gauge::MouseRect g_mouse[] = {
    {gauge::MouseRectType::Parent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0},
    {gauge::MouseRectType::Parent, 25, 25, 175, 171, 0, 0, 0, 0, nullptr, nullptr, 0},
    {gauge::MouseRectType::Tooltip, 0, 0, 0, 0, 0, 0, 0, 0, "CLICK TO CLOSE", nullptr, 0},
    {gauge::MouseRectType::EndParent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0},
    {gauge::MouseRectType::Child, 25, 25, 175, 171, kCursorHand, 0, gauge::MOUSE_LEFTSINGLE, 0, nullptr,
     StbyPopupClosePopupWindow, 0},
    {gauge::MouseRectType::EndParent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0},
    {gauge::MouseRectType::End, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0},
};

void Kill() {
  DisplayRenderThread::EmptyRenderSlot(kRenderSlot);
  DisplayRenderThread::WaitWhileRenderBusy();
  FreeDisplaySurface(&g_surface);
  FreeDisplayClipRegions();
  FreeStbyClipRegions(kDisplayVariantPopupWindow);
}

void PostInstall(gauge::GaugeHeader*) {
  // What the host does when it loads the gauge: the element gets its bitmap
  // (here a placeholder) and its initial flags.
  g_element.type = kStaticImageElement;
  g_element.id = kBitmapResource;
  g_element.x = g_element.y = 0;
  g_element.image_flags = kInitialImageFlags;
  g_element.next = nullptr;
  LoadElementBitmap(g_element, kBitmapResource, kImageWidth, kImageHeight);
  Kill();  // a reinstalled gauge frees its old surface first
  g_surface = DisplaySurface{};
  CreateDisplaySurface(&g_surface, &g_element, kLogicalWidth, kLogicalHeight);
  DisplayRenderThread::FillRenderSlot(kRenderSlot, RenderStbyPopupDisplay);
}

void PreDraw() {
  CopyDisplaySurface(&g_surface, &g_element);
  DisplayRenderThread::ResumeRenderThread();
}

constexpr GaugeServiceSteps kSteps{.post_install = PostInstall, .pre_draw = PreDraw, .pre_kill = Kill};

}  // namespace

gauge::GaugeHeader STBYPOPUP_gauge{"STBYPOPUP_gauge", &g_element_list, STBYPopupGaugeCallback, g_mouse, 0, 0, 0, 0, 0,
                                   nullptr, nullptr};

DisplaySurface& StbyPopupSurface() { return g_surface; }
void SetStbyPopupRenderer(DisplayRenderer renderer) { g_renderer = renderer ? renderer : RenderStby; }

void STBYPopupGaugeCallback(gauge::GaugeHeader* gauge_header, int32_t service_id, uintptr_t) {
  RunGaugeServiceStep(kSteps, gauge_header, service_id);
}

bool StbyPopupClosePopupWindow(gauge::PixelPoint*, uint32_t) {
  ToggleHostPanelWindow(kStbyPopupWindow);
  return false;
}

void RenderStbyPopupDisplay() { RenderDisplaySurface(&g_surface, g_renderer, kDisplayVariantPopupWindow); }
