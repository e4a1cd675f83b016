#include "framework/PathIgnoringCase.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string_view>

#include "platform/win32/RegularFile.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// The entry of folder whose name equals name ignoring case; empty when none.
std::string FindEntry(const std::string& folder, std::string_view name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  std::string found;
  while (const dirent* entry = ::readdir(dir)) {
    if (EqualIgnoringAsciiCase(entry->d_name, name)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::string ResolvePathIgnoringCase(const std::string& path) {
  if (path.empty() || Exists(path)) return path;
  std::string resolved;
  size_t pos = 0;
  if (path[0] == '/') {
    resolved = "/";
    pos = 1;
  }
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    const std::string_view part(path.data() + pos, end - pos);
    if (!part.empty()) {
      std::string candidate = resolved + std::string(part);
      if (!Exists(candidate)) {
        const std::string entry = FindEntry(resolved, part);
        if (entry.empty()) return path;
        candidate = resolved + entry;
      }
      resolved = candidate;
      if (end < path.size()) resolved += '/';
    }
    pos = end + 1;
  }
  return resolved;
}

std::FILE* OpenRegularFile(const std::string& path) { return win32::OpenRegularFile(ResolvePathIgnoringCase(path)); }
