#pragma once
#include "blocks/EGPWSSystemData.h"
#include "framework/BlockSystem.h"

class CEGPWSSystem : public BlockSystem<EGPWSSystemData, GetEGPWSSystemData, ReleaseEGPWSSystemData> {
 public:
  explicit CEGPWSSystem(CProp* registry);
  ~CEGPWSSystem() override;
  void Update() override;
};
