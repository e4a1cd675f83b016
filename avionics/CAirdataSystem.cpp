#include "avionics/CAirdataSystem.h"

CAirdataSystem::CAirdataSystem(CProp* registry) : BlockSystem(registry, 4) { constructed = 1; }

void CAirdataSystem::Update() {}
