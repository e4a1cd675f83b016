#include "scripting/CInstructorSystem.h"

CInstructorSystem::CInstructorSystem(CProp* registry) : BlockSystem(registry, 32) { constructed = 1; }

void CInstructorSystem::Update() {}
