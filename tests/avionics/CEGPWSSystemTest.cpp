/*
 * Tests a terrain display system that reads elevation rows from a file, keeps them in a slot cache
 * and paints a coloured picture of 75 by 104 cells per display. The fixture writes a real terrain
 * file into a folder of its own, then either calls single steps directly or runs whole passes
 * through the test bed. Data flows from position to aircraft row and column, then to sample
 * offsets, elevation codes and colour classes. Direct calls work on whatever the test left in the
 * system's members, whereas a run first overwrites position and altitude from the sensors. Terrain
 * has to be installed before the first look-up, because the file is opened once and kept until
 * ResetTileCache.
 */
#include "avionics/CEGPWSSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "tests/support/AvionicsTestBed.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SourcePaths.h"
#include "tools/TerrainFileWriter.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFtPerMetre = 3.2808399;
constexpr double kRadPerDeg = 0.017453292519943295;
// One count is one microsecond, so a counter value of 10,000 stands for 10 ms.
constexpr int64_t kCounterFrequency = 1'000'000;

// The counter hook is a free function without state, so the fake time lives in a global. It would
// carry over from one test to the next if the fixture's constructor did not set it back to 0.
int64_t g_counter_now = 0;
int64_t FakeCounter() { return g_counter_now; }

// Feet of the codes the fixtures use.
constexpr int32_t kFt5 = 423;     // 129 m
// A code c from 1 up stands for 32c - 31 metres, and the feet are truncated. Code 20 is 609 m, or
// 1,998.03 ft, which gives 1998.
constexpr int32_t kFt20 = 1998;   // 609 m
constexpr int32_t kFt30 = 3047;   // 929 m
constexpr int32_t kFt40 = 4097;   // 1249 m
constexpr int32_t kFt60 = 6197;   // 1889 m

// Gives each test a fresh system, a folder with no terrain file in it and a clock that stands
// still. A test that installs nothing therefore exercises the missing-file path on its first
// look-up.
class EGPWSTest : public testing::Test {
 protected:
  EGPWSTest() : bed("CEGPWSSystem"), egpws(*bed.system), block(*bed.system->block()) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // The folder carries the suite and test name, so two tests never share a terrain file, and
    // remove_all drops what an earlier run of the same test left behind.
    folder = fs::current_path() / "egpws" / (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(folder);
    fs::create_directories(folder / "terrain" / "EGPWS");
    // string::copy writes no terminator and the limit leaves out the last byte, so the path ends
    // where the buffer already holds a zero.
    folder.string().copy(bed.states->installFolder, sizeof bed.states->installFolder - 1);
    bed.states->counterFrequency = kCounterFrequency;
    bed.states->counterAtLastTick = 0;
    g_counter_now = 0;
    // With the fake counter equal to counterAtLastTick no time seems to pass, so picture fills
    // cannot run out of budget on a slow machine unless a test moves the clock.
    egpws.read_counter = FakeCounter;
  }

  // Has to match the path the system builds from installFolder. The log checks also look for this
  // exact string.
  std::string TerrainPath() const { return (folder / "terrain" / "EGPWS" / "KVZGEO.ELV").string(); }
  // ASSERT_TRUE returns from the function it stands in, so a failed write marks the test as failed
  // but leaves only this helper. Code after the call still runs.
  void InstallBytes(const std::vector<uint8_t>& bytes) {
    std::string error;
    ASSERT_TRUE(WriteTerrainFile(TerrainPath(), bytes, &error)) << error;
  }
  void Install(const TerrainRows& rows) { InstallBytes(TerrainFileImage(rows)); }

  // Rows first..first+count-1 of n cells each, cell c holding fn(row, c).
  static void FillRows(TerrainRows& rows, int32_t first, int32_t count, int32_t n,
                       const std::function<uint8_t(int32_t, int32_t)>& fn) {
    // Rows that no call fills keep a length of 0, which the system treats as rows without terrain.
    for (int32_t r = first; r < first + count; ++r) {
      rows[r].resize(n);
      for (int32_t c = 0; c < n; ++c) rows[r][c] = fn(r, c);
    }
  }

  int ValidSlots() const {
    return static_cast<int>(std::count(std::begin(egpws.tile_valid_), std::end(egpws.tile_valid_), 1));
  }

  // bed must stay declared before egpws and block. Members are initialised in declaration order,
  // and both references are bound to objects that bed owns.
  AvionicsTestBed<CEGPWSSystem> bed;
  CEGPWSSystem& egpws;
  EGPWSSystemData& block;
  fs::path folder;
  LogCapture log;
};

TEST_F(EGPWSTest, ConstructionSetsDefaultsTablesAndRegistersItself) {
  // The system runs on one pass in four, so RunPasses(4) below means exactly one run.
  EXPECT_EQ(egpws.RateDivider(), 4);
  EXPECT_EQ(block.GPWS_flaps_selector, 2);
  EXPECT_EQ(block.GPWS_takeoff_mode, 1);
  EXPECT_EQ(egpws.previousSoundIdle, 39);
  EXPECT_EQ(bed.registry.getObject("EGPWS SYS INST"), &egpws);
  EXPECT_EQ(egpws.memo_row_, -1);
  EXPECT_EQ(egpws.memo_slot_, -1);
  EXPECT_EQ(ValidSlots(), 0);
  // Truncated toward zero: sin 0.4 degrees x 32767 is 228.7.
  EXPECT_EQ(egpws.sineTable[900], 32767);
  EXPECT_EQ(egpws.cosineTable[900], 0);
  EXPECT_EQ(egpws.cosineTable[1800], -32767);
  // The tables are indexed in tenths of a degree and go on past a full turn: entry 3604 is 360.4
  // degrees, the same angle as 0.4.
  EXPECT_EQ(egpws.sineTable[3604], 228);

  // This destroys the system that egpws refers to, so from here on only the registry may be asked.
  bed.system.reset();
  EXPECT_EQ(bed.registry.getObject("EGPWS SYS INST"), nullptr);
}

