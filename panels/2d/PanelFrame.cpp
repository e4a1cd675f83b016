/*
 * Runs the life of a two-dimensional panel: the host's service calls reach PanelGaugeCallback,
 * which loads and builds elements, updates them, copies display pictures and frees it all again.
 * Display pictures pass between PanelRender and PanelCopySurfaces through two flags on each
 * surface. Shown without ready asks for a drawing; ready without shown offers a finished picture
 * to copy. Element-layer calls work on one current table, so a panel selects its own before using
 * them.
 */
#include "panels/2d/PanelFrame.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "display/DisplayEntries.h"
#include "framework/AtomicBytes.h"
#include "host/gauges/DisplayGauges.h"
#include "host/gauges/DisplayRenderThread.h"
#include "host/gauges/SurfaceHandOver.h"
#include "host/gauges/layer/PlaceholderBitmaps.h"

void RelightPanelRecord(PanelElementRecord& record) { record.lastColour = kPanelRelightKey; }

// With the seen flags cleared, the next value given to each slot counts as changed, whatever it
// is.
void PanelChangeDetector::Clear() {
  std::fill(slots_, slots_ + count_, uint16_t{0});
  std::fill(seen_, seen_ + count_, uint8_t{0});
}

// Slots are matched to values by call order alone, so callers must make the same calls in the same
// order on every pass; a skipped call shifts the later values onto other slots.
bool PanelChangeDetector::Changed(uint16_t value) {
  // Calls beyond the last slot share it: with 4 slots, a fifth call uses slot 3 again. There must
  // be at least one slot.
  if (position_ >= count_) position_ = static_cast<uint16_t>(count_ - 1);
  const uint16_t key = static_cast<uint16_t>(value + 0x1234);
  const uint16_t at = position_++;
  // The seen flag is needed because a key can equal a cleared slot: value 0xEDCC plus 0x1234 wraps
  // to 0.
  if (seen_[at] && slots_[at] == key) return false;
  slots_[at] = key;
  seen_[at] = 1;
  return true;
}

void PanelMakeCurrent(PanelFrameState& panel) { SetCurrentElementTable(&panel.table, &panel.count); }

// A table that already exists is kept with its count, so calling this again adds no second
// allocation.
void PanelBeginBuild(PanelFrameState& panel) {
  if (!panel.table) {
    panel.table = AllocatePanelElementTable(panel.capacity * kPanelElementRecordBytes);
    panel.count = 0;
  }
  PanelMakeCurrent(panel);
}

void PanelFreeElements(PanelFrameState& panel) {
  PanelMakeCurrent(panel);
  FreePanelElements();
}

void PanelCommitElements(PanelFrameState& panel, gauge::GaugeHeader* gauge) {
  PanelMakeCurrent(panel);
  UpdatePanelElements(gauge, &panel.update_state);
  CommitPanelElements(gauge);
}

gauge::ElementHeader* PanelFirstElement(const gauge::GaugeHeader* gauge) {
  return gauge && gauge->elements_list ? *gauge->elements_list : nullptr;
}

void PanelShowElement(gauge::GaugeHeader* gauge, int32_t n, bool shown) {
  gauge::ElementHeader* first = PanelFirstElement(gauge);
  if (shown)
    ClearGaugeElementFlags(first, n, gauge::IMAGE_HIDDEN);
  else
    SetGaugeElementFlags(first, n, gauge::IMAGE_HIDDEN);
}

// Hiding the whole set first means an index outside it, such as -1, leaves none of them shown.
void PanelShowOneOf(gauge::GaugeHeader* gauge, std::span<const int32_t> elements, int32_t index) {
  for (const int32_t n : elements) PanelShowElement(gauge, n, false);
  if (index >= 0 && static_cast<size_t>(index) < elements.size()) PanelShowElement(gauge, elements[index], true);
}

int32_t MainPanelLightMap(int32_t dome_record, uint16_t ambient_colour, bool dome_on, bool storm_on) {
  if (!dome_on && !storm_on) return -1;
  const int32_t mask = dome_on && storm_on ? 2 : storm_on ? 1 : 0;
  // Three night records come first, then three for day, each in the order dome, storm, both. With
  // dome_record 10, storm alone at night gives 11 and both lights by day give 15.
  return dome_record + mask + (IsPanelNight(ambient_colour) ? 0 : 3);
}

