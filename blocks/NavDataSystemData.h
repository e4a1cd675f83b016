#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/HandleTable.h"
#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
// The facility tables loaded from the navigation database. Angles in radians.
struct NavDataAirportType {
  char icao[5];           // up to 4 characters, zero-padded
  float latitude;
  float longitude;
  uint16_t elevation_ft;  // low 16 bits
};

struct NavDataNavaidType {
  char ident[6];          // up to 5 characters, zero-padded
  float latitude;
  float longitude;
  uint16_t elevation_ft;  // low 16 bits
  uint16_t frequency;
  uint16_t kind_flags;    // 0x1 VOR, 0x4 TACAN, 0x8 NDB, 0x40 DME, 0x100 class H/B, 0x200 class L, 0x400 other
};

struct NavDataRunwayType {
  char designator[4];     // up to 3 characters, zero-padded
  float heading;          // as stored
  uint16_t column5;       // the row's fifth column
  float latitude;
  float longitude;
  uint16_t airport_index;
};

struct NavDataIlsType {
  char ident[6];          // up to 5 characters, zero-padded
  double latitude;
  double longitude;
  float offsets[4];       // second and third positions less the localizer's: lat2, lon2, lat3, lon3
  uint16_t elevation_ft;  // low 16 bits
  float course;           // [deg] as stored
  uint16_t glideslope;    // x 100
  uint16_t frequency;
  uint8_t flags;
  int32_t runway_index;   // -1 when no runway has the ILS
};

// "Nav Data System data": the facility tables (held as 32-bit handles so the
// block keeps its layout) and the in-range lists the receivers work from.
struct NavDataSystemData {
  static constexpr int kInRangeSlots = 1024;

  uint32_t Airports;  // handle of the NavDataAirportType array
  uint32_t AirportsCount;
  uint32_t Navaids;   // handle of the NavDataNavaidType array
  uint32_t NavaidsCount;
  uint32_t Runways;   // handle of the NavDataRunwayType array
  uint32_t RunwaysCount;
  uint32_t ILSes;     // handle of the NavDataIlsType array
  uint32_t ILSesCount;
  int32_t InRange_navaids[kInRangeSlots];  // indices into the navaid array
  float InRange_navaids_dist[kInRangeSlots];  // |dlat| + |dlon| [rad]
  uint32_t InRange_navaids_count;             // at most 1023
  int32_t InRange_ils[kInRangeSlots];
  float InRange_ils_dist[kInRangeSlots];
  uint32_t InRange_ils_count;
  uint8_t InRange_data_stable;  // readers skip the lists while 0
  uint8_t NavDB_ready;          // database opened with a recent enough version
  char NavDB_text3[8];
  char NavDB_text1[8];
  uint16_t NavDB_version;
  IcpTableHeader header;
};
#pragma pack(pop)

using NavDataAirportHandles = HandleTable<NavDataAirportType>;
using NavDataNavaidHandles = HandleTable<NavDataNavaidType>;
using NavDataRunwayHandles = HandleTable<NavDataRunwayType>;
using NavDataIlsHandles = HandleTable<NavDataIlsType>;

static_assert(sizeof(NavDataAirportType) == 15);
static_assert(sizeof(NavDataNavaidType) == 20);
static_assert(sizeof(NavDataRunwayType) == 20);
static_assert(sizeof(NavDataIlsType) == 53);
static_assert(offsetof(NavDataSystemData, InRange_navaids) == 32);
static_assert(offsetof(NavDataSystemData, InRange_ils_count) == 16420);
static_assert(offsetof(NavDataSystemData, InRange_data_stable) == 16424);
static_assert(offsetof(NavDataSystemData, NavDB_version) == 16442);
static_assert(offsetof(NavDataSystemData, header) == 16444);
static_assert(sizeof(NavDataSystemData) == 16454);

inline constexpr const char* kNavDataBlockKey = "Nav Data System data";
inline constexpr const char* kNavDataIcpKey = "ICP Nav Data System";

NavDataSystemData* GetNavDataSystemData(CProp* registry);
// Frees the block and its table and removes both registry names. The facility
// arrays belong to the navigation database system, which frees them first.
void ReleaseNavDataSystemData(CProp* registry);
