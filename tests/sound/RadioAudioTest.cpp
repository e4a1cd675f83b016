// Radio idents and marker tones: the synthesis on its own, then the nine
// procedural voices of the sound system following receivers and listening
// levels in the headless mixer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "blocks/AudioSystemData.h"
#include "blocks/FDRSystemData.h"
#include "blocks/NavSystemData.h"
#include "framework/Random.h"
#include "sound/RadioSynthesis.h"
#include "tests/sound/SoundTestBed.h"

namespace {

constexpr int kVhfVoice1 = 2;
constexpr int kVhfVoice2 = 3;
constexpr int kMarkerVoice = 8;

class RadioSynthesisTest : public ::testing::Test {
 protected:
  RadioSynthesisTest() : bytes_(kRadioBufferBytes, 0), buffer_(bytes_.data()) {
    Random15 random(7);
    BuildRadioTables(tables_, random);
  }
  // Index of the first non-zero sample in [from, to), or -1.
  int64_t FirstSound(uint32_t from, uint32_t to) const {
    for (uint32_t i = from; i < to; ++i)
      if (buffer_.Get(i) != 0) return i;
    return -1;
  }
  int16_t Scaled(uint8_t level, int8_t sample) const { return tables_.scale[level / 4][static_cast<uint8_t>(sample)]; }

