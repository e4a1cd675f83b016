#include "sound/CSoundSystem.h"

// The event sounds and switch clicks: not built yet. The bank loads nothing
// and the group step does nothing.
void CSoundSystem::LoadEventBank() {}
void CSoundSystem::UpdateEventSounds() {}
void CSoundSystem::UpdateWarningChime() {}
void CSoundSystem::UpdateFanAndBleedSounds() {}
void CSoundSystem::UpdateTrimAndShakerSounds() {}
void CSoundSystem::UpdateEgpwsVoice() {}
void CSoundSystem::UpdateTcasVoice() {}
void CSoundSystem::UpdateAutopilotDisconnect() {}
void CSoundSystem::UpdateFireBell() {}
void CSoundSystem::UpdateGearWarningHorn() {}
void CSoundSystem::UpdateOverspeedWarning() {}
void CSoundSystem::UpdateAltitudeAlert() {}
void CSoundSystem::UpdateReverseHorn() {}
void CSoundSystem::UpdateComExchangeClick() {}
void CSoundSystem::UpdateSwitchClicks() {}
void CSoundSystem::PostLeverClicks() {}
void CSoundSystem::UpdateWiperSounds() {}
void CSoundSystem::UpdateApuAndGpuSounds() {}
bool CSoundSystem::IsVoiceSounding(SoundVoice*) { return false; }
void CSoundSystem::LoadVoiceFile(SoundVoice*, const char*, float, float) {}
