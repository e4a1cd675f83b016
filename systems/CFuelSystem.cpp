#include "systems/CFuelSystem.h"

CFuelSystem::CFuelSystem(CProp* registry) : BlockSystem(registry, 8) { constructed = 1; }

void CFuelSystem::Update() {}