TEST_F(EGPWSTest, RowsOutsideTheIndexGiveZeroWithoutTouchingCacheOrFile) {
  TerrainRows rows(kTerrainFileRows);
  // The first and last valid rows hold 9, so an implementation that clamped a bad row number
  // instead of refusing it would return 9 and fail.
  FillRows(rows, 0, 1, 10, [](int32_t, int32_t) { return 9; });
  FillRows(rows, 19201, 1, 10, [](int32_t, int32_t) { return 9; });
  Install(rows);
  for (int32_t row : {-1, 19202, INT32_MIN, INT32_MAX}) EXPECT_EQ(egpws.GetTerrainElevationCode(row, 0), 0) << row;
  // The range check comes before the file is opened, so a bad row number costs no file access and
  // leaves the memo and the slots as they were.
  EXPECT_EQ(egpws.terrain_file_opened_, 0);
  EXPECT_EQ(egpws.memo_row_, -1);
  EXPECT_EQ(ValidSlots(), 0);

  // Columns are counted in cells of the aircraft's own row, so that row must have cells before any
  // look-up can succeed. Row 0 has 10.
  egpws.aircraftRow = 0;
  EXPECT_EQ(egpws.GetTerrainElevationCode(0, 0), 9);
  EXPECT_EQ(egpws.GetTerrainElevationCode(19201, 0), 9);
}

// A column is given in cells of the aircraft's row and scaled by the ratio of the two row lengths.
// Rows 100, 101 and 102 have 10, 20 and 5 cells, so column 3 becomes cell 6 in row 101 and cell 1
// in row 102. Each cell holds its index plus one, so a result names the cell that was read.
TEST_F(EGPWSTest, ColumnsWrapRoundTheAircraftsRowAndScaleIntoOtherRows) {
  TerrainRows rows(kTerrainFileRows);
  FillRows(rows, 100, 1, 10, [](int32_t, int32_t c) { return static_cast<uint8_t>(c + 1); });
  FillRows(rows, 101, 1, 20, [](int32_t, int32_t c) { return static_cast<uint8_t>(c + 1); });
  FillRows(rows, 102, 1, 5, [](int32_t, int32_t c) { return static_cast<uint8_t>(c + 1); });
  Install(rows);
  egpws.aircraftRow = 100;
  struct Case {
    int32_t row, column;
    uint8_t code;
    const char* note;
  };
  // The two large cases need a 64-bit product: 300,000,000 x 20 is 6,000,000,000, which divided by
  // 10 and wrapped over 20 cells lands on cell 0. For -300,000,001 the scaled column is
  // -600,000,002, two left of cell 0, so cell 18 with code 19.
  const Case cases[] = {
      {100, 0, 1, "first cell"},
      {100, -1, 10, "one left of cell 0 is the last cell"},
      {100, 10, 1, "the row's length is cell 0"},
      {100, -11, 10, "more than a turn west"},
      {100, 25, 6, "more than a turn east"},
      {101, 3, 7, "a row twice as long doubles the column"},
      {101, 9, 19, "doubled, last cell"},
      {101, 10, 1, "doubled past the end wraps"},
      {102, 3, 2, "a row half as long halves the column"},
      {101, 300'000'000, 1, "the product passes 32 bits"},
      {101, -300'000'001, 19, "negative product past 32 bits"},
  };
  for (const Case& c : cases) EXPECT_EQ(egpws.GetTerrainElevationCode(c.row, c.column), c.code) << c.note;
}

TEST_F(EGPWSTest, FullCacheReplacesTheLeastRecentlyLoadedSlotLowestFirst) {
  TerrainRows rows(kTerrainFileRows);
  // Two rows more than there are slots, so that two loads find the cache full. The literals 2200
  // and 2201 below must name rows that are in the file but not yet cached, so they depend on
  // kCacheSlots.
  FillRows(rows, 1000, CEGPWSSystem::kCacheSlots + 2, 3,
           [](int32_t r, int32_t) { return static_cast<uint8_t>(r % 250 + 1); });
  Install(rows);
  egpws.aircraftRow = 1000;
  // An empty cache fills from slot 0 upwards, so row 1000 + s sits in slot s. The later checks
  // rely on this: slot 300 holds row 1300.
  for (int32_t s = 0; s < CEGPWSSystem::kCacheSlots; ++s) ASSERT_EQ(egpws.LoadTerrainRow(1000 + s), s);
  ASSERT_EQ(ValidSlots(), CEGPWSSystem::kCacheSlots);

  // All stamps equal: the lowest slot goes.
  EXPECT_EQ(egpws.LoadTerrainRow(2200), 0);
  EXPECT_EQ(egpws.GetTerrainElevationCode(2200, 0), 2200 % 250 + 1);

  // Smallest stamp, the first of two equal ones.
  for (int32_t s = 0; s < CEGPWSSystem::kCacheSlots; ++s) egpws.tile_load_stamp_[s] = 100 + s;
  // Set after the loop, so that these two slots are older than all the others, whose stamps start
  // at 100. The higher slot is written first to show that the slot number breaks the tie, not the
  // order of writing.
  egpws.tile_load_stamp_[700] = 5;
  egpws.tile_load_stamp_[300] = 5;
  EXPECT_EQ(egpws.LoadTerrainRow(2201), 300);
  EXPECT_EQ(egpws.tile_row_[300], 2201);
  // Row 1300 lost its slot and comes back through the next oldest.
  egpws.tile_load_stamp_[300] = 10'000;
  EXPECT_EQ(egpws.LoadTerrainRow(1300), 700);
}

// The memo holds the row and slot of the last look-up, so neighbouring cells of one row skip the
// slot search. The test makes this visible by spoiling the slot's row number behind the memo's
// back.
TEST_F(EGPWSTest, TheMemoAnswersARepeatedRowWithoutSearching) {
  TerrainRows rows(kTerrainFileRows);
  FillRows(rows, 500, 2, 4, [](int32_t r, int32_t) { return static_cast<uint8_t>(r - 490); });
  Install(rows);
  egpws.aircraftRow = 500;
  EXPECT_EQ(egpws.GetTerrainElevationCode(500, 1), 10);
  const int32_t slot = egpws.memo_slot_;
  ASSERT_EQ(egpws.memo_row_, 500);
  // A search would no longer find the row in its slot; the memo still does.
  egpws.tile_row_[slot] = -7;
  EXPECT_EQ(egpws.GetTerrainElevationCode(500, 2), 10);
  EXPECT_EQ(ValidSlots(), 1);

  // Looking up row 501 moves the memo away from row 500. The next look-up of 500 has to search,
  // finds no slot with that number and loads the row again, so the spoiled slot, row 501 and the
  // new copy make three valid slots.
  EXPECT_EQ(egpws.GetTerrainElevationCode(501, 0), 11);
  EXPECT_EQ(egpws.GetTerrainElevationCode(500, 0), 10);
  EXPECT_EQ(ValidSlots(), 3) << "after another row the search runs and loads the row again";
}