  RadioTables tables_;
  std::vector<uint8_t> bytes_;
  RadioBuffer buffer_;
};

TEST_F(RadioSynthesisTest, TablesFollowTheirFormulas) {
  EXPECT_EQ(tables_.scale[63][230], -26 * 63 * 4);
  EXPECT_EQ(tables_.scale[63][125], 31500);
  EXPECT_EQ(tables_.scale[0][125], 0);
  EXPECT_EQ(tables_.ident_tone.length(), 22u);
  EXPECT_EQ(tables_.ident_tone.samples[0], 0);
  EXPECT_EQ(tables_.ident_tone.samples[5], 123);  // trunc(125 sin(2 pi 5 / 22))
  EXPECT_EQ(tables_.tuning_tone.length(), 20u);
  EXPECT_EQ(tables_.tuning_tone.samples[10], tables_.tuning_tone.samples[0]);
  for (int8_t s : tables_.noise.samples) ASSERT_TRUE(s >= -115 && s <= 114);
  // The sweep's first period is 9 samples: silent while its counter is up
  // to half of 8, then -26.
  const std::vector<int8_t> sweep_start(tables_.sweep.samples.begin(), tables_.sweep.samples.begin() + 10);
  EXPECT_EQ(sweep_start, (std::vector<int8_t>{0, 0, 0, 0, -26, -26, -26, -26, 0, 0}));
  struct Silence {
    const RadioPattern* pattern;
    uint32_t length, first, last;
  };
  for (const Silence& m : {Silence{&tables_.outer_marker, 10995, 10615, 10994},
                           Silence{&tables_.middle_marker, 13744, 7538, 9256},
                           Silence{&tables_.middle_marker, 13744, 12281, 13743},
                           Silence{&tables_.inner_marker, 3665, 1885, 3664}}) {
    ASSERT_EQ(m.pattern->length(), m.length);
    for (uint32_t i = m.first; i <= m.last; ++i) ASSERT_EQ(m.pattern->samples[i], 0) << m.length << " at " << i;
    EXPECT_NE(m.pattern->samples[m.first - 200], 0) << m.length;  // still fading in
  }
  EXPECT_STREQ(tables_.morse[0], "01");
  EXPECT_STREQ(tables_.morse[25], "1100");
}

TEST_F(RadioSynthesisTest, MixingWrapsAtTheEndsAndHoldsTheSumInRange) {
  const RadioPattern loud{{125, -125}};
  EXPECT_EQ(MixRadioPattern(tables_, buffer_, kRadioBufferSamples - 2, 4, loud, 255), 2u);
  EXPECT_EQ(buffer_.Get(kRadioBufferSamples - 2), 31000);
  EXPECT_EQ(buffer_.Get(kRadioBufferSamples - 1), -31000);
  EXPECT_EQ(buffer_.Get(0), 31000);
  EXPECT_EQ(buffer_.Get(2), 0);
  // A start past the end begins at 0; levels up to 3 add nothing.
  EXPECT_EQ(MixRadioPattern(tables_, buffer_, kRadioBufferSamples, 1, loud, 3), 1u);
  EXPECT_EQ(buffer_.Get(0), 31000);
  MixRadioPattern(tables_, buffer_, 0, 1, loud, 255);
  EXPECT_EQ(buffer_.Get(0), 31000);
}

TEST_F(RadioSynthesisTest, AnIdentKeysItsLettersAtItsOwnPlaceWithHissAsTheSignalFades) {
  const uint32_t start = MorseIdentStart("ABC");
  ASSERT_EQ(start, 213250u);
  ASSERT_TRUE(WriteRadioMorseIdent(tables_, buffer_, "ABC", 0.6, 1, 255));
  // Tone at 153, hiss at 10.
  EXPECT_EQ(buffer_.Get(start + 5), Scaled(153, tables_.ident_tone.samples[5]) + Scaled(10, tables_.noise.samples[5]));
  EXPECT_EQ(FirstSound(start - 100, start + 1), start);
  // A: dot, gap, dash, gap, then the letter gap: 8,844 silent samples.
  EXPECT_EQ(FirstSound(start + 2222, start + 4422), -1);
  EXPECT_NE(FirstSound(start + 4422, start + 4423 + 100), -1);
  const uint32_t dash_end = start + 2222 + 2200 + 6666;
  EXPECT_EQ(FirstSound(dash_end, dash_end + 8844), -1);
  EXPECT_EQ(FirstSound(dash_end + 8844, dash_end + 8845 + 100), dash_end + 8844);  // B's first dash

  // Only the first four characters count: a fifth changes nothing.
  std::vector<uint8_t> four(kRadioBufferBytes, 0), five(kRadioBufferBytes, 0);
  ASSERT_TRUE(WriteRadioMorseIdent(tables_, RadioBuffer(four.data()), "KLMN", 0.6, 1, 255));
  ASSERT_TRUE(WriteRadioMorseIdent(tables_, RadioBuffer(five.data()), "KLMNO", 0.6, 1, 255));
  EXPECT_EQ(four, five);

  // A digit is a letter gap of silence.
  std::vector<uint8_t> digit(kRadioBufferBytes, 0);
  const RadioBuffer with_digit(digit.data());
  ASSERT_TRUE(WriteRadioMorseIdent(tables_, with_digit, "1E", 0.6, 1, 255));
  const uint32_t digit_start = MorseIdentStart("1E");
  for (uint32_t i = 0; i < 6644; ++i) ASSERT_EQ(with_digit.Get((digit_start + i) % kRadioBufferSamples), 0);
  EXPECT_NE(with_digit.Get((digit_start + 6644 + 5) % kRadioBufferSamples), 0);
}

TEST_F(RadioSynthesisTest, TheSignalStrengthDecidesWhetherAndHowAnIdentSounds) {
  struct Case {
    double strength;
    uint8_t station, level;
    bool written;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c : {Case{0.05, 1, 255, true}, Case{0.049, 1, 255, false}, Case{nan, 1, 255, false},
                        Case{0.6, 0, 255, false}, Case{0.6, 1, 0, false}, Case{2.0, 1, 255, true}}) {
    std::vector<uint8_t> bytes(kRadioBufferBytes, 0);
    const RadioBuffer buffer(bytes.data());
    EXPECT_EQ(WriteRadioMorseIdent(tables_, buffer, "E", c.strength, c.station, c.level), c.written) << c.strength;
    const bool any = std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; });
    EXPECT_EQ(any, c.written) << c.strength;
  }
  // Above full strength: the pure tone at 255, no hiss.
  ASSERT_TRUE(WriteRadioMorseIdent(tables_, buffer_, "E", 2.0, 1, 255));
  const uint32_t start = MorseIdentStart("E");
  for (uint32_t k = 0; k < 2222; ++k)
    ASSERT_EQ(buffer_.Get((start + k) % kRadioBufferSamples), Scaled(255, tables_.ident_tone.samples[k % 22]));
}

