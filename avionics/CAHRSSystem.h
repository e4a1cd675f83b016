#pragma once
#include "blocks/AHRSSystemData.h"
#include "framework/BlockSystem.h"

class CAHRSSystem : public BlockSystem<AHRSSystemData, GetAHRSSystemData, ReleaseAHRSSystemData> {
 public:
  explicit CAHRSSystem(CProp* registry);
  void Update() override;
};
