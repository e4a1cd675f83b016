/*
 * Checks single-record queries: fetching a row by table index and ID, finding a pilot waypoint in
 * memory, and computing magnetic variation. FetchRecordById can fill two outputs, a summary with
 * one layout for every table and a record of one table's own type, and the tests pass either or
 * both. Buffers are first filled with 0x5A, so bytes left alone can be told from bytes zeroed. The
 * variation tests set the date in the shared states record and compare with the SimGear model
 * called directly.
 */
#include <gtest/gtest.h>

#include <simgear/magvar/coremag.hxx>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "tests/fms/navdata/NavDataTestBed.h"
#include "tests/support/GmtWriteInProgress.h"

namespace {

using namespace navdata_test;

// One ID serves every table, so the table index alone decides which row a fetch may return.
constexpr int kId = 7;

// One row of ID 7 in every table a fetch can read, beside rows of other IDs.
std::vector<NavDbTable> OneRowPerTable() {
  return {
      {"Waypoints", {{I(3), T("OTHER"), I(0), T("OTHER"), R(1.0), R(1.0)},
                     {I(kId), T("WPTAB"), I(0), T("WAYPOINT NAME LONG"), R(48.5), R(-11.5)}}},
      {"Navaids", {{I(kId), T("HMV"), I(4), T("HOMEFIELD VORTAC"), I(0x1141000), I(130), T("H"), R(48.1), R(11.1),
                    I(1710)}}},
      {"Airports", {{I(kId), T("HOMEFIELD"), T("XKHM"), T("XK"), R(48.0), R(11.0), I(1640)}}},
      {"Runways", {{I(kId), I(1), T("27LX"), R(270.0), I(6500), I(148), T("ASP"), R(48.01), R(11.02), I(1650)}}},
      {"Terminals", {{I(kId), I(1), I(3), T("XKHM"), T("RNAV27LONGNAME"), T("FULL"), T("27LX"), I(2)}}},
      {"Airways", {{I(kId), T("UL6070X")}}},
      {"TerminalLegsEx", {{I(kId), I(1), I(250)}}},
  };
}

NavRecordSummary Filled() {
  NavRecordSummary s;
  std::memset(&s, 0x5A, sizeof s);
  return s;
}

bool AllZero(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) {
    if (b[i] != 0) return false;
  }
  return true;
}

TEST_F(CNavDataSystemTest, FetchRecordByIdSummarisesTheRowOfEveryTable) {
  InstallTables(OneRowPerTable());
  RunPasses(1);
  struct Case {
    uint8_t table;
    const char* name;
    const char* ident;
    double lat_deg, lon_deg, frequency, elevation;
    uint16_t kind;
  };
  // Several texts are longer than their fields on purpose: the 18 characters of the waypoint name
  // are cut to 15, the procedure name to 11, its runway 27LX to 27L and the airway to 6. The
  // navaid frequency 0x1141000 is expected as 11410, its hexadecimal digits without the last two
  // zeros.
  const Case cases[] = {
      {1, "WAYPOINT NAME L", "WPTAB", 48.5, -11.5, 0, 0, 0},
      {2, "HOMEFIELD VORTA", "HMV", 48.1, 11.1, 11410, 1710, 0x0141},  // VOR-DME of class H
      {3, "HOMEFIELD", "XKHM", 48.0, 11.0, 0, 1640, 0},
      {4, "", "27LX", 48.01, 11.02, 0, 1650, 0},  // the designator as ident, no name
      {5, "RNAV27LONGN", "27L", 0, 0, 0, 0, 3},
      {12, "", "UL6070", 0, 0, 0, 0, 0},
      {20, "", "", 0, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "table " << int{c.table});
    NavRecordSummary s = Filled();
    system_->FetchRecordById(c.table, kId, &s);
    EXPECT_STREQ(s.name, c.name);
    EXPECT_STREQ(s.ident, c.ident);
    EXPECT_DOUBLE_EQ(+s.latitude, c.lat_deg * kDegToRad);
    EXPECT_DOUBLE_EQ(+s.longitude, c.lon_deg * kDegToRad);
    EXPECT_DOUBLE_EQ(+s.frequency, c.frequency);
    EXPECT_DOUBLE_EQ(+s.elevation_ft, c.elevation);
    EXPECT_EQ(+s.kind, c.kind);
    EXPECT_EQ(+s.table, c.table);
    EXPECT_EQ(+s.ID, kId);
    // Bytes after the terminators are zero too.
    EXPECT_TRUE(AllZero(s.name + std::strlen(s.name), sizeof s.name - std::strlen(s.name)));
    EXPECT_TRUE(AllZero(s.ident + std::strlen(s.ident), sizeof s.ident - std::strlen(s.ident)));
  }
}

