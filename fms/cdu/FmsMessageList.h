#pragma once
#include <cstdint>

// The messages of one FMS unit, newest first. Entries hold up to 24
// characters; a full list drops its oldest entry.
struct FmsMessageList {
  static constexpr int kCapacity = 32;
  static constexpr int kTextChars = 24;

  char entries[kCapacity][kTextChars + 2] = {};  // terminated text and one spare byte
  int32_t count = 0;                              // 0..32

  // Ignores texts of two characters or fewer and texts whose first 24
  // characters are already listed; else puts the text (cut to 24) on top.
  void Post(const char* text);
  // Ignores texts of two characters or fewer; removes every entry equal to the text.
  void Clear(const char* text);
  // The held count, whatever was stored into it.
  int Count() const { return count < 0 ? 0 : count > kCapacity ? kCapacity : count; }
};
