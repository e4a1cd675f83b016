#pragma once
// The bitmap element layer: it gives a gauge's host elements night lighting.
// For each element a gauge registers, the layer keeps a 24-bit day picture
// (from a panel bitmap file, or the placeholder of its resource id),
// re-renders it into a 16-bit image whenever the light falling on it changes
// (ambient colour, flood-light maps such as the dome and storm lights, a
// panel-lighting level, a rotation or a shift) and copies that image into the
// host element's image.
//
// Each gauge owns one table of records; the operations work on the table
// made current by SetCurrentElementTable, so a gauge makes its own current at
// the start of each callback. Record indices are the gauge's handles: light
// maps, level maps and cut sources are records of the same table, made
// before the records that name them. Host thread only.
#include <cstdint>
#include <span>
#include <vector>

#include "host/gauges/layer/ElementBitmaps.h"

namespace gauge {
struct GaugeHeader;
struct ElementHeader;
struct ImageBuffer;
}  // namespace gauge

// The gauges size their tables in bytes of this many per record.
inline constexpr int32_t kPanelElementRecordBytes = 214;

// The arguments of the creation calls after the element (all optional: -1
// or null for none).
struct PanelElementSource {
  int32_t resource_id = -1;  // the bitmap resource; -1: the element's own
  int32_t cut_source = -1;   // record whose bitmap this one's is cut from
  int32_t cut_x = -1, cut_y = -1;  // this bitmap's place in the cut source's
  const int32_t* light_map = nullptr;  // index of the light-map record, -1 none
  int32_t light_map_x = -1, light_map_y = -1;  // -1: from the host positions
  const uint8_t* level = nullptr;  // 0 dark .. 255 full
  int32_t level_map = -1;          // record the level lights the element against
  int32_t level_map_x = -1, level_map_y = -1;
  const float* rotation = nullptr;  // radians
  float rotation_centre_x = -1.0f, rotation_centre_y = -1.0f;  // bitmap pixels
  uint8_t rotation_flags = 0;
  const int32_t* second_light_map = nullptr;
  const uint8_t* second_level = nullptr;
  int32_t second_light_map_x = -1, second_light_map_y = -1;
};

// rotationFlags bits.
inline constexpr uint8_t kRotateOverCutSource = 1;  // over the cut source's rendered image
inline constexpr uint8_t kRotateMasked = 2;         // only where the unrotated bitmap is not black
inline constexpr uint8_t kRotateKeepEdges = 4;      // interpolate next to black pixels as well

struct PanelElementRecord {
  gauge::ElementHeader* element = nullptr;
  const int32_t* lightMap = nullptr;
  int32_t lightMapX = 0, lightMapY = 0;
  const uint8_t* level = nullptr;
  int32_t levelMap = -1;
  int32_t levelMapFor = 0;  // the levelMap the offsets below were computed for
  int32_t levelMapX = 0, levelMapY = 0;
  int32_t bitmapWidth = 0, bitmapHeight = 0;
  int32_t cutSource = -1;
  int32_t cutOffsetX = 0, cutOffsetY = 0;  // host position minus the cut source's
  int32_t cutX = 0, cutY = 0;
  const float* rotation = nullptr;
  float spare_rotation[2] = {};
  float rotationCentreX = 0, rotationCentreY = 0;
  uint8_t rotationFlags = 0;
  const int32_t* lightMap2 = nullptr;
  const uint8_t* lightMap2Level = nullptr;
  int32_t lightMap2X = 0, lightMap2Y = 0;
  int32_t shiftSourceX = 0, shiftSourceY = 0, shiftWidth = 0, shiftHeight = 0;
  float shiftX = 0, shiftY = 0;  // written by the owning gauge before each update
  uint8_t commitPending = 0;     // the host must take up the image at the next commit
  uint8_t changed = 0;           // change mark within one update
  uint8_t isSource = 0;          // a light map or base picture; its element stays hidden
  PanelImageDesc origData;       // the loaded bitmap, 24 bits
  PanelImageDesc mirrorBuffer;   // the day picture at the host image's size, 24 bits
  PanelImageDesc bmpData_16;     // the lit picture in the host's format
  gauge::ImageBuffer* hostImage = nullptr;  // the table's search key
  // The inputs as last rendered; the start values (76, 7676, 5667) are ones
  // no input has, so that the first update renders.
  uint8_t lastHidden = 76;
  uint8_t lastLevel = 76;
  uint8_t lastLightMap2Level = 76;
  int32_t lastLevelMap = 0;
  int32_t lastLightMap = 76;
  int32_t lastLightMap2 = 76;
  int32_t lastColour = 7676;
  float lastRotation = 0;
  float lastShiftX = 0, lastShiftY = 0;
  // The gauge whose update and commit handle the record.
  gauge::GaugeHeader* gauge = nullptr;
};

