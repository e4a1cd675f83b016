#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/sound/SoundTestBed.h"

using namespace wavfixture;

namespace {

using VoicesTest = SoundTestBed;

TEST_F(VoicesTest, GroupLevelsComeFromTheLevelTriples) {
  struct Row {
    const char* value;
    uint8_t cockpit, inside, outside;
    const char* note;
  };
  const Row rows[] = {
      {"200", 200, 100, 100, "one number: the cockpit level"},
      {"50,300", 50, 255, 100, "255 or more is 255"},
      {"7", 100, 100, 100, "shorter than two characters: the defaults"},
      {"a,b,c", 0, 0, 0, "no digits read as 0"},
      {"-1,100,100", 255, 100, 100, "the low 8 bits of -1"},
      {"30,40,", 30, 40, 100, "nothing after the second comma keeps 100"},
      {"99999999999,1,2", 255, 1, 2, "a long number saturates"},
  };
  // One group key per row, so one run reads them all.
  const char* keys[] = {"left_engine_sound_level", "right_engine_sound_level", "leftpilot_hpn_sound_level",
                        "rightpilot_hpn_sound_level", "leftpilot_spkr_sound_level", "rightpilot_spkr_sound_level",
                        "observer_sound_level"};
  for (size_t i = 0; i < std::size(rows); ++i) AddSoundSetting(keys[i], rows[i].value);
  AddSoundSetting("LeftAmbientWindSound_level", "10,90,20");
  AddSoundSetting("RightAmbientWindSound_level", "50,30,20");
  Init();

  for (size_t i = 0; i < std::size(rows); ++i) {
    const SoundGroup& g = system_->group(int(i));
    EXPECT_EQ(g.levels[SoundGroup::kCockpitLevel], rows[i].cockpit) << rows[i].value << ": " << rows[i].note;
    EXPECT_EQ(g.levels[SoundGroup::kInsideLevel], rows[i].inside) << rows[i].value << ": " << rows[i].note;
    EXPECT_EQ(g.levels[SoundGroup::kOutsideLevel], rows[i].outside) << rows[i].value << ": " << rows[i].note;
  }
  // The combined wind group takes the larger wind level, view by view; a
  // group without a key keeps 100.
  const SoundGroup& wind = system_->group(CSoundSystem::kCombinedWindGroup);
  EXPECT_EQ(wind.levels[0], 50);
  EXPECT_EQ(wind.levels[1], 90);
  EXPECT_EQ(wind.levels[2], 20);
  EXPECT_EQ(system_->group(CSoundSystem::kGpuGroup).levels[0], 100);
}

TEST_F(VoicesTest, RoutingBuildsNineteenPositionedGroupsOnTheMasteringVoice) {
  Init();
  ASSERT_NE(engine_, nullptr);
  EXPECT_EQ(system_->group_count(), CSoundSystem::kGroupCount);
  ASSERT_EQ(engine_->SubmixVoices().size(), size_t(CSoundSystem::kGroupCount));
  for (int i = 0; i < CSoundSystem::kGroupCount; ++i) {
    const SoundGroup& g = system_->group(i);
    ASSERT_NE(g.voice, nullptr) << i;
    EXPECT_EQ(g.channel_map, -1) << i;
    ASSERT_EQ(g.voice->sends().size(), 1u) << i;
    EXPECT_EQ(g.voice->sends()[0], engine_->mastering_voice()) << i;
    audio::VoiceDetails details;
    g.voice->GetVoiceDetails(&details);
    EXPECT_EQ(details.input_channels, 1u);
    EXPECT_EQ(details.input_sample_rate, 22050u);
  }
  // The headset groups use the headphone output, which shares the device.
  EXPECT_EQ(system_->group(CSoundSystem::kLeftPilotHeadsetGroup).output, &system_->headphone_output());
  EXPECT_EQ(system_->headphone_output().voice, system_->main_output().voice);
  EXPECT_EQ(system_->main_output().channel_count, 2);

  const SoundGroup& engine = system_->group(CSoundSystem::kLeftEngineGroup);
  EXPECT_EQ(engine.view_mask, 7);
  EXPECT_FLOAT_EQ(engine.emitters[SoundGroup::kCockpitEmitter].position.x, 5.65f);
  EXPECT_FLOAT_EQ(engine.emitters[SoundGroup::kOutsideEmitter].position.x, -15.0f);
  EXPECT_FLOAT_EQ(engine.emitters[SoundGroup::kOutsideEmitter].inner_radius, 1.0f);
  EXPECT_FLOAT_EQ(engine.emitters[SoundGroup::kOutsideEmitter].curve_distance_scaler, 30.0f);
  // Emitters not listed keep the defaults: inner radius 20 in the cockpit.
  const SoundGroup& apu = system_->group(CSoundSystem::kApuGroup);
  EXPECT_EQ(apu.view_mask, 2);
  EXPECT_FLOAT_EQ(apu.emitters[SoundGroup::kCockpitEmitter].inner_radius, 20.0f);
  EXPECT_FLOAT_EQ(apu.emitters[SoundGroup::kOutsideEmitter].position.z, 50.0f);
  EXPECT_FLOAT_EQ(apu.emitters[SoundGroup::kCockpitEmitter].front.z, -1.0f);
}

class VoiceLayerTest : public SoundTestBed {
 protected:
  void SetUp() override {
    std::vector<int16_t> ramp;
    for (int i = 0; i < 2205; ++i) ramp.push_back(int16_t(i * 10));  // 0.1 s at 22050 Hz
    WriteSound("electrics\\ramp.wav", MonoPcm16(ramp));
    Init();
    ASSERT_NE(engine_, nullptr);
    RunUpdates(16);  // the outputs are silent for 16 updates after the routing
    ASSERT_FALSE(system_->is_muted());
  }
  // The first rendered frame's left sample, as a 16-bit value.
  int FirstRenderedSample() {
    float out[2 * 4] = {};
    engine_->Render(out, 4);
    return int(std::lround(out[0] * 32768.0f));
  }
  int Calls(const std::string& operation, uint32_t voice) const {
    int n = 0;
    for (const auto& call : engine_->CallsOf(operation)) n += call.voice == voice;
    return n;
  }
  SoundVoice& voice_ = NewVoice();
};

TEST_F(VoiceLayerTest, AFileVoiceIsQueuedButNotStartedAndRegistered) {
  const int before = system_->voice_count();
  system_->CreateVoice(voice_, "electrics\\ramp.wav", nullptr, 0, 0);
  ASSERT_NE(voice_.voice, nullptr);
  EXPECT_EQ(voice_.size, 4410u);
  EXPECT_EQ(voice_.last_level, 1.0f);
  EXPECT_EQ(voice_.last_ratio, 0.0f);
  EXPECT_EQ(voice_.voice->submit_count(), 1u);
  EXPECT_FALSE(voice_.voice->is_started());
  EXPECT_EQ(system_->voice_count(), before + 1);
  EXPECT_EQ(system_->registered_voice(before), &voice_);
  EXPECT_EQ(uint32_t{voice_.voice->format().samples_per_second}, 22050u);  // packed: read by value
}

TEST_F(VoiceLayerTest, AOneShotPlayedTwiceStartsFromItsBeginningBothTimes) {
  system_->CreateVoice(voice_, "electrics\\ramp.wav", nullptr, 0, 0);
  engine_->ClearCalls();
  system_->PlaySound(&voice_, 1.0f, 0.0f);
  // Level 1 and ratio 0 equal the record's first values: no call for them.
  EXPECT_EQ(Calls("SetVolume", voice_.voice->id()), 0);
  EXPECT_EQ(Calls("SetFrequencyRatio", voice_.voice->id()), 0);
  EXPECT_EQ(Calls("Start", voice_.voice->id()), 1);
  EXPECT_EQ(voice_.playing, 0);
  engine_->Render(nullptr, 1000);
  system_->PlaySound(&voice_, 1.0f, 0.0f);
  EXPECT_EQ(voice_.voice->submit_count(), 3u);
  // Mastering at 44.1 kHz plays the 22.05 kHz ramp from sample 0 again.
  EXPECT_EQ(FirstRenderedSample(), 0);
}

TEST_F(VoiceLayerTest, ALoopedVoiceStoppedBelowTheThresholdResumesWhereItStopped) {
  system_->CreateVoice(voice_, "electrics\\ramp.wav", nullptr, kSoundLooped, 0);
  system_->PlaySound(&voice_, 0.5f, 1.0f);
  EXPECT_EQ(voice_.playing, 1);
  engine_->Render(nullptr, 200);  // 100 source samples
  system_->PlaySound(&voice_, 0.0005f, 1.0f);
  EXPECT_EQ(voice_.playing, 0);
  EXPECT_FALSE(voice_.voice->is_started());
  EXPECT_EQ(voice_.samples_played, 100u);
  engine_->Render(nullptr, 200);  // stopped: nothing moves
  system_->PlaySound(&voice_, 0.5f, 1.0f);
  EXPECT_EQ(voice_.voice->submit_count(), 1u) << "a looped voice is never requeued by play";
  EXPECT_NEAR(FirstRenderedSample(), 1000 / 2, 1) << "sample 100 at level 0.5";
  // Played again while it plays: only the changed level is passed on.
  engine_->ClearCalls();
  system_->PlaySound(&voice_, 0.25f, 1.0f);
  system_->PlaySound(&voice_, 0.25f, 1.0f);
  EXPECT_EQ(Calls("SetVolume", voice_.voice->id()), 1);
  EXPECT_EQ(Calls("Start", voice_.voice->id()), 0);
}

TEST_F(VoiceLayerTest, AFixedPitchVoiceKeepsRatioOne) {
  system_->CreateVoice(voice_, "electrics\\ramp.wav", nullptr, kSoundFixedPitch, 0);
  system_->PlaySound(&voice_, 1.0f, 1.7f);
  float ratio = 0;
  voice_.voice->GetFrequencyRatio(&ratio);
  EXPECT_EQ(ratio, 1.0f);
  EXPECT_EQ(Calls("SetFrequencyRatio", voice_.voice->id()), 0);
  audio::VoiceDetails details;
  voice_.voice->GetVoiceDetails(&details);
  EXPECT_TRUE(details.creation_flags & audio::kVoiceNoPitch);
}

TEST_F(VoiceLayerTest, RequeueFromTheCursorRotatesTheBufferAndGoesOn) {
  system_->CreateVoice(voice_, 8u, nullptr, kSoundProcedural | kSoundLooped, 22050);
  ASSERT_NE(voice_.voice, nullptr);
  EXPECT_EQ(voice_.voice->submit_count(), 0u) << "procedural voices are not queued at creation";
  const int16_t tone[4] = {100, 200, 300, 400};
  std::memcpy(voice_.samples, tone, 8);
  system_->SubmitSoundBuffer(&voice_, 0, 0);
  system_->PlaySound(&voice_, 1.0f, 1.0f);

  // Cursor at the buffer start (8 samples played of a 4-sample loop): the
  // buffer stays as it is and the voice starts again.
  engine_->Render(nullptr, 16);
  engine_->ClearCalls();
  system_->SubmitSoundBuffer(&voice_, 1, 0);
  EXPECT_EQ(std::memcmp(voice_.samples, tone, 8), 0);
  EXPECT_EQ(Calls("Start", voice_.voice->id()), 1);

  // One sample further: the buffer is rotated left by one sample.
  engine_->Render(nullptr, 2);
  system_->SubmitSoundBuffer(&voice_, 1, 0);
  const int16_t* s = reinterpret_cast<const int16_t*>(voice_.samples);
  EXPECT_EQ(s[0], 200);
  EXPECT_EQ(s[3], 100);
  EXPECT_TRUE(voice_.voice->is_started());
}

TEST_F(VoiceLayerTest, MissingAndUnplayableFilesLeaveASilentVoice) {
  WriteSound("electrics\\float64.wav", [] {
    std::vector<uint8_t> chunks;
    PutChunk(chunks, "fmt ", FormatChunk(3, 1, 22050, 64, 0));
    PutChunk(chunks, "data", std::vector<uint8_t>(16, 0));
    return Riff(chunks);
  }());
  std::vector<uint8_t> long_data;
  PutChunk(long_data, "fmt ", FormatChunk(1, 1, 22050, 16));
  PutChunk(long_data, "data", Samples16({1, 2}), 100);
  WriteSound("electrics\\long.wav", Riff(long_data));

  const int before = system_->voice_count();
  const size_t sources_before = engine_->SourceVoices().size();  // the banks' voices
  const int open_failures_before = Logged("CSoundSystem:wav.Open fail: ", audio::kFail);  // the banks' files
  SoundVoice& missing = NewVoice();
  SoundVoice& unplayable = NewVoice();
  SoundVoice& cut = NewVoice();
  system_->CreateVoice(missing, "electrics\\nothing.wav", nullptr, 0, 0);
  system_->CreateVoice(unplayable, "electrics\\float64.wav", nullptr, 0, 0);
  system_->CreateVoice(cut, "electrics\\long.wav", nullptr, 0, 0);
  // The file whose data claims more than it holds is refused before any
  // buffer is sized by the claim: one line, like a missing file.
  EXPECT_EQ(Logged("CSoundSystem:wav.Open fail: ", audio::kFail), open_failures_before + 2);
  EXPECT_EQ(Logged("CSoundSystem:CreateSourceVoice fail: ", audio::kInvalidArg), 1);
  EXPECT_EQ(Logged("CSoundSystem:wav.Read fail: ", audio::kFail), 0);
  for (SoundVoice* v : {&missing, &unplayable, &cut}) {
    EXPECT_EQ(v->voice, nullptr);
    system_->PlaySound(v, 1.0f, 1.0f);  // nothing to do, no crash
    system_->StopSound(v);
  }
  EXPECT_EQ(system_->voice_count(), before);
  EXPECT_EQ(engine_->SourceVoices().size(), sources_before);
}

TEST_F(VoiceLayerTest, ARefusedBufferIsLoggedAndNothingIsQueued) {
  system_->CreateVoice(voice_, "electrics\\ramp.wav", nullptr, 0, 0);
  engine_->FailNext("SubmitSourceBuffer", audio::kInvalidCall);
  system_->PlaySound(&voice_, 1.0f, 1.0f);
  EXPECT_EQ(Logged("CSoundSystem:pSourceVoice->SubmitSourceBuffer runtime fail: ", audio::kInvalidCall), 1);
  audio::VoiceState state;
  voice_.voice->GetState(&state);
  EXPECT_EQ(state.buffers_queued, 0u);
}

TEST_F(VoiceLayerTest, ARoutedVoiceSendsOnlyToItsGroup) {
  // A headset group: not positioned, so heard at its volume in every view.
  SoundGroup& speaker = system_->group(CSoundSystem::kLeftPilotHeadsetGroup);
  system_->CreateRoutedVoice(voice_, "electrics\\ramp.wav", speaker.voice, 0, 0);
  ASSERT_NE(voice_.voice, nullptr);
  ASSERT_EQ(voice_.voice->sends().size(), 1u);
  EXPECT_EQ(voice_.voice->sends()[0], speaker.voice);
  // Heard through the group: its volume scales the voice.
  speaker.voice->SetVolume(0.5f);
  system_->PlaySound(&voice_, 1.0f, 1.0f);
  engine_->Render(nullptr, 20);
  EXPECT_NEAR(FirstRenderedSample(), 100 / 2, 1);
}

}  // namespace
