#pragma once
#include <cstddef>
#include <cstdint>

class CProp;

// The part of the flight model a host's saved flight does not carry: both
// engines' and propellers' inner state and the ground contact of the nose and
// main gear. Position and motion come back through the host and a reposition.
#pragma pack(push, 1)
struct FdeEngineStateRecord {
  double ITT;
  int32_t Ignition;
  double NHfast;
  double NH;
  double NLfast;
  double NL;
  double OilPressure_psi;
  double OilTemp_degK;
  uint8_t Combustion;
  uint8_t Cutoff;
  double EngineRPM;
  uint8_t Seized;
  uint8_t Stalled;
  uint8_t Starter;  // the engine base's
  double TAT;
  double Throttle;  // the engine base's throttle setting
  double ThrottlePos;
  double ExcessTorque;  // propeller
  uint8_t Feathered;    // propeller
  double ActualPitch;   // propeller
  double Pitch;         // propeller
  double RPM;           // propeller
};

// Little-endian, no header: the record as it stands in the situation's state file.
struct FdeStateRecord {
  FdeEngineStateRecord engines[2];  // left, right
  uint8_t wow[3];                   // contact units 0 (nose), 1 (left main), 2 (right main)
};
#pragma pack(pop)

static_assert(sizeof(FdeEngineStateRecord) == 130);
static_assert(offsetof(FdeEngineStateRecord, Ignition) == 8);
static_assert(offsetof(FdeEngineStateRecord, NHfast) == 12);
static_assert(offsetof(FdeEngineStateRecord, NH) == 20);
static_assert(offsetof(FdeEngineStateRecord, NLfast) == 28);
static_assert(offsetof(FdeEngineStateRecord, NL) == 36);
static_assert(offsetof(FdeEngineStateRecord, OilPressure_psi) == 44);
static_assert(offsetof(FdeEngineStateRecord, OilTemp_degK) == 52);
static_assert(offsetof(FdeEngineStateRecord, Combustion) == 60);
static_assert(offsetof(FdeEngineStateRecord, Cutoff) == 61);
static_assert(offsetof(FdeEngineStateRecord, EngineRPM) == 62);
static_assert(offsetof(FdeEngineStateRecord, Seized) == 70);
static_assert(offsetof(FdeEngineStateRecord, Stalled) == 71);
static_assert(offsetof(FdeEngineStateRecord, Starter) == 72);
static_assert(offsetof(FdeEngineStateRecord, TAT) == 73);
static_assert(offsetof(FdeEngineStateRecord, Throttle) == 81);
static_assert(offsetof(FdeEngineStateRecord, ThrottlePos) == 89);
static_assert(offsetof(FdeEngineStateRecord, ExcessTorque) == 97);
static_assert(offsetof(FdeEngineStateRecord, Feathered) == 105);
static_assert(offsetof(FdeEngineStateRecord, ActualPitch) == 106);
static_assert(offsetof(FdeEngineStateRecord, Pitch) == 114);
static_assert(offsetof(FdeEngineStateRecord, RPM) == 122);
static_assert(sizeof(FdeStateRecord) == 263);
static_assert(offsetof(FdeStateRecord, engines) + sizeof(FdeEngineStateRecord) == 130);
static_assert(offsetof(FdeStateRecord, wow) == 260);

// The state callbacks under "SAVESTATE FDE SYSTEM" and "LOADSTATE FDE SYSTEM":
// (buffer or null, capacity, registry) -> 263, or 0 when the buffer is too
// small. Saving also asks for a reposition at the saved position.
uint16_t FdeSaveState(void* buffer, uint32_t capacity, CProp* registry);
uint16_t FdeLoadState(void* buffer, uint32_t capacity, CProp* registry);
