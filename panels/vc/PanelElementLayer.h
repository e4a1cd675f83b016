#pragma once
// The bitmap element layer: gauges whose picture is composed from bitmaps,
// light maps and light levels keep a table of layer records, one per host
// element it draws. A record remembers where its inputs live (a level byte,
// a light-map index, a rotation angle) and is redrawn into its host element's
// image only when one of them changed. One table is current at a time; the
// gauge makes its own current before every operation.
//
// This is the part of the layer the popups use. Its composition is simple:
// the record's picture (or that of the source record it shows), scaled by its
// level byte, copied into the element's image.
#include <cstdint>
#include <vector>

namespace gauge {
struct GaugeHeader;
struct ElementHeader;
}  // namespace gauge

// The gauges size their tables in bytes of this many per record.
inline constexpr int32_t kPanelElementRecordBytes = 214;

// Where a record's inputs come from (all optional: -1 or null for none).
struct PanelElementSource {
  int32_t bitmap_id = -1;  // -1: the element's own image as loaded
  int32_t base_record = -1;
  int32_t base_x = -1, base_y = -1;  // position in the base record's picture
  const int32_t* light_map = nullptr;  // index of the light-map record, -1 none
  int32_t light_map_x = -1, light_map_y = -1;
  const uint8_t* level = nullptr;  // 0 dark .. 255 full
  int32_t source_record = -1;      // the record whose picture this one shows
  int32_t level_x = -1, level_y = -1;
  const float* angle_rad = nullptr;
  float centre_x = -1.0f, centre_y = -1.0f;
  uint8_t rotation_flag = 0;
  const int32_t* light_map2 = nullptr;
  const uint8_t* level2 = nullptr;
  int32_t light_map2_x = -1, light_map2_y = -1;
};

struct PanelElementRecord {
  gauge::GaugeHeader* gauge = nullptr;
  gauge::ElementHeader* element = nullptr;
  PanelElementSource source;
  bool is_source_only = false;
  bool is_redrawn = false;
  // The inputs as last drawn; they start at values no input has, so the
  // first update draws every record.
  int32_t drawn_level = -1;
  int32_t drawn_light_map = -2;
  int32_t drawn_source = -2;
  float drawn_angle = -1e30f;
  int32_t width = 0, height = 0;
  std::vector<uint16_t> picture;  // width x height, rows packed
};

struct PanelElementTable {
  std::vector<PanelElementRecord> records;  // capacity; the gauge's count says how many are made
};

// A zero-filled table of bytes / kPanelElementRecordBytes records.
PanelElementTable* AllocatePanelElementTable(int32_t bytes);

// Makes the gauge's table current and sets the position origin to (0, 0).
void SetCurrentElementTable(PanelElementTable** table, uint16_t* count);
// Makes no table current (the panel folder calls leave through it), so that
// nothing points at a table that goes with its gauge.
void ForgetCurrentElementTable();
// Subtracted from the explicit positions given to the create operations.
void SetElementOrigin(int32_t x, int32_t y);

// Makes a record for element n of the gauge and returns its index; a record
// already made for the same element is returned instead. -1 without a
// current table, without the element, or when the table is full.
int32_t CreatePanelElementFromSource(gauge::GaugeHeader* gauge, int32_t element, const PanelElementSource& source);
// The same for a record that only lends its picture to others: it is never
// committed, and its host element is hidden.
int32_t CreateSourceElement(gauge::GaugeHeader* gauge, int32_t element, const PanelElementSource& source);

// Record n of the current table, null when there is none.
PanelElementRecord* PanelElementAt(int32_t index);

// Returns at once unless the tick count has moved on by 4 since *last_tick;
// then stores it and redraws every record of the gauge whose inputs changed.
void UpdatePanelElements(gauge::GaugeHeader* gauge, uint32_t* last_tick);
// Hands the redrawn records of the gauge to the host (clears image-flag bits
// 30 and 31 of their elements); 1 when any was committed.
uint8_t CommitPanelElements(gauge::GaugeHeader* gauge);
// Frees the current table and its records; nothing when none is current.
void FreePanelElements();

// The tick count the update paces itself by; tests set their own clock
// (null: the base object's tick count, 0 without one).
void SetPanelLayerClock(uint32_t (*clock)());
