/*
 * Builds and runs the voice layer: outputs, routing groups and single sounds. SelectDevice makes
 * the mastering voice, LoadRouting hangs the submix groups on it, and LoadBank then creates the
 * sounds that send into those groups, so the three have to run in that order. While the program
 * runs, SubmitSoundBuffer queues a sound's samples, and PlaySound and StopSound control its source
 * voice. Creation enters voices and groups in two pointer tables, which ReleaseVoices walks at
 * teardown. A failed creation leaves null pointers that the later calls test, so the sound stays
 * silent and the program carries on.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/ErrorLog.h"
#include "framework/InstallPath.h"
#include "framework/SettingsTable.h"
#include "sound/CRiffWave.h"
#include "sound/CSoundSystem.h"

namespace {

// Below this level a voice counts as silent and is stopped (unless its
// flags say it plays anyway).
constexpr float kSilenceLevel = 0.001f;
// The radio voices send into these groups with rate conversion switched off, so this rate has to
// equal kRadioSampleRate.
constexpr uint32_t kGroupRate_hz = 22050;
constexpr float kSpeedOfSound_mps = 343.5f;

// The index selects one of the three emitters of a SoundGroup, so entries may come in any order
// and leave views out.
struct EmitterSetting {
  int index;
  float x, y, z, inner_radius;
};

// Only the first emitter_count entries are applied; emitters not listed keep the defaults from
// CreateGroupVoice. The view mask adds up view types, so 5 means heard in views 1 and 4.
struct GroupSetting {
  const char* map_key;    // null: the group has no "_map" key
  const char* level_key;  // null: the combined wind group, which takes the larger wind levels
  uint16_t view_mask;
  bool headphone;
  int emitter_count;
  EmitterSetting emitters[3];
};

constexpr int kC = SoundGroup::kCockpitEmitter;
constexpr int kO = SoundGroup::kOutsideEmitter;
constexpr int kI = SoundGroup::kInsideEmitter;

// The nineteen groups in creation order, with their keys in section
// "SOUND" and their emitters (feet, in the listener's frame).
const GroupSetting kGroupSettings[CSoundSystem::kGroupCount] = {
    {"left_engine_sounds_map", "left_engine_sound_level", 7, false, 3,
     {{kC, 5.65f, 2, 2.5f, 2}, {kO, -15, 3, 0, 1}, {kI, -7.2f, 1, 2.5f, 2}}},
    {"right_engine_sounds_map", "right_engine_sound_level", 7, false, 3,
     {{kC, -5.65f, 2, 2.5f, 2}, {kO, 15, 3, 0, 1}, {kI, 7.2f, 1, 2.5f, 2}}},
    {"leftpilot_hpn_sounds_map", "leftpilot_hpn_sound_level", 1, true, 0, {}},
    {"rightpilot_hpn_sounds_map", "rightpilot_hpn_sound_level", 1, true, 0, {}},
    {"leftpilot_spkr_sounds_map", "leftpilot_spkr_sound_level", 1, false, 1, {{kC, -1.65f, 2, -2, 2}}},
    {"rightpilot_spkr_sounds_map", "rightpilot_spkr_sound_level", 1, false, 1, {{kC, 1.65f, 2, -2, 2}}},
    {"observer_sounds_map", "observer_sound_level", 1, false, 1, {{kC, 0, 1, 2.5f, 2}}},
    {"avionics_fan_map", "avionics_fan_sound_level", 1, false, 1, {{kC, 0, 0, 0, 8}}},
    {"cabin_sounds_map", "cabin_sounds_level", 5, false, 2, {{kC, 0, 1, 6, 1.75f}, {kI, 0, 2, -1, 1.75f}}},
    {"switch_clicks_map", "switch_clicks_sound_level", 1, false, 0, {}},
    {"NoseGear_sound_map", "NoseGear_sound_level", 7, false, 3,
     {{kC, 0, -3.5f, -3.5f, 4.5f}, {kO, -14, -4, -44.5f, 1.2f}, {kI, 0, -3.5f, -10.5f, 4.5f}}},
    {"LeftLandingGear_sound_map", "LeftLandingGear_sound_level", 3, false, 3,
     {{kC, 5.65f, 2, 2.5f, 2}, {kO, -15, 3, 0, 1}, {kI, -7.2f, 1, 2.5f, 2}}},
    {"RightLandingGear_sound_map", "RightLandingGear_sound_level", 3, false, 3,
     {{kC, -5.65f, 2, 2.5f, 2}, {kO, 15, 3, 0, 1}, {kI, 7.2f, 1, 2.5f, 2}}},
    {"LeftAmbientWindSound_map", "LeftAmbientWindSound_level", 5, false, 2,
     {{kC, -3, -0.2f, 0.1f, 1.5f}, {kI, -4.7f, 0, 0, 3}}},
    {"RightAmbientWindSound_map", "RightAmbientWindSound_level", 5, false, 2,
     {{kC, 3, -0.2f, 0.1f, 1.5f}, {kI, 4.7f, 0, 0, 3}}},
    {nullptr, nullptr, 1, false, 1, {{kC, 0, 1, -4, 2.5f}}},
    {"GroundRollSound_map", "GroundRollSound_level", 1, false, 2, {{kC, 0, 3, 0, 4}, {kI, 0, 3, 0, 4}}},
    {nullptr, "APUSound_level", 2, false, 1, {{kO, 0, 3, 50, 2}}},
    {nullptr, "GPUSound_level", 3, false, 1, {{kO, 10, 15, -50, 2}}},
};

// The leading decimal integer of text with an optional sign; 0 without
// digits. Long digit runs saturate instead of overflowing.
int32_t LeadingInteger(const std::string& text) {
  // "90abc" gives 90 and "-5" gives -5. Blanks are not skipped, so " 80" gives 0.
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping after each digit keeps the next multiplication by ten far inside 64 bits, and the
    // capped value can be negated and still fit the result.
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

// A level of 255 or more is 255; only the low 8 bits of the rest count.
uint8_t LevelByte(const std::string& text) {
  // 300 gives 255, and -5 gives 251, the low byte of its two's-complement form.
  const int32_t value = LeadingInteger(text);
  if (value >= 255) return 255;
  return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFF);
}

// Only these three flags concern the engine at creation; looping and the silence threshold are
// handled by SubmitSoundBuffer and PlaySound.
uint32_t CreationFlags(uint16_t flags) {
  uint32_t creation = 0;
  if (flags & kSoundFixedPitch) creation |= audio::kVoiceNoPitch;
  if (flags & kSoundNoRateConversion) creation |= audio::kVoiceNoSampleRateConversion;
  if (flags & kSoundUseFilter) creation |= audio::kVoiceUseFilter;
  return creation;
}

// A voice without a source voice stays silent; its samples are freed at
// once, since only registered voices are released at teardown.
void DropSamples(SoundVoice& voice) {
  std::free(voice.samples);
  voice.samples = nullptr;
  voice.size = 0;
}

}  // namespace

// The name must not be null, since it is appended to a std::string; ReadWaveSamples replaces a
// null name with an empty one.
std::string CSoundSystem::SoundPath(const char* file_name) const {
  return InstallPath(aircraft_folder_, std::string("\\sound\\") + file_name);
}

void CSoundSystem::SelectDevice() {
  const auto device_index = static_cast<uint8_t>(SoundSetting("MainPlaybackDeviceId"));
  // The headphone device is read and has no effect: the headphone output
  // always shares the main device.
  (void)SoundSetting("HPNPlaybackDeviceId");
  CreateMasteringVoice(main_output_, device_index, 0);
  // This copies the voice pointer and the positioner by value, so it has to come after the main
  // output has been set up.
  headphone_output_ = main_output_;
}

void CSoundSystem::CreateMasteringVoice(SoundOutput& output, uint8_t device_index, uint32_t sample_rate) {
  audio::MasteringVoice* voice = nullptr;
  const audio::Result result = engine_->CreateMasteringVoice(&voice, 0, sample_rate, 0, device_index);
  if (result != audio::kOk) {
    LogBaseError("CSoundSystem:CreateMasteringVoice fail; ", result);
    // Without a mastering voice the engine is given up. CreateGroupVoice and both CreateVoice
    // functions test engine_ and then create nothing, which leaves the whole system silent.
    engine_.reset();
    return;
  }
  output.voice = voice;
  audio::VoiceDetails details;
  voice->GetVoiceDetails(&details);
  output.channel_count = static_cast<uint8_t>(details.input_channels);
  audio::DeviceDetails device;
  engine_->GetDeviceDetails(device_index, &device);
  // The positioner needs the device's speaker layout, which is why the device details are fetched
  // first.
  audio::X3DAudioInitialize(device.channel_mask, kSpeedOfSound_mps, &output.positioner);
  output.volume = 1.0f;
}

// Reads up to three comma-separated levels in the order cockpit, inside, outside. "80,60,40" sets
// the three of them, while "80" gives 80, 100, 100. A missing key or a text shorter than two
// characters leaves the three at 100.
void CSoundSystem::ParseLevelTriple(const char* key, uint8_t levels[3]) const {
  levels[0] = levels[1] = levels[2] = 100;
  const std::string text = settings_ ? settings_->GetString("SOUND", key) : std::string();
  if (text.size() < 2) return;
  const size_t first = text.find(',');
  levels[0] = LevelByte(text.substr(0, first));
  if (first == std::string::npos) return;
  const size_t second = text.find(',', first + 1);
  // Without a second comma the rest of the text is the middle level. An empty middle part, as in
  // "80,,40", has no digits and becomes 0.
  levels[1] = LevelByte(text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
  // A trailing comma with nothing behind it leaves the third level at 100.
  if (second == std::string::npos || second + 1 >= text.size()) return;
  levels[2] = LevelByte(text.substr(second + 1));
}

void CSoundSystem::LoadRouting() {
  for (int g = 0; g < kGroupCount; ++g) {
    const GroupSetting& setting = kGroupSettings[g];
    SoundGroup& group = groups_[g];
    // The "_map" keys are read for every group and have no effect: every
    // group is positioned (the switch clicks read theirs again themselves).
    const int16_t map = setting.map_key ? static_cast<int16_t>(SoundSetting(setting.map_key)) : int16_t{-1};
    // This call resets the levels and emitters of the group, so the settings below have to be
    // applied after it.
    CreateGroupVoice(setting.headphone ? headphone_output_ : main_output_, group, map, setting.view_mask,
                     kGroupRate_hz);
    if (setting.level_key) {
      ParseLevelTriple(setting.level_key, group.levels);
    } else {
      // The wind groups on the left and right come earlier in the table, so their levels are
      // already parsed. With 100, 50, 100 on the left and 80, 70, 100 on the right, the combined
      // group gets 100, 70, 100.
      const SoundGroup& left = groups_[kLeftAmbientWindGroup];
      const SoundGroup& right = groups_[kRightAmbientWindGroup];
      for (int i = 0; i < 3; ++i) group.levels[i] = std::max(left.levels[i], right.levels[i]);
    }
    for (int e = 0; e < setting.emitter_count; ++e) {
      const EmitterSetting& em = setting.emitters[e];
      SetGroupEmitter(&group, em.index, em.x, em.y, em.z, em.inner_radius);
    }
  }
  hold_counter_ = 16;
  muted_ = 0;
}

void CSoundSystem::CreateGroupVoice(SoundOutput& output, SoundGroup& group, int16_t /*channel_map*/,
                                    uint16_t view_mask, uint32_t sample_rate) {
  // The group keeps a pointer to the output, so the output has to stay at its address as long as
  // the group is used.
  group.output = &output;
  group.view_mask = view_mask;
  group.voice = nullptr;
  if (engine_ && output.voice) {
    const std::vector<audio::Voice*> sends{output.voice};
    audio::SubmixVoice* voice = nullptr;
    // A group whose voice cannot be made stays without one: the 3-D step
    // and the voice creation skip it.
    if (engine_->CreateSubmixVoice(&voice, 1, sample_rate, 0, 0, &sends) == audio::kOk) group.voice = voice;
  }
  group.channel_map = -1;
  for (int e = 0; e < 3; ++e) {
    audio::Emitter& emitter = group.emitters[e];
    emitter = audio::Emitter{};
    emitter.front = {0, 0, -1};
    emitter.top = {0, 1, 0};
    // These radii are defaults, which SetGroupEmitter replaces for the emitters in the settings
    // table.
    emitter.inner_radius = e == SoundGroup::kCockpitEmitter ? 20.0f : 2.0f;
    emitter.channel_count = 1;
    // The larger scaler stretches the distance falloff outside to ten times that of the two inside
    // views.
    emitter.curve_distance_scaler = e == SoundGroup::kOutsideEmitter ? 30.0f : 3.0f;
    emitter.doppler_scaler = 0;
  }
  group.levels[0] = group.levels[1] = group.levels[2] = 100;
  // Entered even when the voice could not be made; ReleaseVoices tests the voice pointer before
  // destroying it.
  if (group_count_ < kMaxGroups) group_table_[group_count_++] = &group;
}

