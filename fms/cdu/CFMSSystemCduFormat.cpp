/*
 * Turns plan entries and page state into text and places it on the CDU screen. The leg writers
 * format a value, work out its column as an int and pass it through WriteCduTextAt, which drops
 * positions off the grid. Many share the member cduTextBuffer, so one result must be written or
 * copied before the next is formatted. The distances, track courses and arrival times come from
 * UpdateWaypointPredictions, and a zero distance or arrival time is shown as no prediction.
 */
#include <cstdio>
#include <cstring>

#include "fms/CFMSSystem.h"
#include "fms/LegTypes.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduFormat.h"
#include "fms/cdu/CduScreen.h"
#include "framework/SaturatingCast.h"

namespace {

// Used as the precision of "%.*s", so an ident is read for at most this many characters even if no
// terminator follows them.
constexpr int kIdentMax = NavSearchResult::kIdentChars - 1;
constexpr uint8_t kAltitudeAtOrAbove = 1;
constexpr uint8_t kAltitudeAtOrBelow = 2;

// An entry with leg code XX gets no path text, and its altitude stays dashed.
bool IsDiscontinuity(const tFMS_waypoint& entry) { return entry.leg_code[0] == 'X' && entry.leg_code[1] == 'X'; }

// "123NM" from 100 nm up, else "12.3NM".
void FormatDistanceText(char* out, size_t size, double nm) {
  if (nm >= 100.0) {
    snprintf(out, size, "%3dNM", SaturatingCast<int>(nm));
  } else {
    snprintf(out, size, "%3.1fNM", nm);
  }
}

void FormatCourseText(char* out, size_t size, double degrees) {
  // Zero-padded to three digits, so 7 degrees reads 007 before the degree sign.
  snprintf(out, size, "%03d%c", SaturatingCast<int>(degrees), cdu_format::kDegreeSign);
}

// The arrow of a turn: left 'q', right 'w', none otherwise.
const char* TurnArrow(uint8_t turn_direction) {
  if (turn_direction == 1) return "q";
  if (turn_direction == 2) return "w";
  return "";
}

}  // namespace

void CFMSSystem::WriteCduTextAt(FMCUnitType& unit, const char* text, int column, int row, uint8_t colour,
                                uint8_t size) {
  // The check comes before the narrowing to uint8_t, where a column of -1 would turn into 255.
  // Text that starts off the grid is dropped whole; its length is not looked at here.
  if (column < 0 || row < 0 || column >= FMCInterfaceType::kColumns || row >= FMCInterfaceType::kRows) return;
  WriteCduText(unit, text, static_cast<uint8_t>(column), static_cast<uint8_t>(row), colour, size);
}

void CFMSSystem::WriteSubPageCount(FMCUnitType& unit, uint8_t column, int width) {
  const FMCEventStateType& e = unit.eventState;
  char text[12];
  // The width is a minimum, padded on the left: with width 2, page 3 of 12 reads " 3/12", the
  // slash landing at column + 2 and the total starting at column + 3.
  snprintf(text, sizeof text, "%*d", width, e.sub_page);
  WriteCduTextAt(unit, text, column, 0, cdu_screen::kGreen, cdu_screen::kLarge);
  WriteCduTextAt(unit, "/", column + width, 0, cdu_screen::kGreen, cdu_screen::kLarge);
  snprintf(text, sizeof text, "%*d", width, e.sub_page_count);
  WriteCduTextAt(unit, text, column + width + 1, 0, cdu_screen::kGreen, cdu_screen::kLarge);
}

void CFMSSystem::WriteManualMark(FMCUnitType& unit, bool manual, int column, int row) {
  // Nothing is written when the value is not manual, so a mark already on the screen is not erased
  // here.
  if (manual) WriteCduTextAt(unit, cdu_format::kManualMark, column, row, cdu_screen::kGreen, cdu_screen::kSmall);
}

// The leading :: in this and the following wrappers picks the free function; without it the name
// would find the member itself.
void CFMSSystem::SetLineSelectField(FMCUnitType& unit, uint8_t index, uint8_t kind, uint8_t column, uint8_t row,
                                    uint8_t length, uint16_t field_id, int16_t format) {
  ::SetLineSelectField(unit.coursors, index, kind, column, row, length, field_id, format);
}