// The record argument is filled only when its type belongs to the table asked for. The summary
// does not depend on it, and either may be left out.
TEST_F(CNavDataSystemTest, FetchRecordByIdCopiesTheRowOnlyIntoARecordOfItsTable) {
  InstallTables(OneRowPerTable());
  RunPasses(1);
  NavaidRow navaid;
  std::memset(&navaid, 0x5A, sizeof navaid);
  system_->FetchRecordById(2, kId, nullptr, &navaid);
  EXPECT_STREQ(navaid.name, "HOMEFIELD VORTA");
  EXPECT_EQ(+navaid.frequency, 11410);
  EXPECT_EQ(+navaid.ID, kId);

  // A waypoint record asked to take a navaid row stays as it was; the summary is still filled.
  WaypointRow waypoint;
  std::memset(&waypoint, 0x5A, sizeof waypoint);
  NavRecordSummary s = Filled();
  system_->FetchRecordById(2, kId, &s, &waypoint);
  EXPECT_TRUE(std::all_of(reinterpret_cast<unsigned char*>(&waypoint),
                          reinterpret_cast<unsigned char*>(&waypoint) + sizeof waypoint,
                          [](unsigned char b) { return b == 0x5A; }));
  EXPECT_STREQ(s.ident, "HMV");

  system_->FetchRecordById(1, kId, nullptr, &waypoint);
  EXPECT_STREQ(waypoint.ident, "WPTAB");
  TerminalRow terminal;
  system_->FetchRecordById(5, kId, nullptr, &terminal);
  EXPECT_STREQ(terminal.icao, "XKHM");
  EXPECT_STREQ(terminal.runway, "27L");
  EXPECT_EQ(+terminal.column8, 2);
  AirwayRow airway;
  system_->FetchRecordById(12, kId, nullptr, &airway);
  EXPECT_STREQ(airway.name, "UL6070");
  TerminalLegExRow ex;
  system_->FetchRecordById(20, kId, nullptr, &ex);
  EXPECT_EQ(+ex.column2, 1);
  EXPECT_EQ(+ex.ID, kId);
}

// The navaid buffer is shared by all the fetches and compared once at the end, so a write by any
// of them would show.
TEST_F(NavDataRowReaderTest, IndicesWithoutATableOrAboveTheRangeAndMissingIdsTouchNoRow) {
  InstallTables(OneRowPerTable());
  RunPasses(1);
  NavaidRow navaid;
  std::memset(&navaid, 0x5A, sizeof navaid);
  const NavaidRow before = navaid;

  // Index 7 names no table: zeroed summary, and the command keeps the rowset it had.
  ASSERT_TRUE(system_->Query("SELECT * FROM Waypoints"));
  for (uint8_t table : {0, 7, 11, 13, 19}) {
    NavRecordSummary s = Filled();
    system_->FetchRecordById(table, kId, &s, &navaid);
    EXPECT_TRUE(AllZero(&s, sizeof s)) << int{table};
  }
  // Waypoints has two rows. Moving on to the second succeeds only if none of the fetches replaced
  // or closed the open rowset.
  EXPECT_TRUE(system_->Next());

  // Above 20 the caller's summary stays exactly as it was.
  NavRecordSummary s = Filled();
  const NavRecordSummary filled = Filled();
  system_->FetchRecordById(21, kId, &s, &navaid);
  EXPECT_EQ(std::memcmp(&s, &filled, sizeof s), 0);

  // An ID without a row: zeroed summary, no table index or ID, buffer untouched.
  system_->FetchRecordById(2, 4711, &s, &navaid);
  // The bytes were still 0x5A after the refused index, so these zeros come from this call.
  EXPECT_TRUE(AllZero(&s, sizeof s));
  EXPECT_EQ(std::memcmp(&navaid, &before, sizeof navaid), 0);
}

// No database is installed, yet the pass runs and the fetch answers as for a missing ID: the
// summary is zeroed, not left with its old bytes.
TEST_F(CNavDataSystemTest, WithoutADatabaseAFetchFindsNoRow) {
  RunPasses(1);
  NavRecordSummary s = Filled();
  system_->FetchRecordById(2, kId, &s);
  EXPECT_TRUE(AllZero(&s, sizeof s));
}

