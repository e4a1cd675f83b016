#include "tools/SoundBankWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "sound/EngineSoundBank.h"
#include "sound/EventSoundBank.h"

namespace {

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}

TEST(SoundBankWriterTest, EveryBankTcasAndClickFileHasAStandIn) {
  std::set<std::string> files;
  for (const StandInSound& s : StandInSounds()) files.insert(s.file);
  for (const EventSoundBankEntry& e : EventSoundBank) EXPECT_TRUE(files.count(e.file)) << e.file;
  for (int code = 1; code <= kTcasVoiceCodeCount; ++code)
    EXPECT_TRUE(files.count(std::string(kTcasVoiceFolder) + TcasVoiceFiles[code])) << code;
  for (int id = 1; id <= kClickSoundCount; ++id) EXPECT_TRUE(files.count(ClickSoundTable[id].file)) << id;
  for (const EngineSoundBankEntry& e : EngineSoundBank) EXPECT_TRUE(files.count(e.file)) << e.file;
}

TEST(SoundBankWriterTest, AWaveImageIsSixteenBitMonoPcmWithItsDataChunkLength) {
  const StandInSound phrase = {"computers\\EGPWS\\Pullup.wav", 0.6, 700};
  const std::vector<int16_t> samples = SynthesiseSound(phrase, 22050);
  ASSERT_EQ(samples.size(), 13230u);
  EXPECT_EQ(samples.front(), 0);  // faded in
  const std::vector<uint8_t> image = WaveFileImage(samples, 22050);
  ASSERT_EQ(image.size(), 44u + 2 * samples.size());
  EXPECT_EQ(std::memcmp(image.data(), "RIFF", 4), 0);
  EXPECT_EQ(Le(image, 4, 4), image.size() - 8);
  EXPECT_EQ(std::memcmp(image.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(Le(image, 20, 2), 1u);      // PCM
  EXPECT_EQ(Le(image, 22, 2), 1u);      // mono
  EXPECT_EQ(Le(image, 24, 4), 22050u);  // rate
  EXPECT_EQ(Le(image, 32, 2), 2u);      // block alignment
  EXPECT_EQ(Le(image, 34, 2), 16u);
  EXPECT_EQ(std::memcmp(image.data() + 36, "data", 4), 0);
  EXPECT_EQ(Le(image, 40, 4), 2 * samples.size());
}

}  // namespace
