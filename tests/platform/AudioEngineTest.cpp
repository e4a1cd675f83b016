/*
 * Exercises the software mixer, its equaliser, the 3D positioner and the choice of output device.
 * Most mixer tests submit a buffer to a source voice, start it, pull interleaved stereo frames
 * from the engine, and compare samples or the voice's played and queued counts. Sound flows from
 * source voices, by way of a submix voice if one is given, to the mastering voice, which therefore
 * has to be created first. Time moves only when a test calls Render or Advance, so the sample
 * counts are exact.
 */
#include "platform/audio/AudioEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/audio/Equaliser.h"
#include "platform/audio/Positioner.h"

namespace {

using namespace audio;

constexpr double kPi = 3.14159265358979;

// One channel of 16 bits makes a frame of 2 bytes, so the byte rate is twice the sample rate.
WaveFormat Mono16(uint32_t rate) { return WaveFormat{kFormatPcm, 1, rate, rate * 2, 2, 16, 0}; }

std::vector<int16_t> Constant(size_t n, int16_t v) { return std::vector<int16_t>(n, v); }

// The buffer only points into the vector, so the samples must stay alive and unmoved while a voice
// plays them. The size is in bytes, two per sample.
Buffer BufferOf(const std::vector<int16_t>& samples, uint32_t loop_count = 0) {
  Buffer b;
  b.flags = kEndOfStream;
  b.audio_bytes = uint32_t(samples.size() * 2);
  b.audio_data = reinterpret_cast<const uint8_t*>(samples.data());
  b.loop_count = loop_count;
  return b;
}

class MixerTest : public ::testing::Test {
 protected:
  // Every source voice without its own sends ends here, and the fixed 44100 Hz is what the sample
  // counts in the tests are based on.
  void SetUp() override { ASSERT_EQ(engine_.CreateMasteringVoice(&master_, 2, 44100), kOk); }
  std::vector<float> Render(uint32_t frames) {
    // Frames are interleaved: frame f has its left sample at 2 * f and its right one at 2 * f + 1.
    std::vector<float> out(frames * 2);
    engine_.Render(out.data(), frames);
    return out;
  }
  // The 2.0 is the highest frequency ratio the voice will accept. Without sends the voice goes
  // straight to the master.
  SourceVoice* Source(uint32_t rate = 44100, uint32_t flags = 0, const std::vector<Voice*>* sends = nullptr) {
    SourceVoice* v = nullptr;
    EXPECT_EQ(engine_.CreateSourceVoice(&v, Mono16(rate), flags, 2.0f, sends), kOk);
    return v;
  }
  AudioEngine engine_;
  MasteringVoice* master_ = nullptr;
};

TEST_F(MixerTest, AMonoVoiceReachesBothChannelsAtItsVolumeAndEndsAfterItsBuffer) {
  const auto samples = Constant(100, 16384);
  SourceVoice* v = Source();
  ASSERT_EQ(v->SubmitSourceBuffer(BufferOf(samples)), kOk);
  EXPECT_TRUE(Render(10)[0] == 0.0f) << "not started: silent";
  v->SetVolume(0.5f);
  v->Start();
  const auto out = Render(150);
  // 16384 of 32768 is 0.5, and the volume of 0.5 halves it to 0.25 on both sides.
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_FLOAT_EQ(out[1], 0.25f);
  EXPECT_FLOAT_EQ(out[99 * 2], 0.25f);
  EXPECT_FLOAT_EQ(out[100 * 2], 0.0f) << "the buffer ended";
  VoiceState state;
  v->GetState(&state);
  // The ten frames rendered before Start took nothing from the buffer, so exactly its 100 samples
  // are counted.
  EXPECT_EQ(state.samples_played, 100u);
  EXPECT_EQ(state.buffers_queued, 0u);
}

TEST_F(MixerTest, FrequencyRatioAndSampleRateSetThePace) {
  const auto samples = Constant(100, 1000);
  SourceVoice* half_rate = Source(22050);
  SourceVoice* fast = Source(44100);
  half_rate->SubmitSourceBuffer(BufferOf(samples));
  fast->SubmitSourceBuffer(BufferOf(samples));
  EXPECT_EQ(fast->SetFrequencyRatio(2.0f), kOk);
  half_rate->Start();
  fast->Start();
  Render(50);
  VoiceState a, b;
  half_rate->GetState(&a);
  fast->GetState(&b);
  // Over 50 output frames, the 22050 Hz voice reads half a sample per frame, which makes 25, and
  // the 44100 Hz voice at ratio 2 reads two, which makes 100.
  EXPECT_EQ(a.samples_played, 25u);
  EXPECT_EQ(b.samples_played, 100u);
  // Ratios are held to the voice's limits; a fixed-pitch voice refuses them.
  fast->SetFrequencyRatio(9.0f);
  float r = 0;
  fast->GetFrequencyRatio(&r);
  // 9 is accepted but held to the limit of 2 the voice was created with, while a voice without
  // pitch control refuses the call outright.
  EXPECT_EQ(r, 2.0f);
  SourceVoice* fixed = Source(44100, kVoiceNoPitch);
  EXPECT_EQ(fixed->SetFrequencyRatio(1.5f), kInvalidCall);
}

TEST_F(MixerTest, ALoopedBufferWrapsAndAStoppedVoiceKeepsItsPlace) {
  std::vector<int16_t> ramp;
  for (int i = 0; i < 8; ++i) ramp.push_back(int16_t(i * 1024));
  SourceVoice* v = Source();
  v->SubmitSourceBuffer(BufferOf(ramp, kLoopInfinite));
  v->Start();
  auto out = Render(11);
  EXPECT_FLOAT_EQ(out[8 * 2], 0.0f);
  // Eleven frames over eight samples: frame 8 is sample 0 again and frame 10 is sample 2, or
  // 0.0625.
  EXPECT_FLOAT_EQ(out[10 * 2], 2 * 1024 / 32768.0f);
  v->Stop();
  Render(5);
  v->Start();
  out = Render(1);
  // The next sample is 3, so the five frames rendered while stopped did not move the position.
  EXPECT_FLOAT_EQ(out[0], 3 * 1024 / 32768.0f);
  // A flush while it plays keeps the buffer being played.
  v->FlushSourceBuffers();
  VoiceState state;
  v->GetState(&state);
  EXPECT_EQ(state.buffers_queued, 1u);
  v->Stop();
  v->FlushSourceBuffers();
  v->GetState(&state);
  // Once stopped, no buffer counts as being played, so the same flush removes the last one, even
  // though it loops without end.
  EXPECT_EQ(state.buffers_queued, 0u);
}

TEST_F(MixerTest, SubmixVolumeAndOutputMatricesRouteTheSound) {
  SubmixVoice* group = nullptr;
  ASSERT_EQ(engine_.CreateSubmixVoice(&group, 1, 22050), kOk);
  const std::vector<Voice*> sends{group};
  SourceVoice* v = Source(44100, 0, &sends);
  const auto samples = Constant(64, 16384);
  v->SubmitSourceBuffer(BufferOf(samples));
  v->Start();
  group->SetVolume(0.5f);
  // One gain per output channel for the single input channel, left then right.
  const float right_only[2] = {0.0f, 1.0f};
  ASSERT_EQ(group->SetOutputMatrix(master_, 1, 2, right_only), kOk);
  EXPECT_EQ(group->SetOutputMatrix(master_, 1, 6, right_only), kInvalidArg) << "wrong channel count";
  const auto out = Render(4);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  // 0.5 from the samples times the group's volume of 0.5 and the right gain of 1. The group runs
  // at half the master's rate, which a constant signal does not show.
  EXPECT_FLOAT_EQ(out[1], 0.25f);
  // The master's volume silences everything.
  master_->SetVolume(0.0f);
  EXPECT_FLOAT_EQ(Render(1)[1], 0.0f);
}

TEST_F(MixerTest, BadFormatsSendsAndBuffersAreRefused) {
  SourceVoice* v = nullptr;
  WaveFormat bad = Mono16(44100);
  // One 16-bit channel needs 2 bytes per frame, so 3 contradicts the other fields.
  bad.block_align = 3;
  EXPECT_EQ(engine_.CreateSourceVoice(&v, bad), kInvalidArg);
  bad = Mono16(44100);
  bad.bits_per_sample = 12;
  EXPECT_EQ(engine_.CreateSourceVoice(&v, bad), kInvalidArg);
  EXPECT_EQ(v, nullptr);
  SourceVoice* source = Source();
  const std::vector<Voice*> to_source{source};
  // A source voice takes buffers and not other voices, so it cannot be the target of a send.
  EXPECT_EQ(engine_.CreateSourceVoice(&v, Mono16(44100), 0, 2.0f, &to_source), kInvalidArg);
  const std::vector<int16_t> one = {1};
  Buffer b = BufferOf(one);
  b.audio_bytes = 3;  // not whole frames
  EXPECT_EQ(source->SubmitSourceBuffer(b), kInvalidArg);
  b.audio_data = nullptr;
  EXPECT_EQ(source->SubmitSourceBuffer(b), kInvalidArg);
  // Injected failure, then normal again.
  engine_.FailNext("CreateSourceVoice", kOutOfMemory);
  EXPECT_EQ(engine_.CreateSourceVoice(&v, Mono16(44100)), kOutOfMemory);
  EXPECT_EQ(engine_.CreateSourceVoice(&v, Mono16(44100)), kOk);
  // Refused calls are recorded too: two bad formats, the helper's voice, the bad send, the
  // injected failure and the final success.
  EXPECT_EQ(engine_.CallsOf("CreateSourceVoice").size(), 6u);
}

TEST_F(MixerTest, AdvanceWithoutADeviceLetsVoicesPlayInTime) {
  const auto samples = Constant(4410, 100);  // 0.1 s
  SourceVoice* v = Source();
  v->SubmitSourceBuffer(BufferOf(samples));
  v->Start();
  for (int i = 0; i < 12; ++i) engine_.Advance(8);
  VoiceState state;
  v->GetState(&state);
  // 8 ms are 352.8 frames. Twelve steps make 4233.6, so the remainder must be carried along:
  // cutting each step to 352 would give only 4224.
  EXPECT_EQ(state.samples_played, 4233u);  // 96 ms
  engine_.Advance(8);
  v->GetState(&state);
  // The thirteenth step reaches 104 ms, past the buffer's 100 ms, and the count stops at the
  // buffer's length.
  EXPECT_EQ(state.samples_played, 4410u);
  EXPECT_EQ(state.buffers_queued, 0u);
}

// Counts the blocks it processes.
class CountingEffect : public Effect {
 public:
  // The counter lives outside the effect because the voice takes ownership of the effect, and the
  // test could not ask it afterwards.
  explicit CountingEffect(int* blocks) : blocks_(blocks) {}
  Result SetParameters(const void*, uint32_t) override { return kOk; }
  void Process(float*, uint32_t, uint32_t, uint32_t) override { ++*blocks_; }

