#pragma once
#include "blocks/InstructorSystemData.h"
#include "framework/BlockSystem.h"

class CInstructorSystem : public BlockSystem<InstructorSystemData, GetInstructorSystemData, ReleaseInstructorSystemData> {
 public:
  explicit CInstructorSystem(CProp* registry);
  void Update() override;
};
