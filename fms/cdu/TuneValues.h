#pragma once
#include <cstddef>
#include <cstdint>

// The radio values of the TUNE page in the encodings the radio blocks share:
// COM as (MHz - 100) x 1000 + kHz, NAV in 10 kHz units, ADF in 0.1 kHz
// units, a transponder code as four octal digits, one per nibble with the
// first digit highest.
namespace tune {
enum Radio : uint8_t { kCom1 = 0, kNav1 = 1, kAdf1 = 2, kCom2 = 3, kNav2 = 4, kAdf2 = 5, kAtc = 6 };
enum class Kind : uint8_t { kCom, kNav, kAdf, kAtc };

constexpr Kind RadioKind(uint8_t radio) {
  if (radio >= kAtc) return Kind::kAtc;
  return radio % 3 == 0 ? Kind::kCom : radio % 3 == 1 ? Kind::kNav : Kind::kAdf;
}
// 0 for the radios of side 1 (and ATC), 1 for those of side 2.
constexpr int RadioSide(uint8_t radio) { return radio >= kCom2 && radio <= kAdf2 ? 1 : 0; }
const char* RadioName(uint8_t radio);
}  // namespace tune

// A typed number as the radio's encoded value, snapped to its channel step
// (COM 25 kHz, NAV 50 kHz, ADF 0.5 kHz); 0 when it is outside the radio's
// band or, for a code, holds a digit above 7. Only the last four digits of a
// code count.
uint16_t ParseTuneNumber(tune::Kind kind, double number);

// An encoded value as the TUNE page shows it: COM and NAV "%6.3f" MHz, ADF
// " %4.1f" kHz (" %3.0f" on a whole-kilohertz ADF), a code as a blank and
// four digits.
void FormatTuneNumber(char* out, size_t size, tune::Kind kind, uint16_t value, bool whole_khz);
