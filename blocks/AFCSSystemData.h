#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
// Angles in degrees, pitch positive nose down, bank positive left wing down;
// vertical speeds ft/min positive up; altitudes ft; airspeeds kt.
struct AFCSOutputsType {
  uint8_t AP_engaged;  // 0 off, else sides: bit 0 left, bit 1 right
  uint8_t YD_engaged;  // 0 off, 3 on
  uint8_t HSISEL_side_indicator;  // 1 left, 2 right, 3 both
  uint8_t AP_engaged_left_lt;  // lamps: 0 off, else the advisory brightness
  uint8_t AP_engaged_right_lt;
  uint8_t YD_engaged_left_lt;
  uint8_t YD_engaged_right_lt;
  uint8_t HSI_left_lt;
  uint8_t HSI_right_lt;
  uint8_t AP_diseng_indicator;
  uint8_t AP_diseng_warning;
  uint8_t dual_coupled;
  uint8_t TCS_active;
  double pitch_servo_cmd;  // -0.15..0.15
  double roll_servo_cmd;   // -1..1 scaled
  double yaw_damper_cmd;   // -0.2..0.2
  uint8_t FGMMaster;       // 0 FGM 1, 1 FGM 2
  uint8_t AP_inhibit;
  uint8_t YD_inhibit;
  double pitch_trim_cmd;
  uint8_t GA_pressed;  // cleared by the FMS leg sequencing
  uint8_t BC_source;   // slot of the back-course navigation source, 0 none
};

struct AFCSInputsType {
  uint8_t mode_button;  // code of the panel button held, 0 none
  uint8_t GA_button;
  uint8_t AP_disengage;
  uint8_t TCS_button;
  int32_t selected_altitude;  // ft
  int32_t pitch_wheel_delta;  // steps since the last pass, positive nose down
};

// One flight guidance module.
struct FGMType {
  double FD_lat_cmd;   // -1..1, 20 = bar out of view
  double FD_vert_cmd;  // -1..1, 20 = bar out of view
  double bank_cmd;
  double pitch_cmd;
  uint8_t valid;
  uint8_t failed;
  uint8_t index;  // 0 FGM 1, 1 FGM 2
  uint8_t side;   // 0 left, 1 right
  uint8_t current_lat_mode;
  uint8_t prev_lat_mode;
  uint8_t last_lat_mode;
  uint8_t lat_mode_highlight;
  uint8_t lat_submode;
  uint8_t over_station;
  uint8_t lat_capture;
  uint8_t prev_lat_capture;
  uint8_t lat_armed;
  uint8_t lat_armed_submode;
  uint8_t current_vert_mode;
  uint8_t prev_vert_mode;
  uint8_t vnav_submode;
  uint8_t vert_capture;
  uint8_t prev_vert_capture;
  uint8_t last_vert_mode;
  uint8_t vert_mode_highlight;
  uint8_t vert_armed;  // 0 none, 1 glideslope, 2 VNAV
  uint8_t spare;
  uint8_t ALTSEL_armed;
  int32_t alt_to_maintain;
  int32_t ias_to_maintain;
  uint8_t lat_cmd_kind;   // 0 none, 1 bank, 2 heading
  uint8_t vert_cmd_kind;  // 0 none, 1 pitch, 2 vertical speed
  double current_latcmd_bank_dgr;
  double hdg_target;
  double turn_direction;  // 0 shortest, 1 left, 2 right
  double current_vertcmd_pitch_dgr;
  int32_t current_vertcmd_vspeed;
  uint16_t wings_level_timer;
  double prev_turn_rate;
  uint8_t pitch_limit;
  uint8_t bank_limit;
};

// "AFCS System data". Members follow the descriptor header.
struct AFCSSystemData {
  AFCSOutputsType outputs;
  AFCSInputsType inputs;
  uint16_t failure;  // bit 0 AP FAIL, bit 1 AP/YD FAIL; set from outside
  uint8_t initialised;
  uint8_t spare;
  FGMType FGM[2];
  uint8_t autopitchDisconnect;
  uint8_t pitchChannelFSIDisconnect;
  uint8_t rollChannelFSIDisconnect;
  uint8_t QTG_AP_limits_force_OFF;
  uint8_t QTG_YD_force_OFF;
  uint8_t host_sync;
  IcpTableHeader header;
  uint32_t owner;  // handle of the CAFCSSystem object, 0 when none
  uint8_t situation_load_pending;
  float sc_pitchwheel_data;
  uint8_t sc_pitchwheel_mode;
  float sc_FD_vert_data;
  float sc_FD_lat_data;
};
#pragma pack(pop)

static_assert(sizeof(AFCSOutputsType) == 50);
static_assert(offsetof(AFCSOutputsType, AP_engaged_left_lt) == 3);
static_assert(offsetof(AFCSOutputsType, HSI_right_lt) == 8);
static_assert(offsetof(AFCSOutputsType, AP_diseng_indicator) == 9);
static_assert(offsetof(AFCSOutputsType, FGMMaster) == 37);
static_assert(sizeof(AFCSInputsType) == 12);
static_assert(sizeof(FGMType) == 114);
static_assert(offsetof(FGMType, failed) == 33);
static_assert(offsetof(FGMType, current_lat_mode) == 36);
static_assert(offsetof(FGMType, current_vert_mode) == 46);
static_assert(offsetof(FGMType, ALTSEL_armed) == 55);
static_assert(offsetof(FGMType, ias_to_maintain) == 60);
static_assert(offsetof(FGMType, current_latcmd_bank_dgr) == 66);
static_assert(offsetof(FGMType, current_vertcmd_pitch_dgr) == 90);
static_assert(offsetof(FGMType, current_vertcmd_vspeed) == 98);
static_assert(sizeof(AFCSSystemData) == 328);
static_assert(offsetof(AFCSSystemData, inputs) == 50);
static_assert(offsetof(AFCSSystemData, inputs.GA_button) == 51);
static_assert(offsetof(AFCSSystemData, inputs.AP_disengage) == 52);
static_assert(offsetof(AFCSSystemData, inputs.TCS_button) == 53);
static_assert(offsetof(AFCSSystemData, failure) == 62);
static_assert(offsetof(AFCSSystemData, FGM[0]) == 66);
static_assert(offsetof(AFCSSystemData, FGM[1]) == 180);
static_assert(offsetof(AFCSSystemData, autopitchDisconnect) == 294);
static_assert(offsetof(AFCSSystemData, pitchChannelFSIDisconnect) == 295);
static_assert(offsetof(AFCSSystemData, rollChannelFSIDisconnect) == 296);
static_assert(offsetof(AFCSSystemData, QTG_AP_limits_force_OFF) == 297);
static_assert(offsetof(AFCSSystemData, QTG_YD_force_OFF) == 298);
static_assert(offsetof(AFCSSystemData, header) == 300);
static_assert(offsetof(AFCSSystemData, sc_pitchwheel_data) == 315);
static_assert(offsetof(AFCSSystemData, sc_FD_vert_data) == 320);
static_assert(offsetof(AFCSSystemData, sc_FD_lat_data) == 324);

inline constexpr const char* kAFCSBlockKey = "AFCS System data";
inline constexpr const char* kAFCSIcpKey = "ICP AFCS System";

AFCSSystemData* GetAFCSSystemData(CProp* registry);
// Teardown by the owner: frees the table and the block, removes both names.
void ReleaseAFCSSystemData(CProp* registry);
