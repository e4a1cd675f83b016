/*
 * Gives each CDU key a one-byte code and groups the codes in blocks without gaps, so that a range
 * test tells a line-select key, a letter or a digit from the rest. Handlers compare a key with the
 * constants or ask the Is functions, and a code that passed may then go to the matching Char
 * function.
 */
#pragma once
#include <cstdint>

// Key codes of a CDU as the click handlers write them into key_press_input.
// The line-select keys double as the index of the field beside them.
namespace cdu_key {
inline constexpr uint8_t kL1 = 1;
inline constexpr uint8_t kL2 = 2;
inline constexpr uint8_t kL3 = 3;
inline constexpr uint8_t kL4 = 4;
inline constexpr uint8_t kL5 = 5;
inline constexpr uint8_t kR1 = 6;
inline constexpr uint8_t kR2 = 7;
inline constexpr uint8_t kR3 = 8;
inline constexpr uint8_t kR4 = 9;
inline constexpr uint8_t kR5 = 10;
// Equal to kR5. IsLineSelect depends on L1 to R5 running from 1 to 10 without a gap; 0 lies
// outside, so it counts as no line select.
inline constexpr uint8_t kLastLineSelect = 10;
inline constexpr uint8_t kData = 20;
inline constexpr uint8_t kNav = 21;
inline constexpr uint8_t kVnav = 22;
inline constexpr uint8_t kDto = 23;
inline constexpr uint8_t kList = 24;
inline constexpr uint8_t kPrev = 25;
inline constexpr uint8_t kFuel = 30;
inline constexpr uint8_t kFpl = 31;
inline constexpr uint8_t kPerf = 32;
inline constexpr uint8_t kTune = 33;
inline constexpr uint8_t kMenu = 34;
inline constexpr uint8_t kNext = 35;
inline constexpr uint8_t kLetterA = 100;  // "A".."Z" = 100..125
inline constexpr uint8_t kLetterZ = 125;
inline constexpr uint8_t kDigit0 = 200;  // "0".."9" = 200..209
inline constexpr uint8_t kDigit9 = 209;
inline constexpr uint8_t kBack = 240;
inline constexpr uint8_t kMsg = 241;
inline constexpr uint8_t kOnOff = 242;
inline constexpr uint8_t kPlusMinus = 243;
inline constexpr uint8_t kEnter = 244;

inline constexpr bool IsLineSelect(uint8_t code) { return code >= kL1 && code <= kLastLineSelect; }
inline constexpr bool IsDigit(uint8_t code) { return code >= kDigit0 && code <= kDigit9; }
inline constexpr bool IsLetter(uint8_t code) { return code >= kLetterA && code <= kLetterZ; }
// Does not check the range, so IsDigit must hold first: 207 gives '0' + 7, which is '7'.
inline constexpr char DigitChar(uint8_t code) { return static_cast<char>('0' + (code - kDigit0)); }
// Needs IsLetter to hold first: 102 gives 'A' + 2, which is 'C'.
inline constexpr char LetterChar(uint8_t code) { return static_cast<char>('A' + (code - kLetterA)); }
}  // namespace cdu_key
