#include "platform/win32/PrivateProfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/FileReplacer.h"
#include "platform/win32/RegularFile.h"

namespace win32 {
namespace {

std::string Trim(const std::string& s) {
  const char* blanks = " \t\r";
  const size_t b = s.find_first_not_of(blanks);
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// How a reading of the file went.
struct LinesRead {
  bool crlf = false;  // it used carriage returns (a new file gets them, as the host's flight files have)
  bool is_too_large = false;  // larger than kMaxProfileFileBytes
  int unreadable_error = 0;   // the file is there and could not be read: why
};

// Reads the file's lines. Anything but a regular file reads as missing, and
// so does a file larger than kMaxProfileFileBytes (errno EFBIG) or one that
// is there and cannot be read (errno telling why).
std::vector<std::string> ReadLines(const char* file_name, LinesRead* how = nullptr) {
  std::vector<std::string> lines;
  std::string text;
  const RegularFileRead read = ReadRegularFile(file_name, kMaxProfileFileBytes, &text);
  const int read_error = errno;
  LinesRead got;
  got.is_too_large = read == RegularFileRead::kTooLarge;
  if (read == RegularFileRead::kMissing && IsUnreadableFileError(read_error)) got.unreadable_error = read_error;
  const bool found = read == RegularFileRead::kOk;
  got.crlf = !found;
  // A UTF-8 byte-order mark, as some editors save it, is no part of the first
  // line: the section header there still reads.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
      got.crlf = true;
    }
    lines.push_back(line);
  }
  if (how) *how = got;
  if (got.is_too_large) errno = EFBIG;
  if (read == RegularFileRead::kMissing) errno = read_error;
  return lines;
}

// Says once a run on stderr that a file is left as it is because it could
// not be read; the caller's log line says it each time.
void ReportUnreadableOnce(const char* file_name, int error) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  std::lock_guard lock(mutex);
  if (!reported.insert(file_name).second) return;
  std::fprintf(stderr, "kvz27: %s cannot be read (%s): not written over, its lines kept as they are\n", file_name,
               std::strerror(error));
}

// Section name of a "[name]" line, or false.
bool SectionOf(const std::string& line, std::string& name) {
  const std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  const size_t close = t.find(']');
  if (close == std::string::npos) return false;
  name = Trim(t.substr(1, close - 1));
  return true;
}

// Key and value of a "key=value" line, or false.
bool KeyOf(const std::string& line, std::string& key, std::string& value) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  return !key.empty() && key[0] != ';';
}

}  // namespace

namespace {

// The value of section/key in the lines: the first in any section of that
// name, or the default.
std::string ValueIn(const std::vector<std::string>& lines, const char* section, const char* key,
                    const char* default_value) {
  std::string current, k, v;
  bool in_section = false;
  for (const std::string& line : lines) {
    if (SectionOf(line, current)) {
      in_section = EqualsNoCase(current, section);
    } else if (in_section && KeyOf(line, k, v) && EqualsNoCase(k, key)) {
      return v;
    }
  }
  return default_value ? default_value : "";
}

}  // namespace

bool ProfileFileFits(const char* file_name) {
  struct stat st {};
  return ::stat(file_name, &st) != 0 || static_cast<uintmax_t>(st.st_size) <= kMaxProfileFileBytes;
}

unsigned GetPrivateProfileStringA(const char* section, const char* key, const char* default_value,
                                  char* buffer, unsigned size, const char* file_name) {
  if (!buffer || size == 0) return 0;
  const std::string result = ValueIn(ReadLines(file_name), section, key, default_value);
  const size_t n = std::min<size_t>(result.size(), size - 1);
  std::memcpy(buffer, result.data(), n);
  buffer[n] = '\0';
  return static_cast<unsigned>(n);
}

std::vector<std::string> GetPrivateProfileStringsA(const char* section, const std::vector<std::string>& keys,
                                                   const char* default_value, unsigned size, const char* file_name) {
  const std::vector<std::string> lines = ReadLines(file_name);
  std::vector<std::string> values;
  for (const std::string& key : keys) {
    std::string value = size == 0 ? std::string() : ValueIn(lines, section, key.c_str(), default_value);
    if (size != 0 && value.size() > size - 1) value.resize(size - 1);
    values.push_back(std::move(value));
  }
  return values;
}

unsigned GetPrivateProfileSectionA(const char* section, char* buffer, unsigned size, const char* file_name) {
  if (!buffer || size == 0) return 0;
  buffer[0] = '\0';
  if (size < 2) return 0;
  size_t used = 0;  // room is kept for each text's zero and the final one
  std::string current;
  bool in_section = false;
  for (const std::string& line : ReadLines(file_name)) {
    if (SectionOf(line, current)) {
      if (in_section) break;
      in_section = EqualsNoCase(current, section);
      continue;
    }
    if (!in_section) continue;
    const std::string t = Trim(line);
    if (t.empty()) continue;
    if (used + 2 >= size) break;
    const size_t n = std::min(t.size(), size - used - 2);
    std::memcpy(buffer + used, t.data(), n);
    used += n;
    buffer[used++] = '\0';
  }
  buffer[used] = '\0';
  return static_cast<unsigned>(used);
}

namespace {

// Sets section/key to value in the file's lines, adding the section or the
// key where they are missing.
void SetKey(std::vector<std::string>& lines, const std::string& section, const std::string& key,
            const std::string& value) {
  const std::string new_line = key + "=" + value;
  std::string current, k, v;
  bool in_section = false;
  size_t section_end = lines.size();  // insertion point inside the matching section
  bool section_found = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (SectionOf(lines[i], current)) {
      if (in_section) break;
      in_section = EqualsNoCase(current, section);
      if (in_section) {
        section_found = true;
        section_end = i + 1;
      }
    } else if (in_section) {
      if (KeyOf(lines[i], k, v) && EqualsNoCase(k, key)) {
        lines[i] = new_line;
        return;
      }
      if (!Trim(lines[i]).empty()) section_end = i + 1;
    }
  }
  if (section_found) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(section_end), new_line);
    return;
  }
  if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
  lines.push_back("[" + section + "]");
  lines.push_back(new_line);
}

}  // namespace

bool WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* file_name) {
  return WritePrivateProfileStringsA({{section, key, value}}, file_name);
}

bool WritePrivateProfileStringsA(const std::vector<ProfileEntry>& entries, const char* file_name, bool* unreadable) {
  if (unreadable) *unreadable = false;
  LinesRead how;
  std::vector<std::string> lines = ReadLines(file_name, &how);
  // Written back from what was read, a file cut at the bound would lose the
  // rest: it is left as it is.
  if (how.is_too_large) {
    errno = EFBIG;
    return false;
  }
  // One that is there and could not be read would be rewritten from nothing.
  if (how.unreadable_error != 0) {
    if (unreadable) *unreadable = true;
    ReportUnreadableOnce(file_name, how.unreadable_error);
    errno = how.unreadable_error;
    return false;
  }
  for (const ProfileEntry& entry : entries) SetKey(lines, entry.section, entry.key, entry.value);
  // Every line is written with its end, a last one that had none too: a file
  // the reader would then refuse is not written.
  size_t size = 0;
  for (const std::string& line : lines) size += line.size() + (how.crlf ? 2 : 1);
  if (size > kMaxProfileFileBytes) {
    errno = EFBIG;
    return false;
  }
  FileReplacer out(file_name);
  for (const std::string& line : lines) {
    out.Write(line.data(), line.size());
    out.Write(how.crlf ? "\r\n" : "\n", how.crlf ? 2 : 1);
  }
  return out.Commit();
}

}  // namespace win32
