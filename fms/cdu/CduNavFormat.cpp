/*
 * Turns values of flight plan entries and of the vertical path into short CDU texts and puts them
 * on a unit's screen. The free functions do the formatting, and several return false when there is
 * nothing fit to show. The CFMSSystem methods choose the value, format it into the shared
 * cduTextBuffer and write it out at once, since the next text overwrites that buffer. Vertical
 * values are found through the id of the plan entry.
 */
#include "fms/cdu/CduNavFormat.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "fms/CFMSSystem.h"
#include "fms/LegTypes.h"
#include "fms/cdu/CduFormat.h"
#include "fms/cdu/CduScreen.h"
#include "framework/SaturatingCast.h"

namespace {

constexpr int kIdentMax = NavSearchResult::kIdentChars - 1;
// An angle text longer than "-99.99" is no flight path; cut off it would mislead.
constexpr int kVnavAngleChars = 6;
constexpr double kSecondsPerHour = 3600.0;

struct NavaidTypeRow {
  char letter;
  const char* text;
};
constexpr NavaidTypeRow kNavaidTypes[] = {
    {'B', "LOC"}, {'L', "LOC"}, {'D', "VOR DME"}, {'S', "VOR DME"}, {'E', "VOR"},  {'V', "VOR"},   {'I', "ILS"},
    {'N', "NDB"}, {'U', "NDB"}, {'P', "GPS"},     {'Q', "NDB DME"}, {'R', "RNAV"}, {'T', "TACAN"}, {'X', "X"},
};

}  // namespace

// An unknown letter leaves an empty string, because out is cleared before the search; a text too
// long for size is cut.
void FormatNavaidType(char class_letter, char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = '\0';
  for (const NavaidTypeRow& row : kNavaidTypes) {
    if (row.letter == class_letter) {
      snprintf(out, size, "%s", row.text);
      return;
    }
  }
}

// The active and the next point come before the array, so they win when an id also occurs there.
// The pointer leads into vnav itself, and null means that no point has the id.
const tFMS_vnav_point* FindVnavPoint(const tFMS_vnav_type& vnav, int32_t entry_id) {
  if (vnav.active_point.id == entry_id) return &vnav.active_point;
  if (vnav.next_point.id == entry_id) return &vnav.next_point;
  for (const tFMS_vnav_point& p : vnav.points) {
    if (p.id == entry_id) return &p;
  }
  return nullptr;
}

bool FormatLegRemainingTime(const tFMS_waypoint& entry, int32_t active_to_id, char* out, size_t size) {
  const auto path = static_cast<LegPathKind>(GetLegPathKind(entry.leg_code));
  const auto end = static_cast<LegTermination>(GetLegTerminationKind(entry.leg_code));
  // A hold that ends at an altitude has a time only while it is the active TO entry. The test
  // below still rejects a course or track leg with an intercept or manual end.
  const bool has_time = path == LegPathKind::Course || path == LegPathKind::DirectToFix ||
                        path == LegPathKind::TrackToFix || end == LegTermination::Fix ||
                        (end == LegTermination::Altitude && path == LegPathKind::Hold && entry.id == active_to_id);
  // Intercept and manual ends come whenever the pilot or the path decides.
  if (!has_time || end == LegTermination::Intercept || end == LegTermination::Manual) return false;
  const double hours = entry.predictedTime;
  // Zero hours counts as no prediction. On each false return out stays untouched, so the caller
  // must not print it.
  if (hours == 0.0 || !std::isfinite(hours)) return false;
  char text[cdu_format::kTextSize];
  if (!FormatUtcTime(text, sizeof text, SaturatingCast<int64_t>(hours * kSecondsPerHour), "%H+%M")) return false;
  // 1.5 hours are 5400 seconds, formatted as "01+30"; skipping the first character leaves "1+30".
  snprintf(out, size, "%s", text + 1);  // one hour digit
  return true;
}

bool FormatVnavAngle(float angle_deg, char* out, size_t size) {
  if (!std::isfinite(angle_deg)) return false;
  char text[cdu_format::kTextSize];
  // Left-justified in three (a zero flag would be ignored beside it).
  const int n = snprintf(text, sizeof text, "%-3.2f", static_cast<double>(angle_deg));
  // -3 gives "-3.00" and passes; -100 gives "-100.00", seven characters, and is refused. With the
  // degree sign and the terminator, out needs eight bytes for the longest text.
  if (n < 0 || n > kVnavAngleChars) return false;
  snprintf(out, size, "%s%c", text, cdu_format::kDegreeSign);
  return true;
}

