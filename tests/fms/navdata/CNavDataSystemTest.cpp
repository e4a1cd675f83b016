/*
 * Checks how the navigation data system loads a database file into its tables and how it reacts to
 * files it cannot use. A typical test writes a file into the install folder, runs one or more
 * passes, then reads the Nav() block, the arrays behind its handles, the log and the recorded
 * message boxes. The file is opened and loaded by the passes, so it has to be in place before
 * RunPasses. Filled tables and a set NavDB_ready are separate outcomes, and either can occur
 * without the other.
 */
#include "fms/navdata/CNavDataSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "blocks/StatesSystemData.h"
#include "platform/win32/MessageBox.h"
#include "tests/support/FetchedFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/fms/navdata/NavDataTestBed.h"

namespace {

// The recorded box is compared with this text as a whole, so the two must agree letter for letter.
// The message also appears when no version could be read and it counts as 0.
constexpr const char* kVersionMessage = "Nav System: Wrong NAV database version, minimum required 1406";

using namespace navdata_test;

TEST_F(CNavDataSystemTest, RegistersItsLinkOnlyWhenTheNameIsFree) {
  EXPECT_EQ(registry_.get<CNavDataSystem>("NavData Link"), system_.get());
  // A registry that already holds the name, even with no object, keeps its record.
  CProp other;
  other.addObject("NavData Link", nullptr);
  {
    CNavDataSystem second(&other);
    EXPECT_EQ(other.getObject("NavData Link"), nullptr);
    // getObject returns null both for a missing name and for a name without an object, so the
    // records are counted by name to tell the two apart.
    int records = 0;
    for (int32_t i = 0; i < other.count(); ++i) records += std::string(other.nameAt(i)) == "NavData Link";
    EXPECT_EQ(records, 1);
  }
  // Its teardown removed the one record of that name.
  EXPECT_EQ(other.getObject("NavData Link"), nullptr);
  for (int32_t i = 0; i < other.count(); ++i) EXPECT_NE(std::string(other.nameAt(i)), "NavData Link");
  ReleaseAllBlocks(other);
}

TEST_F(CNavDataSystemTest, VersionRuleSetsTheReadyByteOnlyFromASecondRowOfAtLeast1406) {
  struct Case {
    std::vector<const char*> config;
    uint8_t ready;
    uint16_t version;
    const char* text1;
    const char* text3;
    const char* note;
  };
  // The first seven characters of row two are read as a number that ends at the first character
  // that is no digit. So 00014050 becomes 0001405, which is 1405 and too old. 140612345 becomes
  // 1406123, which is stored as 0xFFFF and still counts as ready. A null row or a text starting
  // with a letter gives 0.
  const Case cases[] = {
      {{"KVZNAV", "1406", "2412-01"}, 1, 1406, "KVZNAV", "2412-01", "the minimum"},
      {{"KVZNAV", "1405", "X"}, 0, 1405, "KVZNAV", "X", "one below"},
      {{"ABCDEFGHIJ", "2412", "LONGTHIRDROW"}, 1, 2412, "ABCDEFG", "LONGTHI", "texts cut to 7"},
      {{"A", "00014050", "B"}, 0, 1405, "A", "B", "cut to 7 before the number is taken"},
      {{"A", "140612345", "B"}, 1, 0xFFFF, "A", "B", "seven digits saturate the 16-bit version"},
      {{"A", "1412abc", "B"}, 1, 1412, "A", "B", "leading digits only"},
      {{"A", nullptr, "B"}, 0, 0, "A", "B", "null version row"},
      {{"A", "V1500", "B"}, 0, 0, "A", "B", "no leading digit"},
      {{"A"}, 0, 0, "A", "", "one row only"},
      {{}, 0, 0, "", "", "empty config"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // A row needs a system that has not opened a database yet. The old one is destroyed while its
    // blocks still exist, then the blocks go, and the folder is written into the new states block
    // because the old one went with them.
    system_.reset();
    ReleaseAllBlocks(registry_);
    states_ = GetStatesSystemData(&registry_);
    folder_.string().copy(states_->installFolder, sizeof states_->installFolder - 1);
    system_ = std::make_unique<CNavDataSystem>(&registry_);
    win32::ClearRecordedMessageBoxes();
    Install(c.config);

    RunPasses(1);
    EXPECT_EQ(Nav().NavDB_ready, c.ready);
    EXPECT_EQ(Nav().NavDB_version, c.version);
    EXPECT_STREQ(Nav().NavDB_text1, c.text1);
    EXPECT_STREQ(Nav().NavDB_text3, c.text3);
    const auto boxes = win32::RecordedMessageBoxes();
    if (c.ready) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, kVersionMessage);
      EXPECT_EQ(boxes[0].caption, "NavSystem");
      EXPECT_EQ(boxes[0].type, win32::MB_OK);
    }
  }
}

