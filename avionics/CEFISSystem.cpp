#include "avionics/CEFISSystem.h"

CEFISSystem::CEFISSystem(CProp* registry) : BlockSystem(registry, 1) {
  // The standby display starts dimmer than the others.
  if (block_) block_->STBY_.brightness = 192;
  constructed = 1;
}

void CEFISSystem::Update() {}
