/*
 * Hands each script error to an optional observer and then appends it to the log file. One mutex
 * guards the path, the observer and the writing, so lines from different threads do not mix.
 */
#include "scripting/ScriptLog.h"

#include <cstdio>
#include <mutex>

#include "platform/win32/RegularFile.h"

namespace {

std::mutex& LogMutex() {
  static std::mutex mutex;
  return mutex;
}
std::string& LogPath() {
  static std::string path = "CKVZ27_IFErrors.log";
  return path;
}
ScriptErrorObserver g_observer = nullptr;
void* g_observer_context = nullptr;

}  // namespace

void LogScriptError(std::string_view line) {
  std::lock_guard lock(LogMutex());
  const std::string text(line);
  // Runs with the mutex held, so the observer must not log or change these settings itself.
  if (g_observer) g_observer(text, g_observer_context);
  std::FILE* file = win32::OpenRegularFile(LogPath(), win32::RegularFileMode::kAppend);
  if (!file) return;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fputc('\n', file);
  std::fclose(file);
}

void SetScriptErrorLogPath(const std::string& path) {
  std::lock_guard lock(LogMutex());
  LogPath() = path;
}

void SetScriptErrorObserver(ScriptErrorObserver observer, void* context) {
  std::lock_guard lock(LogMutex());
  g_observer = observer;
  g_observer_context = context;
}
