/*
 * Turns backslash paths into normalised paths of this file system, either freely below a folder or
 * confined to it.
 */
#include "framework/InstallPath.h"

#include <filesystem>

#include "framework/SafePath.h"

std::string InstallPath(std::string_view folder, std::string_view backslash_path) {
  std::string tail(backslash_path);
  for (char& c : tail) {
    if (c == '\\') c = '/';
  }
  std::string joined(folder);
  // A slash is added only where neither side has one, and an empty folder leaves the tail as it
  // was.
  if (!joined.empty() && joined.back() != '/' && !tail.empty() && tail.front() != '/') joined += '/';
  joined += tail;
  std::string normal = std::filesystem::path(joined).lexically_normal().string();
  // "a/b/" normalises to "a/b/"; a file path never ends in a separator.
  if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

std::optional<std::string> InstallPathInside(const std::string& folder, std::string_view name) {
  // A name made of separators alone becomes an empty name.
  const size_t start = name.find_first_not_of("/\\");
  return JoinInside(folder, std::string(start == std::string_view::npos ? std::string_view() : name.substr(start)));
}
