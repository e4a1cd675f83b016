/*
 * Connects the event steps to the sound system: it supplies their voices, fills their bank of
 * sounds and runs them. A pass enters through UpdateEventSounds, or through a method for one step,
 * and RunSteps gathers the block pointers, builds a short-lived EventSoundSteps and hands it to
 * the step. What the steps ask for comes back through SoundSystemVoices, which turns a sound
 * number into a bank voice and calls CSoundSystem. The bank and the step state live in
 * event_sounds_, so they outlast the objects made for each run. LoadEventBank sets both up, so it
 * has to come before the first update.
 */
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "blocks/SoundSystemData.h"
#include "framework/ErrorLog.h"
#include "sound/CRiffWave.h"
#include "sound/CSoundSystem.h"
#include "sound/EventSoundSteps.h"

namespace {

// The event steps' voice operations over the sound system's voice layer.
class SoundSystemVoices : public EventVoicePort {
 public:
  explicit SoundSystemVoices(CSoundSystem& sound) : sound_(sound), bank_(sound.event_sounds_.bank) {}

  void Play(int sound, float level, float ratio) override { sound_.PlaySound(Voice(sound), level, ratio); }
  void Stop(int sound) override { sound_.StopSound(Voice(sound)); }
  bool IsSounding(int sound) override { return sound_.IsVoiceSounding(Voice(sound)); }
  void LoadAndPlay(int sound, const char* file, float level, float ratio) override {
    sound_.LoadVoiceFile(Voice(sound), file, level, ratio);
  }
  void Rewind(int sound) override { sound_.SubmitSoundBuffer(Voice(sound), 0, 0); }
  void MarkPlaying(int sound) override {
    if (SoundVoice* v = Voice(sound)) v->playing = 1;
  }
  void RouteClick(int sound, int32_t channel_map, const sound3DPosType& where) override;

 private:
  // Gives null for a number outside the bank, so a bad number never indexes past its end. Callers
  // here either test the result or pass it on to the sound system.
  SoundVoice* Voice(int sound) { return sound >= 0 && sound < kEventSoundCount ? &bank_[sound] : nullptr; }

  CSoundSystem& sound_;
  SoundVoice* bank_;
};

// Works by replacing the voice's level matrix towards the main output, one source channel to each
// output channel. Without a bank voice or an output voice it returns and the earlier routing
// stays.
void SoundSystemVoices::RouteClick(int sound, int32_t channel_map, const sound3DPosType& where) {
  SoundVoice* voice = Voice(sound);
  SoundOutput& output = sound_.main_output();
  if (!voice || !voice->voice || !output.voice) return;
  // Starts at zero, so a channel that is not chosen below is silent; a map of 0 therefore mutes
  // the click on all channels.
  float matrix[32] = {};
  if (channel_map == -1) {
    // The listener as the 3-D step places it in the cockpit: the same
    // conventions, x mirrored.
    const SoundSystemData& block = *sound_.Sound_;
    // This is the same listener object that Update3D uses, not a copy. Update3D sets position,
    // front and top again before it calculates with them, so the values written here do not leak
    // into the group matrices.
    audio::Listener& listener = sound_.positioned_.listener;
    listener.position = {-static_cast<float>(block.listener_x), static_cast<float>(block.listener_y),
                         static_cast<float>(block.listener_z)};
    audio::Matrix4 rotation;
    audio::D3DXMatrixRotationYawPitchRoll(&rotation, static_cast<float>(block.listener_heading),
                                          static_cast<float>(block.listener_pitch),
                                          static_cast<float>(block.listener_bank));
    const audio::Vector3 front{0, 0, -1}, top{0, 1, 0};
    audio::D3DXVec3TransformNormal(&listener.front, &front, &rotation);
    audio::D3DXVec3TransformNormal(&listener.top, &top, &rotation);
    audio::Emitter emitter;
    // The x axis is mirrored just as for the listener. Mirroring one without the other would swap
    // left and right.
    emitter.position = {-static_cast<float>(where.x), static_cast<float>(where.y), static_cast<float>(where.z)};
    emitter.front = {0, 0, -1};
    emitter.top = {0, 1, 0};
    emitter.inner_radius = 2.0f;
    emitter.inner_radius_angle = 0.7853982f;
    emitter.channel_count = 1;
    emitter.curve_distance_scaler = 3.0f;
    emitter.doppler_scaler = 0.0f;
    audio::DspSettings dsp;
    dsp.matrix_coefficients = matrix;
    dsp.src_channel_count = 1;
    dsp.dst_channel_count = output.channel_count;
    audio::X3DAudioCalculate(output.positioner, listener, emitter, audio::kCalculateMatrix, &dsp);
  } else {
    // Bit i opens output channel i at full level: a map of 5 has bits 0 and 2 set, so matrix[0]
    // and matrix[2] become 1. Bits from 16 upwards are ignored.
    for (int i = 0; i < 16; ++i)
      if ((channel_map >> i) & 1) matrix[i] = 1.0f;
  }
  voice->voice->SetOutputMatrix(output.voice, 1, output.channel_count, matrix);
}

// Copies the pointers, not the blocks, so what a step writes reaches the shared blocks directly.
EventSoundBlocks BlocksOf(const CSoundSystem& s) {
  EventSoundBlocks b;
  b.Sound_ = s.Sound_;
  b.airData_ = s.airData_;
  b.fdeData_ = s.fdeData_;
  b.electricsData_ = s.electricsData_;
  b.FADEC_ = s.FADEC_;
  b.FlightControls_ = s.FlightControls_;
  b.CautionWarning_ = s.CautionWarning_;
  b.EGPWS_ = s.EGPWS_;
  b.TCAS_ = s.TCAS_;
  b.Stall_ = s.Stall_;
  b.AFCS_ = s.AFCS_;
  b.Fire_ = s.Fire_;
  b.PSEU_ = s.PSEU_;
  b.Audio_ = s.Audio_;
  b.Cabin_ = s.Cabin_;
  b.EFISdata_ = s.EFISdata_;
  b.Air_ = s.Air_;
  b.Antiice_ = s.Antiice_;
  b.SharedCockpit_ = s.SharedCockpit_;
  return b;
}

// Tells this seat's clicks from the other seat's for the life of the system.
uint16_t Identity(const CSoundSystem& s) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&s)); }

