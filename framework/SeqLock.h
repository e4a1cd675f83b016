#pragma once
// A sequence count around a record that one thread rewrites while others copy
// it whole: the count is odd while a write runs, and a reader copies until it
// saw the same even count before and after its copy, so it never keeps a
// record half of one write and half of the next. Writers exclude each other.
// The record's bytes are stored and loaded as relaxed atomics, so the copies
// that a retry throws away are not data races either.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

class SeqLock {
 public:
  // Stores value into field, as one write of the record.
  template <class T>
  void Write(T& field, const T& value) {
    BeginWrite();
    StoreBytes(&field, &value, sizeof(T));
    EndWrite();
  }

  // A copy of record as one write left it.
  template <class T>
  T Read(const T& record) const {
    static_assert(std::is_trivially_copyable_v<T>);
    T copy;
    for (;;) {
      const uint32_t before = count_.load(std::memory_order_acquire);
      if (before & 1u) continue;
      LoadBytes(&copy, &record, sizeof(T));
      std::atomic_thread_fence(std::memory_order_acquire);
      if (count_.load(std::memory_order_relaxed) == before) return copy;
    }
  }

  // For writes of several fields of one record: BeginWrite, StoreBytes, EndWrite.
  void BeginWrite() {
    uint32_t count = count_.load(std::memory_order_relaxed);
    while ((count & 1u) || !count_.compare_exchange_weak(count, count + 1, std::memory_order_acquire))
      count = count_.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
  }
  void EndWrite() { count_.fetch_add(1, std::memory_order_release); }

  static void StoreBytes(void* to, const void* from, size_t size) {
    auto* out = static_cast<unsigned char*>(to);
    const auto* in = static_cast<const unsigned char*>(from);
    for (size_t i = 0; i < size; ++i) std::atomic_ref<unsigned char>(out[i]).store(in[i], std::memory_order_relaxed);
  }
  static void LoadBytes(void* to, const void* from, size_t size) {
    auto* out = static_cast<unsigned char*>(to);
    auto* in = static_cast<unsigned char*>(const_cast<void*>(from));
    for (size_t i = 0; i < size; ++i) out[i] = std::atomic_ref<unsigned char>(in[i]).load(std::memory_order_relaxed);
  }

 private:
  std::atomic<uint32_t> count_{0};
};
