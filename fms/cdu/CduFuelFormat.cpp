/*
 * Turns weights, ratios, temperatures, times and distances into short fixed-width texts and writes
 * them to the CDU screen. The Format functions only fill a caller's buffer, while the Write
 * functions also place the text. Right-aligned text passes through one helper that cuts it at the
 * left edge. Weights are checked for a whole-number value before they are converted, and those
 * without one become dashes. Nothing is kept between calls.
 */
#include "fms/cdu/CduFuelFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fms/cdu/CduFormat.h"
#include "fms/cdu/CduScreen.h"
#include "framework/SaturatingCast.h"

namespace {

constexpr double kLowestShown = -99999.0;  // display units
constexpr double kHighestShown = 999999.0;
// Three digits follow the point; a ratio of 1 would need a fourth.
constexpr double kHighestRatio = 0.999;
constexpr double kIsaLimit_degc = 99.0;

// Cut to fit the buffer: width 6 in 5 bytes gives four dashes. A negative width gives an empty
// text, and a size of 0 leaves the buffer untouched.
void Dashes(char* out, size_t size, int width) {
  if (size == 0) return;
  const size_t n = std::min(static_cast<size_t>(std::max(width, 0)), size - 1);
  memset(out, '-', n);
  out[n] = '\0';
}

void WriteEnding(FMCInterfaceType& screen, const char* text, int end_column, int row, uint8_t colour, uint8_t size,
                 uint8_t extra) {
  if (row < 0 || row >= FMCInterfaceType::kRows || end_column < 0) return;
  int start = end_column + 1 - static_cast<int>(strlen(text));
  if (start < 0) {
    // start is negative here, so this moves the text forward past the cut characters. Six
    // characters ending in column 3 give start -2: two are skipped and the rest begins in column
    // 0.
    text -= start;
    start = 0;
  }
  // Tested before the cast to uint8_t, which would wrap a large column back onto the screen.
  if (start >= FMCInterfaceType::kColumns) return;
  WriteCduText(screen, text, static_cast<uint8_t>(start), static_cast<uint8_t>(row), colour, size, extra);
}

}  // namespace