// The record at an index, or null for an index outside the table.
inline PanelElementRecord* RecordAt(std::span<PanelElementRecord> records, int64_t index) {
  return index >= 0 && index < static_cast<int64_t>(records.size()) ? &records[index] : nullptr;
}

struct PanelElementTable {
  std::vector<PanelElementRecord> records;  // the capacity; the gauge's count says how many are made
};

// A zero-filled table of bytes / kPanelElementRecordBytes records.
PanelElementTable* AllocatePanelElementTable(int32_t bytes);

// Makes the gauge's table current and sets the position origin to (0, 0).
void SetCurrentElementTable(PanelElementTable** table, uint16_t* count);
// Makes no table current, so that nothing points at a table that goes with
// its gauge (module stop).
void ForgetCurrentElementTable();
// Subtracted from the explicit positions given to the creation calls.
void SetElementOrigin(int32_t x, int32_t y);
// Stores the rectangle of the record's bitmap that its shift moves; nothing
// for an index that is not a record.
void SetElementShiftBounds(int32_t index, int32_t source_x, int32_t source_y, int32_t width, int32_t height);

// Makes a record for element n of the gauge and returns its index. A record
// already made for the same element image is returned instead. With a file
// name (relative to the panel folder) the bitmap is read from that file.
// -1 without a current table, for a null gauge, for an element the gauge
// does not have or one without an image, and when the table is full (logged).
int32_t CreatePanelElement(gauge::GaugeHeader* gauge, int32_t n, const char* file_name,
                           const PanelElementSource& source);
int32_t CreatePanelElementFromSource(gauge::GaugeHeader* gauge, int32_t n, const PanelElementSource& source);
// The same for a record that lends its picture to others (a light map, a
// level map, a picture to cut from): it is never copied to the host nor
// committed, and its host element is hidden.
int32_t CreateSourceElement(gauge::GaugeHeader* gauge, int32_t n, const PanelElementSource& source);
int32_t CreateSourceElementFromFile(gauge::GaugeHeader* gauge, int32_t n, const char* file_name,
                                    const PanelElementSource& source);

// Record n of the current table, null when there is none.
PanelElementRecord* PanelElementAt(int32_t index);

// Re-renders and copies the gauge's changed records, at most once every 4
// ticks: returns at once unless the tick count has moved on by 4 since
// *last_tick, then stores it.
void UpdatePanelElements(gauge::GaugeHeader* gauge, uint32_t* last_tick);
// Makes the host take up the gauge's re-rendered images (clears image-flag
// bits 30 and 31 of their elements); 1 when any was committed.
uint8_t CommitPanelElements(gauge::GaugeHeader* gauge);
// Frees the current table and its records; nothing when none is current.
void FreePanelElements();

// The ambient levels (red, green, blue) the last update derived from the
// ambient light colour, shared by all gauges.
struct AmbientLevels {
  uint8_t red, green, blue;
};
AmbientLevels PanelAmbientLevels();
// Back to the load state: levels 0, no colour seen (tests).
void ResetPanelAmbientLevels();

// Element n along the element list from the first element, null past its end.
gauge::ElementHeader* PanelGaugeElement(gauge::ElementHeader* first, int32_t n);
// The image of element n by its type: a static image's, a needle's or an
// icon's; null for other types and past the list.
gauge::ImageBuffer* GetElementImage(gauge::ElementHeader* first, int32_t n);
// The element's second image field, by the same types.
gauge::ImageBuffer* GetElementAuxImage(gauge::ElementHeader* first, int32_t n);
// Element n's image flags AND mask; 0 past the list.
uint32_t TestElementFlags(gauge::ElementHeader* first, int32_t n, uint32_t mask);
