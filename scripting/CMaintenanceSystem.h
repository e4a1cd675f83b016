#pragma once
#include "blocks/MaintenanceSystemData.h"
#include "framework/BlockSystem.h"

class CMaintenanceSystem : public BlockSystem<MaintenanceSystemData, GetMaintenanceSystemData, ReleaseMaintenanceSystemData> {
 public:
  explicit CMaintenanceSystem(CProp* registry);
  void Update() override;
};
