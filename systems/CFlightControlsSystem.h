#pragma once
#include "blocks/FlightControlsSystemData.h"
#include "framework/BlockSystem.h"

class CFlightControlsSystem : public BlockSystem<FlightControlsSystemData, GetFlightControlsSystemData, ReleaseFlightControlsSystemData> {
 public:
  explicit CFlightControlsSystem(CProp* registry);
  void Update() override;
};