TEST_F(EGPWSTest, CellCodesAreMetresAndTruncatedFeet) {
  struct Case {
    uint8_t code;
    int32_t feet;
  };
  // 255 is 8,129 m, 26,669.95 ft: truncated, not rounded.
  for (const Case c : {Case{0, 0}, Case{1, 3}, Case{2, 108}, Case{40, kFt40}, Case{255, 26669}}) {
    EXPECT_EQ(CEGPWSSystem::ElevationFeet(c.code), c.feet) << int{c.code};
  }
}

// Rows count 120 to the degree from 80 S, and a latitude beyond 80 N is held at (80 + 80) x 120 =
// 19200. The column is the longitude east x 120 x the cosine of the latitude, and here the true
// latitude counts.
TEST_F(EGPWSTest, SensorsClampTheRowButNotTheColumnsLatitude) {
  FDESystemPositionType& pos = bed.Position();
  pos.latitude_rad = 80.5 * kRadPerDeg;
  pos.longitude_rad = 10.0 * kRadPerDeg;
  pos.altitude_m = 1000.0;
  egpws.ReadSensors();
  EXPECT_EQ(egpws.aircraftRow, 19200);
  // cos 80.5 x 1200 = 198.06; the clamped latitude would give 208.
  EXPECT_EQ(egpws.aircraftColumn, 198);
  EXPECT_NEAR(egpws.altitudeFeet, 3280.8399, 1e-6);

  pos.latitude_rad = -48.0 * kRadPerDeg;
  pos.longitude_rad = -10.0 * kRadPerDeg;  // 350 E
  egpws.ReadSensors();
  // (-48 + 80) x 120 = 3840.
  EXPECT_EQ(egpws.aircraftRow, 3840);
  // The cosine is the same north and south of the equator, so 48.0 serves for 48 S. A western
  // longitude is turned into 0 to 360 east first, because columns count eastwards from 0.
  EXPECT_EQ(egpws.aircraftColumn, CEGPWSSystem::ColumnOfLongitude(48.0, 350.0));

  // A position that is not finite leaves the cell as it was.
  pos.latitude_rad = std::nan("");
  egpws.ReadSensors();
  EXPECT_EQ(egpws.aircraftRow, 3840);
}

TEST_F(EGPWSTest, SensorsTakeTheFirstValidUnitsAndThePowerBreaker) {
  bed.SetBreakerPowered("electricsData_->CBs.Avionics[1]", 1, true);
  // The air data unit carries an invalid flag while the AHRS and the radio altimeter carry valid
  // flags, so "not usable" is 1 here and 0 for the other two.
  bed.air_data->ADC[0].outputs.invalid = 1;
  bed.air_data->ADC[1].outputs.IAS = 155.0;
  bed.ahrs->AHRS[1].outputs.vSpeed_Valid = 1;
  bed.ahrs->AHRS[1].outputs.vSpeed = -800.0;
  bed.ahrs->AHRS[1].outputs.Bank_rad = 0.5;
  NavSystemData& nav = *GetNavSystemData(&bed.registry);
  nav.RadioAltimeters[1].valid = 1;
  // The fractions show truncation toward zero: 812.9 becomes 812, and -1200.7 becomes -1200 where
  // rounding down would give -1201.
  nav.RadioAltimeters[1].altitude_prev = 812.9;
  nav.RadioAltimeters[1].vertical_rate = -1200.7;
  egpws.ReadSensors();
  EXPECT_EQ(egpws.systemPowered, 1);
  EXPECT_EQ(bed.BreakerLoad("electricsData_->CBs.Avionics[1]", 1), 19);
  EXPECT_DOUBLE_EQ(egpws.indicatedAirspeed, 155.0);
  EXPECT_DOUBLE_EQ(egpws.verticalSpeed, -800.0);
  EXPECT_NEAR(egpws.bankAngle, 28.6479, 1e-3);
  EXPECT_EQ(egpws.radioAltitude, 812);
  EXPECT_EQ(egpws.radioAltitudeRate, -1200);

  // With no valid unit left each value falls back to a fixed default instead of holding its last
  // reading: 140 kt, 0 ft/min, 2,500 ft and a rate of 0.
  bed.air_data->ADC[1].outputs.invalid = 1;
  bed.ahrs->AHRS[1].outputs.vSpeed_Valid = 0;
  nav.RadioAltimeters[1].valid = 0;
  egpws.ReadSensors();
  EXPECT_DOUBLE_EQ(egpws.indicatedAirspeed, 140.0);
  EXPECT_DOUBLE_EQ(egpws.verticalSpeed, 0.0);
  EXPECT_EQ(egpws.radioAltitude, 2500);
  EXPECT_EQ(egpws.radioAltitudeRate, 0);
}

TEST_F(EGPWSTest, LookAheadDistanceRefreshesOnlyWhilePassCounterBit7IsSet) {
  bed.Instruments().IAS_kt = 180.0;
  bed.fde->GS = 20.0;
  // Bit 7 has the value 128, so it stays clear for the first 128 passes and no refresh can happen,
  // whatever the speeds are.
  bed.RunPasses(128);
  EXPECT_EQ(egpws.lookAheadDistance, 0.0) << "no refresh run yet";
  bed.RunPasses(8);
  EXPECT_EQ(egpws.lookAheadDistance, 1e-9) << "at or below 30 kt";
  // Airspeed stays at 180 throughout, so the jump from 1e-9 to 5.0 shows that the 30 kt limit
  // applies to ground speed.
  bed.fde->GS = 200.0;
  bed.RunPasses(8);
  EXPECT_DOUBLE_EQ(egpws.lookAheadDistance, 5.0);
  // 128 + 8 + 8 passes have gone by, so this brings the total to 256, where bit 7 clears again.
  // Ground speed drops only after that, or a refresh still inside the window would pick up the 20
  // kt.
  bed.RunPasses(256 - 144);
  bed.fde->GS = 20.0;
  bed.RunPasses(8);
  EXPECT_DOUBLE_EQ(egpws.lookAheadDistance, 5.0) << "bit 7 clear: held";
}

