#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// One facility as the navigation-database searches return it. The same 52
// bytes are embedded three times in every flight-plan entry, which travels raw
// into route files and situation files, so the layout is a stored format
// (little-endian, no padding).
struct NavSearchResult {
  static constexpr int kIdentChars = 10;
  static constexpr int kNameChars = 12;

  char ident[kIdentChars];  // terminated; at most 5 characters (4 for airports and runways, 9 for procedures)
  char name[kNameChars];    // terminated, at most 11 characters
  double lat;               // radians
  double lon;               // radians, east positive
  uint8_t kind;             // table kind: 1 waypoint, 2 navaid, 3 airport, 4 runway, 5 terminal, 6 leg,
                            // 12 airway, 13 marker or route gap; 0 empty
  int32_t rowId;            // the row's ID column
  uint8_t reserved;         // not written by the searches
  double magVar;            // radians, east positive (magnetic = true - variation); 0 = not yet computed
};
#pragma pack(pop)

static_assert(sizeof(NavSearchResult) == 52);
static_assert(offsetof(NavSearchResult, ident) == 0);
static_assert(offsetof(NavSearchResult, name) == 10);
static_assert(offsetof(NavSearchResult, lat) == 22);
static_assert(offsetof(NavSearchResult, lon) == 30);
static_assert(offsetof(NavSearchResult, kind) == 38);
static_assert(offsetof(NavSearchResult, rowId) == 39);
static_assert(offsetof(NavSearchResult, reserved) == 43);
static_assert(offsetof(NavSearchResult, magVar) == 44);
