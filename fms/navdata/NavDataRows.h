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

struct WaypointRow {
  char name[16];
  char ident[6];
  double latitude;
  double longitude;
  int32_t ID;
};

struct TerminalRow {
  uint8_t procedure_kind;  // "Proc": 1 arrival (STAR), 2 departure (SID), 3 approach
  char name[12];
  char icao[5];
  char runway[4];
  int32_t ID;
  int32_t column8;  // "RwyID": the runway's ID
};

struct TerminalLegExRow {
  uint8_t column2;  // the first byte of the row's second column
  int32_t ID;
};

struct AirwayRow {
  int32_t ID;
  char name[7];
};

// One "AirwayLegs" row: a segment of an airway between two waypoints (in
// either direction). The flight-plan code keeps arrays of these.
struct AirwayLegRecord {
  char textColumn3;      // first character of the third column, 0 none
  int32_t waypoint1Id;   // "Waypoint1ID"
  int32_t waypoint2Id;   // "Waypoint2ID"
  uint8_t byteColumn6;   // first byte of the sixth column
  uint8_t byteColumn7;   // first byte of the seventh column
  int32_t legId;         // "ID"
  int32_t airwayId;      // "AirwayID"
};

// What a record fetch by ID gives the CDU's facility pages.
struct NavRecordSummary {
  char name[16];
  char ident[7];        // ident, ICAO code, runway designator or airway name
  double latitude;
  double longitude;
  double frequency;     // navaids only
  double elevation_ft;  // navaids, airports and runways
  uint16_t kind;        // navaid kind flags, or the first byte of a procedure or leg record
  uint8_t table;
  int32_t ID;
};

// A pilot-defined waypoint. The same 76 bytes are a record of the pilot
// waypoint files, so the layout is a stored format.
struct PilotWaypointType {
  static constexpr double kUnset = 1.239e-7;  // a coordinate not entered [rad]

  char ident[6];
  double latitude;
  double longitude;
  int32_t ID;  // 1,000,000.. for FMS 1, 2,000,000.. for FMS 2; 0 no database row
  char reference1_ident[6];
  double reference1_latitude;
  double reference1_longitude;
  char reference2_ident[6];
  double reference2_latitude;
  double reference2_longitude;
  int16_t radial1;    // magnetic, tenths of a degree; -1 none
  int16_t radial2;    // magnetic, tenths of a degree; -1 none
  int16_t distance1;  // tenths of a nautical mile; -1 none
};
#pragma pack(pop)

static_assert(sizeof(NavaidRow) == 50);
static_assert(sizeof(AirportRow) == 45);
static_assert(sizeof(RunwayRow) == 43);
static_assert(sizeof(IlsRow) == 75);
static_assert(sizeof(WaypointRow) == 42);
static_assert(sizeof(TerminalRow) == 30);
static_assert(sizeof(TerminalLegExRow) == 5);
static_assert(sizeof(AirwayRow) == 11);
static_assert(sizeof(AirwayLegRecord) == 19);
static_assert(sizeof(NavRecordSummary) == 62);
static_assert(sizeof(PilotWaypointType) == 76);
static_assert(offsetof(PilotWaypointType, ID) == 22);
static_assert(offsetof(PilotWaypointType, reference1_ident) == 26);
static_assert(offsetof(PilotWaypointType, reference2_ident) == 48);
static_assert(offsetof(PilotWaypointType, radial1) == 70);
static_assert(offsetof(PilotWaypointType, distance1) == 74);

// Kind flags of a navaid from its type column (null counts as 0) and the
// first character of its class column (0 when there is none).
uint16_t NavaidKindFlags(int32_t type, uint8_t class_letter);
// A stored frequency's hexadecimal digits read as a decimal number, up to the
// first letter, divided by 100 (10 kHz units).
uint32_t DecodeStoredFrequency(int32_t stored);
