/*
 * Three display popups, PFD, MFD and ED, run through one shared callback that differs only in the
 * DisplayPopup it is given. Install creates the surface and registers a render callback, each
 * pre-draw copies a finished picture into the host's element and wakes the render thread, and
 * pre-kill stops rendering before it frees the surface. Each popup lives in a function-local
 * static that is set up on first use, because the gauge headers take addresses inside it during
 * static initialization. The left or right unit is chosen anew on every render pass.
 */
#include "host/gauges/DisplayGauges.h"

#include "display/DisplayEntries.h"
#include "framework/AtomicBytes.h"
#include "host/gauges/DisplayRenderThread.h"
#include "host/gauges/PanelWindows.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "platform/gauge/Gauge.h"
#include "platform/graphics/Bitmap.h"

gauge::ElementHeader* GetGaugeElement(gauge::ElementHeader* first, int n) { return PanelGaugeElement(first, n); }

// An element that is not found is skipped silently, so callers need no check of their own.
void SetGaugeElementFlags(gauge::ElementHeader* first, int n, uint32_t mask) {
  if (gauge::ElementHeader* element = GetGaugeElement(first, n)) element->image_flags |= mask;
}

// Returns the element so that the caller can go on with it; the result is null when there is no
// element n.
gauge::ElementHeader* ClearGaugeElementFlags(gauge::ElementHeader* first, int n, uint32_t mask) {
  gauge::ElementHeader* element = GetGaugeElement(first, n);
  if (element) element->image_flags &= ~mask;
  return element;
}

