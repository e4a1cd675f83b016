#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
// Fire-panel controls, written by the cockpit. The extinguisher switches and
// the warning reset are momentary: the fire system clears them every pass.
struct FireControlsType {
  uint8_t handle1_pulled;
  uint8_t handle2_pulled;
  uint8_t ENGINE_1_EXTG_SW;  // 1 fires the aft bottle, 2 the forward bottle
  uint8_t ENGINE_2_EXTG_SW;
  uint8_t ENGINE_TEST_DETECTION_SW;  // 1 engine 1, 2 engine 2
  uint8_t APU_EXTG_SW;
  uint8_t APU_FIRE_TEST_SW;  // released by the fire system after 60 passes
  uint8_t BAGGAGE_AFT_EXTG_SW;
  uint8_t BAGGAGE_AFT_TEST_SW;
  uint8_t BAGGAGE_FWD_EXTG_SW;
  uint8_t BAGGAGE_FWD_TEST_SW;
  uint8_t ENGINE_FIRE_WARN_RESET_SW;
};

// Lamp bytes: 0 off, else the caution-lamp brightness.
struct FireOutputsType {
  uint8_t handle1_light;
  uint8_t handle2_light;
  uint8_t FaultA_L_light;
  uint8_t FaultB_L_light;
  uint8_t FaultA_R_light;
  uint8_t FaultB_R_light;
  uint8_t Engine_1_BottleArmingAft_light;
  uint8_t Engine_1_BottleArmingFwd_light;
  uint8_t Engine_2_BottleArmingAft_light;
  uint8_t Engine_2_BottleArmingFwd_light;
  uint8_t Engine_BottleLow_light;
  uint8_t EngineFire_glareshield_light;
  uint8_t APU_BottleArm_light;
  uint8_t APU_FIRE_light;
  uint8_t APU_BottleLow_light;
  uint8_t APU_Fault_light;
  uint8_t BaggageAft_VentInlt_light;
  uint8_t BaggageAft_VentOutlt_light;
  uint8_t BaggageAft_Smoke_light;
  uint8_t BaggageAft_Extg_light;
  uint8_t BaggageFwd_Smoke_light;
  uint8_t BaggageFwd_Extg_light;
  uint8_t Baggage_bottle_AftArm_light;
  uint8_t Baggage_bottle_ForwardArm_light;
  uint8_t Baggage_bottle_AftLow_light;
  uint8_t Baggage_bottle_ForwardLow_light;
};

// Bottle states stay until something outside the fire system resets them.
struct FireBottlesType {
  uint8_t engine_FWD_bottle_discharged;  // 0 full, 1 into engine 1, 2 into engine 2
  uint8_t engine_AFT_bottle_discharged;  // as above
  uint8_t fwd_HRD_baggage_comp_bottle_discharged;
  uint8_t aft_HRD_baggage_comp_bottle_discharged;
  uint8_t LRD_baggage_comp_bottle_discharged;  // 1 into the forward, 2 into the aft compartment
  uint8_t APU_bottle_discharged;
  uint8_t aft_HRD_baggage_comp_flooded;
  uint8_t fwd_HRD_baggage_comp_flooded;
  uint8_t engine1_flooded;  // number of bottles (1 or 2) flooding engine 1
  uint8_t engine2_flooded;
  uint8_t APU_flooded;  // always 0
};

// Forced fires, set by failure scripts and the exchange.
struct FireFailuresType {
  uint8_t force_engine1_fire;
  uint8_t force_engine2_fire;
  uint8_t force_aft_baggage_cmpt_fire;
  uint8_t force_fwd_baggage_cmpt_fire;
  uint8_t force_apu_fire;
};

// "Fire System data": detection and extinguishing for both engines, the APU
// and the two baggage compartments.
struct FireSystemData {
  FireControlsType controls;
  FireOutputsType outputs;
  uint8_t EngineFireAuralRequest;  // read by the sound system
  FireBottlesType bottles;
  uint8_t Engine1FireDetected;
  uint8_t Engine2FireDetected;
  uint8_t AftBaggageSmokeDetected;
  uint8_t FwdBaggageSmokeDetected;
  uint8_t ApuFireDetected;
  // Loop A left, loop B left, loop A right, loop B right. Nothing in the
  // module sets them; a non-zero flag lights its fault lamp.
  uint8_t loopFaultFlags[4];
  FireFailuresType failures;
  IcpTableHeader header;
};
#pragma pack(pop)

static_assert(sizeof(FireControlsType) == 12);
static_assert(sizeof(FireOutputsType) == 26);
static_assert(sizeof(FireBottlesType) == 11);
static_assert(sizeof(FireFailuresType) == 5);
static_assert(sizeof(FireSystemData) == 74);
static_assert(offsetof(FireSystemData, controls.ENGINE_FIRE_WARN_RESET_SW) == 11);
static_assert(offsetof(FireSystemData, outputs.handle1_light) == 12);
static_assert(offsetof(FireSystemData, outputs.EngineFire_glareshield_light) == 23);
static_assert(offsetof(FireSystemData, outputs.APU_BottleArm_light) == 24);
static_assert(offsetof(FireSystemData, outputs.Baggage_bottle_ForwardLow_light) == 37);
static_assert(offsetof(FireSystemData, EngineFireAuralRequest) == 38);
static_assert(offsetof(FireSystemData, bottles.engine_FWD_bottle_discharged) == 39);
static_assert(offsetof(FireSystemData, bottles.LRD_baggage_comp_bottle_discharged) == 43);
static_assert(offsetof(FireSystemData, bottles.aft_HRD_baggage_comp_flooded) == 45);
static_assert(offsetof(FireSystemData, bottles.APU_flooded) == 49);
static_assert(offsetof(FireSystemData, Engine1FireDetected) == 50);
static_assert(offsetof(FireSystemData, ApuFireDetected) == 54);
static_assert(offsetof(FireSystemData, loopFaultFlags) == 55);
static_assert(offsetof(FireSystemData, failures.force_engine1_fire) == 59);
static_assert(offsetof(FireSystemData, failures.force_apu_fire) == 63);
static_assert(offsetof(FireSystemData, header) == 64);

inline constexpr const char* kFireBlockKey = "Fire System data";
inline constexpr const char* kFireIcpKey = "ICP Fire System";

FireSystemData* GetFireSystemData(CProp* registry);
// Frees the block and its table and removes both registry names.
void ReleaseFireSystemData(CProp* registry);
