#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Stand-in for the private-profile (INI) calls used on the host's flight files.
// Sections and keys match case-insensitively; writing a key keeps every other
// line of the file as it was.
namespace win32 {

// The largest profile file read or rewritten. The host's flight files and the
// module's own .ini files hold from a few hundred bytes to some tens of
// kilobytes; 1 MiB is far above any of them, and a read of that size (held
// a few times over while it is split into lines) stays quick and small. A
// larger file reads as missing, the readers then setting errno to EFBIG, and
// is never written: a writer would have to cut what it did not read.
constexpr size_t kMaxProfileFileBytes = size_t{1} << 20;
// False when file_name is larger than that bound (true when it is missing).
bool ProfileFileFits(const char* file_name);

// Copies the value (or the default) into buffer, at most size - 1 characters,
// and returns the number of characters copied.
unsigned GetPrivateProfileStringA(const char* section, const char* key, const char* default_value,
                                  char* buffer, unsigned size, const char* file_name);
// The values of several keys of one section, each as GetPrivateProfileStringA
// copies it into a buffer of size characters, from one reading of the file.
std::vector<std::string> GetPrivateProfileStringsA(const char* section, const std::vector<std::string>& keys,
                                                   const char* default_value, unsigned size, const char* file_name);
// Copies every non-blank line of the section, trimmed, into buffer as
// zero-terminated texts followed by one more zero; comment lines come along.
// A section longer than the buffer is cut, its last text shortened to fit.
// Returns the characters copied, not counting the final zero (0 when the
// file or section is missing or empty).
unsigned GetPrivateProfileSectionA(const char* section, char* buffer, unsigned size, const char* file_name);
// Sets section/key to value, creating the file, section or key as needed.
// The file is replaced whole (see FileReplacer): false, with errno telling
// why (EFBIG for a file too large to read) and the file as it was, when it
// could not be written. A file that is there and cannot be read (permission
// denied, an input/output error) is never rewritten from nothing: false with
// the read's errno, said once a run on stderr with the file's name. Nor is
// a file written that would come out larger than kMaxProfileFileBytes
// (EFBIG): the reader would refuse it.
bool WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* file_name);

// One key of a save that writes several.
struct ProfileEntry {
  std::string section;
  std::string key;
  std::string value;
};
// Sets every entry in order and writes the file once, whole: a save that
// fails or is cut short leaves the file as it was, never with only some of
// its keys new. False, with errno telling why, when it could not be written;
// unreadable, when given, tells a file that is there but could not be read
// (and so was not written over) from a write that failed.
bool WritePrivateProfileStringsA(const std::vector<ProfileEntry>& entries, const char* file_name,
                                 bool* unreadable = nullptr);

}  // namespace win32
