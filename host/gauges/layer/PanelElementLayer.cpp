/*
 * Ties host element images to loaded bitmaps and to pointers at their light inputs, and renders
 * again when those inputs change. SetCurrentElementTable comes first, because creation, update,
 * commit and freeing all reach the table through one shared LayerState. UpdatePanelElements
 * compares inputs with cached values, calls renderproc2, copies the result into the host image and
 * turns change marks into commitPending. CommitPanelElements then clears host flags for the
 * records so marked. The ambient levels sit in the same state and therefore serve all gauges.
 */
#include "host/gauges/layer/PanelElementLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string>

#include "display/ChangeDetector.h"
#include "framework/ErrorLog.h"
#include "host/gauges/layer/ElementRendering.h"
#include "host/gauges/layer/PanelFolder.h"
#include "host/gauges/layer/PanelLighting.h"
#include "platform/gauge/Gauge.h"

namespace {

// Ticks (8 ms) between two updates of one gauge.
constexpr int32_t kUpdateIntervalTicks = 4;
// Start values of the caches that no input has (the colour key is never
// below 32767), so that the first update renders.
constexpr uint8_t kUnseenByte = 76;
constexpr int32_t kUnseenColour = 7676;
// Set only for records that have a rotation; InputsChanged compares angles exactly, so this start
// value makes the first test dirty.
constexpr float kUnseenRotation = 5667.0f;
constexpr uint8_t kChangedAtCreation = 3;

// Holds the addresses of the gauge's own table pointer and count, not copies. CreateRecord can
// thus raise the gauge's count and FreePanelElements can null its pointer.
struct LayerState {
  PanelElementTable** table = nullptr;
  uint16_t* count = nullptr;
  int32_t origin_x = 0, origin_y = 0;
  AmbientLevels ambient{0, 0, 0};
  uint16_t last_colour = 1;  // never a computed colour: the first update derives the levels
};
LayerState& Layer() {
  static LayerState state;
  return state;
}

PanelElementTable* CurrentTable() {
  LayerState& s = Layer();
  return s.table && s.count ? *s.table : nullptr;
}

// The made records of the current table (none without one).
std::span<PanelElementRecord> CurrentRecords() {
  PanelElementTable* table = CurrentTable();
  if (!table) return {};
  // The smaller value wins, so a count above the table's size cannot stretch the span past the
  // vector.
  const size_t count = std::min<size_t>(*Layer().count, table->records.size());
  return {table->records.data(), count};
}

gauge::ElementHeader* FirstElement(gauge::GaugeHeader* gauge) {
  return gauge && gauge->elements_list ? gauge->elements_list[0] : nullptr;
}

uint8_t HiddenState(const gauge::ElementHeader& e) { return (e.image_flags & gauge::IMAGE_HIDDEN) ? 1 : 0; }

int32_t HostBytes(const gauge::ImageBuffer& image) {
  return image.height > 0 && image.stride_bytes > 0 ? image.stride_bytes * image.height : 0;
}

// The offset of the element's rectangle inside a map: from the host
// positions when no explicit position is given, else the position less the
// origin. A map index that names no record gives (0, 0).
void MapOffset(const gauge::ElementHeader& element, const PanelElementRecord* map, int32_t x, int32_t y,
               int32_t* out_x, int32_t* out_y) {
  // x alone decides: when it is -1, y is ignored. An explicit 120 with origin 100 gives 20;
  // without one, an element at 300 and a map at 250 give 50.
  if (x != -1) {
    *out_x = x - Layer().origin_x;
    *out_y = y - Layer().origin_y;
  } else if (map && map->element) {
    *out_x = element.x - map->element->x;
    *out_y = element.y - map->element->y;
  } else {
    *out_x = *out_y = 0;
  }
}

// Splits the 5-5-5 colour into channels and scales each by ten with a cap: 20 becomes 200, while
// 26 would be 260 and becomes 255. An unchanged colour keeps the earlier levels.
void ComputeAmbientLevels() {
  LayerState& s = Layer();
  const uint16_t colour = AmbientLightColour;
  if (colour == s.last_colour) return;
  const auto level = [](uint32_t channel) { return static_cast<uint8_t>(std::min<uint32_t>(channel * 10, 255)); };
  s.ambient = {level((colour >> 10) & 31), level((colour >> 5) & 31), level(colour & 31)};
  s.last_colour = colour;
}

// An index that names no record is ignored, so callers pass -1 for "none" without testing it
// first.
void MarkChanged(std::span<PanelElementRecord> records, int64_t index) {
  if (PanelElementRecord* r = RecordAt(records, index)) r->changed = 3;
}
bool IsChanged(std::span<PanelElementRecord> records, int64_t index) {
  const PanelElementRecord* r = RecordAt(records, index);
  return r && r->changed != 0;
}
void MarkCommit(std::span<PanelElementRecord> records, int64_t index) {
  if (PanelElementRecord* r = RecordAt(records, index)) r->commitPending = 1;
}
int64_t MapIndex(const int32_t* map) { return map ? *map : -1; }

// The first pass's tests of one record: whether any of its inputs changed
// since its last rendering (the caches take the new values).
bool InputsChanged(PanelElementRecord& r) {
  bool dirty = false;
  // A hidden element does not store the new key. If the light changed meanwhile, the old key no
  // longer matches once the element is shown, and it is rendered then.
  if (!HiddenState(*r.element)) {
    // Because the refresh value is part of the key, changing it alone also forces a rendering
    // under the same colour.
    const int32_t key = AmbientLightColour + AmbientLightRefresh;
    if (key != r.lastColour) {
      dirty = true;
      r.lastColour = key;
    }
  }
  if (r.lightMap && *r.lightMap != r.lastLightMap) {
    dirty = true;
    r.lastLightMap = *r.lightMap;
  }
  if (r.lightMap2) {
    // A second light map without a level pointer counts as level 0.
    const uint8_t level2 = r.lightMap2Level ? *r.lightMap2Level : 0;
    if (*r.lightMap2 != r.lastLightMap2 || level2 != r.lastLightMap2Level) {
      dirty = true;
      r.lastLightMap2 = *r.lightMap2;
      r.lastLightMap2Level = level2;
    }
  }
  // levelMap is compared too, so pointing a record at another level map renders it again even at
  // an unchanged level.
  if (r.level && (*r.level != r.lastLevel || r.levelMap != r.lastLevelMap)) {
    dirty = true;
    r.lastLevel = *r.level;
    r.lastLevelMap = r.levelMap;
  }
  // The last rotation and shift are compared but not stored here; until they are stored elsewhere,
  // the record tests dirty at each update.
  if (r.rotation && *r.rotation != r.lastRotation) dirty = true;
  // The shift is measured from the last stored one, so small steps add up: from 10.0, a move to
  // 10.2 is ignored and a further one to 10.3 counts.
  if (std::fabs(r.shiftX - r.lastShiftX) > 0.25f || std::fabs(r.shiftY - r.lastShiftY) > 0.25f) dirty = true;
  return dirty;
}

// All four creation calls end here. Light maps, level maps and cut sources must already have
// records, because their offsets are worked out now from those records' elements.
int32_t CreateRecord(gauge::GaugeHeader* gauge, int32_t n, const char* file_name, const PanelElementSource& source,
                     bool is_source) {
  PanelElementTable* table = CurrentTable();
  if (!table || !gauge) return -1;
  gauge::ElementHeader* element = PanelGaugeElement(FirstElement(gauge), n);
  gauge::ImageBuffer* image = GetElementImage(FirstElement(gauge), n);
  if (!element || !image) {
    LogBaseError("CreatePanelElement: No element with an image, element number", n);
    return -1;
  }
  std::span<PanelElementRecord> records = CurrentRecords();
  // The image address is the key. For a repeated call the first record stays as it is, and the new
  // source and is_source are ignored.
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].hostImage == image) return static_cast<int32_t>(i);
  uint16_t& count = *Layer().count;
  if (count >= table->records.size()) {
    LogBaseError("CreatePanelElement: Too many elements for the table, capacity",
                 static_cast<int32_t>(table->records.size()));
    return -1;
  }
  const int32_t resource_id = source.resource_id == -1 ? element->id : source.resource_id;

  PanelElementRecord& r = table->records[count];
  r = PanelElementRecord{};
  r.gauge = gauge;
  r.element = element;
  r.lightMap = source.light_map;
  // The index is read through the pointer at this moment. If it names no record yet and no
  // explicit position is given, the offset becomes (0, 0).
  if (r.lightMap)
    MapOffset(*element, RecordAt(records, *r.lightMap), source.light_map_x, source.light_map_y, &r.lightMapX,
              &r.lightMapY);
  r.lightMap2 = source.second_light_map;
  if (r.lightMap2) {
    MapOffset(*element, RecordAt(records, *r.lightMap2), source.second_light_map_x, source.second_light_map_y,
              &r.lightMap2X, &r.lightMap2Y);
    r.lightMap2Level = source.second_level;
  }
  r.level = source.level;
  r.levelMap = source.level_map;
  if (r.level)
    MapOffset(*element, RecordAt(records, r.levelMap), source.level_map_x, source.level_map_y, &r.levelMapX,
              &r.levelMapY);
  // The span was taken before the count rises, so a record cannot name itself as its cut source.
  // An invalid index leaves cutSource at -1.
  const PanelElementRecord* cut = RecordAt(records, source.cut_source);
  if (cut) {
    r.cutSource = source.cut_source;
    r.cutOffsetX = element->x - cut->element->x;
    r.cutOffsetY = element->y - cut->element->y;
    r.cutX = source.cut_x;
    r.cutY = source.cut_y;
  }
  if (source.rotation) {
    r.rotation = source.rotation;
    r.rotationCentreX = source.rotation_centre_x;
    r.rotationCentreY = source.rotation_centre_y;
    r.rotationFlags = source.rotation_flags;
    r.lastRotation = kUnseenRotation;
  }
  r.hostImage = image;
  r.changed = kChangedAtCreation;
  r.lastHidden = r.lastLevel = r.lastLightMap2Level = kUnseenByte;
  r.lastLightMap = r.lastLightMap2 = kUnseenByte;
  r.lastColour = kUnseenColour;

  const std::string path = file_name && *file_name ? PanelFolder() + "/" + file_name : std::string();
  ElementCut where;
  // The cut source's bitmap and mirror sizes are read here, so its own loading must have finished
  // first.
  if (cut) {
    where.bitmap_width = cut->bitmapWidth;
    where.bitmap_height = cut->bitmapHeight;
    where.work_width = cut->mirrorBuffer.width;
    where.work_height = cut->mirrorBuffer.height;
    where.cut_x = r.cutX;
    where.cut_y = r.cutY;
    where.element_x = element->x - Layer().origin_x;
    where.element_y = element->y - Layer().origin_y;
  }
  NightLight2D(r.origData, r.mirrorBuffer, static_cast<uint16_t>(resource_id), path, image->width, image->height,
               &r.bitmapWidth, &r.bitmapHeight, where, r.level == nullptr);
  // Hiding the host element also means that InputsChanged skips the ambient key for this record.
  if (is_source) {
    r.isSource = 1;
    element->image_flags |= gauge::IMAGE_HIDDEN;
  }
  // The count rises only after the record is filled, so CurrentRecords never includes a half-made
  // one. The old count is the new record's index.
  return count++;
}

}  // namespace

