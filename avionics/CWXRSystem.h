#pragma once
#include "blocks/WXRSystemData.h"
#include "framework/BlockSystem.h"

class CWXRSystem : public BlockSystem<WXRSystemData, GetWXRSystemData, ReleaseWXRSystemData> {
 public:
  explicit CWXRSystem(CProp* registry);
  void Update() override;
};
