#pragma once
#include "blocks/StallSystemData.h"
#include "framework/BlockSystem.h"

class CStallSystem : public BlockSystem<StallSystemData, GetStallSystemData, ReleaseStallSystemData> {
 public:
  explicit CStallSystem(CProp* registry);
  void Update() override;
};
