/*
 * Keeps one record per panel element, with a private copy of its picture, and composes the
 * element's host image from that copy at the current light level. The caller selects a table, sets
 * the origin and creates records; after that, updates redraw the records whose inputs changed and
 * commits flag those images for the host. The selected table, origin and clock are one state
 * shared by all these functions, so a table must be selected before records are created, updated,
 * committed or freed.
 */
#include "panels/vc/PanelElementLayer.h"

#include <algorithm>
#include <cstddef>

#include "framework/ModuleContext.h"
#include "panels/vc/PlaceholderBitmaps.h"
#include "platform/gauge/Gauge.h"

namespace {

// Ticks (8 ms) between two compositions of one gauge.
constexpr uint32_t kUpdateIntervalTicks = 4;

// Holds the addresses of the owner's table pointer and count, not copies, so a table allocated or
// freed later is seen at the next call.
struct LayerState {
  PanelElementTable** table = nullptr;
  uint16_t* count = nullptr;
  int32_t origin_x = 0, origin_y = 0;
  uint32_t (*clock)() = nullptr;
};
LayerState& Layer() {
  static LayerState state;
  return state;
}

PanelElementTable* CurrentTable() {
  LayerState& s = Layer();
  return s.table && s.count ? *s.table : nullptr;
}

gauge::ElementHeader* NthElement(gauge::GaugeHeader* gauge, int32_t n) {
  if (!gauge || !gauge->elements_list || n < 0) return nullptr;
  gauge::ElementHeader* e = gauge->elements_list[0];
  for (int32_t i = 0; e && i < n; ++i) e = e->next;
  return e;
}

uint32_t Now() {
  if (Layer().clock) return Layer().clock();
  return ModuleTickCount();
}

// Returns the index of the element's record, or -1 without a table or element or when the table is
// full. An element registered before keeps its first record, and the new source is ignored.
int32_t CreateRecord(gauge::GaugeHeader* gauge, int32_t n, const PanelElementSource& source, bool source_only) {
  PanelElementTable* table = CurrentTable();
  gauge::ElementHeader* element = NthElement(gauge, n);
  if (!table || !element) return -1;
  uint16_t& count = *Layer().count;
  for (int32_t i = 0; i < count; ++i)
    if (table->records[i].element == element) return i;
  if (count >= table->records.size()) return -1;  // a full table refuses rather than overrun it
  PanelElementRecord& r = table->records[count];
  r = PanelElementRecord{};
  r.gauge = gauge;
  r.element = element;
  r.source = source;
  // Negative coordinates pass through unshifted; with an origin of 100, 130 becomes 30 while -1
  // stays -1.
  const auto shift = [](int32_t v, int32_t origin) { return v < 0 ? v : v - origin; };
  r.source.base_x = shift(source.base_x, Layer().origin_x);
  r.source.base_y = shift(source.base_y, Layer().origin_y);
  r.is_source_only = source_only;
  const gauge::ImageBuffer& image = element->image;
  r.width = std::max(image.width, 0);
  r.height = std::max(image.height, 0);
  // A bitmap id of 0 or more takes a placeholder even if the host image has pixels; otherwise the
  // host's pixels are copied now, before any drawing overwrites them.
  if (source.bitmap_id >= 0 || !image.pixels) {
    r.picture = MakePlaceholderPixels(source.bitmap_id, r.width, r.height);
  } else {
    r.picture.resize(static_cast<size_t>(r.width) * r.height);
    for (int32_t y = 0; y < r.height; ++y) {
      // Host rows are stride_bytes apart and may be padded, while the copy is packed at exactly
      // r.width pixels per row.
      const auto* row = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(image.pixels) +
                                                          static_cast<ptrdiff_t>(y) * image.stride_bytes);
      std::copy_n(row, r.width, r.picture.begin() + static_cast<ptrdiff_t>(y) * r.width);
    }
  }
  if (source_only) element->image_flags |= gauge::IMAGE_HIDDEN;
  return count++;
}

// Level 255 leaves a channel unchanged; at 128 a full channel gives 31 * 128 / 255 = 15. The top
// bit is set on every pixel, whatever it was before.
uint16_t Scale(uint16_t pixel, uint32_t level) {
  const uint32_t r = ((pixel >> 10) & 31) * level / 255, g = ((pixel >> 5) & 31) * level / 255,
                 b = (pixel & 31) * level / 255;
  return static_cast<uint16_t>(0x8000 | (r << 10) | (g << 5) | b);
}

