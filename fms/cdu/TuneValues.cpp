#include "fms/cdu/TuneValues.h"

#include <cmath>
#include <cstdio>

namespace {

// v + 0.5 rounded down. Every caller has held v to a range an int holds.
int RoundHalfUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// A frequency inside [lowest, highest] in units of 1 / scale, snapped to
// whole steps of those units; 0 outside the band (and for NaN).
uint16_t SnapFrequency(double number, double lowest, double highest, double scale, int step, int offset) {
  if (!(number >= lowest && number <= highest)) return 0;
  const int units = RoundHalfUp(number * scale);
  return static_cast<uint16_t>(RoundHalfUp(static_cast<double>(units) / step) * step - offset);
}

uint16_t ParseCode(double number) {
  // No field gives a negative or larger number; such a one is refused.
  if (!(number >= 0.0 && number <= 4294967295.0)) return 0;
  const auto c = static_cast<uint64_t>(std::floor(number + 0.5));
  const unsigned digits[4] = {static_cast<unsigned>(c % 10), static_cast<unsigned>(c % 100 / 10),
                              static_cast<unsigned>(c % 1000 / 100), static_cast<unsigned>(c % 10000 / 1000)};
  for (unsigned d : digits)
    if (d > 7) return 0;
  return static_cast<uint16_t>(digits[3] << 12 | digits[2] << 8 | digits[1] << 4 | digits[0]);
}

}  // namespace

const char* tune::RadioName(uint8_t radio) {
  static constexpr const char* kNames[] = {"COM 1", "NAV 1", "ADF 1", "COM 2", "NAV 2", "ADF 2", "ATC"};
  return kNames[radio < kAtc ? radio : uint8_t{kAtc}];
}

uint16_t ParseTuneNumber(tune::Kind kind, double number) {
  switch (kind) {
    case tune::Kind::kCom: return SnapFrequency(number, 118.0, 136.975, 1000.0, 25, 100000);
    case tune::Kind::kNav: return SnapFrequency(number, 108.0, 117.95, 100.0, 5, 0);
    case tune::Kind::kAdf: return SnapFrequency(number, 150.0, 999.5, 10.0, 5, 0);
    case tune::Kind::kAtc: return ParseCode(number);
  }
  return 0;
}

void FormatTuneNumber(char* out, size_t size, tune::Kind kind, uint16_t value, bool whole_khz) {
  switch (kind) {
    case tune::Kind::kCom: snprintf(out, size, "%6.3f", (value + 100000) / 1000.0); break;
    case tune::Kind::kNav: snprintf(out, size, "%6.3f", value / 100.0); break;
    case tune::Kind::kAdf: snprintf(out, size, whole_khz ? " %3.0f" : " %4.1f", value / 10.0); break;
    case tune::Kind::kAtc:
      snprintf(out, size, " %c%c%c%c", '0' + (value >> 12 & 15), '0' + (value >> 8 & 15), '0' + (value >> 4 & 15),
               '0' + (value & 15));
      break;
  }
}
