#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"
#include "framework/LookupCurves.h"

class CProp;

#pragma pack(push, 1)
// Raw lever inputs from the host and joysticks, 0..65535.
struct FADEC_engines_type_engine_controls {
  int32_t throttle;  // power lever
  int32_t prop;      // condition lever
};

// Engine sensor values, copied from the flight model's engine parameters
// (oil values from the oil system).
struct FADEC_engines_type_engine_sensors {
  int16_t prop_rpm;  // rounded to the nearest rpm
  double Nh;         // percent; below 4 reads 0
  double NL;         // percent, scaled down at low NH
  double Nh_target;  // percent, the engine model's NH target
  double NL_raw;     // percent, unfiltered
  double oil_temp;   // degrees C
  double oil_press;  // psi
  double FF;         // fuel flow, pounds per hour
  double ITT;        // degrees C
  double engine_base_temp;  // degrees C
  int16_t fuel_quantity;    // tank contents, pounds, truncated
  double prop_trq;          // torque percent, filtered
  double prop_trq_raw;      // torque percent, unfiltered
};

struct FADEC_engines_type_engine_out {
  double fuel_demand;  // 0..16383; the flight model's throttle is this / 16384
  double fuel_on;      // 1.0 fuel on, 0.0 cut off
  double blade_cmd;    // commanded blade angle, radians
  int16_t starter;     // 1 starter engaged
  uint8_t ignition;    // 1 ignition on
  uint8_t temp_band;   // 0..3
};

// Limits the engine display draws.
struct FADEC_engines_type_limit {
  double Nh_limit;      // percent
  double NTOP_limit;    // percent
  double ITT_limit;     // degrees C
  double oil_temp_min;  // degrees C
};

// One engine's FADEC. Timers count engine passes.
struct FADEC_engines_type {
  int32_t number;  // engine index, 0 or 1
  FADEC_engines_type_engine_controls controls;
  double PL_in_dgr;           // power-lever angle: 0 reverse, 20 disc, 35 flight idle, 80 rating, 110 max
  double PL_flight_idle_ref;  // lowest effective lever angle, degrees
  uint8_t CL_in_pos;  // condition lever: 0 FUEL OFF, 1 START/FEATHER, 2 850, 3 900, 4 1020
  uint8_t CL_changed;
  uint8_t CL_prev_pos;
  FADEC_engines_type_engine_sensors sensors;
  FADEC_engines_type_engine_out out;
  uint8_t int_system_mode;   // control mode 0..4
  uint8_t Nh_system_mode;    // fuel governing: 0 NH, 1 propeller speed, 2 torque
  uint8_t prop_system_mode;  // blade governing: 0 blade reference, 1 speed governor
  double trq_bug;            // percent: rating percent, 0 or -1
  int8_t engine_rating_procent;  // rating torque percent; -1 no rating
  uint8_t rating_reduction_step;  // requested RDC TOP reduction
  uint8_t spare_164[2];
  uint8_t engine_rating_mode;  // 0 none, 1 MTOP, 2 MCP, 3 NTOP, 4 RDC TOP, 5 MCL, 6 MCR
  uint8_t engine_rating_mode_override_requested;  // request code 1..7, consumed on the next pass
  uint8_t reduced_Np_landing;
  uint8_t Nh_USP;  // NH under-speed protection active
  uint8_t Np_USP;  // propeller under-speed protection active
  int32_t feather_timer;
  uint8_t bleed_mode;  // 0 bleed off, 1 minimum, 2 normal, 3 maximum
  uint8_t uptrim;
  uint8_t spare_177[16];
  double trq_target;  // percent
  int16_t Np_ref;     // propeller speed reference, rpm
  double blade_ref;   // radians
  uint8_t spare_211[8];
  FADEC_engines_type_limit limits;
  uint8_t FADEC_electrical_power_available;
  uint8_t FADEC_starter_power_available;
  uint32_t FADEC_failure;  // bit 0 fuel shut off, bit 4 FADEC unpowered; others from failure scripts
  int32_t start_timer;
  uint32_t pass_count;     // engine passes since start
  uint16_t prop_rotation;  // 3-D propeller position, 65536 per revolution, wrapping
};

// Panel controls shared by both engines, written by the cockpit.
struct FADEC_controls_type {
  uint8_t ignition1;  // manual ignition switches
  uint8_t ignition2;
  uint8_t start_selector_trigger;  // 1 engine 1, 2 engine 2
  uint8_t start_button_trigger;
  uint8_t global_engine_rating_mode_override_requested;  // request code for both engines
};