bool DisplayWeight(double lbs, double lbs_per_unit, int32_t& out) {
  // Halves round upward: 2.5 becomes 3 and -2.5 becomes -2.
  const double v = std::floor(lbs / lbs_per_unit + 0.5);
  // The range is tested first because casting a double that does not fit is undefined. On false,
  // out is left as it was.
  if (!std::isfinite(v) || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

double ClampWeight(double lbs, double lbs_per_unit) {
  if (!std::isfinite(lbs)) return lbs;  // shown as dashes by DisplayWeight
  // The limits are scaled to pounds to match the value. lbs_per_unit must be positive, or the
  // bounds would be in the wrong order for clamp.
  return std::clamp(lbs, kLowestShown * lbs_per_unit, kHighestShown * lbs_per_unit);
}

void FormatWeight(char* out, size_t size, bool shown, double lbs, double lbs_per_unit, int width) {
  int32_t w = 0;
  if (shown && DisplayWeight(lbs, lbs_per_unit, w)) {
    // The width is a minimum, so a longer number widens the text; hold the weight with ClampWeight
    // where the field is fixed.
    snprintf(out, size, "%*d", width, w);
  } else {
    Dashes(out, size, width);
  }
}

void FormatSpecificRange(char* out, size_t size, double nm_per_unit) {
  // A value that is not finite becomes 0 and so takes the dashes branch.
  const double r = std::isfinite(nm_per_unit) ? std::clamp(nm_per_unit, 0.0, kHighestRatio) : 0.0;
  if (r > 0.0) {
    // The nudge keeps a ratio such as 0.3 (held as 0.29999...) at .300.
    snprintf(out, size, ".%03d", static_cast<int>(r * 1000.0 + 1e-9));
  } else {
    snprintf(out, size, ".---");
  }
}

void FormatIsaDeviation(char* out, size_t size, bool adc_failed, double sat_degc, double pressure_altitude_ft) {
  // At 10000 ft the standard is 15 - 20 = -5 degC, so a measured 0 degC is a deviation of +5.
  const double dev = sat_degc - (15.0 - 2.0 * pressure_altitude_ft / 1000.0);
  if (adc_failed || !std::isfinite(dev)) {
    snprintf(out, size, "ISA --");
    return;
  }
  const double held = std::clamp(dev, -kIsaLimit_degc, kIsaLimit_degc);
  // The sign is written apart from the size so that two digits always follow it. Fractions are
  // dropped: -12.7 shows "ISA-12".
  snprintf(out, size, "ISA%c%02d", held >= 0.0 ? '+' : '-', static_cast<int>(std::fabs(held)));
}

void WriteCduTextEndingAt(FMCInterfaceType& screen, const char* text, int end_column, int row, uint8_t colour,
                          uint8_t size) {
  WriteEnding(screen, text, end_column, row, colour, size, 0);
}

void WriteNegativeStyleEndingAt(FMCInterfaceType& screen, const char* text, int end_column, int row, uint8_t size) {
  WriteEnding(screen, text, end_column, row, cdu_screen::kYellow, size, cdu_screen::kBlink);
}

void WriteFuelQuantity(FMCInterfaceType& screen, bool shown, double lbs, double lbs_per_unit, int end_column, int row,
                       bool short_of_fuel) {
  char text[16];
  int32_t w = 0;
  // A weight without a display value counts as not shown, so dashes stay green even when
  // short_of_fuel is set.
  shown = shown && DisplayWeight(lbs, lbs_per_unit, w);
  FormatWeight(text, sizeof text, shown, lbs, lbs_per_unit, 6);
  if (shown && short_of_fuel) {
    WriteNegativeStyleEndingAt(screen, text, end_column, row, cdu_screen::kLarge);
  } else {
    WriteCduTextEndingAt(screen, text, end_column, row, cdu_screen::kGreen, cdu_screen::kLarge);
  }
}

// Column and row are cast unchecked, so both must already lie on the screen.
void WriteValue(FMCInterfaceType& screen, const char* text, int column, int row) {
  WriteCduText(screen, text, static_cast<uint8_t>(column), static_cast<uint8_t>(row), cdu_screen::kGreen, cdu_screen::kLarge, 0);
}
void WriteValueEndingAt(FMCInterfaceType& screen, const char* text, int end_column, int row) {
  WriteCduTextEndingAt(screen, text, end_column, row, cdu_screen::kGreen, cdu_screen::kLarge);
}

// H+M: hours and minutes of a duration, "--+--" when not shown.
void WriteDuration(FMCInterfaceType& screen, bool shown, double seconds, int column, int row) {
  char text[cdu_format::kTextSize] = "--+--";
  if (shown) FormatDuration(text, sizeof text, SaturatingCast<int64_t>(seconds));
  WriteValue(screen, text, column, row);
}

// "HH:MM" of a time in seconds since 1970, "--:--" when not shown.
void WriteClock(FMCInterfaceType& screen, bool shown, int64_t unix_seconds, int column, int row) {
  char text[cdu_format::kTextSize] = "--:--";
  // The dashes are written again so that the result does not depend on what a failed FormatUtcTime
  // left in the buffer.
  if (!shown || !FormatUtcTime(text, sizeof text, unix_seconds, "%H:%M")) snprintf(text, sizeof text, "--:--");
  WriteValue(screen, text, column, row);
}

// Whole nautical miles in `width` characters ending at a column, or dashes.
void WriteMiles(FMCInterfaceType& screen, bool shown, double nm, int width, int end_column, int row) {
  char text[16];
  // -1 stands for a distance that is not to be shown.
  FormatValueOrDashes(text, sizeof text, shown ? SaturatingCast<int32_t>(nm) : -1, width);
  WriteValueEndingAt(screen, text, end_column, row);
}