// Damage is confined to what it touches. A file that cannot be opened, or whose index is short,
// gives no terrain at all, while a bad index entry costs only its own row.
TEST_F(EGPWSTest, BrokenTerrainFilesGiveNoTerrainAndOneLogLine) {
  // Rows 100 (the aircraft's) and 101 are good; the cases break others.
  auto good_image = [] {
    TerrainRows rows(kTerrainFileRows);
    FillRows(rows, 100, 2, 8, [](int32_t r, int32_t) { return static_cast<uint8_t>(r - 90); });
    FillRows(rows, 102, 3, 8, [](int32_t, int32_t) { return 7; });
    return TerrainFileImage(rows);
  };
  struct Case {
    const char* note;
    std::function<void(std::vector<uint8_t>&)> damage;  // null: no file at all
    const char* log_text;
    std::vector<int32_t> no_terrain_rows;
    bool is_good_row_kept;
    bool is_fifo = false;  // a FIFO nobody writes in the file's place
  };
  // An index entry takes 8 bytes, so 8 * 50 bytes leave 50 whole entries and no cells. Cutting a
  // single byte refuses row 104 alone, because its cells are the last in the file. An offset of
  // size - 4 with 8 cells overruns the end by 4 bytes.
  const Case cases[] = {
      {"missing file", nullptr, "cannot open the terrain file", {100, 101, 102}, false},
      {"a FIFO", nullptr, "cannot open the terrain file", {100, 101, 102}, false, true},
      {"truncated index", [](std::vector<uint8_t>& b) { b.resize(8 * 50); }, "short row index: 50 of 19202 rows, 0",
       {100, 101, 102}, false},
      {"index cut inside the cells", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }, "1 rows refused",
       {104}, true},
      {"offsets past the end",
       [](std::vector<uint8_t>& b) {
         SetTerrainIndexEntry(b, 102, 8, static_cast<int32_t>(b.size()) - 4);
         SetTerrainIndexEntry(b, 103, 8, INT32_MAX);
         SetTerrainIndexEntry(b, 104, 8, -16);
       },
       "3 rows refused", {102, 103, 104}, true},
      {"oversized and negative lengths",
       [](std::vector<uint8_t>& b) {
         SetTerrainIndexEntry(b, 102, 43221, 0);
         SetTerrainIndexEntry(b, 103, -1, 0);
         SetTerrainIndexEntry(b, 104, INT32_MIN, 0);
       },
       "3 rows refused", {102, 103, 104}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // The previous case's file has to go first: mkfifo fails on a path that exists, and the
    // missing-file case needs nothing there.
    fs::remove(TerrainPath());
    if (c.is_fifo) {
      // Opening a FIFO for reading normally blocks until a writer turns up, so a plain open would
      // hang the pass here. The system has to give up at once and report it like a missing file.
      ASSERT_EQ(::mkfifo(TerrainPath().c_str(), 0600), 0);
    }
    if (c.damage) {
      std::vector<uint8_t> image = good_image();
      c.damage(image);
      InstallBytes(image);
    }
    // Makes the system forget the file of the previous case, so that the next look-up opens and
    // checks the new one. The log is cleared afterwards, so that the line count covers this case
    // alone.
    egpws.ResetTileCache();
    log.Clear();
    egpws.aircraftRow = 100;
    for (int32_t row : c.no_terrain_rows) {
      // The first cell, the last cell and a column that wraps to the last one. Rows 100 to 104 all
      // have 8 cells, so columns need no scaling.
      for (int32_t column : {0, 7, -1}) EXPECT_EQ(egpws.GetTerrainElevationCode(row, column), 0) << row;
    }
    EXPECT_EQ(egpws.GetTerrainElevationCode(101, 3), c.is_good_row_kept ? 11 : 0);
    // Row 5000 never had cells. Looking it up last gives the system one more chance to retry a
    // failed file, which would add a second log line.
    EXPECT_EQ(egpws.GetTerrainElevationCode(5000, 3), 0);
    ASSERT_EQ(log.lines().size(), 1u) << "one line, and the file is not tried again";
    EXPECT_NE(log.lines()[0].find(c.log_text), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find(TerrainPath()), std::string::npos) << log.lines()[0];
  }
}

// The length of the aircraft's row is the divisor when a column is wrapped and scaled, so a length
// of 0 has to be caught before the division, even when the requested row has cells.
TEST_F(EGPWSTest, ARowWithoutCellsAsTheAircraftsOwnRowGivesZero) {
  TerrainRows rows(kTerrainFileRows);
  FillRows(rows, 100, 1, 8, [](int32_t, int32_t) { return 9; });
  Install(rows);
  egpws.aircraftRow = 101;  // length 0
  EXPECT_EQ(egpws.GetTerrainElevationCode(100, 3), 0);
  egpws.aircraftRow = 100;
  EXPECT_EQ(egpws.GetTerrainElevationCode(101, 3), 0);
  EXPECT_EQ(egpws.GetTerrainElevationCode(100, 3), 9);
}

TEST_F(EGPWSTest, ARowReadCutShortByTheFileLeavesNoOlderCells) {
  TerrainRows rows(kTerrainFileRows);
  FillRows(rows, 100, 1, 8, [](int32_t, int32_t) { return 9; });
  // Long rows between keep the last row out of the stream's read buffer.
  FillRows(rows, 200, 10, 1000, [](int32_t, int32_t) { return 1; });
  FillRows(rows, 5000, 1, 8, [](int32_t, int32_t) { return 5; });
  Install(rows);
  egpws.aircraftRow = 100;
  // Puts eight cells of 9 into slot 0, so that leftovers would be recognisable. It also opens the
  // file, so the index is checked against the full size and row 5000 is accepted.
  ASSERT_EQ(egpws.GetTerrainElevationCode(100, 6), 9);
  // The file shrinks while open: row 5000 then reads 4 of its 8 cells into
  // the slot that held row 100.
  fs::resize_file(TerrainPath(), fs::file_size(TerrainPath()) - 4);
  // Slot 0 is freed by hand so that the next load takes it, and the memo is dropped with it,
  // because it still points row 100 at that slot.
  egpws.tile_valid_[0] = 0;
  egpws.memo_row_ = -1;
  EXPECT_EQ(egpws.GetTerrainElevationCode(5000, 2), 5);
  EXPECT_EQ(egpws.memo_slot_, 0);
  // Cell 6 lies in the missing half. It must read 0, not the 9 that row 100 left at the same
  // place.
  EXPECT_EQ(egpws.GetTerrainElevationCode(5000, 6), 0);
}