// The division rounds down: 2200 bytes give 10 records of 214. A negative size gives an empty
// table, in which every creation fails as full.
PanelElementTable* AllocatePanelElementTable(int32_t bytes) {
  auto* table = new PanelElementTable;
  table->records.resize(static_cast<size_t>(std::max(bytes, 0) / kPanelElementRecordBytes));
  return table;
}

// This resets the origin, so SetElementOrigin must be called after it and before the creation
// calls that depend on it.
void SetCurrentElementTable(PanelElementTable** table, uint16_t* count) {
  LayerState& s = Layer();
  s.table = table;
  s.count = count;
  s.origin_x = s.origin_y = 0;
}

// The table is not freed here. FreePanelElements needs these pointers, so it has to run before
// this call.
void ForgetCurrentElementTable() {
  Layer().table = nullptr;
  Layer().count = nullptr;
}

void SetElementOrigin(int32_t x, int32_t y) {
  Layer().origin_x = x;
  Layer().origin_y = y;
}

void SetElementShiftBounds(int32_t index, int32_t source_x, int32_t source_y, int32_t width, int32_t height) {
  if (PanelElementRecord* r = RecordAt(CurrentRecords(), index)) {
    r->shiftSourceX = source_x;
    r->shiftSourceY = source_y;
    r->shiftWidth = width;
    r->shiftHeight = height;
  }
}

