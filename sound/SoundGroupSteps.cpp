#include "sound/CSoundSystem.h"

// Engine and propeller sounds: not built yet. Their bank loads nothing and
// their step does nothing.
void CSoundSystem::LoadEngineSounds() {}
void CSoundSystem::UpdatePowerPlantSounds() {}