TEST_F(RadioSynthesisTest, MarkersReceivedTogetherAddUpWithinTheLimit) {
  EXPECT_FALSE(WriteRadioMarkerTones(tables_, buffer_, 0, 0, 0, 255));
  EXPECT_FALSE(WriteRadioMarkerTones(tables_, buffer_, 1, 0, 0, 0));
  EXPECT_EQ(FirstSound(0, kRadioBufferSamples), -1);
  ASSERT_TRUE(WriteRadioMarkerTones(tables_, buffer_, 1, 1, 0, 255));
  bool saw_limit = false;
  for (uint32_t i = 0; i < kRadioBufferSamples; ++i) {
    const int32_t sum = Scaled(255, tables_.outer_marker.samples[i % 10995]) +
                        Scaled(255, tables_.middle_marker.samples[i % 13744]);
    ASSERT_EQ(buffer_.Get(i), std::clamp(sum, -31000, 31000)) << i;
    saw_limit = saw_limit || std::abs(sum) > 31000;
  }
  EXPECT_TRUE(saw_limit);
}

TEST(ListeningMatrix, SignaturesWeightLevelsAndPresenceByRow) {
  uint8_t matrix[10][20] = {};
  matrix[0][11] = 100;
  matrix[8][11] = 1;
  EXPECT_DOUBLE_EQ(ListenSignature(matrix, 11, 0), 100 * 3 + 1 * 11);
  EXPECT_DOUBLE_EQ(ListenSignature(matrix, 11, 1), 3 + 11);
  EXPECT_TRUE(IsSourceSelected(matrix, 11));
  EXPECT_FALSE(IsSourceSelected(matrix, 12));
}

class RadioAudioTest : public SoundTestBed {
 protected:
  void SetUp() override {
    Init();
    sound_->viewType = 1;
    nav_ = system_->Nav_;
    audio_ = system_->Audio_;
  }
  // Enough updates for five radio steps (each group's turn once).
  void RunRadioSteps(int steps = 5) { RunUpdates(8 * steps); }
  SoundVoice& Voice(int index) { return system_->radio_.voices[index]; }
  RadioBuffer Buffer(int index) { return RadioBuffer(Voice(index).samples); }
  float SendLevel(int voice, int group_index) {
    float level = -1;
    Voice(voice).voice->GetOutputMatrix(system_->group(group_index).voice, 1, 1, &level);
    return level;
  }
  void TuneNav1(const char* ident) {
    NavSourceType& nav1 = nav_->NavSources[NavSystem_NAVSOURCE_NAV1];
    std::snprintf(nav1.ident, sizeof nav1.ident, "%s", ident);
    nav1.freq = 11410;
    nav1.signal = 0.6;
    nav1.found = 1;
  }

  NavSystemData* nav_ = nullptr;
  AudioSystemData* audio_ = nullptr;
};