namespace {

constexpr PopupDisplayRenderers kDefaultRenderers{RenderPfd1, RenderPfd2, RenderMfd1, RenderMfd2, RenderEd};
// A changeable copy of the defaults. The render callbacks read it on each pass, so a renderer
// replaced through DisplayRenderers() is used from the next pass on.
PopupDisplayRenderers g_renderers = kDefaultRenderers;

constexpr int32_t kStaticImageElement = 1;
constexpr uint32_t kDisplayImageFlags = 0x36;
// Bitmap rows are padded to four bytes, so the stride can exceed the visible width. A 5 pixel row
// at 16 bits takes 10 bytes, padded to 12, which is room for 6 pixels.
constexpr int32_t kPopupStrideBytes = static_cast<int32_t>(gdi::DibStride(kDisplayPopupImageWidth, 16));
// Counts the pad pixels too; sizing the buffer by visible width alone would leave the last rows
// outside it for an odd width.
constexpr int kPopupPixelCount = kPopupStrideBytes / 2 * kDisplayPopupImageHeight;

// The logical coordinate spaces the renderers draw in; the MFD's is eight
// units taller than the other two.
constexpr int32_t kDisplayLogicalWidth = 1002;
constexpr int32_t kPfdLogicalHeight = 1336;
constexpr int32_t kMfdLogicalHeight = 1344;

// One display window: its element, surface and the owner's settings.
struct DisplayPopup {
  // The element's image points into this array, and the gauge header holds the addresses of
  // element_list and mouse, so a DisplayPopup must stay where it was set up and not be copied.
  uint16_t pixels[kPopupPixelCount];
  gauge::ElementHeader element;
  gauge::ElementHeader* element_list;
  DisplaySurface surface;
  int slot;
  int32_t logical_height;
  int32_t window;
  // Passed on unchanged to the surface's creation, as does_free_wait is to its release. The
  // windows differ here: PFD uses kBeforeGraphics without a wait on release, MFD kBeforeStart with
  // one, and ED neither.
  SurfaceWait create_wait;
  bool does_free_wait;
  RenderCallback render;
  gauge::MouseRect mouse[7];
};

// The bitmap resources of the windows are not shipped: a framed dark picture
// of the same size stands in until the first drawing.
void PaintPlaceholder(DisplayPopup& popup) {
  const int32_t row_pixels = kPopupStrideBytes / 2;
  for (int32_t y = 0; y < kDisplayPopupImageHeight; ++y)
    for (int32_t x = 0; x < row_pixels; ++x) {
      // The frame is two pixels wide on each side. Pad pixels lie right of the visible width and
      // so take the border colour, which leaves no part of the buffer unset.
      const bool is_border = x < 2 || y < 2 || x >= kDisplayPopupImageWidth - 2 || y >= kDisplayPopupImageHeight - 2;
      popup.pixels[y * row_pixels + x] = is_border ? kDisplayPopupPlaceholderBorder : kDisplayPopupPlaceholderFill;
    }
}

// Fills in everything that lasts for the popup's life. The surface is only zeroed here; it is
// created when the host installs the gauge.
void InitPopup(DisplayPopup& popup, int slot, int32_t logical_height, int32_t window, SurfaceWait create_wait,
               bool does_free_wait, RenderCallback render, gauge::MouseCallback close) {
  PaintPlaceholder(popup);
  popup.element = {kStaticImageElement,
                   0,
                   0,
                   0,
                   kDisplayImageFlags,
                   {kDisplayPopupImageWidth, kDisplayPopupImageHeight, kPopupStrideBytes, popup.pixels},
                   nullptr,
                   {}};
  popup.element_list = &popup.element;
  popup.surface = {};
  popup.slot = slot;
  popup.logical_height = logical_height;
  popup.window = window;
  popup.create_wait = create_wait;
  popup.does_free_wait = does_free_wait;
  popup.render = render;
  using gauge::MouseRectType;
  popup.mouse[0] = {MouseRectType::Parent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0};
  // The tooltip's parent and the close area below share one rectangle, so the hint appears exactly
  // where a click works. Change both together.
  popup.mouse[1] = {MouseRectType::Parent, 50, 50, 334, 455, 0, 0, 0, 0, nullptr, nullptr, 0};
  popup.mouse[2] = {MouseRectType::Tooltip, 0, 0, 0, 0, 0, 0, 0, 0, "CLICK TO CLOSE", nullptr, 0};
  popup.mouse[3] = {MouseRectType::EndParent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0};
  popup.mouse[4] = {MouseRectType::Child, 50, 50, 334, 455, 5, 0, gauge::MOUSE_LEFTSINGLE, 0, nullptr, close, 0};
  popup.mouse[5] = {MouseRectType::EndParent, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0};
  popup.mouse[6] = {MouseRectType::End, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0};
}

DisplayPopup& Pfd() {
  static DisplayPopup popup;
  // The comma expression makes InitPopup part of a static's initializer, so it runs once, on the
  // first call, and the language holds back other threads until it is done.
  static const bool is_made =
      (InitPopup(popup, kRenderSlotPfdPopup, kPfdLogicalHeight, kPfdPopupWindow, SurfaceWait::kBeforeGraphics, false,
                 RenderPfdPopupDisplay, ClosePfdPopupWindow),
       true);
  (void)is_made;
  return popup;
}

DisplayPopup& Mfd() {
  static DisplayPopup popup;
  static const bool is_made = (InitPopup(popup, kRenderSlotMfdPopup, kMfdLogicalHeight, kMfdPopupWindow,
                                         SurfaceWait::kBeforeStart, true, RenderMfdPopupDisplay, CloseMfdPopupWindow),
                               true);
  (void)is_made;
  return popup;
}

DisplayPopup& Ed() {
  static DisplayPopup popup;
  // ED shares the PFD's logical height of 1336.
  static const bool is_made = (InitPopup(popup, kRenderSlotEdPopup, kPfdLogicalHeight, kEdPopupWindow,
                                         SurfaceWait::kNone, false, RenderEdPopupDisplay, CloseEdPopupWindow),
                               true);
  (void)is_made;
  return popup;
}

// The order matters: freeing the surface while its slot is still filled could pull it away from
// under a pass that is drawing.
void Kill(DisplayPopup& popup) {
  DisplayRenderThread::EmptyRenderSlot(popup.slot);  // returns once no pass runs
  FreeDisplaySurface(&popup.surface, popup.does_free_wait);
  FreeDisplayClipRegions();
}

void PopupCallback(DisplayPopup& popup, gauge::GaugeHeader* gauge_header, int32_t service_id) {
  if (!gauge_header) return;
  switch (service_id) {
    case gauge::PANEL_SERVICE_POST_INSTALL: {
      // A reinstalled gauge frees its old surface first.
      Kill(popup);
      // Resets every field so that no handshake state from the previous install is carried into
      // the new surface.
      popup.surface = {};
      // The element comes from the list the host holds in the header; a header without a list
      // yields null here.
      gauge::ElementHeader* first = gauge_header->elements_list ? *gauge_header->elements_list : nullptr;
      CreateDisplaySurface(&popup.surface, GetGaugeElement(first, 0), kDisplayLogicalWidth, popup.logical_height,
                           popup.create_wait);
      // Filled last, once the surface is complete, since the render thread may call the popup's
      // callback from this point on.
      DisplayRenderThread::FillRenderSlot(popup.slot, popup.render);
      break;
    }
    case gauge::PANEL_SERVICE_PRE_DRAW: {
      gauge::ElementHeader* first = gauge_header->elements_list ? *gauge_header->elements_list : nullptr;
      CopyDisplaySurface(&popup.surface, GetGaugeElement(first, 0));
      // Resumed after the copy on every draw, so the render thread can go on to the next picture
      // once this one has been taken.
      DisplayRenderThread::ResumeRenderThread();
      break;
    }
    case gauge::PANEL_SERVICE_PRE_KILL:
      Kill(popup);
      break;
    default:
      break;
  }
}

// Tests the flag itself, so calls for other mouse events leave the window alone.
bool Close(const DisplayPopup& popup, uint32_t mouse_flags) {
  if (mouse_flags & gauge::MOUSE_LEFTSINGLE) ToggleHostPanelWindow(popup.window);
  return false;
}

}  // namespace

