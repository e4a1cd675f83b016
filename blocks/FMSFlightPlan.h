#pragma once
#include <cstddef>
#include <cstdint>

#include "blocks/NavSearchResult.h"

// The flight plan of one FMS unit and its entries. A pilot route file (".fpr")
// is the raw tFMS_flight_plan record and situation files hold it whole, so
// every offset below is a file offset: little-endian, IEEE floats, 8-bit
// texts, no padding.

#pragma pack(push, 1)
// One plan entry (also the FROM and TO entries of the lateral navigation and
// the page work entries).
struct tFMS_waypoint {
  uint8_t entry_kind;          // 1 arrival leg, 2 departure leg, 3 approach leg, 4 en-route entry; 0 empty
  int32_t id;                  // random identity in the plan; -1 never names an entry
  char leg_code[3];            // ARINC 424 path terminator ("TF", "CF", ...), terminated; "GP" marks a pseudo-entry
  uint8_t leg_category;        // fix category: 5 en-route, 1 markers; procedure legs from leg_type
  uint8_t leg_type;            // type code of the database leg row; 65 marks an approach transition leg
  char transition[6];          // database leg row column 4, the leg's transition name, at most 5 characters, terminated
  NavSearchResult fix;         // the fix the leg ends at
  NavSearchResult navaid;      // the recommended navaid
  NavSearchResult arc_centre;  // the centre of an arc
  int16_t radial;              // database column 13, whole degrees
  uint8_t turn_direction;      // 0 none, 1 left, 2 right
  float distance;              // nm: DME or along-track distance, arc radius, hold leg length
  float hold_time;             // hours, the leg time of a hold; 0 from the database
  float course;                // degrees magnetic
  int16_t altitude;            // feet, altitude constraint
  uint8_t altitude_kind;       // 0 none, 1 at or above, 2 at or below, 3 at, 6 pilot entry, 10 missed-approach point
  uint8_t altitude_is_level;   // 1 when the constraint was entered as a flight level
  uint8_t fly_over;            // 1 = the fix is flown over
  int16_t terminal_id;         // database column 2
  int32_t leg_row_id;          // database column 1, the leg row's ID
  float predictedDistance;     // nm, leg length to this entry (predictions)
  float predictedCourse;       // degrees magnetic (predictions)
  float predictedTime;         // hours on the leg (predictions)
  int64_t predictedEta;        // seconds since 1970-01-01 GMT (predictions)
  uint8_t noLinkAccepted;      // selection mark of the flight plan page; accepts a "*NO LINK*" leg
  uint8_t reserved_219[22];
  double endLat;               // radians, computed end position of the entry's path
  double endLon;               // radians
  uint8_t endValid;            // the computed end position is valid
  uint8_t reserved_258[13];
  uint8_t missed_approach;     // approach legs after the runway leg; kept off the displayed route
  uint16_t airwayRef;          // Airways row ID + 1 of an inserted airway, 0 none
  uint16_t windDirection;      // degrees
  uint8_t windSpeed;           // knots
  uint8_t windSource;          // 0 none, 1 entered by the pilot, 2 computed
};

// The departure, arrival or approach inserted into a plan. The approach_*
// fields are used by the approach record only; the other two leave them as
// found.
struct ProcedureRecord {
  uint8_t set;                       // 1 when a procedure of this kind is in the plan
  uint8_t type;                      // approach: type code of its legs; 0 in the other two
  char airport[5];                   // ICAO code, 4 characters and a terminator
  char name[12];                     // procedure name, at most 11 characters, terminated
  char runway[4];                    // runway designator, 3 characters and a terminator
  char transition[12];               // transition name or fix ident, at most 11 characters, terminated
  uint16_t id_sum;                   // sum modulo 65536 of the ids of the procedure's entries
  uint16_t approach_frequency;       // ILS frequency in 10 kHz units (10800..11195), 0 none
  char approach_ils_ident[6];        // ILS ident, at most 5 characters, terminated
  float approach_glide_angle;        // degrees, negative (-3.0)
  double approach_runway_lat;        // radians, runway threshold
  double approach_runway_lon;        // radians
  float approach_airport_elevation;  // feet, runway threshold elevation
  float approach_runway_heading;     // radians true, final approach course
  uint8_t approach_runway_found;     // 1 when the threshold entry was found in the plan
  int32_t approach_first_id;         // id of the first approach entry, -1 none
  int32_t approach_runway_id;        // id of the runway threshold entry, -1 none
};

struct tFMS_flight_plan {
  static constexpr int kMaxEntries = 128;
  static constexpr int kReservedBytes = 256;

