// The event sounds on the sound system's own voices, with the stand-in
// recordings in a headless mixer: real lengths, real progress.
#include <gtest/gtest.h>

#include <vector>

#include "blocks/EGPWSSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/CautionWarningSystemData.h"
#include "blocks/TCASSystemData.h"
#include "tests/sound/SoundTestBed.h"
#include "tools/SoundBankWriter.h"

namespace {

class EventSoundsTest : public SoundTestBed {
 protected:
  void InitWithSounds() {
    std::string error;
    ASSERT_TRUE(WriteStandInSounds((folder_ / "sound").string(), &error)) << error;
    Init();
    sound_->viewType = 1;
    system_->fdeData_->commendReposition = 0;  // the bridge flies
  }
  // Runs updates until the pass counter is a multiple of 8, so that the next
  // update runs the eight-pass steps.
  void RunToEightPassStep() {
    while (system_->PassCounter() % 8 != 0) RunUpdates(1);
  }
  EGPWSSystemData& Egpws() { return *system_->EGPWS_; }
  const EventStepState& Steps() const { return system_->event_sounds_.steps; }
};

TEST_F(EventSoundsTest, TheBankMakesAVoicePerSoundAndLogsAMissingFile) {
  std::string error;
  ASSERT_TRUE(WriteStandInSounds((folder_ / "sound").string(), &error)) << error;
  std::filesystem::remove(folder_ / "sound" / "computers" / "overspeed.wav");
  Init();
  for (int i = 0; i < kEventSoundCount; ++i) {
    const bool is_missing = i == kOverspeedClackerSound;
    EXPECT_EQ(system_->event_sounds_.bank[i].voice == nullptr, is_missing) << EventSoundBank[i].file;
  }
  EXPECT_EQ(LogLines("CSoundSystem:wav.Open fail: "), 1);
  // The phrase voices send to the five crew groups.
  EXPECT_EQ(system_->event_sounds_.bank[kEgpwsPhrase0 + 6].voice->sends().size(), 5u);
}

TEST_F(EventSoundsTest, AnEgpwsCallOutPlaysItsPhrasesForTheirLengthThenHoldsOff) {
  InitWithSounds();
  RunToEightPassStep();
  Egpws().GPWS_alert_code = 24;
  Egpws().GPWS_alert_volume = 12500;
  Egpws().GPWS_alert_repeat = 2;
  RunUpdates(1);
  EXPECT_EQ(Steps().egpwsCode, 24);
  EXPECT_EQ(+Egpws().GPWS_alert_code, 0);
  int updates = 1;
  for (; updates < 2000 && Steps().egpwsCode != 0; ++updates) RunUpdates(1);
  // Six phrases of 0.6 s (75 updates) each, every one followed by a silent
  // eight-pass step or two while its end is noticed.
  EXPECT_GE(updates, 6 * 75);
  EXPECT_LE(updates, 6 * (75 + 3 * 8));
  EXPECT_EQ(Steps().egpwsHoldOff, 5);
  // Hold-off 6, less the end step's own count; idle once it is below 5.
  EXPECT_EQ(+Egpws().GPWS_sound_idle, 0);
  RunUpdates(8);
  EXPECT_EQ(+Egpws().GPWS_sound_idle, 0);
  RunUpdates(8);
  EXPECT_EQ(+Egpws().GPWS_sound_idle, 1);
}

TEST_F(EventSoundsTest, ATcasCallOutLoadsItsFileIntoTheTcasVoice) {
  InitWithSounds();
  sound_->viewType = 2;
  RunToEightPassStep();
  system_->TCAS_->TCAS_aural_code = 16;
  RunUpdates(1);
  EXPECT_EQ(+system_->TCAS_->TCAS_aural_code, 0);
  const SoundVoice& voice = system_->event_sounds_.bank[kTcasVoiceSound];
  ASSERT_NE(voice.voice, nullptr);
  EXPECT_TRUE(voice.voice->is_started());
  EXPECT_EQ(voice.size, 2u * 26460u);  // "traffic.wav": 1.2 s at 22050 samples per second
}

TEST_F(EventSoundsTest, AWarningChimeSoundsThreeTimesEachAfterThePreviousEnded) {
  InitWithSounds();
  system_->electricsData_->CBs.RightDC[4][12].powered = 1;
  system_->CautionWarning_->outs_.warning_chime_request = 1;
  RunUpdates(400);
  EXPECT_EQ(Steps().chimeCount, 0);
  EXPECT_EQ(+system_->CautionWarning_->outs_.warning_chime_request, 0);
  // One submission at creation, then one per stroke.
  EXPECT_EQ(system_->event_sounds_.bank[kWarningChimeSound].voice->submit_count(), 4u);
}

TEST_F(EventSoundsTest, ClicksOnAChannelMaskGoToThoseOutputChannelsOnly) {
  AddSoundSetting("switch_clicks_map", "2");
  InitWithSounds();
  PostSwitchSoundRequest(*sound_, 4, {0, -2.2, -2.7});
  RunUpdates(1);
  EXPECT_EQ(+sound_->request_switch_sound, 0);
  const SoundVoice& b = system_->event_sounds_.bank[kClickVoiceB];
  float matrix[2] = {-1, -1};
  ASSERT_EQ(b.voice->GetOutputMatrix(engine_->mastering_voice(), 1, 2, matrix), audio::kOk);
  EXPECT_EQ(matrix[0], 0.0f);
  EXPECT_EQ(matrix[1], 1.0f);
  EXPECT_TRUE(b.voice->is_started());
}

TEST_F(EventSoundsTest, AClickWhoseFileIsMissingSilencesItsVoiceInsteadOfPlayingFreedSamples) {
  AddSoundSetting("switch_clicks_map", "3");
  InitWithSounds();
  std::filesystem::remove(folder_ / "sound" / "electrics" / "click_rotary.wav");
  RunToEightPassStep();
  RunUpdates(1);  // the lever clicks of the first eight-pass step are posted and played
  PostSwitchSoundRequest(*sound_, 4, {0, 0, 0});  // voice A (the lever click took B)
  RunUpdates(1);
  PostSwitchSoundRequest(*sound_, 6, {0, 0, 0});  // voice B
  RunUpdates(1);
  const SoundVoice& b = system_->event_sounds_.bank[kClickVoiceA];
  ASSERT_TRUE(b.voice->is_started());  // the first click still sounds
  PostSwitchSoundRequest(*sound_, 5, {0, 0, 0});  // voice A again, file missing
  RunUpdates(1);
  EXPECT_EQ(LogLines("CSoundSystem:wav.Open fail: "), 1);
  EXPECT_FALSE(b.voice->is_started());
  audio::VoiceState state;
  b.voice->GetState(&state);
  EXPECT_EQ(state.buffers_queued, 0u);
  RunUpdates(20);  // the mixer goes on (the sanitizer build checks what it reads)
}

TEST_F(EventSoundsTest, TheFirstThreeDimensionalStepAppliesTheViewsLevelsAndTheOutsidePitch) {
  AddSoundSetting("avionics_fan_sound_level", "50,60,70");
  InitWithSounds();
  sound_->viewType = 2;
  system_->Update3D(0, 0, 0, 0, 0, 0, 10, 2, 300);
  float volume = 0;
  system_->group(CSoundSystem::kAvionicsFanGroup).voice->GetVolume(&volume);
  EXPECT_FLOAT_EQ(volume, 0.7f);
  // Heard only in the cockpit: silent outside.
  float matrix[2] = {-1, -1};
  system_->group(CSoundSystem::kAvionicsFanGroup).voice->GetOutputMatrix(engine_->mastering_voice(), 1, 2, matrix);
  EXPECT_EQ(matrix[0], 0.0f);
  EXPECT_EQ(matrix[1], 0.0f);
  EXPECT_FLOAT_EQ(system_->ViewPitchFactor, 0.85f);
  system_->Update3D(0, 0, 0, 0, 3.14159265f, 0, 10, 2, 300);
  EXPECT_FLOAT_EQ(system_->ViewPitchFactor, 1.15f);
  system_->Update3D(0, 0, 0, 0, 3.14159265f, 0, 10, 2, 10);
  EXPECT_FLOAT_EQ(system_->ViewPitchFactor, 1.0f);
  // Nothing changed: nothing is worked out again.
  engine_->ClearCalls();
  system_->Update3D(0, 0, 0, 0, 3.14159265f, 0, 10, 2, 10);
  EXPECT_TRUE(engine_->CallsOf("SetOutputMatrix").empty());
  EXPECT_TRUE(engine_->CallsOf("SetVolume").empty());
  // An odd speed has a half that is not whole: always a change.
  system_->Update3D(0, 0, 0, 0, 3.14159265f, 0, 10, 2, 11);
  system_->Update3D(0, 0, 0, 0, 3.14159265f, 0, 10, 2, 11);
  EXPECT_EQ(engine_->CallsOf("SetOutputMatrix").size(), 2u * system_->group_count() - 4u)
      << "every group on the main output, twice";
}

TEST_F(EventSoundsTest, AViewChangeStopsTheLoopingWarnings) {
  InitWithSounds();
  system_->Fire_->EngineFireAuralRequest = 1;
  RunUpdates(16);
  const SoundVoice& bell = system_->event_sounds_.bank[kFireBellSound];
  ASSERT_TRUE(bell.voice->is_started());
  sound_->viewType = 4;
  RunUpdates(1);
  EXPECT_FALSE(bell.voice->is_started());
  sound_->viewType = 1;
  RunUpdates(16);
  EXPECT_TRUE(bell.voice->is_started());
}

}  // namespace
