#pragma once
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

// True when the file's last signature line matches its contents; false for a
// file that cannot be read or has no signature line.
bool VerifyScriptSignature(const char* file_path);

// The signature line (";KZHASH" and 32 digits) for the given file contents,
// summed the way VerifyScriptSignature reads a file; used to sign scripts.
std::string ScriptSignatureLine(std::string_view contents);
