#pragma once
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/win32/FileReplacer.h"

// A full disk for one file: the next writer of that path (as the writer is
// given it) fails its first write or its close with ENOSPC, as a full disk
// fails the flush, while the file itself keeps what it held. One writer only:
// the fault is used up then. Replaces any other fault hook.
inline void FillDiskFor(const std::string& path) {
  auto armed = std::make_shared<bool>(true);
  win32::SetFileFaultHook([path, armed](win32::FileStep step, const std::string& at) {
    if (!*armed || at != path || (step != win32::FileStep::kWrite && step != win32::FileStep::kClose)) return 0;
    *armed = false;
    return ENOSPC;
  });
}

inline bool PathExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// How many temporary files of path's writers are in its folder: the
// whole-file writer's "<path>.<pid>-<hex>.tmp", or any other "<path>.*.tmp"
// or "<path>.tmp" a writer might leave.
inline int TemporariesOf(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path name(path);
  const std::string prefix = name.filename().string() + ".";
  const fs::path folder = name.has_parent_path() ? name.parent_path() : fs::path(".");
  int count = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (entry.size() >= prefix.size() + 3 && entry.rfind(prefix, 0) == 0 && entry.ends_with(".tmp")) ++count;
  }
  return count;
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
