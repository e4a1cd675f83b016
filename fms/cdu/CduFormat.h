#pragma once
#include <cstddef>
#include <cstdint>

#include "blocks/FMCUnitType.h"
#include "blocks/FMSFlightPlan.h"

// Text formatters shared by the CDU pages. Each writes a terminated text into
// the caller's buffer (cut to its size).
namespace cdu_format {
inline constexpr size_t kTextSize = 32;  // holds the longest formatted text, a radial leg label
// A coordinate that was never set holds this marker, in radians or degrees.
inline constexpr double kUnsetCoordinate_rad = 1.239e-07;
inline constexpr double kUnsetCoordinate_deg = 7.098947081670899e-06;
// FMS time counts from the start of year 1, calendar texts from 1970.
inline constexpr int64_t kYear1To1970_s = 62135596800;
inline constexpr char kDegreeSign = static_cast<char>(0xB0);
// The mark of a value the pilot typed over a computed one.
inline constexpr const char* kManualMark = "(M)";
enum CoordinateKind : uint8_t { kLatitude = 1, kLongitude = 2 };
}  // namespace cdu_format

// "N  DD MM.M" or "E DDD MM.M" (10 characters); dashes for the unset marker.
// Minutes that round to 60 show as 60.0.
void FormatCoordinate(char* out, size_t size, double degrees, uint8_t kind);

// The UTC calendar text of a count of seconds since 1970 with a strftime
// format, upper-cased. False (and the buffer untouched) for a time before
// 1970 or one the calendar cannot hold.
bool FormatUtcTime(char* out, size_t size, int64_t unix_seconds, const char* format);

// Seconds since 1970 of an FMS time (seconds since the start of year 1).
constexpr int64_t FmsTimeToUnix(int64_t fms_seconds) { return fms_seconds - cdu_format::kYear1To1970_s; }

// The unit's time now, seconds since 1970: the pages' one clock (the sensor
// copy of the GMT time).
inline int64_t UtcNow(const FMCUnitType& unit) { return FmsTimeToUnix(unit.sensorData.gmtSeconds); }

// A clock time "HH:MM" of an FMS time; "--:--" when it has no calendar time.
void FormatFmsClock(char* out, size_t size, int64_t fms_seconds);

// A duration as hours "+" minutes of the day, "%H+%M" with a leading '0'
// blanked (" 1+25"); 24 hours or more wrap. "--+--" for a negative or
// non-finite duration.
void FormatDuration(char* out, size_t size, int64_t seconds);
void FormatDurationHours(char* out, size_t size, double hours);

// A whole value right-aligned in its field width, or dashes of that width
// when it is not set (negative, -1 by convention).
void FormatValueOrDashes(char* out, size_t size, int32_t value, int width);

// The label of a plan entry's leg: the fix ident, or what ends the leg.
// True when the label is an unaccepted "*NO LINK*", which is shown blinking.
bool FormatLegLabel(const tFMS_waypoint& entry, char* out, size_t size);

// Index of the first plan entry with the id, -1 when there is none.
int FindPlanEntryById(const tFMS_flight_plan& plan, int32_t id);