void Draw(PanelElementRecord& r, const PanelElementTable& table, uint16_t count) {
  const PanelElementRecord* from = &r;
  // Another record's picture is used if the index is in range and that record is source-only;
  // otherwise the element draws its own.
  const int32_t s = r.source.source_record;
  if (s >= 0 && s < count && table.records[s].is_source_only) from = &table.records[s];
  gauge::ImageBuffer& image = r.element->image;
  if (!image.pixels) return;
  const uint32_t level = r.source.level ? *r.source.level : 255;
  // The smaller of both sizes bounds the loops, so neither the image nor the picture is overrun
  // when they differ.
  const int32_t rows = std::min(image.height, from->height), cols = std::min(image.width, from->width);
  for (int32_t y = 0; y < rows; ++y) {
    auto* out = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(image.pixels) +
                                            static_cast<ptrdiff_t>(y) * image.stride_bytes);
    const uint16_t* in = from->picture.data() + static_cast<ptrdiff_t>(y) * from->width;
    for (int32_t x = 0; x < cols; ++x) out[x] = Scale(in[x], level);
  }
}

}  // namespace

PanelElementTable* AllocatePanelElementTable(int32_t bytes) {
  auto* table = new PanelElementTable;
  // The byte size becomes a number of records, rounded down; a negative size gives an empty table,
  // which refuses every record.
  table->records.resize(static_cast<size_t>(std::max(bytes, 0) / kPanelElementRecordBytes));
  return table;
}

void SetCurrentElementTable(PanelElementTable** table, uint16_t* count) {
  LayerState& s = Layer();
  s.table = table;
  s.count = count;
  // Selecting a table resets the origin, so SetElementOrigin has to come after this call and
  // before the records are created.
  s.origin_x = s.origin_y = 0;
}

void ForgetCurrentElementTable() { SetCurrentElementTable(nullptr, nullptr); }

void SetElementOrigin(int32_t x, int32_t y) {
  Layer().origin_x = x;
  Layer().origin_y = y;
}

int32_t CreatePanelElementFromSource(gauge::GaugeHeader* gauge, int32_t element, const PanelElementSource& source) {
  return CreateRecord(gauge, element, source, false);
}

int32_t CreateSourceElement(gauge::GaugeHeader* gauge, int32_t element, const PanelElementSource& source) {
  return CreateRecord(gauge, element, source, true);
}

PanelElementRecord* PanelElementAt(int32_t index) {
  PanelElementTable* table = CurrentTable();
  if (!table || index < 0 || index >= *Layer().count) return nullptr;
  return &table->records[index];
}

// The caller owns last_tick, which must not be null; gauges with separate ticks are paced
// independently.
void UpdatePanelElements(gauge::GaugeHeader* gauge, uint32_t* last_tick) {
  const uint32_t now = Now();
  // Elapsed ticks by unsigned difference, so that the pacing goes on when
  // the 32-bit tick count wraps.
  if (now - *last_tick < kUpdateIntervalTicks) return;
  *last_tick = now;
  PanelElementTable* table = CurrentTable();
  if (!table) return;
  const uint16_t count = *Layer().count;
  for (uint16_t i = 0; i < count; ++i) {
    PanelElementRecord& r = table->records[i];
    if (r.gauge != gauge || r.is_source_only) continue;
    const int32_t level = r.source.level ? *r.source.level : 255;
    const int32_t light_map = r.source.light_map ? *r.source.light_map : -1;
    const float angle = r.source.angle_rad ? *r.source.angle_rad : 0.0f;
    // Inputs are compared with those of the last drawing, so an unchanged element costs no pixel
    // work.
    if (level == r.drawn_level && light_map == r.drawn_light_map && r.source.source_record == r.drawn_source &&
        angle == r.drawn_angle)
      continue;
    Draw(r, *table, count);
    r.drawn_level = level;
    r.drawn_light_map = light_map;
    r.drawn_source = r.source.source_record;
    r.drawn_angle = angle;
    r.is_redrawn = true;
  }
}

// Returns 1 if at least one element of the gauge was flagged. Redraws since the last commit fold
// into one, since is_redrawn stays set until here.
uint8_t CommitPanelElements(gauge::GaugeHeader* gauge) {
  PanelElementTable* table = CurrentTable();
  if (!table) return 0;
  uint8_t committed = 0;
  const uint16_t count = *Layer().count;
  for (uint16_t i = 0; i < count; ++i) {
    PanelElementRecord& r = table->records[i];
    if (!r.is_redrawn || r.is_source_only || r.gauge != gauge) continue;
    r.element->image_flags &= ~(gauge::IMAGE_HIDDEN_UNTIL_PICTURE | gauge::IMAGE_PIXELS_CURRENT);
    r.is_redrawn = false;
    committed = 1;
  }
  return committed;
}

void FreePanelElements() {
  LayerState& s = Layer();
  if (!s.table || !s.count) return;
  // Clearing the owner's pointer and count makes a second call harmless, as deleting null does
  // nothing.
  delete *s.table;
  *s.table = nullptr;
  *s.count = 0;
}

// A null clock brings back the module's tick count.
void SetPanelLayerClock(uint32_t (*clock)()) { Layer().clock = clock; }
