#pragma once
#include <cstdint>

#include "blocks/FDRSystemData.h"
#include "framework/BlockSystem.h"

struct ElectricalSystemData;
struct PSEUSystemData;
struct FDESystemData;
struct FADECSystemData;

// The recorder and emergency-locator panel: the flight data recorder's
// caution, the voice recorder's test and status light, and the locator's
// switch, crash trigger and indicator. Nothing is recorded.
class CFDRSystem : public BlockSystem<FDRSystemData, GetFDRSystemData, ReleaseFDRSystemData> {
 public:
  explicit CFDRSystem(CProp* registry);
  void Update() override;
  void UpdateFDR();
  void UpdateCVR();
  void UpdateELT();

 private:
  ElectricalSystemData* electricsData_;  // both recorders write their breaker loads
  const PSEUSystemData* PSEU_;
  const FDESystemData* fdeData_;
  const FADECSystemData* FADEC_;

  uint16_t cvr_test_timer_ = 0;
  uint16_t elt_flash_counter_ = 0;
  uint16_t elt_test_counter_ = 0;
};