// Runs one step (or the whole group) over this system's blocks and voices.
template <class Step>
void RunSteps(CSoundSystem& s, Step step) {
  const EventSoundBlocks blocks = BlocksOf(s);
  // One missing block skips the whole run, even for a step that does not need that block, and
  // leaves the step state as it was.
  if (!blocks.IsComplete()) return;
  SoundSystemVoices voices(s);
  // The state is passed by reference; that is how counters and last-seen values survive although
  // this object is gone after the call.
  EventSoundSteps steps(blocks, s.event_sounds_.steps, voices, Identity(s), s.event_sounds_.click_channel_map);
  step(steps);
}

}  // namespace

void CSoundSystem::LoadEventBank() {
  event_sounds_.click_channel_map = SoundSetting("switch_clicks_map");
  for (int i = 0; i < kEventSoundCount; ++i) {
    // Table and bank share one index, which is also the sound number the steps use, so their order
    // must stay in line.
    const EventSoundBankEntry& entry = EventSoundBank[i];
    SoundVoice& voice = event_sounds_.bank[i];
    std::vector<audio::Voice*> sends;
    switch (entry.route) {
      case EventSoundRoute::kAvionicsFanGroup: sends = {group(kAvionicsFanGroup).voice}; break;
      case EventSoundRoute::kLeftAmbientWindGroup: sends = {group(kLeftAmbientWindGroup).voice}; break;
      case EventSoundRoute::kRightAmbientWindGroup: sends = {group(kRightAmbientWindGroup).voice}; break;
      case EventSoundRoute::kCombinedWindGroup: sends = {group(kCombinedWindGroup).voice}; break;
      case EventSoundRoute::kCrewGroups:
        sends = {group(kLeftPilotHeadsetGroup).voice, group(kRightPilotHeadsetGroup).voice,
                 group(kLeftPilotSpeakerGroup).voice, group(kRightPilotSpeakerGroup).voice,
                 group(kObserverGroup).voice};
        break;
      case EventSoundRoute::kApuGroup: sends = {group(kApuGroup).voice}; break;
      case EventSoundRoute::kGpuGroup: sends = {group(kGpuGroup).voice}; break;
      case EventSoundRoute::kMasteringVoice: break;
    }
    // A group whose voice could not be made is no send target.
    std::erase(sends, nullptr);
    // Sounds without a usable group take the same path as those routed to the mastering voice,
    // with a null list instead of an empty one. A crew sound with two of its five groups missing
    // still keeps the other three.
    const bool to_output = entry.route == EventSoundRoute::kMasteringVoice || sends.empty();
    CreateVoice(voice, entry.file, to_output ? nullptr : &sends, entry.flags, 0);
  }
  // Resets counters and last-seen values along with the freshly loaded voices, so no sequence
  // carries on from an earlier bank.
  event_sounds_.steps = EventStepState{};
}

