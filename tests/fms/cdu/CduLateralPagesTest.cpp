/*
 * Draws the direct-to, HOLD FIX and PVOR pages into the screen of unit 0 and compares the
 * resulting text, attributes and input fields. SetPlan fills the flight plan and the active leg, a
 * page builder is called, and Row, Text and Attr read back what it drew. The builders' bool
 * separates a new visit, which resets the sub-page and the page's own state, from a later drawing,
 * which keeps them; DrawOn makes the latter. Tests therefore draw with true first and then change
 * state and redraw with false. The last test reaches the same builders through the page table.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduScreen.h"
#include "framework/Random.h"
#include "tests/fms/cdu/CduTestBed.h"

namespace {

using namespace cdu_screen;
// One byte, the degree sign of Latin-1, so that three digits and the sign fill exactly the four
// columns that the tests compare.
constexpr char kDeg = static_cast<char>(0xB0);

tFMS_waypoint Entry(const char* ident, int32_t id) {
  tFMS_waypoint w{};
  w.entry_kind = 4;
  w.id = id;
  std::snprintf(w.leg_code, sizeof w.leg_code, "TF");
  std::snprintf(w.fix.ident, sizeof w.fix.ident, "%s", ident);
  w.fix.kind = 1;
  return w;
}

// The direct-to, HOLD FIX and PVOR builders drawn directly on a plan of
// entries W1, W2, ... flown towards the second.
class CduLateralPagesTest : public CduTestBed {
 protected:
  CduLateralPagesTest() {
    system_->SetRandom(random_);
    SetPlan(4);
  }
  tFMS_flight_plan& Plan() { return Unit().mainFlightPlan; }
  FMCNavType& Nav() { return Unit().nav; }
  FMCCoursorsType& Fields() { return Unit().coursors; }
  // Writes only the first count entries and leaves later slots as they were. The active leg is
  // taken from slots 0 and 1 even when count is 0 or 1, so the builders must go by count, not by
  // what the slots hold.
  void SetPlan(int count) {
    for (int i = 0; i < count; ++i) {
      char ident[16];
      std::snprintf(ident, sizeof ident, "W%d", i + 1);
      Plan().entries[i] = Entry(ident, 1001 + i);
    }
    Plan().count = static_cast<uint16_t>(count);
    Nav().active_from = Plan().entries[0];
    Nav().active_to = Plan().entries[1];
  }
  std::string Text(int row, int column, size_t length) { return Row(row).substr(column, length); }
  // A later drawing on a sub-page (not the first).
  void DrawOn(void (CduUnderTest::*draw)(FMCUnitType&, bool), int sub_page) {
    Events().sub_page = static_cast<uint16_t>(sub_page);
    (system_.get()->*draw)(Unit(), false);
  }

  Random15 random_{5};
};

TEST_F(CduLateralPagesTest, EachPageCountsEightEntriesASubPage) {
  struct Case {
    int plan_count, sub_pages;
  };
  // The count is rounded up, 9 entries giving 2 sub-pages and 17 giving 3, but an empty plan still
  // has one.
  const Case cases[] = {{0, 1}, {1, 1}, {8, 1}, {9, 2}, {17, 3}};
  for (auto draw : {&CduUnderTest::DrawDirectToPage, &CduUnderTest::DrawHoldFixPage, &CduUnderTest::DrawPvorPage}) {
    for (const Case& c : cases) {
      SetPlan(c.plan_count);
      // A sub-page left over from an earlier visit, which the first drawing must set back to 1.
      Events().sub_page = 3;
      (system_.get()->*draw)(Unit(), true);
      EXPECT_EQ(+Events().sub_page, 1) << c.plan_count << " entries: every visit starts on sub-page 1";
      EXPECT_EQ(+Events().sub_page_count, c.sub_pages) << c.plan_count << " entries";
    }
  }
}

TEST_F(CduLateralPagesTest, DirectToShowsTheTurnChoiceAndThePlanWithOneAndTwoDigitNumbers) {
  SetPlan(12);
  Cdu().dto_turn_direction = 2;
  // -1 stands for no pick, so the RIGHT turn set above counts as left over from an earlier visit.
  Cdu().list_pick = -1;
  system_->DrawDirectToPage(Unit(), true);
  EXPECT_EQ(Cdu().dto_turn_direction, 0) << "a visit without a pick starts with AUTO";
  EXPECT_EQ(Row(0), "       DTO   1/ 2       ");
  EXPECT_EQ(Text(1, 6, 6), "DIRECT");
  EXPECT_EQ(Text(2, 0, 5), " 1 W1");
  EXPECT_EQ(Text(3, 0, 5), " 2>W2") << "the active TO entry";
  // Attr takes column then row, the reverse of Text: this is column 0 of row 2.
  EXPECT_EQ(Attr(0, 2), 0) << "a one-digit number leaves column 0 blank";
  EXPECT_EQ(Attr(1, 2), kWhite | kSmall);
  EXPECT_EQ(Attr(3, 2), kWhite | kSmall) << "direct-to idents are white";
  EXPECT_EQ(Text(10, 0, 5), "qPVOR");
  EXPECT_EQ(Text(10, 20, 4), "RTNw");
  EXPECT_EQ(Text(8, 16, 8), "HOLDINGw");
  EXPECT_EQ(+Fields().active_field, 1);
  const FMCLineSelectField target = Fields().fields[1];
  EXPECT_EQ(+target.kind, cdu_field::kText);
  EXPECT_EQ(+target.column, 14);
  EXPECT_EQ(+target.row, 1);
  EXPECT_EQ(+target.length, 5);

  DrawOn(&CduUnderTest::DrawDirectToPage, 2);
  EXPECT_EQ(Text(2, 0, 5), " 9 W9");
  EXPECT_EQ(Text(3, 0, 6), "10 W10") << "two digits start at column 0";
  // Sub-page 2 starts with entry 9 on row 2, so entry 12 is on row 5 and row 6 is the first
  // without one.
  EXPECT_EQ(Text(6, 0, 6), "      ") << "entries 13 and on do not exist";

  // The turn keys: the chosen one a green label, the others white prompts.
  struct Case {
    int32_t turn;
    const char* left;   // row 2 from column 18
    const char* right;  // row 4
    const char* aut;    // row 6
    const char* note;
  };
  // The chosen turn loses the trailing w that marks a prompt. The turn values are 0 for AUTO, 1
  // for LEFT and 2 for RIGHT.
  const Case cases[] = {
      {0, " LEFTw", "RIGHTw", " AUTO ", "AUTO"},
      {1, " LEFT ", "RIGHTw", " AUTOw", "LEFT"},
      {2, " LEFTw", "RIGHT ", " AUTOw", "RIGHT"},
  };
  for (const Case& c : cases) {
    Cdu().dto_turn_direction = c.turn;
    DrawOn(&CduUnderTest::DrawDirectToPage, 1);
    EXPECT_EQ(Text(2, 18, 6), c.left) << c.note;
    EXPECT_EQ(Text(4, 18, 6), c.right) << c.note;
    EXPECT_EQ(Text(6, 18, 6), c.aut) << c.note;
  }
  // The loop ended with turn 2, so RIGHT on row 4 is the chosen label. LEFT has a leading blank,
  // which is why its colour is read at column 19.
  EXPECT_EQ(Attr(18, 4), kGreen | kSmall) << "the chosen turn";
  EXPECT_EQ(Attr(19, 2), kWhite | kLarge) << "a turn to choose";

  // Index 0 is a valid pick, so this first drawing counts as a return with a facility and keeps
  // turn 2 from the loop.
  Cdu().list_pick = 0;
  system_->DrawDirectToPage(Unit(), true);
  EXPECT_EQ(Cdu().dto_turn_direction, 2) << "back from ACCEPT with a pick the turn stays";
}

TEST_F(CduLateralPagesTest, HoldFixShowsTheFromWaypointOrDashesAndThePlanOnTheRight) {
  SetPlan(10);
  system_->DrawHoldFixPage(Unit(), true);
  EXPECT_EQ(Row(0), "     HOLD FIX  1/ 2     ");
  EXPECT_EQ(Text(2, 0, 5), "FR W1");
  EXPECT_EQ(Attr(3, 2), kGreen | kLarge);
  EXPECT_EQ(Text(3, 0, 8), "HOLD FIX");
  EXPECT_EQ(Text(2, 13, 5), " 1 W1");
  EXPECT_EQ(Text(3, 13, 5), " 2>W2");
  // The list starts at column 13 here, and number and marker take three columns, so 16 is the
  // first letter of W1.
  EXPECT_EQ(Attr(16, 2), kGreen | kSmall) << "HOLD FIX idents are green";
  EXPECT_EQ(+Fields().active_field, 2);
  const FMCLineSelectField fix = Fields().fields[2];
  EXPECT_EQ(+fix.column, 0);
  EXPECT_EQ(+fix.row, 4);
  EXPECT_EQ(+fix.length, 5);

  DrawOn(&CduUnderTest::DrawHoldFixPage, 2);
  EXPECT_EQ(Text(2, 13, 5), " 9 W9");
  EXPECT_EQ(Text(3, 13, 6), "10 W10");

  // Entry kind 0 marks an empty FROM entry; its ident is still W1 and must not be shown.
  Nav().active_from.entry_kind = 0;
  DrawOn(&CduUnderTest::DrawHoldFixPage, 1);
  EXPECT_EQ(Text(2, 0, 11), "FR --------") << "no FROM waypoint";
}

TEST_F(CduLateralPagesTest, PvorStartsEachVisitWithoutALegAndShowsTheCfAndFmForms) {
  Cdu().pvor_entry = Entry("OLD", 55);
  // Leaves a field of the last visit open for editing, so the checks below prove that the first
  // drawing closes it.
  Fields().active_field = 7;
  Fields().editing = 1;
  system_->DrawPvorPage(Unit(), true);
  // A copy, kept to compare the id after later drawings change or keep the entry in the unit.
  const tFMS_waypoint w = Cdu().pvor_entry;
  EXPECT_STREQ(w.leg_code, "GP");
  EXPECT_EQ(+w.entry_kind, 4);
  EXPECT_EQ(+w.fix.kind, 0);
  EXPECT_GE(+w.id, 8846);
  EXPECT_LE(+w.id, 8846 + 2 * 32767);
  for (int i = 0; i < Plan().count; ++i) EXPECT_NE(+w.id, +Plan().entries[i].id);
  EXPECT_EQ(+Fields().active_field, 0);
  EXPECT_EQ(+Fields().editing, 0);
  struct FieldCase {
    int index, kind, column, row, length, id;
  };
  // Each case gives index, kind, column, row, length and id. The four fields stand on rows 2, 4, 6
  // and 8, where the dashes are checked below.
  for (const FieldCase& f : {FieldCase{6, 3, 19, 2, 5, 10001}, FieldCase{7, 4, 20, 4, 3, 10002},
                             FieldCase{8, 4, 20, 6, 3, 10003}, FieldCase{9, 4, 20, 8, 3, 10004}}) {
    const FMCLineSelectField d = Fields().fields[f.index];
    EXPECT_EQ(+d.kind, f.kind) << f.index;
    EXPECT_EQ(+d.column, f.column) << f.index;
    EXPECT_EQ(+d.row, f.row) << f.index;
    EXPECT_EQ(+d.length, f.length) << f.index;
    EXPECT_EQ(+d.field_id, f.id) << f.index;
  }
  EXPECT_EQ(Row(0), "      PVOR   1/ 1       ");
  EXPECT_EQ(Text(2, 19, 5), "-----");
  EXPECT_EQ(Text(4, 20, 4), std::string("---") + kDeg);
  EXPECT_EQ(Text(6, 20, 4), std::string("---") + kDeg);
  EXPECT_EQ(Text(8, 20, 4), std::string("---") + kDeg);
  EXPECT_EQ(Text(10, 0, 7), "       ") << "nothing to accept yet";
  EXPECT_EQ(Text(2, 0, 5), " 1 W1");
  EXPECT_EQ(Text(3, 0, 5), " 2)W2") << "the active TO entry";

  // A leg to the waypoint on course 350: track 350, inbound radial 170.
  tFMS_waypoint& leg = Cdu().pvor_entry;
  // leg is a reference, so these lines edit the unit's own entry, as a completed input would have
  // left it.
  std::snprintf(leg.leg_code, sizeof leg.leg_code, "CF");
  std::snprintf(leg.fix.ident, sizeof leg.fix.ident, "MIRSA");
  leg.fix.kind = 1;
  // The fraction shows that courses are cut, not rounded: 350.6 is drawn as 350, and its
  // reciprocal 170.6 as 170, where rounding would give 351 and 171.
  leg.course = 350.6f;
  DrawOn(&CduUnderTest::DrawPvorPage, 1);
  EXPECT_EQ(Text(2, 19, 5), "MIRSA");
  EXPECT_EQ(Text(4, 20, 4), std::string("350") + kDeg);
  EXPECT_EQ(Text(6, 20, 4), std::string("170") + kDeg);
  EXPECT_EQ(Text(8, 20, 4), std::string("---") + kDeg);
  EXPECT_EQ(Text(10, 0, 7), "qACCEPT");
  EXPECT_EQ(+Cdu().pvor_entry.id, +w.id) << "a later drawing keeps the leg";

  // From the waypoint on course 45: the outbound radial.
  std::snprintf(leg.leg_code, sizeof leg.leg_code, "FM");
  // An FM leg leads away from the fix, so track and outbound radial are both 045, padded to three
  // digits, and the inbound radial goes back to dashes.
  leg.course = 45.0f;
  DrawOn(&CduUnderTest::DrawPvorPage, 1);
  EXPECT_EQ(Text(4, 20, 4), std::string("045") + kDeg);
  EXPECT_EQ(Text(6, 20, 4), std::string("---") + kDeg);
  EXPECT_EQ(Text(8, 20, 4), std::string("045") + kDeg);

  system_->DrawPvorPage(Unit(), true);
  EXPECT_STREQ(Cdu().pvor_entry.leg_code, "GP") << "a new visit drops the leg";
  EXPECT_EQ(Text(2, 19, 5), "-----");
}

TEST_F(CduLateralPagesTest, PvorShowsOnlyTheEntriesOfTheSubPageDrawn) {
  SetPlan(10);
  system_->DrawPvorPage(Unit(), true);
  // Only W9 and W10 belong here. Row 4 held W3 a moment ago, so it is blank only if the builder
  // clears the old list.
  DrawOn(&CduUnderTest::DrawPvorPage, 2);
  EXPECT_EQ(Text(2, 0, 6), " 9 W9 ");
  EXPECT_EQ(Text(4, 0, 6), "      ") << "sub-page 1's entries are gone";
}

TEST_F(CduLateralPagesTest, ThePageTableDrawsTheThreePages) {
  struct Case {
    uint16_t page;
    const char* title;
    int column;
  };
  for (const Case& c : {Case{22, "DTO", 7}, Case{23, "HOLD FIX", 5}, Case{25, "PVOR", 6}}) {
    Events().page_id = c.page;
    // 255 is none of the page ids used here, so no case passes for a redraw of the page last
    // shown.
    Cdu().last_drawn_page = 255;
    system_->DrawCurrentPage(Unit());
    EXPECT_EQ(Text(0, c.column, std::string(c.title).size()), c.title) << c.page;
  }
}

}  // namespace
