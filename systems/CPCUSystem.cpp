#include "systems/CPCUSystem.h"

CPCUSystem::CPCUSystem(CProp* registry) : BlockSystem(registry, 4) { constructed = 1; }

void CPCUSystem::Update() {}