void CSoundSystem::SetGroupEmitter(SoundGroup* group, int emitter_index, float x, float y, float z,
                                   float inner_radius) {
  // Only position and inner radius change here; orientation, scalers and channel count stay as
  // CreateGroupVoice set them.
  if (!group || emitter_index < 0 || emitter_index > 2) return;
  audio::Emitter& emitter = group->emitters[emitter_index];
  emitter.position = {x, y, z};
  emitter.inner_radius = inner_radius;
}

// Runs after LoadRouting, because the procedural voices look up their groups' submix voices when
// they are created.
void CSoundSystem::LoadBank() {
  LoadEventBank();
  CreateProceduralVoices();
  LoadChimesAndStreams();
  LoadDynamicsSounds();
  LoadEngineSounds();
}

// The table stores the address of the record, so a registered SoundVoice must not move or be
// destroyed before ReleaseVoices has run.
void CSoundSystem::RegisterVoice(SoundVoice& voice) {
  if (voice_count_ < kMaxVoices - 1) voices_[voice_count_++] = &voice;
}

void CSoundSystem::CreateVoice(SoundVoice& voice, uint32_t byte_count, const std::vector<audio::Voice*>* sends,
                               uint16_t flags, uint16_t sample_rate) {
  // The record is overwritten without freeing anything, so the voice passed in must not own
  // samples or a source voice.
  voice = SoundVoice{};
  voice.flags = flags;
  if (!engine_) return;
  // The format is 16-bit mono: 2 bytes per sample frame, and at 22,050 samples per second 44,100
  // bytes per second.
  audio::WaveFormat format{audio::kFormatPcm, 1, sample_rate, uint32_t{sample_rate} * 2u, 2, 16, 0};
  // Zero-filled by calloc: a buffer whose sound is never written (a radio
  // no station is heard on) costs no pages.
  voice.samples = static_cast<uint8_t*>(std::calloc(byte_count == 0 ? 1 : byte_count, 1));
  if (!voice.samples) return;
  voice.size = byte_count;
  audio::SourceVoice* source = nullptr;
  const audio::Result result = engine_->CreateSourceVoice(&source, format, CreationFlags(flags), 2.0f, sends);
  if (result != audio::kOk) {
    LogBaseError("CSoundSystem:CreateSourceVoice fail: ", result);
    DropSamples(voice);
    return;
  }
  // No buffer is queued here: the buffer is still empty, and whoever fills it submits it
  // afterwards.
  voice.voice = source;
  RegisterVoice(voice);
}

