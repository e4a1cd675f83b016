#pragma once
#include <atomic>
#include <cstdint>

#include "blocks/FMCSystemData.h"
#include "framework/BlockSystem.h"

class CNavDataSystem;
struct StatesSystemData;
struct AHRSUnitType;
struct FDESystemData;
struct FADECSystemData;
struct AirdataSystemData;
struct ElectricalSystemData;
struct PSEUSystemData;
struct EFISSystemData;
struct NavSystemData;
struct AFCSSystemData;
struct SoundSystemData;
struct CabinSystemData;
struct ScriptingSystemData;
struct FuelSystemData;
struct AudioSystemData;
struct SharedCockpitSystemData;
struct TCASSystemData;

// Runs the two flight-management units. Every pass drives each unit through
// its chain of steps (sensors, CDU keys, annunciators, page refresh, lateral
// navigation, VNAV, steering and fuel records), once the navigation database
// is ready. The block is this system's own ("fmcData"); the others it reads.
class CFMSSystem : public BlockSystem<FMCSystemData, GetFMCSystemData, ReleaseFMCSystemData> {
 public:
  static constexpr uint8_t kPowerUpPasses = 200;
  static constexpr uint8_t kPowerUpDone = 201;
  static constexpr uint8_t kKeyOnOff = 242;
  static constexpr double kPoundsPerKilogram = 2.20463414;

  explicit CFMSSystem(CProp* registry);
  ~CFMSSystem() override;
  void Update() override;

  // A loaded situation resets both units' route data. It takes no bytes of its own.
  static uint16_t LoadState(void* buffer, uint32_t capacity, CProp* registry);

  // Read from other threads too (the host's test frames): the count is
  // written and read as one atomic word.
  uint32_t FmsPassCount() const { return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(fmsPassCount)).load(); }
  uint32_t FmsChangedBits() const { return fmsChangedBits; }
  CNavDataSystem* NavDataLink() const { return navDataLink; }
  double WeightUnitFactor() const { return weightUnitFactor; }

 protected:
  // The steps of a unit's chain, in their order. Each is the place of a step
  // that is built with the navigation and CDU code; until then it does nothing.
  virtual void UpdateFmsSensors(FMCUnitType&) {}
  virtual void ProcessCduKeys(FMCUnitType&) {}
  virtual void UpdateFmsAnnunciators(FMCUnitType&) {}
  virtual void RefreshCduPage(FMCUnitType&) {}
  virtual void UpdateNavigation(FMCUnitType&) {}
  virtual void UpdateVnav(FMCUnitType&) {}
  virtual void ComputeLateralSteering(FMCUnitType&) {}
  virtual void ComputeSteeringCommand(FMCUnitType&) {}
  virtual void UpdateFuelRecords(FMCUnitType&) {}

  // The per-unit resets, run at construction only.
  void ResetPath(int unit);
  void ResetVnav(int unit);
  void ResetPages(int unit);
  void ResetCdu(int unit);
  void ResetFuelAndPerf(int unit);

  // Index of a unit record of this block (0 or 1).
  int UnitIndex(const FMCUnitType& unit) const { return &unit == &block_->FMC[1] ? 1 : 0; }

  StatesSystemData* statesData;
  AHRSUnitType* ahrsRecord[2];
  FDESystemData* fdeData;
  FADECSystemData* fadecData;
  AirdataSystemData* airData;
  ElectricalSystemData* electricalData;
  PSEUSystemData* pseuData;
  CNavDataSystem* navDataLink = nullptr;
  EFISSystemData* efisData;
  NavSystemData* navData;
  AFCSSystemData* afcsData;
  SoundSystemData* soundData;
  CabinSystemData* cabinData;
  ScriptingSystemData* scriptingData;
  FuelSystemData* fuelData;
  AudioSystemData* audioData;
  SharedCockpitSystemData* sharedCockpitData;
  TCASSystemData* tcasData;
  double weightUnitFactor = 1.0;
  uint8_t cduWriteBlink = 0;
  uint8_t cduWriteReverse = 0;
  uint8_t annunciatorPassCount[2] = {};
  uint8_t legSequenced[2] = {};
  uint8_t steeringEnabled[2] = {};
  double steeringGain = 0.0;
  uint8_t legChangePending[2] = {};
  uint8_t steeringOwnVertical[2] = {};
  uint32_t fmsPassCount = 0;
  uint32_t fmsPrevPassCount = 0;
  uint32_t fmsChangedBits = 0;

 private:
  void RunUnit(FMCUnitType& unit);
};
