#include "sound/CSoundSystem.h"

// The 3-D step: not built yet; the groups keep the engine's default routing.
void CSoundSystem::Update3D(float, float, float, float, float, float, float, uint8_t, float) {}
