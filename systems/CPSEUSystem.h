#pragma once
#include "blocks/PSEUSystemData.h"
#include "framework/BlockSystem.h"

class CPSEUSystem : public BlockSystem<PSEUSystemData, GetPSEUSystemData, ReleasePSEUSystemData> {
 public:
  explicit CPSEUSystem(CProp* registry);
  void Update() override;
};
