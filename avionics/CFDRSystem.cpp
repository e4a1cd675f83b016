#include "avionics/CFDRSystem.h"

CFDRSystem::CFDRSystem(CProp* registry) : BlockSystem(registry, 32) { constructed = 1; }

void CFDRSystem::Update() {}
