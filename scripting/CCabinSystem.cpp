#include "scripting/CCabinSystem.h"

CCabinSystem::CCabinSystem(CProp* registry) : BlockSystem(registry, 32) { constructed = 1; }

void CCabinSystem::Update() {}
