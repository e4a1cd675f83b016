#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "module/SettingAhead.h"

class CProp;
class CKVZ7Base;
struct StatesSystemData;
struct ElectricalSystemData;
struct AirdataSystemData;
struct EFISSystemData;
struct FDESystemData;
struct NavSystemData;
struct NavDataSystemData;
struct FADECSystemData;
struct FMCSystemData;
struct PSEUSystemData;
struct FuelSystemData;
struct OilSystemData;
struct HydraulicalSystemData;
struct CautionWarningSystemData;
struct PCUSystemData;
struct FlightControlsSystemData;
struct AHRSSystemData;
struct AFCSSystemData;
struct FireSystemData;
struct AntiiceSystemData;
struct ClocksSystemData;
struct StallSystemData;
struct TCASSystemData;
struct WXRSystemData;
struct EGPWSSystemData;
struct CabinSystemData;
struct FDRSystemData;
struct AirSystemData;
struct AudioSystemData;
struct SoundSystemData;
struct SharedCockpitSystemData;
struct HGSSystemData;

// The blocks the host-facing code reads and writes, fetched once at module start.
struct ModuleBlockPointers {
  StatesSystemData* StatesData_;
  ElectricalSystemData* electricsData_;
  AirdataSystemData* airData_;
  EFISSystemData* EFISdata_;
  FDESystemData* fdeData_;
  NavSystemData* Nav_;
  NavDataSystemData* NavData_;
  FADECSystemData* FADEC_;
  FMCSystemData* FMC_;
  PSEUSystemData* PSEU_;
  FuelSystemData* Fuel_;
  OilSystemData* Oil_;
  HydraulicalSystemData* Hydraulical_;
  CautionWarningSystemData* CautionWarning_;
  PCUSystemData* PCU_;
  FlightControlsSystemData* FlightControls_;
  AHRSSystemData* AHRS_;
  AFCSSystemData* AFCS_;
  FireSystemData* Fire_;
  AntiiceSystemData* Antiice_;
  ClocksSystemData* Clocks_;
  StallSystemData* Stall_;
  TCASSystemData* TCAS_;
  WXRSystemData* WXR_;
  EGPWSSystemData* EGPWS_;
  CabinSystemData* Cabin_;
  FDRSystemData* FDR_;
  AirSystemData* Air_;
  AudioSystemData* Audio_;
  SoundSystemData* Sound_;
  SharedCockpitSystemData* SharedCockpit_;
  HGSSystemData* HGS_;
};

ModuleBlockPointers& ModuleBlocks();

// Fetches the 32 blocks in their fixed order; right after the EFIS block it
// writes the display brightness defaults.
void FetchModuleBlocks(CProp* registry);

// The base object while the module is started, else null.
CKVZ7Base* ModuleBase();

// How the stand-in host wants the module started (before the load entry).
struct ModuleStartOptions {
  bool manual_ticks = false;
  uint32_t thread_stop_timeout_ms = 0;  // 0: the default
  uint32_t drawing_startup_wait_ms = 500;
  std::string install_folder;           // empty: the module file's install folder
  // Settings rows read ahead of the settings file's, so they stand in place
  // of the file's own (the first row of a section and key wins).
  std::vector<SettingAhead> settings_ahead;
};
void SetModuleStartOptions(const ModuleStartOptions& options);
const ModuleStartOptions& CurrentModuleStartOptions();
