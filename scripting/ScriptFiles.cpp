#include "scripting/ScriptFiles.h"

#include "framework/InstallPath.h"
#include "framework/PathIgnoringCase.h"

bool StaysBelowFolder(std::string_view relative_path) {
  // The same rule as the sound system's when it joins the name onto the
  // aircraft folder; the folder itself plays no part in it.
  return InstallPathInside(std::string(), relative_path).has_value();
}

ScriptFileReader::ScriptFileReader(const std::string& path) : file_(OpenRegularFile(path)) {}

ScriptFileReader::~ScriptFileReader() {
  if (file_) std::fclose(file_);
}

ScriptFileReader::Result ScriptFileReader::ReadLine(std::string& line) {
  line.clear();
  if (!file_) return Result::kEnd;
  int c = std::fgetc(file_);
  if (c == EOF) return Result::kEnd;
  if (line_number_ >= kMaxLines) return Result::kTooManyLines;
  ++line_number_;
  while (c != EOF && c != '\n') {
    if (line.size() > kMaxLineChars) return Result::kLineTooLong;
    line.push_back(static_cast<char>(c));
    c = std::fgetc(file_);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kMaxLineChars) return Result::kLineTooLong;
  return Result::kLine;
}
