#pragma once
#include "blocks/FDRSystemData.h"
#include "framework/BlockSystem.h"

class CFDRSystem : public BlockSystem<FDRSystemData, GetFDRSystemData, ReleaseFDRSystemData> {
 public:
  explicit CFDRSystem(CProp* registry);
  void Update() override;
};
