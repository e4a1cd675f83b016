#pragma once
#include "blocks/PCUSystemData.h"
#include "framework/BlockSystem.h"

class CPCUSystem : public BlockSystem<PCUSystemData, GetPCUSystemData, ReleasePCUSystemData> {
 public:
  explicit CPCUSystem(CProp* registry);
  void Update() override;
};
