/*
 * Reads and writes RIFF WAVE files, and can also serve samples from a block of memory the caller
 * holds. For reading, Open parses the header, ResetFile moves to the samples, and Read draws down
 * data_left_. For writing, Open queues the header in output_buffer_, Write adds samples and
 * flushes full pieces, and Close goes back to fill in the sizes that were unknown until then. The
 * shared state is the source in use: from_memory_ is tested first, then output_ or file_.
 * ResetFile must follow the header step in both directions, since it starts or finds the "data"
 * chunk.
 */
#include "sound/CRiffWave.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "framework/ErrorLog.h"
#include "platform/win32/FileReplacer.h"
#include "platform/win32/RegularFile.h"

namespace {

// The first character lands in the lowest byte, which matches the byte order of PutU32 and
// ReadU32: "RIFF" becomes 0x46464952.
constexpr uint32_t FourCc(const char (&id)[5]) {
  return uint32_t(uint8_t(id[0])) | uint32_t(uint8_t(id[1])) << 8 | uint32_t(uint8_t(id[2])) << 16 |
         uint32_t(uint8_t(id[3])) << 24;
}
constexpr uint32_t kRiff = FourCc("RIFF");
constexpr uint32_t kWave = FourCc("WAVE");
constexpr uint32_t kFmt = FourCc("fmt ");
constexpr uint32_t kData = FourCc("data");
constexpr uint32_t kFact = FourCc("fact");
// The smallest "fmt " chunk accepted, and the size written for PCM. It stops short of the extra
// size field.
constexpr uint32_t kPcmFormatBytes = 16;
// Samples are written out to the file in pieces of this size.
constexpr size_t kOutputBufferBytes = 64 * 1024;
// The RIFF chunk's size field counts everything after its first 8 bytes in
// 32 bits: a file cannot grow past this.
constexpr uint64_t kMaxRiffFileBytes = uint64_t{0xFFFFFFFF} + 8;

// Low byte first whatever the host's byte order: 0x12345678 goes out as 78 56 34 12.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutChunkHeader(std::vector<uint8_t>& out, uint32_t id, uint32_t size) {
  PutU32(out, id);
  PutU32(out, size);
}

// On a short read the value is left untouched, so callers must check the result.
bool ReadU32(std::FILE* file, uint32_t* value) {
  uint8_t b[4];
  if (std::fread(b, 1, 4, file) != 4) return false;
  *value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return true;
}

}  // namespace

CRiffWave::CRiffWave() = default;

// A file being written is finished here if Close was not called, but its result is lost: a caller
// who needs to know must call Close itself.
CRiffWave::~CRiffWave() {
  Close();
  FreeFormat();
}

// Storage is cleared only if the format was read from a file. A caller's format is merely
// forgotten.
void CRiffWave::FreeFormat() {
  if (format_owned_) format_storage_.clear();
  format_ = nullptr;
  format_owned_ = false;
}

// The extra bytes lie directly behind the structure. With an extra size of 0 the pointer is just
// past the end and must not be read through.
const uint8_t* CRiffWave::format_extra() const {
  if (!format_) return nullptr;
  return reinterpret_cast<const uint8_t*>(format_) + sizeof(audio::WaveFormat);
}

// Any mode but kModeRead writes. The format is then borrowed, not copied, so it must stay valid
// while this object refers to it.
audio::Result CRiffWave::Open(const char* file_name, const audio::WaveFormat* format, uint32_t mode) {
  mode_ = mode;
  from_memory_ = false;
  if (!file_name) return audio::kInvalidArg;
  // An output still open is finished and committed before its state is overwritten below.
  Close();
  FreeFormat();
  if (mode != kModeRead) {
    if (!format) return audio::kInvalidArg;
    format_ = format;
    output_ = std::make_unique<win32::FileReplacer>(file_name);
    output_error_.clear();
    output_size_ = 0;
    // Zero tells ResetFile that no "data" chunk has been started, so there is nothing to cut back.
    data_chunk_offset_ = 0;
    data_size_ = 0;
    if (!output_->ok()) {
      LogBaseError(("CRiffWave: could not write " + output_->path() + ": " + output_->error()).c_str());
      // With no output left, later writes return kNotInitialised.
      output_.reset();
      return audio::kFail;
    }
    output_buffer_.clear();
    output_buffer_.reserve(kOutputBufferBytes);
    // ResetFile puts the "data" chunk at output_size_, which WriteHeader sets, so the order
    // matters.
    audio::Result result = WriteHeader();
    if (result == audio::kOk) result = ResetFile();
    return result;
  }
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
  // ResetFile has replaced the format chunk in chunk_ with the "data" chunk.
  if (result == audio::kOk) data_size_ = chunk_.size;
  return result;
}

