#include "avionics/CHGSSystem.h"

CHGSSystem::CHGSSystem(CProp* registry) : BlockSystem(registry, 0) { constructed = 1; }

void CHGSSystem::Update() {}
