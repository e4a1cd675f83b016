#pragma once
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A full disk for one file: its temporary file (see FileReplacer) is made a
// link to /dev/full, so that every write to it fails with ENOSPC while the
// file itself keeps what it held.
inline void FillDiskFor(const std::string& path) {
  const std::string temp = path + ".tmp";
  std::remove(temp.c_str());
  std::filesystem::create_symlink("/dev/full", temp);
}

inline bool PathExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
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
