#include "avionics/CClocksSystem.h"

#include "framework/CProp.h"

CClocksSystem::CClocksSystem(CProp* registry) : BlockSystem(registry, 8) {
  registry->addObject("LOADSTATE CLOCKS SYSTEM", reinterpret_cast<void*>(&CClocksSystem::LoadState));
  constructed = 1;
}

// The callback goes with the system, so a later load cannot reach a freed block.
CClocksSystem::~CClocksSystem() { registry_->removeObject("LOADSTATE CLOCKS SYSTEM"); }

void CClocksSystem::Update() {}

uint16_t CClocksSystem::LoadState(void*, uint32_t, CProp*) { return 0; }
