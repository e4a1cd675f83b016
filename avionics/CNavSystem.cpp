#include "avionics/CNavSystem.h"

CNavSystem::CNavSystem(CProp* registry) : BlockSystem(registry, 0) { constructed = 1; }

void CNavSystem::Update() {}
