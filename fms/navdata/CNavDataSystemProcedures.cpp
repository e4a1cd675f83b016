/*
 * Looks up an airport's runways and terminal procedures, and the transitions and legs of one
 * procedure, in the navigation database. The queries fill searchResults and searchCount for unit 0
 * or 1, while the leg reader writes to the caller's array. The rowId of a procedure result is the
 * TerminalID that the transition query and the leg reader search by, so a procedure result leads
 * on to both. All look-ups use the one command_, so a walk over rows ends and closes the command
 * before another statement runs.
 */
#include <cstring>
#include <string>
#include <vector>

#include "fms/navdata/CNavDataSystem.h"
#include "fms/navdata/NavDataFields.h"

// The queries stay within the forms every database backend understands
// (one table, columns compared with bound values joined by AND): the
// conditions on "Rwy" and "Transition" that need more are tested on the rows.

namespace {

constexpr uint8_t kRunwayResult = 4;
constexpr uint8_t kProcedureResult = 5;
constexpr uint8_t kTransitionResult = 6;
constexpr uint8_t kDepartureProc = 2;
constexpr int kTransitionChars = 5;
constexpr int kRunwayMatchChars = 3;
constexpr int16_t kLegVariationAltitude_ft = 1000;
constexpr const char* kAllTransitions = "ALL";
constexpr const char* kUnnamedFix = "*FIX*";

// Null, empty text and text that starts with a dash, such as "---", all count as no choice made.
bool Given(const char* text) { return text && text[0] != '\0' && text[0] != '-'; }

// The runway's own transition name.
std::string RunwayTransition(const char* runway) { return std::string("RW") + runway; }

// A leg row belongs to every transition when its "Transition" is NULL (read
// as empty) or "ALL".
bool IsCommonLeg(const char* transition) {
  return transition[0] == '\0' || std::strcmp(transition, kAllTransitions) == 0;
}

}  // namespace

void CNavDataSystem::MakeRunwayResult(NavSearchResult& out, const RunwayRow& row) {
  out = NavSearchResult{};
  MakeSearchResult(out, row, kRunwayResult);
}

// The record is cleared first because MakeSearchResult leaves the lat and lon of a procedure as
// they were, and later queries use the slots of procedureList again. The runway match travels in
// reserved, where QueryProcedures reads it back when it thins out the departures.
void CNavDataSystem::MakeProcedureResult(NavSearchResult& out, const TerminalRow& row, bool runway_match) {
  out = NavSearchResult{};
  MakeSearchResult(out, row, kProcedureResult);
  out.reserved = runway_match ? 1 : 0;
}

// The row ID is that of the first leg found with this transition, since a transition exists here
// only as text on the legs. Name and position stay zero.
void CNavDataSystem::MakeTransitionResult(NavSearchResult& out, const char* transition, int32_t leg_row_id) {
  out = NavSearchResult{};
  out.kind = kTransitionResult;
  CopyText(out.ident, sizeof out.ident, transition, kTransitionChars);
  out.rowId = leg_row_id;
}

// Without a matching row the record stays all zero, which is how QueryAirportRunways sees that the
// airport was not found. Where several rows match, only the first is read.
void CNavDataSystem::GetAirportRecord(AirportRow& out, const char* airport) {
  std::memset(&out, 0, sizeof out);
  if (!airport) return;
  if (Execute("SELECT * FROM Airports WHERE ICAO = ?", {std::string(airport)}) && command_.MoveFirst() == oledb::S_OK)
    ReadAirportRow(out);
  command_.Close();
}

void CNavDataSystem::GetIlsRecord(IlsRow& out, int32_t runway_id) {
  std::memset(&out, 0, sizeof out);
  if (Execute("SELECT * FROM ILSes WHERE RunwayID = ?", {runway_id}) && command_.MoveFirst() == oledb::S_OK)
    ReadIlsRow(out);
  command_.Close();
}

void CNavDataSystem::QueryAirportRunways(uint8_t unit, const char* airport) {
  if (unit > 1) return;
  searchCount[unit] = 0;
  if (!Given(airport)) return;
  AirportRow a;
  GetAirportRecord(a, airport);
  // An airport not in the database has no runways (its ID reads 0).
  if (a.ID == 0) return;
  uint16_t& count = searchCount[unit];
  if (Execute("SELECT * FROM Runways WHERE AirportID = ?", {int32_t{a.ID}}) && command_.MoveFirst() == oledb::S_OK) {
    do {
      RunwayRow r;
      ReadRunwayRow(r);
      // The count is tested after each stored row, so a full list ends the walk before another
      // slot is touched.
      MakeRunwayResult(searchResults[unit][count++], r);
    } while (count < kSearchResultsMax && command_.MoveNext() == oledb::S_OK);
  }
  command_.Close();
}