int32_t CreatePanelElement(gauge::GaugeHeader* gauge, int32_t n, const char* file_name,
                           const PanelElementSource& source) {
  return CreateRecord(gauge, n, file_name, source, false);
}

int32_t CreatePanelElementFromSource(gauge::GaugeHeader* gauge, int32_t n, const PanelElementSource& source) {
  return CreateRecord(gauge, n, nullptr, source, false);
}

int32_t CreateSourceElement(gauge::GaugeHeader* gauge, int32_t n, const PanelElementSource& source) {
  return CreateRecord(gauge, n, nullptr, source, true);
}

int32_t CreateSourceElementFromFile(gauge::GaugeHeader* gauge, int32_t n, const char* file_name,
                                    const PanelElementSource& source) {
  // The caller's resource id is dropped, so CreateRecord falls back to the element's own id.
  PanelElementSource from_file = source;
  from_file.resource_id = -1;
  return CreateRecord(gauge, n, file_name, from_file, true);
}

PanelElementRecord* PanelElementAt(int32_t index) { return RecordAt(CurrentRecords(), index); }

// Works in two passes. The first renders and copies while change marks build up; the second turns
// the marks into commit requests and clears them.
void UpdatePanelElements(gauge::GaugeHeader* gauge, uint32_t* last_tick) {
  PanelElementTable* table = CurrentTable();
  if (!table || !last_tick) return;
  const uint32_t now = PanelTickCount();
  // A difference of 3 ticks returns and 4 goes on. The time belongs to the caller's last_tick, so
  // gauges with separate variables are throttled independently.
  if (PanelTickDifference(now, *last_tick) < kUpdateIntervalTicks) return;
  *last_tick = now;
  // Must run before the loop, because renderproc2 is handed these levels.
  ComputeAmbientLevels();
  const std::span<PanelElementRecord> records = CurrentRecords();
  for (size_t i = 0; i < records.size(); ++i) {
    PanelElementRecord& r = records[i];
    if (r.gauge != gauge || !r.element || !r.hostImage) continue;
    bool dirty = InputsChanged(r);
    // Marks the records this one draws on, so that others sharing them can notice through
    // IsChanged.
    if (dirty) {
      MarkChanged(records, MapIndex(r.lightMap));
      MarkChanged(records, MapIndex(r.lightMap2));
      MarkChanged(records, r.cutSource);
    }
    // A record whose own inputs are unchanged is still rendered when both its cut source and one
    // of its light maps carry a mark. Marks set earlier in this loop count, so the table order
    // matters.
    if (IsChanged(records, r.cutSource) &&
        (IsChanged(records, MapIndex(r.lightMap)) || IsChanged(records, MapIndex(r.lightMap2))))
      dirty = true;
    if (dirty) {
      // When the gauge has switched the level map, the offset is taken anew from the host
      // positions; an explicit position from creation no longer applies.
      if (r.levelMap >= 0 && r.levelMap != r.levelMapFor) {
        MapOffset(*r.element, RecordAt(records, r.levelMap), -1, -1, &r.levelMapX, &r.levelMapY);
        r.levelMapFor = r.levelMap;
      }
      renderproc2(&r, records, Layer().ambient);
      r.changed = 3;
    }
    if (!r.bmpData_16.data) continue;
    const uint8_t hidden = HiddenState(*r.element);
    // A change of visibility alone passes this test, so the image is blanked or copied back
    // without a new rendering.
    if (!dirty && hidden == r.lastHidden) continue;
    r.lastHidden = hidden;
    gauge::ImageBuffer& host = *r.hostImage;
    // The copy length is limited by both sizes, since the host image and the rendered one may
    // differ.
    const size_t bytes = static_cast<size_t>(std::min(HostBytes(host), r.bmpData_16.size));
    if (host.pixels) {
      if (hidden) std::memset(host.pixels, 0, static_cast<size_t>(HostBytes(host)));
      else std::memcpy(host.pixels, r.bmpData_16.data.get(), bytes);
    }
    if (!r.isSource) r.changed = 1;
  }
  // Kept apart from the first pass because clearing a mark there would hide it from records tested
  // later. Source records may receive commitPending from MarkCommit, but CommitPanelElements
  // passes over them.
  for (PanelElementRecord& r : records) {
    if (r.gauge != gauge || !r.changed) continue;
    if (!r.isSource) r.commitPending = 1;
    MarkCommit(records, MapIndex(r.lightMap));
    MarkCommit(records, MapIndex(r.lightMap2));
    MarkCommit(records, r.cutSource);
    r.changed = 0;
  }
}

