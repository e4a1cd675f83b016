#pragma once
#include "blocks/AirdataSystemData.h"
#include "framework/BlockSystem.h"

class CAirdataSystem : public BlockSystem<AirdataSystemData, GetAirdataSystemData, ReleaseAirdataSystemData> {
 public:
  explicit CAirdataSystem(CProp* registry);
  void Update() override;
};
