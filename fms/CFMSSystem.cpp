#include "fms/CFMSSystem.h"

#include "framework/CProp.h"

CFMSSystem::CFMSSystem(CProp* registry) : BlockSystem(registry, 4) {
  if (block_) {
    block_->FMC[0].num = 0;
    block_->FMC[1].num = 1;
  }
  registry->addObject("LOADSTATE FMS SYSTEM", reinterpret_cast<void*>(&CFMSSystem::LoadState));
  constructed = 1;
}

// The callback goes with the system, so a later load cannot reach a freed block.
CFMSSystem::~CFMSSystem() { registry_->removeObject("LOADSTATE FMS SYSTEM"); }

void CFMSSystem::Update() {}

uint16_t CFMSSystem::LoadState(void*, uint32_t, CProp*) { return 0; }