// x counts cells to the right of the track and y cells ahead. One function gives the rows north
// and the other the columns east.
TEST_F(EGPWSTest, RotationTurnsAheadIntoRowsNorthAndColumnsEast) {
  struct Case {
    double track_deg;
    int32_t x, y, rows_north, columns_east;
  };
  // At 270 degrees the exact result for x = 2, y = 10 is 2 rows north and 10 columns west. The
  // integer arithmetic gives 1 and -9, and these checks pin that result.
  const Case cases[] = {
      {0.0, 3, 10, 10, 3}, {90.0, 0, 10, 0, 10}, {180.0, 0, 10, -10, 0},
      // The tables' truncated values and the halving round these down by one.
      {270.0, 2, 10, 1, -9}, {45.0, 0, 100, 70, 71},
  };
  for (const Case& c : cases) {
    // The track goes in negated. With the plain angle a track of 90 degrees would send ahead to
    // the west instead of the east.
    egpws.SetRotation(-c.track_deg, 0, 0, 0);
    EXPECT_EQ(egpws.RotateCoordinate(c.x, c.y), c.rows_north) << c.track_deg;
    EXPECT_EQ(egpws.RotateColumnCoordinate(c.x, c.y), c.columns_east) << c.track_deg;
  }
}

// Pictures: rows 1000.. of 100 cells around the aircraft at row 1000, column 50,
// heading north; the code of a cell depends on its column offset from the aircraft.
class EGPWSPictureTest : public EGPWSTest {
 protected:
  static constexpr int32_t kRow = 1000;
  static constexpr int32_t kColumn = 50;

  // Sets the position directly and runs no sensors, so these values hold only as long as a test
  // calls the steps itself. RunPasses derives them again from the bed's position.
  EGPWSPictureTest() {
    bed.efis->MFD1_.range = 30;  // scale 2/15: column offsets -6..6, rows 0..9
    bed.efis->MFD1_.wxrDisplay = 1;
    bed.efis->MFD1_.system_page = 6;
    egpws.aircraftRow = kRow;
    egpws.aircraftColumn = kColumn;
  }
  void InstallColumns(const std::function<uint8_t(int32_t)>& code_of_offset) {
    TerrainRows rows(kTerrainFileRows);
    // Covers rows 980 to 1099, all 100 cells long, so a column offset means the same in every one
    // of them and code_of_offset sees -50 to 49.
    FillRows(rows, kRow - 20, 120, 100, [&](int32_t, int32_t c) { return code_of_offset(c - kColumn); });
    Install(rows);
  }
  void SetAltitude(double ft) { egpws.altitudeFeet = ft; }
  // Repeats the order of a run: the grid of offsets first, then the fill that reads it. Sensors
  // are left out, so the altitude and position set by the test stay in force.
  void Refill(int d = 0) {
    block.EGPWS_overlay_rebuild[d] = 1;
    BuildGrid(d, static_cast<int16_t>(d == 0 ? bed.efis->MFD1_.range : bed.efis->MFD2_.range));
    egpws.FillTerrainOverlay(d);
  }
  void BuildGrid(int d, int16_t range) {
    block.EGPWS_overlay_rebuild[d] = 1;
    egpws.BuildOverlaySampleGrid(d, range);
  }
  void SetHeading(double deg) { bed.Position().heading_rad = deg * kRadPerDeg; }
  const EGPWS_MFD_OverlayType& Overlay(int d = 0) const { return block.EGPWS_MFD_Overlays[d]; }
  uint8_t Cell(int i, int j) const { return Overlay().terrainPicture[i][j]; }
};

// Picture row 0 and column 52 are the aircraft's place, so cell [74][52] is 74 steps straight
// ahead and [0][103] is 51 steps to the right. Offsets are the steps times n / 15, cut toward
// zero: at range 40, 74 x 16 / 15 gives 78, and at range 10, -52 x 4 / 15 gives -13.
TEST_F(EGPWSPictureTest, TheRangeSetsTheScaleAndUnlistedRangesUseTwoFifteenths) {
  struct Case {
    int16_t range;
    int32_t n;
  };
  const Case cases[] = {{10, 4}, {20, 8}, {40, 16}, {80, 32}, {160, 64}, {240, 96}, {30, 2}, {0, 2}, {-5, 2}};
  for (const Case& c : cases) {
    BuildGrid(0, c.range);
    EXPECT_EQ(egpws.sampleRowOffsets[0][74][52], 74 * c.n / 15) << c.range;
    EXPECT_EQ(egpws.sampleColumnOffsets[0][74][0], -52 * c.n / 15) << c.range;
    EXPECT_EQ(egpws.sampleColumnOffsets[0][0][103], 51 * c.n / 15) << c.range;
  }
}

// The grid keeps the heading it was built for and takes a new one only when the difference passes
// 5 degrees, so small heading changes do not turn the picture. The stored heading is truncated to
// whole degrees.
TEST_F(EGPWSPictureTest, TheGridTurnsOnlyBeyondFiveDegreesOfHeading) {
  BuildGrid(0, 40);
  ASSERT_EQ(egpws.sampleColumnOffsets[0][74][52], 0);
  SetHeading(4.5);
  BuildGrid(0, 40);
  EXPECT_EQ(egpws.lastHeading[0], 0);
  EXPECT_EQ(egpws.sampleColumnOffsets[0][74][52], 0) << "4.5 degrees: kept";
  SetHeading(6.2);
  // Clears the flag by hand and calls the system directly, because BuildGrid would set the flag
  // again.
  block.EGPWS_overlay_rebuild[0] = 0;
  egpws.BuildOverlaySampleGrid(0, 40);
  EXPECT_EQ(egpws.lastHeading[0], 0) << "no rebuild flag: nothing";
  BuildGrid(0, 40);
  EXPECT_EQ(egpws.lastHeading[0], 6);
  // 74 ahead on a track of 6 degrees: 7.7 cells east, scaled by 16/15.
  EXPECT_EQ(egpws.sampleColumnOffsets[0][74][52], 8);
  SetHeading(90.0);
  BuildGrid(0, 40);
  EXPECT_EQ(egpws.sampleRowOffsets[0][74][52], 0);
  EXPECT_EQ(egpws.sampleColumnOffsets[0][74][52], 74 * 16 / 15);

  // Through north: 358 to 2 degrees is a turn of 4.
  SetHeading(358.2);
  BuildGrid(0, 40);
  SetHeading(2.2);
  BuildGrid(0, 40);
  EXPECT_EQ(egpws.lastHeading[0], 358);
}