void PanelHostElements::Load(const gauge::GaugeHeader& gauge) {
  // The vector gets its full size before any address is taken, because the next pointers and
  // first_ point into it. Resizing it later would leave them dangling.
  elements_.assign(table_.size(), gauge::ElementHeader{});
  for (size_t n = 0; n < table_.size(); ++n) {
    const PanelHostElement& s = table_[n];
    gauge::ElementHeader& e = elements_[n];
    e.type = s.type;
    e.id = s.resource;
    // Table positions are relative to the gauge, so its origin is added here.
    e.x = gauge.x + s.x;
    e.y = gauge.y + s.y;
    e.image_flags = gauge::IMAGE_HIDDEN_UNTIL_PICTURE;
    e.next = n + 1 < table_.size() ? &elements_[n + 1] : nullptr;
    LoadElementBitmap(e, s.resource, s.width, s.height);
  }
  first_ = elements_.empty() ? nullptr : &elements_[0];
}

void PanelHostElements::OpenPlaceholderOver(int32_t over, std::initializer_list<int32_t> under,
                                            int32_t margin) const {
  const auto row = [&](int32_t n) { return n >= 0 && static_cast<size_t>(n) < table_.size() ? &table_[n] : nullptr; };
  const PanelHostElement* top = row(over);
  if (!top) return;
  // The box starts inside out, so without a usable element below it stays empty and no opening is
  // set. Say the top is at x 100, 200 wide, and the one below at x 120, 50 wide: x0 becomes 20 and
  // x1 70, and a margin of 2 gives an opening from 18, 54 wide.
  int32_t x0 = top->width, y0 = top->height, x1 = 0, y1 = 0;
  for (const int32_t n : under)
    if (const PanelHostElement* u = row(n)) {
      x0 = std::min(x0, u->x - top->x);
      y0 = std::min(y0, u->y - top->y);
      x1 = std::max(x1, u->x - top->x + u->width);
      y1 = std::max(y1, u->y - top->y + u->height);
    }
  if (x1 > x0 && y1 > y0)
    SetPlaceholderOpening(top->resource, x0 - margin, y0 - margin, x1 - x0 + 2 * margin, y1 - y0 + 2 * margin);
}

void BuildPanelMouseTable(std::span<gauge::MouseRect> rows, std::span<const PanelClickArea> areas, int32_t cursor) {
  // A span that is too short is left untouched, since a partly filled table would lack its end
  // rows. Four areas take seven rows: the parent, four children and two end rows.
  if (rows.size() < PanelMouseRows(areas.size())) return;
  using gauge::MouseRectType;
  size_t i = 0;
  rows[i++] = {MouseRectType::Parent, 0, 0, 0, 0, -1, 0, 0, 0, nullptr, nullptr, 0};
  for (const PanelClickArea& a : areas)
    rows[i++] = {MouseRectType::Child, a.x, a.y, a.width, a.height, cursor, 0, a.event_mask, 0, nullptr, a.handler, 0};
  rows[i++] = {MouseRectType::EndParent, 0, 0, 0, 0, -1, 0, 0, 0, nullptr, nullptr, 0};
  rows[i++] = {MouseRectType::End, 0, 0, 0, 0, -1, 0, 0, 0, nullptr, nullptr, 0};
}

