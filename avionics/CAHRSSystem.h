#pragma once
#include "avionics/AHRSSteps.h"
#include "blocks/AHRSSystemData.h"
#include "framework/BlockSystem.h"

struct ElectricalSystemData;
struct FDESystemData;
struct AirdataSystemData;
struct PSEUSystemData;

// The two attitude and heading reference units: attitude, rates and
// accelerations passed on, slaved or directional-gyro heading, filtered
// vertical speed, power-on test, alignment, validity and annunciators.
class CAHRSSystem : public BlockSystem<AHRSSystemData, GetAHRSSystemData, ReleaseAHRSSystemData> {
 public:
  explicit CAHRSSystem(CProp* registry);
  void Update() override;

 private:
  AHRSInputs GatherInputs() const;

  // Fetched in this order after the own block.
  ElectricalSystemData* electricsData_;  // the units write their breaker loads
  const FDESystemData* fdeData_;
  const AirdataSystemData* airData_;
  const PSEUSystemData* PSEU_;
};
