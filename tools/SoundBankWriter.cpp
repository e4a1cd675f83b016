#include "tools/SoundBankWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <set>

#include "framework/Random.h"
#include "platform/win32/FileReplacer.h"
#include "sound/DynamicsSoundState.h"
#include "sound/EngineSoundBank.h"
#include "sound/EventSoundBank.h"

namespace {

constexpr uint32_t kSampleRate = 22050;
constexpr double kFadeSeconds = 0.01;

// Lengths by kind of sound: spoken phrases and call-outs, one-shot alerts,
// loops (which only need to be long enough not to buzz) and clicks.
constexpr double kPhraseSeconds = 0.6;
constexpr double kVoiceSeconds = 1.2;
constexpr double kAlertSeconds = 0.5;
constexpr double kLoopSeconds = 1.0;
constexpr double kClickSeconds = 0.05;
constexpr double kChimeSeconds = 1.0;
constexpr double kMusicSeconds = 4.0;
constexpr int kMusicTracks = 3;

// Every stand-in is written at this fraction of full scale. The sounds play
// at gains up to about 3.7 (each engine's flight sound) and add up: the
// take-off roll on both engines with a warning calling and the chime
// sounding peaks at about 0.85 of full scale at this level (2.1 times it at
// half scale). One level for all keeps the sounds' levels against each other.
constexpr double kStandInLevel = 0.2;

std::string WithSlashes(std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<StandInSound> StandInSounds() {
  std::vector<StandInSound> sounds;
  std::set<std::string> seen;
  auto add = [&](const std::string& file, double seconds, double tone_hz) {
    if (seen.insert(file).second) sounds.push_back({file, seconds, tone_hz});
  };
  for (int i = 0; i < kEventSoundCount; ++i) {
    const EventSoundBankEntry& e = EventSoundBank[i];
    const bool is_looped = (e.flags & kEventVoiceLooped) != 0;
    double seconds = is_looped ? kLoopSeconds : kAlertSeconds;
    if (i >= kEgpwsPhrase0 && i < kEgpwsPhrase0 + kEgpwsPhraseCount) seconds = kPhraseSeconds;
    if (i == kTcasVoiceSound) seconds = kVoiceSeconds;
    if (i == kClickVoiceA || i == kClickVoiceB) seconds = kClickSeconds;
    // Air, fans and motors are noise; everything else a tone of its own.
    const bool is_noise = e.route == EventSoundRoute::kAvionicsFanGroup || e.route == EventSoundRoute::kCombinedWindGroup ||
                          e.route == EventSoundRoute::kLeftAmbientWindGroup ||
                          e.route == EventSoundRoute::kRightAmbientWindGroup || e.route == EventSoundRoute::kGpuGroup ||
                          i == kApuNoiseSound;
    add(e.file, seconds, is_noise ? 0.0 : 400.0 + 20.0 * i);
  }
  for (int code = 1; code <= kTcasVoiceCodeCount; ++code)
    add(std::string(kTcasVoiceFolder) + TcasVoiceFiles[code], kVoiceSeconds, 500.0 + 25.0 * code);
  for (int id = 1; id <= kClickSoundCount; ++id) add(ClickSoundTable[id].file, kClickSeconds, 2000.0 + 100.0 * id);
  add("computers\\H_chime.wav", kChimeSeconds, 880.0);
  add("computers\\L_chime.wav", kChimeSeconds, 660.0);
  add("computers\\HL_chime.wav", 2 * kChimeSeconds, 770.0);
  // Rolling, wind and crashes are noise; gear motors, thumps and touchdowns tones.
  for (int i = 0; i < kDynamicsSoundCount; ++i) {
    const DynamicsSoundBankEntry& e = DynamicsSoundBank[i];
    const bool is_looped = (e.flags & kEventVoiceLooped) != 0;
    const bool is_travel = i == kGearExtendSound || i == kGearRetractSound;
    const bool is_noise = is_looped || i == kWingCrashSound;
    add(e.file, is_travel ? 6.0 : is_looped ? kLoopSeconds : kAlertSeconds, is_noise ? 0.0 : 90.0 + 10.0 * i);
  }
  // The default music folder: a few tracks for the cabin music to cycle through.
  for (int t = 1; t <= kMusicTracks; ++t)
    add("music\\default\\track" + std::to_string(t) + ".wav", kMusicSeconds, 330.0 + 110.0 * t);
  // The engine bank: the core's whine, the propellers' low blade tones and
  // the feathered propeller's rush; the propeller running down lasts a few
  // seconds.
  const StandInSound engine_sounds[kEngineSoundsPerEngine] = {
      {EngineSoundBank[kN1Sound].file, 2.0, 900.0},         {EngineSoundBank[kFeatherSound].file, 1.5, 0.0},
      {EngineSoundBank[kIdleInsideSound].file, 1.0, 110.0}, {EngineSoundBank[kIdleOutsideSound].file, 1.0, 100.0},
      {EngineSoundBank[kFlightSound].file, 1.0, 120.0},     {EngineSoundBank[kPropStopSound].file, 3.0, 0.0},
  };
  for (const StandInSound& sound : engine_sounds) add(sound.file, sound.seconds, sound.tone_hz);
  return sounds;
}

std::vector<int16_t> SynthesiseSound(const StandInSound& sound, uint32_t sample_rate) {
  const size_t count = static_cast<size_t>(sound.seconds * sample_rate);
  const size_t fade = std::max<size_t>(1, static_cast<size_t>(kFadeSeconds * sample_rate));
  std::vector<int16_t> samples(count);
  Random15 noise(static_cast<uint32_t>(sound.file.size()) * 7919u + 1u);
  for (size_t n = 0; n < count; ++n) {
    double v;
    if (sound.tone_hz > 0)
      v = std::sin(2.0 * std::numbers::pi * sound.tone_hz * static_cast<double>(n) / sample_rate);
    else
      v = noise.Next() / static_cast<double>(Random15::kMax) * 2.0 - 1.0;
    const double edge = static_cast<double>(std::min({n, count - 1 - n, fade})) / fade;
    samples[n] = static_cast<int16_t>(std::lround(v * edge * kStandInLevel * 32767.0));
  }
  return samples;
}

std::vector<uint8_t> WaveFileImage(const std::vector<int16_t>& samples, uint32_t sample_rate) {
  const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + data_bytes);
  PutTag(out, "RIFF");
  PutLe(out, 36 + data_bytes, 4);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 1, 2);  // one channel
  PutLe(out, sample_rate, 4);
  PutLe(out, sample_rate * 2, 4);
  PutLe(out, 2, 2);   // block alignment
  PutLe(out, 16, 2);  // bits per sample
  PutTag(out, "data");
  PutLe(out, data_bytes, 4);
  for (int16_t s : samples) PutLe(out, static_cast<uint16_t>(s), 2);
  return out;
}

bool WriteStandInSounds(const std::string& sound_folder, std::string* error) {
  for (const StandInSound& sound : StandInSounds()) {
    const std::filesystem::path path = std::filesystem::path(sound_folder) / WithSlashes(sound.file);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
      *error = "cannot create " + path.parent_path().string() + ": " + ec.message();
      return false;
    }
    const std::vector<uint8_t> image = WaveFileImage(SynthesiseSound(sound, kSampleRate), kSampleRate);
    win32::FileReplacer out(path.string());
    if (!out.Write(image.data(), image.size()) || !out.Commit()) {
      *error = path.string() + ": " + out.error();
      return false;
    }
  }
  return true;
}
