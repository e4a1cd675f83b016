#include "scripting/CMaintenanceSystem.h"

CMaintenanceSystem::CMaintenanceSystem(CProp* registry) : BlockSystem(registry, 32) { constructed = 1; }

void CMaintenanceSystem::Update() {}
