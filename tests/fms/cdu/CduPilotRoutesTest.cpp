/*
 * Keeps flight plans as route files and recalls them, first through the folder functions and then
 * through the two CDU pages that use them. One fixture lists, finds, writes and reads files in a
 * temporary install folder. The other switches on a unit whose install folder points there, then
 * either taps keys or fills in a finished entry and calls the page's handler itself. Plans come
 * from one helper and are compared as raw bytes, so a file must equal the record in memory. Tests
 * that fake an entry reset its status before running further passes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "blocks/StatesSystemData.h"
#include "fms/FlightPlanFile.h"
#include "fms/cdu/CduEntryEditor.h"
#include "framework/Random.h"
#include "platform/win32/FileReplacer.h"
#include "tests/fms/cdu/CduTestBed.h"
#include "tests/support/FullDisk.h"
#include "tests/support/LogCapture.h"

namespace {

namespace fs = std::filesystem;
using namespace cdu_key;
constexpr uint16_t kPageInit = 1;
constexpr uint16_t kPageFpl = 6;
constexpr uint16_t kPagePilotRoute = 16;
constexpr uint16_t kPageRouteList = 17;

// A plan of n entries W0, W1, ... whose first entry is the given fix (table
// kind 0: no fix) with the given navaid.
std::unique_ptr<tFMS_flight_plan> PlanFrom(const char* fix, uint8_t fix_kind = 1, const char* navaid = "",
                                           uint8_t navaid_kind = 0, int n = 2) {
  // A record is as large as the 36089-byte file it is stored in, so it lives on the heap.
  // Value-initialising it gives the fields not set below a fixed start.
  auto plan = std::make_unique<tFMS_flight_plan>();
  for (int i = 0; i < n; ++i) {
    char ident[16];
    std::snprintf(ident, sizeof ident, "W%d", i);
    plan->entries[i] = EnRouteTestEntry(ident, 500 + i);
  }
  // Entry 0 is written after the loop, and also when n is 0. That gives a plan whose count is 0
  // but whose first slot still names a fix, which the filter test needs.
  std::snprintf(plan->entries[0].fix.ident, sizeof plan->entries[0].fix.ident, "%s", fix);
  plan->entries[0].fix.kind = fix_kind;
  std::snprintf(plan->entries[0].navaid.ident, sizeof plan->entries[0].navaid.ident, "%s", navaid);
  plan->entries[0].navaid.kind = navaid_kind;
  plan->count = static_cast<uint16_t>(n);
  plan->reserved[7] = 0x5A;  // bytes the system never uses travel with the file too
  return plan;
}

std::string Bytes(const tFMS_flight_plan& plan) {
  return std::string(reinterpret_cast<const char*>(&plan), sizeof plan);
}

std::vector<std::string> Names(const RouteNameSlots& names, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.emplace_back(names[i]);
  return out;
}

// With the error code, a missing folder yields an empty set instead of an exception. Sub-folders
// are included as well as files.
std::set<std::string> FolderEntries(const fs::path& folder) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) out.insert(e.path().filename().string());
  return out;
}

// A temporary install folder of the test's own, below the working folder.
fs::path TestInstallFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Parameterised tests have slashes in their names, so this path can be several folders deep. The
  // tree is removed first, because files left by an earlier run would show up in the listings.
  fs::path folder = fs::current_path() / "pilot-routes" / (std::string(info->test_suite_name()) + "." + info->name());
  fs::remove_all(folder);
  fs::create_directories(folder / "nav" / "routes");
  return folder;
}

class RouteFolderTest : public ::testing::Test {
 protected:
  fs::path Routes() const { return install_ / "nav" / "routes"; }
  void Store(const std::string& file, const tFMS_flight_plan& plan) {
    // A failed ASSERT returns from this helper alone; the calling test carries on to its own
    // checks.
    ASSERT_TRUE(WriteRouteFile((Routes() / file).string(), plan)) << file;
  }
  int List(RouteNameSlots& names, const char* filter = "") { return ListRouteFiles(install_.string(), names, filter); }

  fs::path install_ = TestInstallFolder();
  LogCapture log_;
};

TEST_F(RouteFolderTest, ListsTheRouteFilesInByteOrderWithoutTheirSuffix) {
  auto plan = PlanFrom("KPT");
  // Names sort by byte value, so capitals come before small letters: b is last, and EDDM precedes
  // Exac because D is below x. The suffix matches in capitals too. Fifteen characters still fit a
  // name slot, sixteen do not.
  for (const char* file : {"b.fpr", "EDDMEDDF.fpr", "ABCDWXYZ.FPR", "ExactlyFifteen5.fpr", "notes.txt", ".hidden.fpr",
                           "SixteenCharsLong.fpr"})
    Store(file, *plan);
  // Neither a folder nor a pipe is a route, whatever its name.
  fs::create_directories(Routes() / "FOLDER.fpr");
  // Opening a pipe that has no writer blocks the reader, so a listing that tried to read this one
  // would hang.
  ASSERT_EQ(::mkfifo((Routes() / "PIPE.fpr").c_str(), 0600), 0);
  log_.Clear();

  RouteNameSlots names;
  const int n = List(names);
  EXPECT_EQ(Names(names, n), (std::vector<std::string>{"ABCDWXYZ", "EDDMEDDF", "ExactlyFifteen5", "b"}));
  EXPECT_EQ(names[n][0], '\0') << "the slots after the last name stay empty";
  // A shortened name would name another file: it is left out, and said.
  ASSERT_EQ(log_.lines().size(), 1u);
  EXPECT_NE(log_.lines()[0].find("SixteenCharsLong.fpr"), std::string::npos) << log_.lines()[0];
}

TEST_F(RouteFolderTest, AFilterKeepsOnlyTheRoutesWhoseFirstEntryIsTheFix) {
  Store("A.fpr", *PlanFrom("KPT"));
  Store("B.fpr", *PlanFrom("", 0, "KPT", 2));     // no fix: its navaid counts
  Store("C.fpr", *PlanFrom("OTH", 1, "KPT", 2));  // a fix counts before the navaid
  Store("D.fpr", *PlanFrom("KPT", 1, "", 0, 0));  // an empty plan starts nowhere
  Store("E.fpr", *PlanFrom("KPT", 0, "KPT", 0));  // idents without a table kind are no fix
  auto later = PlanFrom("OTH");
  later->entries[1] = EnRouteTestEntry("KPT", 9);
  Store("F.fpr", *later);  // the fix is not the first entry
  // One byte short of a route record. A filtered listing has to read a file to learn its first
  // entry, so the wrong size is noticed and logged here.
  WriteWholeFile((Routes() / "G.fpr").string(), std::string(36088, '\0'));
  Store("H.FPR", *PlanFrom("KPT"));
  log_.Clear();

  RouteNameSlots names;
  const int n = List(names, "KPT");
  EXPECT_EQ(Names(names, n), (std::vector<std::string>{"A", "B", "H"}));
  EXPECT_TRUE(log_.Contains("not a route file of 36089 bytes")) << "the short file is read and refused";
}

TEST_F(RouteFolderTest, SeventyRoutesListTheFirstSixtyFour) {
  auto plan = PlanFrom("KPT");
  for (int i = 0; i < 70; ++i) {
    char file[16];
    // Files are created from R69 down to R00, the reverse of name order. Expecting R00 to R63
    // shows that the names are sorted before the list is cut at 64; cutting first could lose R00.
    std::snprintf(file, sizeof file, "R%02d.fpr", 69 - i);
    Store(file, *plan);
  }
  for (const char* filter : {"", "KPT"}) {
    RouteNameSlots names;
    ASSERT_EQ(List(names, filter), 64) << filter;
    EXPECT_STREQ(names[0], "R00") << filter;
    EXPECT_STREQ(names[63], "R63") << filter;
  }
}

TEST_F(RouteFolderTest, AMissingFolderListsNothingAndOneThatCannotBeReadLogsOneLine) {
  fs::remove_all(Routes());
  RouteNameSlots names;
  log_.Clear();
  EXPECT_EQ(List(names), 0);
  EXPECT_TRUE(log_.lines().empty());
  // Tests run as root, where permissions do not keep a folder from being
  // read: a file in the folder's place cannot be read as one either.
  WriteWholeFile(Routes().string(), "x");
  EXPECT_EQ(List(names, "KPT"), 0);
  EXPECT_EQ(log_.lines().size(), 1u);
}

TEST_F(RouteFolderTest, TheFolderAndItsFilesAreFoundIgnoringLetterCase) {
  // The lookup of route1 must return the path as spelled on disk, ROUTES/ROUTE1.FPR, since opening
  // another spelling fails on a case-sensitive file system.
  fs::rename(Routes(), install_ / "nav" / "ROUTES");
  auto plan = PlanFrom("KPT");
  ASSERT_TRUE(WriteRouteFile((install_ / "nav" / "ROUTES" / "ROUTE1.FPR").string(), *plan));

  RouteNameSlots names;
  ASSERT_EQ(List(names, "KPT"), 1);
  EXPECT_STREQ(names[0], "ROUTE1");
  const std::string path = RouteFilePath(install_.string(), "route1").value_or("");
  EXPECT_EQ(path, (install_ / "nav" / "ROUTES" / "ROUTE1.FPR").string());
  auto read = std::make_unique<tFMS_flight_plan>();
  ASSERT_TRUE(ReadRouteFile(path, *read));
  EXPECT_EQ(Bytes(*read), Bytes(*plan));
}

// A unit (0 unless a test names CDU 2) switched on with its install folder in
// a temporary folder; the tests open the route pages directly.
class PilotRoutePagesTest : public CduTestBed {
 protected:
  explicit PilotRoutePagesTest(int unit = 0) : unit_(unit) {
    const std::string text = install_.string();
    StatesSystemData* states = GetStatesSystemData(&registry_);
    // string::copy writes no terminator, so the copy stops one byte short of the array and relies
    // on the bytes behind the path being zero already. The folder has to be in place before
    // Operate switches the unit on.
    text.copy(states->installFolder, sizeof states->installFolder - 1);
    system_->SetRandom(random_);
    Operate(unit_);
  }
  // The fault hook is set through a free function and not on this fixture, so one left in place
  // would carry over into later tests.
  ~PilotRoutePagesTest() override { win32::SetFileFaultHook(nullptr); }

  // The unit under test. The second unit's record starts at an odd offset of
  // the packed block, so its 16-bit fields are misaligned there.
  FMCUnitType& Unit() { return CduTestBed::Unit(unit_); }
  FMCEventStateType& Events() { return CduTestBed::Events(unit_); }
  CduUnitState& Cdu() { return CduTestBed::Cdu(unit_); }
  std::string Row(int row) { return CduTestBed::Row(row, unit_); }
  void Tap(uint8_t code) { CduTestBed::Tap(code, unit_); }
  void Write(uint8_t code) { CduTestBed::Write(code, unit_); }

  fs::path Routes() const { return install_ / "nav" / "routes"; }
  tFMS_flight_plan& Plan() { return Unit().mainFlightPlan; }
  FMCCoursorsType& Fields() { return Unit().coursors; }
  const FMCLineSelectField& Field(int index) { return Fields().fields[index]; }
  std::string Text(int row, int column, int length) { return Row(row).substr(column, length); }
  std::string File(const std::string& name) { return ReadWholeFile((Routes() / name).string()); }
  void Store(const std::string& file, const tFMS_flight_plan& plan) {
    ASSERT_TRUE(WriteRouteFile((Routes() / file).string(), plan)) << file;
  }
  void SetPlan(const tFMS_flight_plan& plan) {
    Plan() = plan;
    // The unit keeps its own note of the plan's count; setting both keeps them in step when a test
    // swaps the plan.
    Cdu().fpl_last_count = plan.count;
  }
  // A page call as a key handler makes it; the page is drawn on that pass.
  void Open(uint16_t page) {
    Events().page_call_request = page;
    RunPasses(1);
  }
  void Type(const char* text) {
    // Handles digits and capital letters only: C becomes kLetterA + 2, while a character outside
    // both ranges would turn into an unrelated key code.
    for (const char* c = text; *c; ++c) {
      Tap(*c >= '0' && *c <= '9' ? static_cast<uint8_t>(kDigit0 + (*c - '0'))
                                 : static_cast<uint8_t>(kLetterA + (*c - 'A')));
    }
  }
  // The editor's result of one pass, handed to a page's handler.
  void Complete(double value, const char* text = "") {
    // No pass runs here, so the test calls the page's handler next. The status stays completed
    // until the test puts it back. Clearing the text buffer keeps the tail of a longer earlier
    // entry out of the new one.
    Events().entry_status = cdu_entry::kCompleted;
    Fields().entry_value = value;
    std::memset(Fields().edit_text, 0, sizeof Fields().edit_text);
    std::snprintf(Fields().edit_text, sizeof Fields().edit_text, "%s", text);
  }
  // The page's one field (L1, id 10001), selected.
  void ExpectActiveField(uint8_t kind, int column, int row, int length) {
    // The unary plus makes a copy of each value. EXPECT_EQ takes its arguments by reference, and a
    // reference must not point at a misaligned 16-bit field.
    EXPECT_EQ(+Field(1).kind, kind);
    EXPECT_EQ(+Field(1).column, column);
    EXPECT_EQ(+Field(1).row, row);
    EXPECT_EQ(+Field(1).length, length);
    EXPECT_EQ(+Field(1).field_id, 10001);
    EXPECT_EQ(+Fields().active_field, 1);
  }
  void DrawPilotRoute(bool first = true) { system_->DrawPilotRoutePage(Unit(), first); }
  void DrawRouteList(bool first = true) { system_->DrawRouteListPage(Unit(), first); }

  const int unit_;
  fs::path install_ = TestInstallFolder();
  Random15 random_{7};
  LogCapture log_;
};

// The sub-page tests on each unit: CDU 1 and CDU 2.
class PilotRoutePagesOnUnitTest : public PilotRoutePagesTest, public ::testing::WithParamInterface<int> {
 protected:
  PilotRoutePagesOnUnitTest() : PilotRoutePagesTest(GetParam()) {}
};
INSTANTIATE_TEST_SUITE_P(Cdu, PilotRoutePagesOnUnitTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return "Unit" + std::to_string(info.param + 1); });

TEST_P(PilotRoutePagesOnUnitTest, PltRteShowsThePlanFiveEntriesASubPageUnderTheActiveNameField) {
  struct Case {
    int count;
    uint16_t sub_pages;
  };
  // The number of sub-pages is count / 5 + 1 in whole numbers: 4 gives 1, but 5 gives 2 and 10
  // gives 3, so a full sub-page is followed by an empty one.
  for (const Case c : {Case{0, 1}, Case{4, 1}, Case{5, 2}, Case{10, 3}}) {
    SetPlan(*PlanFrom("KPT", 1, "", 0, c.count));
    DrawPilotRoute();
    EXPECT_EQ(+Events().sub_page_count, c.sub_pages) << c.count;
  }

  SetPlan(*PlanFrom("KPT", 1, "", 0, 7));
  Open(kPagePilotRoute);
  EXPECT_EQ(Text(0, 5, 7), "PLT RTE");
  EXPECT_EQ(Text(0, 13, 5), " 1/ 2");
  // An entry takes two rows, starting at row 2. The fifth lands on row 2 + 4 * 2 = 10, and entries
  // 6 and 7 start again at rows 2 and 4 of the next sub-page.
  EXPECT_EQ(Text(2, 0, 6), " 1 KPT");
  EXPECT_EQ(Text(10, 0, 5), " 5 W4");
  // The name field, active at once so the pilot types the name directly.
  ExpectActiveField(cdu_field::kText, 7, 1, 8);

  Tap(kNext);
  EXPECT_EQ(Text(0, 13, 5), " 2/ 2");
  EXPECT_EQ(Text(2, 0, 5), " 6 W5");
  EXPECT_EQ(Text(4, 0, 5), " 7 W6");
  EXPECT_EQ(Text(6, 0, 20), std::string(20, ' '));

  // The screen is kept until the page, its sub-page or the plan changes.
  Unit().interfce.screen_text[6][0] = '#';
  DrawPilotRoute(false);
  EXPECT_EQ(Text(6, 0, 1), "#");
  Plan().changed = 1;
  DrawPilotRoute(false);
  EXPECT_EQ(Text(6, 0, 1), " ");

  Tap(kR5);
  EXPECT_EQ(+Events().page_id, kPagePilotRoute) << "R5 does nothing here";
}

TEST_F(PilotRoutePagesTest, ANameStoresThePlanAndFplFollowsOnTheSecondPass) {
  SetPlan(*PlanFrom("KPT", 1, "", 0, 3));
  Open(kPagePilotRoute);
  Type("LOCAL1");
  const std::string plan = Bytes(Plan());
  Write(kEnter);
  RunPasses(1);

  EXPECT_EQ(File("LOCAL1.fpr").size(), 36089u);
  EXPECT_TRUE(File("LOCAL1.fpr") == plan) << "the plan byte for byte";
  // The countdown stands at 2 after the storing pass. The first pass after it requests nothing,
  // the second requests FPL, and the third serves that request.
  EXPECT_EQ(+Cdu().route_store_countdown, 2);
  RunPasses(1);
  EXPECT_EQ(+Events().page_call_request, 0);
  RunPasses(1);
  EXPECT_EQ(+Events().page_call_request, kPageFpl) << "on the second pass after the store";
  EXPECT_EQ(+Events().page_id, kPagePilotRoute);
  RunPasses(1);
  EXPECT_EQ(+Events().page_id, kPageFpl);
  ASSERT_EQ(+Events().return_depth, 1) << "only PLT RTE to return to";
  EXPECT_EQ(+Events().return_pages[0], kPagePilotRoute);
}

TEST_F(PilotRoutePagesTest, AStoreReplacesTheRouteOfTheNameInAnyLetterCase) {
  // Only the letter case of the suffix differs from the name a fresh store would use. The store
  // must rewrite this file, since LOCAL1.fpr beside it would make two routes of one name.
  WriteWholeFile((Routes() / "LOCAL1.FPR").string(), "an older route");
  SetPlan(*PlanFrom("KPT"));
  Open(kPagePilotRoute);
  Type("LOCAL1");
  Write(kEnter);
  RunPasses(1);
  EXPECT_EQ(FolderEntries(Routes()), std::set<std::string>{"LOCAL1.FPR"});
  EXPECT_TRUE(File("LOCAL1.FPR") == Bytes(Plan()));
}

TEST_F(PilotRoutePagesTest, AStoreIntoAMissingFolderCreatesIt) {
  fs::remove_all(install_ / "nav");
  SetPlan(*PlanFrom("KPT"));
  Complete(0.0, "LOCAL1");
  system_->HandlePilotRouteKeys(Unit());
  EXPECT_TRUE(File("LOCAL1.fpr") == Bytes(Plan()));
  EXPECT_EQ(+Cdu().route_store_countdown, 2);
}

TEST_F(PilotRoutePagesTest, AFailedStoreKeepsTheOldFileAndStaysOnPltRteWithTheNameField) {
  WriteWholeFile((Routes() / "LOCAL1.fpr").string(), "an older route");
  FillDiskFor((Routes() / "LOCAL1.fpr").string());
  SetPlan(*PlanFrom("KPT"));
  Open(kPagePilotRoute);
  Type("LOCAL1");
  log_.Clear();
  Write(kEnter);
  RunPasses(1);

  EXPECT_EQ(File("LOCAL1.fpr"), "an older route");
  EXPECT_TRUE(log_.Contains("could not save the route")) << (log_.lines().empty() ? "" : log_.lines()[0]);
  EXPECT_EQ(+Cdu().route_store_countdown, 0);
  EXPECT_EQ(+Fields().active_field, 1);
  // Five passes are more than the two a successful store waits, so a countdown started by mistake
  // would have opened FPL by now.
  RunPasses(5);
  EXPECT_EQ(+Events().page_id, kPagePilotRoute);
  EXPECT_EQ(+Events().page_call_request, 0);
}

TEST_F(PilotRoutePagesTest, OnlyANameOfOneToEightLettersOrDigitsIsStored) {
  struct Case {
    const char* text;  // the edit text, as a saved situation may bring it back
    const char* file;  // stored, or null for nothing
  };
  // Trailing blanks are dropped, so AB with three blanks stores AB.fpr, while blanks alone leave
  // no name. A slash or two dots could lead to a path outside the routes folder, and NINECHARS is
  // one character too long.
  const Case cases[] = {
      {"ROUTE12", "ROUTE12.fpr"}, {"AB   ", "AB.fpr"}, {"A/B", nullptr}, {"..", nullptr},
      {"", nullptr},              {"   ", nullptr},   {"NINECHARS", nullptr}, {"A-B", nullptr},
  };
  SetPlan(*PlanFrom("KPT"));
  for (const Case& c : cases) {
    // Folder and countdown start afresh for each case, otherwise a route stored earlier would be
    // counted for a name that was refused.
    fs::remove_all(Routes());
    fs::create_directories(Routes());
    Cdu().route_store_countdown = 0;
    Complete(0.0, c.text);
    system_->HandlePilotRouteKeys(Unit());
    EXPECT_EQ(FolderEntries(Routes()), c.file ? std::set<std::string>{c.file} : std::set<std::string>{})
        << '"' << c.text << '"';
    EXPECT_EQ(+Cdu().route_store_countdown, c.file ? 2 : 0) << '"' << c.text << '"';
  }
  EXPECT_TRUE(FolderEntries(install_ / "nav") == std::set<std::string>{"routes"}) << "nothing beside the folder";
}

TEST_P(PilotRoutePagesOnUnitTest, RouteListShowsTheNamesInTwoHalvesEightASubPage) {
  struct Case {
    int routes;
    uint16_t sub_pages;
  };
  auto plan = PlanFrom("KPT");
  // Unlike on PLT RTE, a full sub-page adds no empty one here: 8 routes fit on one, the 9th opens
  // a second, and an empty list still has one.
  for (const Case c : {Case{0, 1}, Case{8, 1}, Case{9, 2}}) {
    fs::remove_all(Routes());
    fs::create_directories(Routes());
    for (int i = 1; i <= c.routes; ++i) Store("ABCDEFG" + std::to_string(i) + ".fpr", *plan);
    Events().sub_page = 1;
    DrawRouteList();
    EXPECT_EQ(+Events().sub_page_count, c.sub_pages) << c.routes;
    EXPECT_EQ(Text(3, 0, 12), c.routes ? " 1 ABCD EFG1" : std::string(12, ' ')) << c.routes;
  }
  EXPECT_EQ(Text(10, 0, 12), " 8 ABCD EFG8");
  EXPECT_EQ(Text(0, 7, 4), "LIST");
  EXPECT_EQ(Text(0, 13, 5), " 1/ 2");
  EXPECT_EQ(Text(2, 0, 14), "COPY PLT ROUTE");
  EXPECT_EQ(Text(2, 18, 6), "SELECT");
  EXPECT_EQ(Text(3, 18, 5), "ROUTE");
  EXPECT_EQ(Text(4, 19, 3), "#--");
  EXPECT_EQ(Text(5, 17, 7), "REF FIX");
  EXPECT_EQ(Text(6, 19, 5), "-----");
  EXPECT_EQ(Text(10, 17, 7), "RETURNw");
  ExpectActiveField(cdu_field::kWhole, 20, 4, 2);

  Events().sub_page = 2;
  Cdu().sub_page_redraw = 1;  // as the page writer marks a sub-page change
  DrawRouteList(false);
  EXPECT_EQ(Text(3, 0, 12), " 9 ABCD EFG9");
  EXPECT_EQ(Text(4, 0, 12), std::string(12, ' '));

  // A short name leaves the second half blank.
  Store("AB.fpr", *plan);
  Events().sub_page = 1;
  DrawRouteList();
  EXPECT_EQ(Text(3, 0, 12), " 1 AB       ");
}

TEST_F(PilotRoutePagesTest, RouteListFiltersByTheReferenceFixOnlyWhileThePlanHasEntries) {
  Store("FROMKPT.fpr", *PlanFrom("KPT"));
  Store("FROMOTH.fpr", *PlanFrom("OTH"));
  NavSearchResult fix{};
  std::snprintf(fix.ident, sizeof fix.ident, "KPT");
  fix.kind = 1;
  // The reference fix stays set for both draws. Only the plan's entry count changes between them,
  // so the count alone switches the filter.
  Cdu().reference_fix = fix;

  SetPlan(*PlanFrom("W", 1, "", 0, 1));
  DrawRouteList();
  EXPECT_EQ(Text(3, 0, 12), " 1 FROM KPT ");
  EXPECT_EQ(Text(4, 0, 12), std::string(12, ' '));
  EXPECT_EQ(Text(6, 19, 5), "KPT  ");

  SetPlan(*PlanFrom("W", 1, "", 0, 0));
  DrawRouteList();
  EXPECT_EQ(Text(3, 0, 12), " 1 FROM KPT ");
  EXPECT_EQ(Text(4, 0, 12), " 2 FROM OTH ") << "without a plan every route is listed";
  EXPECT_EQ(Text(6, 19, 5), "KPT  ");
}

TEST_F(PilotRoutePagesTest, ANumberCopiesThatRouteByteForByteAndOpensFpl) {
  auto stored = PlanFrom("KPT", 1, "", 0, 3);
  Store("ROUTE1.FPR", *stored);
  SetPlan(*PlanFrom("", 0, "", 0, 0));
  Unit().nav.direct_to_entry_id = 77;
  Open(kPageRouteList);
  EXPECT_EQ(Text(3, 0, 12), " 1 ROUT E1  ");

  Complete(1.0);
  system_->HandleRouteListKeys(Unit());
  // The completed status is withdrawn so that the pass below serves the page call without handling
  // the same entry again.
  Events().entry_status = cdu_entry::kNothing;
  auto expected = std::make_unique<tFMS_flight_plan>(*stored);
  expected->changed = 1;
  EXPECT_TRUE(Bytes(Plan()) == Bytes(*expected)) << "the stored plan, marked changed";
  EXPECT_EQ(+Unit().nav.direct_to_entry_id, -1);
  EXPECT_EQ(+Events().page_call_request, kPageFpl);

  RunPasses(1);
  EXPECT_EQ(+Events().page_id, kPageFpl);
  ASSERT_EQ(+Events().return_depth, 1) << "only route LIST to return to";
  EXPECT_EQ(+Events().return_pages[0], kPageRouteList);
}

TEST_F(PilotRoutePagesTest, ANumberOutsideTheListOrAFileOfAnotherSizeChangesNothing) {
  Store("A.fpr", *PlanFrom("KPT"));
  // One byte longer than a route record. It still gets number 2 in the list, because its size is
  // checked when the file is read for copying.
  WriteWholeFile((Routes() / "B.fpr").string(), std::string(36090, '\x01'));
  SetPlan(*PlanFrom("OTH", 1, "", 0, 1));
  Unit().nav.direct_to_entry_id = 77;
  Open(kPageRouteList);
  const std::string before = Bytes(Plan());

  // The list holds A and B, so 0, 3, 99, -1 and NaN name no route. The 2 comes last because the
  // log is cleared on each turn and the check after the loop needs the line it leaves.
  for (double number : {0.0, 3.0, 99.0, -1.0, std::nan(""), 2.0}) {
    log_.Clear();
    Complete(number);
    system_->HandleRouteListKeys(Unit());
    EXPECT_TRUE(Bytes(Plan()) == before) << number;
    EXPECT_EQ(+Unit().nav.direct_to_entry_id, 77) << number;
    EXPECT_EQ(+Events().page_call_request, 0) << number;
  }
  EXPECT_TRUE(log_.Contains("not a route file of 36089 bytes")) << "route 2 is read and refused";
  Events().entry_status = cdu_entry::kNothing;

  Tap(kR5);
  EXPECT_EQ(+Events().page_id, kPageInit) << "RETURN";
}

}  // namespace