// Rows are first gathered in procedureList, which both units share, and the head of that list is
// then copied to the unit's own searchResults. Departures are thinned out in between, on the
// longer list, so a dropped procedure does not use up one of the places shown.
void CNavDataSystem::QueryProcedures(uint8_t unit, const char* airport, const char* runway, uint8_t proc) {
  if (unit > 1) return;
  searchCount[unit] = 0;
  procedureCount = 0;
  if (!airport) return;
  const bool has_runway = Given(runway);

  if (Execute("SELECT * FROM Terminals WHERE ICAO = ? AND Proc = ?", {std::string(airport), int32_t{proc}}) &&
      command_.MoveFirst() == oledb::S_OK) {
    do {
      TerminalRow t;
      ReadTerminalRow(t);
      // With a runway only the procedures of that runway or of none.
      if (has_runway && t.runway[0] != '\0' && std::strcmp(t.runway, runway) != 0) continue;
      // With runway 27L, a row for 27L gives true, a row without a runway gives false, and a row
      // for 09R has already been skipped. The continue above still passes through the loop
      // condition, so it moves to the next row.
      const bool match = has_runway && std::strncmp(t.runway, runway, kRunwayMatchChars) == 0;
      MakeProcedureResult(procedureList[procedureCount++], t, match);
    } while (procedureCount < kProcedureListMax && command_.MoveNext() == oledb::S_OK);
  }
  command_.Close();

  // A SID that names no runway is offered for this one only when some of its
  // legs belong to the runway's transition.
  if (proc == kDepartureProc && has_runway) {
    // A leg may spell the runway either way, so 27L is compared both as "27L" and as "RW27L".
    const std::string plain(runway), prefixed = RunwayTransition(runway);
    // Runs from the last entry to the first because a removal moves the later ones down. With 5
    // entries, dropping index 2 moves 3 and 4 to 2 and 3, and both have been judged already.
    for (int i = procedureCount - 1; i >= 0; --i) {
      if (procedureList[i].reserved) continue;
      bool has_legs = false;
      if (Execute("SELECT Transition FROM TerminalLegs WHERE TerminalID = ?", {int32_t{procedureList[i].rowId}}) &&
          command_.MoveFirst() == oledb::S_OK) {
        do {
          char transition[16];
          ReadText(1, transition, sizeof transition);
          has_legs = plain == transition || prefixed == transition;
        } while (!has_legs && command_.MoveNext() == oledb::S_OK);
      }
      // A query that fails or finds no rows leaves has_legs false, so the procedure is dropped.
      command_.Close();
      if (has_legs) continue;
      std::memmove(&procedureList[i], &procedureList[i + 1],
                   static_cast<size_t>(procedureCount - i - 1) * sizeof procedureList[0]);
      --procedureCount;
    }
  }

  const int shown = procedureCount < kSearchResultsMax ? procedureCount : kSearchResultsMax;
  std::memcpy(searchResults[unit], procedureList, static_cast<size_t>(shown) * sizeof procedureList[0]);
  searchCount[unit] = static_cast<uint16_t>(shown);
}

