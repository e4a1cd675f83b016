/*
 * Drives the CDU's waypoint pages by calling their draw functions directly on unit 0, then reads
 * back the screen text, the attributes, the cursor fields and the page events. The first fixture
 * saves the FPL page on the return stack and stands on ACCEPT, so a page that goes back lands on a
 * known page. Tests plant search results, plan entries or a half-filled waypoint definition, draw,
 * and compare. The second fixture adds a small navigation database on disk, so that the row ids of
 * its results lead to real records.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "blocks/StatesSystemData.h"
#include "fms/cdu/CduPageStack.h"
#include "fms/cdu/CduScreen.h"
#include "tests/fms/cdu/CduTestBed.h"
#include "tests/support/NavDbFixtures.h"

namespace {

using namespace cdu_screen;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// The tests write the other page ids as plain numbers: 4 for the waypoint information page, 5 for
// DEFINE WPT and 12 for the plan's waypoint definitions.
constexpr uint16_t kPageAccept = 3;
constexpr uint16_t kPageFpl = 6;

// Unit 0 on ACCEPT, opened from the FPL page; the pages drawn directly.
class CduWaypointPagesTest : public CduTestBed {
 protected:
  // The order matters: PushPage saves the page that is current, so the id must be FPL at the call
  // and may become ACCEPT only afterwards.
  CduWaypointPagesTest() {
    Events().page_id = kPageFpl;
    Events().return_depth = 0;
    PushPage(Events());
    Events().page_id = kPageAccept;
    Events().sub_page = 1;
  }
  // Fills unit 0's list with R0, R1 and so on. Each record used is zeroed first, so no position
  // from an earlier call remains; records past n keep their old contents and only the count ends
  // the list. There is no bound check, so n must fit the array.
  void Results(int n) {
    nav_->searchCount[0] = static_cast<uint16_t>(n);
    for (int i = 0; i < n; ++i) {
      NavSearchResult& r = nav_->searchResults[0][i];
      r = NavSearchResult{};
      std::snprintf(r.ident, sizeof r.ident, "R%d", i % 100);
      r.kind = 2;
      r.rowId = 10 + i;
    }
  }
  // Takes the row first, while Attr takes the column first: Text(0, 14, 5) and Attr(14, 0) start
  // at the same cell. A column beyond the row's end makes substr throw.
  std::string Text(int row, int column, int length) { return Row(row).substr(column, length); }
  tFMS_flight_plan& Plan() { return Unit().mainFlightPlan; }
};

TEST_F(CduWaypointPagesTest, AcceptWithoutAResultDefinesTheIdentOrGoesBack) {
  Results(0);
  std::snprintf(nav_->searchIdent[0], sizeof nav_->searchIdent[0], "NEWPT");
  Cdu().define_allowed = 1;
  // Stands for a cursor field left over from an earlier page; ACCEPT has to clear it.
  Unit().coursors.fields[1].kind = 3;
  system_->DrawAcceptPage(Unit(), true);
  EXPECT_EQ(+Events().page_call_request, 5) << "on to DEFINE WPT";
  EXPECT_STREQ(nav_->waypointDefinition.ident, "NEWPT");
  // Radial 0 is a real direction, which DEFINE WPT draws as 000.0, so an unset radial is held as
  // -1.
  EXPECT_EQ(+nav_->waypointDefinition.radial1, -1);
  EXPECT_EQ(Unit().coursors.fields[1].kind, 0);
  EXPECT_EQ(Cdu().define_allowed, 0);

  // Going on to DEFINE WPT only files a request, which must be cleared here or the last check
  // would see the old one. The first draw used up define_allowed, so this draw runs without it and
  // changes page_id itself.
  Events().page_call_request = 0;
  Cdu().list_pick = 3;
  system_->DrawAcceptPage(Unit(), true);
  EXPECT_EQ(+Events().page_id, kPageFpl) << "without leave to define, straight back";
  EXPECT_EQ(Cdu().list_pick, -1);
  EXPECT_EQ(+Events().page_call_request, 0);
}

TEST_F(CduWaypointPagesTest, AcceptShowsOneResultASubPageAndTakesALoneOneWhenAsked) {
  Results(3);
  system_->DrawAcceptPage(Unit(), true);
  EXPECT_EQ(+Events().sub_page_count, 3);
  EXPECT_EQ(Text(0, 14, 5), " 1/ 3");
  EXPECT_EQ(Attr(14, 0), kGreen | kLarge);
  // The screen stores the prompt marks as plain letters, q at the left edge and w at the right.
  // Columns 17 to 23 are the last seven of a row of 24.
  EXPECT_EQ(Text(10, 0, 7), "qACCEPT");
  EXPECT_EQ(Text(10, 17, 7), "RETURNw");
  EXPECT_EQ(+Events().page_id, kPageAccept);

  // A sub-page past the results shows no facility block.
  Events().sub_page = 5;
  // A planted mark tells a redraw from a kept screen: it vanishes if the row is drawn again and
  // survives if not.
  Unit().interfce.screen_text[5][3] = 'X';
  system_->DrawAcceptPage(Unit(), false);
  EXPECT_EQ(Unit().interfce.screen_text[5][3], ' ');
  EXPECT_EQ(Text(0, 14, 5), " 5/ 3");

  Results(1);
  Cdu().accept_single_result = 1;
  // Starting from -1, no pick, makes the 0 below provably the result of this draw. The sub-page is
  // still 5 from the step above, so the lone result is taken whatever sub-page is set.
  Cdu().list_pick = -1;
  system_->DrawAcceptPage(Unit(), true);
  EXPECT_EQ(Cdu().list_pick, 0);
  EXPECT_EQ(Cdu().accept_single_result, 0);
  EXPECT_EQ(+Events().page_id, kPageFpl);
}

TEST_F(CduWaypointPagesTest, InformationPageHasOneSubPageAndARETURNPrompt) {
  Events().page_id = 4;
  Results(1);
  system_->DrawWptInfoPage(Unit(), true);
  EXPECT_EQ(+Events().sub_page_count, 1);
  EXPECT_EQ(Text(0, 15, 3), "1/1");
  EXPECT_EQ(Text(10, 17, 7), "RETURNw");
  // Kept as drawn while neither the page nor its sub-page changes.
  Unit().interfce.screen_text[4][4] = 'X';
  system_->DrawWptInfoPage(Unit(), false);
  EXPECT_EQ(Unit().interfce.screen_text[4][4], 'X');
}

TEST_F(CduWaypointPagesTest, PlanWaypointDefinitionsListCoordinatesOrAFloatingWaypoint) {
  Plan().count = 0;
  for (int i = 0; i < 5; ++i) {
    // The index uses the count before it is raised, so entry i is filled while the count becomes i
    // + 1.
    tFMS_waypoint& w = Plan().entries[Plan().count++];
    w = tFMS_waypoint{};
    std::snprintf(w.leg_code, sizeof w.leg_code, "TF");
    std::snprintf(w.fix.ident, sizeof w.fix.ident, "P%d", i % 100);
    w.fix.kind = 1;
    w.fix.lat = (47.5 + i) * kDegToRad;
    w.fix.lon = -(11.5) * kDegToRad;
  }
  // Entry 1 gets no fix and is drawn as floating. Entry 2 gets kind 13, the kind of a marker, so
  // its navaid supplies the ident. Each entry takes two rows from row 2 on: entry 1 has rows 4 and
  // 5, entry 2 starts at row 6.
  Plan().entries[1].fix.kind = 0;
  std::snprintf(Plan().entries[1].leg_code, sizeof Plan().entries[1].leg_code, "CA");
  Plan().entries[2].fix.kind = 13;
  Plan().entries[2].navaid = Plan().entries[0].fix;
  std::snprintf(Plan().entries[2].navaid.ident, sizeof Plan().entries[2].navaid.ident, "NAV");

  Events().page_id = 12;
  system_->DrawFplWptDefnPage(Unit(), true);
  EXPECT_EQ(+Events().sub_page_count, 2) << "five entries leave an empty second sub-page";
  EXPECT_EQ(Text(0, 7, 11), "FPL    1/ 2");
  EXPECT_EQ(Text(2, 0, 5), " 1 P0");
  EXPECT_EQ(Attr(3, 2), kGreen | kSmall);
  EXPECT_EQ(Text(3, 2, 21), "N  47 30.0 W  11 30.0");
  EXPECT_EQ(Text(5, 2, 12), "FLOATING WPT");
  EXPECT_EQ(Text(6, 0, 6), " 3 NAV") << "the navaid when the fix is no facility";

  // Kept until the sub-page or the plan changes.
  Events().sub_page = 2;
  system_->DrawFplWptDefnPage(Unit(), false);
  EXPECT_EQ(Text(2, 0, 5), " 1 P0");
  // The new sub-page number alone left the old rows standing; the plan's changed flag brings the
  // redraw. Five entries end with sub-page 1, so row 2 is now 24 blanks.
  Plan().changed = 1;
  system_->DrawFplWptDefnPage(Unit(), false);
  EXPECT_EQ(Row(2), std::string(24, ' '));
}

TEST_F(CduWaypointPagesTest, AnIdentAcceptCannotFindWithLeaveToDefineReturnsToTheSearchingPage) {
  Operate();
  Events().return_depth = 0;
  Tap(cdu_key::kFpl);
  ASSERT_EQ(+Events().page_id, kPageFpl);
  const uint8_t depth = Events().return_depth;
  const uint16_t pilot_waypoints = nav_->pilotWaypointCount[0];

  // What the FPL page does for an ident the database does not know.
  Results(0);
  std::snprintf(nav_->searchIdent[0], sizeof nav_->searchIdent[0], "NEWPT");
  Cdu().define_allowed = 1;
  // Filed as a request, not set as the page id, so that the page loop opens ACCEPT itself and
  // saves the FPL page on the stack.
  Events().page_call_request = kPageAccept;
  RunPasses(1);
  EXPECT_EQ(+Events().page_id, kPageAccept);
  // The way out and back takes several passes. The limit of six makes a page that never returns
  // fail the checks below instead of hanging the test.
  for (int i = 0; i < 6 && Events().page_id != kPageFpl; ++i) RunPasses(1);
  // ACCEPT went on to DEFINE WPT: it named the ident, and was pushed below it.
  EXPECT_STREQ(nav_->waypointDefinition.ident, "NEWPT");
  // Going back lowers the depth but leaves the slot's content, so the stack still shows that
  // ACCEPT was saved one above the FPL page.
  EXPECT_EQ(+Events().return_pages[depth + 1], kPageAccept);
  EXPECT_EQ(+Events().page_id, kPageFpl);
  EXPECT_EQ(+Events().return_depth, depth) << "the same stack depth as before the search";
  EXPECT_EQ(nav_->pilotWaypointCount[0], pilot_waypoints) << "no pilot waypoint made";
  EXPECT_EQ(Cdu().define_allowed, 0);

  // Drawn on its own, DEFINE WPT returns to its opener at once.
  Events().page_id = kPageAccept;
  PushPage(Events());
  Events().page_id = 5;
  system_->DrawDefineWptPage(Unit(), true);
  EXPECT_EQ(+Events().page_id, kPageAccept);
  EXPECT_EQ(+Events().return_depth, depth);
}

TEST_F(CduWaypointPagesTest, DefineWaypointDeclaresItsFieldsAndOffersAcceptOnceComplete) {
  nav_->ResetWaypointDefinition();
  PilotWaypointType& d = nav_->waypointDefinition;
  std::snprintf(d.ident, sizeof d.ident, "NEWPT");
  std::snprintf(d.reference1_ident, sizeof d.reference1_ident, "ABC");
  // Half a degree is 30 minutes, so -10.5 degrees must appear as S 10 30.0, with the sign moved
  // into the field's format.
  d.reference1_latitude = -10.5 * kDegToRad;
  d.reference1_longitude = 20.5 * kDegToRad;
  d.radial1 = 0;
  std::snprintf(Cdu().new_ident, sizeof Cdu().new_ident, "OLD");
  Cdu().define_allowed = 1;
  Events().page_id = 5;
  system_->DrawDefineWptPage(Unit(), true);

  EXPECT_EQ(Cdu().new_ident[0], '\0');
  EXPECT_EQ(Cdu().define_allowed, 0);
  EXPECT_EQ(+Unit().coursors.active_field, 1);
  EXPECT_EQ(+Unit().coursors.fields[6].field_id, 10040);
  EXPECT_EQ(Unit().coursors.fields[2].kind, 1);
  EXPECT_EQ(+Unit().coursors.fields[2].format, 1) << "south: the reference latitude is negative";
  EXPECT_EQ(+Unit().coursors.fields[11].format, 0);
  EXPECT_EQ(+Unit().coursors.fields[14].field_id, 10051);
  EXPECT_EQ(Text(0, 6, 10), "DEFINE WPT");
  EXPECT_EQ(Text(2, 0, 3), "ABC");
  EXPECT_EQ(Text(2, 19, 5), "NEWPT");
  EXPECT_EQ(Text(3, 0, 10), "S  10 30.0");
  EXPECT_EQ(Text(4, 13, 10), "N  -- --.-") << "the new position is not set";
  // The byte 0xB0 is added as a single char because the screen holds one byte per column; a degree
  // sign in a UTF-8 literal would take two.
  EXPECT_EQ(Text(6, 0, 12), std::string("000.0") + char(0xB0) + "/---.-");
  EXPECT_EQ(Text(8, 0, 12), std::string("-----/---.-") + char(0xB0));
  EXPECT_EQ(Text(6, 16, 8), "GPS POS ");
  EXPECT_EQ(Text(8, 15, 9), "FMS1 POS ");
  EXPECT_EQ(Text(10, 0, 7), "       ") << "no ACCEPT without a position";

  d.latitude = 1.0 * kDegToRad;
  d.longitude = 2.0 * kDegToRad;
  Unit().coursors.entry_id = 10050;
  system_->DrawDefineWptPage(Unit(), false);
  EXPECT_EQ(Text(10, 0, 7), "qACCEPT");
  EXPECT_EQ(Text(6, 16, 8), "GPS POSw");
  EXPECT_EQ(Attr(16, 6), kWhite | kLarge);
  EXPECT_EQ(Text(8, 15, 9), "FMS1 POSw");

  // An ident typed and not yet stored blinks while its field is selected.
  std::snprintf(Cdu().new_ident, sizeof Cdu().new_ident, "TYPED");
  // Field 6 is the ident field. The position is still set, so it is the pending ident alone that
  // takes the ACCEPT prompt away again.
  Unit().coursors.active_field = 6;
  system_->DrawDefineWptPage(Unit(), false);
  EXPECT_EQ(Text(2, 19, 5), "TYPED");
  EXPECT_NE(Attr(19, 2) & kBlink, 0);
  EXPECT_EQ(Text(10, 0, 7), "       ");
}

}  // namespace

namespace {

using V = NavDbWriter::Value;

// ACCEPT over a database of its own with an NDB, a VOR and an airport.
class CduFacilityInfoTest : public CduWaypointPagesTest {
 protected:
  // The folder bears the running test's name, so tests do not share files, and is emptied first in
  // case an earlier run left it behind. The install folder and the database file must both be in
  // place before Update looks for them.
  CduFacilityInfoTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::current_path() / "cdunav" / info->name();
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "nav");
    StatesSystemData* states = GetStatesSystemData(&registry_);
    // std::string::copy writes no terminator, so this relies on the rest of the field being zero
    // already.
    folder_.string().copy(states->installFolder, sizeof states->installFolder - 1);
    auto navaid = [](int id, const char* ident, int type, int freq) {
      return std::vector<V>{V{int64_t(id)}, V{std::string(ident)}, V{int64_t(type)}, V{std::string("SOME NAME")},
                            V{int64_t(freq)}, V{int64_t(0)},        V{std::string("H")},   V{48.0},
                            V{11.0},           V{int64_t(1500)}};
    };
    // The hex digits of a frequency are its decimal digits, the last four after the point:
    // 0x3655000 is 365.5 and 0x1137000 is 113.70.
    WriteNavDbFixture((folder_ / "nav" / "nd.mdb").string(),
                      {{"config", {{V{std::string("KVZNAV")}}, {V{std::string("2412")}}, {V{std::string("2412-01")}}}},
                       {"Navaids", {navaid(1, "NDB", 5, 0x3655000), navaid(2, "VOR", 1, 0x1137000)}}});
    nav_->Update();
  }
  ~CduFacilityInfoTest() override { std::filesystem::remove_all(folder_); }
  // Sets only the kind and the row, so the name, position and frequency on the screen must come
  // from the database. The caller sets the count.
  void Result(int index, uint8_t kind, int32_t row) {
    NavSearchResult& r = nav_->searchResults[0][index];
    r = NavSearchResult{};
    r.kind = kind;
    r.rowId = row;
  }
  std::filesystem::path folder_;
};

TEST_F(CduFacilityInfoTest, TheFacilityBlockShowsTypeFrequencyAndElevation) {
  nav_->searchCount[0] = 2;
  Result(0, 2, 1);
  Result(1, 2, 2);
  system_->DrawAcceptPage(Unit(), true);
  EXPECT_EQ(Text(0, 7, 3), "NDB");
  EXPECT_EQ(Text(5, 0, 3), "NDB");
  EXPECT_EQ(Text(7, 0, 4), "FREQ");
  EXPECT_EQ(Attr(0, 7), kAmber | kSmall);
  EXPECT_EQ(Text(7, 12, 5), "365.5");
  EXPECT_EQ(Text(8, 12, 7), "+  1500");
  EXPECT_EQ(Text(6, 12, 9), "SOME NAME");
  EXPECT_EQ(Text(2, 5, 10), "N  48 00.0");

  // Drawn again for the same result, the screen is left as it is.
  Unit().interfce.screen_text[4][0] = 'X';
  system_->DrawAcceptPage(Unit(), false);
  EXPECT_EQ(Unit().interfce.screen_text[4][0], 'X');

  Events().sub_page = 2;
  system_->DrawAcceptPage(Unit(), false);
  EXPECT_EQ(Text(0, 7, 3), "VOR");
  EXPECT_EQ(Text(5, 0, 3), "VOR");
  EXPECT_EQ(Text(7, 12, 6), "113.70");
  EXPECT_EQ(Text(0, 14, 5), " 2/ 2");
}

}  // namespace
