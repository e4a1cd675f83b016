/*
 * Carries the pictures of a gauge's embedded screens from the render thread to the host thread,
 * and does the shared work on its element list, lamps and service calls. RunSheetService is the
 * way in: it picks the step for a service and hands the copy and window steps the elements of
 * instance 0. Each surface changes hands through its atomic bytes: DrawSheetSurface sets ready,
 * EndSheetRenderPass clears shown, and CopySheetSurfaces takes the picture and sets both back.
 * StopSheetRender has to run before surfaces are made anew, because CreateSheetSurfaces overwrites
 * the records without freeing them.
 */
#include "panels/vc/SheetFrame.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "display/ChangeDetector.h"
#include "framework/AtomicBytes.h"
#include "host/gauges/DisplayGauges.h"
#include "host/gauges/PanelWindows.h"
#include "host/gauges/SurfaceHandOver.h"
#include "host/gauges/layer/PlaceholderBitmaps.h"
#include "panels/vc/NightSurfaces3D.h"
#include "platform/gauge/Gauge.h"

namespace {

constexpr uint16_t kOpaque = 0x8000;

}  // namespace

void LinkSheetElements(gauge::ElementHeader* elements, int count, SheetElementDefinition definition) {
  for (int i = 0; i < count; ++i) {
    const SheetElementDef d = definition(i);
    gauge::ElementHeader& e = elements[i];
    e.type = d.type;
    e.id = d.resource;
    e.x = d.x;
    e.y = d.y;
    e.image_flags = d.flags;
    // The last element ends the chain with null; with a count of 3 the links run 0 to 1 to 2 to
    // null.
    e.next = i + 1 < count ? &elements[i + 1] : nullptr;
  }
}

void LoadSheetElements(gauge::ElementHeader* elements, int count, SheetElementDefinition definition) {
  LinkSheetElements(elements, count, definition);
  for (int i = 0; i < count; ++i) {
    const SheetElementDef d = definition(i);
    LoadElementBitmap(elements[i], d.resource, d.width, d.height);
  }
}

bool HasSheetPictures(const gauge::ElementHeader* elements) { return elements[0].image.pixels != nullptr; }

void InstallSheetInstance(SheetInstances& instances, gauge::GaugeHeader* gauge) {
  // Taking the gauge out first keeps it from being listed twice when post-install comes again for
  // the same gauge.
  if (instances.count != 0) RemoveGaugeInstance(&instances.table, &instances.count, gauge);
  AddGaugeInstance(&instances.table, &instances.count, gauge);
}

void RemoveSheetInstance(SheetInstances& instances, gauge::GaugeHeader* gauge) {
  RemoveGaugeInstance(&instances.table, &instances.count, gauge);
}

gauge::ElementHeader* GaugeFirstElement(const gauge::GaugeHeader* gauge) {
  return gauge && gauge->elements_list ? *gauge->elements_list : nullptr;
}

gauge::ElementHeader* SheetFirstElement(const SheetInstances& instances) {
  return instances.count != 0 ? GaugeFirstElement(instances.table.entries[0]) : nullptr;
}

void CreateSheetSurfaces(std::span<DisplaySurface> surfaces, std::span<const SheetSurfaceLayout> layouts,
                         gauge::ElementHeader* first, int render_slot, RenderCallback render) {
  const size_t n = std::min(surfaces.size(), layouts.size());
  // Every record is reset, also those past n, so a surface without a layout carries nothing over
  // from an earlier install.
  for (DisplaySurface& s : surfaces) s = DisplaySurface{};
  for (size_t i = 0; i < n; ++i)
    CreateDisplaySurface(&surfaces[i], GetGaugeElement(first, layouts[i].element), layouts[i].logical_width,
                         layouts[i].logical_height);
  DisplayRenderThread::FillRenderSlot(render_slot, render);
}

void StopSheetRender(int render_slot, std::span<DisplaySurface> surfaces) {
  // The emptying returns once no pass runs, so no pass can reach a surface
  // being freed.
  DisplayRenderThread::EmptyRenderSlot(render_slot);
  for (DisplaySurface& s : surfaces) FreeDisplaySurface(&s);
}

bool IsSheetSurfaceFree(const DisplaySurface& s) {
  return AtomicLoad(s.valid) && AtomicLoad(s.shown) && !AtomicLoad(s.ready);
}

bool DrawSheetSurface(DisplaySurface& surface, DisplayRenderer renderer, uint8_t variant) {
  if (!renderer || !IsSheetSurfaceFree(surface)) return false;
  // A renderer that returns false leaves ready at 0, so the surface stays free and the next pass
  // can try again.
  if (!renderer(surface.memory_dc, surface.graphics, &surface, variant)) return false;
  MarkSheetSurfaceReady(surface);
  return true;
}

void MarkSheetSurfaceReady(DisplaySurface& surface) { AtomicStore(surface.ready, 1); }

void EndSheetRenderPass(std::span<DisplaySurface> surfaces) {
  for (DisplaySurface& s : surfaces) {
    // A picture left from an earlier pass is handled too. The host sets shown on each pre-draw, so
    // a picture it missed can be taken only after shown is cleared here again.
    if (!AtomicLoad(s.ready)) continue;
    AtomicStore(s.shown, 0);
    PrepareDisplayDC(&s);
  }
}

