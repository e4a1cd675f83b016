#include "systems/air/CAirSystem.h"

CAirSystem::CAirSystem(CProp* registry) : BlockSystem(registry, 0) { constructed = 1; }

void CAirSystem::Update() {}
