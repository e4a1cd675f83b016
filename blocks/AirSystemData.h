#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
// Cockpit controls of the air-conditioning and pressurisation panels, written
// by the click handlers and the named-variable synchronisation.
struct AirControlsType {
  uint8_t recirc_sw;                    // recirculation fan, 0 off
  uint8_t bleed1_sw;                    // engine 1 bleed, 0 off
  uint8_t bleed2_sw;                    // engine 2 bleed, 0 off
  uint8_t bleed_mode_sw;                // 0 normal, 1 minimum, 2 maximum
  uint8_t cabin_duct_gauge_sw;          // 0 cabin duct, 1 flight-compartment duct, 2 cabin
  uint8_t AC_pack_1_sw;                 // cabin pack: 1 automatic, 0 manual, 2 off
  uint8_t AC_pack_2_sw;                 // flight-compartment pack, as pack 1
  uint16_t cabin_temp_regulator;        // knob, raw 0..65535
  uint16_t fltcomp_temp_regulator;      // knob, raw 0..65535
  uint16_t landing_altitude_input;      // knob, raw: 0xFFFF is -2000 ft, 0 just under 14000 ft
  uint8_t manual_pressure_inc_pressed;
  uint8_t manual_pressure_dec_pressed;
  uint8_t pressureMode_Switch;          // 0 manual, 1 outflow valve open, 2 automatic
  uint16_t fwd_valve_pos_input;         // manual forward outflow valve knob, raw
  uint8_t emer_outflow_vlv_selector;    // not 0: forward outflow valve fully open
  uint8_t cockpit_sync_byte;            // kept by the cockpit synchronisation; the air system ignores it
};

// One pack's electronic control unit.
struct AirECUType {
  uint8_t state;                // 0 off, 1 automatic, 2 manual
  uint8_t temperatureSetpoint;  // [degC] from the pack's knob
  double flowDemand;            // the pack's share of the flow demand
  uint8_t overheat;             // 1 while the air cycle machine is above 180 degC
};

// Controller state and indications.
struct AirLogicType {
  AirECUType ECUs[2];  // [0] cabin pack, [1] flight-compartment pack
  uint8_t pressurepanel_FAULT_light;  // 0 off, else the caution-lamp brightness
  uint8_t recircFanState;             // 0 off, 1 low, 2 full
  int32_t selectedLandingAltitude;    // [ft]
  uint8_t pressurizationMode;         // 0..3
  double cabinAltitudeTarget;         // [ft]
  double cabinRateLimit;              // [ft/min]
  double cabinPressureDiffIndication; // [psi], filtered
  double cabinRateIndication;         // [ft/min], filtered
  double cabinAltitudeIndication;     // [ft]
  uint8_t temperatureGaugeOutput;     // [degC] -100..100 as two's complement
  double cabinRateUnfiltered;         // [ft/min] -3000..3000
  double fwdOutflowValveCommand;      // 0..1
  int32_t coolingFanSpeed[3];         // 0..1000
  uint8_t coolingFanState[3];         // 0 off, 1 low, 2 high
  uint8_t spare;                      // always 0
  uint8_t toEFISreducebrightness;     // 1 when exactly one cooling fan runs
  double outflowValvePosition;        // 0..1
  double reliefValveOpening;          // 0 or 1
  double fwdOutflowValveOpening;      // 0..1
  double flightDeckDoorOpening;       // 0.25..1
  double cabinDoorLeakage;            // 0..1
  double oxygenPressure;              // [psi] bottle pressure
};

// One node of the duct network. Pressures are in tenths of a psi.
struct AirNode {
  static constexpr int kNameChars = 64;

  char name[kNameChars];  // zero-padded
  uint8_t type;           // 1 plenum, 2 duct element or valve, 3 source
  float sourcePressure;   // head a source adds at 100 % drive [0.1 psi]
  float volume;
  float drive;            // [%] speed or command of a source
  float opening;          // conductance factor of transfers leaving this node
  float leak;             // conductance factor toward the atmosphere
  float auxConductance;   // 1e-6 everywhere; unused by the network
  double mass;
  double pressure;        // [0.1 psi]
  float temperature;      // [degC]
  float flow;             // mass moved out during the current network step
};

struct AirSystemComponents {
  static constexpr int kNodeCount = 34;
  AirNode nodes[kNodeCount];
};

struct AirFailureType {
  uint8_t coolingFanFailed[3];  // not 0: cooling fan 1..3 failed
};

// "Air System data".
struct AirSystemData {
  AirControlsType controls;
  AirLogicType logic;
  AirSystemComponents airSystem;
  AirFailureType airFailures;
  IcpTableHeader header;
};
#pragma pack(pop)