TEST_F(RadioAudioTest, ASelectedReceiverCarriesItsIdentAndItsListeningLevels) {
  ASSERT_NE(Voice(0).voice, nullptr);
  EXPECT_EQ(Voice(0).voice->sends().size(), 5u);
  TuneNav1("ABC");
  audio_->mix[0][11] = 255;  // captain's headset
  audio_->mix[2][11] = 128;  // captain's speaker
  RunRadioSteps();
  EXPECT_NE(Buffer(0).Get(213250 + 5), 0);
  EXPECT_EQ(Buffer(0).Get(213250 - 1), 0);
  EXPECT_EQ(Voice(0).playing, 1);
  EXPECT_FLOAT_EQ(SendLevel(0, CSoundSystem::kLeftPilotHeadsetGroup), 255 / 256.0f);
  EXPECT_FLOAT_EQ(SendLevel(0, CSoundSystem::kLeftPilotSpeakerGroup), 128 / 256.0f);
  EXPECT_FLOAT_EQ(SendLevel(0, CSoundSystem::kObserverGroup), 0.0f);
  // NAV 2 has no listener: its voice was never started.
  EXPECT_EQ(Voice(1).playing, 0);

  // Nobody listening any more: the content stays, the sends go to 0, and a
  // new ident is not written until somebody listens again.
  const std::vector<uint8_t> before(Voice(0).samples, Voice(0).samples + Voice(0).size);
  audio_->mix[0][11] = 0;
  audio_->mix[2][11] = 0;
  TuneNav1("XY");
  RunRadioSteps();
  EXPECT_TRUE(std::equal(before.begin(), before.end(), Voice(0).samples));
  EXPECT_FLOAT_EQ(SendLevel(0, CSoundSystem::kLeftPilotHeadsetGroup), 0.0f);
  EXPECT_FLOAT_EQ(SendLevel(0, CSoundSystem::kLeftPilotSpeakerGroup), 0.0f);
}

TEST_F(RadioAudioTest, VhfReceiversCarryTheLocatorSweepOnTheEmergencyFrequencyAndNoiseWithSquelchOpen) {
  system_->FDR_->ELT_transmitting = 1;
  for (VHFReceiverType& rx : audio_->VHFReceiver) rx.rx_flag = 1;
  audio_->VHFReceiver[0].freq = 18000;
  audio_->VHFReceiver[0].control_squash = 1;
  audio_->VHFReceiver[1].freq = 21500;
  audio_->mix[0][7] = 255;  // VHF 1, captain
  audio_->mix[1][9] = 255;  // VHF 2, first officer
  RunRadioSteps();
  const RadioTables& t = system_->radio_.tables;
  // Rewritten while playing, a buffer turns to go on from the play cursor:
  // compare over one whole turn of the pattern wherever it now begins.
  const auto holds = [&](int voice, const RadioPattern& pattern) {
    const RadioBuffer b = Buffer(voice);
    for (uint32_t shift = 0; shift < pattern.length(); ++shift) {
      bool same = true;
      for (uint32_t k = 0; k < 2000 && same; ++k)
        same = b.Get(k) == t.scale[63][static_cast<uint8_t>(pattern.samples[(k + shift) % pattern.length()])];
      if (same) return true;
    }
    return false;
  };
  EXPECT_TRUE(holds(kVhfVoice1, t.noise));
  EXPECT_TRUE(holds(kVhfVoice2, t.sweep));
  EXPECT_EQ(Voice(kVhfVoice1).playing, 1);
  EXPECT_EQ(Voice(kVhfVoice2).playing, 1);
}

TEST_F(RadioAudioTest, AViewChangeRebuildsTheReceiversButNotTheMarkers) {
  TuneNav1("E");
  nav_->MarkerBeaconSource.OM_receiving = 1;
  audio_->mix[0][11] = 255;
  audio_->mix[0][17] = 255;
  RunRadioSteps();
  ASSERT_NE(Buffer(kMarkerVoice).Get(10), 0);
  // Mark both buffers where their content leaves a known value.
  const uint32_t silent = (MorseIdentStart("E") + 3000) % kRadioBufferSamples;
  Buffer(0).Set(silent, 1234);
  Buffer(kMarkerVoice).Set(10615, 1234);  // the outer marker's silence
  sound_->viewType = 2;
  RunRadioSteps();
  EXPECT_EQ(Buffer(0).Get(silent), 0);
  EXPECT_EQ(Buffer(kMarkerVoice).Get(10615), 1234);
  EXPECT_EQ(Voice(0).playing, 1);
}

}  // namespace
