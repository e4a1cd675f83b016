#include "avionics/CCautionWarningSystem.h"

CCautionWarningSystem::CCautionWarningSystem(CProp* registry) : BlockSystem(registry, 16) { constructed = 1; }

void CCautionWarningSystem::Update() {}
