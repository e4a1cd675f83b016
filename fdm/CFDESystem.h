#pragma once
#include <array>
#include <cstdint>

#include "blocks/FDESystemData.h"
#include "framework/BlockSystem.h"

// The flight-dynamics bridge: loads the aircraft into the flight model, feeds
// it every tick and writes its results into "FDE System data".
class CFDESystem : public BlockSystem<FDESystemData, GetFDESystemData, ReleaseFDESystemData> {
 public:
  // Per engine 130 bytes of engine and propeller state, then 3 gear-contact bytes.
  static constexpr uint16_t kSavedStateBytes = 263;

  explicit CFDESystem(CProp* registry);
  ~CFDESystem() override;
  void Update() override;

  static uint16_t SaveState(void* buffer, uint32_t capacity, CProp* registry);
  static uint16_t LoadState(void* buffer, uint32_t capacity, CProp* registry);

 private:
  std::array<uint8_t, kSavedStateBytes> saved_state_{};
};
