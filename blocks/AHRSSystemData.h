#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
struct AHRSControlsType {
  uint8_t DGSlewLeft_Switch_pressed;
  uint8_t DGSlewRight_Switch_pressed;
  uint8_t DGSwitchPressed;     // momentary: toggles DG_mode
  uint8_t AlignSwitchPressed;  // momentary: restarts the alignment
};

// What a unit takes from the flight model. Angles rad, rates rad/s.
struct AHRSSensorsType {
  double pitch;
  double bank;
  double trueHeading;
  double speed_Roll;
  double speed_Pitch;
  double speed_Yaw;
  double aux[3];  // three further flight-model values passed through
  double accelX;  // accelerations at the pilot's seat
  double accelY;
  double accelZ;
  double lastMagHeading;  // rad
  double altitude;        // ft
};

struct AHRSOutputsType {
  double Pitch_rad;
  double Bank_rad;
  double THDG_rad;
  double speed_Roll;
  double speed_Pitch;
  double speed_Yaw;
  double aux[3];
  double accel_Long;
  double accel_Lat;
  double accel_Vert;
  double vSpeed;  // filtered, ft/min
  uint8_t att_Valid;
  uint8_t hdg_Valid;
  uint8_t vSpeed_Valid;
  uint8_t DGIndicator;  // annunciator brightness, 0 dark
  uint8_t alignIndicator;
  uint8_t slaveIndicator;
  uint8_t basicIndicator;
  double MHDG_rad;
};

// One attitude and heading reference unit. Counts are in AHRS passes.
struct AHRSUnitType {
  AHRSControlsType controls;
  AHRSSensorsType sensors;
  AHRSOutputsType outputs;
  int8_t headingStep;  // 1/63 degree
  int32_t powerOnTestProgress;
  int32_t OperationalTestProgress;
  int32_t alignmentMode;  // alignment countdown
  uint8_t powerHoldup;
  uint8_t DG_mode;
  uint8_t SLAVE_mode;
  uint8_t BASIC_mode;
  uint8_t ext_failed;
  uint8_t ext_flux_valve_fail;
  double altitudeOut;  // ft
  double DGOffset;     // rad
  uint8_t sideIndex;   // 0 in AHRS[0], 1 in AHRS[1]
};

// "AHRS System data". The descriptor header stands before the last member.
struct AHRSSystemData {
  AHRSUnitType AHRS[2];
  IcpTableHeader header;
  double AHRS_mag_input_from_FS_rad;  // flight model's magnetic heading as last stored by either unit
};
#pragma pack(pop)

static_assert(sizeof(AHRSSensorsType) == 112);
static_assert(sizeof(AHRSUnitType) == 271);
static_assert(offsetof(AHRSUnitType, controls.AlignSwitchPressed) == 3);
static_assert(offsetof(AHRSUnitType, sensors) == 4);
static_assert(offsetof(AHRSUnitType, sensors.speed_Roll) == 28);
static_assert(offsetof(AHRSUnitType, sensors.speed_Pitch) == 36);
static_assert(offsetof(AHRSUnitType, sensors.speed_Yaw) == 44);
static_assert(offsetof(AHRSUnitType, outputs.Pitch_rad) == 116);
static_assert(offsetof(AHRSUnitType, outputs.Bank_rad) == 124);
static_assert(offsetof(AHRSUnitType, outputs.THDG_rad) == 132);
static_assert(offsetof(AHRSUnitType, outputs.accel_Long) == 188);
static_assert(offsetof(AHRSUnitType, outputs.accel_Lat) == 196);
static_assert(offsetof(AHRSUnitType, outputs.accel_Vert) == 204);
static_assert(offsetof(AHRSUnitType, outputs.vSpeed) == 212);
static_assert(offsetof(AHRSUnitType, outputs.att_Valid) == 220);
static_assert(offsetof(AHRSUnitType, outputs.hdg_Valid) == 221);
static_assert(offsetof(AHRSUnitType, outputs.vSpeed_Valid) == 222);
static_assert(offsetof(AHRSUnitType, outputs.alignIndicator) == 224);
static_assert(offsetof(AHRSUnitType, outputs.slaveIndicator) == 225);
static_assert(offsetof(AHRSUnitType, outputs.basicIndicator) == 226);
static_assert(offsetof(AHRSUnitType, outputs.MHDG_rad) == 227);
static_assert(offsetof(AHRSUnitType, powerOnTestProgress) == 236);
static_assert(offsetof(AHRSUnitType, OperationalTestProgress) == 240);
static_assert(offsetof(AHRSUnitType, alignmentMode) == 244);
static_assert(offsetof(AHRSUnitType, DG_mode) == 249);
static_assert(offsetof(AHRSUnitType, SLAVE_mode) == 250);
static_assert(offsetof(AHRSUnitType, BASIC_mode) == 251);
static_assert(offsetof(AHRSUnitType, ext_failed) == 252);
static_assert(offsetof(AHRSUnitType, ext_flux_valve_fail) == 253);
static_assert(offsetof(AHRSUnitType, sideIndex) == 270);
static_assert(sizeof(AHRSSystemData) == 560);
static_assert(offsetof(AHRSSystemData, AHRS[1]) == 271);
static_assert(offsetof(AHRSSystemData, header) == 542);
static_assert(offsetof(AHRSSystemData, AHRS_mag_input_from_FS_rad) == 552);

inline constexpr const char* kAHRSBlockKey = "AHRS System data";
inline constexpr const char* kAHRSIcpKey = "ICP AHRS System";

AHRSSystemData* GetAHRSSystemData(CProp* registry);
// Teardown by the owner: frees the table and the block, removes both names.
void ReleaseAHRSSystemData(CProp* registry);