  uint16_t count;                        // entries in use, 0..128
  tFMS_waypoint entries[kMaxEntries];    // in flying order; entries at and above count are stale
  uint8_t reserved[kReservedBytes];      // zero; copied to and from route files unchanged
  uint8_t changed;                       // set by every edit; cleared at the end of the unit's pass
  ProcedureRecord departure;
  ProcedureRecord arrival;
  ProcedureRecord approach;
};
#pragma pack(pop)

static_assert(sizeof(tFMS_waypoint) == 278);
static_assert(offsetof(tFMS_waypoint, entry_kind) == 0);
static_assert(offsetof(tFMS_waypoint, id) == 1);
static_assert(offsetof(tFMS_waypoint, leg_code) == 5);
static_assert(offsetof(tFMS_waypoint, leg_category) == 8);
static_assert(offsetof(tFMS_waypoint, leg_type) == 9);
static_assert(offsetof(tFMS_waypoint, transition) == 10);
static_assert(offsetof(tFMS_waypoint, fix) == 16);
static_assert(offsetof(tFMS_waypoint, navaid) == 68);
static_assert(offsetof(tFMS_waypoint, arc_centre) == 120);
static_assert(offsetof(tFMS_waypoint, radial) == 172);
static_assert(offsetof(tFMS_waypoint, turn_direction) == 174);
static_assert(offsetof(tFMS_waypoint, distance) == 175);
static_assert(offsetof(tFMS_waypoint, hold_time) == 179);
static_assert(offsetof(tFMS_waypoint, course) == 183);
static_assert(offsetof(tFMS_waypoint, altitude) == 187);
static_assert(offsetof(tFMS_waypoint, altitude_kind) == 189);
static_assert(offsetof(tFMS_waypoint, altitude_is_level) == 190);
static_assert(offsetof(tFMS_waypoint, fly_over) == 191);
static_assert(offsetof(tFMS_waypoint, terminal_id) == 192);
static_assert(offsetof(tFMS_waypoint, leg_row_id) == 194);
static_assert(offsetof(tFMS_waypoint, predictedDistance) == 198);
static_assert(offsetof(tFMS_waypoint, predictedCourse) == 202);
static_assert(offsetof(tFMS_waypoint, predictedTime) == 206);
static_assert(offsetof(tFMS_waypoint, predictedEta) == 210);
static_assert(offsetof(tFMS_waypoint, noLinkAccepted) == 218);
static_assert(offsetof(tFMS_waypoint, endLat) == 241);
static_assert(offsetof(tFMS_waypoint, endLon) == 249);
static_assert(offsetof(tFMS_waypoint, endValid) == 257);
static_assert(offsetof(tFMS_waypoint, missed_approach) == 271);
static_assert(offsetof(tFMS_waypoint, airwayRef) == 272);
static_assert(offsetof(tFMS_waypoint, windDirection) == 274);
static_assert(offsetof(tFMS_waypoint, windSpeed) == 276);
static_assert(offsetof(tFMS_waypoint, windSource) == 277);

static_assert(sizeof(ProcedureRecord) == 82);
static_assert(offsetof(ProcedureRecord, set) == 0);
static_assert(offsetof(ProcedureRecord, type) == 1);
static_assert(offsetof(ProcedureRecord, airport) == 2);
static_assert(offsetof(ProcedureRecord, name) == 7);
static_assert(offsetof(ProcedureRecord, runway) == 19);
static_assert(offsetof(ProcedureRecord, transition) == 23);
static_assert(offsetof(ProcedureRecord, id_sum) == 35);
static_assert(offsetof(ProcedureRecord, approach_frequency) == 37);
static_assert(offsetof(ProcedureRecord, approach_ils_ident) == 39);
static_assert(offsetof(ProcedureRecord, approach_glide_angle) == 45);
static_assert(offsetof(ProcedureRecord, approach_runway_lat) == 49);
static_assert(offsetof(ProcedureRecord, approach_runway_lon) == 57);
static_assert(offsetof(ProcedureRecord, approach_airport_elevation) == 65);
static_assert(offsetof(ProcedureRecord, approach_runway_heading) == 69);
static_assert(offsetof(ProcedureRecord, approach_runway_found) == 73);
static_assert(offsetof(ProcedureRecord, approach_first_id) == 74);
static_assert(offsetof(ProcedureRecord, approach_runway_id) == 78);

static_assert(sizeof(tFMS_flight_plan) == 36089);
static_assert(offsetof(tFMS_flight_plan, count) == 0);
static_assert(offsetof(tFMS_flight_plan, entries) == 2);
static_assert(offsetof(tFMS_flight_plan, reserved) == 35586);
static_assert(offsetof(tFMS_flight_plan, changed) == 35842);
static_assert(offsetof(tFMS_flight_plan, departure) == 35843);
static_assert(offsetof(tFMS_flight_plan, arrival) == 35925);
static_assert(offsetof(tFMS_flight_plan, approach) == 36007);
