#pragma once
#include "blocks/CautionWarningSystemData.h"
#include "framework/BlockSystem.h"

class CCautionWarningSystem : public BlockSystem<CautionWarningSystemData, GetCautionWarningSystemData, ReleaseCautionWarningSystemData> {
 public:
  explicit CCautionWarningSystem(CProp* registry);
  void Update() override;
};
