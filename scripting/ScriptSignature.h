#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A script file may carry a signature line: ";KZHASH" followed by 32 lower-case
// hexadecimal digits, the MD5 digest of a 16-bit weighted sum of every other
// character of the file. Only scripts whose files all pass may write system
// variables. The sum is order-blind within the file, which is all the scheme
// promises: it keeps casual edits of shipped scripts from driving the systems.

inline constexpr const char* kScriptSignatureMarker = ";KZHASH";

// Weight of every summed character; files are signed with this value. Odd, so
// that the sum keeps all 16 bits of information about the characters' total.
inline constexpr uint16_t kScriptSignatureMultiplier = 40503;

// The test reads lines of at most this many characters: a longer line ends
// the reading, and what follows it is neither summed nor searched.
inline constexpr size_t kScriptSignatureMaxLineChars = 511;

// True when the file's last signature line matches its contents; false for a
// file that cannot be read or has no signature line. When unread_line is
// given it receives the 1-based number of the too-long line that ended the
// reading, 0 when the whole file was read.
bool VerifyScriptSignature(const char* file_path, uint32_t* unread_line = nullptr);

// The 1-based number of the first line of the contents that the test cannot
// read past (more than kScriptSignatureMaxLineChars characters without its
// line end), 0 when there is none. A file with such a line cannot be signed.
uint32_t FirstUnreadableSignatureLine(std::string_view contents);

// The signature line (";KZHASH" and 32 digits) for the given file contents,
// summed the way VerifyScriptSignature reads a file; used to sign scripts.
std::string ScriptSignatureLine(std::string_view contents);
