#pragma once
#include <cstdint>
#include <cstring>

// The link's message, laid out in the client's buffer: requests one after the
// other, each a header {kind, offset, size} (32-bit little-endian words) and
// its size bytes (the bytes to write, or room for the bytes read), closed by
// a zero kind word.
namespace offsetlink::message {

inline constexpr uint32_t kEnd = 0;
inline constexpr uint32_t kRead = 1;
inline constexpr uint32_t kWrite = 2;
// The first message: offset 0, 4 bytes holding the version the client asks
// for; the server answers with the version it serves.
inline constexpr uint32_t kHello = 3;

inline uint32_t Word(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

inline void PutWord(uint8_t* at, uint32_t value) { std::memcpy(at, &value, sizeof value); }

}  // namespace offsetlink::message
