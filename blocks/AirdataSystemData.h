#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
// Cockpit requests of one side, consumed and zeroed by its computer.
struct airdataDataControlsType {
  int8_t barometricCorrectionRotaryDelta;  // knob steps not yet applied
  uint8_t barometricCorrectionSTDPush;     // STD request
};

struct airdataDataSensorsType {
  double OAT;               // [degC]
  double IAS;               // [kt]
  double TAS;               // [kt]
  double Mach;
  double pressureAltitude;  // [ft]
  uint8_t spare;            // nothing writes it
};

struct airdataDataOutputType {
  double SAT;                    // [degC]
  double TAT;                    // [degC]
  double barometric_correction;  // [hPa] this side's setting, 800..1200
  double altitude;               // [ft] baro-corrected
  double verticalSpeed;          // [ft/min]
  double IAS;                    // [kt]
  double TAS;                    // [kt]
  double Mach;
  double VMO;                    // [kt]
  uint8_t invalid;
  uint8_t overspeed;
  uint8_t testActive;
  uint8_t IASdisagree;
  uint8_t ALTdisagree;
};

// One air data computer: ADC[0] captain, ADC[1] first officer.
struct airdataDataADCType {
  airdataDataControlsType controls;
  airdataDataSensorsType sensors;
  airdataDataOutputType outputs;
  uint8_t startupCountdown;   // 156 at the first powered run, then down to 0
  uint16_t testCountdown;     // test values shown while not 0
  uint16_t testHeldCounter;   // runs the test switch has been held
  uint8_t PowerAvailable;
  uint8_t ext_failed;         // failure injected from outside; not 0 = failed
  uint8_t initialised;
  double previousAltitude;    // [ft]
  uint8_t sideIndex;          // 0 or 1; the record's last byte
};

// "Airdata System data".
struct AirdataSystemData {
  airdataDataADCType ADC[2];
  uint8_t controls_pitotStaticIsolationValveSwitch;   // 0 NORM, 1 ISOL
  uint8_t controls_Operational_Test_Switch;           // 0 off, 1 test ADC 1, 2 test ADC 2
  uint8_t output_pitotStaticIsolationValveLightNorm;  // brightness, 0 dark
  uint8_t output_pitotStaticIsolationValveLightIsol;  // brightness, 0 dark
  uint8_t output_WarningTone;                         // overspeed clacker
  IcpTableHeader header;
};
#pragma pack(pop)

static_assert(sizeof(airdataDataControlsType) == 2);
static_assert(sizeof(airdataDataSensorsType) == 41);
static_assert(sizeof(airdataDataOutputType) == 77);
static_assert(offsetof(airdataDataOutputType, barometric_correction) == 16);
static_assert(offsetof(airdataDataOutputType, invalid) == 72);
static_assert(sizeof(airdataDataADCType) == 137);
static_assert(offsetof(airdataDataADCType, sensors) == 2);
static_assert(offsetof(airdataDataADCType, outputs) == 43);
static_assert(offsetof(airdataDataADCType, PowerAvailable) == 125);
static_assert(offsetof(airdataDataADCType, ext_failed) == 126);
static_assert(offsetof(airdataDataADCType, sideIndex) == 136);
static_assert(offsetof(AirdataSystemData, controls_pitotStaticIsolationValveSwitch) == 274);
static_assert(offsetof(AirdataSystemData, header) == 279);
static_assert(sizeof(AirdataSystemData) == 289);

inline constexpr const char* kAirdataBlockKey = "Airdata System data";
inline constexpr const char* kAirdataIcpKey = "ICP Airdata System";

AirdataSystemData* GetAirdataSystemData(CProp* registry);
void ReleaseAirdataSystemData(CProp* registry);
