#pragma once
#include "blocks/AFCSSystemData.h"
#include "framework/BlockSystem.h"

class CAFCSSystem : public BlockSystem<AFCSSystemData, GetAFCSSystemData, ReleaseAFCSSystemData> {
 public:
  explicit CAFCSSystem(CProp* registry);
  void Update() override;
};
