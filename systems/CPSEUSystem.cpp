#include "systems/CPSEUSystem.h"

CPSEUSystem::CPSEUSystem(CProp* registry) : BlockSystem(registry, 4) { constructed = 1; }

void CPSEUSystem::Update() {}
