#include "systems/CFireSystem.h"

CFireSystem::CFireSystem(CProp* registry) : BlockSystem(registry, 32) { constructed = 1; }

void CFireSystem::Update() {}