namespace {

// True while the surface is the renderer's to draw: its last picture has been taken and no new one
// is ready.
bool IsWaiting(const DisplaySurface& s) {
  return AtomicLoad(s.valid) && AtomicLoad(s.shown) && !AtomicLoad(s.ready);
}

// Every 16-bit pixel of the picture opaque (bit 15), as the host draws it.
void MakeOpaque(DisplaySurface& s) {
  auto* base = reinterpret_cast<uint8_t*>(s.pixels);
  for (int32_t y = 0; y < s.pixel_height; ++y) {
    // Rows are found by the stride in bytes, which may be larger than the visible pixels need.
    auto* row = reinterpret_cast<uint16_t*>(base + static_cast<size_t>(y) * s.row_stride_bytes);
    for (int32_t x = 0; x < s.pixel_width; ++x) row[x] |= 0x8000;
  }
}

// A 24-bit picture into a record's working picture, row by row over both
// strides, as many rows and bytes as both have.
void CopyIntoRecord(const DisplaySurface& s, PanelElementRecord& r) {
  PanelImageDesc& work = r.mirrorBuffer;
  if (!s.pixels || !work.data) return;
  const int32_t rows = std::min(s.pixel_height, work.height);
  // Three bytes per pixel, limited to the narrower picture so that neither row is overrun.
  const size_t row_bytes = static_cast<size_t>(std::min(s.pixel_width, work.width)) * 3;
  const auto* from = reinterpret_cast<const uint8_t*>(s.pixels);
  const int32_t work_row = PanelRowBytes24(work.width);
  for (int32_t y = 0; y < rows; ++y)
    std::memcpy(work.data.get() + static_cast<size_t>(y) * work_row,
                from + static_cast<size_t>(y) * s.row_stride_bytes, row_bytes);
  // The working picture has changed, so the record's remembered colour no longer describes what is
  // lit.
  RelightPanelRecord(r);
}

}  // namespace

void PanelCreateSurfaces(PanelScreens& screens, gauge::ElementHeader* first) {
  AtomicStore(screens.created, 1);
  screens.first = first;
  for (PanelScreen& screen : screens.screens) {
    screen.surface = DisplaySurface{};
    CreateDisplaySurface(&screen.surface, GetGaugeElement(first, screen.element), screen.logical_width,
                         screen.logical_height, screen.target_record);
  }
  // The slot is filled last, so that the render callback is offered only once the surfaces are set
  // up.
  DisplayRenderThread::FillRenderSlot(screens.render_slot, screens.render);
}

void PanelFreeSurfaces(PanelScreens& screens) {
  // The order matters: emptying the slot stops new passes, the wait lets a running one finish, and
  // only then are the surfaces it draws on freed.
  DisplayRenderThread::EmptyRenderSlot(screens.render_slot);
  if (AtomicLoad(screens.created)) DisplayRenderThread::WaitWhileRenderBusy();
  AtomicStore(screens.created, 0);
  bool had_graphics = false;
  for (PanelScreen& screen : screens.screens) {
    // Noted before the surface is freed, while its graphics pointer can still be read.
    had_graphics = had_graphics || screen.surface.graphics;
    FreeDisplaySurface(&screen.surface);
  }
  // The renderers' clip regions belong to the graphics objects just deleted.
  if (had_graphics) FreeDisplayClipRegions();
}

void PanelCopySurfaces(PanelScreens& screens, PanelFrameState& panel, gauge::ElementHeader* first) {
  for (PanelScreen& screen : screens.screens) {
    DisplaySurface& s = screen.surface;
    // Takes finished pictures only. While shown is still set the render pass has not handed the
    // surface over.
    if (!AtomicLoad(s.valid) || !AtomicLoad(s.ready) || AtomicLoad(s.shown)) continue;
    // A negative record means the picture goes straight to a host element; otherwise it goes to
    // that record of the element layer.
    if (s.layer_record < 0) {
      gauge::ElementHeader* element = GetGaugeElement(first, screen.element);
      if (element && element->image.pixels) {
        MakeOpaque(s);
        CopySurfacePixels(s, element->image);
        // Its first picture shows the element, as a committed record does.
        element->image_flags &= ~(gauge::IMAGE_PIXELS_CURRENT | gauge::IMAGE_HIDDEN_UNTIL_PICTURE);
      }
    } else {
      // The record number is looked up in the current table, which another panel may have set
      // last.
      PanelMakeCurrent(panel);
      if (PanelElementRecord* r = PanelElementAt(s.layer_record)) CopyIntoRecord(s, *r);
    }
    // Cleared only after the copy, so the renderer cannot start on the surface while its pixels
    // are being read.
    AtomicStore(s.ready, 0);
  }
  for (PanelScreen& screen : screens.screens) {
    if (!AtomicLoad(screen.surface.valid)) continue;
    // Asks for the next picture. Surfaces never drawn are included, which is how their first
    // drawing gets started.
    AtomicStore(screen.surface.shown, 1);
    DisplayRenderThread::ResumeRenderThread();
  }
}

