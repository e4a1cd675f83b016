/*
 * Lays out the shared ice-protection block byte by byte: one ambient input, the switches, then
 * lamps, gauges and levels, and last the table header. Packing removes the padding, and the
 * static_asserts pin the resulting offsets, so a member added, dropped or resized stops the build
 * instead of silently shifting data under readers that use fixed offsets. The two keys name the
 * block and its header in the registry, and the two functions at the end fetch or create the block
 * and release it.
 */
#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
struct AntiiceFailuresType {
  uint8_t in_ice_condition;  // own ambient icing input 0..255
};

// Ice-protection switches; click handlers write them.
struct AntiiceControlsType {
  uint8_t L_PitotHeat_SW;
  uint8_t R_PitotHeat_SW;
  uint8_t airframe_mode_select_sw;    // 0 off, 1 long cycle, 2 short cycle, 3 manual
  uint8_t airframe_manual_select_sw;  // manual boot selector
  uint8_t prop_timer_sw;              // 0 off, 1 timed by outside temperature, 2 one-shot
  uint8_t engine_intake_sw_1;
  uint8_t engine_intake_sw_2;
  uint8_t boot_air_sw;  // boot air crossfeed, read by the air network
  uint8_t stby_pitot_static_sw;
  uint8_t Windshield_heat_sw;  // 0 off; 1 and 2 heat at different rates
  uint8_t Wiper_sw;            // 1 = off
  uint8_t alt_Wiper_sw;
  uint8_t plt_side_wdo_ht_sw;
  // Computed rather than clicked, although they sit among the switches: a value written from
  // elsewhere lasts only until the next heater step.
  uint8_t AoaHeatSwitchLeft;  // angle-of-attack vane heat, set by every heater step
  uint8_t AoaHeatSwitchRight;
  uint8_t plt_wdo_demist_lever;
};

// Lamps, gauges and the icing and mist levels. Icing levels run 0..63.75.
struct AntiiceOutputsType {
  uint8_t boot_inflation_L_lt[7];
  uint8_t boot_inflation_R_lt[7];
  uint8_t prop_advisory_L_lt;
  uint8_t prop_advisory_R_lt;
  uint8_t engine_intake_L_OPN_lt;
  uint8_t engine_intake_L_HTR_lt;
  uint8_t engine_intake_L_CLOSED_lt;
  uint8_t engine_intake_R_OPN_lt;
  uint8_t engine_intake_R_HTR_lt;
  uint8_t engine_intake_R_CLOSED_lt;
  uint8_t IntakeDoorPosLeft;  // 0 closed .. 42 open, in steps
  uint8_t IntakeDoorPosRight;
  uint8_t IntakeHeaterFaultLeft;  // heater demanded without power
  uint8_t IntakeHeaterFaultRight;
  uint8_t StbyPitotHeatOff;
  uint8_t LeftPitotHeatOff;
  uint8_t RightPitotHeatOff;
  uint8_t PropDeiceFault;  // a propeller side due to heat cannot heat
  uint8_t Reserved47;      // cleared by every propeller de-ice step
  uint8_t DeicePressureLow;
  uint8_t deicepressure_L_psi;  // 0 or 10..18
  uint8_t deicepressure_R_psi;
  // Starts 34 bytes into this struct. The usual 8-byte alignment of a double would move it to 40;
  // packing keeps it at block offset 17 + 34 = 51.
  double WiperPosLeft;  // 0..100
  double WiperPosRight;
  float WiperSpeedLeft;
  float WiperSpeedRight;
  double icingLevelAmbient;
  double icingLevelWingL;
  double icingLevelWingR;
  double icingLevelEngineIntakeL;
  double icingLevelEngineIntakeR;
  double icingLevelPropL;
  double icingLevelPropR;
  double icingLevelElevL;
  double icingLevelElevR;
  double icingLevelWindshield;
  double icingLevelPltSideWdo;
  double icingLevelCpltSideWdo;
  // A different scale from the icing levels around it: the top is 1 here, but 63.75 there.
  double enginePrecipitationAccumul_L;  // 0..1
  double enginePrecipitationAccumul_R;
  double icingLevelEngineDoorL;
  double icingLevelEngineDoorR;
  double icingLevelPitotTubeL;
  double icingLevelPitotTubeR;
  double icingLevelPitotTubeSby;
  double icingLevelAlphaSensorL;
  double icingLevelAlphaSensorR;
  // The outside mist runs 0..255 but the windshield level 0..1, so the two cannot be compared
  // without scaling.
  int16_t mistLevelAmbient;    // 0..255
  double mistLevelWindshield;  // 0..1
  uint8_t WindshieldDemistOperating;
  double mistLevelPilotWdo;
  uint8_t PilotWdoDemistOperating;
  double mistLevelCopilotWdo;
  // Stands where the windshield and the pilot window have their DemistOperating flag, so code that
  // treats the three panes alike must handle this one apart.
  uint8_t CopilotWdoMistAbove;
  uint8_t LeftPitotHeaterOn;
  uint8_t RightPitotHeaterOn;
  uint8_t StbyPitotHeaterOn;
  uint8_t AoaHeaterOnLeft;
  uint8_t AoaHeaterOnRight;
  uint8_t BootStep;  // current airframe boot step 0..6, read by the air system
};

