/*
 * Builds WAVE files chunk by chunk in memory, then checks what CRiffWave makes of them and what it
 * writes itself. Reading goes Open, Read, and ResetFile to start over; writing goes Open with a
 * format, Write, then Close or the destructor, and the file appears under its name only at that
 * end. Sizes are in bytes, and mode 1 reads while mode 2 writes. Failures are provoked by damaged
 * bytes, by bad arguments and by a hook that makes a chosen file step fail.
 */
#include "sound/CRiffWave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/FileReplacer.h"
#include "tests/sound/WavFixture.h"
#include "tests/support/FullDisk.h"
#include "tests/support/LogCapture.h"

using namespace wavfixture;

namespace {

// Gives the tests a scratch folder named by process id, so two runs at once do not touch each
// other's files. It is made before and deleted after each test, so tests may reuse a file name
// such as float.wav.
class CRiffWaveTest : public ::testing::Test {
 protected:
  CRiffWaveTest() {
    folder_ = std::filesystem::temp_directory_path() / ("kvz27_riff_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  ~CRiffWaveTest() override {
    // The overload with an error code reports a failed removal without throwing, and an exception
    // leaving a destructor would end the program.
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
  // The 5 bytes take 6 in the file. A reader that stepped over 5 would look for the data chunk one
  // byte early.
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
  // Without the reset this read would also give 0, as the one before did.
  ASSERT_EQ(wav.Read(buffer.data(), 2, &read), audio::kOk);
  EXPECT_EQ(read, 2u);
  EXPECT_EQ(buffer[0], 1);
}

// For format tag 1 the extra size reads as 0 even where the chunk has extra bytes, and the data
// chunk after them is still found.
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

// Tag 3 keeps its extra size, and format_extra gives the bytes behind the header; checking the
// first and the last catches a copy that starts late or stops short.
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

// A failed Open must leave an empty object as well as an error: the size stays 0 and a Read gives
// no bytes.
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
  // The chunk ends in the two-byte extra size, low byte first. Setting that byte to 40 claims 40
  // extra bytes where none follow.
  extra_cut[extra_cut.size() - 2] = 40;
  std::vector<uint8_t> long_data;  // a reader would size its buffer by the claim
  PutChunk(long_data, "fmt ", FormatChunk(1, 1, 22050, 16));
  // The last argument replaces the size in the chunk header, so the claim and the 6 bytes present
  // disagree.
  PutChunk(long_data, "data", Samples16({1, 2, 3}), 300'000'000);
  std::vector<uint8_t> huge_data;
  PutChunk(huge_data, "fmt ", FormatChunk(1, 1, 22050, 16));
  // Adding as little as 16 to this size in 32 bits wraps to 0, so a bound check done on such a sum
  // would let it pass.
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

// Bad arguments and a missing file get different results. The missing format is noticed before the
// disk is touched, hence no new.wav, and after three failed opens a Write still finds nothing to
// write to.
TEST_F(CRiffWaveTest, MissingFileAndBadArgumentsFail) {
  CRiffWave wav;
  EXPECT_EQ(wav.Open((folder_ / "nothing.wav").string().c_str(), nullptr, 1), audio::kFail);
  EXPECT_EQ(wav.Open(nullptr, nullptr, 1), audio::kInvalidArg);
  // Writing needs the format to write.
  EXPECT_EQ(wav.Open((folder_ / "new.wav").string().c_str(), nullptr, 2), audio::kInvalidArg);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "new.wav"));
  uint8_t byte = 0;
  uint32_t written = 9;
  EXPECT_EQ(wav.Write(&byte, 1, &written), audio::kNotInitialised);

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
  uint32_t written = 0;
  EXPECT_EQ(wav.Write(block, 4, &written), audio::kNotImplemented);
  uint8_t out[8] = {};
  uint32_t read = 0;
  // 8 is cut to the 4 bytes present, and the next Read starts at byte 0 again, where a file would
  // continue after them and give none.
  ASSERT_EQ(wav.Read(out, 8, &read), audio::kOk);
  EXPECT_EQ(read, 4u);
  ASSERT_EQ(wav.Read(out, 2, &read), audio::kOk);
  EXPECT_EQ(read, 2u);
  EXPECT_EQ(out[0], 1);
  // The same pointer comes back, not a copy, so the caller's format has to live as long as the
  // reader uses it.
  EXPECT_EQ(wav.format(), &format);
}

// A non-PCM format as a caller holds it: the header, then its extra bytes.
#pragma pack(push, 1)
struct FloatFormatWithExtra {
  audio::WaveFormat format;
  // Packing puts these directly behind the header. The writer gets only a pointer to the header
  // and finds the bytes by extra_size, so that count has to match this array.
  uint8_t extra[3];
};
#pragma pack(pop)

TEST_F(CRiffWaveTest, WrittenPcmFileHasItsChunksAndReadsBack) {
  // Given more samples than one write-out of the buffer holds, written in
  // two pieces.
  std::vector<int16_t> samples(40'000);
  // The cast wraps values past 32767, so 886 * 37 = 32782 becomes -32754. As 37 is odd, no two of
  // the 40000 samples are equal, and a lost or misplaced piece shows.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 37);
  const std::vector<uint8_t> bytes = Samples16(samples);
  const audio::WaveFormat format{1, 1, 22050, 44100, 2, 16, 0};
  const std::string path = (folder_ / "written.wav").string();
  {
    // The object read a file before: what it writes starts empty.
    CRiffWave wav;
    ASSERT_EQ(wav.Open(Write("before.wav", MonoPcm16({1, 2, 3})).c_str(), nullptr, 1), audio::kOk);
    ASSERT_EQ(wav.Open(path.c_str(), &format, 2), audio::kOk);
    EXPECT_EQ(wav.GetSize(), 0u);
    uint32_t written = 0;
    ASSERT_EQ(wav.Write(bytes.data(), 1000, &written), audio::kOk);
    EXPECT_EQ(written, 1000u);
    ASSERT_EQ(wav.Write(bytes.data() + 1000, uint32_t(bytes.size() - 1000), &written), audio::kOk);
    // Nothing is at the name before the close.
    EXPECT_FALSE(PathExists(path));
    ASSERT_EQ(wav.Close(), audio::kOk);
  }
  // Then the file is RIFF/WAVE with the format, a "fact" chunk whose count
  // the close set to 0, and the samples, every size filled in.
  std::vector<uint8_t> chunks;
  PutChunk(chunks, "fmt ", FormatChunk(1, 1, 22050, 16));
  PutChunk(chunks, "fact", {0, 0, 0, 0});
  PutChunk(chunks, "data", bytes);
  const std::vector<uint8_t> expected = Riff(chunks);
  // A byte-by-byte comparison, so the sizes in the chunk headers are checked along with the
  // samples.
  EXPECT_EQ(ReadWholeFile(path), std::string(expected.begin(), expected.end()));
  EXPECT_EQ(TemporariesOf(path), 0);

  CRiffWave read_back;
  ASSERT_EQ(read_back.Open(path.c_str(), nullptr, 1), audio::kOk);
  EXPECT_EQ(std::memcmp(read_back.format(), &format, sizeof format), 0);
  ASSERT_EQ(read_back.GetSize(), bytes.size());
  std::vector<uint8_t> samples_read(bytes.size());
  uint32_t read = 0;
  ASSERT_EQ(read_back.Read(samples_read.data(), uint32_t(samples_read.size()), &read), audio::kOk);
  EXPECT_EQ(samples_read, bytes);
}

TEST_F(CRiffWaveTest, WrittenFloatFileKeepsExtraBytesAndAnOddDataChunkReadsBack) {
  // Three extra bytes make the format chunk 18 + 3 = 21 bytes, odd like the 3 data bytes below, so
  // both need a pad byte.
  const FloatFormatWithExtra format{{3, 1, 8000, 32000, 4, 32, 3}, {7, 8, 9}};
  const std::string path = (folder_ / "float.wav").string();
  // Longer than what is kept, so a reset that only moved back without dropping the rest would
  // leave 5 bytes instead of 3.
  const uint8_t dropped[5] = {0xDD, 0xDD, 0xDD, 0xDD, 0xDD};
  const uint8_t kept[3] = {1, 2, 3};
  {
    CRiffWave wav;
    ASSERT_EQ(wav.Open(path.c_str(), &format.format, 2), audio::kOk);
    uint32_t written = 0;
    ASSERT_EQ(wav.Write(dropped, 5, &written), audio::kOk);
    // When the data chunk starts again, what was written goes.
    ASSERT_EQ(wav.ResetFile(), audio::kOk);
    ASSERT_EQ(wav.Write(kept, 3, &written), audio::kOk);
    // The destructor closes and puts the file in place.
  }
  CRiffWave read_back;
  ASSERT_EQ(read_back.Open(path.c_str(), nullptr, 1), audio::kOk);
  EXPECT_EQ(read_back.format()->format_tag, 3);
  ASSERT_EQ(read_back.format()->extra_size, 3);
  EXPECT_EQ(std::vector<uint8_t>(read_back.format_extra(), read_back.format_extra() + 3),
            std::vector<uint8_t>({7, 8, 9}));
  ASSERT_EQ(read_back.GetSize(), 3u);
  uint8_t samples[8] = {};
  uint32_t read = 0;
  ASSERT_EQ(read_back.Read(samples, 8, &read), audio::kOk);
  EXPECT_EQ(std::vector<uint8_t>(samples, samples + read), std::vector<uint8_t>({1, 2, 3}));
  // Padded to an even size: 12 + (8 + 22) + (8 + 4) + (8 + 3 + 1).
  EXPECT_EQ(ReadWholeFile(path).size(), 66u);
}

TEST_F(CRiffWaveTest, FailedWriteLeavesThePreviousFileAndSaysWhy) {
  struct Case {
    const char* note;
    win32::FileStep step;
  };
  const Case cases[] = {
      {"the temporary file cannot be made", win32::FileStep::kCreate},
      {"a write fails", win32::FileStep::kWrite},
      {"the close fails", win32::FileStep::kClose},
      {"the rename fails", win32::FileStep::kRename},
  };
  const audio::WaveFormat format{1, 1, 22050, 44100, 2, 16, 0};
  const std::string path = (folder_ / "kept.wav").string();
  // Three samples against the four written later: a file replaced even in part would differ in
  // size or content.
  const std::vector<uint8_t> old_file = MonoPcm16({4, 5, 6});
  const std::vector<uint8_t> samples = Samples16({1, 2, 3, 4});
  for (const Case& c : cases) {
    // Given a file there and a writer whose step fails.
    WriteFile(path, old_file);
    const win32::FileStep failing = c.step;
    // A nonzero return makes the named step fail with that error and 0 lets it go on, so each case
    // breaks a single kind of step.
    win32::SetFileFaultHook([failing](win32::FileStep step, const std::string&) { return step == failing ? ENOSPC : 0; });
    LogCapture log;
    audio::Result result = audio::kOk;
    {
      CRiffWave wav;
      result = wav.Open(path.c_str(), &format, 2);
      // The failure may come up in Open or as late as Close, so the first of these to fail gives
      // the result, and that of Write is not checked.
      if (result == audio::kOk) {
        uint32_t written = 0;
        wav.Write(samples.data(), uint32_t(samples.size()), &written);
        result = wav.Close();
      }
    }
    // The hook outlasts the writer, so it has to be removed here, or it would go on failing file
    // steps in later tests.
    win32::SetFileFaultHook({});
    // Then the writer says so, the old file is as it was and nothing is
    // left beside it.
    EXPECT_EQ(result, audio::kFail) << c.note;
    EXPECT_EQ(ReadWholeFile(path), std::string(old_file.begin(), old_file.end())) << c.note;
    EXPECT_EQ(TemporariesOf(path), 0) << c.note;
    EXPECT_TRUE(log.Contains("CRiffWave: could not write " + path + ": ")) << c.note;
    EXPECT_TRUE(log.Contains("No space left on device")) << c.note;
  }
}

}  // namespace
