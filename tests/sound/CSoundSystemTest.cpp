/*
 * Runs the sound system update by update against an engine that records its calls, and checks when
 * it starts, falls silent and shuts down. Construction makes no engine; a countdown of eight
 * updates does that, and from then on mute holds counted in updates decide when the volume comes
 * back. The tests steer it through the view type and pause flag in the shared block, which take
 * effect at the next update. Init takes the system past the start, Construct stops short of it.
 */
#include "sound/CSoundSystem.h"

#include <gtest/gtest.h>

#include "blocks/CockpitInterfaceSystemData.h"
#include "tests/sound/SoundTestBed.h"

namespace {

class SoundFrameTest : public SoundTestBed {
 protected:
  // Volumes given to the mastering voice, in order.
  std::vector<double> MasterVolumes() const {
    std::vector<double> volumes;
    for (const auto& call : engine_->CallsOf("SetVolume"))
      if (call.voice == engine_->mastering_voice()->id()) volumes.push_back(call.arguments[0]);
    return volumes;
  }
};

TEST_F(SoundFrameTest, ConstructionAssumesAnOutsideViewAndMakesTheInterfaceBlock) {
  Construct();
  // Unary plus makes a copy, so EXPECT_EQ does not bind a reference to the field itself.
  EXPECT_EQ(+sound_->viewType, 2);
  EXPECT_EQ(system_->startup_countdown(), 8);
  EXPECT_EQ(system_->aircraft_folder(), folder_.string());
  auto* board = static_cast<CockpitInterfaceSystemData*>(registry_.getObject(kCockpitInterfaceBlockKey));
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(+board->boards[6].board_number, 7);
}

TEST_F(SoundFrameTest, TheEighthUpdateInitialisesAndTheSeventhDoesNot) {
  Construct();
  RunUpdates(7);
  EXPECT_EQ(engines_made_, 0);
  EXPECT_EQ(system_->audio_engine(), nullptr);
  EXPECT_EQ(system_->startup_countdown(), 1);
  RunUpdates(1);
  EXPECT_EQ(engines_made_, 1);
  ASSERT_NE(system_->audio_engine(), nullptr);
  EXPECT_EQ(system_->startup_countdown(), 0);
  EXPECT_EQ(system_->group_count(), CSoundSystem::kGroupCount);
  // Counts from the first update, so the seven before the engine was made are in it.
  EXPECT_EQ(system_->PassCounter(), 8u);
  // The same update already ran the 3-D step, in the assumed outside view.
  EXPECT_EQ(system_->positioned_.last_view_type, 2);
  EXPECT_EQ(system_->positioned_.listener.cone, &system_->positioned_.listener_cone);
  EXPECT_FLOAT_EQ(system_->positioned_.listener_cone.outer_volume, 0.75f);
  // The same update already silenced the outputs (routing hold).
  EXPECT_TRUE(system_->is_muted());
  EXPECT_EQ(MasterVolumes(), (std::vector<double>{0.0, 0.0})) << "main and headphone output, one voice";
  RunUpdates(20);
  EXPECT_EQ(engines_made_, 1);
}

TEST_F(SoundFrameTest, TheOutputsComeBackOnTheSixteenthUpdateAfterTheRouting) {
  Init();
  RunUpdates(15);
  EXPECT_TRUE(system_->is_muted());
  RunUpdates(1);
  EXPECT_FALSE(system_->is_muted());
  EXPECT_EQ(MasterVolumes(), (std::vector<double>{0.0, 0.0, 1.0, 1.0}));
}

TEST_F(SoundFrameTest, OnePausedUpdateSilencesItAndTheNextSixtyThree) {
  Init();
  // Sixteen updates end the hold that starts with the routing, so the silence below comes from the
  // pause alone.
  RunUpdates(16);
  ASSERT_FALSE(system_->is_muted());
  engine_->ClearCalls();
  sound_->hostPaused = 1;
  RunUpdates(1);
  sound_->hostPaused = 0;
  EXPECT_TRUE(system_->is_muted());
  // The paused update and these 63 stay silent, 64 in all; the next one brings the volume back.
  RunUpdates(63);
  EXPECT_TRUE(system_->is_muted());
  RunUpdates(1);
  EXPECT_FALSE(system_->is_muted());
  EXPECT_EQ(MasterVolumes(), (std::vector<double>{0.0, 0.0, 1.0, 1.0}));
}

// The hold is counted anew from the last paused update: after 5 + 10 updates it still lasts 63
// more. The outputs were already at 0, so only one pair of zeros is recorded.
TEST_F(SoundFrameTest, APauseDuringTheRoutingHoldMakesNoSecondVolumeChange) {
  Init();
  RunUpdates(5);
  sound_->hostPaused = 1;
  RunUpdates(10);
  sound_->hostPaused = 0;
  RunUpdates(63);
  EXPECT_TRUE(system_->is_muted());
  RunUpdates(1);
  EXPECT_FALSE(system_->is_muted());
  EXPECT_EQ(MasterVolumes(), (std::vector<double>{0.0, 0.0, 1.0, 1.0}));
}

// With view type 0 the pause flag has no effect, so five paused updates change nothing. The flag
// is still set when the view returns, and that first update mutes.
TEST_F(SoundFrameTest, ViewTypeZeroSuspendsTheSoundWorkAndThePauseHandling) {
  Init();
  RunUpdates(16);
  sound_->viewType = 0;
  sound_->hostPaused = 1;
  RunUpdates(5);
  EXPECT_FALSE(system_->is_muted());
  sound_->viewType = 1;
  RunUpdates(1);
  EXPECT_TRUE(system_->is_muted());
}

TEST_F(SoundFrameTest, WithoutAnEngineTheUpdatesGoOnSilently) {
  make_engine_ = false;
  Init();
  EXPECT_EQ(Logged("CSoundSystem:XAudio2Create fail; ", audio::kFail), 1);
  EXPECT_EQ(system_->group_count(), 0);
  sound_->hostPaused = 1;
  RunUpdates(100);
  EXPECT_EQ(engines_made_, 1) << "never tried again";
}

TEST_F(SoundFrameTest, WithoutAMasteringVoiceNoGroupsOrVoicesAreMade) {
  // The engine itself is made and then fails at its mastering voice, so this takes the path that
  // has to release it again.
  engine_failures_ = {{"CreateMasteringVoice", audio::kFail}};
  Init();
  EXPECT_EQ(Logged("CSoundSystem:CreateMasteringVoice fail; ", audio::kFail), 1);
  EXPECT_EQ(system_->audio_engine(), nullptr) << "the engine is released";
  EXPECT_EQ(system_->group_count(), 0);
  RunUpdates(100);
}

TEST_F(SoundFrameTest, TeardownBeforeTheEighthUpdateMakesNoAudioCall) {
  Construct();
  RunUpdates(7);
  system_.reset();
  EXPECT_EQ(engines_made_, 0);
}

TEST_F(SoundFrameTest, TeardownReleasesEveryVoiceAndGroup) {
  WriteSound("electrics\\tick.wav", wavfixture::MonoPcm16({1, 2, 3, 4}));
  Init();
  SoundVoice& voice = NewVoice();
  system_->CreateVoice(voice, "electrics\\tick.wav", nullptr, kSoundLooped, 0);
  system_->PlaySound(&voice, 1.0f, 1.0f);
  system_.reset();  // the engine goes with it; the sanitizer build checks nothing leaks
  // The voice record outlives the system, so pointers left in it would dangle.
  EXPECT_EQ(voice.voice, nullptr);
  EXPECT_EQ(voice.samples, nullptr);
}

TEST_F(SoundFrameTest, AVoiceInTheHeadlessMixerEndsAfterItsLength) {
  // 0.1 s at 22050 Hz: it plays for 13 updates of 8 ms, and then no more.
  WriteSound("electrics\\beep.wav", wavfixture::MonoPcm16(std::vector<int16_t>(2205, 1000)));
  Init();
  SoundVoice& voice = NewVoice();
  system_->CreateVoice(voice, "electrics\\beep.wav", nullptr, 0, 0);
  system_->PlaySound(&voice, 1.0f, 1.0f);
  auto played = [&] {
    audio::VoiceState state;
    voice.voice->GetState(&state);
    return state.samples_played;
  };
  // 12 updates are 96 ms, about 2117 of the 2205 samples; the 13th reaches 104 ms, past the end,
  // and the count stops at 2205.
  RunUpdates(12);
  EXPECT_GT(played(), 2000u);
  EXPECT_LT(played(), 2205u);
  RunUpdates(1);
  EXPECT_EQ(played(), 2205u);
  RunUpdates(10);
  EXPECT_EQ(played(), 2205u) << "the voice ended";
  audio::VoiceState state;
  voice.voice->GetState(&state);
  EXPECT_EQ(state.buffers_queued, 0u);
}

}  // namespace
