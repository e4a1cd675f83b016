#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

// Slot indices of Nav_->NavSources. Slot 0 and 9 are not computed; slots 7
// and 8 carry the two FMS navigation sources.
enum : int {
  NavSystem_NAVSOURCE_NAV1 = 1,
  NavSystem_NAVSOURCE_ADF1 = 2,
  NavSystem_NAVSOURCE_NAV2 = 3,
  NavSystem_NAVSOURCE_ADF2 = 4,
  NavSystem_NAVSOURCE_DME1 = 5,
  NavSystem_NAVSOURCE_DME2 = 6,
  NavSystem_NAVSOURCE_FMS1 = 7,
  NavSystem_NAVSOURCE_FMS2 = 8,
};

// The navsource_type flag of a localizer source, which the autopilot's modes test.
inline constexpr uint16_t kNavSourceLocalizer = 0x0010;

#pragma pack(push, 1)
// One navigation source. Angles in degrees unless marked radians.
struct NavSourceType {
  uint16_t navsource_type;  // kind flags: 0x1 VOR, 0x4 TACAN, 0x8 NDB, 0x10 LOC, 0x20 GS, 0x40 DME,
                            // 0x80 FMS source, 0x100 high-power navaid
  char ident[6];            // at most four characters, zero-terminated
  uint16_t freq;            // NAV/DME in 10 kHz (11410 = 114.10 MHz), ADF in 0.1 kHz
  double freq_value;        // [kHz] for an NDB, else [MHz]
  double loc_course;
  double gs_angle;
  uint8_t bc_avail;
  double station_lat;       // [rad]
  double station_lon;       // [rad]
  double station_elev;      // [ft]
  double gs_lat;            // [rad]
  double gs_lon;            // [rad]
  double gs_elev;           // [ft]
  float dme_lat;            // [rad], 0 without a separate DME position
  float dme_lon;            // [rad]
  float dme_elev;           // [ft]
  double pos_sum;           // station_lat + station_lon of a database localizer
  uint8_t adf_mode;         // bit 0 antenna, bit 1 tone, bit 2 test
  uint8_t signal_valid;
  double bearing;           // magnetic, aircraft to station, 0..360
  double cross_track;       // [NM]
  uint8_t needle_avail;
  double needle;            // -1..+1 full scale
  uint8_t to_from;          // 0 none, 1 TO, 2 FROM
  double selected_course;
  uint8_t pointer_valid;
  double pointer;           // relative bearing of the station
  double pointer_filtered;
  uint8_t dme_valid;
  double dme_distance;      // [NM]
  uint16_t dme_time;        // [min]
  uint8_t dme_hold;
  uint8_t gs_avail;
  uint8_t gs_in_range;
  double gs_needle;         // full scale +-1, limited to +-1.25
  double signal;            // reception factor
  double dme_signal;
  double gs_signal;
  uint8_t found;
  double best_dist;
  uint8_t in_cone;
  uint8_t unused;           // always 0
  uint8_t slot_index;       // 0..9
  uint8_t turn_direction;   // FMS slots: 1 left, 2 right, 0 otherwise
};

// The host's own data of the localizer tuned on one side.
struct ilsVisionDataType {
  uint16_t freq;
  uint8_t loc_flag;
  double loc_course;
  uint8_t loc_valid;
  uint8_t gs_valid;
  uint8_t dme_flags;
  double loc_lat;  // [rad]
  double loc_lon;  // [rad]
  double loc_alt;  // [ft]
  double gs_lat;
  double gs_lon;
  double gs_alt;
  double gs_angle;
  double gs_indicator;
  double dme_lat;
  double dme_lon;
  double dme_alt;
};

struct MarkerBeaconSourceType {
  uint8_t OM_from_FS_flag;
  uint8_t MM_from_FS_flag;
  uint8_t IM_from_FS_flag;
  uint8_t OM_receiving;
  uint8_t MM_receiving;
  uint8_t IM_receiving;
  uint8_t test_counter;  // lamp test sequence 0..72
};

struct RadioAltimeterType {
  uint8_t unused;
  double altitude;            // [ft] shown
  double altitude_prev;       // [ft]
  double vertical_rate;       // [ft/min], positive up
  uint8_t valid;
  uint8_t test_request;
  uint16_t stall_test_counter;
};

struct atcTransponderType {
  uint8_t mode;          // 0 off, 1 standby, 2 on
  uint16_t activeCode;   // four octal digits, one per nibble (0x2116 is 2116)
  uint8_t unused;
  uint8_t mode_request;  // 0 standby, 1 or 2 operate
  uint8_t ident;
};

struct _10Nearest_stations_data_type {
  char ident[5];
  float lat;          // [rad]
  float lon;          // [rad]
  float bearing;      // [rad] true, 0..2pi
  float rel_bearing;  // [rad], not wrapped
  float distance;     // [NM]; the sort measure while in a working list
  int32_t list_index;
  uint8_t valid;
};

// "Nav System data".
struct NavSystemData {
  static constexpr int kSourceCount = 10;

  NavSourceType NavSources[kSourceCount];
  ilsVisionDataType ilsVisionData[2];
  uint16_t ilsVisionHold[2];
  MarkerBeaconSourceType MarkerBeaconSource;
  RadioAltimeterType RadioAltimeters[2];
  atcTransponderType atcTransponders[2];
  uint8_t reserved[8];
  uint16_t navsources_failures[12];  // per slot: bit 0 deviation failed, bit 1 glideslope failed
  _10Nearest_stations_data_type _10Nearest_Navaids[10];
  _10Nearest_stations_data_type _10Nearest_Airports[10];
  uint8_t recompute_all;
  double gs_slant_range;  // [NM]
  double gs_deviation;
  IcpTableHeader header;
};
#pragma pack(pop)

static_assert(sizeof(NavSourceType) == 215);
static_assert(offsetof(NavSourceType, freq) == 8);
static_assert(offsetof(NavSourceType, needle_avail) == 121);
static_assert(offsetof(NavSourceType, needle) == 122);
static_assert(offsetof(NavSourceType, gs_avail) == 168);
static_assert(offsetof(NavSourceType, gs_needle) == 170);
static_assert(offsetof(NavSourceType, slot_index) == 213);
static_assert(sizeof(ilsVisionDataType) == 102);
static_assert(sizeof(MarkerBeaconSourceType) == 7);
static_assert(sizeof(RadioAltimeterType) == 29);
static_assert(sizeof(atcTransponderType) == 6);
static_assert(offsetof(atcTransponderType, mode_request) == 4);
static_assert(sizeof(_10Nearest_stations_data_type) == 30);
static_assert(offsetof(NavSystemData, ilsVisionData) == 2150);
static_assert(offsetof(NavSystemData, MarkerBeaconSource) == 2358);
static_assert(offsetof(NavSystemData, RadioAltimeters) == 2365);
static_assert(offsetof(NavSystemData, atcTransponders) == 2423);
static_assert(offsetof(NavSystemData, navsources_failures) == 2443);
static_assert(offsetof(NavSystemData, _10Nearest_Navaids) == 2467);
static_assert(offsetof(NavSystemData, recompute_all) == 3067);
static_assert(offsetof(NavSystemData, header) == 3084);
static_assert(sizeof(NavSystemData) == 3094);

inline constexpr const char* kNavBlockKey = "Nav System data";
inline constexpr const char* kNavIcpKey = "ICP Nav System";

NavSystemData* GetNavSystemData(CProp* registry);
void ReleaseNavSystemData(CProp* registry);
