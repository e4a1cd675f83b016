#pragma once
// A run of plain values zero-filled by calloc. Room sized for the worst case,
// most of which a run never reaches, then costs no page until it is written;
// a vector's assign would write every byte of it at once.
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

template <class T>
class ZeroedArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>,
                "values whose zero bytes are a value");

 public:
  // count values with every byte 0, the old ones dropped; throws
  // std::bad_alloc, as a vector does, when there is no memory.
  void Assign(size_t count) {
    values_.reset();
    size_ = 0;
    if (count == 0) return;
    values_.reset(static_cast<T*>(std::calloc(count, sizeof(T))));
    if (!values_) throw std::bad_alloc();
    size_ = count;
  }

  T* data() { return values_.get(); }
  const T* data() const { return values_.get(); }
  size_t size() const { return size_; }
  T& operator[](size_t i) { return values_[i]; }
  const T& operator[](size_t i) const { return values_[i]; }
  T* begin() { return data(); }
  T* end() { return data() + size_; }

 private:
  struct Free {
    void operator()(T* values) const { std::free(values); }
  };
  std::unique_ptr<T[], Free> values_;
  size_t size_ = 0;
};
