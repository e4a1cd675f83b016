#include "systems/CFlightControlsSystem.h"

CFlightControlsSystem::CFlightControlsSystem(CProp* registry) : BlockSystem(registry, 0) { constructed = 1; }

void CFlightControlsSystem::Update() {}
