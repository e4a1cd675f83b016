#include "systems/CFADECSystem.h"

CFADECSystem::CFADECSystem(CProp* registry) : BlockSystem(registry, 4) { constructed = 1; }

void CFADECSystem::Update() {}
