#include "systems/CHydraulicSystem.h"

CHydraulicSystem::CHydraulicSystem(CProp* registry) : BlockSystem(registry, 2) { constructed = 1; }

void CHydraulicSystem::Update() {}