 private:
  int* blocks_;
};

// Time passed with nobody listening moves a voice on exactly as a rendered
// mix does, at any pace, but mixes nothing: its effect does not run.
TEST_F(MixerTest, TimeWithoutAListenerMovesTheVoicesAsTheMixDoesButMixesNothing) {
  const auto samples = Constant(5000, 100);
  AudioEngine unheard_engine;
  MasteringVoice* unheard_master = nullptr;
  ASSERT_EQ(unheard_engine.CreateMasteringVoice(&unheard_master, 2, 44100), kOk);
  SourceVoice* heard = Source(22050);
  SourceVoice* unheard = nullptr;
  ASSERT_EQ(unheard_engine.CreateSourceVoice(&unheard, Mono16(22050)), kOk);
  int heard_blocks = 0;
  int unheard_blocks = 0;
  for (auto [v, blocks] : {std::pair{heard, &heard_blocks}, std::pair{unheard, &unheard_blocks}}) {
    std::vector<std::unique_ptr<Effect>> chain;
    chain.push_back(std::make_unique<CountingEffect>(blocks));
    v->SetEffectChain(std::move(chain));
    v->SubmitSourceBuffer(BufferOf(samples, 2));
    // At 22050 Hz and ratio 0.7 a voice reads 0.35 samples per output frame, or 123.55 per block
    // of 353. The fraction makes any difference in rounding between the two ways of moving on show
    // up over the blocks.
    v->SetFrequencyRatio(0.7f);
    v->Start();
  }
  VoiceState a;
  VoiceState b;
  for (int i = 0; i < 100; ++i) {
    Render(353);
    // A null output means nobody is listening: positions move, but no sound is computed.
    unheard_engine.Render(nullptr, 353);
    heard->GetState(&a);
    unheard->GetState(&b);
    ASSERT_EQ(a.samples_played, b.samples_played) << "after " << i + 1 << " blocks";
    ASSERT_EQ(a.buffers_queued, b.buffers_queued);
  }
  EXPECT_GT(heard_blocks, 0);
  EXPECT_EQ(unheard_blocks, 0) << "nothing was mixed for the unheard engine";
  // These are 3.2 s, about 49,000 source samples at 0.35 per frame, far more than the buffer has
  // left with its loops.
  for (int i = 0; i < 400; ++i) unheard_engine.Advance(8);
  unheard->GetState(&b);
  EXPECT_EQ(b.buffers_queued, 0u) << "its looped buffer played out all the same";
  EXPECT_EQ(unheard_blocks, 0);
}

// The mixer skips voices that add nothing; what a silent voice does add
// still reaches the mix: a filter still ringing, an infinite gain.
TEST_F(MixerTest, SilentVoicesAddOnlyWhatDoesNotVanish) {
  SubmixVoice* filtered = nullptr;
  ASSERT_EQ(engine_.CreateSubmixVoice(&filtered, 1, 44100, kVoiceUseFilter), kOk);
  ASSERT_EQ(filtered->SetFilterParameters(FilterParameters{FilterType::kLowPass, 0.05f, 1.0f}), kOk);
  const std::vector<Voice*> to_filtered{filtered};
  SourceVoice* v = Source(44100, 0, &to_filtered);
  const auto samples = Constant(256, 16000);
  v->SubmitSourceBuffer(BufferOf(samples));
  v->Start();
  // Uses up the buffer exactly, so whatever the next frame holds comes from the filter's memory
  // alone.
  Render(256);
  EXPECT_NE(Render(1)[0], 0.0f) << "the buffer has ended, the filter still rings";

  SubmixVoice* silent = nullptr;
  ASSERT_EQ(engine_.CreateSubmixVoice(&silent, 1, 44100), kOk);
  const float infinite[2] = {INFINITY, 0.0f};
  ASSERT_EQ(silent->SetOutputMatrix(master_, 1, 2, infinite), kOk);
  // In floating point, 0 times infinity is NaN, and NaN stays NaN through the sum. Skipping the
  // silent submix voice would lose it.
  EXPECT_TRUE(std::isnan(Render(1)[0])) << "nothing times an infinite gain";
}

TEST_F(MixerTest, TheFilterOfAFilteredVoiceDampsHighFrequencies) {
  SourceVoice* plain = Source();
  // Filter settings are accepted only by a voice created with the filter flag.
  EXPECT_EQ(plain->SetFilterParameters(FilterParameters{FilterType::kLowPass, 0.1f, 1.0f}), kInvalidCall);
  SourceVoice* v = Source(44100, kVoiceUseFilter);
  std::vector<int16_t> alternating;
  for (int i = 0; i < 512; ++i) alternating.push_back(i % 2 ? 16000 : -16000);  // Nyquist
  v->SubmitSourceBuffer(BufferOf(alternating));
  ASSERT_EQ(v->SetFilterParameters(FilterParameters{FilterType::kLowPass, 0.05f, 1.0f}), kOk);
  v->Start();
  const auto out = Render(512);
  float peak = 0;
  // Skips the first half, where the filter is still settling. The input swings to about 0.49, so a
  // peak below 0.01 means it is nearly gone.
  for (int i = 256; i < 512; ++i) peak = std::max(peak, std::fabs(out[i * 2]));
  EXPECT_LT(peak, 0.01f);
}

TEST(EqualiserTest, UnityBandsPassTheSignalAndAGainBoostsItsBand) {
  std::unique_ptr<Effect> eq;
  ASSERT_EQ(CreateFX(&eq), kOk);
  auto sine = [](double hz) {
    std::vector<float> s(4410);
    for (size_t i = 0; i < s.size(); ++i) s[i] = float(0.1 * std::sin(2 * kPi * hz * double(i) / 44100));
    return s;
  };
  auto peak = [](const std::vector<float>& s) {
    float p = 0;
    // Looks only at the second half, after the filters have settled.
    for (size_t i = s.size() / 2; i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
  };
  auto flat = sine(1000);
  eq->Process(flat.data(), uint32_t(flat.size()), 1, 44100);
  // No parameters have been set yet, so this also checks that the default gains leave the level at
  // 0.1.
  EXPECT_NEAR(peak(flat), 0.1f, 0.002f);

  EqualiserParameters p;
  p.bands[1] = {1000, 4.0f, 1.0f};
  ASSERT_EQ(eq->SetParameters(&p, sizeof p), kOk);
  auto boosted = sine(1000);
  eq->Process(boosted.data(), uint32_t(boosted.size()), 1, 44100);
  // The tone sits at the centre of the band, so its 0.1 gets the full gain of 4. The tolerance
  // leaves room for the neighbouring bands.
  EXPECT_NEAR(peak(boosted), 0.4f, 0.02f);
  EXPECT_EQ(eq->SetParameters(&p, 12), kInvalidArg);
}

TEST(PositionerTest, RotationTurnsTheFrontAndThePanFollowsTheSource) {
  Matrix4 m;
  D3DXMatrixRotationYawPitchRoll(&m, float(kPi / 2), 0, 0);
  const Vector3 ahead{0, 0, 1};
  Vector3 turned;
  D3DXVec3TransformNormal(&turned, &ahead, &m);
  // A quarter turn of yaw takes the front from +z to +x, which is the listener's right.
  EXPECT_NEAR(turned.x, 1.0f, 1e-6f);
  EXPECT_NEAR(turned.z, 0.0f, 1e-6f);
  D3DXMatrixRotationYawPitchRoll(&m, 0, float(kPi / 2), 0);
  D3DXVec3TransformNormal(&turned, &ahead, &m);
  EXPECT_NEAR(turned.y, -1.0f, 1e-6f) << "positive pitch turns the front down";

  PositionerHandle handle;
  ASSERT_EQ(X3DAudioInitialize(0x3, 343.5f, &handle), kOk);
  Listener listener;  // at the origin, looking along +z
  Emitter emitter;
  emitter.curve_distance_scaler = 1;
  float matrix[2] = {};
  DspSettings dsp;
  // The results are written through this pointer into the test's own array, left gain first, so it
  // must be set before calculating.
  dsp.matrix_coefficients = matrix;
  dsp.src_channel_count = 1;
  dsp.dst_channel_count = 2;

  emitter.position = {4, 0, 0};  // to the right, 4 units away
  X3DAudioCalculate(handle, listener, emitter, kCalculateMatrix, &dsp);
  EXPECT_GT(matrix[1], 0.2f);
  EXPECT_NEAR(matrix[0], 0.0f, 0.01f);
  // At distance 4 the gain is 1/4. Under constant power the squares of the two gains add up to its
  // square, 1/16, wherever the source is.
  EXPECT_NEAR(matrix[0] * matrix[0] + matrix[1] * matrix[1], 1.0f / 16, 1e-3f) << "1/d law, constant power";
  EXPECT_NEAR(dsp.emitter_to_listener_distance, 4.0f, 1e-6f);

  emitter.position = {0, 0, 0.5f};  // close ahead, inside the inner radius
  emitter.inner_radius = 2;
  X3DAudioCalculate(handle, listener, emitter, kCalculateMatrix, &dsp);
  EXPECT_NEAR(matrix[0], matrix[1], 1e-5f);
  // An even split at full volume would give each side about 0.707, so no distance loss is applied
  // this close.
  EXPECT_GT(matrix[0], 0.6f);

  // Behind, with the listener cone: the outer volume.
  Cone cone{2.6179938f, 5.7595868f, 1.0f, 0.75f, 0, 0.25f, 0.708f, 1.0f};
  // The first two values are full angles, about 150 and 330 degrees. A source right behind is 180
  // degrees off the front, beyond the outer half angle of 165, so the outer volume of 0.75
  // applies.
  listener.cone = &cone;
  // With the radius still at 2, a source at distance 1 would lie inside it and be spread over the
  // channels.
  emitter.inner_radius = 0;
  emitter.position = {0, 0, -1};
  X3DAudioCalculate(handle, listener, emitter, kCalculateMatrix, &dsp);
  EXPECT_NEAR(std::sqrt(matrix[0] * matrix[0] + matrix[1] * matrix[1]), 0.75f, 1e-3f);
}

TEST(AudioFactoryTest, WithoutADeviceTheEngineIsHeadlessAndTestsCanReplaceIt) {
  ::setenv("KVZ27_AUDIO", "headless", 1);
  // The environment setting turns the device off, so this holds on machines with a sound card as
  // well.
  EXPECT_EQ(OpenOpenAlOutput(), nullptr);
  auto engine = XAudio2Create();
  ASSERT_NE(engine, nullptr);
  EXPECT_FALSE(engine->has_device());
  ::unsetenv("KVZ27_AUDIO");
  SetEngineFactory([] { return std::unique_ptr<AudioEngine>(); });
  EXPECT_EQ(XAudio2Create(), nullptr);
  // An empty function brings the default engine back; otherwise later tests would go on getting
  // null.
  SetEngineFactory({});
}

}  // namespace

namespace {

// OpenAL's null backend takes the mix without a sound card, so the device
// path runs on CI too; it is skipped where OpenAL was set up without it.
TEST(OpenAlOutputTest, TheDeviceTakesTheMixAndPacesTheVoices) {
  ::setenv("ALSOFT_DRIVERS", "null", 0);
  auto device = audio::OpenOpenAlOutput();
  // The driver variable is set without overwriting, so a driver chosen by the surroundings stays
  // in force and may not open here.
  if (!device) GTEST_SKIP() << "no OpenAL device opens here";
  audio::AudioEngine engine(std::move(device));
  ASSERT_TRUE(engine.has_device());
  audio::MasteringVoice* master = nullptr;
  ASSERT_EQ(engine.CreateMasteringVoice(&master), audio::kOk);
  // Created without arguments, the master gets two channels at 44100 Hz.
  EXPECT_EQ(master->channels(), 2u);
  EXPECT_EQ(master->sample_rate(), 44100u);
  audio::SourceVoice* v = nullptr;
  ASSERT_EQ(engine.CreateSourceVoice(&v, audio::WaveFormat{1, 1, 44100, 88200, 2, 16, 0}), audio::kOk);
  // Much longer than the device's queue, so the buffer cannot run out during the first fill and
  // shorten the count.
  const std::vector<int16_t> samples(44100, 1000);  // one second
  audio::Buffer b;
  b.audio_bytes = uint32_t(samples.size() * 2);
  b.audio_data = reinterpret_cast<const uint8_t*>(samples.data());
  v->SubmitSourceBuffer(b);
  v->Start();
  // The first call fills the device's whole queue, whatever time is given.
  engine.Advance(8);
  audio::VoiceState state;
  v->GetState(&state);
  // 8 ms alone would be about 352 samples. With a device, the free room in its queue sets the
  // pace, not the time passed in.
  EXPECT_EQ(state.samples_played, 4096u);
  v->Stop();
}

}  // namespace
