// The engine and propeller sounds on the sound system's own voices, with
// the stand-in recordings in a headless mixer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "blocks/CautionWarningSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/PCUSystemData.h"
#include "tests/sound/SoundTestBed.h"
#include "tools/SoundBankWriter.h"

namespace {

class EngineSoundsTest : public SoundTestBed {
 protected:
  void WriteSounds() {
    std::string error;
    ASSERT_TRUE(WriteStandInSounds((folder_ / "sound").string(), &error)) << error;
  }
  void InitWithSounds() {
    WriteSounds();
    Init();
    sound_->viewType = 1;
  }
  void SetEngine(int e, double nh, int16_t rpm, double torque, double beta_rad) {
    auto& sensors = system_->FADEC_->FADEC_engines[e].sensors;
    sensors.Nh = nh;
    sensors.prop_rpm = rpm;
    sensors.prop_trq = torque;
    system_->PCU_->PCUs[e].outs_.real_prop_beta = beta_rad;
  }
  void SetBoth(double nh, int16_t rpm, double torque, double beta_rad) {
    for (int e = 0; e < 2; ++e) SetEngine(e, nh, rpm, torque, beta_rad);
  }
  const SoundVoice& Voice(int engine, EngineSound sound) const {
    return system_->engine_sounds_.bank[EngineSoundIndex(engine, sound)];
  }
  bool IsPlaying(int engine, EngineSound sound) const {
    const SoundVoice& v = Voice(engine, sound);
    return v.voice && v.voice->is_started();
  }
  float Volume(int engine, EngineSound sound) const {
    float volume = -1;
    Voice(engine, sound).voice->GetVolume(&volume);
    return volume;
  }
  float Ratio(int engine, EngineSound sound) const {
    float ratio = -1;
    Voice(engine, sound).voice->GetFrequencyRatio(&ratio);
    return ratio;
  }
  const EngineChannelState& Steps(int e) const { return system_->engine_sounds_.steps.engines[e]; }
  // About 25 s: every filter settled.
  void Settle() { RunUpdates(3200); }
};

TEST_F(EngineSoundsTest, TheBankMakesSixVoicesPerEngineOnItsGroupWithEqualisersOnTheIdleVoices) {
  InitWithSounds();
  for (int e = 0; e < 2; ++e) {
    const audio::Voice* group = system_->group(e == 0 ? CSoundSystem::kLeftEngineGroup : CSoundSystem::kRightEngineGroup).voice;
    for (int i = 0; i < kEngineSoundsPerEngine; ++i) {
      const auto sound = static_cast<EngineSound>(i);
      const SoundVoice& v = Voice(e, sound);
      ASSERT_NE(v.voice, nullptr) << EngineSoundBank[i].file;
      ASSERT_EQ(v.voice->sends().size(), 1u);
      EXPECT_EQ(v.voice->sends()[0], group);
      EXPECT_EQ(v.flags, EngineSoundBank[i].flags);
      const bool is_idle = sound == kIdleInsideSound || sound == kIdleOutsideSound;
      EXPECT_EQ(v.voice->EffectCount(), is_idle ? 1u : 0u) << EngineSoundBank[i].file;
    }
  }
  EXPECT_EQ(Voice(0, kN1Sound).size, 2u * 44100u);  // a 2 s loop at 22050 samples per second
  EXPECT_EQ(LogLines("CSoundSystem:"), 0);
  // Nothing plays before the engines turn.
  RunUpdates(64);
  for (int i = 0; i < kEngineSoundCount; ++i) EXPECT_FALSE(system_->engine_sounds_.bank[i].voice->is_started()) << i;
}

TEST_F(EngineSoundsTest, AMissingFileLogsOnceAndSilencesOnlyThatSound) {
  WriteSounds();
  std::filesystem::remove(folder_ / "sound" / "prop" / "prop_taxi675_fltidle.wav");
  Init();
  sound_->viewType = 1;
  EXPECT_EQ(LogLines("CSoundSystem:wav.Open fail: "), 2);  // one per engine
  EXPECT_EQ(Voice(0, kIdleInsideSound).voice, nullptr);
  EXPECT_EQ(Voice(1, kIdleInsideSound).voice, nullptr);
  EXPECT_EQ(engine_->CallsOf("SetEffectChain").size(), 2u);  // the outside idle voices only
  SetBoth(72, 1000, 40, 0.2);
  Settle();
  EXPECT_TRUE(IsPlaying(0, kN1Sound));
  EXPECT_TRUE(IsPlaying(1, kFlightSound));
  sound_->viewType = 2;
  RunUpdates(16);
  EXPECT_TRUE(IsPlaying(0, kIdleOutsideSound));
}

TEST_F(EngineSoundsTest, VoiceLevelsAndRatiosFollowSpoolSpeedPropellerSpeedAndTorque) {
  InitWithSounds();
  struct Row {
    double nh;
    int16_t rpm;
    double torque;
    double n1_level;  // settled, cockpit view, no airspeed
    double n1_ratio;
    const char* note;
  };
  const Row rows[] = {
      {70, 800, 20, 0.35, 0.68 + (0.907 - 0.68) / 3, "ground idle"},
      {40, 900, 60, 0.4, 0.544, "low spool, more torque"},
      {90, 1020, 90, 0.35, 0.907 + (1.0907 - 0.907) / 3, "take-off"},
  };
  for (const Row& r : rows) {
    SetBoth(r.nh, r.rpm, r.torque, 0.25);
    Settle();
    for (int e = 0; e < 2; ++e) {
      EXPECT_NEAR(Volume(e, kN1Sound), r.n1_level, 2e-3) << r.note;
      EXPECT_NEAR(Ratio(e, kN1Sound), r.n1_ratio, 2e-3) << r.note;
      const double rpm = Steps(e).prop_rpm_filtered;
      EXPECT_NEAR(rpm, r.rpm, 9) << r.note;
      EXPECT_NEAR(Ratio(e, kIdleInsideSound), rpm * 0.001515, 1e-5) << r.note;
      EXPECT_NEAR(Ratio(e, kFlightSound), rpm * 0.000985, 1e-5) << r.note;
      const double b = Steps(e).BladeDegrees();
      const double flight = engine_curves::kFlightLevelByR.Evaluate(rpm) * engine_curves::kFlightLevelByB.Evaluate(b) *
                            engine_curves::kFlightLevelByTorque.Evaluate(r.torque) * 1.5 * 1.2;
      EXPECT_NEAR(Volume(e, kFlightSound), flight, 1e-4) << r.note;
      EXPECT_TRUE(IsPlaying(e, kIdleInsideSound)) << r.note;
      EXPECT_FALSE(IsPlaying(e, kIdleOutsideSound)) << r.note;
      EXPECT_FALSE(IsPlaying(e, kFeatherSound)) << r.note;  // silent from 660 rpm
    }
  }
}

TEST_F(EngineSoundsTest, StartUpBringsInTheFeatherSoundFirstAndShutDownPlaysThePropellerStop) {
  InitWithSounds();
  // Start: the spool winds up, the feathered propeller starts to turn.
  SetBoth(30, 120, 5, 1.4);
  Settle();
  EXPECT_TRUE(IsPlaying(0, kN1Sound));
  EXPECT_TRUE(IsPlaying(0, kFeatherSound));
  EXPECT_FALSE(IsPlaying(0, kIdleInsideSound));
  EXPECT_FALSE(IsPlaying(0, kFlightSound));
  // Unfeathered to ground idle.
  SetBoth(70, 900, 20, 0.1);
  Settle();
  EXPECT_FALSE(IsPlaying(0, kFeatherSound));
  EXPECT_TRUE(IsPlaying(0, kIdleInsideSound));
  const uint32_t stop_submits = Voice(0, kPropStopSound).voice->submit_count();
  // Shut-down: feathered, the propeller runs down through 700..270 rpm.
  for (int rpm = 900; rpm >= 0; rpm -= 20) {
    SetBoth(std::max(0.0, 70.0 * rpm / 900), static_cast<int16_t>(rpm), 0, 1.4);
    RunUpdates(16);
  }
  // Each engine's stop sound started once (one buffer queued from its start).
  EXPECT_EQ(Voice(0, kPropStopSound).voice->submit_count(), stop_submits + 1);
  EXPECT_EQ(Voice(1, kPropStopSound).voice->submit_count(), stop_submits + 1);
  Settle();
  EXPECT_FALSE(IsPlaying(0, kN1Sound));
  EXPECT_FALSE(IsPlaying(1, kIdleInsideSound));
  EXPECT_FALSE(IsPlaying(1, kFeatherSound));
}

TEST_F(EngineSoundsTest, TheViewSelectsTheIdleVoiceAndTheOutsideCameraClassTwoLeavesTheCoresAlone) {
  InitWithSounds();
  SetBoth(70, 900, 30, 0.2);
  Settle();
  ASSERT_TRUE(IsPlaying(0, kN1Sound));
  // Outside with camera class 2: every voice stops at the view change, the
  // cores are not started again, the outside idle voice takes over.
  sound_->cameraClass = 2;
  sound_->viewType = 2;
  RunUpdates(32);
  EXPECT_FALSE(IsPlaying(0, kN1Sound));
  EXPECT_FALSE(IsPlaying(1, kN1Sound));
  EXPECT_FALSE(IsPlaying(0, kIdleInsideSound));
  EXPECT_TRUE(IsPlaying(0, kIdleOutsideSound));
  EXPECT_TRUE(IsPlaying(1, kFlightSound));
  // Another outside camera: the cores sound again, at the outside level.
  sound_->cameraClass = 0;
  Settle();
  EXPECT_TRUE(IsPlaying(0, kN1Sound));
  EXPECT_NEAR(Volume(0, kN1Sound), 0.75 - 0.1 * 5 / 20, 2e-3);
  const float level = Volume(0, kN1Sound);
  // Only the camera class turning to 2: they go on as they were.
  sound_->cameraClass = 2;
  SetBoth(95, 900, 30, 0.2);
  RunUpdates(64);
  EXPECT_TRUE(IsPlaying(0, kN1Sound));
  EXPECT_FLOAT_EQ(Volume(0, kN1Sound), level);
  // Back in the cockpit, the inside idle voice plays again and the outside one is stopped.
  sound_->cameraClass = 0;
  sound_->viewType = 1;
  RunUpdates(32);
  EXPECT_TRUE(IsPlaying(0, kIdleInsideSound));
  EXPECT_FALSE(IsPlaying(0, kIdleOutsideSound));
}

TEST_F(EngineSoundsTest, EachStepSendsTheWholeEqualiserRecordToTheActiveIdleVoiceOnly) {
  InitWithSounds();
  SetBoth(70, 900, 30, 0.2);
  RunUpdates(64);
  auto calls_on = [&](int engine, EngineSound sound) {
    int n = 0;
    for (const audio::AudioCall& call : engine_->CallsOf("SetEffectParameters")) {
      if (call.voice != Voice(engine, sound).voice->id()) continue;
      EXPECT_EQ(call.arguments[0], 0.0);   // effect 0
      EXPECT_EQ(call.arguments[1], 48.0);  // twelve floats
      ++n;
    }
    return n;
  };
  engine_->ClearCalls();
  RunUpdates(80);  // ten steps
  EXPECT_EQ(calls_on(0, kIdleInsideSound), 10);
  EXPECT_EQ(calls_on(1, kIdleInsideSound), 10);
  EXPECT_EQ(calls_on(0, kIdleOutsideSound), 0);
  sound_->viewType = 2;
  RunUpdates(1);
  engine_->ClearCalls();
  RunUpdates(80);
  EXPECT_EQ(calls_on(0, kIdleOutsideSound), 10);
  EXPECT_EQ(calls_on(1, kIdleInsideSound), 0);
}

// An output that takes the mix as a sound card would, 8 ms at a time, and
// keeps its loudest sample.
class PeakOutput : public audio::OutputDevice {
 public:
  explicit PeakOutput(float* peak) : peak_(peak) {}
  uint32_t channels() const override { return 2; }
  uint32_t sample_rate() const override { return 44100; }
  uint32_t WritableFrames() override {
    owed_ += 44100.0 * 0.008;
    const auto frames = static_cast<uint32_t>(owed_);
    owed_ -= frames;
    return frames;
  }
  void Write(const float* interleaved, uint32_t frames) override {
    for (uint32_t i = 0; i < 2 * frames; ++i) *peak_ = std::max(*peak_, std::fabs(interleaved[i]));
  }

