#include "avionics/CTCASSystem.h"

CTCASSystem::CTCASSystem(CProp* registry) : BlockSystem(registry, 1) { constructed = 1; }

void CTCASSystem::Update() {}
