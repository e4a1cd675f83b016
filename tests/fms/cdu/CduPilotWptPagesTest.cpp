/*
 * Tests the list of pilot waypoints and the MODIFY page behind it. A completed entry picks a
 * waypoint by number or ident, copies its record into the shared waypoint definition, leaves it as
 * the one search result and requests MODIFY, which can open DEFINE WPT, delete the waypoint or
 * return. Some tests call the draw and handler functions with hand-set state; the delete test uses
 * key taps, so page calls and the return stack take part too.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduPageStack.h"
#include "fms/cdu/CduScreen.h"
#include "tests/fms/cdu/CduTestBed.h"

namespace {

using namespace cdu_screen;
constexpr uint16_t kPageDefineWpt = 5;
constexpr uint16_t kPagePilotWpts = 44;
constexpr uint16_t kPageModify = 45;

// Unit 0 with a list of pilot waypoints, ID 1000001 upwards.
class CduPilotWptPagesTest : public CduTestBed {
 protected:
  void SetList(const std::vector<std::string>& idents) {
    // The extra element keeps the array from having no elements when the list is empty. Index i
    // gets ID 1000001 + i, so a check can tell from an ID which record was meant, even between two
    // of the same ident.
    nav_->pilotWaypoints[0] = std::make_unique<PilotWaypointType[]>(idents.size() + 1);
    nav_->pilotWaypointCount[0] = static_cast<uint16_t>(idents.size());
    for (size_t i = 0; i < idents.size(); ++i) {
      PilotWaypointType& w = nav_->pilotWaypoints[0][i];
      std::snprintf(w.ident, sizeof w.ident, "%s", idents[i].c_str());
      w.ID = static_cast<int32_t>(1000001 + i);
      w.latitude = 0.1 * static_cast<double>(i);
      w.longitude = -0.2;
    }
  }
  void OpenList() {
    Events().page_id = kPagePilotWpts;
    Events().sub_page = 1;
    system_->DrawPilotWptsPage(Unit(), true);
  }
  // The editor's result of a completed R1 entry, then the handler's pass.
  void Enter(double value, const char* text) {
    // Cleared first, so a request seen afterwards comes from this handler call and not from an
    // earlier entry.
    Events().page_call_request = 0;
    Events().entry_status = cdu_entry::kCompleted;
    Unit().coursors.entry_value = value;
    std::snprintf(Unit().coursors.edit_text, sizeof Unit().coursors.edit_text, "%s", text);
    system_->HandlePilotWptsKeys(Unit());
  }
  // Operating, with the list opened through DATA, PILOT DATA and WAYPOINT.
  void OpenListByKeys() {
    Operate();
    Tap(cdu_key::kData);
    Tap(2);
    Tap(cdu_key::kR3);
    ASSERT_EQ(+Events().page_id, kPagePilotWpts);
  }
  void TypeIdent(const char* ident) {
    for (const char* c = ident; *c; ++c)
      Tap(static_cast<uint8_t>(*c >= 'A' ? cdu_key::kLetterA + (*c - 'A') : cdu_key::kDigit0 + (*c - '0')));
    Tap(cdu_key::kEnter);
  }
  std::string Ident(int i) const { return nav_->pilotWaypoints[0][i].ident; }
};

TEST_F(CduPilotWptPagesTest, TheListShowsEightWaypointsASubPage) {
  struct Case {
    int count;
    uint16_t sub_pages;
  };
  // The count rounds up, with at least one: 8 waypoints give 1 sub-page, 9 give 2 and 17 give 3.
  for (const Case r : {Case{0, 1}, Case{1, 1}, Case{8, 1}, Case{9, 2}, Case{17, 3}}) {
    std::vector<std::string> idents;
    for (int i = 0; i < r.count; ++i) idents.push_back("W" + std::to_string(i + 1));
    SetList(idents);
    OpenList();
    EXPECT_EQ(+Events().sub_page_count, r.sub_pages) << r.count << " waypoints";
  }
  // 17 waypoints: sub-page 3 holds the 17th alone.
  Events().sub_page = 3;
  system_->DrawPilotWptsPage(Unit(), false);
  EXPECT_EQ(Row(0).substr(4, 16), "PLT WPTS   3/ 3 ");
  // The number takes two columns, so 17 touches W17. Attr takes the column before the row: the
  // number at column 0 is small and white, the ident at column 2 large and green.
  EXPECT_EQ(Row(2).substr(0, 6), "17W17 ");
  EXPECT_EQ(Attr(0, 2), kWhite | kSmall);
  EXPECT_EQ(Attr(2, 2), kGreen | kLarge);
  EXPECT_EQ(Row(3).substr(0, 12), std::string(12, ' '));
  Events().sub_page = 1;
  system_->DrawPilotWptsPage(Unit(), false);
  EXPECT_EQ(Row(2).substr(0, 5), "1 W1 ");
  EXPECT_EQ(Row(9).substr(0, 5), "8 W8 ");
  EXPECT_EQ(Row(10).substr(17, 7), "RETURNw");
  EXPECT_EQ(Row(1).substr(21, 3), "WPT");
}

TEST_F(CduPilotWptPagesTest, AnEmptyListHasOneSubPageAndAnEmptiedDefinition) {
  std::snprintf(nav_->waypointDefinition.ident, sizeof nav_->waypointDefinition.ident, "OLD");
  nav_->pilotWaypointCount[0] = 5;  // a count without a list
  OpenList();
  EXPECT_EQ(+Events().sub_page_count, 1);
  EXPECT_EQ(Row(2), std::string(19, ' ') + "-----");
  // Opening the list empties the definition, so a waypoint picked earlier does not carry over.
  EXPECT_EQ(nav_->waypointDefinition.ident[0], '\0');
  EXPECT_EQ(+nav_->waypointDefinition.radial1, -1);
  const FMCLineSelectField f = Unit().coursors.fields[cdu_key::kR1];
  EXPECT_EQ(f.kind, cdu_field::kText);
  EXPECT_EQ(f.column, 19);
  EXPECT_EQ(f.row, 2);
  EXPECT_EQ(f.length, 5);
  EXPECT_EQ(Unit().coursors.active_field, cdu_key::kR1) << "typing goes straight into the field";
  Enter(1, "1");
  EXPECT_EQ(+Events().page_call_request, 0);
}

TEST_F(CduPilotWptPagesTest, AWaypointIsPickedByItsNumberOrItsLaterIdent) {
  SetList({"ALPHA", "BRAVO", "ALPHA", "C", "D", "E", "F", "G", "NINTH"});
  struct Case {
    double value;
    const char* text;
    int picked;  // -1 none
    const char* note;
  };
  // Numbers come with their value, 1.4 rounding to 1 and so to index 0; idents come with value 0
  // and are found by their text. 1e300 fits no integer type, so the range has to be checked before
  // any conversion.
  const Case cases[] = {
      {9, "9", 8, "the ninth by number"},
      {1.4, "1.4", 0, "a number rounds to the nearest"},
      {0, "0", -1, "number 0"},
      {10, "10", -1, "past the list"},
      {1e300, "", -1, "far past the list"},
      {0, "ALPHA", 2, "an ident twice: the later one"},
      {0, "BRAVO", 1, "an ident once"},
      {0, "ZULU", -1, "an ident not in the list"},
      {0, "ALPH", -1, "only the whole ident"},
      {0, "-ALPH", -1, "a leading dash is not searched"},
      {0, " BRAV", -1, "a leading blank is not searched"},
  };
  for (const Case& r : cases) {
    OpenList();
    // The count of 7 shows whether the search results were touched: a refused entry must leave it,
    // a pick sets it to 1. OpenList has just emptied the definition, so an ident in it can come
    // only from this entry.
    nav_->searchCount[0] = 7;
    Enter(r.value, r.text);
    if (r.picked < 0) {
      EXPECT_EQ(+Events().page_call_request, 0) << r.note;
      EXPECT_EQ(nav_->searchCount[0], 7) << r.note;
      EXPECT_EQ(nav_->waypointDefinition.ident[0], '\0') << r.note;
      continue;
    }
    EXPECT_EQ(+Events().page_call_request, kPageModify) << r.note;
    EXPECT_EQ(std::memcmp(&nav_->waypointDefinition, &nav_->pilotWaypoints[0][r.picked], sizeof(PilotWaypointType)),
              0)
        << r.note;
    ASSERT_EQ(nav_->searchCount[0], 1) << r.note;
    EXPECT_EQ(nav_->searchResults[0][0].kind, 1) << r.note;
    // The ID separates the two ALPHA records: 1000003 is the one at index 2.
    EXPECT_EQ(+nav_->searchResults[0][0].rowId, 1000001 + r.picked) << r.note;
  }
  // The R1 field shows the picked ident until the list is opened afresh.
  Enter(0, "BRAVO");
  system_->DrawPilotWptsPage(Unit(), false);
  EXPECT_EQ(Row(2).substr(19, 5), "BRAVO");
}

TEST_F(CduPilotWptPagesTest, DeleteOnModifyTakesTwoPressesAndStartsDisarmed) {
  SetList({"ALPHA", "BRAVO", "CHARL"});
  OpenListByKeys();
  TypeIdent("BRAVO");
  ASSERT_EQ(+Events().page_id, kPageModify);
  EXPECT_EQ(Row(0).substr(15, 3), "1/1");
  EXPECT_EQ(Row(8).substr(17, 7), "MODIFYw");
  EXPECT_EQ(Row(10), "qDELETE          RETURNw");
  EXPECT_EQ(Attr(0, 10) & kReverse, 0);

  Tap(cdu_key::kL5);
  EXPECT_EQ(Cdu().modify_delete_armed, 1);
  EXPECT_EQ(Attr(0, 10), kWhite | kLarge | kReverse);
  EXPECT_EQ(Attr(17, 10) & kReverse, 0);
  // Leaving disarms: nothing is deleted on the next visit's first press.
  Tap(cdu_key::kR5);
  ASSERT_EQ(+Events().page_id, kPagePilotWpts);
  TypeIdent("BRAVO");
  ASSERT_EQ(+Events().page_id, kPageModify);
  EXPECT_EQ(Cdu().modify_delete_armed, 0);
  EXPECT_EQ(Attr(0, 10) & kReverse, 0);
  // This press only arms. Had the earlier arming survived leaving the page, it would have deleted
  // BRAVO and left a count of 2.
  Tap(cdu_key::kL5);
  EXPECT_EQ(nav_->pilotWaypointCount[0], 3);
  // MODIFY opens DEFINE WPT, which gives way at once: back on MODIFY, disarmed.
  const uint8_t depth = Events().return_depth;
  Tap(cdu_key::kR4);
  RunPasses(2);
  EXPECT_EQ(+Events().page_id, kPageModify);
  EXPECT_EQ(Events().return_depth, depth);
  EXPECT_EQ(Cdu().modify_delete_armed, 0);
  Tap(cdu_key::kL5);
  EXPECT_EQ(nav_->pilotWaypointCount[0], 3);

  Tap(cdu_key::kL5);
  EXPECT_EQ(+Events().page_id, kPagePilotWpts);
  EXPECT_EQ(Cdu().modify_delete_armed, 0);
  // The second press in a row deletes, and the record behind closes the gap: CHARL moves from
  // index 2 to 1 and shows as number 2 on row 3.
  ASSERT_EQ(nav_->pilotWaypointCount[0], 2);
  EXPECT_EQ(Ident(0), "ALPHA");
  EXPECT_EQ(Ident(1), "CHARL");
  EXPECT_EQ(Row(3).substr(0, 7), "2 CHARL");
}

TEST_F(CduPilotWptPagesTest, ModifyOpensDefineWptAndReturnLeaves) {
  SetList({"ALPHA"});
  OpenList();
  Enter(1, "1");
  Events().return_depth = 0;
  // Pushed while page_id is still the list, so that R5 finds the list to return to. Changing
  // page_id first would push MODIFY itself.
  PushPage(Events());  // MODIFY opened from the list
  Events().page_id = kPageModify;
  Events().page_call_request = 0;
  Events().key_edge = cdu_key::kR4;
  system_->HandleModifyWptKeys(Unit());
  // R4 only raises a page call for a later pass, so page_id has not moved yet. R5 below changes
  // page_id within the handler and takes the entry off the return stack.
  EXPECT_EQ(+Events().page_call_request, kPageDefineWpt);
  EXPECT_EQ(+Events().page_id, kPageModify);
  EXPECT_EQ(Cdu().modify_delete_armed, 0) << "R4 arms nothing";

  Events().page_call_request = 0;
  Events().key_edge = cdu_key::kR5;
  system_->HandleModifyWptKeys(Unit());
  EXPECT_EQ(+Events().page_id, kPagePilotWpts);
  EXPECT_EQ(Events().return_depth, 0);
  EXPECT_EQ(nav_->pilotWaypointCount[0], 1);
}

}  // namespace