// The block is taken as bare samples with no header to parse. Neither it nor the format is copied,
// so both must outlive their use here.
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

// Searches forward from the current file position, not from the start of the parent. On success
// the file stands at the first data byte of the chunk.
bool CRiffWave::FindChunk(uint32_t id, const Chunk& parent, Chunk* found) {
  const long parent_end = parent.data_offset + static_cast<long>(parent.size);
  for (;;) {
    const long at = std::ftell(file_);
    // The 8 byte header must fit both in what the parent claims and in what the file really holds.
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
    // A chunk at 12 with size 5 has its data at 20, so the next header is looked for at 26, after
    // the pad byte.
    if (next > parent_end || next > file_size_ || std::fseek(file_, next, SEEK_SET) != 0) return false;
  }
}

audio::Result CRiffWave::ReadHeader() {
  if (!ReadU32(file_, &riff_.id) || !ReadU32(file_, &riff_.size) || !ReadU32(file_, &riff_.form_type))
    return audio::kFail;
  // The form type counts as the first 4 bytes of the RIFF data, so the chunks inside begin at 12.
  riff_.data_offset = 8;
  if (riff_.id != kRiff || riff_.form_type != kWave) return audio::kFail;

  if (!FindChunk(kFmt, riff_, &chunk_) || chunk_.size < kPcmFormatBytes) return audio::kFail;
  audio::WaveFormat pcm{};
  if (std::fread(&pcm, 1, kPcmFormatBytes, file_) != kPcmFormatBytes) return audio::kFail;
  if (pcm.format_tag == audio::kFormatPcm) {
    pcm.extra_size = 0;
    // The storage takes a whole WaveFormat though only 16 bytes were read, so that format_ can
    // point at it.
    format_storage_.assign(sizeof(audio::WaveFormat), 0);
    std::memcpy(format_storage_.data(), &pcm, sizeof(pcm));
  } else {
    uint8_t extra_size[2];
    if (std::fread(extra_size, 1, 2, file_) != 2) return audio::kFail;
    // The field is stored low byte first: bytes 22 and 0 give 22.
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
  // The extra 1 admits a file that ends with an odd format chunk and lacks its pad byte.
  if (after > file_size_ + 1 || std::fseek(file_, after, SEEK_SET) != 0) {
    FreeFormat();
    return audio::kFail;
  }
  return audio::kOk;
}

// Only fills output_buffer_; nothing reaches the file until a flush.
audio::Result CRiffWave::WriteHeader() {
  // A non-PCM format is written whole, with its extra size and extra bytes.
  const uint32_t format_bytes =
      format_->format_tag == audio::kFormatPcm ? kPcmFormatBytes : uint32_t{sizeof(audio::WaveFormat)} + format_->extra_size;
  const auto* format_data = reinterpret_cast<const uint8_t*>(format_);
  PutChunkHeader(output_buffer_, kRiff, 0);  // the size is written at the close
  PutU32(output_buffer_, kWave);
  PutChunkHeader(output_buffer_, kFmt, format_bytes);
  output_buffer_.insert(output_buffer_.end(), format_data, format_data + format_bytes);
  if (format_bytes & 1u) output_buffer_.push_back(0);
  // For PCM this is 12 + 8 + 16 = 36, and the header then ends at 48.
  fact_offset_ = static_cast<long>(output_buffer_.size());
  PutChunkHeader(output_buffer_, kFact, 4);
  PutU32(output_buffer_, 0xFFFFFFFF);  // the sample count, set at the close
  // Counts buffered bytes as well as flushed ones, so it is the length the file will have.
  output_size_ = static_cast<long>(output_buffer_.size());
  return audio::kOk;
}

// The buffer is emptied even if the write fails.
bool CRiffWave::FlushOutput() {
  const bool ok = output_->Write(output_buffer_.data(), output_buffer_.size());
  output_buffer_.clear();
  return ok;
}

audio::Result CRiffWave::Write(const uint8_t* data, uint32_t count, uint32_t* bytes_written) {
  if (from_memory_) return audio::kNotImplemented;
  if (!output_) return audio::kNotInitialised;
  if (!data || !bytes_written) return audio::kInvalidArg;
  *bytes_written = 0;
  // Room for the pad byte an odd "data" chunk ends with.
  if (uint64_t(output_size_) + count + 1 > kMaxRiffFileBytes) return audio::kFail;
  // With a 56 byte PCM header waiting, the first 65480 sample bytes fill the buffer and send it
  // out; the rest starts the next piece.
  for (uint32_t done = 0; done < count;) {
    const uint32_t n =
        static_cast<uint32_t>(std::min<size_t>(count - done, kOutputBufferBytes - output_buffer_.size()));
    output_buffer_.insert(output_buffer_.end(), data + done, data + done + n);
    done += n;
    if (output_buffer_.size() == kOutputBufferBytes && !FlushOutput()) return audio::kFail;
  }
  // The counts move on only once the whole block has been taken; on failure the caller sees 0
  // bytes written.
  output_size_ += count;
  data_written_ += count;
  *bytes_written = count;
  return audio::kOk;
}

// Goes back to the first sample. When writing, this discards the samples so far and begins a new
// "data" chunk; when reading, it searches for the chunk again.
audio::Result CRiffWave::ResetFile() {
  if (from_memory_) {
    memory_cursor_ = memory_start_;
    return audio::kOk;
  }
  if (output_) {
    if (data_chunk_offset_ != 0) {
      // The samples written so far go: the file is cut back to the end of
      // the header.
      std::FILE* f = output_->file();
      if (!FlushOutput() || !f) return audio::kFail;
      // The stream is flushed first, or bytes it still held would land in the file after the cut.
      // Truncating does not move the file position, hence the seek.
      if (std::fflush(f) != 0 || ::ftruncate(::fileno(f), data_chunk_offset_) != 0 ||
          std::fseek(f, data_chunk_offset_, SEEK_SET) != 0) {
        if (output_error_.empty()) output_error_ = std::string("cannot write: ") + std::strerror(errno);
        return audio::kFail;
      }
      output_size_ = data_chunk_offset_;
    }
    // For PCM the chunk starts at 48 and its samples at 56.
    data_chunk_offset_ = output_size_;
    PutChunkHeader(output_buffer_, kData, 0);  // the size is written at the close
    output_size_ += 8;
    data_written_ = 0;
    return audio::kOk;
  }
  if (!file_) return audio::kNotInitialised;
  if (mode_ == kModeRead) {
    // Skips the form type, so the search starts at the first chunk however far reading had gone.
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
  // Requests past the end are cut to what is left; at the end the call succeeds with 0 bytes.
  const uint32_t n = std::min(count, data_left_);
  data_left_ -= n;
  // A file cut short after it was opened fails here.
  if (std::fread(buffer, 1, n, file_) != n) return audio::kFail;
  *bytes_read = n;
  return audio::kOk;
}

// Pads and flushes the samples, fills in the open fields, then commits. The output is dropped
// whether or not this succeeds.
audio::Result CRiffWave::CloseWritten() {
  if (data_written_ & 1u) output_buffer_.push_back(0);
  // The pad byte counts in the RIFF size but not in the "data" size: 5 sample bytes after a PCM
  // header give 62 file bytes, a RIFF size of 54 and a data size of 5.
  const long file_bytes = output_size_ + static_cast<long>(data_written_ & 1u);
  FlushOutput();
  // The sizes left open while the chunks were written.
  const struct {
    long offset;
    uint32_t value;
  } fields[] = {
      {4, static_cast<uint32_t>(file_bytes - 8)},
      {fact_offset_ + 8, 0},
      {data_chunk_offset_ + 4, data_written_},
  };
  // Each offset is absolute. The "data" size sits 4 bytes into its chunk, behind the id, which is
  // 52 for PCM.
  for (const auto& field : fields) {
    // Stops at the first error, so that it is the one reported.
    if (!output_->ok() || !output_error_.empty()) break;
    std::FILE* f = output_->file();
    if (!f || std::fseek(f, field.offset, SEEK_SET) != 0) {
      output_error_ = std::string("cannot write: ") + std::strerror(errno);
      break;
    }
    std::vector<uint8_t> bytes;
    PutU32(bytes, field.value);
    output_->Write(bytes.data(), bytes.size());
  }
  // An error recorded here keeps Commit from being called at all.
  const bool is_written = output_error_.empty() && output_->Commit();
  if (!is_written) {
    // This may refer to a string inside output_, so it must be logged before the reset below.
    const std::string& error = output_error_.empty() ? output_->error() : output_error_;
    LogBaseError(("CRiffWave: could not write " + output_->path() + ": " + error).c_str());
  }
  output_.reset();
  output_buffer_.clear();
  return is_written ? audio::kOk : audio::kFail;
}

// A second call finds no output and no file and returns kOk. A memory source is left as it is.
audio::Result CRiffWave::Close() {
  if (output_) return CloseWritten();
  audio::Result result = audio::kOk;
  if (file_) {
    if (std::fclose(file_) != 0) result = audio::kFail;
    file_ = nullptr;
  }
  return result;
}
