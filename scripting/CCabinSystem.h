#pragma once
#include "blocks/CabinSystemData.h"
#include "framework/BlockSystem.h"

class CCabinSystem : public BlockSystem<CabinSystemData, GetCabinSystemData, ReleaseCabinSystemData> {
 public:
  explicit CCabinSystem(CProp* registry);
  void Update() override;
};
