/*
 * Turns coordinates, times, numbers and flight plan legs into short display texts in the caller's
 * buffers, with dashes for values that cannot be shown. The time formatters form a chain:
 * FormatDurationHours hands seconds to FormatDuration, which, like FormatFmsClock, relies on
 * FormatUtcTime and prints dashes when it returns false. FindPlanEntryById only searches a plan by
 * id. Nothing here keeps state between calls.
 */
#include "fms/cdu/CduFormat.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "fms/LegTypes.h"
#include "framework/SaturatingCast.h"

namespace {

constexpr const char* kNoLink = "*NO LINK*";
constexpr int kIdentMax = NavSearchResult::kIdentChars - 1;

}  // namespace

void FormatCoordinate(char* out, size_t size, double degrees, uint8_t kind) {
  using namespace cdu_format;
  const bool latitude = kind == kLatitude;
  // The markers are matched exactly, so a marker that has been rounded or rescaled differently
  // would print as a position near zero.
  if (degrees == kUnsetCoordinate_rad || degrees == kUnsetCoordinate_deg || !std::isfinite(degrees)) {
    snprintf(out, size, "%s", latitude ? "N  -- --.-" : "W --- --.-");
    return;
  }
  const char hemisphere = latitude ? (degrees > 0.0 ? 'N' : 'S') : (degrees > 0.0 ? 'E' : 'W');
  const double magnitude = std::fabs(degrees);
  const double whole = std::floor(magnitude);
  // The letter carries the sign, so only the magnitude is split: latitude -33.75 gives 33 and 0.75
  // * 60, "S  33 45.0".
  snprintf(out, size, "%c %3d %04.1f", hemisphere, SaturatingCast<int>(whole), (magnitude - whole) * 60.0);
}

bool FormatUtcTime(char* out, size_t size, int64_t unix_seconds, const char* format) {
  if (unix_seconds < 0 || size == 0) return false;
  const time_t t = static_cast<time_t>(unix_seconds);
  tm calendar{};
  if (!gmtime_r(&t, &calendar)) return false;
  // Built locally so that a failure leaves the caller's buffer alone, and a small buffer gets a
  // cut text where strftime would return 0.
  char text[cdu_format::kTextSize];
  const size_t n = strftime(text, sizeof text, format, &calendar);
  if (n == 0) return false;
  for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>(toupper(static_cast<unsigned char>(text[i])));
  snprintf(out, size, "%s", text);
  return true;
}

void FormatFmsClock(char* out, size_t size, int64_t fms_seconds) {
  if (!FormatUtcTime(out, size, FmsTimeToUnix(fms_seconds), "%H:%M")) snprintf(out, size, "--:--");
}

// Reads the duration as a moment that long after 1970 began: 5100 s is 01:25 UTC, hence " 1+25".
void FormatDuration(char* out, size_t size, int64_t seconds) {
  if (!FormatUtcTime(out, size, seconds, "%H+%M")) {
    snprintf(out, size, "--+--");
    return;
  }
  if (out[0] == '0') out[0] = ' ';
}

void FormatDurationHours(char* out, size_t size, double hours) {
  if (!std::isfinite(hours) || hours < 0.0) {
    snprintf(out, size, "--+--");
    return;
  }
  FormatDuration(out, size, SaturatingCast<int64_t>(hours * 3600.0));
}

void FormatValueOrDashes(char* out, size_t size, int32_t value, int width) {
  if (size == 0) return;
  // printf takes a negative width as left-justify, and the cast to size_t below would make it
  // huge.
  if (width < 0) width = 0;
  if (value >= 0) {
    snprintf(out, size, "%*d", width, value);
    return;
  }
  // Stops one short of the buffer's end to leave room for the terminator: width 10 in 8 bytes
  // gives 7 dashes.
  const size_t n = static_cast<size_t>(width) < size ? static_cast<size_t>(width) : size - 1;
  memset(out, '-', n);
  out[n] = '\0';
}

// The first matching branch wins, so order matters: a hold ending at an altitude shows the
// altitude. A leg that matches no branch gets an empty label. The size must be at least 1, as the
// first byte is written unchecked.
bool FormatLegLabel(const tFMS_waypoint& entry, char* out, size_t size) {
  const auto path = static_cast<LegPathKind>(GetLegPathKind(entry.leg_code));
  const auto end = static_cast<LegTermination>(GetLegTerminationKind(entry.leg_code));
  const char* fix = entry.fix.ident;
  const char* navaid = entry.navaid.ident;
  const double value = entry.distance;
  out[0] = '\0';
  if (end == LegTermination::Altitude) {
    snprintf(out, size, "(%dFT)", entry.altitude);
  } else if (end == LegTermination::DmeDistance) {
    // One decimal below 10, none from there on: 7.5 gives "(D-7.5)", 25 gives "(D-25)".
    if (value < 10.0) {
      snprintf(out, size, "(D-%2.1f) %.*s", value, kIdentMax, navaid);
    } else {
      snprintf(out, size, "(D-%2d) %.*s", SaturatingCast<int>(value), kIdentMax, navaid);
    }
  } else if (end == LegTermination::Intercept) {
    snprintf(out, size, "(INTCPT)");
  } else if (path == LegPathKind::Hold) {
    snprintf(out, size, "%s", end == LegTermination::Manual ? "(HOLD)" : "(MANUAL)");
  } else if (path == LegPathKind::FromFix && end == LegTermination::Manual) {
    snprintf(out, size, "VECTOR");
  } else if (end == LegTermination::Radial) {
    const char* ident = navaid[0] != '\0' ? navaid : fix;
    snprintf(out, size, "(R-%03d%c)   %.*s", entry.radial, cdu_format::kDegreeSign, kIdentMax, ident);
  } else if (end == LegTermination::Fix) {
    snprintf(out, size, "%.*s", kIdentMax, path == LegPathKind::ProcedureTurn ? "(PRTRN)" : fix);
  } else if (end == LegTermination::DistanceFromFix) {
    if (value < 100.0) {
      snprintf(out, size, "(+%3.1f)", value);
    } else {
      snprintf(out, size, "(+%3d)", SaturatingCast<int>(value));
    }
  } else if (end == LegTermination::None) {
    if (fix[0] == '\0' || strncmp(fix, kNoLink, NavSearchResult::kIdentChars) == 0) {
      snprintf(out, size, "%s", kNoLink);
      // The only path that can return true; once the entry's noLinkAccepted is nonzero, the same
      // text stays but no longer blinks.
      return entry.noLinkAccepted == 0;
    }
    snprintf(out, size, "%.*s", kIdentMax, fix);
  } else if (end == LegTermination::Manual) {
    snprintf(out, size, "(MANUAL)");
  }
  return false;
}

int FindPlanEntryById(const tFMS_flight_plan& plan, int32_t id) {
  // The count comes with loaded situations and route files.
  const int count = plan.count < tFMS_flight_plan::kMaxEntries ? plan.count : tFMS_flight_plan::kMaxEntries;
  // A negative count skips the loop and yields -1.
  for (int i = 0; i < count; ++i) {
    if (plan.entries[i].id == id) return i;
  }
  return -1;
}
