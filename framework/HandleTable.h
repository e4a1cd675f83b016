#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

// Blocks keep their 32-bit layout on 64-bit Linux, so a pointer stored inside a
// block is a 32-bit handle into a process-wide table of T pointers instead.
// Handle 0 is null. Resolving takes no lock: it is called from every thread,
// while handles are registered and released only at start-up and teardown.
template <class T, uint32_t Capacity = 8192>
class HandleTable {
 public:
  static uint32_t Register(T* object) {
    if (!object) return 0;
    std::lock_guard lock(mutex_);
    uint32_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else if (next_ < Capacity) {
      slot = next_++;
    } else {
      return 0;
    }
    slots_[slot].store(object, std::memory_order_release);
    return slot + 1;
  }

  static T* Resolve(uint32_t handle) {
    if (handle == 0 || handle > Capacity) return nullptr;
    return slots_[handle - 1].load(std::memory_order_acquire);
  }

  static void Release(uint32_t handle) {
    if (handle == 0 || handle > Capacity) return;
    std::lock_guard lock(mutex_);
    if (slots_[handle - 1].exchange(nullptr) != nullptr) free_.push_back(handle - 1);
  }

 private:
  static inline std::array<std::atomic<T*>, Capacity> slots_{};
  static inline std::mutex mutex_;
  static inline std::vector<uint32_t> free_;
  static inline uint32_t next_ = 0;
};
