/*
 * Binds the BlockSystem template to ASNSystemData and its get and release functions.
 */
#pragma once
#include "blocks/ASNSystemData.h"
#include "framework/BlockSystem.h"

class CASNSystem : public BlockSystem<ASNSystemData, GetASNSystemData, ReleaseASNSystemData> {
 public:
  explicit CASNSystem(CProp* registry);
  void Update() override;
};