uint8_t CommitPanelElements(gauge::GaugeHeader* gauge) {
  uint8_t committed = 0;
  for (PanelElementRecord& r : CurrentRecords()) {
    if (r.gauge != gauge || r.isSource || !r.commitPending) continue;
    // Both flags are cleared once per request; the record is then left alone until an update sets
    // commitPending again.
    r.element->image_flags &= ~(gauge::IMAGE_HIDDEN_UNTIL_PICTURE | gauge::IMAGE_PIXELS_CURRENT);
    r.commitPending = 0;
    if (r.changed > 0) --r.changed;
    committed = 1;
  }
  return committed;
}

void FreePanelElements() {
  LayerState& s = Layer();
  if (!s.table || !s.count) return;
  // Nulling the gauge's own pointer afterwards makes a second call delete null, which does
  // nothing. Record pointers and indices obtained earlier are invalid from here on.
  delete *s.table;  // the records release their pictures
  *s.table = nullptr;
  *s.count = 0;
}

AmbientLevels PanelAmbientLevels() { return Layer().ambient; }

void ResetPanelAmbientLevels() {
  Layer().ambient = {0, 0, 0};
  // Restoring the start value lets the next update derive the levels again even if the light
  // colour has not changed.
  Layer().last_colour = 1;
}

// Counts from 0 along the next links: n = 2 follows two of them. A negative n or a list that ends
// early gives null.
gauge::ElementHeader* PanelGaugeElement(gauge::ElementHeader* first, int32_t n) {
  if (n < 0) return nullptr;
  gauge::ElementHeader* e = first;
  for (int32_t i = 0; e && i < n; ++i) e = e->next;
  return e;
}

