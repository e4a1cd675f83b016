/*
 * Turns settings text into fixed-size rows and answers look-ups from them by section and key.
 * LoadFile reads the whole file first, then feeds ParseLine line by line, which carries the
 * current section along and appends rows. All getters go through Find, a linear scan in which the
 * earliest row wins, so a file loaded later cannot override an earlier one until Clear empties the
 * table.
 */
#include "framework/SettingsTable.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/win32/RegularFile.h"

namespace {

// Capacity must be at least 1, since capacity - 1 would wrap at 0.
void CopyCut(char* dest, size_t capacity, const std::string& text) {
  const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
  std::memcpy(dest, text.data(), n);
  dest[n] = '\0';
}

// Field texts are cut to their capacity, so a look-up name is compared the same
// way: a key longer than the field matches its stored prefix only if it was cut
// identically, which never makes two different short names equal.
bool FieldEquals(const char* field, size_t capacity, const char* name) {
  // With a 64-byte field, a stored 70-character key is found by its first 63 characters, while a
  // name of 64 or more never matches.
  return std::strncmp(field, name, capacity - 1) == 0 && std::strlen(name) < capacity;
}

}  // namespace

// Inner blanks go too, so "My Key" is stored as "MyKey" and must be looked up in that form.
void StripSettingsText(std::string& text) {
  for (char removed : {' ', '\t', ';'}) std::erase(text, removed);
}

void SettingsTable::ParseLine(std::string line, std::string& current_section) {
  // The file is read as text: a carriage return before the line feed is not
  // part of the line.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty() || line[0] == ';') return;
  if (line.find('[') != std::string::npos) {
    StripSettingsText(line);
    const size_t close = line.find(']');
    const size_t end = close == std::string::npos ? line.size() : close;
    // "[ A B ]" is stripped to "[AB]", so end is 3 and the section "AB"; "[]" gives the empty
    // section.
    current_section = end > 1 ? line.substr(1, end - 1) : std::string();
    return;
  }
  if (line.size() < 3) return;
  // Further rows are dropped silently, and LoadFile still returns true.
  if (rowCount >= kMaxRows) return;

  std::string key, value_text;
  const size_t equals = line.find('=');
  if (equals == std::string::npos) {
    key = value_text = line;
  } else {
    key = line.substr(0, equals);
    value_text = line.substr(equals + 1);
  }
  StripSettingsText(key);
  StripSettingsText(value_text);

  SettingsRow& row = rows[rowCount++];
  CopyCut(row.section, sizeof row.section, current_section);
  CopyCut(row.key, sizeof row.key, key);
  CopyCut(row.valueText, sizeof row.valueText, value_text);
  // Parsed from the cut text; strtod also accepts "inf" and "nan", which the rounding getters must
  // handle.
  row.value = std::strtod(row.valueText, nullptr);
}

bool SettingsTable::LoadFile(const std::string& path, std::string* error) {
  std::string text;
  switch (win32::ReadRegularFile(path, kMaxFileBytes, &text)) {
    case win32::RegularFileRead::kOk:
      break;
    case win32::RegularFileRead::kMissing:
      if (error) *error = path + ": cannot be read";
      return false;
    case win32::RegularFileRead::kTooLarge:
      if (error) *error = path + ": not a settings file (larger than 1 MiB)";
      return false;
  }
  std::istringstream file(text);
  std::string line, section;
  while (std::getline(file, line)) ParseLine(line, section);
  return true;
}

const SettingsRow* SettingsTable::Find(const char* section, const char* key) const {
  if (!section || !key) return nullptr;
  const uint32_t n = rowCount < kMaxRows ? rowCount : kMaxRows;
  for (uint32_t i = 0; i < n; ++i) {
    const SettingsRow& row = rows[i];
    if (FieldEquals(row.section, sizeof row.section, section) && FieldEquals(row.key, sizeof row.key, key))
      return &row;
  }
  return nullptr;
}

double SettingsTable::GetDouble(const char* section, const char* key, double default_value) const {
  const SettingsRow* row = Find(section, key);
  // The default covers only a missing row: a row whose text is not numeric yields 0.
  return row ? row->value : default_value;
}

const char* SettingsTable::FindText(const char* section, const char* key) const {
  const SettingsRow* row = Find(section, key);
  // Points into the table, so Clear blanks the text under a caller still holding it.
  return row ? row->valueText : nullptr;
}

std::string SettingsTable::GetString(std::string section, std::string key) const {
  const char* text = FindText(section.c_str(), key.c_str());
  return text ? std::string(text) : std::string();
}

int32_t SettingsTable::GetRounded(const char* section, const char* key, double default_value) const {
  // Halves go upward: 2.5 gives 3, -2.5 gives -2.
  const double rounded = std::floor(GetDouble(section, key, default_value) + 0.5);
  // Out-of-range settings saturate instead of invoking undefined conversion.
  if (!(rounded >= -2147483648.0)) return rounded != rounded ? 0 : INT32_MIN;
  if (rounded > 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(rounded);
}

int32_t SettingsTable::GetRoundedOr(const char* section, const char* key, int32_t default_value) const {
  const double rounded = std::floor(GetDouble(section, key, default_value) + 0.5);
  // Written as a negated range so that NaN, which fails every comparison, also takes the default.
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return default_value;
  return static_cast<int32_t>(rounded);
}

void SettingsTable::Clear() {
  // Zeroing the bytes is valid only while the table stays a plain record without owning members.
  std::memset(static_cast<void*>(this), 0, sizeof *this);
}
