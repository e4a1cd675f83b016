#pragma once
#include "blocks/AudioSystemData.h"
#include "framework/BlockSystem.h"

class CAudioSystem : public BlockSystem<AudioSystemData, GetAudioSystemData, ReleaseAudioSystemData> {
 public:
  explicit CAudioSystem(CProp* registry);
  void Update() override;
};
