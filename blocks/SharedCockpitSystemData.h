#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
// The master seat's flight-model state, little-endian.
struct StateSystemSCPositionType {
  double latitude_rad;
  double longitude_rad;
  double altitude_ft;       // above sea level
  float pitch_rad;          // host sense (minus theta)
  float bank_rad;           // host sense (minus phi)
  float heading_rad;        // true
  float u_fps;              // body velocities
  float v_fps;
  float w_fps;
  float quaternion[4];      // the flight model's component order, scalar first
  uint16_t checksum;        // IcpChecksum of bytes 0..63
};

struct StateSystemSCSecondaryType {
  float body_accel_x_fps2;   // longitudinal body acceleration
  float pilot_accel_y_fps2;  // lateral pilot acceleration
  float pilot_accel_z_fps2;  // vertical pilot acceleration
  uint8_t reserved[12];
  float pitch_trim;
};

// Breaker change message.
struct SCCBDataType {
  uint8_t flags;      // bits 0-3 closed; 0x10 Avionics, 0x20 LeftDC, 0x40 RightDC, 0x80 AC grids
  uint16_t sequence;  // a new number per message
  uint8_t column;
  uint8_t row;
};

// Flight-control values of the master seat.
struct StateSystemSCFCSMasterType {
  float elevator;
  float aileron;
  float rudder;
  float brake_left;
  float brake_right;
  float tiller;
};

struct StateSystemSCFCSSlaveType {
  float brake_left;
  float brake_right;
};

struct StateSystemMasterPowerType {
  float power_lever_angle[2];  // engines 1 and 2
  int8_t rating_percent[2];    // engines 1 and 2
};

// Environment of the master seat, which a slave seat takes over in place of
// its own host's values.
struct StateSystemSCFCSMasterEnvironmentType {
  float ambient_temperature;  // host "AMBIENT TEMPERATURE", Celsius
  uint8_t icing_level;        // weather icing level of the own observation
  uint8_t rain_level;
  uint8_t snow_level;
  uint8_t turbulence_level;   // 0..255
  uint8_t simulation_rate;    // the master's simulation-rate multiplier, low 8 bits
  uint8_t reserved9[3];
  float sea_level_pressure_hpa;
  uint8_t reserved16[3];
  uint8_t ambient_icing;  // 0..255
  uint8_t reserved20[2];
};

// One CDU's shared-cockpit key queue; entry 0 is the newest.
struct fmsQueueDataType {
  uint8_t page_codes[8];   // page_id x 3 + (sub_page mod 3) of the sender
  uint8_t keys[8];         // key codes
  uint16_t signatures[8];  // random tag of each key
  uint16_t sequence;       // advanced by every send
};

// "SharedCockpit System data": the mailbox of the shared-cockpit link.
struct SharedCockpitSystemData {
  uint8_t otherSideFCSStatusTransmit;  // flight-control role request to the other seat
  uint8_t otherSideENGStatusTransmit;  // engine role request to the other seat
  uint8_t FCSStatus;                   // this seat's flight-control role: 'M', 'S' or 0
  uint8_t ENGStatus;                   // this seat's engine role, same values
  uint8_t connected;                   // 1 while a peer link is up
  uint8_t linkQuality;                 // 0..5
  StateSystemSCPositionType SCPosition;
  uint16_t SCPositionhash_;
  StateSystemSCSecondaryType SCSecondary;
  SCCBDataType SCCBdata;
  StateSystemSCFCSMasterType SCFCS;
  StateSystemSCFCSSlaveType SCSlave;
  StateSystemMasterPowerType SCPower;
  StateSystemSCFCSMasterEnvironmentType masterEnv;
  uint8_t doorStatus;
  uint8_t xml_vars_data[23];
  fmsQueueDataType fmsQueue[2];
  uint32_t FCSmasterQualityTimeStamp;
  uint32_t FCSmasterQualityTimeStampReturn;
  uint32_t FCSslaveQualityTimeStamp;
  uint32_t FCSslaveQualityTimeStampReturn;
  uint8_t broadcastNotAllowed;  // while set this seat does not send
  IcpTableHeader header;
};
#pragma pack(pop)

static_assert(sizeof(StateSystemSCPositionType) == 66);
static_assert(offsetof(StateSystemSCPositionType, checksum) == 64);
static_assert(sizeof(StateSystemSCSecondaryType) == 28);
static_assert(offsetof(StateSystemSCSecondaryType, pitch_trim) == 24);
static_assert(sizeof(SCCBDataType) == 5);
static_assert(sizeof(StateSystemSCFCSMasterType) == 24);
static_assert(sizeof(StateSystemSCFCSSlaveType) == 8);
static_assert(sizeof(StateSystemMasterPowerType) == 10);
static_assert(offsetof(StateSystemMasterPowerType, rating_percent) == 8);
static_assert(sizeof(StateSystemSCFCSMasterEnvironmentType) == 22);
static_assert(offsetof(StateSystemSCFCSMasterEnvironmentType, simulation_rate) == 8);
static_assert(offsetof(StateSystemSCFCSMasterEnvironmentType, sea_level_pressure_hpa) == 12);
static_assert(offsetof(StateSystemSCFCSMasterEnvironmentType, ambient_icing) == 19);
static_assert(sizeof(fmsQueueDataType) == 34);
static_assert(offsetof(fmsQueueDataType, signatures) == 16);
static_assert(offsetof(fmsQueueDataType, sequence) == 32);
static_assert(offsetof(SharedCockpitSystemData, FCSStatus) == 2);
static_assert(offsetof(SharedCockpitSystemData, connected) == 4);
static_assert(offsetof(SharedCockpitSystemData, SCPosition) == 6);
static_assert(offsetof(SharedCockpitSystemData, SCPositionhash_) == 72);
static_assert(offsetof(SharedCockpitSystemData, SCSecondary) == 74);
static_assert(offsetof(SharedCockpitSystemData, SCCBdata) == 102);
static_assert(offsetof(SharedCockpitSystemData, SCFCS) == 107);
static_assert(offsetof(SharedCockpitSystemData, SCSlave) == 131);
static_assert(offsetof(SharedCockpitSystemData, SCPower) == 139);
static_assert(offsetof(SharedCockpitSystemData, masterEnv) == 149);
static_assert(offsetof(SharedCockpitSystemData, doorStatus) == 171);
static_assert(offsetof(SharedCockpitSystemData, xml_vars_data) == 172);
static_assert(offsetof(SharedCockpitSystemData, fmsQueue) == 195);
static_assert(offsetof(SharedCockpitSystemData, FCSmasterQualityTimeStamp) == 263);
static_assert(offsetof(SharedCockpitSystemData, FCSmasterQualityTimeStampReturn) == 267);
static_assert(offsetof(SharedCockpitSystemData, FCSslaveQualityTimeStamp) == 271);
static_assert(offsetof(SharedCockpitSystemData, FCSslaveQualityTimeStampReturn) == 275);
static_assert(offsetof(SharedCockpitSystemData, broadcastNotAllowed) == 279);
static_assert(offsetof(SharedCockpitSystemData, header) == 280);
static_assert(sizeof(SharedCockpitSystemData) == 290);

inline constexpr const char* kSharedCockpitBlockKey = "SharedCockpit System data";
inline constexpr const char* kSharedCockpitIcpKey = "ICP SharedCockpit System";

SharedCockpitSystemData* GetSharedCockpitSystemData(CProp* registry);
void ReleaseSharedCockpitSystemData(CProp* registry);
