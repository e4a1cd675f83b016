#include "systems/COilSystem.h"

COilSystem::COilSystem(CProp* registry) : BlockSystem(registry, 2) { constructed = 1; }

void COilSystem::Update() {}
