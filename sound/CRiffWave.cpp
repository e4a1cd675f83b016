#include "sound/CRiffWave.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/RegularFile.h"

namespace {

constexpr uint32_t FourCc(const char (&id)[5]) {
  return uint32_t(uint8_t(id[0])) | uint32_t(uint8_t(id[1])) << 8 | uint32_t(uint8_t(id[2])) << 16 |
         uint32_t(uint8_t(id[3])) << 24;
}
constexpr uint32_t kRiff = FourCc("RIFF");
constexpr uint32_t kWave = FourCc("WAVE");
constexpr uint32_t kFmt = FourCc("fmt ");
constexpr uint32_t kData = FourCc("data");
constexpr uint32_t kPcmFormatBytes = 16;

bool ReadU32(std::FILE* file, uint32_t* value) {
  uint8_t b[4];
  if (std::fread(b, 1, 4, file) != 4) return false;
  *value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return true;
}

}  // namespace

CRiffWave::~CRiffWave() {
  Close();
  FreeFormat();
}

void CRiffWave::FreeFormat() {
  if (format_owned_) format_storage_.clear();
  format_ = nullptr;
  format_owned_ = false;
}

const uint8_t* CRiffWave::format_extra() const {
  if (!format_) return nullptr;
  return reinterpret_cast<const uint8_t*>(format_) + sizeof(audio::WaveFormat);
}

audio::Result CRiffWave::Open(const char* file_name, const audio::WaveFormat* format, uint32_t mode) {
  mode_ = mode;
  from_memory_ = false;
  if (!file_name) return audio::kInvalidArg;
  Close();
  // Nothing in the module writes sound files, so the write path is left
  // out rather than kept untested; it would also have to go through a
  // temporary file like every other file the module writes.
  if (mode != kModeRead) return audio::kNotImplemented;
  (void)format;
  FreeFormat();
  // This build's executables carry no sound resources, so a name that is
  // no file is not found anywhere.
  file_ = win32::OpenRegularFile(file_name);
  if (!file_) return audio::kFail;
  std::fseek(file_, 0, SEEK_END);
  file_size_ = std::ftell(file_);
  std::fseek(file_, 0, SEEK_SET);
  audio::Result result = ReadHeader();
  if (result != audio::kOk) {
    std::fclose(file_);
    file_ = nullptr;
    return result;
  }
  result = ResetFile();
  if (result == audio::kOk) data_size_ = chunk_.size;
  return result;
}

audio::Result CRiffWave::OpenFromMemory(audio::WaveFormat* format, const uint8_t* data, uint32_t size,
                                        uint32_t mode) {
  FreeFormat();
  format_ = format;
  format_owned_ = false;
  memory_start_ = data;
  memory_cursor_ = data;
  memory_size_ = size;
  from_memory_ = true;
  mode_ = mode;
  data_size_ = size;
  return mode == kModeRead ? audio::kOk : audio::kNotImplemented;
}

bool CRiffWave::FindChunk(uint32_t id, const Chunk& parent, Chunk* found) {
  const long parent_end = parent.data_offset + static_cast<long>(parent.size);
  for (;;) {
    const long at = std::ftell(file_);
    if (at < 0 || at + 8 > parent_end || at + 8 > file_size_) return false;
    Chunk chunk;
    if (!ReadU32(file_, &chunk.id) || !ReadU32(file_, &chunk.size)) return false;
    chunk.data_offset = at + 8;
    if (chunk.id == id) {
      *found = chunk;
      return true;
    }
    // Chunks are padded to an even size.
    const long next = chunk.data_offset + static_cast<long>(chunk.size) + static_cast<long>(chunk.size & 1u);
    if (next > parent_end || next > file_size_ || std::fseek(file_, next, SEEK_SET) != 0) return false;
  }
}

