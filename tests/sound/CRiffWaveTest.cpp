#include "sound/CRiffWave.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/sound/WavFixture.h"

using namespace wavfixture;

namespace {

class CRiffWaveTest : public ::testing::Test {
 protected:
  CRiffWaveTest() {
    folder_ = std::filesystem::temp_directory_path() / ("kvz27_riff_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  ~CRiffWaveTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const auto path = folder_ / name;
    WriteFile(path, bytes);
    return path.string();
  }
  std::filesystem::path folder_;
};

TEST_F(CRiffWaveTest, ReadsFormatAndSamplesSkippingOtherChunks) {
  std::vector<uint8_t> chunks;
  PutChunk(chunks, "fmt ", FormatChunk(1, 1, 22050, 16));
  PutChunk(chunks, "LIST", {'I', 'N', 'F', 'O', 'x'});  // odd size: padded
  PutChunk(chunks, "data", Samples16({1, -2, 300, -400}));
  const std::string path = Write("good.wav", Riff(chunks));

  CRiffWave wav;
  ASSERT_EQ(wav.Open(path.c_str(), nullptr, CRiffWave::kModeRead), audio::kOk);
  EXPECT_EQ(wav.GetSize(), 8u);
  const audio::WaveFormat f = *wav.format();
  EXPECT_EQ(f.format_tag, 1);
  EXPECT_EQ(f.channels, 1);
  EXPECT_EQ(f.samples_per_second, 22050u);
  EXPECT_EQ(f.block_align, 2);
  EXPECT_EQ(f.bits_per_sample, 16);
  EXPECT_EQ(f.extra_size, 0);

  // A count beyond the data gives the data; the next read gives nothing.
  std::vector<uint8_t> buffer(64, 0xEE);
  uint32_t read = 99;
  ASSERT_EQ(wav.Read(buffer.data(), 64, &read), audio::kOk);
  EXPECT_EQ(read, 8u);
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 8), Samples16({1, -2, 300, -400}));
  ASSERT_EQ(wav.Read(buffer.data(), 64, &read), audio::kOk);
  EXPECT_EQ(read, 0u);
  // Back to the start of the samples.
  ASSERT_EQ(wav.ResetFile(), audio::kOk);
  ASSERT_EQ(wav.Read(buffer.data(), 2, &read), audio::kOk);
  EXPECT_EQ(read, 2u);
  EXPECT_EQ(buffer[0], 1);
}

TEST_F(CRiffWaveTest, PcmFormatChunkOfEighteenBytesKeepsExtraSizeZero) {
  std::vector<uint8_t> chunks;
  PutChunk(chunks, "fmt ", FormatChunk(1, 2, 44100, 16, 7));  // 18 bytes + 7 that a PCM reader ignores
  PutChunk(chunks, "data", Samples16({5, 6}));
  CRiffWave wav;
  ASSERT_EQ(wav.Open(Write("pcm18.wav", Riff(chunks)).c_str(), nullptr, 1), audio::kOk);
  EXPECT_EQ(wav.format()->extra_size, 0);
  EXPECT_EQ(wav.format()->channels, 2);
  EXPECT_EQ(wav.GetSize(), 4u);
}

TEST_F(CRiffWaveTest, NonPcmFormatKeepsItsExtraBytes) {
  std::vector<uint8_t> chunks;
  PutChunk(chunks, "fmt ", FormatChunk(3, 1, 22050, 32, 4));
  PutChunk(chunks, "data", std::vector<uint8_t>(8, 0));
  CRiffWave wav;
  ASSERT_EQ(wav.Open(Write("float.wav", Riff(chunks)).c_str(), nullptr, 1), audio::kOk);
  EXPECT_EQ(wav.format()->format_tag, 3);
  ASSERT_EQ(wav.format()->extra_size, 4);
  EXPECT_EQ(wav.format_extra()[0], 0xA0);
  EXPECT_EQ(wav.format_extra()[3], 0xA3);
}

