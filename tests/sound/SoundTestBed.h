#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "framework/ErrorLog.h"
#include "platform/audio/AudioEngine.h"
#include "sound/CSoundSystem.h"
#include "tests/sound/WavFixture.h"
#include "tests/support/BlockCleanup.h"
#include "tests/support/LogCapture.h"

// A test bed for the sound system: its own registry, settings and aircraft
// folder (a fresh temporary folder, with "sound/" below it for WAV files),
// and a headless engine the bed can look into. The system is built by
// Construct, after the test has put its settings in place; Init runs the
// eight updates up to and including the first-time initialisation.
class SoundTestBed : public ::testing::Test {
 protected:
  SoundTestBed() {
    folder_ = std::filesystem::temp_directory_path() /
              ("kvz27_sound_" + std::to_string(::getpid()) + "_" + std::to_string(++Serial()));
    std::filesystem::create_directories(folder_ / "sound");
    states_ = GetStatesSystemData(&registry_);
    std::snprintf(states_->installFolder, sizeof states_->installFolder, "%s", folder_.string().c_str());
    audio::SetEngineFactory([this]() -> std::unique_ptr<audio::AudioEngine> {
      ++engines_made_;
      if (!make_engine_) return nullptr;
      auto engine = std::make_unique<audio::AudioEngine>(make_device_ ? make_device_() : nullptr);
      engine_ = engine.get();
      for (const auto& failure : engine_failures_) engine_->FailNext(failure.first, failure.second);
      return engine;
    });
  }
  ~SoundTestBed() override {
    system_.reset();
    ReleaseAllBlocks(registry_);
    audio::SetEngineFactory({});
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // One "key=value" line of section "SOUND".
  void AddSoundSetting(const std::string& key, const std::string& value) {
    std::string section = "SOUND";
    states_->settings.ParseLine(key + "=" + value, section);
  }
  void Construct() {
    system_ = std::make_unique<CSoundSystem>(&registry_);
    sound_ = system_->block();
  }
  void RunUpdates(int n) {
    for (int i = 0; i < n; ++i) system_->Run(1);
  }
  void Init() {
    if (!system_) Construct();
    RunUpdates(CSoundSystem::kStartupUpdates);
  }
  // Writes a WAV file below the aircraft's sound folder; name as the
  // system gives it, with backslashes.
  void WriteSound(std::string name, const std::vector<uint8_t>& bytes) {
    for (char& c : name)
      if (c == '\\') c = '/';
    wavfixture::WriteFile(folder_ / "sound" / name, bytes);
  }
  int LogLines(const std::string& text) const {
    int n = 0;
    for (const std::string& line : log_.lines()) n += line.find(text) != std::string::npos;
    return n;
  }

  // A voice record that outlives the system (the system's voice table
  // points at it until teardown).
  SoundVoice& NewVoice() { return voices_.emplace_back(); }

  // Lines logged exactly as the system logs a failure with its result code.
  int Logged(const char* message, audio::Result code) const {
    const std::string line = FormatBaseErrorLine(message, code, kLogValueAbsent, kLogValueAbsent);
    int n = 0;
    for (const std::string& l : log_.lines()) n += l == line;
    return n;
  }

  static int& Serial() {
    static int serial = 0;
    return serial;
  }

  LogCapture log_;
  CProp registry_;
  std::deque<SoundVoice> voices_;
  std::filesystem::path folder_;
  StatesSystemData* states_ = nullptr;
  std::unique_ptr<CSoundSystem> system_;
  SoundSystemData* sound_ = nullptr;
  audio::AudioEngine* engine_ = nullptr;  // owned by the system
  bool make_engine_ = true;
  // The output the engine mixes into; none: the headless engine.
  std::function<std::unique_ptr<audio::OutputDevice>()> make_device_;
  int engines_made_ = 0;
  std::vector<std::pair<std::string, audio::Result>> engine_failures_;
};
