#include "avionics/CEGPWSSystem.h"

#include "framework/CProp.h"

CEGPWSSystem::CEGPWSSystem(CProp* registry) : BlockSystem(registry, 4) {
  registry->addObject("EGPWS SYS INST", this);
  constructed = 1;
}

CEGPWSSystem::~CEGPWSSystem() { registry_->removeObject("EGPWS SYS INST"); }

void CEGPWSSystem::Update() {}
