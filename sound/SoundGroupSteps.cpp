#include "sound/CSoundSystem.h"

// Chimes, announcements and music, airframe and environment sounds, engine
// and propeller sounds: not built yet. Their banks load nothing and their
// steps do nothing.
void CSoundSystem::LoadChimesAndStreams() {}
void CSoundSystem::LoadDynamicsSounds() {}
void CSoundSystem::UpdateCabinAudio() {}
void CSoundSystem::UpdateDynamicsSounds() {}
void CSoundSystem::FreeMusicList() {}
