#pragma once
#include "blocks/NavDataSystemData.h"
#include "framework/BlockSystem.h"

class CNavDataSystem : public BlockSystem<NavDataSystemData, GetNavDataSystemData, ReleaseNavDataSystemData> {
 public:
  explicit CNavDataSystem(CProp* registry);
  ~CNavDataSystem() override;
  void Update() override;
};
