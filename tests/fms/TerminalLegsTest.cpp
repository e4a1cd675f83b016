/*
 * Checks how rows of the "TerminalLegs" table turn into flight plan entries, how a leg's
 * two-letter code decides what kind of end point it has, how entry ids are drawn, and how a whole
 * plan is kept in a route file. The row tests install a small table, run one pass, then query and
 * read row by row. A second random generator with the same seed predicts the ids the reader draws.
 * The route file tests work in a real folder and compare raw bytes, sizes and log lines, so a
 * refused file must leave the caller's plan as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "fms/FlightPlanFile.h"
#include "fms/PlanEntryId.h"
#include "tests/fms/navdata/NavDataTestBed.h"

namespace {

using namespace navdata_test;

// A "TerminalLegs" row in column order.
struct Leg {
  int id, terminal, type;
  const char *transition, *code;
  int fix_id;
  double fix_lat, fix_lon;
  const char* turn;
  double nav_dist, distance;
  const char* altitude;
  const char* fix;  // column 18, never read
};

// Gives the row its 21 columns. Those without a field in Leg are constants that the assertions
// repeat: navaid 66 at 48.1/11.1, radial 123.9, course 270.5 and arc centre 77 at 48.2/11.2. A
// null pointer becomes an SQL null, which is not the same input as an empty text.
std::vector<V> LegRow(const Leg& l) {
  auto text = [](const char* s) { return s ? T(s) : Null(); };
  return {I(l.id),       I(l.terminal),   I(l.type),        text(l.transition), text(l.code), I(l.fix_id),
          R(l.fix_lat),  R(l.fix_lon),    text(l.turn),     I(66),            R(48.1),        R(11.1),
          R(123.9),      R(l.nav_dist),   R(270.5),         R(l.distance),    text(l.altitude), text(l.fix),
          I(77),         R(48.2),         R(11.2)};
}

class TerminalLegsTest : public NavDataRowReaderTest {
 protected:
  // The generator is a member, so it is constructed before this body runs. Its fixed seed must
  // match the one the tests give to their twin.
  TerminalLegsTest() { system_->SetRandom(random_); }
  Random15 random_{4242};
};

TEST_F(TerminalLegsTest, LegRowsBecomePlanEntriesColumnByColumn) {
  struct Case {
    Leg leg;
    uint8_t category, turn;
    float distance;
    int16_t altitude;
    uint8_t kind;
    const char *transition, *code;
  };
  // The altitude text gives both a number and a kind: a trailing A gives 1, a B gives 2, a bare
  // number 3 and MAP 10, while "0", "FL100" and a lone "A" give 0. In row 108 the cut to 18
  // characters removes the final A, so the rest reads as a bare number: kind 3, held to 32767.
  const Case cases[] = {
      {{101, 7, 1, "FIXAB", "TF", 55, 48.5, 11.5, "L", 4.5, 12.5, "5000A", "ALL"}, 2, 1, 12.5f, 5000, 1, "FIXAB", "TF"},
      {{102, 7, 2, "FIXCD", "CF", 56, 48.6, 11.6, "R", 0, 3.0, "12000B", "ALL"}, 3, 2, 3.0f, 12000, 2, "FIXCD", "CF"},
      {{103, 7, 3, "FIXEF", "IF", 57, 48.7, 11.7, "", 0, 1.0, "3000", "ALL"}, 4, 0, 1.0f, 3000, 3, "FIXEF", "IF"},
      {{104, 7, 65, "RW27", "CA", 0, 48.0, 11.0, "X", 0, 2.0, "MAP", "ALL"}, 3, 0, 2.0f, 0, 10, "RW27", "CA"},
      {{105, 7, 7, "FIXGH", "DF", 58, 48.8, 11.8, nullptr, 0, 2.0, "0", "ALL"}, 1, 0, 2.0f, 0, 0, "FIXGH", "DF"},
      // No leg distance: the navaid distance stands in.
      {{106, 7, 4, "FIXIJ", "HM", 59, 48.9, 11.9, "L", 4.5, 0.0, "FL100", "ALL"}, 2, 1, 4.5f, 0, 0, "FIXIJ", "HM"},
      // Texts cut to 5, 2 and 18 characters; the altitude held to the 16-bit field.
      {{107, 40000, 5, "TOOLONGFIX", "CFX", 60, -33.9, 151.2, "RIGHT", 0, 0.0, "99999A", "ALL"}, 3, 2, 0.0f, 32767, 1,
       "TOOLO", "CF"},
      {{108, 7, 6, "FIXKL", "VM", 61, 0, 0, "L", 0, 1.0, "1234567890123456789A", "ALL"}, 3, 1, 1.0f, 32767, 3,
       "FIXKL", "VM"},
      {{109, 7, 66, "FIXMN", "AF", 62, 0, 0, "L", 0, 1.0, "A", "ALL"}, 1, 1, 1.0f, 0, 0, "FIXMN", "AF"},
  };
  NavDbTable legs{"TerminalLegs", {}};
  for (const Case& c : cases) legs.rows.push_back(LegRow(c.leg));
  InstallTables({legs});
  RunPasses(1);
  // Replays the draws of the fixture's generator. This works only while nothing draws from that
  // one before the first row is read.
  Random15 twin(4242);
  // The order by ID makes the rows arrive in the order of the cases, which the loop relies on.
  ASSERT_TRUE(system_->Query("SELECT * FROM TerminalLegs ORDER BY ID"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leg.id);
    tFMS_waypoint e;
    // A filler other than zero exposes a field that the reader leaves unset.
    std::memset(&e, 0x5A, sizeof e);
    system_->ReadTerminalLegRow(e);
    // Unary plus passes a copied value, so gtest's reference parameters do not bind to the field
    // itself.
    EXPECT_EQ(+e.id, NewPlanEntryId([&twin] { return twin.Next(); }));
    EXPECT_EQ(e.entry_kind, 0);
    EXPECT_EQ(e.leg_type, static_cast<uint8_t>(c.leg.type));
    EXPECT_EQ(e.leg_category, c.category);
    EXPECT_STREQ(e.leg_code, c.code);
    EXPECT_STREQ(e.transition, c.transition);
    EXPECT_DOUBLE_EQ(+e.fix.lat, c.leg.fix_lat * kDegToRad);
    EXPECT_DOUBLE_EQ(+e.fix.lon, c.leg.fix_lon * kDegToRad);
    EXPECT_EQ(+e.fix.rowId, c.leg.fix_id);
    EXPECT_DOUBLE_EQ(+e.navaid.lat, 48.1 * kDegToRad);
    EXPECT_EQ(+e.navaid.rowId, 66);
    EXPECT_DOUBLE_EQ(+e.arc_centre.lon, 11.2 * kDegToRad);
    EXPECT_EQ(+e.arc_centre.rowId, 77);
    // 123.9 loses its fraction; it is not rounded to 124.
    EXPECT_EQ(+e.radial, 123);
    EXPECT_EQ(e.turn_direction, c.turn);
    EXPECT_FLOAT_EQ(+e.distance, c.distance);
    EXPECT_FLOAT_EQ(+e.course, 270.5f);
    EXPECT_EQ(+e.altitude, c.altitude);
    EXPECT_EQ(e.altitude_kind, c.kind);
    // The field has 16 bits, so terminal 40000 is kept as -25536.
    EXPECT_EQ(+e.terminal_id, static_cast<int16_t>(c.leg.terminal));
    EXPECT_EQ(+e.leg_row_id, c.leg.id);
    // The facility records keep no ident, name or kind, and the rest of the entry is zero.
    EXPECT_EQ(e.fix.ident[0] | e.fix.name[0] | e.fix.kind | e.navaid.ident[0] | e.arc_centre.kind, 0);
    EXPECT_FLOAT_EQ(+e.hold_time, 0.0f);
    EXPECT_EQ(e.altitude_is_level | e.fly_over | e.endValid | e.windSource, 0);
    system_->Next();
  }
}

TEST_F(TerminalLegsTest, NullAndMistypedColumnsGiveTheDefaults) {
  InstallTables({});
  RunPasses(1);
  // Every column null: a random id and fix category 1, nothing else.
  std::string nulls = "SELECT NULL";
  for (int i = 2; i <= 21; ++i) nulls += ", NULL";
  ASSERT_TRUE(system_->Query(nulls));
  tFMS_waypoint e;
  std::memset(&e, 0x5A, sizeof e);
  system_->ReadTerminalLegRow(e);
  tFMS_waypoint expected{};
  Random15 twin(4242);
  expected.id = NewPlanEntryId([&twin] { return twin.Next(); });
  expected.leg_category = 1;
  // Comparing whole records also covers the fields that no assertion names.
  EXPECT_EQ(std::memcmp(&e, &expected, sizeof e), 0);

  // Coordinates and the real columns 13 to 16 given as texts or integers read 0.
  ASSERT_TRUE(system_->Query("SELECT 1, 2, 3, 'FIX', 'TF', 6, '48.5', 11, 'L', 10, 'x', 'y', '123', 4, '270', 5, "
                             "'5000', 'ALL', 19, 20, 21"));
  system_->ReadTerminalLegRow(e);
  // One sum can stand for six checks because no input is negative, so wrongly converted values
  // could not cancel out.
  EXPECT_EQ(+e.fix.lat + e.fix.lon + e.navaid.lat + e.navaid.lon + e.arc_centre.lat + e.arc_centre.lon, 0.0);
  EXPECT_EQ(+e.radial, 0);
  EXPECT_EQ(+e.distance, 0.0f);
  EXPECT_EQ(+e.course, 0.0f);
  EXPECT_EQ(+e.altitude, 5000);
  EXPECT_EQ(+e.leg_row_id, 1);

  // Reals beyond the float fields are held to them.
  ASSERT_TRUE(system_->Query("SELECT 1, 2, 3, 'FIX', 'TF', 6, 48.0, 11.0, 'L', 10, 0.0, 0.0, 1e300, 0.0, -1e300, "
                             "1e300, NULL, NULL, 19, 0.0, 0.0"));
  system_->ReadTerminalLegRow(e);
  // Converting a double outside the target's range is undefined in C++, so the reader has to limit
  // the value first. The same holds for the 16-bit radial below.
  EXPECT_EQ(+e.distance, std::numeric_limits<float>::max());
  EXPECT_EQ(+e.course, -std::numeric_limits<float>::max());
  EXPECT_EQ(+e.radial, INT16_MAX);
}

TEST_F(TerminalLegsTest, ProcedureLegsAreSelectedByTerminalAndTransitionWithBoundValues) {
  InstallTables({{"TerminalLegs",
                  {LegRow({1, 7, 1, "ALL", "IF", 1, 48, 11, "L", 0, 1, "", "AAAAA"}),
                   LegRow({2, 7, 1, "RW27", "TF", 2, 48, 11, "L", 0, 1, "", "BBBBB"}),
                   LegRow({3, 8, 1, "RW27", "TF", 3, 48, 11, "L", 0, 1, "", "CCCCC"})}}});
  RunPasses(1);
  // The select call already stands on the first match, so the row is read before NextRow moves on.
  // False from either call ends the walk.
  auto walk = [this](int32_t terminal, const char* transition) {
    std::vector<int32_t> rows;
    for (bool more = system_->SelectTerminalLegs(terminal, transition); more; more = system_->NextRow()) {
      tFMS_waypoint e;
      system_->ReadTerminalLegRow(e);
      rows.push_back(+e.leg_row_id);
    }
    return rows;
  };
  // A null transition means no filter. A named one must match exactly: "RW27" leaves out row 1,
  // whose transition is "ALL".
  EXPECT_EQ(walk(7, nullptr), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(walk(7, "RW27"), (std::vector<int32_t>{2}));
  EXPECT_EQ(walk(8, "RW27"), (std::vector<int32_t>{3}));
  // As a bound value this is just a transition name that no row has. Pasted into the statement,
  // its OR could select rows of other terminals.
  EXPECT_EQ(walk(7, "RW27' OR '1'='1"), (std::vector<int32_t>{}));
  EXPECT_EQ(walk(9, nullptr), (std::vector<int32_t>{}));

  // A fetch by ID of table 6 reads the row as a plan entry.
  NavRecordSummary s;
  tFMS_waypoint leg;
  system_->FetchRecordById(6, 2, &s, &leg);
  // The ident is taken from the transition column, not from the leg code "TF" or column 18,
  // "BBBBB".
  EXPECT_STREQ(s.ident, "RW27");
  EXPECT_EQ(+s.kind, 0);  // the entry kind, which the inserting page sets
  EXPECT_EQ(+s.ID, 2);
  EXPECT_STREQ(leg.leg_code, "TF");
  EXPECT_EQ(+leg.leg_row_id, 2);
}

TEST(LegEndKindTest, EachCodeEndsAtAFixedOrComputedPointOrNone) {
  struct Case {
    const char* code;
    uint8_t without, with;  // without and with an altitude constraint
  };
  // The altitude constraint matters only for HA and HM here: without one they have no end point,
  // with one they end like HF.
  const Case cases[] = {
      {"AF", 2, 2}, {"CD", 2, 2}, {"CF", 2, 2}, {"DF", 2, 2}, {"FC", 2, 2}, {"FD", 2, 2}, {"HF", 2, 2}, {"IF", 2, 2},
      {"PI", 2, 2}, {"RF", 2, 2}, {"TF", 2, 2}, {"HA", 0, 2}, {"HM", 0, 2}, {"CA", 1, 1}, {"CI", 1, 1}, {"CR", 1, 1},
      {"FA", 1, 1}, {"FM", 1, 1}, {"VA", 1, 1}, {"VD", 1, 1}, {"VI", 1, 1}, {"VR", 1, 1}, {"VM", 0, 0}, {"GP", 0, 0},
      {"", 0, 0},   {"T", 0, 0},
  };
  for (const Case& c : cases) {
    tFMS_waypoint e{};
    std::strcpy(e.leg_code, c.code);
    EXPECT_EQ(GetLegEndKind(e), c.without) << c.code;
    // The altitude itself stays 0, so the kind alone marks a constraint.
    e.altitude_kind = 1;
    EXPECT_EQ(GetLegEndKind(e), c.with) << c.code;
  }
  // Only the two letters count: an unterminated code still classifies.
  tFMS_waypoint e{};
  std::memcpy(e.leg_code, "TFX", 3);
  EXPECT_EQ(GetLegEndKind(e), 2);
}

TEST(PlanEntryIdTest, TheProductOfTwoDrawsNeverOverflowsOrReadsMinusOne) {
  // A generator forced to give 0xFFFF x 0x10001 = 0xFFFFFFFF draws again.
  const int32_t forced[] = {0xFFFF, 0x10001, 3, 5};
  int next = 0;
  // The product 0xFFFFFFFF reads as -1 in 32 bits, the id that marks an empty VNAV point. Both
  // factors are then drawn anew, giving 3 x 5 = 15 after four draws.
  EXPECT_EQ(NewPlanEntryId([&] { return forced[next++]; }), 15);
  EXPECT_EQ(next, 4);
  // Wider draws wrap as unsigned numbers, with no undefined overflow.
  const int32_t wide[] = {40000, 60000};
  next = 0;
  // 2400000000 is above the signed maximum of 2147483647, so this id comes out as -1894967296.
  EXPECT_EQ(NewPlanEntryId([&] { return wide[next++]; }), static_cast<int32_t>(2400000000u));
  Random15 r(7);
  for (int i = 0; i < 10000; ++i) {
    const int32_t id = NewPlanEntryId([&r] { return r.Next(); });
    ASSERT_GE(id, 0);
    // With 15-bit draws the largest product is 1073676289, which fits a signed 32-bit number. Zero
    // is a possible id.
    ASSERT_LE(id, 32767 * 32767);
  }
}

// Starts each test with an empty routes folder below the working directory. Since the constructor
// deletes that folder, two of these tests must not run at once in the same directory.
class RouteFileTest : public ::testing::Test {
 protected:
  RouteFileTest() {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "nav" / "routes");
  }
  // Binary mode keeps line-end bytes unchanged. A file that cannot be opened gives an empty
  // string.
  std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::filesystem::path folder_ = std::filesystem::current_path() / "routes";
  LogCapture log_;
};

TEST_F(RouteFileTest, APlanIsWrittenAndReadBackByteForByteAtTheRecordsSize) {
  auto plan = std::make_unique<tFMS_flight_plan>();
  auto* bytes = reinterpret_cast<unsigned char*>(plan.get());
  Random15 r(99);
  // Random bytes in every field reveal anything that saving drops, converts or reorders. The
  // fields set below must come after this fill, or it would overwrite them.
  for (size_t i = 0; i < sizeof *plan; ++i) bytes[i] = static_cast<unsigned char>(r.Next());
  // The largest count that reading leaves unchanged; a higher one would be reduced and break the
  // comparison. It also puts all entries under the course check.
  plan->count = 128;
  // Random bytes, but courses that are numbers: a file with another is refused.
  for (tFMS_waypoint& e : plan->entries) e.course = static_cast<float>(r.Next() % 720) - 360.0f;
  plan->approach.approach_runway_heading = 1.5f;
  const std::string path = RouteFilePath(folder_.string(), "EDDM-EDDF").value_or("");
  EXPECT_EQ(path, (folder_ / "nav" / "routes" / "EDDM-EDDF.fpr").string());
  ASSERT_TRUE(WriteRouteFile(path, *plan));
  const std::string file = Bytes(path);
  // The file is the bare record with no header, so its size is the only format check these tests
  // show.
  ASSERT_EQ(file.size(), 36089u);
  EXPECT_EQ(std::memcmp(file.data(), plan.get(), sizeof *plan), 0);

  auto read = std::make_unique<tFMS_flight_plan>();
  ASSERT_TRUE(ReadRouteFile(path, *read));
  EXPECT_EQ(std::memcmp(read.get(), plan.get(), sizeof *plan), 0);
}

TEST_F(RouteFileTest, FilesOfAnotherSizeLeaveThePlanAndACountAbove128IsHeld) {
  auto plan = std::make_unique<tFMS_flight_plan>();
  plan->count = 3;
  const std::string path = (folder_ / "bad.fpr").string();
  // Empty, one byte short and one byte long: the size must match exactly.
  for (size_t size : {size_t{0}, size_t{36088}, size_t{36090}}) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // it is read.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(size, '\x01');
    log_.Clear();
    EXPECT_FALSE(ReadRouteFile(path, *plan)) << size;
    // Bytes taken from the longer files would have changed the count, so 3 shows that nothing was
    // copied before the refusal.
    EXPECT_EQ(+plan->count, 3);
    EXPECT_EQ(log_.lines().size(), 1u);
  }
  EXPECT_FALSE(ReadRouteFile((folder_ / "missing.fpr").string(), *plan));
  // Count 0x0101 from a foreign file: no reader may walk past the 128 entries.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(36089, '\x01');
  // 0x0101 is 257, reduced to 128. The courses made of 0x01 bytes are tiny finite numbers, so the
  // course check lets the file through.
  ASSERT_TRUE(ReadRouteFile(path, *plan));
  EXPECT_EQ(+plan->count, 128);
}

TEST_F(RouteFileTest, AFileWithACourseThatIsNotANumberLeavesThePlan) {
  auto plan = std::make_unique<tFMS_flight_plan>();
  plan->count = 3;
  const std::string path = (folder_ / "nan.fpr").string();
  struct Case {
    int entry;  // -1: the approach's runway heading
    float value;
  };
  // Entry 2 is the last one within a count of 3, so the check has to reach the end of the used
  // entries.
  for (const Case& c : {Case{0, std::nanf("")}, Case{2, -INFINITY}, Case{-1, INFINITY}}) {
    auto bad = std::make_unique<tFMS_flight_plan>();
    bad->count = 3;
    (c.entry < 0 ? bad->approach.approach_runway_heading : bad->entries[c.entry].course) = c.value;
    // Writing does not look at the courses; the refusal happens on reading.
    ASSERT_TRUE(WriteRouteFile(path, *bad));
    log_.Clear();
    EXPECT_FALSE(ReadRouteFile(path, *plan)) << c.entry;
    EXPECT_EQ(log_.lines().size(), 1u);
  }
  // Past the count the entries are stale and not looked at.
  auto stale = std::make_unique<tFMS_flight_plan>();
  stale->count = 3;
  // Index 3 is the first entry past the count.
  stale->entries[3].course = std::nanf("");
  ASSERT_TRUE(WriteRouteFile(path, *stale));
  EXPECT_TRUE(ReadRouteFile(path, *plan));
}

TEST_F(RouteFileTest, ARouteNameThatLeavesTheRoutesFolderOpensNothing) {
  const std::string routes = (folder_ / "nav" / "routes").string();
  struct Case {
    const char* name;
    const char* inside;  // the path below the routes folder, null: refused
  };
  // Backslashes count as separators. "../routes_sib/x" names a sibling folder that starts with the
  // same letters, which a plain text prefix test would accept. "a/../../x" first goes down and
  // then climbs out, so the path has to be resolved before it is judged.
  const Case cases[] = {
      {"EDDM", "EDDM.fpr"},
      {"sub\\EDDM", "sub/EDDM.fpr"},
      {"..\\..\\nd", nullptr},
      {"../routes_sib/x", nullptr},
      {"/tmp/x", nullptr},
      {"\\tmp\\x", nullptr},
      {"C:\\x", nullptr},
      {"a/../../x", nullptr},
  };
  for (const Case& c : cases) {
    log_.Clear();
    const std::optional<std::string> path = RouteFilePath(folder_.string(), c.name);
    if (c.inside) {
      // The folder "sub" does not exist here, so a name is accepted by its path alone.
      EXPECT_EQ(path.value_or(""), routes + "/" + c.inside) << c.name;
      EXPECT_TRUE(log_.lines().empty()) << c.name;
    } else {
      EXPECT_FALSE(path.has_value()) << c.name << ": " << path.value_or("");
      EXPECT_EQ(log_.lines().size(), 1u) << c.name;
    }
  }
}

}  // namespace
