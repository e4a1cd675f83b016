/*
 * Hands the registry and 64 to the base, then marks itself constructed; Update does nothing.
 */
#include "host/CASNSystem.h"

CASNSystem::CASNSystem(CProp* registry) : BlockSystem(registry, 64) { constructed = 1; }

void CASNSystem::Update() {}
