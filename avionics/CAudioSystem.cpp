#include "avionics/CAudioSystem.h"

CAudioSystem::CAudioSystem(CProp* registry) : BlockSystem(registry, 4) { constructed = 1; }

void CAudioSystem::Update() {}