namespace {

// Element n when it is of a type with images: a static image, a needle or an icon.
gauge::ElementHeader* ElementWithImages(gauge::ElementHeader* first, int32_t n) {
  gauge::ElementHeader* e = PanelGaugeElement(first, n);
  const bool has_images = e && (e->type == gauge::ELEMENT_TYPE_STATIC_IMAGE || e->type == gauge::ELEMENT_TYPE_NEEDLE ||
                                e->type == gauge::ELEMENT_TYPE_ICON);
  return has_images ? e : nullptr;
}

}  // namespace

// The result points into the element itself, so it lives as long as the element and its address
// can serve as the record's search key.
gauge::ImageBuffer* GetElementImage(gauge::ElementHeader* first, int32_t n) {
  gauge::ElementHeader* e = ElementWithImages(first, n);
  return e ? &e->image : nullptr;
}

gauge::ImageBuffer* GetElementAuxImage(gauge::ElementHeader* first, int32_t n) {
  gauge::ElementHeader* e = ElementWithImages(first, n);
  return e ? &e->aux_image : nullptr;
}

// A result of 0 can mean a missing element as well as flags that are not set.
uint32_t TestElementFlags(gauge::ElementHeader* first, int32_t n, uint32_t mask) {
  const gauge::ElementHeader* e = PanelGaugeElement(first, n);
  return e ? e->image_flags & mask : 0;
}
