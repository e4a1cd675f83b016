#pragma once
#include <array>
#include <cstdint>
#include <string>

// The module's registry of named pointers. Systems find blocks, descriptor
// records and a few objects by name through it. Records are added while the
// base object is constructed and removed in its teardown; in between it is
// only read, from every thread, without a lock.
class CProp {
 public:
  static constexpr int32_t kMaxRecords = 512;

  // Object of the first record with this name, or null.
  void* getObject(const char* name) const;
  template <class T>
  T* get(const char* name) const { return static_cast<T*>(getObject(name)); }

  // Replaces the pointer of every record with this name when the first one
  // found holds a non-null pointer; otherwise appends a record.
  void addObject(const char* name, void* object);
  // Removes the last record with this name, keeping the others in order.
  void removeObject(const char* name);
  void releaseNames();

  int32_t count() const { return count_; }
  const char* nameAt(int32_t index) const { return names_[index].c_str(); }
  void* objectAt(int32_t index) const { return objects_[index]; }

 private:
  std::array<std::string, kMaxRecords> names_;
  std::array<void*, kMaxRecords> objects_{};
  int32_t count_ = 0;
};
