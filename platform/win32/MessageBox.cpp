/*
 * Appends each message box to a mutex-guarded list that callers copy out or clear, and answers at
 * once.
 */
#include "platform/win32/MessageBox.h"

#include <cstdio>
#include <mutex>

namespace win32 {
namespace {
std::mutex g_message_box_mutex;
std::vector<MessageBoxRecord> g_records;
}  // namespace

int MessageBoxA(void*, const char* text, const char* caption, unsigned type) {
  // Null becomes an empty string, as std::string cannot be built from null.
  MessageBoxRecord record{text ? text : "", caption ? caption : "", type};
  std::fprintf(stderr, "[message box] %s: %s\n", record.caption.c_str(), record.text.c_str());
  std::lock_guard lock(g_message_box_mutex);
  g_records.push_back(std::move(record));
  return 1;
}

void* FindWindowA(const char*, const char*) { return nullptr; }

std::vector<MessageBoxRecord> RecordedMessageBoxes() {
  std::lock_guard lock(g_message_box_mutex);
  // Copied under the lock, so later calls do not change the caller's list.
  return g_records;
}

void ClearRecordedMessageBoxes() {
  std::lock_guard lock(g_message_box_mutex);
  g_records.clear();
}

}  // namespace win32
