#pragma once
#include "blocks/ClocksSystemData.h"
#include "framework/BlockSystem.h"

class CClocksSystem : public BlockSystem<ClocksSystemData, GetClocksSystemData, ReleaseClocksSystemData> {
 public:
  explicit CClocksSystem(CProp* registry);
  ~CClocksSystem() override;
  void Update() override;

  // A loaded situation clears both clocks' timers. It takes no bytes of its own.
  static uint16_t LoadState(void* buffer, uint32_t capacity, CProp* registry);
};