// Both calls return the same object, whichever of them runs first. The header takes the address of
// element_list, not its value, hence the double indirection in PopupCallback.
gauge::GaugeHeader PFD1_gauge{"PFD1_gauge", &Pfd().element_list, PFD1GaugeCallback, Pfd().mouse, 0, 0, 0, 0, 0, nullptr,
                              nullptr};
gauge::GaugeHeader MFD1_gauge{"MFD1_gauge", &Mfd().element_list, MFD1GaugeCallback, Mfd().mouse, 0, 0, 0, 0, 0, nullptr,
                              nullptr};
gauge::GaugeHeader ED_gauge{"ED_gauge", &Ed().element_list, EDGaugeCallback, Ed().mouse, 0, 0, 0, 0, 0, nullptr,
                            nullptr};

PopupDisplayRenderers& DisplayRenderers() { return g_renderers; }
void ResetDisplayRenderers() { g_renderers = kDefaultRenderers; }

DisplaySurface& PfdPopupSurface() { return Pfd().surface; }
DisplaySurface& MfdPopupSurface() { return Mfd().surface; }
DisplaySurface& EdPopupSurface() { return Ed().surface; }

// The service call carries no popup of its own, so each gauge has a callback that binds its
// DisplayPopup.
void PFD1GaugeCallback(gauge::GaugeHeader* gauge_header, int32_t service_id, uintptr_t) {
  PopupCallback(Pfd(), gauge_header, service_id);
}
void MFD1GaugeCallback(gauge::GaugeHeader* gauge_header, int32_t service_id, uintptr_t) {
  PopupCallback(Mfd(), gauge_header, service_id);
}
void EDGaugeCallback(gauge::GaugeHeader* gauge_header, int32_t service_id, uintptr_t) {
  PopupCallback(Ed(), gauge_header, service_id);
}

bool ClosePfdPopupWindow(gauge::PixelPoint*, uint32_t mouse_flags) { return Close(Pfd(), mouse_flags); }
bool CloseMfdPopupWindow(gauge::PixelPoint*, uint32_t mouse_flags) { return Close(Mfd(), mouse_flags); }
bool CloseEdPopupWindow(gauge::PixelPoint*, uint32_t mouse_flags) { return Close(Ed(), mouse_flags); }

void RenderPfdPopupDisplay() {
  // The side is loaded atomically because this runs on the render thread. 0 picks the first unit's
  // renderer and every other value the second's.
  RenderDisplaySurface(&Pfd().surface, AtomicLoad(PfdPopupSide) == 0 ? g_renderers.RenderPfd1 : g_renderers.RenderPfd2,
                       kDisplayVariantPopupWindow);
}
void RenderMfdPopupDisplay() {
  RenderDisplaySurface(&Mfd().surface, AtomicLoad(MfdPopupSide) == 0 ? g_renderers.RenderMfd1 : g_renderers.RenderMfd2,
                       kDisplayVariantPopupWindow);
}
// There is a single ED renderer, so no side is consulted.
void RenderEdPopupDisplay() { RenderDisplaySurface(&Ed().surface, g_renderers.RenderEd, kDisplayVariantPopupWindow); }