TEST_F(EGPWSPictureTest, ColourClassesFollowTheBandsAroundTheReferenceAltitude) {
  struct Case {
    bool relative;
    double reference_ft;
    int32_t margin_ft;
    uint8_t alert;
    uint8_t code;
    uint8_t colour;
    const char* note;
  };
  const double e = kFt40;
  // The relative cases compare the cell's 4,097 ft with the reference altitude, and both band
  // limits are exclusive: exactly 1,000 or 2,000 ft below gives 0, while 1,500 ft below gives 34.
  // The peaks cases compare with the highest terrain instead. Half of 4,097 is 2,048, so code 30
  // at 3,047 ft is above it, while code 20 at 1,998 ft only passes the quarter at 1,024.
  const Case cases[] = {
      {true, e + 300, 250, 0, 40, 36, "300 ft below, gear down margin"},
      {true, e + 300, 500, 0, 40, 66, "300 ft below, gear up margin"},
      {true, e + 1000, 250, 0, 40, 0, "exactly 1,000 ft below: boundary"},
      {true, e + 1500, 250, 0, 40, 34, "1,500 ft below"},
      {true, e + 2000, 250, 0, 40, 0, "exactly 2,000 ft below"},
      {true, e + 2500, 250, 0, 40, 0, "far below"},
      {true, e - 500, 250, 0, 40, 66, "500 ft above"},
      {true, e - 1500, 250, 0, 40, 68, "1,500 ft above"},
      {true, e - 2500, 250, 0, 40, 132, "2,500 ft above"},
      {true, e + 100, 250, 1, 40, 64, "caution area"},
      {true, e + 100, 250, 2, 40, 128, "warning area"},
      {true, e + 1500, 250, 2, 40, 34, "warning, but more than 250 ft below"},
      {true, 0.0, 250, 2, 0, 18, "sea stays water"},
      {false, 20000, 500, 0, 40, 32, "peaks: the highest"},
      {false, 20000, 500, 0, 30, 36, "peaks: above half"},
      {false, 20000, 500, 0, 20, 34, "peaks: above a quarter"},
      {false, 20000, 500, 0, 5, 0, "peaks: low"},
      {false, 20000, 500, 0, 0, 18, "peaks: sea"},
  };
  // Only the classification is called here, so the highest terrain that a fill would have found
  // has to be set by hand.
  egpws.highestTerrainFeet = kFt40;
  for (const Case& c : cases) {
    egpws.referenceAltitude = c.reference_ft;
    egpws.clearanceMargin = c.margin_ft;
    block.EGPWS_terrain_alert = c.alert;
    EXPECT_EQ(egpws.ClassifyTerrainColour(0, 0, c.code, c.relative), c.colour) << c.note;
  }
}

TEST_F(EGPWSPictureTest, TerrainWellBelowSelectsPeaksMode) {
  // West of the aircraft sea, then rising terrain to the east.
  InstallColumns([](int32_t off) -> uint8_t {
    return off < 0 ? 0 : off == 0 ? 5 : off == 1 ? 20 : off == 2 ? 30 : 40;
  });
  SetAltitude(20000.0);
  Refill();
  EXPECT_EQ(Overlay().peaksMode, 1);
  EXPECT_EQ(egpws.highestTerrainFeet, kFt40);
  // The indications are in hundreds of feet, so 4,097 becomes 40. The unary plus turns the byte
  // into an int, which makes a failure print a number instead of a character.
  EXPECT_EQ(+Overlay().terrainMaxIndication, kFt40 / 100);
  EXPECT_EQ(+Overlay().terrainMinIndication, 0);
  EXPECT_EQ(Cell(10, 0), 18) << "sea";
  EXPECT_EQ(Cell(10, 103), 32) << "highest terrain";
  EXPECT_EQ(Cell(10, 52), 0) << "low terrain";
  EXPECT_EQ(std::atomic_ref<uint8_t>(block.EGPWS_MFD_Overlays[0].pictureReady).load(), 1);
}

TEST_F(EGPWSPictureTest, TheGearHandleSetsTheClearanceMargin) {
  // A high cell east keeps the picture relative; the cell ahead is 300 ft below.
  InstallColumns([](int32_t off) -> uint8_t { return off > 3 ? 60 : 40; });
  SetAltitude(kFt40 + 300.0);
  bed.flight_controls->sensors.GearHandlePos = 1;
  Refill();
  EXPECT_EQ(Overlay().peaksMode, 0);
  EXPECT_EQ(egpws.clearanceMargin, 250);
  // Row 20 is 20 x 2 / 15 = 2 terrain rows ahead and column 52 is offset 0, so this cell has code
  // 40, 300 ft below the aircraft. That is outside the 250 ft margin but inside the 500 ft one.
  EXPECT_EQ(Cell(20, 52), 36);
  bed.flight_controls->sensors.GearHandlePos = 0;
  Refill();
  EXPECT_EQ(egpws.clearanceMargin, 500);
  EXPECT_EQ(Cell(20, 52), 66);
  EXPECT_EQ(Cell(20, 103), 68) << kFt60 - (kFt40 + 300) << " ft above";
}

TEST_F(EGPWSPictureTest, ASteepDescentLooksOneMinuteAhead) {
  InstallColumns([](int32_t) -> uint8_t { return 40; });
  SetAltitude(kFt40 + 1500.0);
  bed.Position().vDown_fps = 20.0;  // 1,200 ft/min down
  Refill();
  // 20 ft/s for 60 seconds is 1,200 ft, and 1,500 - 1,200 leaves 300 ft above the terrain. At 200
  // ft/s the loss of 12,000 ft is more than the altitude itself, so the result stops at 0.
  EXPECT_DOUBLE_EQ(egpws.referenceAltitude, kFt40 + 300.0);
  bed.Position().vDown_fps = 200.0;
  Refill();
  EXPECT_DOUBLE_EQ(egpws.referenceAltitude, 0.0) << "never below 0";
}

// The search for the highest code starts at 2, not 0, so a picture of nothing but sea still
// reports 33 m, or 108 ft, and an indication of 1. The lowest value is not affected and stays 0.
TEST_F(EGPWSPictureTest, AnAllSeaPictureStillCountsTwoAsTheHighestCode) {
  InstallColumns([](int32_t) -> uint8_t { return 0; });
  SetAltitude(3000.0);
  Refill();
  EXPECT_EQ(egpws.highestTerrainFeet, 108);
  EXPECT_EQ(+Overlay().terrainMaxIndication, 1);
  EXPECT_EQ(+Overlay().terrainMinIndication, 0);
  EXPECT_EQ(Overlay().peaksMode, 1);
  for (int i = 0; i < CEGPWSSystem::kPictureRows; ++i) {
    for (int j = 0; j < CEGPWSSystem::kPictureColumns; ++j) ASSERT_EQ(Cell(i, j), 18) << i << "," << j;
  }
}