bool CopySurfaceOpaque(const DisplaySurface& surface, gauge::ImageBuffer& image) {
  if (!surface.pixels || !image.pixels) return false;
  const int32_t rows = std::min(surface.pixel_height, image.height);
  const int32_t columns = std::min(surface.pixel_width, image.width);
  const auto* from = reinterpret_cast<const uint8_t*>(surface.pixels);
  auto* to = reinterpret_cast<uint8_t*>(image.pixels);
  // Four pixels a word: a sheet's surfaces are copied whole on every frame
  // they are drawn.
  constexpr uint64_t kOpaqueWord = 0x8000800080008000u;
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* in = from + static_cast<ptrdiff_t>(y) * surface.row_stride_bytes;
    uint8_t* out = to + static_cast<ptrdiff_t>(y) * image.stride_bytes;
    int32_t x = 0;
    // With 10 columns this loop copies pixels 0 to 7 in two words and the loop below copies 8 and
    // 9. memcpy is used because a row need not start on an 8-byte boundary.
    for (; x + 4 <= columns; x += 4) {
      uint64_t word;
      std::memcpy(&word, in + 2 * x, sizeof word);
      word |= kOpaqueWord;
      std::memcpy(out + 2 * x, &word, sizeof word);
    }
    for (; x < columns; ++x) {
      uint16_t pixel;
      std::memcpy(&pixel, in + 2 * x, sizeof pixel);
      pixel |= kOpaque;
      std::memcpy(out + 2 * x, &pixel, sizeof pixel);
    }
  }
  return true;
}

void CopySheetSurfaces(std::span<DisplaySurface> surfaces, std::span<const SheetSurfaceLayout> layouts,
                       gauge::ElementHeader* first) {
  const size_t n = std::min(surfaces.size(), layouts.size());
  for (size_t i = 0; i < n; ++i) {
    DisplaySurface& s = surfaces[i];
    const bool is_valid = AtomicLoad(s.valid);
    if (is_valid && AtomicLoad(s.ready) && !AtomicLoad(s.shown)) {
      if (gauge::ElementHeader* element = GetGaugeElement(first, layouts[i].element)) {
        CopySurfaceOpaque(s, element->image);
        element->image_flags &= ~gauge::IMAGE_PIXELS_CURRENT;
      }
      // Cleared even when the element was not found; otherwise the surface would stay ready and
      // the renderer could not draw on it again.
      AtomicStore(s.ready, 0);
    }
    // Set only after the copy, since shown at 1 with ready at 0 opens the surface to the render
    // thread. This also opens a valid surface that has had no picture yet.
    if (is_valid) AtomicStore(s.shown, 1);
    DisplayRenderThread::ResumeRenderThread();
  }
}

bool IsMainPanelWindowVisible() {
  auto flag = [](int k) { return AtomicLoad(WindowVisibleFlags[k]) != 0; };
  return flag(kWindow0Flag) || flag(kWindow0SecondFlag);
}

void RegisterSheetNightSurfaces(gauge::GaugeHeader* gauge, std::span<const SheetNightGroup> groups) {
  for (const SheetNightGroup& g : groups)
    for (int32_t e = g.first_element; e <= g.last_element; ++e) NightSurfaces3DAdd(gauge, e, g.light);
}

void ShowSheetLamp(ChangeDetector& detector, gauge::ElementHeader* first, int32_t element, uint8_t value) {
  if (!detector.Changed(value)) return;
  if (value != 0)
    ClearGaugeElementFlags(first, element, gauge::IMAGE_HIDDEN);
  else
    SetGaugeElementFlags(first, element, gauge::IMAGE_HIDDEN);
}

void UpdateSheetLamps(ChangeDetector& detector, gauge::ElementHeader* first, std::span<const SheetLampRow> rows) {
  for (const SheetLampRow& row : rows) {
    const uint8_t* light = row.light ? row.light() : nullptr;
    // A missing block still passes 0 instead of skipping the row, because a skipped row would
    // shift the detector positions of the lamps after it.
    ShowSheetLamp(detector, first, row.element, light ? AtomicLoad(*light) : 0);
  }
}

// The instance table is not touched at post-install, so adding the gauge is left to the
// post_install step. Pre-kill does remove it, and needs steps.instances even when the optional
// steps are null.
void RunSheetService(const SheetServiceSteps& steps, gauge::GaugeHeader* gauge, int32_t service_id) {
  if (!gauge) return;
  switch (service_id) {
    case gauge::PANEL_SERVICE_POST_INSTALL:
      if (steps.post_install) steps.post_install(gauge);
      break;
    case gauge::PANEL_SERVICE_PRE_UPDATE:
      if (steps.visibility) steps.visibility();
      updateRoutine(gauge);
      NightSurfaces3DRefresh(gauge);
      break;
    case gauge::PANEL_SERVICE_PRE_DRAW:
      if (steps.copy_surfaces) steps.copy_surfaces(SheetFirstElement(*steps.instances));
      break;
    case gauge::PANEL_SERVICE_PRE_KILL:
      // Rendering stops before the night surfaces and the instance go, so no pass is running while
      // they are taken away.
      if (steps.stop_render) steps.stop_render();
      NightSurfaces3DRemoveGauge(gauge);
      RemoveSheetInstance(*steps.instances, gauge);
      break;
    case gauge::PANEL_SERVICE_CONNECT_TO_WINDOW:
      if (steps.connect_to_window) steps.connect_to_window(SheetFirstElement(*steps.instances));
      break;
    default:
      break;
  }
}
