#pragma once
#include <cstddef>
#include <cstdint>

#include "blocks/FMCUnitType.h"
#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
// "FMC System data": the two flight-management units side by side (unit 0 is
// FMS 1 with CDU 1, unit 1 FMS 2 with CDU 2). The descriptor header is not the
// last member here: the power-up counter, the traffic callsign filters and the
// pause option follow it.
struct FMCSystemData {
  static constexpr int kUnits = 2;
  static constexpr int kCallsignFilters = 3;
  static constexpr int kCallsignChars = 12;

  FMCUnitType FMC[kUnits];
  IcpTableHeader header;
  uint8_t start_activator;  // counted up to 200 by the FMS, then the CDUs get ONOFF and it stays 201
  char tcas_callsign_filter[kCallsignFilters][kCallsignChars];  // at most 11 characters, terminated
  uint8_t pause_option;  // top-of-descent pause; cleared at construction and set by no code
};
#pragma pack(pop)

static_assert(sizeof(FMCSystemData) == 125106);
static_assert(offsetof(FMCSystemData, FMC[0]) == 0);
static_assert(offsetof(FMCSystemData, FMC[1]) == 62529);
static_assert(offsetof(FMCSystemData, header) == 125058);
static_assert(offsetof(FMCSystemData, start_activator) == 125068);
static_assert(offsetof(FMCSystemData, tcas_callsign_filter) == 125069);
static_assert(offsetof(FMCSystemData, pause_option) == 125105);

inline constexpr const char* kFMCBlockKey = "FMC System data";
inline constexpr const char* kFMCIcpKey = "ICP FMC System";

// Creates the block zero-filled on the first call; the FMS gives both units
// their start values, so the builder writes none.
FMCSystemData* GetFMCSystemData(CProp* registry);
// Frees the block and its table and removes both registry names.
void ReleaseFMCSystemData(CProp* registry);