void CFMSSystem::AddCduLine(FMCUnitType& unit, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t colour) {
  ::AddCduLine(unit.interfce, x1, y1, x2, y2, colour);
}

void CFMSSystem::BlankCduArea(FMCUnitType& unit, uint8_t column, uint8_t row, uint8_t width, uint8_t height) {
  ::BlankCduArea(unit.interfce, column, row, width, height);
}

const char* CFMSSystem::FormatCoordinate(double degrees, uint8_t kind) {
  ::FormatCoordinate(cduTextBuffer, sizeof cduTextBuffer, degrees, kind);
  // The pointer leads into the shared buffer, so the text lasts only until the next call that
  // formats into it.
  return cduTextBuffer;
}

const char* CFMSSystem::FormatTimeHms(int64_t unix_seconds) {
  FormatUtcTime(cduTextBuffer, sizeof cduTextBuffer, unix_seconds, "%H:%M:%S");
  return cduTextBuffer;
}

int CFMSSystem::FindPlanEntryById(const FMCUnitType& unit, int32_t id) const {
  return ::FindPlanEntryById(unit.mainFlightPlan, id);
}

void CFMSSystem::WriteLegLabel(FMCUnitType& unit, const tFMS_waypoint& entry, int column, int row, uint8_t colour,
                               uint8_t size) {
  // The flag does two things: it turns the label amber here and makes WriteCduText add the blink
  // attribute. A flag the caller had already set works the same way, and it is cleared after the
  // label so that later text does not blink.
  if (::FormatLegLabel(entry, cduTextBuffer, sizeof cduTextBuffer)) cduWriteBlink = 1;
  // The bound is the room left less the terminator, so a full buffer simply loses the star.
  if (entry.fly_over) strncat(cduTextBuffer, "*", sizeof cduTextBuffer - strlen(cduTextBuffer) - 1);
  WriteCduTextAt(unit, cduTextBuffer, column, row, cduWriteBlink ? cdu_screen::kAmber : colour, size);
  cduWriteBlink = 0;
}

void CFMSSystem::WriteLegPathText(FMCUnitType& unit, const tFMS_waypoint& entry, int column, int row, uint8_t colour,
                                  bool compact) {
  if (IsDiscontinuity(entry)) return;
  constexpr uint8_t kSmall = cdu_screen::kSmall;
  const char* arrow = TurnArrow(entry.turn_direction);
  char text[cdu_format::kTextSize];
  auto write = [&](const char* t, int c) { WriteCduTextAt(unit, t, c, row, colour, kSmall); };
  auto write_course = [&](double degrees, int c) {
    FormatCourseText(text, sizeof text, degrees);
    write(text, c);
  };

  switch (static_cast<LegPathKind>(GetLegPathKind(entry.leg_code))) {
    case LegPathKind::Arc:
      // An arc is drawn with an arrow in every case: any direction other than 1 shows as right,
      // unlike TurnArrow, which can give none.
      write(entry.turn_direction == 1 ? "qARC" : "wARC", column);
      snprintf(text, sizeof text, "%3.1f", static_cast<double>(entry.distance));
      write(text, column + 4);
      snprintf(text, sizeof text, "%.*s", kIdentMax, entry.arc_centre.ident);
      write(text, column + 11);
      break;
    case LegPathKind::Course:
    case LegPathKind::FromFix:
      write(arrow, column);
      write("CRS", column + 1);
      write_course(entry.course, column + 4);
      break;
    case LegPathKind::Heading:
      write(arrow, column);
      write("HDG", column + 1);
      write_course(entry.course, column + 4);
      break;
    case LegPathKind::Hold:
      write(arrow, column);
      write("HLD", column + 1);
      write_course(entry.course, column + 4);
      snprintf(text, sizeof text, "%.*s", kIdentMax, entry.navaid.ident);
      write(text, column + 11);
      break;
    case LegPathKind::ProcedureTurn: {
      write(arrow, column);
      write("CRS", column + 1);
      // The course needs its own buffer because text is the target of the next snprintf, which
      // must not read from the buffer it writes.
      char course[8];
      FormatCourseText(course, sizeof course, entry.course);
      snprintf(text, sizeof text, "%s    %.*s", course, kIdentMax, entry.fix.ident);
      write(text, column + 4);
      break;
    }
    case LegPathKind::DirectToFix:
      write(arrow, column);
      write("DIRECT", column + 3);
      break;
    case LegPathKind::TrackToFix: {
      // Compact puts the arrow at column, the course at column + 1 and the distance at column + 8;
      // otherwise they stand at + 3, + 4 and + 10. Without a predicted distance only the arrow is
      // written.
      const int arrow_column = compact ? column : column + 3;
      write(arrow, arrow_column);
      if (entry.predictedDistance != 0.0f) {
        write_course(entry.predictedCourse, arrow_column + 1);
        FormatDistanceText(text, sizeof text, entry.predictedDistance);
        write(text, column + (compact ? 8 : 10));
      }
      break;
    }
    default:
      break;
  }
}

