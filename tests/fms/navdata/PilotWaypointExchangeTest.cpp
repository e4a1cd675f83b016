/*
 * Exercises the exchange that keeps each unit's pilot waypoint list in step with a binary file and
 * with an ID range of the "Waypoints" table. With the exchange on, the first pass loads the files
 * into the lists and rebuilds both ranges; after a deletion, the unit's file and range are
 * rewritten from the list in memory. The tests set lists and files directly, then compare raw
 * bytes and database rows. The exchange is off until it is switched on, which the tests do before
 * the first pass of each system they build.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/fms/navdata/NavDataTestBed.h"
#include "tests/support/FullDisk.h"

namespace {

using namespace navdata_test;

constexpr uint32_t kRecord = sizeof(PilotWaypointType);

// Latitude and longitude are in radians here, unlike the degrees of the table. The record starts
// zeroed, so the unused rest of the ident is defined and whole records can be compared byte by
// byte.
PilotWaypointType Waypoint(const char* ident, int32_t id, double lat, double lon) {
  PilotWaypointType w{};
  // At most size minus one characters are copied, which leaves the terminating zero in place.
  std::memcpy(w.ident, ident, std::min(std::strlen(ident), sizeof w.ident - 1));
  w.ID = id;
  w.latitude = lat;
  w.longitude = lon;
  w.reference1_latitude = w.reference1_longitude = PilotWaypointType::kUnset;
  w.reference2_latitude = w.reference2_longitude = PilotWaypointType::kUnset;
  // Distinct values in the reference fields show whether a round trip carries them unchanged.
  w.radial1 = 123;
  w.radial2 = -1;
  w.distance1 = 45;
  return w;
}

// A file that cannot be opened gives an empty string, so a comparison with expected content fails
// and does not throw.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file of the exchange's format: B, then B bytes.
std::string FileOf(const std::vector<PilotWaypointType>& list) {
  // B counts bytes, not records: two records give twice kRecord.
  const uint32_t b = kRecord * static_cast<uint32_t>(list.size());
  std::string s(reinterpret_cast<const char*>(&b), 4);
  s.append(reinterpret_cast<const char*>(list.data()), b);
  return s;
}

class PilotWaypointExchangeTest : public CNavDataSystemTest {
 protected:
  PilotWaypointExchangeTest() {
    // One old row lies in each unit's range, 1000005 for unit 0 and 2000005 for unit 1. Rows 5 and
    // 3000000 lie outside both and must survive every rebuild.
    InstallTables({{"Waypoints",
                    {{I(5), T("FIXAA"), I(0), T("FIXAA"), R(48.0), R(11.0)},
                     {I(1000005), T("OLD1"), I(0), T("OLD1"), R(1.0), R(1.0)},
                     {I(2000005), T("OLD2"), I(0), T("OLD2"), R(2.0), R(2.0)},
                     {I(3000000), T("FIXBB"), I(0), T("FIXBB"), R(3.0), R(3.0)}}}});
  }
  // The file numbers are one higher than the unit numbers.
  std::string File(int unit) const { return (folder_ / "nav" / (unit == 0 ? "pltwpt1.bin" : "pltwpt2.bin")).string(); }

  // Every "Waypoints" row as "ID Ident Name Latitude Longtitude", read beside the system.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    // A separate read-only connection shows what is really in the file, whatever the system holds
    // in memory.
    EXPECT_EQ(sqlite3_open_v2(DatabasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // Six fixed decimals make the positions comparable as text. The column name is spelled as in
    // the table.
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT ID, Ident, Name, printf('%.6f', Latitude), printf('%.6f', Longtitude) "
                                     "FROM Waypoints ORDER BY ID",
                                 -1, &st, nullptr),
              SQLITE_OK);
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < 5; ++i) {
        const auto* text = sqlite3_column_text(st, i);
        row += (i ? " " : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
      }
      rows.push_back(row);
    }
    // The statement goes first, since sqlite3_close refuses to close a connection with open
    // statements.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
  }

  // Stands in for the code that fills a list: it replaces the unit's array and sets the count to
  // match. An empty list gives a non-null array with count 0, which differs from a unit without a
  // list.
  void SetList(int unit, const std::vector<PilotWaypointType>& list) {
    system_->pilotWaypoints[unit] = std::make_unique<PilotWaypointType[]>(list.size());
    std::memcpy(system_->pilotWaypoints[unit].get(), list.data(), list.size() * kRecord);
    system_->pilotWaypointCount[unit] = static_cast<uint16_t>(list.size());
  }
  std::string ListBytes(int unit) {
    return {reinterpret_cast<const char*>(system_->pilotWaypoints[unit].get()),
            kRecord * system_->pilotWaypointCount[unit]};
  }
};

TEST_F(PilotWaypointExchangeTest, TheDisabledExchangeTouchesNeitherListsFilesNorTheDatabase) {
  const std::string one = FileOf({Waypoint("PW1", 1000001, 0.8, 0.2)});
  // A well-formed file waits for unit 0, so a null list after the pass means that it was not
  // loaded.
  WriteBytes(File(0), one);
  const std::vector<std::string> rows = Rows();
  RunPasses(1);
  EXPECT_EQ(system_->pilotWaypoints[0], nullptr);
  EXPECT_EQ(system_->pilotWaypoints[1], nullptr);
  // The CDU's call after a deletion, for either unit.
  SetList(0, {Waypoint("PW2", 1000002, 0.8, 0.2)});
  const std::string list = ListBytes(0);
  // Unit 0 has a list and unit 1 has none, so both situations are covered.
  for (uint8_t unit : {0, 1}) system_->ImportPilotWaypoints(unit);
  EXPECT_EQ(ListBytes(0), list);
  EXPECT_EQ(system_->pilotWaypoints[1], nullptr);
  EXPECT_EQ(Bytes(File(0)), one);
  EXPECT_FALSE(std::filesystem::exists(File(1)));
  EXPECT_EQ(Rows(), rows);
}

TEST_F(PilotWaypointExchangeTest, SwitchedOnTheListsRoundTripThroughTheirFilesAndIdRanges) {
  system_->EnablePilotWaypointExchange(true);
  // Unit 1's file stands from an earlier session; unit 0 has none yet.
  const std::vector<PilotWaypointType> second = {Waypoint("B'1", 2000001, -0.5, 2.5), Waypoint("NODB", 0, 0.1, 0.1)};
  WriteBytes(File(1), FileOf(second));
  RunPasses(1);
  EXPECT_EQ(system_->pilotWaypoints[0], nullptr);
  ASSERT_EQ(system_->pilotWaypointCount[1], 2);
  // The first four bytes of the file are the byte count, which the list does not hold.
  EXPECT_EQ(ListBytes(1), FileOf(second).substr(4));
  EXPECT_FALSE(log_.Contains("pilot waypoint"));
  // Both ranges rebuilt: unit 0's emptied, unit 1's from the file (a record without ID has no row).
  EXPECT_EQ(Rows(), (std::vector<std::string>{"5 FIXAA FIXAA 48.000000 11.000000",
                                              "2000001 B'1 B'1 -28.647890 143.239449",
                                              "3000000 FIXBB FIXBB 3.000000 3.000000"}));

  // A deletion on the CDU rewrites the unit's file and its range from the shortened list.
  SetList(0, {Waypoint("ALPHA", 1000007, 0.1, 0.2), Waypoint("BRAVO", 1000008, 0.3, -0.4)});
  system_->ImportPilotWaypoints(0);
  EXPECT_EQ(Bytes(File(0)), FileOf({Waypoint("ALPHA", 1000007, 0.1, 0.2), Waypoint("BRAVO", 1000008, 0.3, -0.4)}));
  EXPECT_EQ(TemporariesOf(File(0)), 0);
  const std::vector<std::string> rows = Rows();
  // The five rows by ID are 5, 1000007, 1000008, 2000001 and 3000000, so indexes 1 and 2 are unit
  // 0's.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1], "1000007 ALPHA ALPHA 5.729578 11.459156");
  EXPECT_EQ(rows[2], "1000008 BRAVO BRAVO 17.188734 -22.918312");

  // The next session reads it back byte for byte.
  system_.reset();
  system_ = std::make_unique<CNavDataSystem>(&registry_);
  system_->EnablePilotWaypointExchange(true);
  RunPasses(1);
  ASSERT_EQ(system_->pilotWaypointCount[0], 2);
  EXPECT_EQ(ListBytes(0), Bytes(File(0)).substr(4));
  EXPECT_EQ(Rows(), rows);
}

TEST_F(PilotWaypointExchangeTest, AFailedSaveSaysSoOnceAndTheDatabaseIsStillRewritten) {
  system_->EnablePilotWaypointExchange(true);
  RunPasses(1);
  // Made after the pass, so that only the save meets the folder and not the load.
  std::filesystem::create_directories(File(0));  // a folder where the file should go: it cannot be replaced
  SetList(0, {Waypoint("ALPHA", 1000007, 0.1, 0.2)});
  // Lines from the pass are dropped, so the single line counted below belongs to the save.
  log_.Clear();
  system_->ImportPilotWaypoints(0);
  ASSERT_EQ(log_.lines().size(), 1u);
  EXPECT_NE(log_.lines()[0].find(File(0)), std::string::npos);
  EXPECT_NE(log_.lines()[0].find("cannot"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(File(0)));
  // The range is rebuilt from the list in memory and does not depend on the file having been
  // written.
  EXPECT_EQ(Rows()[1], "1000007 ALPHA ALPHA 5.729578 11.459156");
}

TEST_F(PilotWaypointExchangeTest, BadFilesAreIgnoredWithOneLineAndAMissingFileQuietly) {
  const std::string record = FileOf({Waypoint("PW1", 1000001, 0.8, 0.2)}).substr(4);
  auto header = [](uint32_t b) { return std::string(reinterpret_cast<const char*>(&b), 4); };
  struct Case {
    std::string bytes;
    bool logged;
    const char* note;
  };
  // The announced sizes fail in different ways. Two bytes are too short for the four-byte count;
  // 75 is one byte short of a record; 65536 records divide evenly but exceed what the 16-bit count
  // can hold; the last announces two records and brings one.
  const Case cases[] = {
      {"", false, "empty file"},
      {std::string("\x4c\x00", 2), true, "cut-off byte count"},
      {header(75) + record.substr(0, 75), true, "not a multiple of 76"},
      {header(kRecord * 65536), true, "more than 65535 records"},
      {header(2 * kRecord) + record, true, "fewer bytes than announced"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // Each case needs a fresh system, because the files are read in its first pass.
    system_.reset();
    system_ = std::make_unique<CNavDataSystem>(&registry_);
    system_->EnablePilotWaypointExchange(true);
    WriteBytes(File(0), c.bytes);
    std::filesystem::remove(File(1));
    log_.Clear();
    RunPasses(1);
    EXPECT_EQ(system_->pilotWaypoints[0], nullptr);
    EXPECT_EQ(system_->pilotWaypointCount[0], 0);
    EXPECT_EQ(system_->pilotWaypoints[1], nullptr);  // unit 1's file is missing: no line for it
    int lines = 0;
    // Only lines about the pilot waypoint file count, so other messages of the pass do not disturb
    // the result.
    for (const std::string& line : log_.lines()) lines += line.find("pilot waypoint file") != std::string::npos;
    EXPECT_EQ(lines, c.logged ? 1 : 0);
    // A rejected file is left as it was and not overwritten with an empty list.
    EXPECT_EQ(Bytes(File(0)), c.bytes);
  }
  // A FIFO nobody writes in unit 1's file's place reads as a missing file.
  std::filesystem::remove(File(0));
  // Opening a FIFO for reading normally blocks until a writer appears, so a plain open would hang
  // the pass here.
  ASSERT_EQ(::mkfifo(File(1).c_str(), 0600), 0);
  system_.reset();
  system_ = std::make_unique<CNavDataSystem>(&registry_);
  system_->EnablePilotWaypointExchange(true);
  log_.Clear();
  RunPasses(1);
  EXPECT_EQ(system_->pilotWaypoints[1], nullptr);
  EXPECT_FALSE(log_.Contains("pilot waypoint"));
  std::filesystem::remove(File(1));
}

TEST_F(PilotWaypointExchangeTest, DeletingRemovesTheLastWaypointOfTheIdAndKeepsTheOrder) {
  const PilotWaypointType a = Waypoint("AAA", 1000001, 0.1, 0.1);
  const PilotWaypointType b = Waypoint("BBB", 1000002, 0.2, 0.2);
  // Shares its ID with the first record but differs in ident and position, so the bytes show which
  // of the two was removed.
  const PilotWaypointType a2 = Waypoint("A2", 1000001, 0.3, 0.3);
  struct Case {
    std::vector<PilotWaypointType> list;
    int32_t id;
    std::vector<PilotWaypointType> left;
    const char* note;
  };
  const Case cases[] = {
      {{a}, 1000001, {}, "the only entry"},
      {{a, b}, 1000001, {b}, "the first entry: the rest moves up"},
      {{a, b, a2}, 1000001, {a, b}, "an ID twice: the later entry goes"},
      {{a, b}, 1000009, {a, b}, "a missing ID"},
  };
  // The exchange stays off in this test, so only the list in memory changes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    SetList(0, c.list);
    system_->DeletePilotWaypoint(0, c.id);
    EXPECT_EQ(ListBytes(0), FileOf(c.left).substr(4));
  }
  // An empty list, and a unit that does not exist, change nothing.
  system_->pilotWaypoints[1].reset();
  // A count of 3 with no array shows that the missing array decides, not the count; the count must
  // stay as it is.
  system_->pilotWaypointCount[1] = 3;
  system_->DeletePilotWaypoint(1, 1000001);
  EXPECT_EQ(system_->pilotWaypointCount[1], 3);
  SetList(0, {a});
  system_->DeletePilotWaypoint(2, 1000001);
  EXPECT_EQ(system_->pilotWaypointCount[0], 1);
}

TEST_F(PilotWaypointExchangeTest, ADeletionIsExchangedWhenTheExchangeIsOn) {
  system_->EnablePilotWaypointExchange(true);
  RunPasses(1);
  system_->DeletePilotWaypoint(0, 1000001);  // no list yet: nothing, not even a file
  EXPECT_FALSE(std::filesystem::exists(File(0)));
  SetList(0, {Waypoint("AAA", 1000001, 0.1, 0.1), Waypoint("BBB", 1000002, 0.2, 0.2)});
  // The deletion triggers the exchange by itself, and the file then holds only the remaining
  // record.
  system_->DeletePilotWaypoint(0, 1000001);
  EXPECT_EQ(Bytes(File(0)), FileOf({Waypoint("BBB", 1000002, 0.2, 0.2)}));
}

}  // namespace