// Gives "ABC/H" for a hold at ABC, or "ABC/H*" when fly_over is set. The ident comes from the
// entry's navaid and is cut at kIdentMax characters.
void FormatHoldIdent(const tFMS_waypoint& entry, char* out, size_t size) {
  snprintf(out, size, "%.*s/H%s", kIdentMax, entry.navaid.ident, entry.fly_over ? "*" : "");
}

// The format must take exactly one int. With width 3 and "%03d", 7 gives "007" and true, while
// 1000 needs four characters and gives "---" and false, as does a value that is not finite.
bool FormatWholeOrDashes(char* out, size_t size, double value, int width, const char* format) {
  if (size == 0) return false;
  if (std::isfinite(value)) {
    char text[cdu_format::kTextSize];
    const int n = snprintf(text, sizeof text, format, SaturatingCast<int>(value));
    if (n >= 0 && n <= width) {
      snprintf(out, size, "%s", text);
      return true;
    }
  }
  // Held to size - 1 so that the terminator still fits; a negative width gives an empty string.
  const size_t dashes = width < 0 ? 0 : static_cast<size_t>(width) < size ? static_cast<size_t>(width) : size - 1;
  memset(out, '-', dashes);
  out[dashes] = '\0';
  return false;
}

void CFMSSystem::WriteLegRemainingTime(FMCUnitType& unit, const tFMS_waypoint& entry, int column, int row,
                                       uint8_t colour, uint8_t size) {
  if (FormatLegRemainingTime(entry, unit.nav.active_to.id, cduTextBuffer, sizeof cduTextBuffer))
    WriteCduTextAt(unit, cduTextBuffer, column, row, colour, size);
}

void CFMSSystem::WriteVnavAngle(FMCUnitType& unit, const tFMS_waypoint& entry, int column, int row, uint8_t colour) {
  if (entry.predictedDistance == 0.0f) return;
  const tFMS_vnav_point* point = FindVnavPoint(unit.vnav, entry.id);
  if (point && FormatVnavAngle(point->angle, cduTextBuffer, sizeof cduTextBuffer))
    WriteCduTextAt(unit, cduTextBuffer, column, row, colour, cdu_screen::kSmall);
}

void CFMSSystem::WriteLegCourse(FMCUnitType& unit, const tFMS_waypoint& entry, int column, int row, uint8_t colour) {
  if (entry.predictedDistance == 0.0f) return;
  // A stored course of exactly 0 counts as not set, and the predicted course takes its place.
  const double course = entry.course != 0.0f ? entry.course : entry.predictedCourse;
  FormatWholeOrDashes(cduTextBuffer, sizeof cduTextBuffer, course, 3, "%03d");
  WriteCduTextAt(unit, cduTextBuffer, column, row, colour, cdu_screen::kSmall);
  const char degree[] = {cdu_format::kDegreeSign, '\0'};
  // The number or its dashes fill three columns, so the sign belongs at column + 3; it also
  // follows dashes.
  WriteCduTextAt(unit, degree, column + 3, row, colour, cdu_screen::kSmall);
}

void CFMSSystem::WriteVnavAltitude(FMCUnitType& unit, const tFMS_waypoint& entry, int last_column, int row,
                                   uint8_t colour) {
  const tFMS_vnav_point* point = FindVnavPoint(unit.vnav, entry.id);
  if (!point) return;
  uint8_t source = 0;
  const double altitude = GetConstraintAltitude(unit, *point, nullptr, &source);
  // A source still at 0 means there is no altitude to show, so nothing is written.
  if (source == 0) return;
  // Feet always, a flight-level constraint too.
  snprintf(cduTextBuffer, sizeof cduTextBuffer, "%dFT", SaturatingCast<int>(altitude));
  // Right-aligned to end in last_column: "5000FT" has six characters, so with last_column 23 it
  // starts at column 18.
  WriteCduTextAt(unit, cduTextBuffer, last_column + 1 - static_cast<int>(strlen(cduTextBuffer)), row, colour,
                 cdu_screen::kSmall);
}

// Hold legs get the "/H" ident here, and other path kinds go to WriteLegLabel.
void CFMSSystem::WritePlanEntryIdent(FMCUnitType& unit, const tFMS_waypoint& entry, int column, int row,
                                     uint8_t colour, uint8_t size) {
  if (static_cast<LegPathKind>(GetLegPathKind(entry.leg_code)) != LegPathKind::Hold) {
    WriteLegLabel(unit, entry, column, row, colour, size);
    return;
  }
  FormatHoldIdent(entry, cduTextBuffer, sizeof cduTextBuffer);
  WriteCduTextAt(unit, cduTextBuffer, column, row, cduWriteBlink ? cdu_screen::kMagenta : colour, size);
  // The flag turns one hold ident magenta and is then cleared, so that it does not colour the
  // next. The branch for other legs returns before this line.
  cduWriteBlink = 0;
}
