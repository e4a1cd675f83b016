#pragma once
#include "blocks/NavSystemData.h"
#include "framework/BlockSystem.h"

class CNavSystem : public BlockSystem<NavSystemData, GetNavSystemData, ReleaseNavSystemData> {
 public:
  explicit CNavSystem(CProp* registry);
  void Update() override;
};
