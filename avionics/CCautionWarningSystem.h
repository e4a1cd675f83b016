#pragma once
#include "avionics/CautionWarningPanel.h"
#include "blocks/CautionWarningSystemData.h"
#include "framework/BlockSystem.h"

struct ElectricalSystemData;
struct HydraulicalSystemData;
struct FADECSystemData;
struct PSEUSystemData;
struct FlightControlsSystemData;
struct AirdataSystemData;
struct EGPWSSystemData;
struct StallSystemData;
struct FuelSystemData;
struct FDRSystemData;
struct OilSystemData;
struct AntiiceSystemData;
struct FireSystemData;
struct CabinSystemData;
struct AirSystemData;
struct PCUSystemData;
struct EFISSystemData;

// The central caution and warning panel: 84 caution and 14 warning lights
// derived from the other systems' blocks, the master caution and master
// warning latches with their reset buttons, the chime requests and the lamp
// test.
class CCautionWarningSystem
    : public BlockSystem<CautionWarningSystemData, GetCautionWarningSystemData, ReleaseCautionWarningSystemData> {
 public:
  explicit CCautionWarningSystem(CProp* registry);
  void Update() override;
  void EvaluateLightConditions();

 private:
  // Declared in the order the blocks are fetched, which is the order in which
  // the blocks and their descriptor records enter the registry.
  ElectricalSystemData* electricsData_;  // the panel writes its two breaker loads
  const HydraulicalSystemData* Hydraulical_;
  const FADECSystemData* FADEC_;
  const PSEUSystemData* PSEU_;
  const FlightControlsSystemData* FlightControls_;
  const AirdataSystemData* airData_;
  const EGPWSSystemData* EGPWS_;
  const StallSystemData* Stall_;
  const FuelSystemData* Fuel_;
  const FDRSystemData* FDR_;
  const AntiiceSystemData* Antiice_;
  const FireSystemData* Fire_;
  const CabinSystemData* Cabin_;
  const AirSystemData* Air_;
  const PCUSystemData* PCU_;
  const EFISSystemData* EFISdata_;
  const OilSystemData* Oil_;  // the pitch valves' failures, for the PEC

  CautionPanelState panel_;
};
