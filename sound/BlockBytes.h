#pragma once
#include <atomic>
#include <cstdint>

// Request and state bytes of the blocks are written by other threads without
// locks: the sound system reads and clears them whole.
inline uint8_t LoadByte(const uint8_t& byte) {
  return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(byte)).load(std::memory_order_acquire);
}
inline void ClearByte(uint8_t& byte) { std::atomic_ref<uint8_t>(byte).store(0, std::memory_order_release); }
inline void StoreByte(uint8_t& byte, uint8_t value) {
  std::atomic_ref<uint8_t>(byte).store(value, std::memory_order_release);
}
