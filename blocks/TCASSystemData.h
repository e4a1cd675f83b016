#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
// One aircraft of the traffic table.
struct TCASTrafficRecord {
  float lat;  // rad
  float lon;  // rad, east positive
  float alt;  // ft above sea level
  uint32_t id;  // host object id; 0xFF000000 + k for training intruder k
  float heading;  // true, rad
  int16_t gs;     // kt
  int16_t vs;     // ft/min
  uint8_t threat;  // 0 other, 1 proximate, 2 TA, 3 RA
};

// The one-aircraft mailbox from the host connector. The connector writes the
// sample and then sets ready; TCAS takes it and clears ready.
struct TCASTrafficSample {
  float lat;  // rad
  float lon;  // rad, east positive
  float alt;  // ft above sea level
  float heading;  // true, rad
  int16_t gs;     // kt, truncated
  int16_t vs;     // ft/s as the host delivers it, truncated
  uint32_t id;    // host object id
  uint8_t ready;  // 1 a sample waits, 0 the mailbox is free
};

// One synthetic training intruder, mirrored by the host connector.
struct TCASTrainingTrafficRecord {
  uint16_t alt;   // ft, clamped to 0..65535
  float lat;      // rad
  float lon;      // rad
  float heading;  // true, rad
  int16_t vs;     // ft/min
  int16_t gs10;   // tenths of a knot
  uint32_t id;    // 0xFF000000 + slot; 0 slot empty
};
// The host connector's name for the same record.
using TCASTrainingTarget = TCASTrainingTrafficRecord;

// One traffic symbol of the display list.
struct TCASAircraftForNDType {
  uint16_t bearing;  // true bearing to the intruder, 65536 = 360 degrees
  uint16_t range;    // hundredths of a NM
  int8_t altitude;   // hundreds of feet, relative (or absolute, low 8 bits)
  uint8_t status;    // bits 0-1 threat level, 4 climbing, 8 descending
};

// "TCAS System data": the host traffic list and mailbox, the traffic table,
// the display list and the mode and advisory bytes.
struct TCASSystemData {
  static constexpr int kVisionPlanes = 30;
  static constexpr int kTrainingIntruders = 3;
  static constexpr int kDisplayList = 30;
  static constexpr int kTraffic = 30;

  float tcasVisionPlaneIndex_DistSq[kVisionPlanes];  // rad^2, written by the host connector
  uint32_t tcasVisionPlaneIndex[kVisionPlanes];      // host object ids
  uint8_t tcasVisionPlaneCount;                      // at most 27
  uint8_t spare;
  TCASTrainingTrafficRecord tcasTrainingAC[kTrainingIntruders];
  TCASTrafficSample tcasSample;
  TCASAircraftForNDType tcasACForND[kDisplayList];
  uint8_t tcasACForNDCount;
  TCASTrafficRecord tcasTraffic[kTraffic];
  uint8_t tcasTrafficCount;
  uint8_t tcasVSColors[20];  // 0 none, 1 green, 2 red; band i 500 i - 5000 .. 500 i - 4500 ft/min
  uint8_t TCAS_abs_altitude;
  uint8_t TCAS_altitude_window;  // 0 NORM, 1 ABOVE, 2 BELOW
  uint8_t TCAS_mode;             // 0 standby, 1 TA ONLY, 2 TA/RA
  uint8_t TCAS_test_active;      // self-test countdown in advisory cycles
  uint8_t TCAS_powered;
  uint8_t TCASScenarioInput;  // training scenario 1..7, 0 none
  uint8_t TCAS_inhibit_flags;  // 1 increase-climb, 2 RA (on ground), 4 climb
  uint8_t TCAS_advisory_state;  // 0 none, 1 TA, 2 RA
  uint8_t TCAS_aural_code;      // 1..16; the sound system plays it and writes 0
  uint8_t TCAS_fail;
  IcpTableHeader header;
};
#pragma pack(pop)

static_assert(sizeof(TCASTrafficRecord) == 25);
static_assert(sizeof(TCASTrafficSample) == 25);
static_assert(sizeof(TCASTrainingTrafficRecord) == 22);
static_assert(sizeof(TCASAircraftForNDType) == 6);
static_assert(sizeof(TCASSystemData) == 1305);
static_assert(offsetof(TCASSystemData, tcasVisionPlaneIndex) == 120);
static_assert(offsetof(TCASSystemData, tcasVisionPlaneCount) == 240);
static_assert(offsetof(TCASSystemData, tcasACForND) == 333);
static_assert(offsetof(TCASSystemData, tcasACForND[15]) == 423);
static_assert(offsetof(TCASSystemData, tcasACForNDCount) == 513);
static_assert(offsetof(TCASSystemData, tcasVSColors) == 1265);
static_assert(offsetof(TCASSystemData, TCAS_mode) == 1287);
static_assert(offsetof(TCASSystemData, TCAS_test_active) == 1288);
static_assert(offsetof(TCASSystemData, TCASScenarioInput) == 1290);
static_assert(offsetof(TCASSystemData, header) == 1295);

inline constexpr const char* kTCASBlockKey = "TCAS System data";
inline constexpr const char* kTCASIcpKey = "ICP TCAS System";

TCASSystemData* GetTCASSystemData(CProp* registry);
// Teardown by the owner: frees the table and the block, removes both names.
void ReleaseTCASSystemData(CProp* registry);