void CNavDataSystem::QueryTransitions(uint8_t unit, int32_t procedure_id, const char* runway) {
  if (unit > 1) return;
  uint16_t& count = searchCount[unit];
  count = 0;

  // The runway's own transition, when the procedure has one, is the only choice.
  std::string only;
  if (Given(runway)) {
    only = RunwayTransition(runway);
    // This query only asks whether such a leg exists. For 27L it looks for RW27L; if there is
    // none, the text is cleared and the next query covers all legs of the procedure.
    const bool found = Execute("SELECT ID FROM TerminalLegs WHERE TerminalID = ? AND Transition = ?",
                               {procedure_id, only}) &&
                       command_.MoveFirst() == oledb::S_OK;
    command_.Close();
    if (!found) only.clear();
  }

  const bool ran = only.empty() ? Execute("SELECT * FROM TerminalLegs WHERE TerminalID = ?", {procedure_id})
                                : Execute("SELECT * FROM TerminalLegs WHERE TerminalID = ? AND Transition = ?",
                                          {procedure_id, only});
  if (ran && command_.MoveFirst() == oledb::S_OK) {
    do {
      // Holds five characters and the terminator, the length that MakeTransitionResult keeps, so
      // the comparison with the stored idents is like with like. RW27L uses all five.
      char transition[kTransitionChars + 1];
      ReadText(4, transition, sizeof transition);
      if (IsCommonLeg(transition)) continue;
      bool listed = false;
      // A transition comes back once for each of its legs, so rows ABCDE, ABCDE, FGHIJ must give
      // two results, not three.
      for (int i = 0; i < count && !listed; ++i) listed = std::strcmp(searchResults[unit][i].ident, transition) == 0;
      if (!listed) MakeTransitionResult(searchResults[unit][count++], transition, ReadInt32(1));
    } while (count < kSearchResultsMax && command_.MoveNext() == oledb::S_OK);
  }
  command_.Close();
}

// Gathers the common legs, those of the chosen transition and those of the runway's own, in the
// order the rows arrive, and then completes each one. A null argument returns before *count is
// written. A transition that is empty or starts with a dash leaves just the common and runway
// legs.
void CNavDataSystem::ReadProcedureLegs(uint8_t unit, int* count, int capacity, tFMS_waypoint* legs,
                                       int32_t procedure_id, const char* transition, const char* runway) {
  if (unit > 1 || !count || !legs || !transition) return;
  *count = 0;
  // The last place of the array stays free.
  const int limit = capacity - 1;
  // A capacity of 10 gives at most 9 legs; with 0 or 1 the count stays 0.
  if (limit <= 0) return;
  const std::string named = Given(transition) ? std::string(transition) : std::string();
  const std::string own = Given(runway) ? RunwayTransition(runway) : std::string();

  if (Execute("SELECT * FROM TerminalLegs WHERE TerminalID = ?", {procedure_id}) &&
      command_.MoveFirst() == oledb::S_OK) {
    do {
      char leg_transition[kTransitionChars + 1];
      ReadText(4, leg_transition, sizeof leg_transition);
      const bool wanted = IsCommonLeg(leg_transition) || (!named.empty() && named == leg_transition) ||
                          (!own.empty() && own == leg_transition);
      if (wanted) ReadTerminalLegRow(legs[(*count)++]);
    } while (*count < limit && command_.MoveNext() == oledb::S_OK);
  }
  command_.Close();

  // The look-ups below share the one command, so they follow the walk.
  TerminalRow procedure{};
  // If the procedure is not found, the record stays zero and the legs get an entry_kind of 0.
  FetchRecordById(5, procedure_id, nullptr, &procedure);
  for (int i = 0; i < *count; ++i) {
    tFMS_waypoint& leg = legs[i];
    if (leg.fix.lat != 0.0) {
      NavRecordSummary s{};
      if (leg.fix.rowId != 0) FetchRecordById(1, leg.fix.rowId, &s);
      // A fix with a position but a row ID of 0 has no waypoint record to name it and gets *FIX*.
      // If a record is looked up and not found, the summary is zero and the ident comes out empty.
      CopyText(leg.fix.ident, sizeof leg.fix.ident, leg.fix.rowId != 0 ? s.ident : kUnnamedFix);
      leg.fix.kind = 1;
      leg.fix.magVar = GetMagneticVariation(leg.fix.lat, leg.fix.lon, kLegVariationAltitude_ft);
    }
    if (leg.navaid.lat != 0.0) {
      NavRecordSummary s{};
      FetchRecordById(2, leg.navaid.rowId, &s);
      CopyText(leg.navaid.ident, sizeof leg.navaid.ident, s.ident);
      leg.navaid.kind = 2;
      leg.navaid.magVar = GetMagneticVariation(leg.navaid.lat, leg.navaid.lon, kLegVariationAltitude_ft);
      // Without a fix of its own the leg ends at the navaid.
      if (leg.fix.lat == 0.0) leg.fix = leg.navaid;
    }
    leg.entry_kind = procedure.procedure_kind;
    // Starts from zero for each leg, so a leg without a row in TerminalLegsEx gets a fly_over of 0
    // and not the value of the leg before.
    TerminalLegExRow extra{};
    FetchRecordById(20, leg.leg_row_id, nullptr, &extra);
    leg.fly_over = extra.column2;
  }
}