TEST_F(CRiffWaveTest, BrokenFilesFailToOpen) {
  struct Case {
    const char* note;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> no_data;
  PutChunk(no_data, "fmt ", FormatChunk(1, 1, 22050, 16));
  std::vector<uint8_t> no_fmt;
  PutChunk(no_fmt, "data", Samples16({1}));
  std::vector<uint8_t> short_fmt;
  PutChunk(short_fmt, "fmt ", std::vector<uint8_t>(14, 1));
  PutChunk(short_fmt, "data", Samples16({1}));
  std::vector<uint8_t> fmt_cut;  // claims 16 bytes, the file ends after 6
  PutId(fmt_cut, "fmt ");
  PutU32(fmt_cut, 16);
  fmt_cut.insert(fmt_cut.end(), 6, 0);
  std::vector<uint8_t> extra_cut;  // non-PCM whose extra bytes are missing
  PutChunk(extra_cut, "fmt ", FormatChunk(3, 1, 22050, 32, 0));
  extra_cut[extra_cut.size() - 2] = 40;
  std::vector<uint8_t> long_data;  // a reader would size its buffer by the claim
  PutChunk(long_data, "fmt ", FormatChunk(1, 1, 22050, 16));
  PutChunk(long_data, "data", Samples16({1, 2, 3}), 300'000'000);
  std::vector<uint8_t> huge_data;
  PutChunk(huge_data, "fmt ", FormatChunk(1, 1, 22050, 16));
  PutChunk(huge_data, "data", Samples16({1, 2, 3}), 0xFFFFFFF0);
  std::vector<uint8_t> one_byte_short;
  PutChunk(one_byte_short, "fmt ", FormatChunk(1, 1, 22050, 16));
  PutChunk(one_byte_short, "data", Samples16({1, 2, 3}), 7);
  std::vector<uint8_t> not_riff = Riff(no_data);
  not_riff[0] = 'X';
  const std::vector<Case> cases = {
      {"empty file", {}},
      {"shorter than a RIFF header", {'R', 'I', 'F', 'F', 4, 0}},
      {"not RIFF", not_riff},
      {"RIFF of another form", Riff(MonoPcm16({1}), "AVI ")},
      {"no data chunk", Riff(no_data)},
      {"no format chunk", Riff(no_fmt)},
      {"format chunk under 16 bytes", Riff(short_fmt)},
      {"format chunk cut off by the file end", Riff(fmt_cut)},
      {"extra bytes cut off", Riff(extra_cut)},
      {"data chunk claiming 300 MB in a file of 56 bytes", Riff(long_data)},
      {"data chunk claiming nearly 4 GiB", Riff(huge_data)},
      {"data chunk one byte longer than the file", Riff(one_byte_short)},
  };
  int n = 0;
  for (const Case& c : cases) {
    CRiffWave wav;
    const std::string path = Write("broken" + std::to_string(n++) + ".wav", c.bytes);
    EXPECT_NE(wav.Open(path.c_str(), nullptr, 1), audio::kOk) << c.note;
    EXPECT_EQ(wav.GetSize(), 0u) << c.note;
    uint32_t read = 0;
    uint8_t byte = 0;
    wav.Read(&byte, 1, &read);
    EXPECT_EQ(read, 0u) << c.note << ": no samples";
  }
}

TEST_F(CRiffWaveTest, MissingFileAndBadArgumentsFail) {
  CRiffWave wav;
  EXPECT_EQ(wav.Open((folder_ / "nothing.wav").string().c_str(), nullptr, 1), audio::kFail);
  EXPECT_EQ(wav.Open(nullptr, nullptr, 1), audio::kInvalidArg);
  EXPECT_EQ(wav.Open((folder_ / "new.wav").string().c_str(), nullptr, 2), audio::kNotImplemented);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "new.wav"));

  CRiffWave ok;
  ASSERT_EQ(ok.Open(Write("ok.wav", MonoPcm16({1})).c_str(), nullptr, 1), audio::kOk);
  uint32_t read = 0;
  EXPECT_EQ(ok.Read(nullptr, 2, &read), audio::kInvalidArg);
}

TEST_F(CRiffWaveTest, ReadsFromAMemoryBlockWithoutMovingTheCursor) {
  audio::WaveFormat format{1, 1, 22050, 44100, 2, 16, 0};
  const uint8_t block[4] = {1, 2, 3, 4};
  CRiffWave wav;
  EXPECT_EQ(wav.OpenFromMemory(&format, block, 4, 2), audio::kNotImplemented);
  ASSERT_EQ(wav.OpenFromMemory(&format, block, 4, 1), audio::kOk);
  uint8_t out[8] = {};
  uint32_t read = 0;
  ASSERT_EQ(wav.Read(out, 8, &read), audio::kOk);
  EXPECT_EQ(read, 4u);
  ASSERT_EQ(wav.Read(out, 2, &read), audio::kOk);
  EXPECT_EQ(read, 2u);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(wav.format(), &format);
}

}  // namespace