void CSoundSystem::UpdateEventSounds() {
  // The whole group goes through a single RunSteps call, so all steps of a pass share one set of
  // block pointers.
  RunSteps(*this, [this](EventSoundSteps& s) { s.Update(PassCounter()); });
}

void CSoundSystem::UpdateWarningChime() { RunSteps(*this, [](EventSoundSteps& s) { s.UpdateWarningChime(); }); }
void CSoundSystem::UpdateFanAndBleedSounds() {
  RunSteps(*this, [](EventSoundSteps& s) { s.UpdateFanAndBleedSounds(); });
}
void CSoundSystem::UpdateTrimAndShakerSounds() {
  RunSteps(*this, [](EventSoundSteps& s) { s.UpdateTrimAndShakerSounds(); });
}
void CSoundSystem::UpdateEgpwsVoice() { RunSteps(*this, [](EventSoundSteps& s) { s.UpdateEgpwsVoice(); }); }
void CSoundSystem::UpdateTcasVoice() { RunSteps(*this, [](EventSoundSteps& s) { s.UpdateTcasVoice(); }); }
void CSoundSystem::UpdateAutopilotDisconnect() {
  RunSteps(*this, [](EventSoundSteps& s) { s.UpdateAutopilotDisconnect(); });
}
void CSoundSystem::UpdateFireBell() { RunSteps(*this, [](EventSoundSteps& s) { s.UpdateFireBell(); }); }
void CSoundSystem::UpdateGearWarningHorn() { RunSteps(*this, [](EventSoundSteps& s) { s.UpdateGearWarningHorn(); }); }
void CSoundSystem::UpdateOverspeedWarning() {
  RunSteps(*this, [](EventSoundSteps& s) { s.UpdateOverspeedWarning(); });
}
void CSoundSystem::UpdateAltitudeAlert() { RunSteps(*this, [](EventSoundSteps& s) { s.UpdateAltitudeAlert(); }); }
void CSoundSystem::UpdateReverseHorn() { RunSteps(*this, [](EventSoundSteps& s) { s.UpdateReverseHorn(); }); }
void CSoundSystem::UpdateComExchangeClick() {
  RunSteps(*this, [](EventSoundSteps& s) { s.UpdateComExchangeClick(); });
}
void CSoundSystem::UpdateSwitchClicks() { RunSteps(*this, [](EventSoundSteps& s) { s.UpdateSwitchClicks(); }); }
void CSoundSystem::PostLeverClicks() { RunSteps(*this, [](EventSoundSteps& s) { s.PostLeverClicks(); }); }
void CSoundSystem::UpdateWiperSounds() { RunSteps(*this, [](EventSoundSteps& s) { s.UpdateWiperSounds(); }); }
void CSoundSystem::UpdateApuAndGpuSounds() { RunSteps(*this, [](EventSoundSteps& s) { s.UpdateApuAndGpuSounds(); }); }

// Detects sound by progress: a stored count of 4800 and a new count of 5280 gives true, while 4800
// again gives false. The call stores the new count, so a second test before the voice has advanced
// answers false and clears the playing mark.
bool CSoundSystem::IsVoiceSounding(SoundVoice* voice) {
  if (!voice || !voice->voice) return false;
  audio::VoiceState state;
  voice->voice->GetState(&state);
  const uint32_t played = static_cast<uint32_t>(state.samples_played);
  if (played == voice->samples_played) {
    voice->playing = 0;
    return false;
  }
  voice->samples_played = played;
  voice->playing = 1;
  return true;
}

void CSoundSystem::LoadVoiceFile(SoundVoice* voice, const char* file_name, float level, float ratio) {
  if (!voice || !voice->voice) return;
  // A one-shot voice keeps no playing mark once started, and a stop would
  // then leave its buffer queued over the samples freed here: mark it, so
  // that the stop flushes whatever still plays.
  voice->playing = 1;
  StopSound(voice);
  std::free(voice->samples);
  // Cleared before the read, so that a failed load leaves no pointer to freed memory and the next
  // load can free it again without harm.
  voice->samples = nullptr;
  voice->size = 0;
  // On failure the old sound is already gone, and the voice is left stopped with nothing queued.
  if (!ReadWaveSamples(*voice, file_name, nullptr)) return;
  SubmitSoundBuffer(voice, 0, 0);
  PlaySound(voice, level, ratio);
}
