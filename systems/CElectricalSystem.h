#pragma once
#include "blocks/ElectricalSystemData.h"
#include "framework/BlockSystem.h"

class CElectricalSystem : public BlockSystem<ElectricalSystemData, GetElectricalSystemData, ReleaseElectricalSystemData> {
 public:
  explicit CElectricalSystem(CProp* registry);
  void Update() override;
};
