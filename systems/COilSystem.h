#pragma once
#include "blocks/OilSystemData.h"
#include "framework/BlockSystem.h"

class COilSystem : public BlockSystem<OilSystemData, GetOilSystemData, ReleaseOilSystemData> {
 public:
  explicit COilSystem(CProp* registry);
  void Update() override;
};
