#pragma once
#include "blocks/FMCSystemData.h"
#include "framework/BlockSystem.h"

class CFMSSystem : public BlockSystem<FMCSystemData, GetFMCSystemData, ReleaseFMCSystemData> {
 public:
  explicit CFMSSystem(CProp* registry);
  ~CFMSSystem() override;
  void Update() override;

  // A loaded situation resets both units' route data. It takes no bytes of its own.
  static uint16_t LoadState(void* buffer, uint32_t capacity, CProp* registry);
};
