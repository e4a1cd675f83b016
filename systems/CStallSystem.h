#pragma once
#include "blocks/StallSystemData.h"
#include "framework/BlockSystem.h"
#include "systems/StallProtectionSteps.h"

struct StatesSystemData;
struct ElectricalSystemData;
struct FDESystemData;
struct FlightControlsSystemData;
struct AirdataSystemData;
struct NavSystemData;
struct AntiiceSystemData;
struct PSEUSystemData;

// The two stall-protection modules: shaker speed, stick shakers, stick pusher,
// module and pusher status, ice detection and the module self tests.
class CStallSystem : public BlockSystem<StallSystemData, GetStallSystemData, ReleaseStallSystemData> {
 public:
  explicit CStallSystem(CProp* registry);
  void Update() override;

 private:
  void Step();
  StallInputs GatherInputs() const;
  void UpdateComputers();
  void UpdateStatusLights();
  void RunSelfTest();

  // Fetched in this order after the own block.
  const StatesSystemData* StatesData_;
  ElectricalSystemData* electricsData_;  // the modules write their breaker loads
  const FDESystemData* fdeData_;
  const FlightControlsSystemData* FlightControls_;
  const AirdataSystemData* airData_;
  NavSystemData* Nav_;  // the self test requests the radio-altimeter tests
  const AntiiceSystemData* Antiice_;
  const PSEUSystemData* PSEU_;

  StallState state_;
  StallInputs inputs_;
};
