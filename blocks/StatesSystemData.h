#pragma once
#include <cstdint>

#include "framework/IcpTable.h"
#include "framework/SettingsTable.h"

class CProp;

#pragma pack(push, 1)
// Simulated date and time. month 1..12 (clockSetRequest counts it from 0).
struct StatesTimeType {
  uint8_t seconds;
  uint8_t minutes;
  uint8_t hours;
  uint8_t day_of_the_month;  // 1..31
  uint8_t month;
  uint16_t year;        // full year
  double SIM_time_sec;  // seconds since the start of year 1
  int64_t time_sec;     // whole seconds since the start of year 1
};

// "States System data": what the whole module shares beyond the aircraft
// systems. The descriptor header sits in the middle of the block.
struct StatesSystemData {
  static constexpr int kProductIdChars = 16;
  static constexpr int kInstallFolderChars = 1024;
  static constexpr int kAircraftTitleChars = 32;

  SettingsTable settings;
  int64_t counterFrequency;   // performance-counter ticks per second, never 0
  int64_t counterAtLastTick;  // taken by every tick
  char productId[kProductIdChars];
  char installFolder[kInstallFolderChars];
  StatesTimeType time_GMT;
  StatesTimeType time_LOCAL;
  StatesTimeType clockSetRequest;
  uint8_t clockSetPending;
  int32_t localTimeDifferenceFromGMT_s;  // local time lies this far behind GMT
  IcpTableHeader header;
  uint8_t settingsRead;  // set once the settings file was read
  uint8_t TimingSource;
  uint8_t disableFDEtoFSXSync;
  uint8_t disableFSXCPUBypass;
  uint8_t systemThreadsCPUMask;
  uint8_t graphicsThreadCPUMask;
  uint32_t processMask;
  uint32_t systemThreadsMask;
  uint32_t graphicsThreadsMask;
  float WearOffFactor;
  int32_t N;  // host simulation rate as an integer; passes clamp it to 1..64
  char aircraftTitle[kAircraftTitleChars];
  uint8_t hostBuildInRange;
};
#pragma pack(pop)

inline constexpr const char* kStatesBlockKey = "States System data";
inline constexpr const char* kStatesIcpKey = "ICP States System";

StatesSystemData* GetStatesSystemData(CProp* registry);
// Frees the block and its table and removes both registry names.
void ReleaseStatesSystemData(CProp* registry);

// The settings of the running module, or null before the states block exists.
const SettingsTable* GetSettings(CProp* registry);
