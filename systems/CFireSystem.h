#pragma once
#include "blocks/FireSystemData.h"
#include "framework/BlockSystem.h"

class CFireSystem : public BlockSystem<FireSystemData, GetFireSystemData, ReleaseFireSystemData> {
 public:
  explicit CFireSystem(CProp* registry);
  void Update() override;
};
