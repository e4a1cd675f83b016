#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
// The airframe's time counters, kept per livery from one run to the next.
struct MaintenanceTimesType {
  double flightHours;     // [h] weight off wheels
  double operatingHours;  // [h] module running; not exchanged
  double engineHours[2];  // [h] engine 1, engine 2 running
  double brakesHours[2];  // [h] weighted use of the left, right brake
  uint32_t landings;      // touchdowns
};

// "Maintenance System data".
struct MaintenanceSystemData {
  MaintenanceTimesType times_;
  IcpTableHeader header;
};
#pragma pack(pop)

static_assert(sizeof(MaintenanceTimesType) == 52);
static_assert(offsetof(MaintenanceTimesType, flightHours) == 0);
static_assert(offsetof(MaintenanceTimesType, operatingHours) == 8);
static_assert(offsetof(MaintenanceTimesType, engineHours) == 16);
static_assert(offsetof(MaintenanceTimesType, brakesHours) == 32);
static_assert(offsetof(MaintenanceTimesType, landings) == 48);

static_assert(sizeof(MaintenanceSystemData) == 62);
static_assert(offsetof(MaintenanceSystemData, times_) == 0);
static_assert(offsetof(MaintenanceSystemData, header) == 52);

inline constexpr const char* kMaintenanceBlockKey = "Maintenance System data";
inline constexpr const char* kMaintenanceIcpKey = "ICP Maintenance System";

MaintenanceSystemData* GetMaintenanceSystemData(CProp* registry);
// Frees the block and its table and removes both registry names.
void ReleaseMaintenanceSystemData(CProp* registry);
