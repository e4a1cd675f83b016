#include "systems/CStallSystem.h"

CStallSystem::CStallSystem(CProp* registry) : BlockSystem(registry, 8) { constructed = 1; }

void CStallSystem::Update() {}
