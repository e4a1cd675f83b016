#pragma once
#include <cstdint>

class CProp;
class FontsSubsystem;
class GraphicalSubsystem;
struct StatesSystemData;
struct EFISSystemData;
struct ElectricalSystemData;
struct FADECSystemData;
struct PCUSystemData;
struct AirdataSystemData;
struct FuelSystemData;
struct AHRSSystemData;
struct FDESystemData;
struct FlightControlsSystemData;
struct HydraulicalSystemData;
struct CautionWarningSystemData;
struct NavSystemData;
struct NavDataSystemData;
struct FMCSystemData;
struct AFCSSystemData;
struct StallSystemData;
struct CabinSystemData;
struct AntiiceSystemData;
struct TCASSystemData;
struct AudioSystemData;
struct AirSystemData;
struct ClocksSystemData;
struct EGPWSSystemData;
struct WXRSystemData;
struct InstructorSystemData;
struct PSEUSystemData;
struct SoundSystemData;
struct HGSSystemData;
struct ASNSystemData;

// The blocks and drawing objects the renderers and panels read, fetched at
// every gauge install.
struct DisplayBlockPointers {
  StatesSystemData* StatesData_;
  EFISSystemData* EFISdata_;
  ElectricalSystemData* electricsData_;
  FADECSystemData* FADEC_;
  PCUSystemData* PCU_;
  AirdataSystemData* airData_;
  FuelSystemData* Fuel_;
  AHRSSystemData* AHRS_;
  FDESystemData* fdeData_;
  FlightControlsSystemData* FlightControls_;
  HydraulicalSystemData* Hydraulical_;
  CautionWarningSystemData* CautionWarning_;
  NavSystemData* Nav_;
  NavDataSystemData* NavData_;
  FMCSystemData* FMC_;
  AFCSSystemData* AFCS_;
  StallSystemData* Stall_;
  CabinSystemData* Cabin_;
  AntiiceSystemData* Antiice_;
  TCASSystemData* TCAS_;
  AudioSystemData* Audio_;
  AirSystemData* Air_;
  ClocksSystemData* Clocks_;
  EGPWSSystemData* EGPWS_;
  WXRSystemData* WXR_;
  InstructorSystemData* Instructor_;
  PSEUSystemData* PSEU_;
  SoundSystemData* Sound_;
  HGSSystemData* HGS_;
  ASNSystemData* ASN_;
  GraphicalSubsystem* graphics;
  FontsSubsystem* fonts;
};

// Render state of the display code that every gauge install resets.
struct DisplayRenderState {
  uint16_t value;
  uint8_t flag;
};

DisplayBlockPointers& DisplayBlocks();
DisplayRenderState& DisplayRender();

// Fetches the 30 blocks and the two drawing objects into DisplayBlocks(),
// puts the engine display on its primary engine page and clears the render
// state. Repeated calls fetch the same pointers and write the same values.
void FetchSystemDataPointers(CProp* registry);
