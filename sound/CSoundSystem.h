#pragma once
#include "blocks/CockpitInterfaceSystemData.h"
#include "blocks/SoundSystemData.h"
#include "framework/BlockSystem.h"

// The cockpit and cabin sound system; it also owns the cockpit-hardware
// interface block.
class CSoundSystem : public BlockSystem<SoundSystemData, GetSoundSystemData, ReleaseSoundSystemData> {
 public:
  explicit CSoundSystem(CProp* registry);
  ~CSoundSystem() override;
  void Update() override;

 private:
  CockpitInterfaceSystemData* CockpitInterface_;
};
