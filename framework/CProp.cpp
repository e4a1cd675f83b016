/*
 * Keeps names and pointers in parallel arrays searched linearly, with the live records packed into
 * the first count_ slots in insertion order.
 */
#include "framework/CProp.h"

#include <cstring>

#include "framework/ErrorLog.h"

void* CProp::getObject(const char* name) const {
  for (int32_t i = 0; i < count_; ++i)
    if (names_[i] == name) return objects_[i];
  return nullptr;
}

void CProp::addObject(const char* name, void* object) {
  // A record holding null counts as absent here, so its name is appended again.
  if (getObject(name) != nullptr) {
    for (int32_t i = 0; i < count_; ++i)
      if (names_[i] == name) objects_[i] = object;
    return;
  }
  if (count_ >= kMaxRecords) {
    LogBaseError("CProp  Too Many Records !!");
    return;
  }
  names_[count_] = name;
  objects_[count_] = object;
  ++count_;
}

void CProp::removeObject(const char* name) {
  int32_t found = -1;
  for (int32_t i = count_ - 1; i >= 0; --i) {
    if (names_[i] == name) {
      found = i;
      break;
    }
  }
  if (found < 0) {
    LogBaseError("CProp:removeObject: Object name not found: ");
    return;
  }
  // Removing A from A, B, C moves B and C down, then empties slot 2.
  for (int32_t i = found; i + 1 < count_; ++i) {
    names_[i] = std::move(names_[i + 1]);
    objects_[i] = objects_[i + 1];
  }
  --count_;
  names_[count_].clear();
  objects_[count_] = nullptr;
}

void CProp::releaseNames() {
  // count_ and the pointers stay, so objectAt still answers.
  for (int32_t i = 0; i < count_; ++i) {
    names_[i].clear();
    names_[i].shrink_to_fit();
  }
}
