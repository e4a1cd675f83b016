#pragma once
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Builds WAV files byte by byte for tests: the chunks are written as given,
// so a test can make any header, good or broken.
namespace wavfixture {

inline void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
inline void PutId(std::vector<uint8_t>& out, const char* id) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(id[i]));
}

// One chunk: id, size (the bytes' size unless given), bytes, pad byte.
inline void PutChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& bytes,
                     int64_t claimed_size = -1) {
  PutId(out, id);
  PutU32(out, claimed_size < 0 ? uint32_t(bytes.size()) : uint32_t(claimed_size));
  out.insert(out.end(), bytes.begin(), bytes.end());
  if (bytes.size() & 1u) out.push_back(0);
}

inline std::vector<uint8_t> FormatChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                        int extra_bytes = -1) {
  std::vector<uint8_t> f;
  const uint16_t block = uint16_t(channels * bits / 8);
  PutU16(f, tag);
  PutU16(f, channels);
  PutU32(f, rate);
  PutU32(f, rate * block);
  PutU16(f, block);
  PutU16(f, bits);
  if (extra_bytes >= 0) {
    PutU16(f, uint16_t(extra_bytes));
    for (int i = 0; i < extra_bytes; ++i) f.push_back(uint8_t(0xA0 + i));
  }
  return f;
}

// "RIFF" size "WAVE" and the chunks.
inline std::vector<uint8_t> Riff(const std::vector<uint8_t>& chunks, const char* form = "WAVE") {
  std::vector<uint8_t> out;
  PutId(out, "RIFF");
  PutU32(out, uint32_t(chunks.size() + 4));
  PutId(out, form);
  out.insert(out.end(), chunks.begin(), chunks.end());
  return out;
}

inline std::vector<uint8_t> Samples16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes;
  for (int16_t s : samples) PutU16(bytes, uint16_t(s));
  return bytes;
}

// A mono 16-bit PCM file of the samples.
inline std::vector<uint8_t> MonoPcm16(const std::vector<int16_t>& samples, uint32_t rate = 22050) {
  std::vector<uint8_t> chunks;
  PutChunk(chunks, "fmt ", FormatChunk(1, 1, rate, 16));
  PutChunk(chunks, "data", Samples16(samples));
  return Riff(chunks);
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace wavfixture
