/*
 * Drives the drawing and key routines of two CDU pages, the approach plan and the landing summary,
 * and checks the 24-column rows and the state they leave behind. The fixture fills a unit's plan,
 * approach or landing record, sets the sub-page number and then calls the page routine directly,
 * because that number decides what is drawn. The approach names its plan entries by id, so Fill
 * and SetApproach must keep the same numbering. Key tests put a key in key_edge, call the handler
 * and clear the key again.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "blocks/EFISSystemData.h"
#include "fms/cdu/CduScreen.h"
#include "tests/fms/cdu/CduTestBed.h"

namespace {

using namespace cdu_key;
using namespace cdu_screen;
// Seconds from 1 January of year 1 to 1 January 1970, added to Unix times because the landing
// record counts from year 1.
constexpr int64_t kUnixEpochFromYearOne = 62135596800;
const std::string kBlankRow(24, ' ');

tFMS_waypoint Entry(const char* ident, int32_t id) {
  tFMS_waypoint w{};
  w.entry_kind = 3;
  w.id = id;
  std::snprintf(w.leg_code, sizeof w.leg_code, "TF");
  std::snprintf(w.fix.ident, sizeof w.fix.ident, "%s", ident);
  w.fix.kind = 1;
  return w;
}

class CduApproachLandingPagesTest : public CduTestBed {
 protected:
  tFMS_flight_plan& Plan(int n = 0) { return Unit(n).mainFlightPlan; }
  EFISSystemData& Efis() { return *GetEFISSystemData(&registry_); }
  // A plan of count entries W0, W1, ... with ids 100, 101, ...
  void Fill(int count) {
    Plan().count = static_cast<uint16_t>(count);
    for (int i = 0; i < count; ++i) {
      char ident[12];
      std::snprintf(ident, sizeof ident, "W%d", i);
      Plan().entries[i] = Entry(ident, 100 + i);
    }
  }
  // An ILS approach whose FAF and EOA are the plan's entries faf and eoa.
  void SetApproach(int faf, int eoa) {
    ProcedureRecord& a = Plan().approach;
    a.set = 1;
    std::snprintf(a.airport, sizeof a.airport, "EDDF");
    std::snprintf(a.name, sizeof a.name, "I25L");
    std::snprintf(a.approach_ils_ident, sizeof a.approach_ils_ident, "IFE");
    a.approach_frequency = 11030;
    a.approach_first_id = 100 + faf;
    a.approach_runway_id = 100 + eoa;
  }
  // With first true the page is drawn unconditionally; with false the routine draws only if the
  // plan has changed or a sub-page redraw is pending.
  void DrawPlan(uint16_t sub_page, bool first = true) {
    Events().sub_page = sub_page;
    system_->DrawApprPlanPage(Unit(), first);
  }
  void DrawLanding(uint16_t sub_page, int n = 0) {
    Events(n).sub_page = sub_page;
    system_->DrawLandingPage(Unit(n), true);
  }
  // A time of 0 stays 0 instead of being shifted to the year-one epoch, since 0 in the record
  // means that no time was recorded.
  void SetLanding(int64_t takeoff_unix, int64_t landing_unix, int32_t takeoff_fuel, int32_t landing_fuel,
                  int n = 0) {
    FMC_landingpage_type r{};
    r.takeoff_time = takeoff_unix == 0 ? 0 : takeoff_unix + kUnixEpochFromYearOne;
    r.landing_time = landing_unix == 0 ? 0 : landing_unix + kUnixEpochFromYearOne;
    r.takeoff_fuel = takeoff_fuel;
    r.landing_fuel = landing_fuel;
    Unit(n).landingPageData = r;
  }
  std::string Cells(int row, int column, int length, int n = 0) { return Row(row, n).substr(column, length); }
};

TEST_F(CduApproachLandingPagesTest, WithoutAnApproachOnlyTheTitleIsShown) {
  const struct {
    int count;
    uint16_t sub_pages;
  } rows[] = {{0, 2}, {5, 2}, {6, 2}, {9, 2}, {10, 3}, {14, 3}, {15, 4}};
  for (const auto& r : rows) {
    Fill(r.count);
    DrawPlan(1);
    EXPECT_EQ(+Events().sub_page_count, r.sub_pages) << r.count << " entries";
  }
  // The total of 4 comes from the last row of the table, whose 15 entries are still in the plan.
  EXPECT_EQ(Row(0), "    APPR PLAN 1/ 4 m    ");
  for (int row = 1; row <= 10; ++row) EXPECT_EQ(Row(row), kBlankRow) << row;
  DrawPlan(2);
  for (int row = 1; row <= 10; ++row) EXPECT_EQ(Row(row), kBlankRow) << row;
}

TEST_F(CduApproachLandingPagesTest, TheFirstSubPageShowsTheApproachTheFafAndTheEoaLeg) {
  Fill(8);
  SetApproach(2, 6);
  // The course is cut to whole degrees, not rounded, so 249.7 shows as 249.
  Plan().entries[6].course = 249.7f;
  Plan().entries[6].distance = 5.3f;
  DrawPlan(1);
  EXPECT_EQ(Row(1), "APPROACH                ");
  EXPECT_EQ(Row(2), "EDDF I25L               ");
  EXPECT_EQ(Row(4), "IFE                     ");
  EXPECT_EQ(Row(5), "FREQUENCY            FAF");
  EXPECT_EQ(Row(6), "110.30            W2    ");
  EXPECT_EQ(Row(8), std::string("249") + '\xB0' + "  5.3NM        W6   ");
  EXPECT_EQ(+Attr(9, 8), kGreen | kSmall);

  // Neither entry in the plan, no facility and no frequency.
  Plan().approach.approach_first_id = 7777;
  Plan().approach.approach_runway_id = -1;
  Plan().approach.approach_ils_ident[0] = '\0';
  Plan().approach.approach_frequency = 0;
  DrawPlan(1);
  EXPECT_EQ(Row(4), "------                  ");
  EXPECT_EQ(Row(6), "                  ------");
  EXPECT_EQ(Row(8), std::string("---") + '\xB0' + "/--.-NM        -----");
  DrawPlan(2);
  for (int row = 1; row <= 10; ++row) EXPECT_EQ(Row(row), kBlankRow) << "no lines without FAF and EOA";
}

TEST_F(CduApproachLandingPagesTest, LaterSubPagesListThePlanFromTheFafButNotItsLastEntry) {
  Fill(9);
  SetApproach(2, 6);
  DrawPlan(2);
  // Five entries fit on a sub-page, one on every second row from row 2. Numbering starts at the
  // FAF, so W2 is 1, W6 is 5 and sub-page 3 goes on with W7 as 6.
  EXPECT_EQ(Cells(2, 0, 6), " 1 W2 ");
  EXPECT_EQ(Cells(4, 0, 6), " 2 W3 ");
  EXPECT_EQ(Cells(10, 0, 6), " 5 W6 ");
  EXPECT_EQ(+Attr(0, 2), kWhite | kLarge);
  EXPECT_EQ(+Attr(3, 2), kGreen | kLarge);
  DrawPlan(3);
  EXPECT_EQ(Cells(2, 0, 6), " 6 W7 ");
  EXPECT_EQ(Row(4), kBlankRow) << "the plan's last entry W8 is not listed";
  DrawPlan(4);
  for (int row = 1; row <= 10; ++row) EXPECT_EQ(Row(row), kBlankRow) << row;
}

TEST_F(CduApproachLandingPagesTest, ThePageKeepsItsDrawingUntilThePlanChanges) {
  Fill(8);
  SetApproach(2, 6);
  DrawPlan(1);
  // A marker in a cell the page leaves blank: it survives if nothing is drawn and turns back into
  // a space when the page is redrawn.
  Unit().interfce.screen_text[3][20] = 'X';
  Plan().changed = 0;
  DrawPlan(1, false);
  EXPECT_EQ(Row(3)[20], 'X') << "no change, no drawing";
  Plan().changed = 1;
  DrawPlan(1, false);
  EXPECT_EQ(Row(3)[20], ' ');
  // Cleared so that the next redraw can only come from sub_page_redraw.
  Plan().changed = 0;
  Unit().interfce.screen_text[3][20] = 'X';
  Cdu().sub_page_redraw = 1;
  DrawPlan(1, false);
  EXPECT_EQ(Row(3)[20], ' ') << "a sub-page change draws";

  // Leaving through the menu key must also store the current sub-page, here 2.
  Events().sub_page = 2;
  Events().key_edge = kMenu;
  system_->HandleApprPlanKeys(Unit());
  Events().key_edge = 0;
  EXPECT_EQ(+Events().page_call_request, 13);
  EXPECT_EQ(+Cdu().fpl_saved_sub_page, 2);
}

TEST_F(CduApproachLandingPagesTest, LandingShowsTheTimesOfTheFlight) {
  const int64_t takeoff = 86400 + 10 * 3600 + 15 * 60;  // 2 January 1970, 10:15
  const struct {
    int64_t landing;
    const char* landing_text;
    const char* flight;
  } rows[] = {
      {takeoff + 3900, "11:20", " 1+05"},
      {takeoff + 25 * 3600, "11:15", " 1+00"},  // a day wraps
      {takeoff + 12 * 3600 + 60, "22:16", "12+01"},
      {takeoff - 600, "10:05", "--+--"},
      {takeoff, "10:15", " 0+00"},  // airborne: the take-off time on both rows
  };
  for (const auto& r : rows) {
    SetLanding(takeoff, r.landing, 0, 0);
    DrawLanding(1);
    EXPECT_EQ(Row(2), "TIME TAKEOFF  10:15  UTC") << r.flight;
    EXPECT_EQ(Cells(3, 14, 5), r.landing_text) << r.flight;
    EXPECT_EQ(Cells(4, 14, 5), r.flight);
  }
  // Without a take-off time the duration stays blank too, even though a landing time exists.
  SetLanding(0, takeoff, 0, 0);
  DrawLanding(1);
  EXPECT_EQ(Cells(2, 14, 5), "     ") << "no take-off recorded";
  EXPECT_EQ(Cells(4, 14, 5), "     ");
  EXPECT_EQ(Row(0), "       LANDING  1/ 2    ");
}

TEST_F(CduApproachLandingPagesTest, LandingShowsTheFuelsOfEachUnitInItsWeightUnit) {
  SetLanding(0, 0, 5000, 3200, 0);
  // Unit 1 lands with more fuel than it took off with, so the used figure is held at 0 instead of
  // going to -200.
  SetLanding(0, 0, 1000, 1200, 1);
  DrawLanding(1, 0);
  EXPECT_EQ(Row(6), "FUEL INITIAL    5000    ");
  EXPECT_EQ(Row(7), "     ONBOARD    3200    ");
  EXPECT_EQ(Row(8), "     USED       1800 LBS");
  DrawLanding(1, 1);
  EXPECT_EQ(Cells(6, 14, 6, 1), "  1000");
  EXPECT_EQ(Cells(8, 14, 6, 1), "     0") << "more fuel at landing uses none";

  // The records stay in pounds and are converted only for display, with the fraction dropped: 1000
  // lb is 453.59 kg and shows as 453.
  Efis().FUEL_KG_UNITS = 1;
  DrawLanding(1, 1);
  EXPECT_EQ(Cells(6, 14, 6, 1), "   453");
  EXPECT_EQ(Cells(7, 14, 6, 1), "   544");
  EXPECT_EQ(Row(8, 1).substr(20), "  KG");

  SetLanding(0, 0, 12345678, 0, 0);
  DrawLanding(1, 0);
  // The expected value fits a factor of 0.45359; the fuller 0.45359237 would give 5599905. Seven
  // digits overflow the usual six-column field to the left, into column 13.
  EXPECT_EQ(Cells(6, 13, 7), "5599876") << "a longer number still ends in column 19";
}

TEST_F(CduApproachLandingPagesTest, SubPageTwoSelectsItsOwnComparedSensor) {
  const struct {
    uint8_t key, source;
  } rows[] = {{kR3, 1}, {kR4, 2}, {kR5, 3}, {kL3, 0}, {kL1, 0}};
  for (int n = 0; n < 2; ++n) {
    for (const auto& r : rows) {
      Events(n).sub_page = 2;
      Unit(n).interfce.page_changed = 0;
      Events(n).key_edge = r.key;
      system_->HandleLandingKeys(Unit(n));
      Events(n).key_edge = 0;
      EXPECT_EQ(Cdu(n).landing_diff_source, r.source) << +r.key;
      EXPECT_EQ(+Unit(n).interfce.page_changed, 1);
    }
  }
  // Starts from 2 because kR5 would select 3 on sub-page 2, so an unchanged 2 shows that the key
  // was ignored.
  Cdu(0).landing_diff_source = 2;
  Events().sub_page = 1;
  Unit().interfce.page_changed = 0;
  Events().key_edge = kR5;
  system_->HandleLandingKeys(Unit());
  Events().key_edge = 0;
  EXPECT_EQ(Cdu(0).landing_diff_source, 2) << "sub-page 1 takes no keys";
  EXPECT_EQ(+Unit().interfce.page_changed, 0);
  EXPECT_EQ(+Events().page_return_request, 0);
}

}  // namespace
