/*
 * Hands the registry and 8 to the base, then marks itself constructed; Update does nothing.
 */
#include "host/CSharedCockpitSystem.h"

CSharedCockpitSystem::CSharedCockpitSystem(CProp* registry) : BlockSystem(registry, 8) { constructed = 1; }

void CSharedCockpitSystem::Update() {}
