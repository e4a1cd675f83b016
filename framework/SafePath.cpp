#include "framework/SafePath.h"

#include <filesystem>

std::optional<std::string> JoinInside(const std::string& folder, const std::string& name) {
  std::string relative = name;
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  if (relative.empty() || relative.front() == '/') return std::nullopt;
  const bool has_drive = relative.size() >= 2 && relative[1] == ':' &&
                         ((relative[0] >= 'A' && relative[0] <= 'Z') || (relative[0] >= 'a' && relative[0] <= 'z'));
  if (has_drive) return std::nullopt;

  const std::filesystem::path normal = std::filesystem::path(relative).lexically_normal();
  // What is left must name something below the folder: not the folder itself
  // and no step above it.
  if (normal.empty() || normal == ".") return std::nullopt;
  for (const std::filesystem::path& part : normal) {
    if (part == "..") return std::nullopt;
  }
  std::string joined = folder;
  if (!joined.empty() && joined.back() != '/' && joined.back() != '\\') joined += '/';
  std::string tail = normal.generic_string();
  // "a/b/" normalises to "a/b/"; a file's name never ends in a separator.
  if (tail.size() > 1 && tail.back() == '/') tail.pop_back();
  return joined + tail;
}
