#include "sound/CSoundSystem.h"

CSoundSystem::CSoundSystem(CProp* registry)
    : BlockSystem(registry, 0), CockpitInterface_(GetCockpitInterfaceSystemData(registry)) {
  constructed = 1;
}

// The cockpit-interface block is freed with the sound system, so that no
// registry name outlives it.
CSoundSystem::~CSoundSystem() { ReleaseCockpitInterfaceSystemData(registry_); }

void CSoundSystem::Update() {}
