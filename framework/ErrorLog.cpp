#include "framework/ErrorLog.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/win32/RegularFile.h"

namespace {

std::mutex g_config_mutex;
std::string g_log_path = "CKVZ27BaseErr.log";
BaseErrorObserver g_observer = nullptr;
void* g_observer_context = nullptr;

void AppendHex(std::string& out, int32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%x", static_cast<uint32_t>(value));
  out += digits;
}

}  // namespace

std::string FormatBaseErrorLine(const char* message, int32_t value1, int32_t value2, int32_t value3) {
  std::string line = message ? message : "";
  line += ' ';
  if (value1 != kLogValueAbsent) {
    AppendHex(line, value1);
    line += ", ";
  }
  if (value2 != kLogValueAbsent) {
    AppendHex(line, value2);
    line += ", ";
  }
  if (value3 != kLogValueAbsent) AppendHex(line, value3);
  return line;
}

void LogBaseError(const char* message, int32_t value1, int32_t value2, int32_t value3) {
  const std::string line = FormatBaseErrorLine(message, value1, value2, value3);
  std::string path;
  {
    std::lock_guard lock(g_config_mutex);
    if (g_observer) g_observer(line, g_observer_context);
    path = g_log_path;
  }
  // Each call opens, appends and closes on its own, so concurrent callers never
  // share a stream; their lines may interleave, which the log tolerates.
  // A FIFO or a device at the log's name takes no line (it would block or
  // never end).
  if (std::FILE* file = win32::OpenRegularFile(path, win32::RegularFileMode::kAppend)) {
    std::fputs(line.c_str(), file);
    std::fputc('\n', file);
    std::fclose(file);
  }
}

void SetBaseErrorLogPath(const std::string& path) {
  std::lock_guard lock(g_config_mutex);
  g_log_path = path;
}

void SetBaseErrorObserver(BaseErrorObserver observer, void* context) {
  std::lock_guard lock(g_config_mutex);
  g_observer = observer;
  g_observer_context = context;
}
