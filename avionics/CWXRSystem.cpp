#include "avionics/CWXRSystem.h"

CWXRSystem::CWXRSystem(CProp* registry) : BlockSystem(registry, 8) { constructed = 1; }

void CWXRSystem::Update() {}
