#pragma once
#include "blocks/HGSSystemData.h"
#include "framework/BlockSystem.h"

class CHGSSystem : public BlockSystem<HGSSystemData, GetHGSSystemData, ReleaseHGSSystemData> {
 public:
  explicit CHGSSystem(CProp* registry);
  void Update() override;
};