 private:
  float* peak_;
  double owed_ = 0.0;
};

// The loudest normal flight: the take-off roll at 110 kt on both engines at
// take-off power, the wheels rolling and the wind round the gear, the pull-up
// warning calling and the warning chime sounding, in the cockpit. The mix
// the sound system hands to the output stays within full scale.
TEST_F(EngineSoundsTest, TakeOffPowerWithAWarningStaysWithinFullScale) {
  float peak = 0.0f;
  make_device_ = [&peak] { return std::make_unique<PeakOutput>(&peak); };
  InitWithSounds();
  for (int cell : {12, 13}) system_->electricsData_->CBs.RightDC[4][cell].powered = 1;
  FDESystemData& fde = *system_->fdeData_;
  FlightControlsOutType& out = system_->FlightControls_->out;
  fde.GS = 110;
  fde.flightInstrumentData.IAS_kt = 110;
  fde.gearContactC = fde.gearContactL = fde.gearContactR = 1;
  out.GearContactC = out.GearContactL = out.GearContactR = 0.5f;
  out.GearPosL = out.GearPosR = out.GearPosC = 1.0f;
  float loudest = 0.0f;
  for (double beta_rad : {0.25, 0.45, 0.6}) {
    SetBoth(100, 1020, 100, beta_rad);
    Settle();
    peak = 0.0f;
    for (int pass = 0; pass < 1250; ++pass) {  // 10 s
      system_->EGPWS_->GPWS_alert_code = 24;
      system_->EGPWS_->GPWS_alert_volume = 8500;
      system_->EGPWS_->GPWS_alert_repeat = 14;
      if (pass % 125 == 0) system_->CautionWarning_->outs_.warning_chime_request = 1;
      RunUpdates(1);
    }
    EXPECT_GT(peak, 0.1f) << beta_rad << ": the mix sounds";
    loudest = std::max(loudest, peak);
  }
  EXPECT_LE(loudest, 1.0f);
}

TEST_F(EngineSoundsTest, AnEqualiserChainHoldsAtMostFourEffectsAndNeedsASourceVoice) {
  InitWithSounds();
  SoundVoice& idle = system_->engine_sounds_.bank[EngineSoundIndex(0, kIdleInsideSound)];
  EXPECT_EQ(system_->CreateEqualizerChain(idle, 9).effect_count, 4u);
  EXPECT_EQ(idle.voice->EffectCount(), 4u);
  SoundVoice silent;
  EXPECT_EQ(system_->CreateEqualizerChain(silent, 1).effect_count, 0u);
}

TEST_F(EngineSoundsTest, NonFiniteInputsAreNotTakenAndTheVoicesKeepTheirLevels) {
  InitWithSounds();
  SetBoth(70, 900, 30, 0.2);
  system_->fdeData_->flightInstrumentData.IAS_kt = 100;
  Settle();
  const float n1 = Volume(0, kN1Sound);
  const float idle = Volume(1, kIdleInsideSound);
  const float flight_ratio = Ratio(0, kFlightSound);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  SetBoth(nan, 900, inf, nan);
  system_->fdeData_->flightInstrumentData.IAS_kt = nan;
  system_->fdeData_->position.ax_fps2 = -inf;
  system_->fdeData_->engine_Params[0].excessTorque = nan;
  sound_->listener_heading = nan;
  RunUpdates(640);
  EXPECT_FLOAT_EQ(Volume(0, kN1Sound), n1);
  EXPECT_FLOAT_EQ(Volume(1, kIdleInsideSound), idle);
  EXPECT_FLOAT_EQ(Ratio(0, kFlightSound), flight_ratio);
  for (int e = 0; e < 2; ++e) {
    EXPECT_TRUE(std::isfinite(Steps(e).blade_angle_filtered));
    EXPECT_TRUE(std::isfinite(Steps(e).blade_airspeed));
    EXPECT_TRUE(std::isfinite(Steps(e).excess_torque_filtered));
    EXPECT_EQ(Steps(e).prop_rpm_filtered, Steps(e).prop_rpm_filtered);
  }
  // Outside, a heading that is not a number scales nothing.
  sound_->viewType = 2;
  RunUpdates(640);
  EXPECT_TRUE(std::isfinite(Volume(0, kN1Sound)));
}

}  // namespace
