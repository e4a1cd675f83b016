#include "avionics/CAFCSSystem.h"

CAFCSSystem::CAFCSSystem(CProp* registry) : BlockSystem(registry, 4) { constructed = 1; }

void CAFCSSystem::Update() {}
