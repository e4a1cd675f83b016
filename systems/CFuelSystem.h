#pragma once
#include "blocks/FuelSystemData.h"
#include "framework/BlockSystem.h"

class CFuelSystem : public BlockSystem<FuelSystemData, GetFuelSystemData, ReleaseFuelSystemData> {
 public:
  explicit CFuelSystem(CProp* registry);
  void Update() override;
};
