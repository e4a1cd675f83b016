#pragma once
#include "avionics/AirdataSteps.h"
#include "blocks/AirdataSystemData.h"
#include "framework/BlockSystem.h"

struct ElectricalSystemData;
struct PSEUSystemData;
struct FDESystemData;
struct FlightControlsSystemData;
struct InstructorSystemData;
struct AntiiceSystemData;
struct EFISSystemData;
struct SharedCockpitSystemData;

// The two air data computers: baro-corrected altitude, vertical speed,
// airspeeds, temperatures, VMO, their flags, the barometric-setting knobs and
// STD buttons, the pitot-static isolation valve and the ADC test switch.
class CAirdataSystem : public BlockSystem<AirdataSystemData, GetAirdataSystemData, ReleaseAirdataSystemData> {
 public:
  explicit CAirdataSystem(CProp* registry);
  void Update() override;

 private:
  AirdataInputs GatherInputs() const;
  void SelectSources();
  void ReadSensors(int side);
  void ComputeADC(int side);

  // Fetched in this order after the own block.
  ElectricalSystemData* electricsData_;  // the computers and the valve write their breaker loads
  const PSEUSystemData* PSEU_;
  const FDESystemData* fdeData_;
  // Fetched but read by no step: fetching them here keeps the order in which
  // the blocks and their descriptor records enter the registry, which the
  // variable exchange and the situation files walk.
  const FlightControlsSystemData* FlightControls_;
  const InstructorSystemData* Instructor_;
  const AntiiceSystemData* Antiice_;
  const EFISSystemData* EFISdata_;
  const SharedCockpitSystemData* SharedCockpit_;

  AirdataInputs inputs_;
  AirdataSources cross_side_;  // kept from pass to pass; used only while is_cross_side_
  bool is_cross_side_ = false;
  AirdataSideState side_[2];
};
