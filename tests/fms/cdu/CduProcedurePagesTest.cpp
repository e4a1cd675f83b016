/*
 * Walks the DEPARTURE and ARRIVAL pages through their chain of choices. A number picked from the
 * list on the left fills one field and brings up the list for the next: runway, then SID or STAR,
 * then transition, with the approach as a further chain on ARRIVAL. Once no field is active, ENTER
 * inserts the chosen procedures into the plan and opens FPL. Choices live in the unit's state and
 * candidates in the search results, so tests can also set these by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fms/cdu/CduEntryEditor.h"
#include "tests/fms/cdu/ProcedureTestBed.h"

namespace {

using namespace cdu_key;
using Strings = std::vector<std::string>;
constexpr uint16_t kPageAccept = 3;
constexpr uint16_t kPageFpl = 6;
constexpr uint16_t kPageDeparture = 14;
constexpr uint16_t kPageArrival = 15;

// Unit 0 switched on, with the plan the test makes, opening the page.
class CduProcedurePagesTest : public ProcedureTestBed {
 protected:
  explicit CduProcedurePagesTest(const std::string& extra_sql = "") : ProcedureTestBed(extra_sql) { Operate(); }
  void Open(uint16_t page) {
    // The page is set directly, without a page call, and the passes let it build its list and
    // draw.
    Events().page_id = page;
    RunPasses(3);
  }
  void Type(const char* text) {
    for (const char* p = text; *p; ++p) Tap(*p >= 'A' ? static_cast<uint8_t>(kLetterA + (*p - 'A')) : static_cast<uint8_t>(kDigit0 + (*p - '0')));
  }
  // A number typed and completed with ENTER.
  void Pick(int n) {
    Type(std::to_string(n).c_str());
    Tap(kEnter);
    RunPasses(2);
  }
  // The screen text of columns first..last of a row, blanks cut at the end.
  std::string Text(int row, int first = 0, int last = 23) {
    std::string s = Row(row).substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1));
    // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
    // an empty string.
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  CduUnitState& S() { return Cdu(); }
  FMCCoursorsType& Fields() { return Unit().coursors; }
};

TEST_F(CduProcedurePagesTest, DepartureOpensOnTheRunwaysOfThePlansOriginAndInsertsStepByStep) {
  MakePlan({"XKHM", "KOVAL", "XKHM"});
  Open(kPageDeparture);
  EXPECT_STREQ(S().departure_airport, "XKHM");
  // Field 7 is the departure runway, 8 the SID and 12 the transition; an accepted pick moves the
  // active field on along this chain.
  EXPECT_EQ(Fields().active_field, 7);
  EXPECT_EQ(Text(0), "     DEPARTURE  1/ 1");
  EXPECT_EQ(Text(1, 0, 14), "SEL RUNWAY");
  EXPECT_EQ(Text(2, 0, 14), " 1 09");
  EXPECT_EQ(Text(3, 0, 14), " 2 27");
  EXPECT_EQ(Text(2, 15), "     XKHM");
  EXPECT_EQ(Text(4, 15), "      #");
  EXPECT_EQ(Text(10, 15), "    FPLw");
  EXPECT_EQ(Cdu().list_available_kinds, 255);

  Pick(2);
  EXPECT_STREQ(S().departure_runway, "27");
  EXPECT_EQ(Fields().active_field, 8);
  EXPECT_EQ(Text(1, 0, 14), "SEL SID");
  EXPECT_EQ(Text(2, 0, 14), " 1 DOLIB1W");
  EXPECT_EQ(Text(3, 0, 14), " 2 KOVA1W");
  EXPECT_EQ(Text(4, 0, 14), " 3 RUPA1X");
  EXPECT_EQ(Text(6, 15), "  #--.---");  // the empty transition runs off the screen

  Pick(2);
  EXPECT_STREQ(S().departure_sid, "KOVA1W");
  EXPECT_EQ(+S().departure_sid_id, 3);
  EXPECT_EQ(Text(1, 0, 14), "SEL TRANSITION");
  EXPECT_EQ(Text(2, 0, 14), " 1 KOVAL");
  EXPECT_EQ(Text(3, 0, 14), " 2 RUPAS");
  EXPECT_EQ(Text(6, 14), "KOVA1W.#--");

  // A number outside the list changes nothing.
  Pick(3);
  EXPECT_STREQ(S().departure_transition, "------");
  // The transition field is selected by hand after the refused number, so that the next Pick types
  // into it.
  Fields().active_field = 12;
  RunPasses(2);
  Pick(1);
  EXPECT_STREQ(S().departure_transition, "KOVAL");
  EXPECT_EQ(Fields().active_field, 0);
  EXPECT_EQ(Text(6, 13), "KOVA1W.KOVA");  // cut at the last column
  EXPECT_EQ(PlanCount(Plan()), 3);  // the ENTER of the number inserted nothing

  Unit().nav.active_to.id = 1234;
  Tap(kEnter);
  RunPasses(2);
  EXPECT_EQ(Events().page_id, kPageFpl);
  // DOLIB goes in after the origin. KOVAL is both the chosen transition and an entry of the plan,
  // yet it appears once.
  EXPECT_EQ(Idents(), (Strings{"XKHM", "", "DOLIB", "KOVAL", "XKHM"}));
  EXPECT_EQ(+Unit().nav.active_to.id, -1);  // the route starts afresh
}

TEST_F(CduProcedurePagesTest, AnEmptyPlanWaitsForAnAirportTypedAndAccepted) {
  Open(kPageDeparture);
  EXPECT_STREQ(S().departure_airport, "----");
  EXPECT_EQ(Fields().active_field, 6);
  EXPECT_EQ(Text(1, 0, 14), "");
  EXPECT_EQ(Text(2, 0, 14), "");
  EXPECT_EQ(Fields().fields[6].kind, cdu_field::kText);
  EXPECT_EQ(Fields().fields[12].kind, cdu_field::kWhole);
  EXPECT_EQ(Fields().fields[12].column, 22);

  // The typed airport is not taken at once: the first ENTER leads to the ACCEPT page and the
  // second confirms it. DEPARTURE then comes back with the runway field active and the runways of
  // XKNB listed.
  Type("XKNB");
  Tap(kEnter);
  RunPasses(2);
  ASSERT_EQ(Events().page_id, kPageAccept);
  Tap(kEnter);
  RunPasses(3);
  EXPECT_EQ(Events().page_id, kPageDeparture);
  EXPECT_STREQ(S().departure_airport, "XKNB");
  EXPECT_EQ(Fields().active_field, 7);
  EXPECT_EQ(S().list_pick, -1);
  EXPECT_EQ(Text(2, 0, 14), " 1 10");
  EXPECT_EQ(Text(3, 0, 14), " 2 28");

  // R5 without a SID shows the FPL page and changes nothing.
  Tap(kR5);
  RunPasses(2);
  EXPECT_EQ(Events().page_id, kPageFpl);
  EXPECT_EQ(PlanCount(Plan()), 0);
}

TEST_F(CduProcedurePagesTest, ASidWithoutTransitionsLeavesNoFieldAndEnterInsertsIt) {
  MakePlan({"XKHM", "KOVAL"});
  Open(kPageDeparture);
  Pick(2);
  Pick(1);  // DOLIB1W
  EXPECT_EQ(Fields().active_field, 0);
  EXPECT_EQ(Text(6, 13), "DOLIB1.----");
  Tap(kEnter);
  RunPasses(2);
  // With no transition chosen, a "-" entry stands between DOLIB and KOVAL; the first test, which
  // picks the KOVAL transition, has none there.
  EXPECT_EQ(Idents(), (Strings{"XKHM", "", "DOLIB", "-", "KOVAL"}));
}

TEST_F(CduProcedurePagesTest, ArrivalInsertsTheStarAndTheApproachWithOneEnter) {
  MakePlan({"XKHM", "KOVAL", "XKHM"});
  Open(kPageArrival);
  EXPECT_STREQ(S().arrival_airport, "XKHM");
  EXPECT_EQ(Text(0), "     ARRIVAL    1/ 1");
  Pick(2);
  EXPECT_EQ(Text(1, 0, 14), "SEL STAR");
  EXPECT_EQ(Text(2, 0, 14), " 1 URNI1A");
  Pick(1);
  EXPECT_EQ(Text(1, 0, 12), "SEL TRANSITIO");
  EXPECT_EQ(Text(2, 0, 12), " 1 MIRSA");
  EXPECT_EQ(Text(3, 0, 12), " 2 TEBLO");
  Pick(1);
  EXPECT_EQ(Text(6, 12), "MIRSA.URNI1A");

  Tap(kR4);
  RunPasses(2);
  EXPECT_EQ(Fields().active_field, 9);
  EXPECT_EQ(Text(1, 0, 14), "SEL APPROACH");
  EXPECT_EQ(Text(2, 0, 14), " 1 I27");
  EXPECT_EQ(Row(5).substr(13, 2), "  ");  // the list side is blanked
  bool line = false;
  // The divider is kept as a line item apart from the screen text, so it is looked for by its end
  // points, x 13 from y 1 to y 10.
  for (int i = 0; i < Unit().interfce.line_count; ++i) {
    const FMCCduLineItem& l = Unit().interfce.lines[i];
    line |= l.x1 == 13 && l.y1 == 1 && l.x2 == 13 && l.y2 == 10;
  }
  EXPECT_TRUE(line);
  Pick(1);
  EXPECT_EQ(Text(2, 0, 12), " 1 URNIK");
  EXPECT_EQ(Text(3, 0, 12), " 2 HMV");
  Pick(2);
  EXPECT_EQ(Text(8, 12), "     HMV.I27");

  // A new runway clears the STAR but keeps the approach.
  Tap(kR2);
  RunPasses(2);
  EXPECT_STREQ(S().arrival_star, "------");
  EXPECT_STREQ(S().arrival_approach, "I27");
  Pick(2);
  Pick(1);
  Pick(1);
  Tap(kEnter);
  RunPasses(2);
  EXPECT_EQ(Events().page_id, kPageFpl);
  // MIRSA and URNIK come from the STAR, then HMV and I27 from the approach and its transition; the
  // plan's own XKHM stays last.
  EXPECT_EQ(Idents(), (Strings{"XKHM", "KOVAL", "-", "MIRSA", "URNIK", "-", "HMV", "*I27*", "URNIK", "FAXEL", "RW27*",
                               "*EOA*", "", "DOLIB", "-", "XKHM"}));
  EXPECT_EQ(Plan().arrival.set, 1);
  EXPECT_EQ(Plan().approach.set, 1);
}

TEST_F(CduProcedurePagesTest, APickTheListNoLongerHoldsIsDropped) {
  MakePlan({"XKHM"});
  Open(kPageDeparture);
  // A pick is an index into a list that may have changed since. 200 lies beyond the two runways,
  // so the pass resets it to -1 and keeps the airport.
  Cdu().list_pick = 200;  // the list holds two runways
  RunPasses(1);
  EXPECT_EQ(Cdu().list_pick, -1);
  EXPECT_STREQ(S().departure_airport, "XKHM");
}

TEST_F(CduProcedurePagesTest, EightCandidatesASubPageAndNoRebuildWithoutAPageChange) {
  MakePlan({"XKHM"});
  Open(kPageDeparture);
  // Candidates are written straight into the search results once the page is open. The second
  // sub-page starts at index 8, so R9 to R12 fill rows 2 to 5. With the first flag off,
  // page_changed is what makes the draw rewrite the screen.
  nav_->searchCount[0] = 12;
  for (int i = 0; i < 12; ++i) std::snprintf(nav_->searchResults[0][i].ident, 10, "R%d", i + 1);
  Events().sub_page = 2;
  Events().sub_page_count = 2;
  Unit().interfce.page_changed = 1;
  system_->DrawDeparturePage(Unit(), false);
  EXPECT_EQ(Text(2, 0, 14), " 9 R9");
  EXPECT_EQ(Text(5, 0, 14), "12 R12");
  EXPECT_EQ(Text(6, 0, 12), "");
  EXPECT_EQ(Text(0), "     DEPARTURE  2/ 2");

  // The periodic rebuild leaves the page alone.
  Unit().interfce.page_changed = 0;
  // This sub-page leaves row 9 empty, so a redraw would blank the X; finding it still there shows
  // the screen was kept.
  Unit().interfce.screen_text[9][0] = 'X';
  system_->DrawDeparturePage(Unit(), false);
  EXPECT_EQ(Unit().interfce.screen_text[9][0], 'X');
}

// The home field with six more runways: eight candidates, one sub-page's worth.
class CduProcedurePagesEightRunwaysTest : public CduProcedurePagesTest {
 protected:
  // The rows join the two runways that airport 1 already has, making eight. They go to the base
  // class, so they are handed over before the constructor body switches the unit on.
  CduProcedurePagesEightRunwaysTest()
      : CduProcedurePagesTest(
            "INSERT INTO Runways (ID, AirportID, Ident, TrueHeading, Length, Width, Surface, Latitude, Longitude, "
            "Elevation) VALUES (101, 1, '01', 10.0, 5000, 98, 'ASP', 48.0, 11.0, 1640), "
            "(102, 1, '19', 190.0, 5000, 98, 'ASP', 48.0, 11.0, 1640), "
            "(103, 1, '04', 40.0, 5000, 98, 'ASP', 48.0, 11.0, 1640), "
            "(104, 1, '22', 220.0, 5000, 98, 'ASP', 48.0, 11.0, 1640), "
            "(105, 1, '13', 130.0, 5000, 98, 'ASP', 48.0, 11.0, 1640), "
            "(106, 1, '31', 310.0, 5000, 98, 'ASP', 48.0, 11.0, 1640);") {}
};

TEST_F(CduProcedurePagesEightRunwaysTest, EightCandidatesMakeOneSubPage) {
  MakePlan({"XKHM"});
  Open(kPageDeparture);
  // Eight candidates fill the sub-page exactly. The count rounds up, whereas 8 / 8 + 1 would add
  // an empty second one.
  EXPECT_EQ(+Events().sub_page_count, 1);
  EXPECT_EQ(Text(0), "     DEPARTURE  1/ 1");
  EXPECT_EQ(Text(9, 0, 2), " 8") << "the eighth runway on the one sub-page";
}

}  // namespace
