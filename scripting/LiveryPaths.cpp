/*
 * Derives the livery code and the install and livery file paths from the host state's fixed text
 * fields, and makes a missing livery folder. A path function that fails on length leaves the long
 * text in the caller's string, so the string counts only when the result is true.
 */
#include "scripting/LiveryPaths.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "blocks/StatesSystemData.h"

namespace {

std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The strict bound keeps one place for the terminator: 1023 characters fit, 1024 do not.
bool Fits(const std::string& path) { return path.size() < kLiveryPathChars; }

}  // namespace

std::string AircraftTitle(const StatesSystemData& states) {
  return FieldText(states.aircraftTitle, sizeof states.aircraftTitle);
}

std::string LiveryCode(const StatesSystemData& states) {
  const std::string title = AircraftTitle(states);
  if (title.size() <= 9) return {};
  // The ten-character title "KVZ27 ABCD" gives "BCD"; the length check above also keeps the start
  // position from wrapping below zero.
  return title.substr(title.size() - 3);
}

bool InstallFilePath(const StatesSystemData& states, const char* file_name, std::string& path) {
  path = FieldText(states.installFolder, sizeof states.installFolder) + file_name;
  return Fits(path);
}

bool LiveryFilePath(const StatesSystemData& states, const char* file_name, std::string& path) {
  const std::string code = LiveryCode(states);
  if (code.empty()) return false;
  path = FieldText(states.installFolder, sizeof states.installFolder) + "/Texture." + code + file_name;
  return Fits(path);
}

void MakeLiveryFolderOf(const std::string& file_path) {
  const std::filesystem::path folder = std::filesystem::path(file_path).parent_path();
  std::error_code error;
  if (folder.empty() || std::filesystem::is_directory(folder, error)) return;
  // A failure shows as the write's own error, which the caller logs.
  std::filesystem::create_directory(folder, error);
}
