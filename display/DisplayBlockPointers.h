#pragma once
#include <atomic>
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

// The blocks and drawing objects the renderers and panels read, fetched once
// per module start and cleared at module stop after the render threads have
// stopped. The render threads read the drawing object, the FDE block and the
// States block through atomic loads (LoadDisplayPointer).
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
// then resets the display state (ResetDisplayRenderState). Called once per
// module start, before the render threads run.
void FetchSystemDataPointers(CProp* registry);
// Empties DisplayBlocks(), so that nothing reaches the blocks of a module
// that stopped. Called after the render threads have stopped.
void ClearSystemDataPointers();
// Puts the engine display on its primary engine page and clears the render
// state and DisplayDrawBusy, through the pointers already fetched (at every
// surface creation).
void ResetDisplayRenderState();

// A pointer of DisplayBlocks() that a render thread reads while the host's
// thread fills or clears the set.
template <class T>
T* LoadDisplayPointer(T* const& field) {
  return std::atomic_ref<T*>(const_cast<T*&>(field)).load();
}
