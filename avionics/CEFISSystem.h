#pragma once
#include "blocks/EFISSystemData.h"
#include "framework/BlockSystem.h"

class CEFISSystem : public BlockSystem<EFISSystemData, GetEFISSystemData, ReleaseEFISSystemData> {
 public:
  explicit CEFISSystem(CProp* registry);
  void Update() override;
};
