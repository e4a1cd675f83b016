/*
 * Checks the search lists a navigation data system builds for its two units: facilities ranked by
 * distance, airways at a waypoint, and the waypoints along an airway. A test installs database
 * rows, runs one pass, calls a listing method, then reads the first searchCount entries of that
 * unit. The pass has to come before the listing, because the first one resets the search state.
 * Rows hold degrees while the methods work in radians. Further tests cover the making of results
 * from rows and the reading of leg columns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fms/navdata/NavDataTestBed.h"

namespace {

using namespace navdata_test;

std::vector<V> WaypointRowAt(int id, const char* ident, double lat, double lon) {
  return {I(id), T(ident), I(0), T("WAYPOINT"), R(lat), R(lon)};
}
// A navaid of the type column's kind: 1 VOR, 3 TACAN, 5 NDB, 7 NDB with DME, 9 DME.
std::vector<V> NavaidOfType(int id, int type, double lat, double lon) {
  return {I(id), T("NAV"), I(type), T("NAVAID"), I(0x1141000), I(130), T("H"), R(lat), R(lon), I(0)};
}
std::vector<V> AirportRowAt(int id, const char* icao, double lat, double lon) {
  return {I(id), T("AIRPORT"), T(icao), T("XK"), R(lat), R(lon), I(0)};
}
std::vector<V> Leg(int id, int airway, int from, int to) {
  return {I(id), I(airway), T("B"), I(from), I(to), I(0), I(0)};
}

std::vector<int> RowIds(const CNavDataSystem& nav, int unit = 0) {
  std::vector<int> ids;
  for (int i = 0; i < nav.searchCount[unit]; ++i) {
    const int id = nav.searchResults[unit][i].rowId;  // a packed field, copied out
    ids.push_back(id);
  }
  return ids;
}
std::vector<std::string> Idents(const CNavDataSystem& nav, int unit = 0) {
  std::vector<std::string> idents;
  for (int i = 0; i < nav.searchCount[unit]; ++i) idents.emplace_back(nav.searchResults[unit][i].ident);
  return idents;
}

// The search point, 48 north and 11 east. The facilities below lie on the same meridian, so their
// distance is the latitude difference alone: 48.1 is 0.1 degrees away.
constexpr double kLat = 48.0 * kDegToRad;
constexpr double kLon = 11.0 * kDegToRad;

using NavDataListsTest = CNavDataSystemTest;

// For kind 8 the offsets are 0.1 degrees for row 4, 0.2 for row 3, 0.4 for row 1 and 0.6 for row
// 5, so the IDs themselves show the sorting. Row 3 appears under kind 2 as well, because type 7
// counts as both NDB and DME.
TEST_F(NavDataListsTest, EachNearestListTakesItsKindsNearestFirst) {
  InstallTables({
      {"Airports", {AirportRowAt(1, "XKFA", 48.5, 11.0), AirportRowAt(2, "XKNE", 48.1, 11.0)}},
      {"Navaids",
       {NavaidOfType(1, 1, 48.4, 11.0), NavaidOfType(2, 5, 48.3, 11.0), NavaidOfType(3, 7, 48.2, 11.0),
        NavaidOfType(4, 9, 48.1, 11.0), NavaidOfType(5, 3, 48.6, 11.0)}},
      // The pilot waypoints of both units are listed with the others.
      {"Waypoints",
       {WaypointRowAt(7, "PLAIN", 48.3, 11.0), WaypointRowAt(1500000, "PLT1", 48.1, 11.0),
        WaypointRowAt(2000005, "PLT2", 48.2, 11.0)}},
  });
  RunPasses(1);
  struct Case {
    uint8_t kind;
    std::vector<int> ids;
    uint8_t result_kind;
    double nearest_deg;
    const char* note;
  };
  const Case cases[] = {
      {1, {2, 1}, 3, 0.1, "airports"},
      {2, {3, 2}, 2, 0.2, "NDBs, the one with DME too"},
      {4, {1500000, 2000005, 7}, 1, 0.1, "waypoints of both units"},
      {8, {4, 3, 1, 5}, 2, 0.1, "VOR, TACAN and DME stations, the NDB with DME too"},
  };
  for (const Case& c : cases) {
    system_->ListNearestFacilities(0, c.kind, kLat, kLon, -1);
    EXPECT_EQ(RowIds(*system_), c.ids) << c.note;
    EXPECT_EQ(system_->searchResults[0][0].kind, c.result_kind) << c.note;
    EXPECT_NEAR(system_->searchDistances[0][0], c.nearest_deg * kDegToRad, 1e-9) << c.note << ": the distance measure";
  }
  // Kind 3 would give airports and NDBs if the kind were a bit mask. The call before this loop
  // left four entries, so a count of 0 also shows that an unknown kind empties the list.
  for (uint8_t kind : {0, 3, 32, 255}) {
    system_->ListNearestFacilities(0, kind, kLat, kLon, 7);
    EXPECT_EQ(system_->searchCount[0], 0) << "kinds are compared whole: " << +kind;
  }
  system_->ListNearestFacilities(0, 16, kLat, kLon, -1);
  EXPECT_EQ(system_->searchCount[0], 0) << "airways at no waypoint";
  system_->ListNearestFacilities(1, 2, kLat, kLon, -1);
  EXPECT_EQ(RowIds(*system_, 1), (std::vector<int>{3, 2})) << "unit 1's own list";
  EXPECT_EQ(RowIds(*system_, 0), std::vector<int>{});
}

// Rows 1 to 254 lie 0.001 to 0.254 degrees north and fill the list. Row 255, a full degree off,
// finds no place; row 256 at 0.0005 degrees goes in front of row 1, and the last entry becomes
// 253.
TEST_F(NavDataListsTest, AFullNdbListKeepsThe254NearestAndANewOneGoesBeforeItsEquals) {
  std::vector<std::vector<V>> navaids;
  for (int id = 1; id <= 254; ++id) navaids.push_back(NavaidOfType(id, 5, 48.0 + id * 0.001, 11.0));
  navaids.push_back(NavaidOfType(255, 5, 49.0, 11.0));     // farther than all: stays out
  navaids.push_back(NavaidOfType(256, 5, 48.0005, 11.0));  // nearest: pushes 254 out
  InstallTables({{"Navaids", navaids}});
  RunPasses(1);
  system_->ListNearestFacilities(0, 2, kLat, kLon, -1);
  const std::vector<int> ids = RowIds(*system_);
  ASSERT_EQ(ids.size(), 254u);
  EXPECT_EQ(ids.front(), 256);
  EXPECT_EQ(ids[1], 1);
  EXPECT_EQ(ids.back(), 253);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 255), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 254), 0);

  NavSearchResult r{};
  r.kind = 2;
  r.lat = kLat;
  r.lon = kLon + 1e-6;  // the nearest of all
  r.rowId = 900;
  EXPECT_TRUE(system_->InsertByDistance(0, r, kLat, kLon)) << "a full list drops its farthest";
  r.lat = 60.0 * kDegToRad;
  r.rowId = 901;
  EXPECT_FALSE(system_->InsertByDistance(0, r, kLat, kLon)) << "too far for a full list";
  EXPECT_EQ(system_->searchCount[0], 254);
  const std::vector<int> after = RowIds(*system_);
  EXPECT_EQ(std::count(after.begin(), after.end(), 901), 0);

  // Ties: the new entry goes before those of its distance; 0.01 east ranks
  // with 0.01 north, whatever the latitude.
  system_->searchCount[0] = 0;
  NavSearchResult north = r, east = r;
  north.lat = kLat + 0.01;
  north.lon = kLon;
  north.rowId = 1;
  east.lat = kLat;
  east.lon = kLon + 0.01;
  east.rowId = 2;
  // The result tells whether an entry was dropped, not whether the new one was stored: it is false
  // here, where the list has room, just as it was for the far record refused above.
  EXPECT_FALSE(system_->InsertByDistance(0, north, kLat, kLon));
  EXPECT_FALSE(system_->InsertByDistance(0, east, kLat, kLon));
  EXPECT_EQ(RowIds(*system_), (std::vector<int>{2, 1}));
}

// Segments 1, 3, 4 and 5 touch waypoint 11 at one end or the other; segment 2 runs from 12 to 13
// and adds nothing. Airway 7 is met twice but listed once, and airway 9 is kept with an empty
// name.
TEST_F(NavDataListsTest, TheAirwaysAtAWaypointAreListedOnceWithSixCharacterNames) {
  InstallTables({
      {"Airways", {{I(7), T("UL6080")}, {I(8), T("B1")}}},
      // Airway 7 has a segment on each side of waypoint 11; airway 9 has no
      // Airways row.
      {"AirwayLegs", {Leg(1, 7, 10, 11), Leg(2, 8, 12, 13), Leg(3, 7, 11, 12), Leg(4, 9, 14, 11), Leg(5, 8, 11, 15)}},
  });
  RunPasses(1);
  system_->ListNearestFacilities(0, 16, kLat, kLon, 11);
  // In the order the database gives the segments, which its indexes decide.
  std::vector<std::string> listed;
  for (int i = 0; i < system_->searchCount[0]; ++i) {
    const NavSearchResult& a = system_->searchResults[0][i];
    EXPECT_EQ(a.kind, 12);
    listed.push_back(std::to_string(+a.rowId) + " " + a.ident);
  }
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"7 UL6080", "8 B1", "9 "}));

  AirwayRow row{};
  row.ID = 7;
  std::strcpy(row.name, "UL6080");
  NavSearchResult r{};
  CNavDataSystem::MakeSearchResult(r, row, 12);
  EXPECT_STREQ(r.ident, "UL608") << "a result made of the row keeps five";
  // The unary plus yields a temporary value: the macro takes its arguments by reference, which
  // must not bind to a packed field.
  EXPECT_EQ(+r.rowId, 7);
}

TEST_F(NavDataListsTest, MakeSearchResultFillsRunwaysProceduresLegsAndAirwaysByKind) {
  NavSearchResult r{};
  // Puts old values in the fields a conversion may leave alone, so that each kind shows what it
  // overwrites: a runway brings its own position and clears name and magVar, while a procedure or
  // leg keeps the old position.
  const auto reset = [&r] {
    r = NavSearchResult{};
    std::strcpy(r.name, "OLD");
    r.lat = 1.0;
    r.lon = 2.0;
    r.magVar = 0.5;
  };
  reset();
  RunwayRow runway{};
  std::strcpy(runway.designator, "27LX");
  runway.latitude = 0.8;
  runway.longitude = 0.2;
  runway.ID = 41;
  CNavDataSystem::MakeSearchResult(r, runway, 4);
  EXPECT_STREQ(r.ident, "27LX");
  EXPECT_STREQ(r.name, "");
  EXPECT_EQ(+r.lat, 0.8);
  EXPECT_EQ(+r.rowId, 41);
  EXPECT_EQ(+r.magVar, 0.0);

  reset();
  TerminalRow terminal{};
  std::strcpy(terminal.name, "ABCDEFGHIJK");
  terminal.ID = 42;
  CNavDataSystem::MakeSearchResult(r, terminal, 5);
  // Nine of the eleven letters are kept, while an airway's name is cut to five: the limit depends
  // on the kind of row.
  EXPECT_STREQ(r.ident, "ABCDEFGHI");
  EXPECT_EQ(+r.lat, 1.0) << "a procedure has no place: the record's stays";
  EXPECT_EQ(+r.rowId, 42);
  EXPECT_EQ(r.kind, 5);

  reset();
  tFMS_waypoint leg{};
  std::strcpy(leg.fix.ident, "FIXAB");
  leg.leg_row_id = 43;
  CNavDataSystem::MakeSearchResult(r, leg, 6);
  EXPECT_STREQ(r.ident, "FIXAB");
  EXPECT_EQ(+r.lon, 2.0);
  EXPECT_EQ(+r.rowId, 43);
  EXPECT_STREQ(r.name, "");
}

using NavDataLegRowTest = NavDataRowReaderTest;

// The text 'AB' is 41 00 42 00 in UTF-16, which as a little-endian integer is 0x00420041. The blob
// 01 02 fills the two low bytes and leaves the rest zero, giving 0x0201. 300 is 0x12C, so its
// first byte is 0x2C.
TEST_F(NavDataLegRowTest, AirwayLegColumnsReadByTheirTypes) {
  // Columns of other types than the shipped ones: a 16-bit airway, a text and
  // a byte string where the waypoint IDs go, an integer's first byte.
  const std::string sql =
      "CREATE TABLE OddLegs (ID INTEGER, AirwayID SMALLINT, Level TEXT, W1 TEXT, W2 BLOB, C6 INTEGER, C7 TINYINT);"
      "INSERT INTO OddLegs VALUES (5, -3, 'Bx', 'AB', x'0102', 300, NULL);"
      "INSERT INTO OddLegs VALUES (NULL, NULL, NULL, NULL, NULL, NULL, 7);";
  WriteNavDbFixture(DatabasePath(), {{"config", {{T("KVZNAV")}, {T("2412")}, {T("2412-01")}}}}, sql);
  RunPasses(1);
  NavDataProbe* probe = system_.get();
  // The query leaves its first row current, so the record can be read at once; Next is needed only
  // to reach the second.
  ASSERT_TRUE(probe->Query("SELECT * FROM OddLegs"));
  AirwayLegRecord leg;
  probe->ReadAirwayLegRow(leg);
  EXPECT_EQ(+leg.legId, 5);
  EXPECT_EQ(+leg.airwayId, -3);
  EXPECT_EQ(leg.textColumn3, 'B');
  EXPECT_EQ(+leg.waypoint1Id, 0x00420041) << "a text's UTF-16 bytes, four of them";
  EXPECT_EQ(+leg.waypoint2Id, 0x0201) << "a byte string's two bytes";
  EXPECT_EQ(leg.byteColumn6, 300 & 0xFF);
  EXPECT_EQ(leg.byteColumn7, 0);
  ASSERT_TRUE(probe->Next());
  // The same record is reused: a null has to write 0 over the values of the first row, such as the
  // leg ID 5.
  probe->ReadAirwayLegRow(leg);
  EXPECT_EQ(+leg.legId, 0) << "null columns read as 0";
  EXPECT_EQ(leg.textColumn3, '\0');
  EXPECT_EQ(+leg.waypoint1Id, 0);
  EXPECT_EQ(leg.byteColumn7, 7);
}

// Waypoints A..E (IDs 1..5) west to east.
std::vector<std::vector<V>> LineOfWaypoints() {
  const char* idents[] = {"AAAAA", "BBBBB", "CCCCC", "DDDDD", "EEEEE"};
  std::vector<std::vector<V>> rows;
  for (int i = 0; i < 5; ++i) rows.push_back(WaypointRowAt(i + 1, idents[i], 48.0, 10.0 + i * 0.5));
  return rows;
}

// Starting at waypoint 3, the middle of the line, forces growth towards both ends. In airway 2 the
// segment 3-4 leads to D, then 5-4, stored backwards, to E; 2-3 leads to B and 2-1 to A. Which end
// is listed first is left open.
TEST_F(NavDataListsTest, AnAirwayChainGrowsFromTheStartInBothDirections) {
  InstallTables({
      {"Waypoints", LineOfWaypoints()},
      // The same airway A-B-C-D-E three times: in order, shuffled with two
      // segments stored the other way round, and backwards.
      {"AirwayLegs",
       {Leg(1, 1, 1, 2), Leg(2, 1, 2, 3), Leg(3, 1, 3, 4), Leg(4, 1, 4, 5),  //
        Leg(5, 2, 3, 4), Leg(6, 2, 2, 1), Leg(7, 2, 5, 4), Leg(8, 2, 2, 3),  //
        Leg(9, 3, 5, 4), Leg(10, 3, 4, 3), Leg(11, 3, 3, 2), Leg(12, 3, 2, 1)}},
  });
  RunPasses(1);
  const std::vector<std::string> forwards{"AAAAA", "BBBBB", "CCCCC", "DDDDD", "EEEEE"};
  const std::vector<std::string> backwards(forwards.rbegin(), forwards.rend());
  for (int airway : {1, 2, 3}) {
    system_->ListAirwayWaypoints(0, airway, 3);
    const std::vector<std::string> idents = Idents(*system_);
    EXPECT_TRUE(idents == forwards || idents == backwards) << "airway " << airway;
    EXPECT_EQ(system_->searchResults[0][0].kind, 1);
  }
  system_->ListAirwayWaypoints(0, 1, 1);
  EXPECT_EQ(Idents(*system_).size(), 5u) << "from an end";
  // Five entries are left from the call above, so a start that no segment touches must still clear
  // the list.
  system_->ListAirwayWaypoints(0, 1, 99);
  EXPECT_EQ(system_->searchCount[0], 0) << "no segment at the start";
  system_->ListAirwayWaypoints(0, 42, 3);
  EXPECT_EQ(system_->searchCount[0], 0) << "no such airway";

  AirwayLegRecord ba{};
  ba.waypoint1Id = 2;
  ba.waypoint2Id = 1;
  const CNavDataSystem::AirwayLink chain[] = {{1, 2}, {2, 3}};
  EXPECT_TRUE(CNavDataSystem::IsLegInAirwayChain(ba, chain, 2)) << "either direction";
  ba.waypoint2Id = 3;
  ba.waypoint1Id = 1;
  // Both waypoints are in the chain, but no link joins 1 directly to 3, so the segment is not part
  // of it.
  EXPECT_FALSE(CNavDataSystem::IsLegInAirwayChain(ba, chain, 2));
}

// No waypoint rows are installed, so the list is built even for IDs without a row. The 300
// segments would reach waypoint 301; the chain ends with the link from 254 to 255.
TEST_F(NavDataListsTest, AnAirwayChainIsBoundedInSegmentsReadAndLinksBuilt) {
  std::vector<std::vector<V>> legs;
  // Airway 1: 300 segments in a line from waypoint 1: the list stops at 255
  // waypoints (254 links).
  for (int k = 0; k < 300; ++k) legs.push_back(Leg(k + 1, 1, k + 1, k + 2));
  // Airway 2: 4,096 segments elsewhere, then the one at waypoint 1: it is
  // past what is read.
  int id = 1000;
  for (int k = 0; k < CNavDataSystem::kAirwaySegmentsMax; ++k) legs.push_back(Leg(++id, 2, 5000 + k, 5001 + k));
  legs.push_back(Leg(++id, 2, 1, 2));
  InstallTables({{"AirwayLegs", legs}});
  RunPasses(1);
  system_->ListAirwayWaypoints(0, 1, 1);
  const std::vector<int> ids = RowIds(*system_);
  ASSERT_EQ(ids.size(), 255u);
  EXPECT_EQ(ids.front(), 1);
  EXPECT_EQ(ids.back(), 255);
  // The reading limit applies before the start is looked for: segment 4,097 is the one that
  // touches waypoint 1, so the result is empty rather than short.
  system_->ListAirwayWaypoints(0, 2, 1);
  EXPECT_EQ(system_->searchCount[0], 0);
}

}  // namespace