struct FADEC_outputs_type {
  uint8_t light_SELECT;  // lamp brightness
  uint8_t light_START;
};

// "FADEC System data": both engines' controls, the lever calibration and the
// control-law curves. The descriptor header sits inside the block, before the
// start and outside-control bytes.
struct FADECSystemData {
  static constexpr int kRatingNames = 9;
  static constexpr int kRatingNameChars = 8;

  FADEC_engines_type FADEC_engines[2];  // engine 1, engine 2
  LookupCurve PL_curve[2];  // raw power-lever input -> lever angle, degrees
  LookupCurve CL_curve[2];  // raw condition-lever input -> lever position 0..4
  LookupCurve spare_curve;  // unused slot, all zero
  LookupCurve trq_target_curve;  // lever angle -> torque target percent
  LookupCurve Np_ref_curve;      // lever position -> propeller speed reference, rpm
  LookupCurve Np_factor_curve;   // propeller speed -> factor; read by nothing
  LookupCurve Nh_limit_curve;    // static air temperature -> NH limit
  LookupCurve ITT_limit_curve;   // static air temperature -> ITT limit
  LookupCurve NTOP_limit_curve;  // static air temperature -> a limit without effect
  uint8_t auto_differential_thrust_on_taxi;
  char rating_names[kRatingNames][kRatingNameChars];  // by engine_rating_mode, zero-padded
  FADEC_controls_type controls;
  FADEC_outputs_type outputs;
  IcpTableHeader header;
  uint8_t start_button;    // latched
  uint8_t start_selector;  // 0 off, 1 engine 1, 2 engine 2
  uint8_t spare_2034;
  uint8_t QTGEngineControl;  // not 0: the levers are driven from outside
};
#pragma pack(pop)

static_assert(sizeof(FADEC_engines_type_engine_sensors) == 92);
static_assert(sizeof(FADEC_engines_type_engine_out) == 28);
static_assert(sizeof(FADEC_engines_type_limit) == 32);
static_assert(sizeof(FADEC_engines_type) == 267);
static_assert(offsetof(FADEC_engines_type, controls.throttle) == 4);
static_assert(offsetof(FADEC_engines_type, controls.prop) == 8);
static_assert(offsetof(FADEC_engines_type, PL_in_dgr) == 12);
static_assert(offsetof(FADEC_engines_type, PL_flight_idle_ref) == 20);
static_assert(offsetof(FADEC_engines_type, CL_in_pos) == 28);
static_assert(offsetof(FADEC_engines_type, CL_changed) == 29);
static_assert(offsetof(FADEC_engines_type, CL_prev_pos) == 30);
static_assert(offsetof(FADEC_engines_type, sensors.prop_rpm) == 31);
static_assert(offsetof(FADEC_engines_type, sensors.Nh) == 33);
static_assert(offsetof(FADEC_engines_type, sensors.NL) == 41);
static_assert(offsetof(FADEC_engines_type, sensors.Nh_target) == 49);
static_assert(offsetof(FADEC_engines_type, sensors.NL_raw) == 57);
static_assert(offsetof(FADEC_engines_type, sensors.oil_temp) == 65);
static_assert(offsetof(FADEC_engines_type, sensors.oil_press) == 73);
static_assert(offsetof(FADEC_engines_type, sensors.FF) == 81);
static_assert(offsetof(FADEC_engines_type, sensors.ITT) == 89);
static_assert(offsetof(FADEC_engines_type, sensors.engine_base_temp) == 97);
static_assert(offsetof(FADEC_engines_type, sensors.fuel_quantity) == 105);
static_assert(offsetof(FADEC_engines_type, sensors.prop_trq) == 107);
static_assert(offsetof(FADEC_engines_type, sensors.prop_trq_raw) == 115);
static_assert(offsetof(FADEC_engines_type, out.fuel_demand) == 123);
static_assert(offsetof(FADEC_engines_type, out.fuel_on) == 131);
static_assert(offsetof(FADEC_engines_type, out.blade_cmd) == 139);
static_assert(offsetof(FADEC_engines_type, out.starter) == 147);
static_assert(offsetof(FADEC_engines_type, out.ignition) == 149);
static_assert(offsetof(FADEC_engines_type, out.temp_band) == 150);
static_assert(offsetof(FADEC_engines_type, int_system_mode) == 151);
static_assert(offsetof(FADEC_engines_type, Nh_system_mode) == 152);
static_assert(offsetof(FADEC_engines_type, prop_system_mode) == 153);
static_assert(offsetof(FADEC_engines_type, trq_bug) == 154);
static_assert(offsetof(FADEC_engines_type, engine_rating_procent) == 162);
static_assert(offsetof(FADEC_engines_type, rating_reduction_step) == 163);
static_assert(offsetof(FADEC_engines_type, engine_rating_mode) == 166);
static_assert(offsetof(FADEC_engines_type, engine_rating_mode_override_requested) == 167);
static_assert(offsetof(FADEC_engines_type, reduced_Np_landing) == 168);
static_assert(offsetof(FADEC_engines_type, Nh_USP) == 169);
static_assert(offsetof(FADEC_engines_type, Np_USP) == 170);
static_assert(offsetof(FADEC_engines_type, feather_timer) == 171);
static_assert(offsetof(FADEC_engines_type, bleed_mode) == 175);
static_assert(offsetof(FADEC_engines_type, uptrim) == 176);
static_assert(offsetof(FADEC_engines_type, trq_target) == 193);
static_assert(offsetof(FADEC_engines_type, Np_ref) == 201);
static_assert(offsetof(FADEC_engines_type, blade_ref) == 203);
static_assert(offsetof(FADEC_engines_type, limits.Nh_limit) == 219);
static_assert(offsetof(FADEC_engines_type, limits.NTOP_limit) == 227);
static_assert(offsetof(FADEC_engines_type, limits.ITT_limit) == 235);
static_assert(offsetof(FADEC_engines_type, limits.oil_temp_min) == 243);
static_assert(offsetof(FADEC_engines_type, FADEC_electrical_power_available) == 251);
static_assert(offsetof(FADEC_engines_type, FADEC_starter_power_available) == 252);
static_assert(offsetof(FADEC_engines_type, FADEC_failure) == 253);
static_assert(offsetof(FADEC_engines_type, start_timer) == 257);
static_assert(offsetof(FADEC_engines_type, pass_count) == 261);
static_assert(offsetof(FADEC_engines_type, prop_rotation) == 265);

