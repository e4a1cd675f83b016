#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// One row of a facility table as the row readers give it; angles in radians.
struct NavaidRow {
  char name[16];
  char ident[6];
  double latitude;
  double longitude;
  int32_t elevation_ft;
  uint16_t frequency;   // decoded: 10 kHz units, NDBs 0.1 kHz
  uint16_t kind_flags;  // as in NavDataNavaidType
  int32_t ID;
};

struct AirportRow {
  char name[16];
  char icao[5];
  double latitude;
  double longitude;
  int32_t elevation_ft;
  int32_t ID;
};

struct RunwayRow {
  char designator[5];
  double heading;    // as stored
  uint16_t column5;  // carried through unchanged
  double latitude;
  double longitude;
  int32_t elevation_ft;
  int32_t AirportID;
  int32_t ID;
};

struct IlsRow {
  char ident[6];
  double latitude;
  double longitude;
  double latitude2;
  double longitude2;
  double latitude3;
  double longitude3;
  int32_t elevation_ft;
  double course_deg;    // as stored
  uint16_t glideslope;  // stored value x 100
  uint16_t frequency;   // 10 kHz units
  uint8_t flags;        // 0x10 localizer, 0x20 glideslope, 0x40 DME, low bits from the row
  int32_t RunwayID;
};
#pragma pack(pop)

static_assert(sizeof(NavaidRow) == 50);
static_assert(sizeof(AirportRow) == 45);
static_assert(sizeof(RunwayRow) == 43);
static_assert(sizeof(IlsRow) == 75);

// Kind flags of a navaid from its type column (null counts as 0) and the
// first character of its class column (0 when there is none).
uint16_t NavaidKindFlags(int32_t type, uint8_t class_letter);
// A stored frequency's hexadecimal digits read as a decimal number, up to the
// first letter, divided by 100 (10 kHz units).
uint32_t DecodeStoredFrequency(int32_t stored);
