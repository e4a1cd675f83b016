#pragma once
// Internal to the drawing stand-in and the vector canvas: a memo of
// rasterised coverage, keyed by everything the rasteriser was given. A
// picture redrawn with an element that did not move (a scale, a background,
// a fixed label) blends the stored coverage again instead of rasterising it.
// The rasteriser gives the same coverage for the same input, so a picture
// drawn from the memo has the pixels a fresh rasterisation gives.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace gdi::detail {

// A key's bytes and their hash, worked out once for all the look-ups of
// the key (the memo's, the repeat marks').
struct HashedKey {
  std::string_view bytes;
  size_t hash;
};
inline size_t HashOfKey(std::string_view bytes) { return std::hash<std::string_view>{}(bytes); }

// A cache key: the raw bytes of the values added, in order. Kept by its
// owner and cleared for each use, so that building a key allocates nothing
// once the buffer has grown.
class RasterKey {
 public:
  template <class T>
  RasterKey& Add(const T& value) {
    static_assert((std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T>) ||
                      std::is_floating_point_v<T>,
                  "only values without padding bytes");
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
  }
  // The values of an array, as many Adds would give them, in one append.
  template <class T>
  RasterKey& AddArray(const T* values, size_t count) {
    static_assert((std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T>) ||
                      std::is_floating_point_v<T>,
                  "only values without padding bytes");
    bytes_.append(reinterpret_cast<const char*>(values), count * sizeof(T));
    return *this;
  }
  // Variable-length data, preceded by its length so that keys stay unambiguous.
  RasterKey& AddBytes(const void* data, size_t size) {
    Add(size);
    bytes_.append(static_cast<const char*>(data), size);
    return *this;
  }
  void Clear() { bytes_.clear(); }
  std::string_view View() const { return bytes_; }
  HashedKey Hashed() const { return {bytes_, HashOfKey(bytes_)}; }

 private:
  std::string bytes_;
};

// Marks of the keys missed lately: a picture element drawn again at the
// same place misses twice before it is memoised, while one that never
// repeats (a moving scale's ticks, a changing number) costs no entry of the
// memo, whose storing costs about what the rasteriser saved.
class RepeatFilter {
 public:
  // Whether the key was marked since its set of marks last took four other
  // keys; marks it when not.
  bool IsRepeat(std::string_view key) { return IsRepeat(HashedKey{key, HashOfKey(key)}); }
  bool IsRepeat(const HashedKey& key) {
    const uint64_t hash = key.hash | 1;  // 0 marks an empty place
    if (!marks_) marks_.reset(static_cast<Marks*>(std::calloc(1, sizeof(Marks))));
    if (!marks_) return false;  // no memory for the marks: nothing is memoised
    std::array<uint64_t, kWays>& set = (*marks_)[(hash >> 8) % kSets];
    for (uint64_t mark : set)
      if (mark == hash) return true;
    // The oldest mark of the set makes way.
    for (size_t i = kWays - 1; i > 0; --i) set[i] = set[i - 1];
    set[0] = hash;
    return false;
  }

 private:
  // Several pictures' elements, so that one frame's misses do not push out
  // the last one's; a set of four, so that two keys that share a set do not
  // push out each other's marks at every drawing.
  static constexpr size_t kWays = 4;
  static constexpr size_t kSets = 4096;
  // Zero-filled by calloc at the first key: a drawing object that never
  // misses (a surface made and not drawn on, most of them at install) costs
  // no pages, and the others only the pages of the sets their keys fall in.
  using Marks = std::array<std::array<uint64_t, kWays>, kSets>;
  struct FreeMarks {
    void operator()(Marks* marks) const { std::free(marks); }
  };
  std::unique_ptr<Marks, FreeMarks> marks_;
};

// Values by key, the least recently used dropped first once the entries or
// the bytes they hold pass the bounds.
template <class Value>
class RasterCache {
 public:
  RasterCache(size_t max_bytes, size_t max_entries) : max_bytes_(max_bytes), max_entries_(max_entries) {}
  RasterCache(const RasterCache&) = delete;
  RasterCache& operator=(const RasterCache&) = delete;

  // The value stored under the key, now the most recently used; null when none.
  Value* Find(std::string_view key) { return Find(HashedKey{key, HashOfKey(key)}); }
  Value* Find(const HashedKey& key) {
    auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    entries_.splice(entries_.begin(), entries_, found->second);
    return &found->second->value;
  }

  // Stores the value, which holds about bytes bytes, under the key (not
  // already stored); a value larger than the whole budget is not kept. The
  // stored value, or null.
  Value* Store(std::string_view key, Value value, size_t bytes) {
    if (bytes > max_bytes_ || max_entries_ == 0) return nullptr;
    while (!entries_.empty() && (bytes_ + bytes > max_bytes_ || entries_.size() >= max_entries_)) {
      bytes_ -= entries_.back().bytes;
      index_.erase(entries_.back().key);
      entries_.pop_back();
    }
    entries_.push_front(Entry{std::string(key), std::move(value), bytes});
    index_.emplace(entries_.front().key, entries_.begin());
    bytes_ += bytes;
    return &entries_.front().value;
  }

  void Clear() {
    index_.clear();
    entries_.clear();
    bytes_ = 0;
  }

  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string key;
    Value value;
    size_t bytes;
  };
  size_t max_bytes_;
  size_t max_entries_;
  size_t bytes_ = 0;
  std::list<Entry> entries_;  // most recently used first
  // Keys view the strings of their entries, which list nodes keep in place;
  // a key hashed already is looked up by its hash.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return HashOfKey(key); }
    size_t operator()(const HashedKey& key) const { return key.hash; }
  };
  struct KeyEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
    bool operator()(const HashedKey& a, std::string_view b) const { return a.bytes == b; }
    bool operator()(std::string_view a, const HashedKey& b) const { return a == b.bytes; }
  };
  std::unordered_map<std::string_view, typename std::list<Entry>::iterator, KeyHash, KeyEqual> index_;
};

}  // namespace gdi::detail
