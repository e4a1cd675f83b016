#include "fms/CFMSSystem.h"

void CFMSSystem::UpdateApproachMode(FMCUnitType&) {}
