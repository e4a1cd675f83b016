#pragma once
// The bytes, words and pointers one thread hands to another without a lock
// (key and request bytes, ready, shown and busy flags, pending steps, render
// slots): each access is whole and atomic, so that it never tears and the
// compiler cannot hoist a wait on it. Plain data fields stay plain.
#include <atomic>
#include <type_traits>

template <class T>
concept HandedOverValue = std::is_integral_v<T> || std::is_pointer_v<T>;

template <HandedOverValue T>
inline T AtomicLoad(const T& value) {
  return std::atomic_ref<T>(const_cast<T&>(value)).load();
}

template <HandedOverValue T>
inline void AtomicStore(T& value, std::type_identity_t<T> new_value) {
  std::atomic_ref<T>(value).store(new_value);
}

// Takes a request: returns it and leaves 0 (null) in its place.
template <HandedOverValue T>
inline T AtomicTake(T& value) {
  return std::atomic_ref<T>(value).exchange(T{});
}
