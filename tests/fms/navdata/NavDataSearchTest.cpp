/*
 * Searches the navigation database by ident and checks which rows come back and in what order.
 * Each test writes its tables into a database file, runs one pass of the system, then searches
 * from a position and reads the count, results and distances held for that unit. The tables hold
 * degrees while the search takes and returns radians, so positions are multiplied by kDegToRad on
 * the way in. The tables are installed before the pass, and the pass runs before the first search.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/fms/navdata/NavDataTestBed.h"

namespace {

using namespace navdata_test;

std::vector<V> Waypoint(int id, const char* ident, double lat, double lon, const char* name = "WAYPOINT") {
  return {I(id), T(ident), I(0), T(name), R(lat), R(lon)};
}
std::vector<V> NavaidAt(int id, const char* ident, double lat, double lon) {
  return {I(id), T(ident), I(1), T("A VOR WITH A LONG NAME"), I(0x1141000), I(130), T("H"), R(lat), R(lon), I(1710)};
}
std::vector<V> AirportAt(int id, const char* icao, double lat, double lon) {
  return {I(id), T("HOMEFIELD"), T(icao), T("XK"), R(lat), R(lon), I(1640)};
}

std::vector<int> RowIds(const CNavDataSystem& nav, int unit) {
  std::vector<int> ids;
  for (int i = 0; i < nav.searchCount[unit]; ++i) {
    // push_back takes its argument by reference, and a reference cannot bind to a packed field.
    const int id = nav.searchResults[unit][i].rowId;  // a packed field, copied out
    ids.push_back(id);
  }
  return ids;
}

using NavDataSearchTest = CNavDataSystemTest;

TEST_F(NavDataSearchTest, EachUnitFindsTheCommonRowsAndItsOwnPilotWaypoints) {
  // The IDs probe the ranges: 999999 lies below both pilot ranges and is found by either unit,
  // 1500000 only by unit 0 and 2000005 only by unit 1. Row 5 shares the first row's position but
  // not its ident.
  InstallTables({{"Waypoints",
                  {Waypoint(999999, "PLT", 48.0, 11.0), Waypoint(1500000, "PLT", 48.1, 11.0),
                   Waypoint(2000005, "PLT", 48.2, 11.0), Waypoint(5, "OTHER", 48.0, 11.0)}}});
  RunPasses(1);
  const double lat = 48.0 * kDegToRad, lon = 11.0 * kDegToRad;
  system_->SearchByIdent(0, "PLT", lat, lon);
  EXPECT_EQ(RowIds(*system_, 0), (std::vector<int>{999999, 1500000}));
  system_->SearchByIdent(1, "PLT", lat, lon);
  EXPECT_EQ(RowIds(*system_, 1), (std::vector<int>{999999, 2000005}));
  EXPECT_STREQ(system_->searchIdent[1], "PLT");

  const NavSearchResult& r = system_->searchResults[0][0];
  EXPECT_EQ(r.kind, 1);
  EXPECT_STREQ(r.ident, "PLT");
  EXPECT_STREQ(r.name, "WAYPOINT");
  // The unary plus makes a temporary, because the macro takes its arguments by reference and the
  // field is packed.
  EXPECT_NEAR(+r.lat, lat, 1e-12);
  EXPECT_EQ(+r.magVar, 0.0);

  // A null ident empties the list and keeps the last search text.
  system_->SearchByIdent(0, nullptr, lat, lon);
  EXPECT_EQ(system_->searchCount[0], 0);
  EXPECT_STREQ(system_->searchIdent[0], "PLT");
  system_->SearchByIdent(2, "PLT", lat, lon);  // no such unit: nothing happens
  // Unit 1 still holds the two rows of its own search.
  EXPECT_EQ(system_->searchCount[1], 2);
}

TEST_F(NavDataSearchTest, FacilitiesAtOnePlaceListAirportNavaidWaypointThenTheFartherOnes) {
  InstallTables({
      {"Waypoints", {Waypoint(1, "XKHM", 48.0, 11.0), Waypoint(2, "XKHM", 49.0, 11.0)}},
      {"Navaids", {NavaidAt(3, "XKHM", 48.0, 11.0), NavaidAt(4, "XKHM", 47.5, 11.0)}},
      {"Airports", {AirportAt(5, "XKHM", 48.0, 11.0)}},
  });
  RunPasses(1);
  system_->SearchByIdent(0, "XKHM", 48.0 * kDegToRad, 11.0 * kDegToRad);
  // Rows 5, 3 and 1 tie at distance zero, so their kind decides the order. Row 4 is 0.5 degrees
  // away and row 2 a full degree, so there the distance decides, although 4 is a navaid and 2 a
  // waypoint.
  EXPECT_EQ(RowIds(*system_, 0), (std::vector<int>{5, 3, 1, 4, 2}));
  EXPECT_EQ(system_->searchResults[0][0].kind, 3);
  EXPECT_STREQ(system_->searchResults[0][1].name, "A VOR WITH ") << "names keep 11 characters";
}

TEST_F(NavDataSearchTest, AnIdentOfManyRowsKeepsTheFirst255InOrderOfDistance) {
  std::vector<std::vector<V>> rows;
  // Rows 1..300, each farther north than the one before, but the last 45
  // the nearest of all: they come after the list is full and stay out.
  for (int id = 1; id <= 300; ++id) {
    // Seen from latitude 0, rows 1 to 255 lie 10.01 to 12.55 degrees away and rows 256 to 300 only
    // 9.
    const double lat = id <= 255 ? 10.0 + id * 0.01 : 9.0;
    rows.push_back(Waypoint(id, "MANY", lat, 20.0));
  }
  // Navaids and an airport of the ident after them find no room either. A
  // second ident of 250 waypoints leaves room for five more rows.
  std::vector<std::vector<V>> navaids;
  for (int id = 301; id <= 310; ++id) navaids.push_back(NavaidAt(id, "MANY", 9.0, 20.0));
  for (int id = 1; id <= 250; ++id) rows.push_back(Waypoint(500 + id, "SOME", 10.0 + id * 0.01, 20.0));
  for (int id = 801; id <= 810; ++id) navaids.push_back(NavaidAt(id, "SOME", 9.0, 20.0));
  InstallTables({{"Waypoints", rows},
                 {"Navaids", navaids},
                 {"Airports", {AirportAt(400, "MANY", 9.0, 20.0), AirportAt(900, "SOME", 9.0, 20.0)}}});
  RunPasses(1);
  // The counter keeps running, so each search is measured as a difference.
  uint64_t fetched_before = oledb::FetchedRowCount();
  system_->SearchByIdent(0, "MANY", 0.0, 20.0 * kDegToRad);
  ASSERT_EQ(system_->searchCount[0], 255);
  EXPECT_EQ(oledb::FetchedRowCount() - fetched_before, 255u) << "the rows past the list are never read";
  for (int i = 0; i < 254; ++i) {
    ASSERT_LE(system_->searchDistances[0][i], system_->searchDistances[0][i + 1]) << i;
  }
  for (int i = 0; i < 255; ++i) EXPECT_LE(+system_->searchResults[0][i].rowId, 255) << i;

  fetched_before = oledb::FetchedRowCount();
  system_->SearchByIdent(1, "SOME", 0.0, 20.0 * kDegToRad);
  ASSERT_EQ(system_->searchCount[1], 255);
  EXPECT_EQ(oledb::FetchedRowCount() - fetched_before, 255u);
  const std::vector<int> ids = RowIds(*system_, 1);
  // The filter would count airport 900 too; the next check rules it out, so the five are navaids:
  // 250 + 5 = 255.
  EXPECT_EQ(std::count_if(ids.begin(), ids.end(), [](int id) { return id > 800; }), 5) << "the first five navaids";
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 900), 0);
}

TEST_F(NavDataSearchTest, TheDistanceMeasureAddsTheLatitudeAndLongitudeDifferences) {
  InstallTables({{"Waypoints", {Waypoint(1, "EQ", 10.5, 10.0), Waypoint(2, "EQ", 10.0, 10.5),
                                Waypoint(3, "EQ", 10.3, 10.3)}}});
  RunPasses(1);
  // The sums are 0.5, 0.5 and 0.6 degrees. A straight-line measure would give row 3 about 0.42 and
  // put it first.
  system_->SearchByIdent(0, "EQ", 10.0 * kDegToRad, 10.0 * kDegToRad);
  // 0.5 degrees north and 0.5 east rank equal (no cosine of the latitude) and
  // keep their order; 0.3 + 0.3 is farther.
  EXPECT_EQ(RowIds(*system_, 0), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(system_->searchDistances[0][0], system_->searchDistances[0][1]);
}

}  // namespace