audio::Result CRiffWave::ReadHeader() {
  if (!ReadU32(file_, &riff_.id) || !ReadU32(file_, &riff_.size) || !ReadU32(file_, &riff_.form_type))
    return audio::kFail;
  riff_.data_offset = 8;
  if (riff_.id != kRiff || riff_.form_type != kWave) return audio::kFail;

  if (!FindChunk(kFmt, riff_, &chunk_) || chunk_.size < kPcmFormatBytes) return audio::kFail;
  audio::WaveFormat pcm{};
  if (std::fread(&pcm, 1, kPcmFormatBytes, file_) != kPcmFormatBytes) return audio::kFail;
  if (pcm.format_tag == audio::kFormatPcm) {
    pcm.extra_size = 0;
    format_storage_.assign(sizeof(audio::WaveFormat), 0);
    std::memcpy(format_storage_.data(), &pcm, sizeof(pcm));
  } else {
    uint8_t extra_size[2];
    if (std::fread(extra_size, 1, 2, file_) != 2) return audio::kFail;
    pcm.extra_size = static_cast<uint16_t>(extra_size[0] | extra_size[1] << 8);
    format_storage_.assign(sizeof(audio::WaveFormat) + pcm.extra_size, 0);
    std::memcpy(format_storage_.data(), &pcm, sizeof(pcm));
    if (std::fread(format_storage_.data() + sizeof(pcm), 1, pcm.extra_size, file_) != pcm.extra_size) {
      format_storage_.clear();
      return audio::kFail;
    }
  }
  format_ = reinterpret_cast<audio::WaveFormat*>(format_storage_.data());
  format_owned_ = true;
  // Out of the format chunk: to its padded end.
  const long after = chunk_.data_offset + static_cast<long>(chunk_.size) + static_cast<long>(chunk_.size & 1u);
  if (after > file_size_ + 1 || std::fseek(file_, after, SEEK_SET) != 0) {
    FreeFormat();
    return audio::kFail;
  }
  return audio::kOk;
}

audio::Result CRiffWave::ResetFile() {
  if (from_memory_) {
    memory_cursor_ = memory_start_;
    return audio::kOk;
  }
  if (!file_) return audio::kNotInitialised;
  if (mode_ == kModeRead) {
    if (std::fseek(file_, riff_.data_offset + 4, SEEK_SET) != 0) return audio::kFail;
    if (!FindChunk(kData, riff_, &chunk_)) return audio::kFail;
    // The caller allocates what the chunk claims before it reads: a claim
    // beyond the file's end (up to 4 GiB) is refused here, not at the read.
    if (int64_t{chunk_.data_offset} + int64_t{chunk_.size} > int64_t{file_size_}) return audio::kFail;
    data_left_ = chunk_.size;
    return audio::kOk;
  }
  return audio::kNotImplemented;
}

audio::Result CRiffWave::Read(uint8_t* buffer, uint32_t count, uint32_t* bytes_read) {
  if (from_memory_) {
    if (!memory_cursor_) return audio::kNotInitialised;
    if (!buffer || !bytes_read) return audio::kInvalidArg;
    const auto left = static_cast<uint32_t>(memory_start_ + memory_size_ - memory_cursor_);
    const uint32_t n = std::min(count, left);
    std::memcpy(buffer, memory_cursor_, n);
    *bytes_read = n;
    return audio::kOk;
  }
  if (!file_) return audio::kNotInitialised;
  if (!buffer || !bytes_read) return audio::kInvalidArg;
  *bytes_read = 0;
  const uint32_t n = std::min(count, data_left_);
  data_left_ -= n;
  // A file cut short after it was opened fails here.
  if (std::fread(buffer, 1, n, file_) != n) return audio::kFail;
  *bytes_read = n;
  return audio::kOk;
}

audio::Result CRiffWave::Close() {
  audio::Result result = audio::kOk;
  if (file_) {
    if (std::fclose(file_) != 0) result = audio::kFail;
    file_ = nullptr;
  }
  return result;
}
