#include "fms/CNavDataSystem.h"

#include "framework/CProp.h"

CNavDataSystem::CNavDataSystem(CProp* registry) : BlockSystem(registry, 0) {
  registry->addObject("NavData Link", this);
  constructed = 1;
}

CNavDataSystem::~CNavDataSystem() { registry_->removeObject("NavData Link"); }

void CNavDataSystem::Update() {}
