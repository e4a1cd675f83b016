/*
 * Exercises the LIST and AIRWAYS pages on a small navigation database, from drawing a list of
 * facilities to putting part of an airway into the flight plan. The fixture sets the state that
 * FPL would leave behind: position, allowed kinds and a return stack with FPL on it. Draw fills
 * unit 0's search list and the screen, Key and the Enter helpers feed one key or one finished
 * entry to the page's handler, and the tests then look at the list, the plan and the return stack.
 * That search list is shared by both pages and by Found, so a later search replaces what an
 * earlier drawing listed. Picks pass to the opening page through list_pick, an index into the same
 * list.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduKeys.h"
#include "fms/cdu/CduScreen.h"
#include "tests/fms/cdu/ProcedureTestBed.h"

namespace {

using namespace cdu_screen;
using Strings = std::vector<std::string>;
constexpr double kRadPerDeg = 0.017453292519943295;
constexpr uint16_t kPageFpl = 6;
constexpr uint16_t kPageList = 20;
constexpr uint16_t kPageAirways = 21;

// LIST and AIRWAYS on the shipped database, the aircraft at the home field
// (48 N 11 E), LIST opened from FPL.
class CduListPagesTest : public ProcedureTestBed {
 protected:
  // The SQL goes to the base fixture, so a derived class can change the database for its own
  // tests.
  explicit CduListPagesTest(const std::string& extra_sql = "") : ProcedureTestBed(extra_sql) {
    Unit().sensorData.latitude = 48.0 * kRadPerDeg;
    Unit().sensorData.longitude = 11.0 * kRadPerDeg;
    // Each kind of facility has a bit here, such as 1 for airports, 4 for intersections and 16 for
    // airways. All bits set means that nothing is held back.
    Cdu().list_available_kinds = 0xFF;
    FMCEventStateType& e = Events();
    e.return_pages[0] = kPageFpl;
    e.return_sub_pages[0] = 1;
    // One page on the stack: a pick or R5 on LIST goes back to FPL and leaves the stack empty.
    e.return_depth = 1;
    e.page_id = kPageList;
  }
  std::string Text(int row, int column, size_t length) { return Row(row).substr(column, length); }
  void Draw(bool first) { system_->DrawListPage(Unit(), first); }
  void DrawOn(int sub_page) {
    Events().sub_page = static_cast<uint16_t>(sub_page);
    Draw(false);
  }
  void Key(uint8_t code) {
    Events().key_edge = code;
    system_->HandleListKeys(Unit());
    // Cleared so that the key counts for one handler call only.
    Events().key_edge = 0;
  }
  // A completed entry of the L1 field, as the editor leaves it for the pass
  // of the page's handler.
  void Enter(const char* text, bool airways) {
    FMCCoursorsType& c = Unit().coursors;
    std::snprintf(c.edit_text, sizeof c.edit_text, "%s", text);
    // Both forms are filled because an entry may be a list number or an ident. strtod gives 3 for
    // "3" and 0 for "HALMA", and 0 is no valid list number.
    c.entry_value = std::strtod(text, nullptr);
    c.entry_field = 1;
    Events().entry_status = cdu_entry::kCompleted;
    if (airways) {
      system_->HandleAirwaysKeys(Unit());
    } else {
      system_->HandleListKeys(Unit());
    }
    Events().entry_status = cdu_entry::kNothing;
  }
  void EnterOnList(const char* text) { Enter(text, false); }
  void EnterOnAirways(const char* text) { Enter(text, true); }
  // Copies the idents into strings, so the result stays good after the next search overwrites the
  // list.
  std::vector<std::string> ListIdents() {
    std::vector<std::string> out;
    for (int i = 0; i < nav_->searchCount[0]; ++i) out.emplace_back(nav_->searchResults[0][i].ident);
    return out;
  }
  // The facility of that ident nearest to the home field, as a search gives it.
  NavSearchResult Found(const char* ident, uint8_t kind) {
    // Overwrites the search list of unit 0, so a test must call this before drawing the list it
    // wants to check, or draw again.
    nav_->SearchByIdent(0, ident, 48.0 * kRadPerDeg, 11.0 * kRadPerDeg);
    for (int i = 0; i < nav_->searchCount[0]; ++i)
      if (nav_->searchResults[0][i].kind == kind) return nav_->searchResults[0][i];
    // Fails the test but lets it run on with an empty facility of kind 0.
    ADD_FAILURE() << ident;
    return {};
  }
  // LIST from FPL after the line behind the plan's first entry was selected,
  // AIRWAYS opened on the airway of that number, the return stack FPL, LIST.
  void OpenAirway(const char* number) {
    // The origin has to be set before the drawing, because the airways listed are those at the
    // reference fix. Index 1 is the place right behind entry 0.
    Cdu().reference_fix = Plan().entries[0].fix;
    Cdu().fpl_insert_index = 1;
    Cdu().list_kind = 16;
    Draw(true);
    EnterOnList(number);
    // ASSERT leaves only this helper, which must return void for it; the calling test carries on.
    ASSERT_EQ(Events().page_call_request, kPageAirways);
    Events().page_call_request = 0;
    FMCEventStateType& e = Events();
    // The handler only requests AIRWAYS. These lines make the page call by hand, pushing LIST on
    // top of FPL so that the stack is two deep.
    e.return_pages[1] = kPageList;
    e.return_sub_pages[1] = 1;
    e.return_depth = 2;
    e.page_id = kPageAirways;
  }
};

TEST_F(CduListPagesTest, TheFirstVisitListsTheNearestAirportsSevenASubPage) {
  Draw(true);
  EXPECT_EQ(+Cdu().list_kind, 1);
  EXPECT_EQ(+Events().sub_page, 1);
  // Seven rows, 3 to 9, hold items, so eight airports need a second sub-page and the item on it
  // keeps its number 8.
  EXPECT_EQ(+Events().sub_page_count, 2) << "eight airports";
  EXPECT_EQ(Text(0, 8, 4), "LIST");
  EXPECT_EQ(Text(0, 13, 5), " 1/ 2");
  EXPECT_EQ(Text(2, 6, 10), "AIRPORTS #");
  EXPECT_EQ(Text(3, 6, 7), "1  XKHM");
  EXPECT_EQ(Text(4, 6, 7), "2  XKAL");
  EXPECT_EQ(Text(9, 6, 7), "7  XKWE");
  EXPECT_EQ(Text(10, 6, 7), "       ") << "the eighth only on sub-page 2";
  EXPECT_EQ(Attr(9, 3), kGreen | kSmall);
  EXPECT_EQ(Attr(6, 3), kWhite | kSmall);
  EXPECT_EQ(Text(10, 20, 4), "RTNw");
  // The prompts of the kinds FPL offers; the listed kind's is PLN LANG.
  EXPECT_EQ(Text(2, 0, 4), "qPLN");
  EXPECT_EQ(Text(3, 0, 4), "LANG");
  EXPECT_EQ(Text(4, 0, 4), "qNDB");
  EXPECT_EQ(Text(6, 0, 4), "qINT");
  EXPECT_EQ(Text(2, 20, 4), "VORw");
  EXPECT_EQ(Text(3, 20, 4), "/PLT");
  EXPECT_EQ(Text(4, 20, 4), "    ") << "no airways without a reference waypoint";
  EXPECT_EQ(Text(6, 20, 4), "GAPw");
  // The four sides of the box, each given as column and row of both ends: columns 5 to 18, rows 1
  // to 10.
  EXPECT_TRUE(HasLine(5, 1, 18, 1) && HasLine(18, 1, 18, 10) && HasLine(18, 10, 5, 10) && HasLine(5, 10, 5, 1));
  const FMCLineSelectField f = Unit().coursors.fields[1];
  EXPECT_EQ(+f.kind, cdu_field::kText);
  // The heading fills columns 6 to 15 up to the #, so the number is typed right behind it. The
  // longer plain-language heading ends at column 18, which moves the field to 19.
  EXPECT_EQ(+f.column, 16);
  EXPECT_EQ(+f.row, 2);
  EXPECT_EQ(+f.length, 2);
  EXPECT_EQ(+Unit().coursors.active_field, 1);

  DrawOn(2);
  EXPECT_EQ(Text(3, 6, 7), "8  XKRH");
  EXPECT_EQ(Text(4, 6, 7), "       ");
  EXPECT_EQ(Text(0, 13, 5), " 2/ 2");

  // The plain-language list: names, the field after the longer heading, no
  // prompts and no box.
  Cdu().list_plain_language = 1;
  DrawOn(1);
  EXPECT_EQ(Text(2, 2, 17), "AIRPORTS        #");
  EXPECT_EQ(Text(3, 0, 18), "1  XKHM  HOMEFIELD");
  EXPECT_EQ(Text(4, 0, 4), "2  X");
  EXPECT_EQ(Text(6, 20, 4), "    ");
  EXPECT_EQ(+Unit().interfce.line_count, 0);
  EXPECT_EQ(+Unit().coursors.fields[1].column, 19);

  Draw(true);
  EXPECT_EQ(+Cdu().list_plain_language, 0) << "a new visit is compact again";
}

TEST_F(CduListPagesTest, OpenedFromFuelOnlyAirportsAreOffered) {
  // Only the airport bit is set, so the prompts of the other kinds must stay blank.
  Cdu().list_available_kinds = 1;
  Draw(true);
  EXPECT_EQ(Text(2, 0, 4), "qPLN");
  for (int row : {4, 6}) EXPECT_EQ(Text(row, 0, 4), "    ") << row;
  for (int row : {2, 4, 6}) EXPECT_EQ(Text(row, 20, 4), "    ") << row;
}

TEST_F(CduListPagesTest, ANavaidOriginBecomesItsWaypointOrLosesItsKind) {
  Cdu().reference_fix = Found("HMV", 2);
  Draw(true);
  // The first drawing swaps the VOR, kind 2, for the waypoint of the same ident and place, because
  // airways are looked up by waypoint. Without the swap the airway prompt would not appear.
  EXPECT_EQ(+Cdu().reference_fix.kind, 1) << "the waypoint HMV at the VOR";
  EXPECT_EQ(+Cdu().reference_fix.rowId, 19);
  EXPECT_EQ(Text(4, 20, 4), "AIRw");
  EXPECT_EQ(Text(5, 20, 4), "/WAY");
  Cdu().list_kind = 16;
  // A later drawing, so that the kind set by hand is listed without a new visit resetting
  // anything.
  Draw(false);
  EXPECT_EQ(Text(2, 6, 10), " AIRWAYS #");
  EXPECT_EQ(Text(3, 6, 8), "FROM HMV");
  EXPECT_EQ(Text(4, 6, 6), "1  Y85");
  EXPECT_EQ(Text(4, 20, 4), "AIRw") << "airways have no plain-language prompt";

  // NBG has no waypoint of its ident at its place.
  Cdu().list_kind = 0;
  Cdu().reference_fix = Found("NBG", 2);
  Draw(true);
  // Kind 0 marks a reference with no matching waypoint: the airway prompt goes, and a list of
  // airways has no ident to show after FROM.
  EXPECT_EQ(+Cdu().reference_fix.kind, 0);
  EXPECT_EQ(Text(4, 20, 4), "    ");
  Cdu().list_kind = 16;
  Draw(false);
  EXPECT_EQ(Text(3, 6, 10), "FROM      ") << "no ident after FROM";
}

TEST_F(CduListPagesTest, AWaypointWithoutAirwaysShowsNone) {
  Cdu().reference_fix = Found("DOLIB", 1);
  Cdu().list_kind = 16;
  Draw(true);
  EXPECT_EQ(Text(5, 7, 6), "(NONE)");
  // An empty list still has one sub-page, so the title reads 1/ 1 and not 1/ 0.
  EXPECT_EQ(+Events().sub_page_count, 1);
  EXPECT_EQ(Text(0, 13, 5), " 1/ 1");
}

// Thirteen airways at DOLIB.
std::string ThirteenAirways() {
  std::string sql;
  // Numbers 10 to 22 give the idents W10 to W22, all of two digits, so they come in the same order
  // whether sorted as text or by number.
  for (int a = 10; a < 23; ++a) {
    sql += "INSERT INTO Airways (ID, Ident) VALUES (" + std::to_string(a) + ", 'W" + std::to_string(a) + "');";
    sql += "INSERT INTO AirwayLegs VALUES (" + std::to_string(a) + ", " + std::to_string(a) + ", 'B', 6, 1, 0, 0);";
  }
  return sql;
}

// TEST_F builds its fixture without arguments, so extra SQL needs a class of its own.
class CduListManyAirwaysTest : public CduListPagesTest {
 protected:
  CduListManyAirwaysTest() : CduListPagesTest(ThirteenAirways()) {}
};

TEST_F(CduListManyAirwaysTest, AirwaysAreListedSixASubPageUnderTheFromLine) {
  Cdu().reference_fix = Found("DOLIB", 1);
  Cdu().list_kind = 16;
  Draw(true);
  // The FROM line takes one of the seven rows and leaves six, so thirteen airways need three
  // sub-pages, with W22 alone on the last.
  EXPECT_EQ(+Events().sub_page_count, 3);
  EXPECT_EQ(Text(3, 6, 10), "FROM DOLIB");
  EXPECT_EQ(Text(4, 6, 6), "1  W10");
  EXPECT_EQ(Text(9, 6, 6), "6  W15");
  DrawOn(3);
  EXPECT_EQ(Text(4, 6, 7), "13 W22 ");
  EXPECT_EQ(Text(5, 6, 7), "       ");

  // The plain-language airway list: numbers and idents under FROM, no heading.
  Cdu().list_plain_language = 1;
  DrawOn(1);
  EXPECT_EQ(Text(2, 0, 24), std::string(24, ' '));
  EXPECT_EQ(Text(3, 6, 10), "FROM DOLIB");
  EXPECT_EQ(Text(4, 0, 6), "1  W10");
}

class CduListWithoutTablesTest : public CduListPagesTest {
 protected:
  // Dropping the tables makes the queries for airports and airways fail, while the waypoint table
  // stays so that Found still works.
  CduListWithoutTablesTest() : CduListPagesTest("DROP TABLE Airports; DROP TABLE AirwayLegs;") {}
};

TEST_F(CduListWithoutTablesTest, AListOfAMissingTableShowsNone) {
  Draw(true);
  EXPECT_EQ(Text(5, 7, 6), "(NONE)");
  Cdu().reference_fix = Found("KOVAL", 1);
  Cdu().list_kind = 16;
  Draw(false);
  EXPECT_EQ(Text(5, 7, 6), "(NONE)");
  Cdu().list_kind = 4;
  Draw(false);
  EXPECT_EQ(Text(3, 9, 5), "HMV  ") << "the other tables still list";
}

TEST_F(CduListPagesTest, KindKeysFollowTheAllowedBitsAndR5LeavesPlainLanguageFirst) {
  Draw(true);
  // Airports are already listed, so L1 asks for their plain-language form instead of changing the
  // kind.
  Key(cdu_key::kL1);
  EXPECT_EQ(+Cdu().list_plain_language, 1) << "the key of the kind listed";
  EXPECT_EQ(+Unit().interfce.page_changed, 1);
  // The first R5 only closes the plain-language form. Leaving the page takes another press.
  Key(cdu_key::kR5);
  EXPECT_EQ(+Cdu().list_plain_language, 0);
  EXPECT_EQ(Events().page_id, kPageList);

  // Airports and intersections only; the keys for NDBs and GAP must then do nothing.
  Cdu().list_available_kinds = 1 | 4;
  Key(cdu_key::kL2);
  EXPECT_EQ(+Cdu().list_kind, 1) << "NDBs not offered";
  Key(cdu_key::kR3);
  EXPECT_EQ(Events().page_id, kPageList) << "GAP not offered";
  Key(cdu_key::kL3);
  EXPECT_EQ(+Cdu().list_kind, 4);
  EXPECT_EQ(+Cdu().list_plain_language, 0) << "another kind's key only changes the kind";
  Draw(false);
  EXPECT_EQ(Text(2, 6, 10), "INTERSECT#");

  Cdu().reference_fix = Found("KOVAL", 1);
  // The list is compact again, so this R5 pops FPL off the stack. It also clears the kind, the
  // allowed bits and the reference, and sets the pick to -1, so that FPL does not take it for a
  // choice.
  Key(cdu_key::kR5);
  EXPECT_EQ(Events().page_id, kPageFpl);
  EXPECT_EQ(+Cdu().list_kind, 0);
  EXPECT_EQ(+Cdu().list_available_kinds, 0);
  EXPECT_EQ(+Cdu().reference_fix.kind, 0);
  EXPECT_EQ(Cdu().list_pick, -1);
  Key(cdu_key::kR5);
  EXPECT_EQ(Events().page_id, kPageFpl) << "an empty return stack: nothing";
}

TEST_F(CduListPagesTest, GapAndANumberArePickedForTheOpeningPage) {
  Draw(true);
  // The eight airports are numbered from 1, so 9 and 0 lie just outside the list at either end.
  EnterOnList("9");
  EnterOnList("0");
  EXPECT_EQ(Events().page_id, kPageList) << "no such items";
  EXPECT_EQ(Cdu().list_pick, -1);
  EnterOnList("3");
  // The pick is an index from 0, one less than the number typed.
  EXPECT_EQ(Cdu().list_pick, 2);
  EXPECT_EQ(+Cdu().list_kind, 0);
  EXPECT_EQ(Events().page_id, kPageFpl);

  // GAP goes into the plan as a route gap.
  MakePlan({"KOVAL"});
  Cdu().fpl_insert_index = 1;
  Cdu().list_pick = -1;
  // The pick above went back to FPL and emptied the stack, so page and depth are set up again for
  // a second visit.
  Events().page_id = kPageList;
  Events().return_depth = 1;
  Draw(true);
  Key(cdu_key::kR3);
  EXPECT_EQ(Events().page_id, kPageFpl);
  EXPECT_EQ(Cdu().list_pick, 0);
  EXPECT_EQ(nav_->searchCount[0], 1);
  // GAP travels like a facility: it becomes the only result in the list, with its own kind 13, and
  // pick 0 points to it.
  EXPECT_EQ(nav_->searchResults[0][0].kind, 13);
  // FPL's handler is what takes the pick and puts it in at index 1, behind KOVAL.
  system_->HandleFplKeys(Unit());
  EXPECT_EQ(Idents(), (Strings{"KOVAL", "*GAP*"}));
}

TEST_F(CduListPagesTest, AnAirwayPickListsItsWaypointsWithoutTheOriginByDistance) {
  MakePlan({"KOVAL"});
  OpenAirway("1");
  EXPECT_STREQ(Cdu().airway_name, "K17");
  // The 1 typed was the place in the list. The reference kept for the plan is a different value,
  // here 2.
  EXPECT_EQ(Cdu().airway_ref, 2);
  EXPECT_EQ(ListIdents(), (std::vector<std::string>{"MIRSA", "HALMA", "BIRMA", "ONTEK"}));
}

TEST_F(CduListPagesTest, AirwaysShowsTwoColumnsOfSixAndCutsIdentsInTheList) {
  Cdu().reference_fix = Found("KOVAL", 1);
  std::snprintf(Cdu().airway_name, sizeof Cdu().airway_name, "K17");
  nav_->searchCount[0] = 13;
  for (int i = 0; i < 13; ++i) {
    NavSearchResult& r = nav_->searchResults[0][i];
    r = NavSearchResult{};
    std::snprintf(r.ident, sizeof r.ident, "P%d", i + 1);
    // The seventh item gets nine letters, one more than the page shows, and is the first item of
    // the second column.
    if (i == 6) std::snprintf(r.ident, sizeof r.ident, "ABCDEFGHI");
    r.kind = 1;
    r.rowId = 100 + i;
  }
  system_->DrawAirwaysPage(Unit(), true);
  EXPECT_EQ(+Events().sub_page_count, 2);
  EXPECT_EQ(Text(0, 6, 13), "AIRWAYS  1/ 2");
  EXPECT_EQ(Text(1, 1, 9), "FRM KOVAL");
  EXPECT_EQ(Text(2, 1, 7), "VIA K17");
  EXPECT_EQ(Text(2, 14, 8), "TO -----");
  EXPECT_EQ(Text(3, 1, 5), "1  P1");
  EXPECT_EQ(Text(8, 1, 5), "6  P6");
  // Number and gap take three columns and the ident eight, filling columns 12 to 22; a ninth
  // letter would run into the last column.
  EXPECT_EQ(Text(3, 12, 11), "7  ABCDEFGH");
  EXPECT_EQ(Text(3, 23, 1), " ");
  EXPECT_STREQ(nav_->searchResults[0][6].ident, "ABCDEFGH") << "cut in the list itself";
  EXPECT_EQ(Text(8, 12, 6), "12 P12");
  const FMCLineSelectField f = Unit().coursors.fields[1];
  EXPECT_EQ(+f.column, 17);
  EXPECT_EQ(+f.row, 2);
  EXPECT_EQ(+f.length, 5);
  EXPECT_EQ(+Unit().coursors.active_field, 1);
  // Two columns of six show twelve items, so the thirteenth opens sub-page 2.
  Events().sub_page = 2;
  system_->DrawAirwaysPage(Unit(), false);
  EXPECT_EQ(Text(3, 1, 6), "13 P13");
  EXPECT_EQ(Text(4, 1, 6), "      ");
}

TEST_F(CduListPagesTest, TheExitPutsTheAirwayFromTheOriginIntoThePlan) {
  struct Case {
    const char* exit;  // ident, or the number of the ident in `numbered`
    const char* numbered;
    Strings plan;
    const char* note;
  };
  // Each case sets either exit or numbered and leaves the other null. The waypoints must go in
  // between MIRSA, the origin, and XKNB, in flying order from the origin.
  const Case cases[] = {
      {"HALMA", nullptr, {"MIRSA", "KOVAL", "HALMA", "XKNB"}, "westwards: KOVAL then HALMA"},
      {"ONTEK", nullptr, {"MIRSA", "BIRMA", "ONTEK", "XKNB"}, "eastwards"},
      {nullptr, "BIRMA", {"MIRSA", "BIRMA", "XKNB"}, "by number, the waypoint next to the origin"},
  };
  for (const Case& c : cases) {
    MakePlan({"MIRSA", "XKNB"});
    OpenAirway("1");
    ASSERT_STREQ(Cdu().airway_name, "K17") << c.note;
    std::string exit = c.exit ? c.exit : "";
    if (c.numbered) {
      // The list is sorted by distance, so the number to type is looked up there and not written
      // into the case.
      const std::vector<std::string> idents = ListIdents();
      for (size_t i = 0; i < idents.size(); ++i)
        if (idents[i] == c.numbered) exit = std::to_string(i + 1);
    }
    EnterOnAirways(exit.c_str());
    EXPECT_EQ(Idents(), c.plan) << c.note;
    // The plan began with two entries, so whatever is beyond that came from the airway: four
    // entries with HALMA as exit means two inserted.
    const int inserted = static_cast<int>(c.plan.size()) - 2;
    // Starts at 0 because the origin is marked as part of the airway too. The entry behind the
    // exit keeps 0.
    for (int i = 0; i <= inserted; ++i) EXPECT_EQ(+Plan().entries[i].airwayRef, 2) << c.note << " " << i;
    EXPECT_EQ(+Plan().entries[inserted + 1].airwayRef, 0) << c.note;
    EXPECT_STREQ(Plan().entries[1].leg_code, "TF") << c.note;
    // The index moves past the inserted entries, from 1 to 3 for HALMA, so a further airway goes
    // in behind the exit.
    EXPECT_EQ(Cdu().fpl_insert_index, 1 + inserted) << c.note;
    EXPECT_STREQ(Cdu().reference_fix.ident, c.plan[inserted].c_str()) << c.note << ": the next airway starts here";
    // The stack was FPL, LIST. Finishing the airway skips LIST and leaves the stack empty.
    EXPECT_EQ(Events().page_id, kPageFpl) << c.note << ": LIST is dropped from the return stack";
    EXPECT_EQ(+Events().return_depth, 0) << c.note;
  }
}

TEST_F(CduListPagesTest, AStaleInsertionIndexIsHeldToThePlanAndAFullPlanTakesWhatFits) {
  MakePlan({"MIRSA"});
  OpenAirway("1");
  // Far past a plan of one entry. It is held to the plan's count, so KOVAL and HALMA go in at
  // index 1 and the index ends at 3.
  Cdu().fpl_insert_index = 40;
  EnterOnAirways("HALMA");
  EXPECT_EQ(Idents(), (Strings{"MIRSA", "KOVAL", "HALMA"}));
  // Slot 39 is the one before index 40, where the origin would be marked if the index were used as
  // it stands.
  EXPECT_EQ(+Plan().entries[39].airwayRef, 0) << "nothing written past the plan";
  EXPECT_EQ(Cdu().fpl_insert_index, 3);

  MakePlan({"MIRSA"});
  tFMS_waypoint filler = Plan().entries[0];
  while (Plan().count < tFMS_flight_plan::kMaxEntries - 1) system_->InsertPlanEntry(Plan(), Plan().count, filler);
  // One slot is left in the plan while the airway offers two waypoints, KOVAL and HALMA.
  OpenAirway("1");
  EnterOnAirways("HALMA");
  EXPECT_EQ(+Plan().count, tFMS_flight_plan::kMaxEntries);
  EXPECT_STREQ(Plan().entries[1].fix.ident, "HALMA") << "the exit is offered first";
  // Only one waypoint went in, so the index moves from 1 to 2 and not by the two that were wanted.
  EXPECT_EQ(Cdu().fpl_insert_index, 2) << "moved on by the one inserted";
}

TEST_F(CduListPagesTest, AnExitNotInTheListOrAnUnreachableOriginInsertsNothing) {
  MakePlan({"MIRSA"});
  OpenAirway("1");
  EnterOnAirways("ZZZZZ");
  // K17 lists four waypoints besides MIRSA, so neither this number nor the ident above is found.
  EnterOnAirways("9");
  EXPECT_EQ(+Plan().count, 1);
  EXPECT_EQ(Events().page_id, kPageAirways) << "the page stays";

  Cdu().reference_fix = Found("DOLIB", 1);  // not on K17
  nav_->ListAirwayWaypoints(0, 1, Cdu().reference_fix.rowId);
  EXPECT_EQ(nav_->searchCount[0], 0);
  // The list is empty now, so even number 1 points to nothing and the plan keeps its single entry.
  EnterOnAirways("1");
  EXPECT_EQ(+Plan().count, 1);

  // The failed entries left the stack alone, so LIST is still on top of it.
  Events().key_edge = cdu_key::kR5;
  system_->HandleAirwaysKeys(Unit());
  EXPECT_EQ(Events().page_id, kPageList) << "R5 goes back to LIST";
}

}  // namespace
