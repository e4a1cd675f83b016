#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
struct PSEUControlsType {
  uint8_t to_warn_switch;  // take-off warning test switch
};

// Gear contacts as the flight model publishes them, copied while powered.
struct PSEUSensorsType {
  uint8_t WOW_L;  // left main gear
  uint8_t WOW_R;  // right main gear
  uint8_t WOW_C;  // nose gear
};

struct PSEUOutputsType {
  uint8_t WOW;              // debounced weight on wheels
  uint8_t unpowered;        // 1 while the unit has no power
  uint8_t takeoff_warning;  // take-off configuration warning
};

// "PSEU System data": the proximity-switch unit's weight on wheels, which most
// systems read, and the take-off configuration warning.
struct PSEUSystemData {
  uint8_t unused_0;
  PSEUControlsType controls;
  PSEUSensorsType sensors;
  PSEUOutputsType outputs;
  IcpTableHeader header;
};
#pragma pack(pop)

static_assert(sizeof(PSEUSystemData) == 18);
static_assert(offsetof(PSEUSystemData, controls.to_warn_switch) == 1);
static_assert(offsetof(PSEUSystemData, sensors.WOW_L) == 2);
static_assert(offsetof(PSEUSystemData, sensors.WOW_R) == 3);
static_assert(offsetof(PSEUSystemData, sensors.WOW_C) == 4);
static_assert(offsetof(PSEUSystemData, outputs.WOW) == 5);
static_assert(offsetof(PSEUSystemData, outputs.unpowered) == 6);
static_assert(offsetof(PSEUSystemData, outputs.takeoff_warning) == 7);
static_assert(offsetof(PSEUSystemData, header) == 8);

inline constexpr const char* kPSEUBlockKey = "PSEU System data";
inline constexpr const char* kPSEUIcpKey = "ICP PSEU System";

PSEUSystemData* GetPSEUSystemData(CProp* registry);
// Frees the block and its table and removes both registry names.
void ReleasePSEUSystemData(CProp* registry);