// The ETA is shown in small characters whatever size the caller gives.
void CFMSSystem::FormatEta(FMCUnitType& unit, const tFMS_waypoint& entry, int column, int row, uint8_t colour,
                           uint8_t) {
  const auto end = static_cast<LegTermination>(GetLegTerminationKind(entry.leg_code));
  // A hold that ends at an altitude shows its time only while it is the active leg, matched by id.
  // Other legs that do not end at a fix show dashes.
  const bool active_hold_to_altitude =
      end == LegTermination::Altitude && static_cast<LegPathKind>(GetLegPathKind(entry.leg_code)) == LegPathKind::Hold && entry.id == unit.nav.active_to.id;
  // The order matters: the buffer is filled only for an entry that has an arrival time, and a
  // failed conversion also falls back to the dashes.
  const bool shown = (end == LegTermination::Fix || active_hold_to_altitude) && entry.predictedEta != 0 &&
                     FormatUtcTime(cduTextBuffer, sizeof cduTextBuffer, entry.predictedEta, "%H:%M");
  WriteCduTextAt(unit, shown ? cduTextBuffer : "--:--", column, row, colour, cdu_screen::kSmall);
}

void CFMSSystem::FormatAltitude(FMCUnitType& unit, const tFMS_waypoint& entry, int column, int row, uint8_t colour,
                                uint8_t size) {
  // Dashes go out first and stay for an entry without an altitude or a constraint kind.
  WriteCduTextAt(unit, "------", column + 1, row, colour, size);
  if (IsDiscontinuity(entry) || entry.altitude == 0 || entry.altitude_kind == 0) return;
  // Seven blanks clear column to column + 6, which covers the six dashes and the cell before them.
  WriteCduTextAt(unit, "       ", column, row, colour, size);
  if (entry.altitude_is_level) {
    // The integer division drops the last two digits, so 12550 reads FL125.
    snprintf(cduTextBuffer, sizeof cduTextBuffer, "FL%03d", entry.altitude / 100);
  } else {
    snprintf(cduTextBuffer, sizeof cduTextBuffer, "%5d", entry.altitude);
  }
  const int shift = 5 - static_cast<int>(strlen(cduTextBuffer));
  WriteCduTextAt(unit, cduTextBuffer, column + 2 + (shift > 0 ? shift : 0), row, colour, size);
  // The mark takes the cell just left of the number; a kind other than these two leaves it blank.
  if (entry.altitude_kind == kAltitudeAtOrAbove) WriteCduTextAt(unit, "a", column + 1, row, colour, size);
  if (entry.altitude_kind == kAltitudeAtOrBelow) WriteCduTextAt(unit, "y", column + 1, row, colour, size);
}

void CFMSSystem::WriteLegDistance(FMCUnitType& unit, const tFMS_waypoint& entry, int column, int row, uint8_t colour,
                                  bool left_aligned) {
  if (entry.predictedDistance == 0.0f) return;
  FormatDistanceText(cduTextBuffer, sizeof cduTextBuffer, entry.predictedDistance);
  int start = column;
  const char* text = cduTextBuffer;
  // With column 10, "12.3NM" has six characters and starts at 5, so its last one lands on 10.
  if (!left_aligned) {
    // The last character lands on the column; what would fall left of the screen is cut.
    start = column + 1 - static_cast<int>(strlen(cduTextBuffer));
    if (start < 0) {
      // start is negative here, so the subtraction moves the pointer forward: with column 3,
      // "12.3NM" would start at -2, loses two characters and ".3NM" fills columns 0 to 3.
      text -= start;
      start = 0;
    }
  }
  WriteCduTextAt(unit, text, start, row, colour, cdu_screen::kSmall);
}
