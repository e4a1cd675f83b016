#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
// The instructor station's reposition record. Only exchanged, never acted on
// inside the module, so its bytes are kept whole.
struct repositionType {
  uint8_t data[40];
};

// The aircraft's position as the instructor station sees it.
struct fde_position_from_ins_type {
  double latitude_rad;
  double longitude_rad;
  double altitude_m;  // above sea level, from the flight model
  double airdataAltitude;  // captain-side air-data altitude, in the air-data block's unit
  double heading_rad;      // true heading
  double TAS_kt;
};

// "Instructor System data": the mailbox of an instructor station. Most fields
// are written and read only through the variable exchange. The descriptor
// header sits inside the block, before its last four fields.
struct InstructorSystemData {
  double LeftViewAngle;  // eye points of the three views, from the settings
  double LeftViewOffset;
  double RightViewAngle;
  double RightViewOffset;
  uint8_t VisionSwitch;  // view request: 0 left, 1 centre, 2 right; 255 when handled
  repositionType reposition;
  fde_position_from_ins_type current_position_from_fde;
  uint8_t flight_freeze;
  uint8_t Volume;  // master volume step; the sound volume is 25 times it
  int32_t Visibility_feet;
  int32_t CloudLayer1_base;
  int32_t CloudLayer1_top;
  int32_t CloudLayer1_coverage;
  uint8_t unused_139;
  int32_t CloudLayer2_base;
  int32_t CloudLayer2_top;
  int32_t CloudLayer2_coverage;
  int32_t WindDirectionDegrees;
  int32_t WindSpeed;
  uint8_t InstructorWindEnable;  // not 0: the instructor wind replaces the host's
  double vision_eyepoint_offset;
  double vision_eyepoint_angle;
  uint8_t vision_direction;
  uint8_t engineQuickStartRequest;  // cleared by the flight-model bridge once done
  uint8_t unused_179;
  uint8_t MonthOfTheYear;
  double temperature_override_c;
  double SL_temperature_override_c;
  double empty_weight_set;  // pounds; cleared by the flight-model bridge once applied
  IcpTableHeader header;
  uint8_t emptypadding;
  uint8_t HGSVisibilityOverwrite;
  double set_delta_qnh;            // hPa, written by the host interface
  double variationAtAirplane_dgr;  // magnetic variation at the aircraft
};
#pragma pack(pop)

static_assert(sizeof(repositionType) == 40);
static_assert(sizeof(fde_position_from_ins_type) == 48);
static_assert(sizeof(InstructorSystemData) == 233);
static_assert(offsetof(InstructorSystemData, LeftViewOffset) == 8);
static_assert(offsetof(InstructorSystemData, RightViewAngle) == 16);
static_assert(offsetof(InstructorSystemData, RightViewOffset) == 24);
static_assert(offsetof(InstructorSystemData, VisionSwitch) == 32);
static_assert(offsetof(InstructorSystemData, reposition) == 33);
static_assert(offsetof(InstructorSystemData, current_position_from_fde) == 73);
static_assert(offsetof(InstructorSystemData, flight_freeze) == 121);
static_assert(offsetof(InstructorSystemData, Volume) == 122);
static_assert(offsetof(InstructorSystemData, Visibility_feet) == 123);
static_assert(offsetof(InstructorSystemData, CloudLayer1_base) == 127);
static_assert(offsetof(InstructorSystemData, CloudLayer1_top) == 131);
static_assert(offsetof(InstructorSystemData, CloudLayer1_coverage) == 135);
static_assert(offsetof(InstructorSystemData, CloudLayer2_base) == 140);
static_assert(offsetof(InstructorSystemData, CloudLayer2_top) == 144);
static_assert(offsetof(InstructorSystemData, CloudLayer2_coverage) == 148);
static_assert(offsetof(InstructorSystemData, WindDirectionDegrees) == 152);
static_assert(offsetof(InstructorSystemData, WindSpeed) == 156);
static_assert(offsetof(InstructorSystemData, InstructorWindEnable) == 160);
static_assert(offsetof(InstructorSystemData, vision_eyepoint_offset) == 161);
static_assert(offsetof(InstructorSystemData, vision_eyepoint_angle) == 169);
static_assert(offsetof(InstructorSystemData, vision_direction) == 177);
static_assert(offsetof(InstructorSystemData, engineQuickStartRequest) == 178);
static_assert(offsetof(InstructorSystemData, MonthOfTheYear) == 180);
static_assert(offsetof(InstructorSystemData, temperature_override_c) == 181);
static_assert(offsetof(InstructorSystemData, SL_temperature_override_c) == 189);
static_assert(offsetof(InstructorSystemData, empty_weight_set) == 197);
static_assert(offsetof(InstructorSystemData, header) == 205);
static_assert(offsetof(InstructorSystemData, emptypadding) == 215);
static_assert(offsetof(InstructorSystemData, HGSVisibilityOverwrite) == 216);
static_assert(offsetof(InstructorSystemData, set_delta_qnh) == 217);
static_assert(offsetof(InstructorSystemData, variationAtAirplane_dgr) == 225);

inline constexpr const char* kInstructorBlockKey = "Instructor System data";
inline constexpr const char* kInstructorIcpKey = "ICP Instructor System";

InstructorSystemData* GetInstructorSystemData(CProp* registry);
// Frees the block and its table and removes both registry names.
void ReleaseInstructorSystemData(CProp* registry);