// Loads the whole file into a new buffer. The voice is changed only after a complete read, so on
// failure it keeps its empty state and has nothing to free.
bool CSoundSystem::ReadWaveSamples(SoundVoice& voice, const char* file_name, audio::WaveFormat* format) {
  CRiffWave wav;
  const std::string path = SoundPath(file_name ? file_name : "");
  audio::Result result = wav.Open(path.c_str(), nullptr, CRiffWave::kModeRead);
  if (result != audio::kOk) {
    LogBaseError("CSoundSystem:wav.Open fail: ", result);
    return false;
  }
  const uint32_t size = wav.GetSize();
  // Every byte is read from the file below, or the buffer goes.
  auto* samples = static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
  if (!samples) {
    LogBaseError("CSoundSystem:wav.Read fail: ", audio::kOutOfMemory);
    return false;
  }
  uint32_t read = 0;
  result = wav.Read(samples, size, &read);
  // A short read counts as a failure even when Read reports success; it is then logged as kFail.
  if (result != audio::kOk || read != size) {
    LogBaseError("CSoundSystem:wav.Read fail: ", result != audio::kOk ? result : audio::kFail);
    std::free(samples);
    return false;
  }
  // From here the voice owns the buffer, and DropSamples or ReleaseVoices frees it.
  voice.samples = samples;
  voice.size = size;
  // The format is copied because wav, which holds it, is destroyed on return.
  if (format) *format = *wav.format();
  return true;
}

