#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Whether a name that is to be appended to a folder stays inside it, as
// InstallPathInside decides: no way out through "..", no drive letter, with
// '/' and '\' both taken as separators.
bool StaysBelowFolder(std::string_view relative_path);

// Reads a script file line by line up to each line feed. The line feed, and a
// carriage return just before it, are not part of the line, so files written
// with either line end read alike. Lines and files are bounded: a longer line
// or a file with more lines ends the reading with an error.
class ScriptFileReader {
 public:
  static constexpr size_t kMaxLineChars = 2048;
  static constexpr uint32_t kMaxLines = 100000;

  enum class Result { kLine, kEnd, kLineTooLong, kTooManyLines };

  explicit ScriptFileReader(const std::string& path);
  ~ScriptFileReader();
  ScriptFileReader(const ScriptFileReader&) = delete;
  ScriptFileReader& operator=(const ScriptFileReader&) = delete;

  bool is_open() const { return file_ != nullptr; }
  Result ReadLine(std::string& line);
  // 1-based number of the line last read.
  uint32_t line_number() const { return line_number_; }

 private:
  std::FILE* file_ = nullptr;
  uint32_t line_number_ = 0;
};