TEST_F(EGPWSPictureTest, AnExhaustedTimeBudgetHandsOverThePreviousCodes) {
  InstallColumns([](int32_t off) -> uint8_t { return off < 0 ? 0 : 40; });
  SetAltitude(20000.0);
  Refill();
  // A copy, not a reference: Overlay() refers to the live block, which the next refill writes to.
  const EGPWS_MFD_OverlayType first = Overlay();
  ASSERT_EQ(+first.terrainMaxIndication, kFt40 / 100);
  block.EGPWS_MFD_Overlays[0].pictureReady = 0;

  // The aircraft moves over the sea rows; the budget is spent before row 0.
  egpws.aircraftRow = 5000;
  g_counter_now = kCounterFrequency / 100;  // 10 ms after the tick started
  Refill();
  EXPECT_EQ(Overlay().pictureReady, 1);
  EXPECT_EQ(+Overlay().terrainMaxIndication, +first.terrainMaxIndication);
  EXPECT_EQ(+Overlay().terrainMinIndication, +first.terrainMinIndication);
  EXPECT_EQ(0, std::memcmp(Overlay().terrainPicture, first.terrainPicture, sizeof first.terrainPicture));

  // Within the budget the new position fills.
  g_counter_now = kCounterFrequency / 1000;
  Refill();
  // This cell was 32, the highest terrain, in the first picture.
  EXPECT_EQ(Cell(10, 103), 18);
}

TEST_F(EGPWSPictureTest, RunsRefillOnRangeChangesAndHandAnEmptyPictureWhenTerrainGoesOff) {
  InstallColumns([](int32_t off) -> uint8_t { return off < 0 ? 0 : 40; });
  FDESystemPositionType& pos = bed.Position();
  // The extra half row puts the aircraft in the middle of row 1000, so rounding in the conversion
  // to radians and back cannot tip it into row 999.
  pos.latitude_rad = (-80.0 + (kRow + 0.5) / 120.0) * kRadPerDeg;
  pos.altitude_m = 20000.0 / kFtPerMetre;
  // The system only ever sets this flag in these checks, so the test clears it after each expected
  // refill to tell a new picture from an old one.
  auto& ready = block.EGPWS_MFD_Overlays[0].pictureReady;

  bed.RunPasses(4);
  EXPECT_EQ(ready, 1) << "the first run sees a new range and terrain selected";
  EXPECT_EQ(block.EGPWS_MFD_Overlays[1].pictureReady, 0) << "the right display shows nothing";
  const int32_t row = egpws.aircraftRow;
  EXPECT_EQ(row, kRow);
  EXPECT_NE(Cell(10, 0), 0);
  ready = 0;

  bed.RunPasses(4);
  EXPECT_EQ(ready, 0) << "nothing changed: no refill";
  bed.efis->MFD1_.range = 40;
  bed.RunPasses(4);
  EXPECT_EQ(ready, 1);
  ready = 0;
  bed.efis->MFD1_.system_page = 5;
  bed.efis->MFD1_.range = 80;
  bed.RunPasses(4);
  EXPECT_EQ(ready, 0) << "not on the navigation format";
  bed.efis->MFD1_.system_page = 6;
  // 97 runs in a row are enough to meet a forced refill, wherever the run count stands at the
  // start.
  bed.RunPasses(4 * 97);
  EXPECT_EQ(ready, 1) << "the forced refill every 97 runs";
  ready = 0;

  bed.efis->MFD1_.wxrDisplay = 0;
  bed.RunPasses(4);
  // Switching terrain off still hands over one picture, filled with 0. Otherwise the display would
  // keep the last terrain. Zero differs from sea, which is 18.
  EXPECT_EQ(ready, 1);
  for (int i = 0; i < CEGPWSSystem::kPictureRows; ++i) {
    for (int j = 0; j < CEGPWSSystem::kPictureColumns; ++j) ASSERT_EQ(Cell(i, j), 0);
  }
}

// Rows around 48 N, each cell of row r holding r - 15260.
class EGPWSReadAheadTest : public EGPWSTest {
 protected:
  // (48 + 80) x 120 = 15360.
  static constexpr int32_t kRow = 15360;  // 48 N
  EGPWSReadAheadTest() {
    TerrainRows rows(kTerrainFileRows);
    // Rows 15300 to 15420 get the codes 40 to 160, which fit a byte and differ from row to row. A
    // code therefore tells which row was read, and the column does not matter.
    FillRows(rows, kRow - 60, 121, 50, [](int32_t r, int32_t) { return static_cast<uint8_t>(r - 15260); });
    Install(rows);
    bed.Position().latitude_rad = 48.0 * kRadPerDeg;
    bed.Position().longitude_rad = 11.0 * kRadPerDeg;
  }
  static uint8_t Code(int32_t row) { return static_cast<uint8_t>(row - 15260); }
  // Runs, with the reader's queue emptied between them, until it stays empty.
  void RunWithReads() {
    for (int i = 0; i < 3; ++i) {
      // Emptying the queue first lets the following run take the finished rows and queue whatever
      // it still lacks.
      egpws.terrain_reader_.RunQueued();
      bed.RunPasses(4);
    }
  }
  int SlotsHolding(int32_t row) const {
    int n = 0;
    // Counts instead of searching, so that a row held twice shows up as 2. The valid flag is
    // tested too, because an empty slot may still carry an old row number.
    for (int32_t s = 0; s < CEGPWSSystem::kCacheSlots; ++s) n += egpws.tile_valid_[s] && egpws.tile_row_[s] == row;
    return n;
  }
};