// A file voice plays at the file's own sample rate; the rate argument
// serves procedural voices only.
void CSoundSystem::CreateVoice(SoundVoice& voice, const char* file_name, const std::vector<audio::Voice*>* sends,
                               uint16_t flags, uint16_t /*sample_rate*/) {
  voice = SoundVoice{};
  voice.flags = flags;
  if (!engine_) return;
  audio::WaveFormat format;
  if (!ReadWaveSamples(voice, file_name, &format)) return;

  audio::SourceVoice* source = nullptr;
  const audio::Result result = engine_->CreateSourceVoice(&source, format, CreationFlags(flags), 2.0f, sends);
  if (result != audio::kOk) {
    LogBaseError("CSoundSystem:CreateSourceVoice fail: ", result);
    DropSamples(voice);
    return;
  }
  voice.voice = source;
  // PlaySound submits a buffer for one-shots only, so a looped file sound needs its samples queued
  // here before its first start.
  SubmitSoundBuffer(&voice, 0, 0);
  RegisterVoice(voice);
}

void CSoundSystem::CreateRoutedVoice(SoundVoice& voice, const char* file_name, audio::Voice* target,
                                     uint16_t flags, uint16_t sample_rate) {
  const std::vector<audio::Voice*> sends{target};
  // A null target is passed on as no send list at all, not as a list with a null entry.
  CreateVoice(voice, file_name, target ? &sends : nullptr, flags, sample_rate);
}

