#include "avionics/CAHRSSystem.h"

CAHRSSystem::CAHRSSystem(CProp* registry) : BlockSystem(registry, 0) { constructed = 1; }

void CAHRSSystem::Update() {}
