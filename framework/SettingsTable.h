#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The settings read from "kvz27.ini": rows in file order, looked up by section
// and key (byte for byte, first match wins). The table lives inside
// "States System data", so it is a plain record of fixed-size texts; a longer
// section, key or value is cut to its field.
#pragma pack(push, 1)
struct SettingsRow {
  static constexpr int kSectionChars = 64;
  static constexpr int kKeyChars = 64;
  static constexpr int kValueChars = 256;
  char section[kSectionChars];
  char key[kKeyChars];
  double value;  // numeric prefix of the value text, 0 when it has none
  char valueText[kValueChars];
};

struct SettingsTable {
  static constexpr uint32_t kMaxRows = 512;

  uint32_t rowCount;
  SettingsRow rows[kMaxRows];

  // The table keeps at most kMaxRows rows of at most 384 characters, under
  // 200 KB with every line at its longest, and the settings file shipped is
  // about 1 KB: a file of 1 MiB is far above any settings file, and one
  // larger is refused before it is read.
  static constexpr size_t kMaxFileBytes = size_t{1} << 20;

  // Reads the file at path into the table (appending to what is there).
  // False, with error naming the file and why, when the file cannot be
  // opened, is no regular file (a FIFO, a folder) or is larger than
  // kMaxFileBytes; the table is then unchanged.
  bool LoadFile(const std::string& path, std::string* error = nullptr);
  // Applies one line of the file with the current section carried by the caller.
  void ParseLine(std::string line, std::string& current_section);

  double GetDouble(const char* section, const char* key, double default_value) const;
  const char* FindText(const char* section, const char* key) const;
  std::string GetString(std::string section, std::string key) const;
  // GetDouble rounded half up, as integer settings are read.
  int32_t GetRounded(const char* section, const char* key, double default_value = 0.0) const;
  // GetDouble rounded half up; the default when the value is not finite or
  // its rounding lies outside the 32-bit range, so no integer conversion sees it.
  int32_t GetRoundedOr(const char* section, const char* key, int32_t default_value = 0) const;

  void Clear();

 private:
  const SettingsRow* Find(const char* section, const char* key) const;
};
#pragma pack(pop)

// Removes every blank, then every tab, then every semicolon, anywhere in text.
void StripSettingsText(std::string& text);
