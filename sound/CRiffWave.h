#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioEngine.h"

namespace win32 {
class FileReplacer;
}

// Reads a RIFF WAVE file: the format header and the sample bytes of its
// "data" chunk. Short-lived: made for one file. It can also write a WAV
// file and read from a caller's memory block, which the sound system does
// not use.
class CRiffWave {
 public:
  static constexpr uint32_t kModeRead = 1;

  CRiffWave();
  ~CRiffWave();
  CRiffWave(const CRiffWave&) = delete;
  CRiffWave& operator=(const CRiffWave&) = delete;

  // Mode 1 opens an existing file for reading (format ignored). A file
  // whose "data" chunk claims more bytes than the file holds fails to open,
  // so that no caller sizes a buffer by the claim.
  // Any other mode writes a new file of the format (the caller's, kept by
  // reference; a non-PCM format's extra_size bytes follow it in memory):
  // the header, then an empty "data" chunk that Write fills. The bytes go
  // to a temporary file beside the name, which replaces the file of that
  // name only when Close has written the sizes and closed it, so a failed
  // write leaves the file there as it was.
  audio::Result Open(const char* file_name, const audio::WaveFormat* format, uint32_t mode);
  // Reads from the caller's block in place of a file (mode 1 only); the
  // format and the block stay the caller's.
  audio::Result OpenFromMemory(audio::WaveFormat* format, const uint8_t* data, uint32_t size, uint32_t mode);
  // The size of the "data" chunk in bytes.
  uint32_t GetSize() const { return data_size_; }
  audio::Result Read(uint8_t* buffer, uint32_t count, uint32_t* bytes_read);
  // Appends sample bytes to the "data" chunk of a file opened for writing.
  audio::Result Write(const uint8_t* data, uint32_t count, uint32_t* bytes_written);
  // Reading: back to the first sample byte. Writing: the "data" chunk
  // starts again, empty.
  audio::Result ResetFile();
  // Reading: closes the file. Writing: writes the chunk sizes and puts the
  // file in place; kFail (and one log line naming the file and the error)
  // when any write, the close or the rename failed, the old file then left
  // as it was.
  audio::Result Close();

  // The format header: 16 bytes of the format chunk then the extra size
  // (0 for PCM) and extra_size further bytes; null before a successful open.
  const audio::WaveFormat* format() const { return format_; }
  const uint8_t* format_extra() const;

 private:
  // A chunk of the file: id, size, form type (RIFF only), offset of its data.
  struct Chunk {
    uint32_t id = 0;
    uint32_t size = 0;
    uint32_t form_type = 0;
    long data_offset = 0;
  };
  audio::Result ReadHeader();
  audio::Result WriteHeader();
  // The buffered sample bytes out to the temporary file.
  bool FlushOutput();
  audio::Result CloseWritten();
  // Finds a chunk by id among the children of parent, from the current
  // position to the parent's end.
  bool FindChunk(uint32_t id, const Chunk& parent, Chunk* found);
  void FreeFormat();

  const audio::WaveFormat* format_ = nullptr;
  bool format_owned_ = false;
  std::FILE* file_ = nullptr;
  Chunk chunk_;  // "fmt " while reading the header, then "data"
  Chunk riff_;
  uint32_t data_size_ = 0;
  uint32_t data_left_ = 0;  // bytes of the data chunk not yet read
  long file_size_ = 0;
  uint32_t mode_ = 0;
  bool from_memory_ = false;
  const uint8_t* memory_start_ = nullptr;
  const uint8_t* memory_cursor_ = nullptr;
  uint32_t memory_size_ = 0;
  std::vector<uint8_t> format_storage_;

  // Writing: the temporary file, the bytes not yet written to it, the
  // offset at which the "data" chunk's size field lies and the sample
  // bytes written so far.
  std::unique_ptr<win32::FileReplacer> output_;
  std::vector<uint8_t> output_buffer_;
  long data_chunk_offset_ = 0;
  uint32_t data_written_ = 0;
  long fact_offset_ = 0;
  long output_size_ = 0;  // bytes of the file so far, buffered ones too
  std::string output_error_;  // a failed step outside the file writer's own
};
