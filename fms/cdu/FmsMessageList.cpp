/*
 * Keeps a newest-first message list: Post shifts entries down to free the top, Clear closes the
 * gaps it makes, and both start from the bounded Count().
 */
#include "fms/cdu/FmsMessageList.h"

#include <cstring>

namespace {
bool TooShort(const char* text) { return !text || strnlen(text, 3) <= 2; }
}  // namespace

void FmsMessageList::Post(const char* text) {
  if (TooShort(text)) return;
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    if (strncmp(entries[i], text, kTextChars) == 0) return;
  }
  const int kept = n < kCapacity ? n : kCapacity - 1;
  for (int i = kept; i > 0; --i) memcpy(entries[i], entries[i - 1], sizeof entries[i]);
  // strncpy adds no terminator to a text of 24 characters or more, so the zeros must be in place
  // first.
  memset(entries[0], 0, sizeof entries[0]);
  strncpy(entries[0], text, kTextChars);
  count = kept + 1;
}

void FmsMessageList::Clear(const char* text) {
  if (TooShort(text)) return;
  int n = Count();
  for (int i = 0; i < n;) {
    if (strcmp(entries[i], text) != 0) {
      ++i;
      continue;
    }
    for (int j = i; j + 1 < n; ++j) memcpy(entries[j], entries[j + 1], sizeof entries[j]);
    --n;
    memset(entries[n], 0, sizeof entries[n]);
  }
  count = n;
}