TEST_F(EGPWSReadAheadTest, RowsNearTheAircraftAreReadOffThePassAndTakenOnTheNextRun) {
  // In manual mode queued reads wait for RunQueued, so the test decides between which runs they
  // finish.
  egpws.terrain_reader_.set_manual(true);
  bed.RunPasses(4);
  EXPECT_EQ(egpws.rows_read_on_pass, 1u) << "the aircraft's own row, on the first run";
  EXPECT_EQ(SlotsHolding(kRow + 3), 0) << "queued, not read on the pass";
  RunWithReads();
  for (int32_t k = -8; k <= 8; ++k) EXPECT_EQ(SlotsHolding(kRow + k), 1) << k;

  // Four rows north: every look-up of the run finds its row in the cache.
  bed.Position().latitude_rad = (48.0 + 4.5 / 120.0) * kRadPerDeg;
  bed.RunPasses(4);
  EXPECT_EQ(egpws.aircraftRow, kRow + 4);
  EXPECT_EQ(egpws.rows_read_on_pass, 1u);
  egpws.aircraftRow = kRow;
  for (int32_t k = -8; k <= 8; ++k) EXPECT_EQ(egpws.GetTerrainElevationCode(kRow + k, 0), Code(kRow + k)) << k;
  EXPECT_EQ(egpws.rows_read_on_pass, 1u);
}

// A row can arrive twice, once through a look-up that could not wait and once through the reader.
// The second copy has to be dropped when the run takes the finished reads, or the row would use up
// two slots.
TEST_F(EGPWSReadAheadTest, ARowLookedUpBeforeItsReadFinishesIsHeldOnce) {
  egpws.terrain_reader_.set_manual(true);
  bed.RunPasses(4);
  // Queued for the reader; the look-up reads it itself.
  EXPECT_EQ(egpws.GetTerrainElevationCode(kRow + 2, 7), Code(kRow + 2));
  EXPECT_EQ(egpws.rows_read_on_pass, 2u);
  egpws.terrain_reader_.RunQueued();
  bed.RunPasses(4);
  EXPECT_EQ(SlotsHolding(kRow + 2), 1);
  EXPECT_EQ(egpws.GetTerrainElevationCode(kRow + 2, 7), Code(kRow + 2));

  // A finished read that the next run has not yet taken answers a look-up.
  bed.Position().latitude_rad = (48.0 + 20.5 / 120.0) * kRadPerDeg;
  bed.RunPasses(4);
  ASSERT_EQ(egpws.aircraftRow, kRow + 20);
  // Moving 20 rows north left the cached rows behind, and the count may have grown in that run, so
  // it is taken afresh here. Row kRow + 25 is within 8 of the new position and therefore queued.
  const uint64_t before = egpws.rows_read_on_pass;
  egpws.terrain_reader_.RunQueued();
  EXPECT_EQ(egpws.GetTerrainElevationCode(kRow + 25, 0), Code(kRow + 25));
  EXPECT_EQ(egpws.rows_read_on_pass, before);
}

TEST_F(EGPWSReadAheadTest, TheReadersOwnThreadFillsTheSameRows) {
  for (int i = 0; i < 3; ++i) {
    bed.RunPasses(4);
    // Waiting for the thread after each run makes its reads finish before the next run takes them,
    // so the result does not depend on timing.
    egpws.terrain_reader_.WaitIdle();
  }
  bed.RunPasses(4);
  for (int32_t k = -8; k <= 8; ++k) EXPECT_EQ(SlotsHolding(kRow + k), 1) << k;
  for (int32_t k = -8; k <= 8; ++k) EXPECT_EQ(egpws.GetTerrainElevationCode(kRow + k, 3), Code(kRow + k)) << k;
  EXPECT_EQ(egpws.rows_read_on_pass, 1u);
  // A reset waits for the reader and empties the cache.
  bed.Position().latitude_rad = (48.0 + 30.0 / 120.0) * kRadPerDeg;
  bed.RunPasses(4);
  // The run just before queued rows around the new position, so the reader may still be busy here.
  // A read that finished after the reset must not put its row back into the emptied cache.
  egpws.ResetTileCache();
  EXPECT_EQ(ValidSlots(), 0);
}

TEST_F(EGPWSTest, TheShippedRegionShowsTerrainAtTheStartThatTurnsWithTheHeading) {
  TerrainRegion region;
  std::string error;
  ASSERT_TRUE(ReadTerrainRegion(std::string(SourceDir()) + "/aircraft/terrain/region.txt", &region, &error)) << error;
  Install(GenerateTerrainRows(region));
  FDESystemPositionType& pos = bed.Position();
  pos.latitude_rad = 48.0 * kRadPerDeg;
  pos.longitude_rad = 11.0 * kRadPerDeg;
  pos.altitude_m = 2000.0 / kFtPerMetre;  // about 350 ft above the field
  bed.efis->MFD1_.range = 40;
  bed.efis->MFD1_.wxrDisplay = 1;
  bed.efis->MFD1_.system_page = 6;
  const auto& overlay = block.EGPWS_MFD_Overlays[0];
  bed.RunPasses(4);
  ASSERT_EQ(overlay.pictureReady, 1);
  EXPECT_EQ(overlay.peaksMode, 0) << "hills within 2,000 ft of the aircraft";
  EXPECT_GT(+overlay.terrainMaxIndication, 16);
  // 7800 is 75 rows x 104 columns, the whole picture copied as one run of bytes, because the next
  // fill overwrites it.
  std::vector<uint8_t> north(&overlay.terrainPicture[0][0], &overlay.terrainPicture[0][0] + 7800);
  EXPECT_GT(std::count(north.begin(), north.end(), 66), 100) << "terrain near the aircraft's level";

  EXPECT_EQ(egpws.sampleRowOffsets[0][0][103], 0);
  EXPECT_EQ(egpws.sampleColumnOffsets[0][0][103], 51 * 16 / 15) << "heading north, right is east";

  pos.heading_rad = 90.5 * kRadPerDeg;
  block.EGPWS_MFD_Overlays[0].pictureReady = 0;
  // Going to 20 and back to 40 gives two range changes, so a refill does not have to wait for the
  // forced one and both pictures are compared at the same range.
  bed.efis->MFD1_.range = 20;  // a range change refills at once
  bed.RunPasses(4);
  bed.efis->MFD1_.range = 40;
  bed.RunPasses(4);
  ASSERT_EQ(overlay.pictureReady, 1);
  EXPECT_EQ(egpws.lastHeading[0], 90);
  std::vector<uint8_t> east(&overlay.terrainPicture[0][0], &overlay.terrainPicture[0][0] + 7800);
  EXPECT_NE(north, east);
  // Facing east, 51 steps to the right are 54 rows to the south and no columns, while facing north
  // they were 54 columns to the east.
  EXPECT_EQ(egpws.sampleRowOffsets[0][0][103], -51 * 16 / 15) << "heading east, right is south";
  EXPECT_EQ(egpws.sampleColumnOffsets[0][0][103], 0);
}

}  // namespace
