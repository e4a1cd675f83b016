#pragma once
#include "blocks/FADECSystemData.h"
#include "framework/BlockSystem.h"

class CFADECSystem : public BlockSystem<FADECSystemData, GetFADECSystemData, ReleaseFADECSystemData> {
 public:
  explicit CFADECSystem(CProp* registry);
  void Update() override;
};
