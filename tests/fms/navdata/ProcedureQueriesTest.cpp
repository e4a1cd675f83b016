/*
 * Checks the queries that list an airport's runways, procedures and transitions, read the legs of
 * a procedure, and fetch single airport and ILS records. The list queries share one result list
 * per unit with the ident search and replace what it held, whereas legs and records go into
 * storage of the caller. Procedure kinds are 1 for arrivals, 2 for SIDs and 3 for approaches, and
 * legs belong to a procedure through its row ID. Each test installs its tables and runs one pass
 * before it queries.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/fms/navdata/NavDataTestBed.h"

namespace {

using namespace navdata_test;

// Unlike T, accepts a null pointer and makes a NULL cell of it, so a row can have no runway or no
// transition.
V Text(const char* s) { return s ? T(s) : Null(); }

std::vector<V> Terminal(int id, int proc, const char* icao, const char* name, const char* rwy, int rwy_id = 0) {
  return {I(id), I(1), I(proc), T(icao), T(name), T("FULL NAME"), Text(rwy), I(rwy_id)};
}

// A "TerminalLegs" row: fix by waypoint ID and position, navaid likewise (0 none).
std::vector<V> Leg(int id, int terminal, const char* transition, const char* code = "TF", int fix_id = 0,
                   double fix_lat = 0.0, double fix_lon = 0.0, int nav_id = 0, double nav_lat = 0.0,
                   double nav_lon = 0.0, const char* altitude = "5000A") {
  // Zero stands for no position and is stored as NULL, so a test cannot place a fix at exactly 0
  // degrees with this builder.
  auto angle = [](double deg) { return deg == 0.0 ? Null() : R(deg); };
  return {I(id),       I(terminal),      I(1),           Text(transition), T(code),    I(fix_id),   angle(fix_lat),
          angle(fix_lon), Null(),        I(nav_id),      angle(nav_lat), angle(nav_lon), R(0.0), R(0.0),
          R(0.0),      R(0.0),           T(altitude),    T("FIXID"),     Null(),       Null(),      Null()};
}

std::vector<std::string> Idents(const CNavDataSystem& nav, int unit = 0) {
  std::vector<std::string> out;
  for (int i = 0; i < nav.searchCount[unit]; ++i) out.emplace_back(nav.searchResults[unit][i].ident);
  return out;
}

using Strings = std::vector<std::string>;

class ProcedureQueriesTest : public CNavDataSystemTest {
 protected:
  void Open(std::vector<NavDbTable> tables) {
    InstallTables(std::move(tables));
    RunPasses(1);
  }
};

TEST_F(ProcedureQueriesTest, RunwaysOfAKnownAirportAndNoneOfAnUnknownOrQuotedCode) {
  Open({{"Airports", {Airport(3), {I(4), T("OTHER"), T("XKBB"), T("XK"), R(49.0), R(12.0), I(900)}}},
        {"Runways", {Runway(10, 3, "09"), Runway(11, 3, "27"), Runway(12, 4, "18")}}});
  system_->QueryAirportRunways(0, "XKAA");
  EXPECT_EQ(Idents(*system_), (Strings{"09", "27"}));
  // The whole result is copied; the fields of the packed record are then read through unary plus
  // where a macro would bind a reference.
  const NavSearchResult r = system_->searchResults[0][1];
  EXPECT_EQ(r.kind, 4);
  EXPECT_EQ(+r.rowId, 11);
  EXPECT_DOUBLE_EQ(+r.lat, 48.0 * kDegToRad);

  // The second code would match every airport if it were pasted into the SQL text unchecked. The
  // count is set to 9 first, so a zero proves that the call cleared the list and did not merely
  // leave it empty.
  for (const char* code : {"XKZZ", "XKAA' OR '1'='1", "", "----"}) {
    system_->searchCount[0] = 9;
    system_->QueryAirportRunways(0, code);
    EXPECT_EQ(system_->searchCount[0], 0) << code;
  }
  system_->QueryAirportRunways(0, nullptr);
  EXPECT_EQ(system_->searchCount[0], 0);
  system_->QueryAirportRunways(2, "XKAA");  // no such unit
  EXPECT_EQ(system_->searchCount[1], 0);
}

TEST_F(ProcedureQueriesTest, ASidIsOfferedForItsRunwayOrForNoneWithLegsOfTheRunway) {
  // For runway 27L, SID 1 names it, while 2 and 3 name none but have a leg for it, written once as
  // "RW27L" and once as "27L". SID 4 has only legs for RW09, for ALL and without a transition, so
  // it is left out; 5 names another runway and 9 another airport.
  Open({{"Terminals",
         {Terminal(1, 2, "XKAA", "OWN27L", "27L"), Terminal(2, 2, "XKAA", "NONE1", nullptr),
          Terminal(3, 2, "XKAA", "NONE2", ""), Terminal(4, 2, "XKAA", "NONE3", nullptr),
          Terminal(5, 2, "XKAA", "OWN09", "09"), Terminal(6, 1, "XKAA", "STAR1", nullptr),
          Terminal(7, 3, "XKAA", "I27L", "27L"), Terminal(8, 3, "XKAA", "I09", "09"),
          Terminal(9, 2, "XKBB", "ELSEWH", "27L")}},
        {"TerminalLegs",
         {Leg(1, 2, "RW27L"), Leg(2, 3, "27L"), Leg(3, 4, "RW09"), Leg(4, 4, "ALL"), Leg(5, 4, nullptr)}}});
  system_->QueryProcedures(0, "XKAA", "27L", 2);
  EXPECT_EQ(Idents(*system_), (Strings{"OWN27L", "NONE1", "NONE2"}));
  EXPECT_EQ(system_->procedureCount, 3);
  const NavSearchResult own = system_->searchResults[0][0], none = system_->searchResults[0][1];
  EXPECT_EQ(own.kind, 5);
  EXPECT_EQ(+own.rowId, 1);
  // Marks whether the procedure itself names a runway; the second result was found through its
  // legs.
  EXPECT_EQ(own.reserved, 1);  // names the runway
  EXPECT_EQ(none.reserved, 0);

  // Without a runway every SID of the airport; arrivals and approaches need no legs.
  system_->QueryProcedures(0, "XKAA", "---", 2);
  EXPECT_EQ(Idents(*system_), (Strings{"OWN27L", "NONE1", "NONE2", "NONE3", "OWN09"}));
  // STAR1 names no runway and has no legs at all, yet it is offered for 27L; the test on legs
  // applies to SIDs.
  system_->QueryProcedures(0, "XKAA", "27L", 1);
  EXPECT_EQ(Idents(*system_), (Strings{"STAR1"}));
  // The approach to 09 stays out, since it names another runway.
  system_->QueryProcedures(0, "XKAA", "27L", 3);
  EXPECT_EQ(Idents(*system_), (Strings{"I27L"}));
  system_->QueryProcedures(0, "XKAA'--", "27L", 2);
  EXPECT_EQ(system_->searchCount[0], 0);
}

TEST_F(ProcedureQueriesTest, TheWorkingListHolds1020ProceduresAndTheListTheFirst255) {
  NavDbTable terminals{"Terminals", {}};
  for (int i = 1; i <= 1100; ++i) terminals.rows.push_back(Terminal(i, 1, "XKAA", ("S" + std::to_string(i)).c_str(), nullptr));
  Open({terminals});
  system_->QueryProcedures(1, "XKAA", nullptr, 1);
  // Of 1100 matching rows 1020 are kept, and the first 255 of those are copied to the result list.
  // Index 254 is therefore S255.
  EXPECT_EQ(system_->procedureCount, 1020);
  EXPECT_EQ(system_->searchCount[1], 255);
  EXPECT_STREQ(system_->searchResults[1][254].ident, "S255");
}

TEST_F(ProcedureQueriesTest, TransitionsAreTheRunwaysOwnElseEveryNameButAllInFirstOrder) {
  Open({{"TerminalLegs",
         {Leg(1, 7, "RW27L"), Leg(2, 7, "ALL"), Leg(3, 7, "RW27L"), Leg(4, 7, "KOVAL"), Leg(5, 8, "TEBLO"),
          Leg(6, 8, nullptr), Leg(7, 8, "MIRSA"), Leg(8, 8, "TEBLO"), Leg(9, 8, "ALL"), Leg(10, 8, "RW09")}}});
  system_->QueryTransitions(0, 7, "27L");
  // The transition occurs in legs 1 and 3 but is listed once; KOVAL is dropped because the runway
  // has a transition of its own.
  EXPECT_EQ(Idents(*system_), (Strings{"RW27L"}));
  EXPECT_EQ(system_->searchResults[0][0].kind, 6);
  EXPECT_EQ(+system_->searchResults[0][0].rowId, 1);  // the first leg of the transition
  system_->QueryTransitions(0, 7, nullptr);
  EXPECT_EQ(Idents(*system_), (Strings{"RW27L", "KOVAL"}));
  // A runway the procedure has no transition for lists them all.
  system_->QueryTransitions(0, 8, "27L");
  // TEBLO occurs in legs 5 and 8 and keeps its first place. Leg 6 has no transition and leg 9 has
  // ALL, so neither adds a name.
  EXPECT_EQ(Idents(*system_), (Strings{"TEBLO", "MIRSA", "RW09"}));
  EXPECT_EQ(+system_->searchResults[0][0].rowId, 5);
  system_->QueryTransitions(0, 99, nullptr);
  EXPECT_EQ(system_->searchCount[0], 0);
}

TEST_F(ProcedureQueriesTest, LegsAreTheCommonOnesWithTheTransitionsAndTheRunwaysOwn) {
  Open({{"Terminals", {Terminal(7, 3, "XKAA", "I27L", "27L")}},
        {"TerminalLegs",
         {Leg(1, 7, "KOVAL"), Leg(2, 7, "MIRSA"), Leg(3, 7, "RW27L"), Leg(4, 7, nullptr), Leg(5, 7, "ALL"),
          Leg(6, 8, nullptr)}}});
  struct Case {
    const char *transition, *runway;
    std::vector<int> rows;
  };
  // Legs 4 and 5 are common to every choice. For KOVAL with 27L, leg 1 comes from the transition
  // and leg 3 from the runway, which gives 1, 3, 4, 5 in row order; leg 2 belongs to MIRSA and leg
  // 6 to another procedure.
  const Case cases[] = {
      {"-----", "---", {4, 5}},
      {"-----", "27L", {3, 4, 5}},
      {"KOVAL", "---", {1, 4, 5}},
      {"KOVAL", "27L", {1, 3, 4, 5}},
      {"", nullptr, {4, 5}},
  };
  for (const Case& c : cases) {
    std::vector<tFMS_waypoint> legs(64);
    // A count no query can produce, so a call that never writes it is noticed.
    int count = -5;
    system_->ReadProcedureLegs(0, &count, 64, legs.data(), 7, c.transition, c.runway);
    std::vector<int> rows;
    for (int i = 0; i < count; ++i) rows.push_back(+legs[static_cast<size_t>(i)].leg_row_id);
    EXPECT_EQ(rows, c.rows) << c.transition << " " << (c.runway ? c.runway : "null");
    // Each leg carries the kind of its procedure, here the 3 given to Terminal().
    for (int i = 0; i < count; ++i) EXPECT_EQ(legs[static_cast<size_t>(i)].entry_kind, 3);
  }
  // Without a legs array or a transition nothing is read.
  int count = -5;
  system_->ReadProcedureLegs(0, &count, 64, nullptr, 7, "-", "-");
  std::vector<tFMS_waypoint> legs(4);
  system_->ReadProcedureLegs(0, &count, 4, legs.data(), 7, nullptr, "-");
  // Both calls return before they touch the count, unlike a query that finds nothing, which sets
  // it to 0.
  EXPECT_EQ(count, -5);
}

TEST_F(ProcedureQueriesTest, SeventyLegRowsGiveSixtyThreeLegs) {
  NavDbTable rows{"TerminalLegs", {}};
  for (int i = 1; i <= 70; ++i) rows.rows.push_back(Leg(i, 7, nullptr));
  Open({rows});
  std::vector<tFMS_waypoint> legs(64);
  int count = 0;
  system_->ReadProcedureLegs(0, &count, 64, legs.data(), 7, "-", "-");
  // The reader stops one short of the capacity: with room for 64 it fills indexes 0 to 62.
  EXPECT_EQ(count, 63);
  EXPECT_EQ(+legs[62].leg_row_id, 63);
  EXPECT_EQ(+legs[63].leg_row_id, 0);  // the last place stays untouched
}

TEST_F(ProcedureQueriesTest, LegFixesTakeTheirIdentsAndAnUnnamedOrMissingFixIsMarked) {
  // The four legs cover the cases in turn: a fix and a navaid by ID, a fix with a position but no
  // ID, a navaid alone, and neither. The "TerminalLegsEx" rows are matched by leg ID and carry the
  // fly-over mark, 1 for leg 2 and 0 for leg 3.
  Open({{"Terminals", {Terminal(7, 1, "XKAA", "STAR1", nullptr)}},
        {"Waypoints", {{I(55), T("KOVAL"), I(0), T("KOVAL"), R(48.2), R(10.5)}}},
        {"Navaids", {Navaid(66, I(4), I(0x1152000), T("H"), R(48.05), R(11.1))}},
        {"TerminalLegs",
         {Leg(1, 7, nullptr, "IF", 55, 48.2, 10.5, 66, 48.05, 11.1), Leg(2, 7, nullptr, "TF", 0, 48.3, 10.6),
          Leg(3, 7, nullptr, "DF", 0, 0.0, 0.0, 66, 48.05, 11.1), Leg(4, 7, nullptr, "CA")}},
        {"TerminalLegsEx", {{I(2), I(1), I(0)}, {I(3), I(0), I(0)}}}});
  std::vector<tFMS_waypoint> legs(64);
  int count = 0;
  system_->ReadProcedureLegs(0, &count, 64, legs.data(), 7, "-", "-");
  ASSERT_EQ(count, 4);
  EXPECT_STREQ(legs[0].fix.ident, "KOVAL");
  EXPECT_EQ(legs[0].fix.kind, 1);
  // Leg fixes get a magnetic variation, whereas waypoints found by the ident search carry exactly
  // 0.
  EXPECT_NE(+legs[0].fix.magVar, 0.0);
  EXPECT_STREQ(legs[0].navaid.ident, "ABC");
  EXPECT_EQ(legs[0].navaid.kind, 2);
  // The position is known but no waypoint ID names it, so a marker text takes the place of the
  // ident.
  EXPECT_STREQ(legs[1].fix.ident, "*FIX*");
  EXPECT_EQ(legs[1].fly_over, 1);
  // Without a fix of its own the leg ends at the navaid.
  EXPECT_STREQ(legs[2].fix.ident, "ABC");
  EXPECT_EQ(legs[2].fix.kind, 2);
  EXPECT_DOUBLE_EQ(+legs[2].fix.lat, 48.05 * kDegToRad);
  EXPECT_EQ(legs[2].fly_over, 0);
  // With neither fix nor navaid the record stays empty: kind 0 and no ident.
  EXPECT_EQ(legs[3].fix.kind, 0);
  EXPECT_EQ(legs[3].fix.ident[0], '\0');
  for (int i = 0; i < count; ++i) EXPECT_EQ(legs[static_cast<size_t>(i)].entry_kind, 1) << i;
}

TEST_F(ProcedureQueriesTest, AirportAndIlsRecordsAreTheFirstRowsOrZero) {
  Open({{"Airports", {Airport(3)}}, {"Runways", {Runway(10, 3)}}, {"ILSes", {Ils(1, 10), Ils(2, 10, R(2.5))}}});
  AirportRow a;
  system_->GetAirportRecord(a, "XKAA");
  EXPECT_EQ(+a.ID, 3);
  EXPECT_EQ(+a.elevation_ft, 1640);
  IlsRow ils;
  system_->GetIlsRecord(ils, 10);
  EXPECT_STREQ(ils.ident, "IXHM");
  // Two ILS rows belong to runway 10 and the first wins: 3.0 degrees is stored as 300, where the
  // second row would give 250. The frequency cell 0x1103000 comes out as 11030.
  EXPECT_EQ(+ils.glideslope, 300);
  EXPECT_EQ(+ils.frequency, 11030);

  // The same records are used again with their old contents, so a lookup that finds nothing must
  // overwrite them with zeros.
  system_->GetAirportRecord(a, "XKZZ");
  system_->GetIlsRecord(ils, 11);
  AirportRow zero_airport{};
  IlsRow zero_ils{};
  EXPECT_EQ(std::memcmp(&a, &zero_airport, sizeof a), 0);
  EXPECT_EQ(std::memcmp(&ils, &zero_ils, sizeof ils), 0);
}

TEST_F(ProcedureQueriesTest, ADatabaseWithoutTheTablesGivesEmptyListsAndZeroRecords) {
  // Only the "config" table exists, so the queries below fail for want of their tables and not for
  // want of rows.
  WriteNavDbFixture(DatabasePath(), {{"config", {{T("KVZNAV")}, {T("2412")}}}}, "CREATE TABLE config (val TEXT);",
                    false);
  RunPasses(1);
  // A nonzero count before each call shows that a failed query still empties the list.
  system_->searchCount[0] = 7;
  system_->QueryAirportRunways(0, "XKHM");
  EXPECT_EQ(system_->searchCount[0], 0);
  system_->searchCount[0] = 7;
  system_->QueryProcedures(0, "XKHM", "27", 2);
  EXPECT_EQ(system_->searchCount[0], 0);
  system_->searchCount[0] = 7;
  system_->QueryTransitions(0, 1, "27");
  EXPECT_EQ(system_->searchCount[0], 0);
  std::vector<tFMS_waypoint> legs(8);
  int count = 3;
  system_->ReadProcedureLegs(0, &count, 8, legs.data(), 1, "-", "27");
  // All arguments are valid here, so the count is set to 0 even though the query cannot run.
  EXPECT_EQ(count, 0);
  AirportRow a;
  // The fill pattern makes sure that the zeros checked below come from the call.
  std::memset(&a, 0x5A, sizeof a);
  system_->GetAirportRecord(a, "XKHM");
  EXPECT_EQ(+a.ID, 0);
  EXPECT_EQ(+a.latitude, 0.0);
}

}  // namespace
