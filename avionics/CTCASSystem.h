#pragma once
#include "blocks/TCASSystemData.h"
#include "framework/BlockSystem.h"

class CTCASSystem : public BlockSystem<TCASSystemData, GetTCASSystemData, ReleaseTCASSystemData> {
 public:
  explicit CTCASSystem(CProp* registry);
  void Update() override;
};
