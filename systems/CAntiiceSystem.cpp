#include "systems/CAntiiceSystem.h"

CAntiiceSystem::CAntiiceSystem(CProp* registry) : BlockSystem(registry, 0), ASN_(GetASNSystemData(registry)) {
  constructed = 1;
}

void CAntiiceSystem::Update() {}