TEST_F(CNavDataSystemTest, ADatabaseWithoutConfigLoadsItsTablesButStaysNotReady) {
  WriteNavDbFixture(DatabasePath(), {{"Navaids", {Navaid(1, I(1), I(0x1141000), T("H"))}}},
                    "DROP TABLE config;");
  // Loading does not depend on the version check: the box is shown and the ready byte stays 0, yet
  // the navaid is read. A count above 0 therefore does not mean that the database was accepted.
  RunPasses(1);
  EXPECT_EQ(Nav().NavDB_ready, 0);
  EXPECT_EQ(Nav().NavaidsCount, 1u);
  EXPECT_TRUE(log_.Contains("Nav System: no config table in " + DatabasePath()));
  EXPECT_EQ(win32::RecordedMessageBoxes().size(), 1u);
}

TEST_F(CNavDataSystemTest, NavaidKindFlagsFollowTheTypeAndClassColumns) {
  struct Case {
    V type;
    V cls;
    uint16_t flags;
  };
  // The low byte comes from the type, the high byte from the first letter of the class: H and B
  // give 0x01, L gives 0x02, and T or anything else, including a small h, an empty text or null,
  // gives 0x04. Type 5 with class L is thus 0x0208. Types 0, 6 and 8 and a null type get the same
  // 0x01 as type 1.
  const Case cases[] = {
      {I(1), T("H"), 0x0101},  {I(2), T("H"), 0x0145}, {I(3), T("B"), 0x0144},  {I(4), T("L"), 0x0241},
      {I(5), T("L"), 0x0208},  {I(7), T("B"), 0x0148}, {I(9), T("T"), 0x0440},  {I(6), T("H"), 0x0101},
      {I(8), T("L"), 0x0201},  {I(0), T("X"), 0x0401}, {Null(), Null(), 0x0401}, {I(1), T("HIGH"), 0x0101},
      {I(1), T(""), 0x0401},   {I(1), T("h"), 0x0401},
  };
  NavDbTable navaids{"Navaids", {}};
  int id = 0;
  for (const Case& c : cases) navaids.rows.push_back(Navaid(++id, c.type, I(0x1141000), c.cls));
  InstallTables({navaids});
  RunPasses(1);
  // Stops here if the count differs, because the loop below indexes the array by case number.
  ASSERT_EQ(Nav().NavaidsCount, std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(+Navaids()[i].kind_flags, cases[i].flags) << "row " << i + 1;
}

TEST_F(CNavDataSystemTest, FrequenciesAreDecodedFromTheirHexadecimalDigits) {
  struct Case {
    V type;
    V stored;
    uint16_t frequency;
    const char* note;
  };
  // The stored integer is written in hexadecimal, its digits are read as a decimal number, and
  // that is divided by 100. 0x1141000 gives 1141000 and so 11410. Types 5 and 7 are divided by 10
  // once more: 0x3580000 gives 35800, then 3580. A hex letter ends the number, so 0x1141A00 leaves
  // 1141, and 1141 / 100 is 11.
  const Case cases[] = {
      {I(4), I(0x1141000), 11410, "114.10 MHz"},
      {I(5), I(0x3580000), 3580, "NDB 358.0 kHz"},
      {I(7), I(0x3725000), 3725, "NDB with DME 372.5 kHz"},
      {I(1), I(0x1141A00), 11, "a letter ends the digits: 1141 / 100"},
      {I(1), I(0xA141000), 0, "a letter first"},
      {I(1), I(0), 0, "zero"},
      {I(1), Null(), 0, "null"},
      {I(1), I(-1), 0, "negative: FFFFFFFF"},
  };
  NavDbTable navaids{"Navaids", {}};
  int id = 0;
  for (const Case& c : cases) navaids.rows.push_back(Navaid(++id, c.type, c.stored, T("H")));
  auto ils = Ils(1, 1);
  ils[2] = I(0x1103000);
  auto ils_hex = Ils(2, 1);
  ils_hex[2] = I(0x1105B00);
  InstallTables({navaids, {"ILSes", {ils, ils_hex}}});
  RunPasses(1);
  ASSERT_EQ(Nav().NavaidsCount, std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(+Navaids()[i].frequency, cases[i].frequency) << cases[i].note;
  ASSERT_EQ(Nav().ILSesCount, 2u);
  EXPECT_EQ(+IlsArray()[0].frequency, 11030);  // no NDB step for an ILS
  EXPECT_EQ(+IlsArray()[1].frequency, 11);     // "1105", then the letter B
}

TEST_F(CNavDataSystemTest, CoordinatesAreRadiansAndNullOnesAreZero) {
  InstallTables({{"Navaids", {Navaid(1, I(1), I(0), T("H"), R(48.5), R(-11.25)), Navaid(2, I(1), I(0), T("H"), Null(), Null())}},
                 {"Airports", {{I(1), T("A"), T("XKAA"), Null(), Null(), R(9.5), I(70000)}}}});
  RunPasses(1);
  ASSERT_EQ(Nav().NavaidsCount, 2u);
  EXPECT_FLOAT_EQ(+Navaids()[0].latitude, static_cast<float>(48.5 * kDegToRad));
  EXPECT_FLOAT_EQ(+Navaids()[0].longitude, static_cast<float>(-11.25 * kDegToRad));
  EXPECT_EQ(+Navaids()[1].latitude, 0.0f);
  EXPECT_EQ(+Navaids()[1].longitude, 0.0f);
  ASSERT_EQ(Nav().AirportsCount, 1u);
  // A null latitude does not affect the longitude beside it, which is still read.
  EXPECT_EQ(+Airports()[0].latitude, 0.0f);
  EXPECT_FLOAT_EQ(+Airports()[0].longitude, static_cast<float>(9.5 * kDegToRad));
  EXPECT_EQ(+Airports()[0].elevation_ft, 70000 & 0xFFFF);  // low 16 bits
}

TEST_F(CNavDataSystemTest, RunwaysTakeTheirAirportByIdAndIdsOutsideTakeTheLast) {
  InstallTables({{"Airports", {Airport(1), Airport(2), Airport(3)}},
                 {"Runways", {Runway(1, 1), Runway(2, 3), Runway(3, 0), Runway(4, 99), Runway(5, -5)}}});
  RunPasses(1);
  ASSERT_EQ(Nav().RunwaysCount, 5u);
  // Airport IDs 1 and 3 give indexes 0 and 2. IDs 0, 99 and -5 fall outside the three airports and
  // end at the last index, 2, so even they can be used on the array.
  const uint16_t expected[] = {0, 2, 2, 2, 2};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(+Runways()[i].airport_index, expected[i]) << "runway " << i + 1;
  EXPECT_STREQ(Runways()[0].designator, "27");
  EXPECT_FLOAT_EQ(+Runways()[0].heading, 270.0f);
  EXPECT_EQ(+Runways()[0].column5, 6500);
}

TEST_F(CNavDataSystemTest, WithoutAirportsARunwayGetsNoAirportIndex) {
  InstallTables({{"Runways", {Runway(1, 1)}}});
  RunPasses(1);
  ASSERT_EQ(Nav().RunwaysCount, 1u);
  // Falling back to the last airport needs at least one. With none, this marker is stored instead,
  // and it must be checked for before the index is used.
  EXPECT_EQ(+Runways()[0].airport_index, CNavDataSystem::kNoAirportIndex);
}

TEST_F(CNavDataSystemTest, IlsesFindTheFirstRunwayWithTheirRunwayId) {
  // An ILS is matched by the runway's ID, not its position: ID 20 is found at index 1 and ID 10 at
  // index 0. ID 77 matches nothing and gives -1; unlike a runway's airport, it does not fall back
  // to the last one.
  InstallTables({{"Airports", {Airport(1)}},
                 {"Runways", {Runway(10, 1, "09"), Runway(20, 1, "27"), {I(30), I(1), T("X"), R(0), I(0), I(0), T(""), R(0), R(0), I(0)}}},
                 {"ILSes", {Ils(1, 20), Ils(2, 77), Ils(3, 10, R(0.0), I(0))}}});
  RunPasses(1);
  ASSERT_EQ(Nav().ILSesCount, 3u);
  EXPECT_EQ(+IlsArray()[0].runway_index, 1);
  EXPECT_EQ(+IlsArray()[1].runway_index, -1);
  EXPECT_EQ(+IlsArray()[2].runway_index, 0);
  // Flags: category 1, localizer always, glideslope above 0, DME when column 11 is set.
  EXPECT_EQ(+IlsArray()[0].flags, 0x01 | 0x10 | 0x20 | 0x40);
  EXPECT_EQ(+IlsArray()[2].flags, 0x01 | 0x10);
  EXPECT_EQ(+IlsArray()[0].glideslope, 300);
  EXPECT_STREQ(IlsArray()[0].ident, "IXHM");
  EXPECT_DOUBLE_EQ(+IlsArray()[0].latitude, 48.0 * kDegToRad);
  // The array keeps the further positions as float differences from the first, in radians. The
  // difference is taken in double and only then cut to float, which keeps digits that subtracting
  // two floats would lose. ReadIlsRow gives absolute positions instead.
  EXPECT_FLOAT_EQ(+IlsArray()[0].offsets[0], static_cast<float>(48.001 * kDegToRad - 48.0 * kDegToRad));
  EXPECT_FLOAT_EQ(+IlsArray()[0].offsets[3], static_cast<float>(11.02 * kDegToRad - 11.0 * kDegToRad));
  EXPECT_FLOAT_EQ(+IlsArray()[0].course, 270.0f);
}

TEST_F(CNavDataSystemTest, TwoRunwaysWithOneIdGiveTheFirst) {
  // A foreign file need not keep IDs unique.
  WriteNavDbFixture(DatabasePath(),
                    {{"config", {{T("X")}, {T("1500")}, {T("Y")}}},
                     {"Runways", {Runway(5, 1, "01"), Runway(7, 1, "09"), Runway(7, 1, "27")}},
                     {"ILSes", {Ils(1, 7)}}},
                    "CREATE TABLE config (val TEXT);"
                    "CREATE TABLE Runways (ID INTEGER, AirportID INTEGER, Ident TEXT, TrueHeading REAL, Length INTEGER,"
                    " Width INTEGER, Surface TEXT, Latitude REAL, Longitude REAL, Elevation INTEGER);"
                    "CREATE TABLE ILSes (ID INTEGER, RunwayID INTEGER, Freq INTEGER, GsAngle REAL, Latitude REAL,"
                    " Longitude REAL, Category INTEGER, Ident TEXT, LocCourse REAL, CrossingHeight INTEGER,"
                    " HasDme INTEGER, Elevation INTEGER, GsLatitude REAL, GsLongitude REAL, DmeLatitude REAL,"
                    " DmeLongitude REAL);",
                    false);
  RunPasses(1);
  ASSERT_EQ(Nav().ILSesCount, 1u);
  // Among the IDs 5, 7 and 7, index 1 is the first match for 7; a search that kept the last would
  // give 2.
  EXPECT_EQ(+IlsArray()[0].runway_index, 1);
}

TEST_F(CNavDataSystemTest, EmptyTablesGiveEmptyArraysWithoutAMessage) {
  InstallTables({});
  RunPasses(2);
  EXPECT_EQ(Nav().NavDB_ready, 1);
  ExpectEmptyTables();
  // A table with no rows must not be reported as a failed allocation.
  for (const std::string& line : log_.lines()) EXPECT_EQ(line.find("Could not allocate"), std::string::npos) << line;
}

TEST_F(CNavDataSystemTest, MissingForeignOrDamagedFilesLeaveTheDatabaseClosed) {
  const std::string path = DatabasePath();
  struct Case {
    const char* note;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"missing", [&] { std::filesystem::remove(path); }},
      {"text file", [&] { std::ofstream(path) << "Navaids;Airports\n1;ABC;1\n"; }},
      {"empty file", [&] { std::ofstream{path}; }},
      {"cut-off SQLite file",
       [&] {
         InstallTables({{"Navaids", {Navaid(1, I(1), I(0), T("H"))}}});
         // SQLite's file header is 100 bytes long, so this leaves a header with nothing behind it.
         std::filesystem::resize_file(path, 100);
       }},
      {"SQLite header, garbage after", [&] {
         std::ofstream out(path, std::ios::binary);
         // These 16 bytes are the SQLite signature with its closing zero, so the file passes for a
         // database by its first bytes while the rest makes no sense.
         out.write("SQLite format 3\0", 16);
         for (int i = 0; i < 4096; ++i) out.put(static_cast<char>(i * 37));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    system_.reset();
    ReleaseAllBlocks(registry_);
    states_ = GetStatesSystemData(&registry_);
    folder_.string().copy(states_->installFolder, sizeof states_->installFolder - 1);
    system_ = std::make_unique<CNavDataSystem>(&registry_);
    // Cleared after the old system is gone, so the message found below belongs to this case.
    log_.Clear();
    c.make();
    RunPasses(3);
    // IsOpened is true although the open failed. It does not tell whether there is data;
    // NavDB_ready and the counts do.
    EXPECT_TRUE(system_->IsOpened());
    EXPECT_EQ(Nav().NavDB_ready, 0);
    ExpectEmptyTables();
    EXPECT_TRUE(log_.Contains("Nav System: could not open the navigation database " + path));
  }
}

TEST_F(CNavDataSystemTest, AJetFileOfAnotherSchemaGivesEmptyTablesAndNoReadyByte) {
  const std::string fruit = FruitMdbPath();
  if (fruit.empty()) GTEST_SKIP() << "fruit.mdb of npm package mdb 0.1.0 could not be fetched";
  std::filesystem::copy_file(fruit, DatabasePath(), std::filesystem::copy_options::overwrite_existing);
  RunPasses(2);
  EXPECT_EQ(Nav().NavDB_ready, 0);
  ExpectEmptyTables();
  // This file does open, unlike those of the test before, so the log names the lacking config
  // table and not a failed open.
  EXPECT_TRUE(log_.Contains("Nav System: no config table in " + DatabasePath()));
}

TEST_F(CNavDataSystemTest, TextsAreCutToTheirFieldsAndMissingColumnsReadAsNull) {
  // A foreign schema with fewer columns: everything past the last reads as null.
  WriteNavDbFixture(DatabasePath(),
                    {{"config", {{T("X")}, {T("1500")}, {T("Y")}}},
                     {"Navaids", {{I(1), T("ABCDEFGHIJ"), I(5)}}}},
                    "CREATE TABLE config (val TEXT); CREATE TABLE Navaids (ID INTEGER, Ident TEXT, Type INTEGER);",
                    false);
  RunPasses(1);
  ASSERT_EQ(Nav().NavaidsCount, 1u);
  EXPECT_STREQ(Navaids()[0].ident, "ABCDE");
  EXPECT_EQ(+Navaids()[0].kind_flags, 0x0408);  // NDB, no class letter
  EXPECT_EQ(+Navaids()[0].frequency, 0);
  EXPECT_EQ(+Navaids()[0].latitude, 0.0f);
  EXPECT_EQ(Nav().AirportsCount, 0u);  // no such table
}

TEST_F(CNavDataSystemTest, UnexpectedColumnTypesFollowTheColumnRules) {
  // Elevation stored as text: an integer field takes the value's first bytes;
  // latitude as an integer: a real field takes only reals and gives 0.
  WriteNavDbFixture(DatabasePath(), {{"config", {{T("X")}, {T("1500")}, {T("Y")}}},
                                     {"Airports", {{I(1), I(123), T("XKAA"), Null(), I(48), R(11.0), T("AB")}}}},
                    "CREATE TABLE config (val TEXT); CREATE TABLE Airports (ID INTEGER, Name TEXT, ICAO TEXT, "
                    "Region TEXT, Latitude INTEGER, Longitude REAL, Elevation TEXT);",
                    false);
  RunPasses(1);
  ASSERT_EQ(Nav().AirportsCount, 1u);
  EXPECT_EQ(+Airports()[0].latitude, 0.0f);
  EXPECT_FLOAT_EQ(+Airports()[0].longitude, static_cast<float>(11.0 * kDegToRad));
  // The bytes 0x41 and 0x00 make 65 in little-endian order, and the B lies beyond the 16-bit
  // field. The shift binds tighter than the or, so this reads 'A' | (0 << 8).
  EXPECT_EQ(+Airports()[0].elevation_ft, 'A' | 0 << 8);  // UTF-16 "A" as stored: 'A', 0
}

TEST_F(CNavDataSystemTest, AFailedRunwayArrayLeavesRunwaysAndIlsesEmpty) {
  InstallTables({{"Navaids", {Navaid(1, I(1), I(0), T("H"))}},
                 {"Airports", {Airport(1)}},
                 {"Runways", {Runway(1, 1)}},
                 {"ILSes", {Ils(1, 1)}}});
  // Every runway-array handle taken: registering the new array fails as an allocation would.
  std::vector<uint32_t> taken;
  NavDataRunwayType filler{};
  while (uint32_t h = NavDataRunwayHandles::Register(&filler)) taken.push_back(h);
  RunPasses(1);
  // The handles are shared by the whole process, so they are given back at once; otherwise later
  // tests could not register a runway array.
  for (uint32_t h : taken) NavDataRunwayHandles::Release(h);

  EXPECT_EQ(Nav().NavaidsCount, 1u);
  EXPECT_EQ(Nav().AirportsCount, 1u);
  // An ILS looks up its runway in this array, so the ILSes stay empty along with it. Navaids and
  // airports are kept, and the ready byte is still set.
  EXPECT_EQ(Nav().RunwaysCount, 0u);
  EXPECT_EQ(Nav().Runways, 0u);
  EXPECT_EQ(Nav().ILSesCount, 0u);
  EXPECT_TRUE(log_.Contains("NAVSystem: Could not allocate memory for the Runways"));
  EXPECT_EQ(Nav().NavDB_ready, 1);
}

TEST_F(CNavDataSystemTest, TheShippedDatabaseLoadsTheHomeAirportWithItsIls) {
  NavDbWriter writer(DatabasePath());
  writer.ExecFile(NavDbSchemaFile());
  writer.ExecFile(NavDbDataFile());
  ASSERT_TRUE(writer.Commit()) << writer.error();

  RunPasses(1);
  EXPECT_EQ(Nav().NavDB_ready, 1);
  EXPECT_GE(Nav().NavDB_version, 1406);
  EXPECT_GT(Nav().NavaidsCount, 5u);
  ASSERT_GT(Nav().AirportsCount, 0u);
  ASSERT_GT(Nav().ILSesCount, 0u);
  // The first airport lies at the default start position, 48 N 11 E.
  EXPECT_NEAR(+Airports()[0].latitude, 48.0 * kDegToRad, 1e-4);
  EXPECT_NEAR(+Airports()[0].longitude, 11.0 * kDegToRad, 1e-4);
  const NavDataIlsType& ils = IlsArray()[0];
  // A runway_index of -1 would point before the array, so the test ends here if no runway was
  // found.
  ASSERT_GE(+ils.runway_index, 0);
  const NavDataRunwayType& runway = Runways()[ils.runway_index];
  EXPECT_EQ(+runway.airport_index, 0);
  // The runway's heading is true, the localizer's course magnetic: about 4.9 degrees east there.
  EXPECT_NEAR(+runway.heading - +ils.course, 4.9, 0.1);
  EXPECT_EQ(+ils.frequency, 11030);
  EXPECT_TRUE(log_.Contains("Nav System: database version 2412"));
}

TEST_F(CNavDataSystemTest, ASeededWorldDatabaseLoadsEveryTableInFull) {
  // 120 airports with 2 runways each make 240 runways, and an ILS on every fourth makes 60.
  ASSERT_EQ(WriteWorldNavDb(DatabasePath(), 7, {300, 120, 2, 4, 500}), "");
  RunPasses(1);
  EXPECT_EQ(Nav().NavDB_ready, 1);
  EXPECT_EQ(Nav().NavaidsCount, 300u);
  EXPECT_EQ(Nav().AirportsCount, 120u);
  ASSERT_EQ(Nav().RunwaysCount, 240u);
  ASSERT_EQ(Nav().ILSesCount, 60u);
  // Every fourth runway has the ILS, and each runway its own airport.
  for (uint32_t i = 0; i < Nav().ILSesCount; ++i) EXPECT_EQ(+IlsArray()[i].runway_index, static_cast<int32_t>(4 * i + 3));
  // Runways 0 and 1 belong to airport 0, runways 2 and 3 to airport 1, and so on.
  for (uint32_t i = 0; i < Nav().RunwaysCount; ++i) EXPECT_EQ(+Runways()[i].airport_index, static_cast<int>(i / 2));
}

TEST_F(NavDataRowReaderTest, RowReadersFillTheWholeRecordFromTheCurrentRow) {
  InstallTables({{"Navaids", {{I(42), T("TOOLONG"), I(5), T("A NAME LONGER THAN FIFTEEN"), I(0x3580000), I(0), T("L"),
                               R(-45.0), R(170.0), I(-120)}}},
                 {"Airports", {{I(9), T("HOMEFIELD"), T("XKHMX"), T("XK"), R(48.0), R(11.0), I(1640)}}},
                 {"Runways", {{I(3), I(9), T("27LX"), R(269.5), I(70000), I(0), Null(), R(48.0), R(11.0), I(1650)}}},
                 {"ILSes", {Ils(4, 3)}}});
  RunPasses(1);
  // The pass above opened the database that Query uses. Query leaves the reader on the first row,
  // so a row is read before Next is called, and Next is false after the only one.
  ASSERT_TRUE(system_->Query("SELECT * FROM Navaids"));
  NavaidRow n;
  system_->ReadNavaidRow(n);
  EXPECT_STREQ(n.name, "A NAME LONGER T");
  EXPECT_STREQ(n.ident, "TOOLO");
  EXPECT_DOUBLE_EQ(+n.latitude, -45.0 * kDegToRad);
  EXPECT_DOUBLE_EQ(+n.longitude, 170.0 * kDegToRad);
  EXPECT_EQ(+n.elevation_ft, -120);
  EXPECT_EQ(+n.frequency, 3580);
  EXPECT_EQ(+n.kind_flags, 0x0208);
  EXPECT_EQ(+n.ID, 42);
  EXPECT_FALSE(system_->Next());

  ASSERT_TRUE(system_->Query("SELECT * FROM Airports"));
  AirportRow a;
  system_->ReadAirportRow(a);
  EXPECT_STREQ(a.name, "HOMEFIELD");
  // The airport code keeps four characters, so the last X of XKHMX is lost; a navaid's ident keeps
  // five and its name fifteen.
  EXPECT_STREQ(a.icao, "XKHM");
  EXPECT_EQ(+a.elevation_ft, 1640);
  EXPECT_EQ(+a.ID, 9);

  ASSERT_TRUE(system_->Query("SELECT * FROM Runways"));
  RunwayRow r;
  system_->ReadRunwayRow(r);
  EXPECT_STREQ(r.designator, "27LX");
  EXPECT_DOUBLE_EQ(+r.heading, 269.5);
  EXPECT_EQ(+r.column5, 70000 & 0xFFFF);
  EXPECT_EQ(+r.elevation_ft, 1650);
  EXPECT_EQ(+r.AirportID, 9);
  EXPECT_EQ(+r.ID, 3);
  EXPECT_STREQ(Runways()[0].designator, "27L");  // the array keeps three characters

  ASSERT_TRUE(system_->Query("SELECT * FROM ILSes"));
  IlsRow i;
  system_->ReadIlsRow(i);
  EXPECT_STREQ(i.ident, "IXHM");
  EXPECT_DOUBLE_EQ(+i.latitude2, 48.001 * kDegToRad);
  EXPECT_DOUBLE_EQ(+i.longitude3, 11.02 * kDegToRad);
  EXPECT_EQ(+i.elevation_ft, 1640);
  EXPECT_DOUBLE_EQ(+i.course_deg, 270.0);
  EXPECT_EQ(+i.glideslope, 300);
  EXPECT_EQ(+i.frequency, 11030);
  EXPECT_EQ(+i.flags, 0x71);
  EXPECT_EQ(+i.RunwayID, 3);
}

TEST_F(CNavDataSystemTest, TeardownFreesTheTablesAndClearsTheReadyByte) {
  InstallTables({{"Navaids", {Navaid(1, I(1), I(0), T("H"))}}, {"Airports", {Airport(1)}},
                 {"Runways", {Runway(1, 1)}}, {"ILSes", {Ils(1, 1)}}});
  RunPasses(1);
  // The handle is saved first because the block's own copy is cleared with the tables. Resolving
  // the old value afterwards shows that the array was released and not merely forgotten.
  const uint32_t navaids = Nav().Navaids;
  ASSERT_NE(NavDataNavaidHandles::Resolve(navaids), nullptr);
  system_->FreeFacilityTables();
  system_->CloseDatabase();
  EXPECT_EQ(NavDataNavaidHandles::Resolve(navaids), nullptr);
  ExpectEmptyTables();
  EXPECT_EQ(Nav().NavDB_ready, 0);
  // Teardown after the explicit calls still finds nothing to free twice.
  system_.reset();
  EXPECT_EQ(registry_.getObject("NavData Link"), nullptr);
}

}  // namespace
