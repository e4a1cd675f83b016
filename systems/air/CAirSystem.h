#pragma once
#include "blocks/AirSystemData.h"
#include "framework/BlockSystem.h"

class CAirSystem : public BlockSystem<AirSystemData, GetAirSystemData, ReleaseAirSystemData> {
 public:
  explicit CAirSystem(CProp* registry);
  void Update() override;
};