void PanelRender(PanelScreens& screens) {
  if (!AtomicLoad(screens.created)) return;
  const std::span<PanelScreen> all = screens.screens;
  for (size_t i = 0; i < all.size(); ++i) {
    PanelScreen& screen = all[i];
    DisplaySurface& s = screen.surface;
    if (screen.clock_pair >= 0) {
      // The pair is drawn by one call, from its first window, when both wait.
      const auto other = static_cast<size_t>(screen.clock_pair);
      // Only the lower index of a pair draws. With screens 3 and 4 paired, screen 3 draws both and
      // screen 4 is passed over here.
      if (other <= i || other >= all.size() || !screens.clock) continue;
      DisplaySurface& lower = all[other].surface;
      if (IsWaiting(s) && IsWaiting(lower) && screens.clock(s, lower)) {
        AtomicStore(s.ready, 1);
        AtomicStore(lower.ready, 1);
      }
      continue;
    }
    if (!IsWaiting(s) || !screen.renderer) continue;
    // A renderer that returns false leaves the surface waiting, so the next pass tries it again.
    if (!screen.renderer(s.memory_dc, s.graphics, &s, kDisplayVariantPanel2D)) continue;
    AtomicStore(s.ready, 1);
    if (screen.drawn_over >= 0)
      if (gauge::ElementHeader* over = GetGaugeElement(screens.first, screen.drawn_over))
        std::atomic_ref<uint32_t>(over->image_flags).fetch_and(~gauge::IMAGE_PIXELS_CURRENT);
  }
  // A second loop, so that no picture drawn in this pass is offered for copying until all screens
  // have had their turn.
  for (PanelScreen& screen : all) {
    DisplaySurface& s = screen.surface;
    if (!AtomicLoad(s.ready)) continue;
    AtomicStore(s.shown, 0);
    PrepareDisplayDC(&s);
  }
}

void PanelGaugeCallback(const PanelGaugeDesign& panel, gauge::GaugeHeader* gauge, int32_t service_id) {
  PanelFrameState& state = *panel.state;
  // Remembers the last gauge given; a call with a null gauge does not erase it.
  if (gauge) state.gauge = gauge;
  switch (service_id) {
    case gauge::PANEL_SERVICE_POST_INSTALL:
      if (!gauge) return;
      // The render thread lets go of an earlier install's surfaces (and the
      // elements they draw over) before the elements are loaded again.
      if (panel.screens) PanelFreeSurfaces(*panel.screens);
      if (panel.host_elements) panel.host_elements->Load(*gauge);
      if (panel.before_build) panel.before_build(gauge);
      // Elements of an earlier install go before the new build, so a repeated install does not
      // pile them up.
      PanelFreeElements(state);
      panel.build(gauge);
      // Surfaces are tied to elements of the gauge's list, so they can only be created after the
      // build.
      if (panel.screens) PanelCreateSurfaces(*panel.screens, PanelFirstElement(gauge));
      if (panel.after_build) panel.after_build(gauge);
      // Makes the first update after an install treat its values as changed, since the new
      // elements show nothing from before.
      if (state.detector) state.detector->Clear();
      break;
    case gauge::PANEL_SERVICE_PRE_UPDATE:
      if (gauge) panel.update(gauge);
      break;
    case gauge::PANEL_SERVICE_PRE_DRAW:
      if (panel.screens && gauge) PanelCopySurfaces(*panel.screens, state, PanelFirstElement(gauge));
      break;
    case gauge::PANEL_SERVICE_PRE_KILL:
      // Surfaces go before elements here too, because the render thread may still be using both.
      // This path needs no gauge pointer.
      if (panel.screens) PanelFreeSurfaces(*panel.screens);
      PanelFreeElements(state);
      break;
    case gauge::PANEL_SERVICE_CONNECT_TO_WINDOW:
      if (panel.connect && gauge) panel.connect(gauge);
      break;
    default:
      break;
  }
}
