#pragma once
#include "blocks/HydraulicalSystemData.h"
#include "framework/BlockSystem.h"

class CHydraulicSystem : public BlockSystem<HydraulicalSystemData, GetHydraulicalSystemData, ReleaseHydraulicalSystemData> {
 public:
  explicit CHydraulicSystem(CProp* registry);
  void Update() override;
};