TEST_F(CNavDataSystemTest, FindListEntryByIdReturnsTheFirstRecordWithTheId) {
  RunPasses(1);
  CNavDataSystem& n = *system_;
  // The list is set up after the pass, because the first pass frees the pilot waypoints of both
  // units.
  n.pilotWaypoints[0] = std::make_unique<PilotWaypointType[]>(3);
  n.pilotWaypointCount[0] = 3;
  n.pilotWaypoints[0][0].ID = 1000001;
  n.pilotWaypoints[0][1].ID = 1000002;
  n.pilotWaypoints[0][2].ID = 1000002;
  EXPECT_EQ(n.FindListEntryById(0, 1000002), &n.pilotWaypoints[0][1]);
  EXPECT_EQ(n.FindListEntryById(0, 1000003), nullptr);
  // Records past the count are not part of the list.
  n.pilotWaypointCount[0] = 1;
  EXPECT_EQ(n.FindListEntryById(0, 1000002), nullptr);
  EXPECT_EQ(n.FindListEntryById(1, 1000001), nullptr);  // the other unit's list is empty
  // Units are numbered 0 and 1; a number beyond them gives null.
  EXPECT_EQ(n.FindListEntryById(2, 1000001), nullptr);
}

// The expected value comes from the model itself, given the Julian day and the height in
// kilometres: 25000 ft is 25000 / 3280.8399, about 7.62 km. The heights include a negative one and
// 32767, the largest the 16-bit argument can hold.
TEST_F(CNavDataSystemTest, MagneticVariationIsTheModelsOnTheGmtDateWithTheAltitudeInKilometres) {
  struct Case {
    double lat_deg, lon_deg;
    int16_t alt_ft;
    double km;
  };
  // The states record holds the month as 1..12, as the model does: January
  // and December are the months a shifted count gets wrong at either end.
  struct Date {
    int year, month, day;
  };
  for (const Date& date : {Date{2026, 1, 15}, Date{2026, 12, 15}, Date{2025, 6, 30}}) {
    states_->time_GMT.year = static_cast<uint16_t>(date.year);
    states_->time_GMT.month = static_cast<uint8_t>(date.month);
    states_->time_GMT.day_of_the_month = static_cast<uint8_t>(date.day);
    const long julian = static_cast<long>(yymmdd_to_julian_days(date.year - 2000, date.month, date.day));
    for (const Case& c : {Case{48.0, 11.0, 0, 0.0}, Case{48.0, 11.0, -1000, -0.3048},
                          Case{-33.9, 151.2, 25000, 25000 / 3280.8399}, Case{64.1, -21.9, 32767, 32767 / 3280.8399}}) {
      double field[6];
      const double lat = c.lat_deg * kDegToRad, lon = c.lon_deg * kDegToRad;
      const double expected = calc_magvar(lat, lon, c.km, julian, field);
      // -1000 ft is -0.30480000000000002 km by division: the model's answer moves in the 13th digit.
      EXPECT_NEAR(system_->GetMagneticVariation(lat, lon, c.alt_ft), expected, 1e-11)
          << date.year << "-" << date.month << " " << c.lat_deg << " " << c.alt_ft;
    }
  }
  // East of the home field the variation is a few degrees east.
  const double home = system_->GetMagneticVariation(48.0 * kDegToRad, 11.0 * kDegToRad, 1640);
  EXPECT_GT(home, 0.0);
  EXPECT_LT(home, 10.0 * kDegToRad);
}

TEST_F(CNavDataSystemTest, MagneticVariationTakesTheDateWholeWhileAWriteOfItIsUnderWay) {
  const double lat = 48.0 * kDegToRad, lon = 11.0 * kDegToRad;
  auto on = [&](int year, int month, int day) {
    double field[6];
    return calc_magvar(lat, lon, 0.0, static_cast<long>(yymmdd_to_julian_days(year - 2000, month, day)), field);
  };
  // A read that mixed the two dates would see the new day with the old year and month, 2026-12-01.
  // Its variation has to differ from that of the 31st by more than 1e-9, well above the 1e-11
  // allowed below, or the test could not tell them apart.
  ASSERT_GT(std::fabs(on(2026, 12, 1) - on(2026, 12, 31)), 1e-9) << "the mixed date must show";
  WriteGmtTime(*states_, LastSecondOf2026());
  double seen = 0.0;
  // The variation is asked for while the new time is being written. Either whole date is a right
  // answer, the old one or the new one.
  ReadDuringGmtWrite(*states_, FirstSecondOf2027(), offsetof(StatesTimeType, month),
                     [&] { seen = system_->GetMagneticVariation(lat, lon, 0); });
  EXPECT_TRUE(std::fabs(seen - on(2026, 12, 31)) < 1e-11 || std::fabs(seen - on(2027, 1, 1)) < 1e-11)
      << seen << ", of 2026-12-01: " << on(2026, 12, 1);
}

}  // namespace