static_assert(sizeof(AirControlsType) == 20);
static_assert(offsetof(AirControlsType, cabin_temp_regulator) == 7);
static_assert(offsetof(AirControlsType, landing_altitude_input) == 11);
static_assert(offsetof(AirControlsType, pressureMode_Switch) == 15);
static_assert(offsetof(AirControlsType, fwd_valve_pos_input) == 16);
static_assert(offsetof(AirControlsType, emer_outflow_vlv_selector) == 18);
static_assert(sizeof(AirECUType) == 11);
static_assert(offsetof(AirECUType, flowDemand) == 2);
static_assert(offsetof(AirECUType, overheat) == 10);
static_assert(sizeof(AirLogicType) == 151);
static_assert(sizeof(AirNode) == 113);
static_assert(offsetof(AirNode, type) == 64);
static_assert(offsetof(AirNode, sourcePressure) == 65);
static_assert(offsetof(AirNode, auxConductance) == 85);
static_assert(offsetof(AirNode, mass) == 89);
static_assert(offsetof(AirNode, pressure) == 97);
static_assert(offsetof(AirNode, temperature) == 105);
static_assert(offsetof(AirNode, flow) == 109);
static_assert(sizeof(AirSystemComponents) == 3842);
static_assert(sizeof(AirFailureType) == 3);

// Offsets in the block.
static_assert(offsetof(AirSystemData, logic) == 20);
static_assert(offsetof(AirSystemData, logic) + offsetof(AirLogicType, pressurepanel_FAULT_light) == 42);
static_assert(offsetof(AirSystemData, logic) + offsetof(AirLogicType, recircFanState) == 43);
static_assert(offsetof(AirSystemData, logic) + offsetof(AirLogicType, selectedLandingAltitude) == 44);
static_assert(offsetof(AirSystemData, logic) + offsetof(AirLogicType, pressurizationMode) == 48);
static_assert(offsetof(AirSystemData, logic) + offsetof(AirLogicType, cabinAltitudeTarget) == 49);
static_assert(offsetof(AirSystemData, logic) + offsetof(AirLogicType, cabinRateLimit) == 57);
static_assert(offsetof(AirSystemData, logic) + offsetof(AirLogicType, cabinPressureDiffIndication) == 65);
static_assert(offsetof(AirSystemData, logic) + offsetof(AirLogicType, cabinRateIndication) == 73);
static_assert(offsetof(AirSystemData, logic) + offsetof(AirLogicType, cabinAltitudeIndication) == 81);
static_assert(offsetof(AirSystemData, logic) + offsetof(AirLogicType, temperatureGaugeOutput) == 89);
static_assert(offsetof(AirSystemData, logic) + offsetof(AirLogicType, cabinRateUnfiltered) == 90);
static_assert(offsetof(AirSystemData, logic) + offsetof(AirLogicType, fwdOutflowValveCommand) == 98);
static_assert(offsetof(AirSystemData, logic) + offsetof(AirLogicType, coolingFanSpeed) == 106);
static_assert(offsetof(AirSystemData, logic) + offsetof(AirLogicType, coolingFanState) == 118);
static_assert(offsetof(AirSystemData, logic) + offsetof(AirLogicType, spare) == 121);
static_assert(offsetof(AirSystemData, logic) + offsetof(AirLogicType, toEFISreducebrightness) == 122);
static_assert(offsetof(AirSystemData, logic) + offsetof(AirLogicType, outflowValvePosition) == 123);
static_assert(offsetof(AirSystemData, logic) + offsetof(AirLogicType, reliefValveOpening) == 131);
static_assert(offsetof(AirSystemData, logic) + offsetof(AirLogicType, fwdOutflowValveOpening) == 139);
static_assert(offsetof(AirSystemData, logic) + offsetof(AirLogicType, flightDeckDoorOpening) == 147);
static_assert(offsetof(AirSystemData, logic) + offsetof(AirLogicType, cabinDoorLeakage) == 155);
static_assert(offsetof(AirSystemData, logic) + offsetof(AirLogicType, oxygenPressure) == 163);
static_assert(offsetof(AirSystemData, airSystem) == 171);
static_assert(offsetof(AirSystemData, airFailures) == 4013);
static_assert(offsetof(AirSystemData, header) == 4016);
static_assert(sizeof(AirSystemData) == 4026);

inline constexpr const char* kAirBlockKey = "Air System data";
inline constexpr const char* kAirIcpKey = "ICP Air System";

// The duct network as it starts: copied into a new block, and read at run time
// as the nominal source pressures, full openings and leaks.
const AirSystemComponents& AirNodeDefaults();

AirSystemData* GetAirSystemData(CProp* registry);
// Frees the block and its table and removes both registry names.
void ReleaseAirSystemData(CProp* registry);