static_assert(sizeof(FADECSystemData) == 2036);
static_assert(offsetof(FADECSystemData, FADEC_engines[1]) == 267);
static_assert(offsetof(FADECSystemData, PL_curve[0]) == 534);
static_assert(offsetof(FADECSystemData, PL_curve[1]) == 662);
static_assert(offsetof(FADECSystemData, CL_curve[0]) == 790);
static_assert(offsetof(FADECSystemData, CL_curve[1]) == 918);
static_assert(offsetof(FADECSystemData, spare_curve) == 1046);
static_assert(offsetof(FADECSystemData, trq_target_curve) == 1174);
static_assert(offsetof(FADECSystemData, Np_ref_curve) == 1302);
static_assert(offsetof(FADECSystemData, Np_factor_curve) == 1430);
static_assert(offsetof(FADECSystemData, Nh_limit_curve) == 1558);
static_assert(offsetof(FADECSystemData, ITT_limit_curve) == 1686);
static_assert(offsetof(FADECSystemData, NTOP_limit_curve) == 1814);
static_assert(offsetof(FADECSystemData, auto_differential_thrust_on_taxi) == 1942);
static_assert(offsetof(FADECSystemData, rating_names) == 1943);
static_assert(offsetof(FADECSystemData, controls.ignition1) == 2015);
static_assert(offsetof(FADECSystemData, controls.ignition2) == 2016);
static_assert(offsetof(FADECSystemData, controls.start_selector_trigger) == 2017);
static_assert(offsetof(FADECSystemData, controls.start_button_trigger) == 2018);
static_assert(offsetof(FADECSystemData, controls.global_engine_rating_mode_override_requested) == 2019);
static_assert(offsetof(FADECSystemData, outputs.light_SELECT) == 2020);
static_assert(offsetof(FADECSystemData, outputs.light_START) == 2021);
static_assert(offsetof(FADECSystemData, header) == 2022);
static_assert(offsetof(FADECSystemData, start_button) == 2032);
static_assert(offsetof(FADECSystemData, start_selector) == 2033);
static_assert(offsetof(FADECSystemData, QTGEngineControl) == 2035);

inline constexpr const char* kFADECBlockKey = "FADEC System data";
inline constexpr const char* kFADECIcpKey = "ICP FADEC System";

FADECSystemData* GetFADECSystemData(CProp* registry);
// Frees the block and its table and removes both registry names.
void ReleaseFADECSystemData(CProp* registry);
