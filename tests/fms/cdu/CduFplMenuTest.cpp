/*
 * Drives the CDU's FPL MENU and FPL WIND pages and checks both the drawn screen and the changes
 * made to the flight plan. Some tests tap keys and let whole passes run, so pages really open and
 * return; others set the event fields and call one drawing or key handler directly. Both ways work
 * on the same live state of a unit: its main flight plan, its entry fields, its navigation record
 * and the CDU's arming and highlight values. A test therefore puts that state in place first, then
 * presses or draws, then reads the result. Inversion and cross-fill are also called on their own,
 * because they change the active leg as well as the plan.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>
#include <initializer_list>
#include <string>
#include <utility>

#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduScreen.h"
#include "tests/fms/cdu/CduTestBed.h"

namespace {

using namespace cdu_key;
using namespace cdu_screen;
constexpr uint16_t kPageFpl = 6;
constexpr uint16_t kPageFplWind = 9;
constexpr uint16_t kPageFplMenu = 13;

// Builds an entry with just the members most tests need; the rest keep their initial values. Kind
// 4 is an en-route entry, the kind that inversion keeps. An ident too long for its field is cut
// and still terminated by snprintf.
tFMS_waypoint Entry(const char* ident, int32_t id, uint8_t entry_kind = 4) {
  tFMS_waypoint w{};
  w.entry_kind = entry_kind;
  w.id = id;
  std::snprintf(w.leg_code, sizeof w.leg_code, "TF");
  std::snprintf(w.fix.ident, sizeof w.fix.ident, "%s", ident);
  w.fix.kind = 1;
  return w;
}

// Looks at raw bytes, so it covers every member of the entries in the range without naming them.
// An empty range counts as zero.
bool AllZero(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i] != 0) return false;
  return true;
}

// The plans hold the same bytes, their changed flags aside.
bool SamePlan(const tFMS_flight_plan& a, const tFMS_flight_plan& b) {
  // The arguments are const, so the flag is evened out in a copy. The comparison spans the whole
  // structure, including entries beyond the count, which is how a stray write behind the last
  // entry shows up.
  tFMS_flight_plan copy = b;
  copy.changed = a.changed;
  return std::memcmp(&a, &copy, sizeof copy) == 0;
}

class CduFplMenuTest : public CduTestBed {
 protected:
  // Hands out the unit's live plan, not a copy, so what a test changes here is what the handlers
  // see next.
  tFMS_flight_plan& Plan(int n = 0) { return Unit(n).mainFlightPlan; }
  FMCCoursorsType& Fields() { return Unit().coursors; }
  // Entry i gets the id 1000 + i, which lets a test tell entries apart by id alone. Only the first
  // count places are rewritten; later ones keep what they held. The count must not exceed the
  // plan's 128 places.
  void Fill(int count, int n = 0) {
    Plan(n).count = 0;
    for (int i = 0; i < count; ++i) {
      char ident[8];
      // The remainder keeps the ident within the eight-byte buffer; for plans of up to 128 entries
      // it changes nothing, so entry 127 is W127.
      std::snprintf(ident, sizeof ident, "W%d", i % 1000);
      Plan(n).entries[Plan(n).count++] = Entry(ident, 1000 + i);
    }
  }
  // Unit 0 switched on, on FPL MENU 1/2 opened from the FPL page.
  void OpenMenu() {
    Operate();
    Tap(kFpl);
    Tap(kMenu);
    ASSERT_EQ(+Events().page_id, kPageFplMenu);
  }
  // One key handed to the menu's handler alone.
  void Press(uint8_t key) {
    // The key is taken away again after the call, so a later pass or direct call does not act on
    // it a second time. The handler picks its action from the current sub-page too, which the
    // caller sets beforehand.
    Events().key_edge = key;
    system_->HandleFplMenuKeys(Unit());
    Events().key_edge = 0;
  }
  // The sub-page has to be in the events before the call, since the drawing chooses its contents
  // by it.
  void Draw(uint16_t sub_page) {
    Events().sub_page = sub_page;
    system_->DrawFplMenuPage(Unit(), false);
  }
  // Holds only if the whole run of cells is reversed. Together with Normal this is strict: a run
  // reversed in part fails both, so a highlight one cell too short or too long is noticed.
  bool Reversed(int column, int row, int length) {
    for (int i = column; i < column + length; ++i)
      if (!(Attr(i, row) & kReverse)) return false;
    return true;
  }
  bool Normal(int column, int row, int length) {
    for (int i = column; i < column + length; ++i)
      if (Attr(i, row) & kReverse) return false;
    return true;
  }
  // Takes decimal digits only, since each key code is found as an offset from the zero key: '3'
  // becomes kDigit0 + 3.
  void Type(const char* digits) {
    for (const char* d = digits; *d; ++d) Tap(static_cast<uint8_t>(kDigit0 + (*d - '0')));
  }
};

// Rows are compared at their full 24 columns, so blanks count as well. The q and w characters
// stand at the outer columns, 0 and 23. FPL WINDS is drawn without a q and in small letters,
// although the left key beside it does open a page.
TEST_F(CduFplMenuTest, BothSubPagesShowTheirPromptsAndLabels) {
  const struct {
    uint16_t sub_page;
    int row;
    const char* text;
  } rows[] = {
      {1, 0, "     FPL MENU 1/2       "}, {1, 2, "qCOMPRESSED   STORE FPLw"}, {1, 4, "qCLEARANCE    XFILL FPLw"},
      {1, 6, "qPPOS TO WPT  RAIM PRED "}, {1, 8, "qDEPART          ARRIVEw"}, {1, 10, "qDELETE FPL      RETURNw"},
      {2, 0, "     FPL MENU 2/2       "}, {2, 2, "             INVERT FPLw"}, {2, 4, "qWPT TO DEST            "},
      {2, 6, "qWPT DEFN       FLT LOG "}, {2, 8, " FPL WINDS              "}, {2, 10, "qAPPR PLAN       RETURNw"},
  };
  for (const auto& r : rows) {
    Draw(r.sub_page);
    EXPECT_EQ(Row(r.row), r.text) << "sub-page " << r.sub_page << " row " << r.row;
    EXPECT_EQ(+Events().sub_page_count, 2);
  }
  // Titles green and large, prompts white and large, labels white and small.
  const struct {
    uint16_t sub_page;
    int column, row;
    uint8_t attr;
  } cells[] = {
      {1, 5, 0, kGreen | kLarge},  {1, 0, 2, kWhite | kLarge},  {1, 23, 2, kWhite | kLarge},
      {1, 14, 6, kWhite | kSmall}, {1, 22, 6, kWhite | kSmall}, {1, 17, 10, kWhite | kLarge},
      {2, 16, 0, kGreen | kLarge}, {2, 13, 2, kWhite | kLarge}, {2, 16, 6, kWhite | kSmall},
      {2, 0, 8, kWhite | kSmall},  {2, 9, 8, kWhite | kSmall},  {2, 0, 10, kWhite | kLarge},
  };
  for (const auto& c : cells) {
    Draw(c.sub_page);
    EXPECT_EQ(+Attr(c.column, c.row), +c.attr) << "sub-page " << c.sub_page << " cell " << c.column << "," << c.row;
  }

  // A sub-page the menu does not have shows the cleared screen.
  Draw(3);
  for (int row = 0; row <= 10; ++row) EXPECT_EQ(Row(row), std::string(24, ' ')) << row;
}

// One value holds the arming for both functions, 1 for DELETE FPL and 2 for INVERT FPL, so the two
// can never be armed together. Each value is checked on both sub-pages, as the functions sit on
// different ones.
TEST_F(CduFplMenuTest, TheArmedFunctionIsShownInReverseVideo) {
  Cdu().fpl_menu_confirm = 1;
  Draw(1);
  EXPECT_TRUE(Reversed(0, 10, 11)) << "DELETE FPL armed";
  EXPECT_TRUE(Normal(11, 10, 13)) << "RETURN stays normal";
  Draw(2);
  EXPECT_TRUE(Normal(13, 2, 11));

  Cdu().fpl_menu_confirm = 2;
  Draw(1);
  EXPECT_TRUE(Normal(0, 10, 11)) << "INVERT armed leaves DELETE normal";
  Draw(2);
  EXPECT_TRUE(Reversed(13, 2, 11)) << "INVERT FPL armed";
  EXPECT_TRUE(Normal(0, 4, 24));
}

// The highlight is a countdown: each drawing of sub-page 1 shows it and takes one off. Starting at
// 3, drawings one to three are reversed and the fourth is normal, with the sub-page 2 drawings in
// between leaving the count alone.
TEST_F(CduFplMenuTest, XfillIsReversedForItsCountOfFirstSubPageDrawings) {
  Cdu().xfill_highlight = 3;
  for (int drawing = 1; drawing <= 3; ++drawing) {
    Draw(1);
    EXPECT_TRUE(Reversed(14, 4, 10)) << "drawing " << drawing;
    EXPECT_TRUE(Normal(0, 4, 14));
    Draw(2);  // does not count
  }
  EXPECT_EQ(Cdu().xfill_highlight, 0);
  Draw(1);
  EXPECT_TRUE(Normal(14, 4, 10));
}

// A key that opens a page only files the request and leaves the redraw flags at 0; a key without a
// function asks for the menu to be built again. The keys that delete, invert, cross-fill or return
// are not in the table, so the plan must come out untouched.
TEST_F(CduFplMenuTest, TheLineKeysOpenTheirPagesAndOtherKeysRebuildTheMenu) {
  Fill(3);
  const struct {
    uint16_t sub_page;
    uint8_t key;
    uint16_t page;  // 0: opens nothing
    const char* note;
  } rows[] = {
      {1, kL1, 7, "COMPRESS"},     {1, kL2, 8, "FPL CLR"},          {1, kL3, 10, "PPOS TO WPT"},
      {1, kL4, 14, "DEPARTURE"},   {1, kR1, 16, "PLT RTE"},         {1, kR4, 15, "ARRIVAL"},
      {2, kL2, 11, "WPT TO DEST"}, {2, kL3, 12, "WPT DEFN"},        {2, kL4, 9, "FPL WIND"},
      {2, kL5, 50, "APPR PLAN"},   {1, kR3, 0, "RAIM PRED label"},  {2, kR3, 0, "FLT LOG label"},
      {2, kL1, 0, "no prompt"},    {2, kR2, 0, "no prompt"},        {2, kR4, 0, "no prompt"},
      {3, kL1, 0, "no sub-page 3"}, {1, kDigit0 + 5, 0, "a digit"},
  };
  for (const auto& r : rows) {
    // All outputs are reset for each row; otherwise a request left by the row before could satisfy
    // the next one.
    Events().sub_page = r.sub_page;
    Events().page_call_request = 0;
    Unit().interfce.page_changed = 0;
    Unit().interfce.redraw = 0;
    Press(r.key);
    EXPECT_EQ(+Events().page_call_request, r.page) << r.note;
    EXPECT_EQ(+Unit().interfce.page_changed, r.page == 0 ? 1 : 0) << r.note;
    EXPECT_EQ(+Unit().interfce.redraw, r.page == 0 ? 1 : 0) << r.note;
  }
  EXPECT_EQ(+Plan().count, 3);
  EXPECT_EQ(Cdu().fpl_menu_confirm, 0);
  EXPECT_EQ(Cdu().xfill_highlight, 0);
}

TEST_F(CduFplMenuTest, MenuTurnsTheSubPagesOverAndReturnGoesBack) {
  OpenMenu();
  EXPECT_EQ(Row(0), "     FPL MENU 1/2       ");
  Tap(kMenu);
  EXPECT_EQ(+Events().sub_page, 2);
  EXPECT_EQ(Row(0), "     FPL MENU 2/2       ");
  Tap(kMenu);
  EXPECT_EQ(+Events().sub_page, 1) << "past the last sub-page the first";

  // A page opened from the menu returns to it.
  Tap(kMenu);
  Tap(kL4);
  EXPECT_EQ(+Events().page_id, kPageFplWind);
  // Guards the index below: with a depth of 0 it would read in front of the return stack.
  ASSERT_GE(Events().return_depth, 1);
  EXPECT_EQ(+Events().return_pages[Events().return_depth - 1], kPageFplMenu);
  // The return is carried out by the next pass. It lands on sub-page 1 although the menu was left
  // from sub-page 2.
  Events().page_return_request = 1;
  RunPasses(1);
  EXPECT_EQ(+Events().page_id, kPageFplMenu);
  EXPECT_EQ(+Events().sub_page, 1);
  // RETURN leads to FPL because the menu was opened from there.
  Tap(kR5);
  EXPECT_EQ(+Events().page_id, kPageFpl);
}

// Follows the arming value through both functions: a first press stores the function's number, a
// second press of the same key acts and goes back to 0, and the first press of the other key
// overwrites the number without acting.
TEST_F(CduFplMenuTest, DeleteAndInvertEachTakeTwoPressesAndShareTheArming) {
  OpenMenu();
  Fill(3);
  Plan().entries[0].entry_kind = 2;  // a departure leg: the inversion drops it

  Tap(kL5);
  EXPECT_EQ(+Plan().count, 3) << "the first press arms";
  EXPECT_EQ(Cdu().fpl_menu_confirm, 1);
  EXPECT_TRUE(Reversed(0, 10, 11));
  Tap(kL5);
  EXPECT_EQ(+Plan().count, 0);
  EXPECT_EQ(Cdu().fpl_menu_confirm, 0);
  EXPECT_TRUE(Normal(0, 10, 11));

  // An armed DELETE is kept over a visit elsewhere: one press clears.
  Fill(3);
  Tap(kL5);
  Tap(kFpl);
  EXPECT_EQ(+Events().page_id, kPageFpl);
  Tap(kMenu);
  EXPECT_EQ(Cdu().fpl_menu_confirm, 1);
  EXPECT_TRUE(Reversed(0, 10, 11)) << "shown armed on the next visit";
  Tap(kL5);
  EXPECT_EQ(+Plan().count, 0);

  // Arming INVERT replaces an armed DELETE, which then wants two presses again.
  Fill(3);
  // Fill has made every entry en-route again, so the departure leg must be marked anew for the
  // inversion at the end.
  Plan().entries[0].entry_kind = 2;
  Tap(kL5);
  Tap(kMenu);
  Tap(kR1);
  EXPECT_EQ(Cdu().fpl_menu_confirm, 2);
  EXPECT_TRUE(Reversed(13, 2, 11));
  EXPECT_EQ(+Plan().count, 3) << "arming inverts nothing";
  Tap(kMenu);
  EXPECT_TRUE(Normal(0, 10, 11));
  // This press finds 2, the armed INVERT, and so only arms DELETE; the three entries stay.
  Tap(kL5);
  EXPECT_EQ(+Plan().count, 3) << "DELETE was disarmed";
  EXPECT_EQ(Cdu().fpl_menu_confirm, 1);

  // INVERT armed, and its second press inverts.
  Tap(kMenu);
  // DELETE is armed at this point, so the first of these presses replaces 1 by 2 and only the
  // second inverts. W0 is dropped as a departure leg, and W1, W2 come out as W2, W1.
  Tap(kR1);
  Tap(kR1);
  EXPECT_EQ(Cdu().fpl_menu_confirm, 0);
  ASSERT_EQ(+Plan().count, 2);
  EXPECT_STREQ(Plan().entries[0].fix.ident, "W2");
  EXPECT_STREQ(Plan().entries[1].fix.ident, "W1");
}

// Kinds 1, 2 and 3 are left out and kind 4 is kept in reverse order. Of the ids 500 to 508 the
// en-route ones are 502 to 505, so the new plan reads 505, 504, 503, 502. The discontinuity is of
// kind 4 and moves along with its neighbours.
TEST_F(CduFplMenuTest, InversionFliesTheEnRouteEntriesBack) {
  const struct {
    const char* ident;
    uint8_t kind;
  } plan[] = {{"D1", 2}, {"D2", 2}, {"E1", 4}, {"*GAP*", 4}, {"E2", 4}, {"E3", 4}, {"S1", 1}, {"A1", 3}, {"A2", 3}};
  Plan().count = 0;
  for (int i = 0; i < 9; ++i) Plan().entries[i] = Entry(plan[i].ident, 500 + i, plan[i].kind);
  Plan().count = 9;
  Plan().entries[3].leg_code[0] = 'G';
  Plan().entries[3].leg_code[1] = 'P';
  // Lies outside the plan in force, so it can only vanish if the inversion clears the unused
  // places as well.
  Plan().entries[20] = Entry("STALE", 77);  // beyond the count
  for (ProcedureRecord* r : {&Plan().departure, &Plan().arrival, &Plan().approach}) {
    r->set = 1;
    std::snprintf(r->airport, sizeof r->airport, "KVZA");
  }
  FMCNavType& nav = Unit().nav;
  // An active leg and a path are set up because both refer to the old order. Inversion has to drop
  // them: kinds go to 0, the entry id and chunk index to -1, the chunk count to 0.
  nav.active_from = Plan().entries[2];
  nav.active_to = Plan().entries[4];
  nav.direct_to_entry_id = 504;
  nav.FMCToChunk = 3;
  nav.FMCPathChunksCount = 12;
  Plan().changed = 0;

  system_->InvertFlightPlan(Unit());

  const char* expected[] = {"E3", "E2", "*GAP*", "E1"};
  ASSERT_EQ(+Plan().count, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(Plan().entries[i].fix.ident, expected[i]) << i;
    EXPECT_EQ(Plan().entries[i].entry_kind, 4) << i;
  }
  EXPECT_EQ(+Plan().entries[0].id, 505) << "entries keep their ids";
  EXPECT_TRUE(AllZero(&Plan().entries[4], (tFMS_flight_plan::kMaxEntries - 4) * sizeof(tFMS_waypoint)))
      << "the other places are zero";
  EXPECT_EQ(Plan().departure.set, 0);
  EXPECT_EQ(Plan().arrival.set, 0);
  EXPECT_EQ(Plan().approach.set, 0);
  EXPECT_EQ(+nav.direct_to_entry_id, -1);
  EXPECT_EQ(nav.active_from.entry_kind, 0);
  EXPECT_EQ(nav.active_to.entry_kind, 0);
  EXPECT_EQ(+nav.FMCToChunk, -1);
  EXPECT_EQ(+nav.FMCPathChunksCount, 0);
  EXPECT_EQ(Plan().changed, 1);

  // Twice gives the en-route part in its first order again.
  system_->InvertFlightPlan(Unit());
  EXPECT_STREQ(Plan().entries[0].fix.ident, "E1");
  EXPECT_STREQ(Plan().entries[3].fix.ident, "E3");
}

TEST_F(CduFplMenuTest, CrossFillCopiesTheOtherPlanOnlyWhenBothUnitsAcceptedInit) {
  Fill(5, 1);
  // A byte in the reserved area shows that the copy takes the whole structure and not chosen
  // members.
  Plan(1).reserved[7] = 0x5a;
  Plan(1).arrival.set = 1;
  Plan(1).changed = 1;
  Fill(2, 0);
  Plan(0).changed = 0;
  Unit(0).nav.active_to = Plan(0).entries[1];
  Unit(0).nav.direct_to_entry_id = 1001;
  // Snapshot for the refused attempts: with neither unit, or just one of them, past INIT, the plan
  // must keep every byte.
  const tFMS_flight_plan own = Plan(0);

  for (const auto& accepted : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
    Events(0).init_accepted = static_cast<uint8_t>(accepted.first);
    Events(1).init_accepted = static_cast<uint8_t>(accepted.second);
    system_->CrossFillFlightPlan(Unit(0));
    EXPECT_EQ(std::memcmp(&Plan(0), &own, sizeof own), 0) << accepted.first << accepted.second;
    EXPECT_EQ(+Unit(0).nav.direct_to_entry_id, 1001);
  }

  // XFILL FPL on the menu.
  Events(0).init_accepted = 1;
  Events(1).init_accepted = 1;
  Events(0).sub_page = 1;
  // The key goes through the menu handler this time, so the highlight is set too. It starts at 2
  // on the unit whose key was pressed and stays 0 on the other.
  Press(kR2);
  EXPECT_EQ(std::memcmp(&Plan(0), &Plan(1), sizeof(tFMS_flight_plan)), 0) << "byte for byte";
  EXPECT_EQ(Plan(0).changed, 1);
  // Both plans were filled with the same ids, so W1 is 1001 in either one; the entry after it, W2,
  // gives 1002.
  EXPECT_EQ(+Unit(0).nav.active_to.id, 1001) << "the leg flown stays";
  EXPECT_EQ(+Unit(0).nav.direct_to_entry_id, 1002) << "and goes on to the entry after it";
  EXPECT_EQ(Cdu(0).xfill_highlight, 2);
  EXPECT_EQ(Cdu(1).xfill_highlight, 0);
}

// A unit flying a leg of its old plan takes the other's: it finds its TO
// again there (by its fix, the ids being the other unit's) and sequences on
// to the entry after it; without its FROM before the TO it flies direct to
// the TO from where it is.
TEST_F(CduFplMenuTest, CrossFillFindsTheLegFlownInTheNewPlan) {
  // In the first row A to D get the ids 2000 to 2003: C is found as 2002 and D follows as 2003.
  // The FROM is kept only if it directly precedes the TO, so an X put between them also gives
  // (PPOS). A TO that is not found keeps its old id 1002, with -1 for the next entry.
  const struct {
    const char* note;
    std::vector<const char*> other;  // the other unit's plan
    const char* from;
    const char* to;
    int32_t to_id, next_id;  // in the new plan; -1 none
    const char* from_shown;  // the FROM's ident after the cross-fill
  } kRows[] = {
      {"the same leg in both plans", {"A", "B", "C", "D"}, "B", "C", 2002, 2003, "B"},
      {"the FROM deleted on the other unit", {"A", "C", "D"}, "B", "C", 2001, 2002, "(PPOS)"},
      {"a waypoint put between FROM and TO", {"A", "B", "X", "C", "D"}, "B", "C", 2003, 2004, "(PPOS)"},
      {"the TO is the new plan's last", {"A", "B", "C"}, "B", "C", 2002, -1, "B"},
      {"the TO is not in the new plan", {"A", "D"}, "B", "C", 1002, -1, "B"},
  };
  Events(0).init_accepted = 1;
  Events(1).init_accepted = 1;
  for (const auto& row : kRows) {
    Plan(1).count = 0;
    for (size_t i = 0; i < row.other.size(); ++i)
      Plan(1).entries[Plan(1).count++] = Entry(row.other[i], 2000 + static_cast<int32_t>(i));
    FMCNavType& nav = Unit(0).nav;
    // The leg is set again for every row, since the cross-fill before has rewritten it. Its ids
    // 1001 and 1002 do not occur in the other plan, which leaves the ident to match by.
    nav.active_from = Entry(row.from, 1001);
    nav.active_to = Entry(row.to, 1002);
    nav.direct_to_entry_id = 1003;
    system_->CrossFillFlightPlan(Unit(0));
    EXPECT_EQ(+nav.active_to.id, row.to_id) << row.note;
    EXPECT_STREQ(nav.active_to.fix.ident, row.to) << row.note;
    EXPECT_EQ(+nav.direct_to_entry_id, row.next_id) << row.note;
    EXPECT_STREQ(nav.active_from.fix.ident, row.from_shown) << row.note;
  }
}

TEST_F(CduFplMenuTest, ACountAboveThePlanFromASituationIsHeldToIt) {
  Fill(128);
  // The count claims more than the 128 places there are. The fourth line of sub-page 26 is index
  // 25 * 5 + 3 = 128, below the count of 300 but one beyond the last place, so checking against
  // the count alone would let the write through.
  Plan().count = 300;
  const tFMS_flight_plan before = Plan();
  // A direction from the fourth line's field, on the last sub-page, which
  // has three entries.
  Events().sub_page = 26;
  Events().entry_status = cdu_entry::kCompleted;
  Fields().entry_id = 0x400 + 3;
  Fields().entry_value = 90;
  std::snprintf(Fields().edit_text, sizeof Fields().edit_text, " 90");
  system_->HandleFplWindKeys(Unit());
  EXPECT_TRUE(SamePlan(Plan(), before)) << "nothing written past the entries";

  // Inversion must hold the count to 128 before it reads backwards; the last real entry, W127,
  // then comes first.
  system_->InvertFlightPlan(Unit());
  EXPECT_EQ(+Plan().count, 128);
  EXPECT_STREQ(Plan().entries[0].fix.ident, "W127");
}

// FPL WIND with unit 0's plan of seven entries: two sub-pages.
class CduFplWindTest : public CduFplMenuTest {
 protected:
  // The plan is filled before the jump so that the page's first pass already finds seven entries,
  // five on sub-page 1 and two on sub-page 2.
  CduFplWindTest() {
    Operate();
    Fill(7);
    Events().page_jump_request = kPageFplWind;
    RunPasses(1);
  }
  // The editor's result of one pass, handed to the page's handler.
  void Complete(uint16_t field_id, double value, const char* text) {
    Events().entry_status = cdu_entry::kCompleted;
    Fields().entry_id = field_id;
    Fields().entry_value = value;
    std::snprintf(Fields().edit_text, sizeof Fields().edit_text, "%s", text);
    system_->HandleFplWindKeys(Unit());
    Events().entry_status = cdu_entry::kNothing;
  }
  void Select(uint8_t key) {
    Events().key_edge = key;
    system_->HandleFplWindKeys(Unit());
    Events().key_edge = 0;
  }
};

// Field 11 takes the direction and field 12 the speed of the chosen line. Finishing the direction
// moves on to the speed, and finishing that leaves no field active. The direction is shown with
// leading zeros, the speed with leading blanks.
TEST_F(CduFplWindTest, AWindTypedBesideAnEntryIsStoredAndShown) {
  Tap(kR2);
  EXPECT_EQ(Fields().active_field, 11);
  Type("370");
  Tap(kEnter);
  EXPECT_EQ(Plan().entries[1].windSource, 1);
  EXPECT_EQ(+Plan().entries[1].windDirection, 10) << "folded into the circle";
  EXPECT_EQ(Fields().active_field, 12) << "the speed comes next";
  Type("45");
  Tap(kEnter);
  EXPECT_EQ(Plan().entries[1].windSpeed, 45);
  EXPECT_EQ(Fields().active_field, 0);
  EXPECT_EQ(Row(4).substr(12, 11), "(M)010T/ 45");
  EXPECT_EQ(Plan().entries[0].windSource, 0);
}

TEST_F(CduFplWindTest, DirectionsFoldAndSpeedsAreLimited) {
  const struct {
    double direction;
    double speed;
    int stored_direction;
    int stored_speed;
  } rows[] = {{370, 300, 10, 250}, {359, 250, 359, 250}, {360, 0, 0, 0}, {999, 999, 279, 250}, {0, 251, 0, 250}};
  for (const auto& r : rows) {
    char text[8];
    std::snprintf(text, sizeof text, "%3d", static_cast<int>(r.direction));
    Complete(0x400 + 2, r.direction, text);
    std::snprintf(text, sizeof text, "%3d", static_cast<int>(r.speed));
    Complete(0x800 + 2, r.speed, text);
    EXPECT_EQ(+Plan().entries[2].windDirection, r.stored_direction) << r.direction;
    EXPECT_EQ(Plan().entries[2].windSpeed, r.stored_speed) << r.speed;
  }
}

TEST_F(CduFplWindTest, AnEmptyDirectionRemovesTheWind) {
  Plan().entries[0].windSource = 1;
  Plan().entries[0].windDirection = 90;
  // A field is made active first, so the 0 checked below must come from the handler.
  Fields().active_field = 11;
  Complete(0x400, 0, "   ");
  EXPECT_EQ(Plan().entries[0].windSource, 0);
  EXPECT_EQ(Fields().active_field, 0) << "no speed is asked for";
}

TEST_F(CduFplWindTest, FieldsAreDeclaredBesideEntriesOnly) {
  Select(kR3);
  // Copied by value, since later selections write to the same two field places.
  const FMCLineSelectField direction = Fields().fields[11];
  const FMCLineSelectField speed = Fields().fields[12];
  EXPECT_EQ(direction.kind, cdu_field::kWhole);
  EXPECT_EQ(direction.column, 15);
  EXPECT_EQ(direction.row, 6);
  EXPECT_EQ(direction.length, 3);
  EXPECT_EQ(+direction.field_id, 0x400 + 2);
  EXPECT_EQ(speed.kind, cdu_field::kWhole);
  EXPECT_EQ(speed.column, 20);
  EXPECT_EQ(speed.row, 6);
  EXPECT_EQ(+speed.field_id, 0x800 + 2);
  EXPECT_EQ(Fields().active_field, 11);

  // Sub-page 2 holds entries 6 and 7 on its first two lines.
  Events().sub_page = 2;
  Select(kR2);
  EXPECT_EQ(+Fields().fields[11].field_id, 0x400 + 1);
  EXPECT_EQ(Fields().fields[11].row, 4);
  // Line index 1 on sub-page 2 stands for entry (2 - 1) * 5 + 1 = 6, the seventh and last.
  Complete(0x400 + 1, 200, "200");
  EXPECT_EQ(+Plan().entries[6].windDirection, 200);
  EXPECT_EQ(Plan().entries[6].windSource, 1);

  // Clears what the second line declared, so that anything found afterwards would come from this
  // press. The third line would be index 7, equal to the count.
  Fields().fields[11].kind = 0;
  Fields().fields[12].kind = 0;
  Select(kR3);
  EXPECT_EQ(Fields().active_field, 0) << "no entry on the third line";
  EXPECT_EQ(Fields().fields[11].kind, 0);
  EXPECT_EQ(Fields().fields[12].kind, 0);
}

TEST_F(CduFplWindTest, ASubPageChangeWithAFieldActiveWritesNothingPastThePlan) {
  Tap(kR4);  // the fourth entry's fields
  Tap(kNext);
  ASSERT_EQ(+Events().sub_page, 2);
  const tFMS_flight_plan seven = Plan();
  Type("90");
  Tap(kEnter);
  EXPECT_TRUE(SamePlan(Plan(), seven)) << "sub-page 2 has no fourth entry";
  EXPECT_EQ(Fields().active_field, 0);

  // A full plan: the fourth line of the last sub-page but one, then the
  // last sub-page, which has three entries. The entry there would lie
  // past the array.
  Fill(128);
  Events().sub_page_count = 26;
  // Here the fourth line is index 24 * 5 + 3 = 123, a real entry; after NEXT the same line means
  // 128.
  Events().sub_page = 25;
  RunPasses(1);
  Tap(kR4);
  Tap(kNext);
  ASSERT_EQ(+Events().sub_page, 26);
  const tFMS_flight_plan full = Plan();
  Type("90");
  Tap(kEnter);
  EXPECT_TRUE(SamePlan(Plan(), full));
}

}  // namespace