void CSoundSystem::CreateRoutedVoice(SoundVoice& voice, uint32_t byte_count, audio::Voice* target, uint16_t flags,
                                     uint16_t sample_rate) {
  const std::vector<audio::Voice*> sends{target};
  CreateVoice(voice, byte_count, target ? &sends : nullptr, flags, sample_rate);
}

// Can be called repeatedly for the same sound. A looped voice is started once and then only has
// its level and ratio updated, while each audible call of a one-shot starts it again from the
// beginning.
void CSoundSystem::PlaySound(SoundVoice* voice, float level, float ratio) {
  if (!voice || !voice->samples || !voice->voice) return;
  // The negated comparison also catches a value that is not a number, for which level < 0 would be
  // false.
  if (!(level >= 0.0f)) level = 0.0f;  // negative (or not a number): silent
  const bool looped = (voice->flags & kSoundLooped) != 0;
  if (!(voice->flags & kSoundBelowThreshold) && level < kSilenceLevel) {
    // Only looped voices are marked as playing between calls, so a one-shot that is already
    // sounding runs to its end.
    if (voice->playing) StopSound(voice);
    return;
  }
  if (!voice->playing && !looped) SubmitSoundBuffer(voice, 0, 0);
  // The engine is called only when the value changes. last_level starts at 1, the volume of a new
  // voice, while last_ratio starts at 0, so the first ratio of 1 is still set.
  if (level != voice->last_level) {
    voice->voice->SetVolume(level);
    voice->last_level = level;
  }
  // A ratio worked out from a non-finite input is not taken.
  if (!(voice->flags & kSoundFixedPitch) && std::isfinite(ratio) && ratio != voice->last_ratio) {
    voice->voice->SetFrequencyRatio(ratio);
    voice->last_ratio = ratio;
  }
  if (!voice->playing) {
    voice->voice->Start(0);
    voice->playing = 1;
  }
  // Clearing the mark makes the next call submit the one-shot again.
  if (!looped) voice->playing = 0;
}

void CSoundSystem::StopSound(SoundVoice* voice) {
  if (!voice || !voice->voice || !voice->playing) return;
  voice->voice->Stop(0);
  voice->playing = 0;
  // A looped voice keeps its queued buffer, because PlaySound later starts it again without
  // submitting one.
  if (!(voice->flags & kSoundLooped)) voice->voice->FlushSourceBuffers();
  audio::VoiceState state;
  voice->voice->GetState(&state);
  voice->samples_played = static_cast<uint32_t>(state.samples_played);
}

