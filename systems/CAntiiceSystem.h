#pragma once
#include "blocks/ASNSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "framework/BlockSystem.h"

// Ice protection. It reads the outside weather engine's icing data, so it
// fetches that block during construction; the weather engine's block is
// therefore registered before the joystick block that shares its id base.
class CAntiiceSystem : public BlockSystem<AntiiceSystemData, GetAntiiceSystemData, ReleaseAntiiceSystemData> {
 public:
  explicit CAntiiceSystem(CProp* registry);
  void Update() override;

 private:
  ASNSystemData* ASN_;
};
