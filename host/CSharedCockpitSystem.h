/*
 * Binds the BlockSystem template to SharedCockpitSystemData and its get and release functions.
 */
#pragma once
#include "blocks/SharedCockpitSystemData.h"
#include "framework/BlockSystem.h"

class CSharedCockpitSystem : public BlockSystem<SharedCockpitSystemData, GetSharedCockpitSystemData, ReleaseSharedCockpitSystemData> {
 public:
  explicit CSharedCockpitSystem(CProp* registry);
  void Update() override;
};