// Queues the samples again after stopping the voice. Mode 1 rotates them to the play position of a
// playing voice, mode 2 moves them forward by offset samples, and otherwise the sound begins at
// its start and is marked as not playing. Only mode 1 starts the voice again here.
void CSoundSystem::SubmitSoundBuffer(SoundVoice* voice, int mode, uint32_t offset) {
  if (!voice || !voice->voice || !voice->samples) return;
  voice->voice->Stop(0);
  uint32_t shift = 0;
  if (mode == 1 && voice->playing) {
    audio::VoiceState state;
    voice->voice->GetState(&state);
    // The play cursor's byte position in the buffer of 16-bit mono samples.
    if (voice->size != 0) shift = static_cast<uint32_t>((state.samples_played * 2u) % voice->size);
  } else if (mode == 2 && voice->playing) {
    // Doubling in 64 bits cannot overflow, and the limit keeps the moves below inside the buffer.
    shift = std::min<uint64_t>(uint64_t{offset} * 2u, voice->size);
  } else {
    voice->playing = 0;
  }
  // The old buffer leaves the queue before its samples are moved.
  voice->voice->FlushSourceBuffers();
  if (shift != 0 && mode == 1) {
    // The part from the play position goes to the front and the part before it to the end. With 10
    // bytes and a shift of 4, bytes 4 to 9 land at 0 to 5 and bytes 0 to 3 at 6 to 9. The copy is
    // needed because both parts trade places in the same memory.
    std::vector<uint8_t> copy(voice->samples, voice->samples + voice->size);
    std::memcpy(voice->samples, copy.data() + shift, voice->size - shift);
    std::memcpy(voice->samples + (voice->size - shift), copy.data(), shift);
  } else if (shift != 0 && mode == 2) {
    // Source and destination overlap, hence memmove. The last shift bytes keep their old values,
    // and the full size is still submitted.
    std::memmove(voice->samples, voice->samples + shift, voice->size - shift);
  }
  audio::Buffer buffer;
  buffer.flags = audio::kEndOfStream;
  buffer.audio_bytes = voice->size;
  // The queue refers to the voice's own samples, so they have to outlive the source voice or its
  // queue.
  buffer.audio_data = voice->samples;
  buffer.loop_count = (voice->flags & kSoundLooped) ? audio::kLoopInfinite : 0;
  const audio::Result result = voice->voice->SubmitSourceBuffer(buffer);
  if (result != audio::kOk) {
    LogBaseError("CSoundSystem:pSourceVoice->SubmitSourceBuffer runtime fail: ", result);
    // Returning here leaves the voice stopped, even one that was playing.
    return;
  }
  if (mode == 1 && voice->playing) voice->voice->Start(0);
}

void CSoundSystem::SetOutputMuted(SoundOutput& output, bool mute) {
  if (!output.voice) return;
  // output.volume is not touched, so unmuting restores it. The main and headphone outputs share
  // one mastering voice, so muting either silences both.
  output.voice->SetVolume(mute ? 0.0f : output.volume);
}

// The source voices go before the groups, because a submix voice cannot be destroyed while other
// voices still send to it. The mastering voice is left alone.
void CSoundSystem::ReleaseVoices() {
  for (int i = 0; i < voice_count_; ++i) {
    SoundVoice* voice = voices_[i];
    if (!voice) continue;
    if (voice->voice) {
      voice->voice->Stop(0);
      voice->voice->FlushSourceBuffers();
      voice->voice->DestroyVoice();
      voice->voice = nullptr;
    }
    // Freed only after the source voice is gone, since its queue could still point at these
    // samples.
    std::free(voice->samples);
    voice->samples = nullptr;
    voices_[i] = nullptr;
  }
  // With the counts at zero and the entries cleared, a second call finds nothing to release, and
  // the tables can be filled again.
  voice_count_ = 0;
  for (int i = 0; i < group_count_; ++i) {
    if (group_table_[i] && group_table_[i]->voice) {
      group_table_[i]->voice->DestroyVoice();
      group_table_[i]->voice = nullptr;
    }
    group_table_[i] = nullptr;
  }
  group_count_ = 0;
}