// "Antiice System data": ice and mist on the aircraft and the systems that
// remove them.
struct AntiiceSystemData {
  // The member order fixes the offsets: 1 byte of failures, 16 of controls, 261 of outputs and 10
  // of header make 288.
  AntiiceFailuresType failures;
  AntiiceControlsType controls;
  AntiiceOutputsType outputs;
  IcpTableHeader header;
};
#pragma pack(pop)

// Fails as well when IcpTableHeader changes size, since that struct is defined in another header.
static_assert(sizeof(AntiiceSystemData) == 288);
static_assert(offsetof(AntiiceSystemData, controls.L_PitotHeat_SW) == 1);
static_assert(offsetof(AntiiceSystemData, controls.plt_side_wdo_ht_sw) == 13);
static_assert(offsetof(AntiiceSystemData, controls.AoaHeatSwitchLeft) == 14);
static_assert(offsetof(AntiiceSystemData, controls.AoaHeatSwitchRight) == 15);
static_assert(offsetof(AntiiceSystemData, controls.plt_wdo_demist_lever) == 16);
static_assert(offsetof(AntiiceSystemData, outputs.boot_inflation_L_lt) == 17);
static_assert(offsetof(AntiiceSystemData, outputs.boot_inflation_R_lt) == 24);
static_assert(offsetof(AntiiceSystemData, outputs.prop_advisory_L_lt) == 31);
static_assert(offsetof(AntiiceSystemData, outputs.engine_intake_L_OPN_lt) == 33);
static_assert(offsetof(AntiiceSystemData, outputs.engine_intake_R_OPN_lt) == 36);
static_assert(offsetof(AntiiceSystemData, outputs.IntakeDoorPosLeft) == 39);
static_assert(offsetof(AntiiceSystemData, outputs.IntakeHeaterFaultLeft) == 41);
static_assert(offsetof(AntiiceSystemData, outputs.StbyPitotHeatOff) == 43);
static_assert(offsetof(AntiiceSystemData, outputs.RightPitotHeatOff) == 45);
static_assert(offsetof(AntiiceSystemData, outputs.PropDeiceFault) == 46);
static_assert(offsetof(AntiiceSystemData, outputs.Reserved47) == 47);
static_assert(offsetof(AntiiceSystemData, outputs.DeicePressureLow) == 48);
static_assert(offsetof(AntiiceSystemData, outputs.deicepressure_L_psi) == 49);
// Two doubles and two floats follow each other without gaps: 51 + 8 = 59, 59 + 8 = 67, 67 + 4 =
// 71, and the next member starts at 71 + 4 = 75.
static_assert(offsetof(AntiiceSystemData, outputs.WiperPosLeft) == 51);
static_assert(offsetof(AntiiceSystemData, outputs.WiperPosRight) == 59);
static_assert(offsetof(AntiiceSystemData, outputs.WiperSpeedLeft) == 67);
static_assert(offsetof(AntiiceSystemData, outputs.WiperSpeedRight) == 71);
static_assert(offsetof(AntiiceSystemData, outputs.icingLevelAmbient) == 75);
static_assert(offsetof(AntiiceSystemData, outputs.icingLevelWingL) == 83);
// Ten doubles after icingLevelWingL: 83 + 10 * 8 = 163. Checking the first and the last fixes the
// length of the run, not the order inside it.
static_assert(offsetof(AntiiceSystemData, outputs.icingLevelCpltSideWdo) == 163);
static_assert(offsetof(AntiiceSystemData, outputs.enginePrecipitationAccumul_L) == 171);
static_assert(offsetof(AntiiceSystemData, outputs.enginePrecipitationAccumul_R) == 179);
static_assert(offsetof(AntiiceSystemData, outputs.icingLevelEngineDoorL) == 187);
static_assert(offsetof(AntiiceSystemData, outputs.icingLevelAlphaSensorR) == 235);
static_assert(offsetof(AntiiceSystemData, outputs.mistLevelAmbient) == 243);
static_assert(offsetof(AntiiceSystemData, outputs.mistLevelWindshield) == 245);
static_assert(offsetof(AntiiceSystemData, outputs.WindshieldDemistOperating) == 253);
static_assert(offsetof(AntiiceSystemData, outputs.mistLevelPilotWdo) == 254);
static_assert(offsetof(AntiiceSystemData, outputs.PilotWdoDemistOperating) == 262);
static_assert(offsetof(AntiiceSystemData, outputs.mistLevelCopilotWdo) == 263);
static_assert(offsetof(AntiiceSystemData, outputs.CopilotWdoMistAbove) == 271);
static_assert(offsetof(AntiiceSystemData, outputs.LeftPitotHeaterOn) == 272);
static_assert(offsetof(AntiiceSystemData, outputs.AoaHeaterOnRight) == 276);
static_assert(offsetof(AntiiceSystemData, outputs.BootStep) == 277);
static_assert(offsetof(AntiiceSystemData, header) == 278);

// Creation, lookup and release must agree on the spelling, so they go through this constant.
inline constexpr const char* kAntiiceBlockKey = "Antiice System data";
inline constexpr const char* kAntiiceIcpKey = "ICP Antiice System";

// Returns the registered block, or creates and registers it on first use; null when the memory
// cannot be had. Callers share the pointer, so it must not be kept past ReleaseAntiiceSystemData.
AntiiceSystemData* GetAntiiceSystemData(CProp* registry);
// Frees the block and its table and removes both registry names.
void ReleaseAntiiceSystemData(CProp* registry);
