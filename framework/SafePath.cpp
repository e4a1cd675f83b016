#include "framework/SafePath.h"

#include <string_view>
#include <vector>

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::optional<std::string> JoinInside(const std::string& folder, const std::string& name) {
  if (!name.empty() && IsSeparator(name.front())) return std::nullopt;
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') return std::nullopt;

  std::vector<std::string_view> parts;
  const std::string_view text(name);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    const std::string_view part = text.substr(start, end - start);
    if (part == "..") {
      // One level up from the folder itself is outside it.
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }

  std::string joined = folder;
  for (const std::string_view part : parts) {
    if (!joined.empty() && joined.back() != '/') joined += '/';
    joined += part;
  }
  return joined;
}
