#pragma once
// What the code below the module's composition root (the host interface, the
// displays, the panels) needs of the running module, without reaching up to
// the base object: module/ fills this at start and clears it at stop.
#include <cstdint>

class CProp;
class CSystem;
class TickState;
namespace gauge {
struct PanelServiceTable;
}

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

// The blocks the host-facing code reads and writes, fetched once at module
// start (before any render thread runs) and cleared at stop.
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

// The base object's parts, published while a base object lives (from its
// construction to the start of its teardown).
struct ModuleContext {
  CProp* registry = nullptr;
  const TickState* tick = nullptr;
  CSystem* fsx_connector = nullptr;  // the host connector (an FSXConnector)
  CSystem* p3d_connector = nullptr;  // the camera connector (a P3DConnector)
};
// Null while no base object lives. Any thread may ask; the parts stay valid
// until the base object clears the context.
const ModuleContext* CurrentModuleContext();
void PublishModuleContext(const ModuleContext* context);

// The module's tick count, 0 while no base object lives.
uint32_t ModuleTickCount();

// True from the end of the module's start to the start of its stop.
bool IsModuleStarted();
void SetModuleStarted(bool started);

// The host's panel-service table lives in the module's import record, which
// the host fills before it starts the module; module/ says where it is.
gauge::PanelServiceTable* HostPanelServiceTable();
void SetHostPanelServiceSlot(gauge::PanelServiceTable* const* slot);
