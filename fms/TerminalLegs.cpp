/*
 * Reads the legs of a terminal procedure from the navigation database into plan entries, and
 * classes how a leg ends. SelectTerminalLegs runs the query and stands on its first row,
 * ReadTerminalLegRow decodes the current row, and NextRow steps on. They share one command object,
 * so one selection is open at a time; it closes itself when no row is left, and a caller that
 * stops earlier ends it with CloseQuery.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fms/PlanEntryId.h"
#include "fms/navdata/CNavDataSystem.h"
#include "fms/navdata/NavDataFields.h"
#include "framework/SaturatingCast.h"

namespace {

// Several type codes share a category: 2, 5, 6 and 65 all give 3. A code not listed gives 1.
uint8_t FixCategory(uint8_t type_code) {
  switch (type_code) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    case 4: return 2;
    case 5:
    case 6:
    case 65: return 3;
    default: return 1;
  }
}

// The constraint of a leg's altitude text: a last letter 'A' (at or above) or
// 'B' (at or below), else "at"; the leading number, held to the 16-bit field;
// no number means no constraint, except for a missed-approach point ("MAP").
void ReadAltitude(const char* text, tFMS_waypoint& row) {
  // An empty text leaves the row untouched, so the caller must have cleared it for this to mean no
  // constraint. "5000A" gives kind 1 and altitude 5000.
  size_t n = std::strlen(text);
  if (n == 0) return;
  uint8_t kind = 3;
  if (text[n - 1] == 'A' || text[n - 1] == 'B') {
    kind = text[n - 1] == 'A' ? 1 : 2;
    --n;
  }
  int32_t altitude = 0;
  for (size_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Clamping at each digit also keeps the product within 32 bits: at most 32767 * 10 + 9.
    // "40000" ends as 32767.
    altitude = std::min<int32_t>(altitude * 10 + (text[i] - '0'), INT16_MAX);
  }
  if (altitude == 0) kind = 0;
  // Must follow the test for zero, since "MAP" has no leading number and would otherwise end as
  // kind 0.
  if (text[0] == 'M' && n >= 3 && text[2] == 'P') kind = 10;
  row.altitude = static_cast<int16_t>(altitude);
  row.altitude_kind = kind;
}

struct LegEnd {
  const char* code;
  uint8_t kind;
  // When set, the leg has an end kind only if its entry carries an altitude constraint.
  bool needs_constraint;
};

constexpr LegEnd kLegEnds[] = {
    {"AF", 2, false}, {"CD", 2, false}, {"CF", 2, false}, {"DF", 2, false}, {"FC", 2, false}, {"FD", 2, false},
    {"HF", 2, false}, {"IF", 2, false}, {"PI", 2, false}, {"RF", 2, false}, {"TF", 2, false}, {"HA", 2, true},
    {"HM", 2, true},  {"CA", 1, false}, {"CI", 1, false}, {"CR", 1, false}, {"FA", 1, false}, {"FM", 1, false},
    {"VA", 1, false}, {"VD", 1, false}, {"VI", 1, false}, {"VR", 1, false},
};

}  // namespace

uint8_t GetLegEndKind(const tFMS_waypoint& entry) {
  // The code may fill its two characters without a terminator, so the length is bounded.
  const std::string_view code(entry.leg_code, strnlen(entry.leg_code, 2));
  for (const LegEnd& e : kLegEnds) {
    if (code == e.code) return e.needs_constraint && entry.altitude_kind == 0 ? 0 : e.kind;
  }
  return 0;
}

void CNavDataSystem::ReadTerminalLegRow(tFMS_waypoint& row) {
  std::memset(&row, 0, sizeof row);
  row.leg_type = ReadByte(3);
  row.id = NewPlanEntryId([this] { return random_->Next(); });
  ReadText(5, row.leg_code, sizeof row.leg_code);
  row.leg_category = FixCategory(row.leg_type);
  ReadText(4, row.transition, sizeof row.transition);
  row.fix.lat = ReadAngle(7);
  row.fix.lon = ReadAngle(8);
  row.fix.rowId = ReadInt32(6);
  row.navaid.lat = ReadAngle(11);
  row.navaid.lon = ReadAngle(12);
  row.navaid.rowId = ReadInt32(10);
  row.arc_centre.lat = ReadAngle(20);
  row.arc_centre.lon = ReadAngle(21);
  row.arc_centre.rowId = ReadInt32(19);
  row.radial = SaturatingCast<int16_t>(ReadReal(13));
  char turn[2];
  ReadText(9, turn, sizeof turn);
  row.turn_direction = turn[0] == 'L' ? 1 : turn[0] == 'R' ? 2 : 0;
  double distance = ReadReal(16);
  // Column 14 stands in when column 16 holds no distance.
  if (distance == 0.0) distance = ReadReal(14);
  row.distance = ToFloat(distance);
  row.course = ToFloat(ReadReal(15));
  char altitude[19];
  ReadText(17, altitude, sizeof altitude);
  ReadAltitude(altitude, row);
  row.terminal_id = static_cast<int16_t>(ReadInt32(2));  // the low 16 bits
  row.leg_row_id = ReadInt32(1);
}

bool CNavDataSystem::SelectTerminalLegs(int32_t terminal_id, const char* transition) {
  const bool ran =
      transition ? Execute("SELECT * FROM TerminalLegs WHERE TerminalID = ? AND Transition = ?",
                           {terminal_id, std::string(transition)})
                 : Execute("SELECT * FROM TerminalLegs WHERE TerminalID = ?", {terminal_id});
  // On success the command stays open on the first row, so read that row before calling NextRow.
  if (ran && command_.MoveFirst() == oledb::S_OK) return true;
  command_.Close();
  return false;
}

bool CNavDataSystem::NextRow() {
  if (command_.MoveNext() == oledb::S_OK) return true;
  command_.Close();
  return false;
}

void CNavDataSystem::CloseQuery() { command_.Close(); }
