/*
 * Checks what the FPL page draws and which entry fields it declares: the list of plan entries, the
 * side menu, the prompt to copy a pilot route, and on the ground the summary with its times and
 * fuel. The fixture opens the page by keys, after which most tests write the plan and the CDU's
 * values directly and draw once. The drawing is more than output, as it also corrects the
 * sub-page, moves the cursor and stores computed values, so the order of the draws within a test
 * matters. One test runs the whole way by keys, from typing an ident through ACCEPT to the new
 * entry in the list.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "blocks/PSEUSystemData.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduFormat.h"
#include "fms/cdu/CduScreen.h"
#include "framework/Random.h"
#include "tests/fms/cdu/CduTestBed.h"

namespace {

using namespace cdu_key;
using namespace cdu_screen;
constexpr uint16_t kPageAccept = 3;
constexpr uint16_t kPageFpl = 6;
constexpr int64_t kMidnight = 1765843200;  // 2025-12-16 00:00 UTC

// The fix kind matters for the summary, which wants 3, an airport, at both ends of the route;
// ordinary waypoints use 1.
tFMS_waypoint Entry(const char* ident, int32_t id, uint8_t fix_kind = 1) {
  tFMS_waypoint w{};
  w.entry_kind = 4;
  w.id = id;
  std::snprintf(w.leg_code, sizeof w.leg_code, "TF");
  std::snprintf(w.fix.ident, sizeof w.fix.ident, "%s", ident);
  w.fix.kind = fix_kind;
  return w;
}

// Unit 0 on the FPL page in flight, its plan built by hand and the page
// drawn directly (or by whole passes where the keys take part).
class CduFplPageBuilderTest : public CduTestBed {
 protected:
  // The body runs after the members are built, so the random source exists when it is handed over,
  // and the system has it before the first pass.
  CduFplPageBuilderTest() {
    system_->SetRandom(random_);
    Operate();
    Tap(kFpl);
  }
  tFMS_flight_plan& Plan() { return Unit().mainFlightPlan; }
  FMCCoursorsType& Fields() { return Unit().coursors; }
  // n entries W0, W1, ...; the page has seen the count already unless told.
  void Fill(int n, bool seen = true) {
    Plan().count = 0;
    for (int i = 0; i < n; ++i) {
      char ident[8];
      std::snprintf(ident, sizeof ident, "W%d", i % 1000);
      Plan().entries[Plan().count++] = Entry(ident, 1000 + i);
    }
    if (seen) Cdu().fpl_last_count = n;
    Fields().active_field = 0;  // no line selected
  }
  void Draw(bool first = false) { system_->DrawFplPage(Unit(), first); }
  // Weight on wheels decides whether the summary is added behind the plan's sub-pages.
  void SetOnGround(bool on) { GetPSEUSystemData(&registry_)->outputs.WOW = on ? 1 : 0; }
  // Takes the row first, while Attr takes the column first.
  std::string Text(int row, int column, int length) { return Row(row).substr(column, length); }
  // Refers to the live field table, so it gives what the latest draw declared.
  const FMCLineSelectField& Field(int index) { return Fields().fields[index]; }

  Random15 random_{7};
};

TEST_F(CduFplPageBuilderTest, ShowsEachEntrysNumberLabelEtaAndConstraintTheActiveLegInMagenta) {
  Plan().count = 0;
  Plan().entries[0] = Entry("ALPHA", 11);
  // Times are in seconds; nine hours and five minutes past midnight must read 09:05.
  Plan().entries[0].predictedEta = kMidnight + 9 * 3600 + 5 * 60;
  tFMS_waypoint gap;
  system_->MakeDiscontinuityEntry(gap, "*GAP*", 4);
  Plan().entries[1] = gap;
  Plan().entries[2] = Entry("BRAVO", 13);
  Plan().entries[2].fly_over = 1;
  // Marked as a level, 12000 is written in hundreds, as FL120.
  Plan().entries[2].altitude = 12000;
  Plan().entries[2].altitude_is_level = 1;
  Plan().entries[2].altitude_kind = 1;
  Plan().entries[3] = Entry("CHARL", 14);
  Plan().count = 4;
  // The line in magenta is the one whose entry is the leg's TO, so ident, time and altitude of the
  // fourth entry change colour together.
  Unit().nav.active_to = Plan().entries[3];
  // Without this the four entries would count as new and the draw would select the free line.
  Cdu().fpl_last_count = 4;
  Fields().active_field = 0;
  Draw();

  EXPECT_EQ(Text(0, 7, 3), "FPL");
  EXPECT_EQ(Text(0, 13, 5), " 1/ 1");
  EXPECT_EQ(Text(0, 19, 1), "m");
  EXPECT_EQ(Text(1, 18, 6), "ALT/FL");
  EXPECT_EQ(Text(1, 0, 17), std::string(17, ' ')) << "the first entry has no path line";

  EXPECT_EQ(Text(2, 0, 8), " 1 ALPHA");
  EXPECT_EQ(Attr(0, 2), kWhite | kLarge);
  EXPECT_EQ(Attr(3, 2), kGreen | kLarge);
  EXPECT_EQ(Text(2, 11, 5), "09:05");
  EXPECT_EQ(Attr(11, 2), kGreen | kSmall);
  EXPECT_EQ(Text(2, 18, 6), "------") << "no constraint";

  EXPECT_EQ(Text(4, 0, 8), " 2 *GAP*");
  EXPECT_EQ(Text(4, 11, 13), "--:--  ------") << "a discontinuity has no time and no altitude";

  EXPECT_EQ(Text(6, 0, 9), " 3 BRAVO*") << "fly-over";
  EXPECT_EQ(Text(6, 17, 7), " aFL120");

  EXPECT_EQ(Text(8, 0, 8), " 4 CHARL");
  EXPECT_EQ(Attr(3, 8), kMagenta | kLarge);
  EXPECT_EQ(Attr(11, 8), kMagenta | kSmall);
  EXPECT_EQ(Attr(18, 8), kMagenta | kLarge);

  EXPECT_EQ(Text(10, 0, 2), " 5") << "the free line";

  // The fields the FPL keys read: the ident of each line, the altitude beside it.
  struct Expected {
    int index, kind, column, row, length, id;
  };
  // Fields 1 to 5 are the idents, with the entry's index as id, and 6 to 10 the altitudes, with
  // 11500 plus that index. The free line takes the next index, 4, is 10 long instead of 13, and
  // has no altitude field.
  const Expected fields[] = {
      {1, cdu_field::kText, 3, 2, 13, 0},      {4, cdu_field::kText, 3, 8, 13, 3},
      {5, cdu_field::kText, 3, 10, 10, 4},     {6, cdu_field::kWhole, 19, 2, 5, 11500},
      {9, cdu_field::kWhole, 19, 8, 5, 11503}, {10, cdu_field::kNone, 0, 0, 0, 0},
  };
  for (const Expected& f : fields) {
    SCOPED_TRACE(f.index);
    EXPECT_EQ(Field(f.index).kind, f.kind);
    if (f.kind == cdu_field::kNone) continue;
    EXPECT_EQ(Field(f.index).column, f.column);
    EXPECT_EQ(Field(f.index).row, f.row);
    EXPECT_EQ(Field(f.index).length, f.length);
    EXPECT_EQ(+Field(f.index).field_id, f.id);
    EXPECT_EQ(+Field(f.index).format, -1);
  }
  EXPECT_EQ(Cdu().list_available_kinds, 255);
  EXPECT_EQ(Cdu().fpl_side_menu_shown, 0);
}

TEST_F(CduFplPageBuilderTest, PagesFiveEntriesAtATimeWithTheSummaryLastOnTheGround) {
  Fill(7);
  Events().sub_page = 1;
  Draw();
  EXPECT_EQ(Text(0, 13, 5), " 1/ 2");
  for (int k = 0; k < 5; ++k) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%2d W%d", k + 1, k);
    EXPECT_EQ(Text(2 * k + 2, 0, 5), expected);
  }

  Events().sub_page = 2;
  Draw();
  EXPECT_EQ(Text(0, 13, 5), " 2/ 2");
  EXPECT_EQ(Text(2, 0, 5), " 6 W5");
  EXPECT_EQ(Text(4, 0, 5), " 7 W6");
  EXPECT_EQ(Text(6, 0, 5), " 8   ") << "the free line after the last entry";
  EXPECT_EQ(Field(3).kind, cdu_field::kText);
  EXPECT_EQ(+Field(3).field_id, 7);
  EXPECT_EQ(Field(3).length, 10);
  // Lines below the free one must not be open to input, or an entry could be placed with a gap
  // before it.
  EXPECT_EQ(Field(4).kind, cdu_field::kNone);
  EXPECT_EQ(Text(8, 0, 24), std::string(24, ' '));

  // On the ground a third sub-page is FPL SUMMARY; the plan pages still count two.
  SetOnGround(true);
  Draw();
  EXPECT_EQ(+Events().sub_page_count, 3);
  EXPECT_EQ(Text(0, 13, 5), " 2/ 2");
  Events().sub_page = 3;
  Draw();
  EXPECT_EQ(Text(0, 7, 11), "FPL SUMMARY");

  // A sub-page past the end (the plan shrank) shows the last one.
  SetOnGround(false);
  // The drawing writes the corrected number back to the events, so the keys go on from the
  // sub-page that is really shown.
  Events().sub_page = 9;
  Draw();
  EXPECT_EQ(+Events().sub_page, 2);
  EXPECT_EQ(Text(2, 0, 5), " 6 W5");
}

// The remembered count of 6 against 7 entries triggers the jump. The free line has index 7, which
// is the third line of sub-page 2, so field 3 becomes active. The new count is stored in the same
// draw, which makes the jump happen once.
TEST_F(CduFplPageBuilderTest, ANewCountShowsTheLastPlanSubPageWithTheFreeLineSelected) {
  SetOnGround(true);
  Fill(7, false);
  Cdu().fpl_last_count = 6;
  Events().sub_page = 1;
  Draw();
  EXPECT_EQ(+Events().sub_page, 2) << "the last plan sub-page, not the summary";
  EXPECT_EQ(Text(2, 0, 5), " 6 W5");
  EXPECT_EQ(+Fields().active_field, 3);
  EXPECT_EQ(Cdu().fpl_last_count, 7);

  // The pilot moves on; the same count no longer moves the cursor.
  Fields().active_field = 1;
  Draw();
  EXPECT_EQ(+Fields().active_field, 1);
  // A cursor below the free line (on an empty line) is brought back to it.
  Fields().active_field = 5;
  Draw();
  EXPECT_EQ(+Fields().active_field, 3);

  // A sub-page the keys saved before leaving the page comes back, held to the plan.
  Cdu().fpl_saved_sub_page = 1;
  Draw();
  EXPECT_EQ(+Events().sub_page, 1);
  EXPECT_EQ(Cdu().fpl_saved_sub_page, 0);
  Cdu().fpl_saved_sub_page = 9;
  Draw();
  EXPECT_EQ(+Events().sub_page, 2) << "held to the plan's sub-pages";
}

// The menu needs a plan line to be selected and not being typed into. It takes over the columns of
// the altitudes, so their fields 6 to 10 are withdrawn along with the text and come back when
// editing starts.
TEST_F(CduFplPageBuilderTest, ASelectedLineShowsTheSideMenuInPlaceOfTheAltitudeFields) {
  Fill(3);
  Events().sub_page = 1;
  Fields().active_field = 2;
  Fields().editing = 0;
  Fields().entry_id = 1;
  Cdu().fpl_selected_entry = 1;
  Plan().entries[1].fly_over = 1;
  Draw();

  EXPECT_EQ(Cdu().fpl_side_menu_shown, 1);
  EXPECT_EQ(Text(2, 17, 7), "   DELw");
  EXPECT_EQ(Attr(20, 2) & kBlink, 0);
  EXPECT_EQ(Text(4, 17, 7), "  INFOw");
  EXPECT_EQ(Text(7, 17, 7), "  CNCL ");
  EXPECT_EQ(Text(8, 17, 7), " OVFLYw");
  EXPECT_EQ(Text(6, 17, 7), std::string(7, ' ')) << "the altitudes make way";
  EXPECT_EQ(Text(1, 18, 6), "ALT/FL");
  // Guards the read of the first line item, the upright stroke at column 17 that parts the menu
  // from the list.
  ASSERT_EQ(Unit().interfce.line_count, 1);
  const FMCCduLineItem line = Unit().interfce.lines[0];
  EXPECT_EQ(line.x1, 17);
  EXPECT_EQ(line.y1, 2);
  EXPECT_EQ(line.x2, 17);
  EXPECT_EQ(line.y2, 10);
  for (int f = 6; f <= 10; ++f) EXPECT_EQ(Field(f).kind, cdu_field::kNone) << f;

  // Armed, DEL blinks and the menu stays whatever is selected.
  Fields().fpl_delete_armed = 1;
  // With no field active the menu would normally go; the armed deletion alone keeps it up.
  Fields().active_field = 0;
  Draw();
  EXPECT_EQ(Cdu().fpl_side_menu_shown, 1);
  EXPECT_NE(Attr(20, 2) & kBlink, 0);
  EXPECT_EQ(Attr(19, 4) & kBlink, 0);

  // Typing into the line, the altitudes come back.
  Fields().fpl_delete_armed = 0;
  Fields().active_field = 2;
  Fields().editing = 1;
  Draw();
  EXPECT_EQ(Cdu().fpl_side_menu_shown, 0);
  EXPECT_EQ(Text(2, 18, 6), "------");
  EXPECT_EQ(+Field(6).field_id, 11500);

  // The free line selected is no plan line.
  Fields().editing = 0;
  // Index 3 equals the count, so it names the free line, which has no entry to delete or show.
  Fields().entry_id = 3;
  Fields().active_field = 4;
  Draw();
  EXPECT_EQ(Cdu().fpl_side_menu_shown, 0);
}

// The draw itself selects field 1, the free line with index 0. The prompt also depends on the
// field last used being that one and on nothing being typed.
TEST_F(CduFplPageBuilderTest, AnEmptyPlanSelectsItsFreeLineAndOffersToCopyAPilotRoute) {
  Plan().count = 0;
  Fields().active_field = 0;
  Fields().entry_id = 0;
  Draw();
  EXPECT_EQ(Text(0, 13, 5), " 1/ 1");
  EXPECT_EQ(Text(2, 0, 2), " 1");
  EXPECT_EQ(+Fields().active_field, 1);
  EXPECT_EQ(+Field(1).field_id, 0);
  EXPECT_EQ(Field(1).length, 10);
  EXPECT_EQ(Text(5, 16, 4), "COPY");
  EXPECT_EQ(Attr(16, 5), kWhite | kSmall);
  EXPECT_EQ(Text(6, 16, 8), "PLT RTEw");
  EXPECT_EQ(Attr(16, 6), kWhite | kLarge);
  EXPECT_EQ(Cdu().fpl_copy_route_shown, 1);

  // While typing, or with another field last selected, there is no prompt.
  Fields().editing = 1;
  Draw();
  EXPECT_EQ(Cdu().fpl_copy_route_shown, 0);
  EXPECT_EQ(Text(5, 16, 4), "    ");
  Fields().editing = 0;
  // An id from the summary page, where 1013 belongs to the speed entered by hand.
  Fields().entry_id = 1013;
  Draw();
  EXPECT_EQ(Cdu().fpl_copy_route_shown, 0);
}

// The pilot types an ident on the free line the page declared; ACCEPT hands
// the pick back and the page shows the new entry.
TEST_F(CduFplPageBuilderTest, AnIdentTypedOnTheDeclaredFreeLineIsInsertedAndShown) {
  Fill(2, false);
  // The plan was changed behind the page's back, so a redraw is asked for; the passes then notice
  // the new count and declare the free line.
  Unit().interfce.redraw = 1;
  RunPasses(2);
  ASSERT_EQ(+Fields().active_field, 3) << "the new count selects the free line";
  ASSERT_EQ(+Field(3).field_id, 2);

  // Offsets 1, 4 and 4 from the letter A spell BEE.
  for (uint8_t key : {uint8_t(kLetterA + 1), uint8_t(kLetterA + 4), uint8_t(kLetterA + 4)}) Tap(key);
  Write(kEnter);
  // After this single pass the call of the ACCEPT page is still a request, which leaves room to
  // put the search result in place first.
  RunPasses(1);
  ASSERT_EQ(+Events().page_call_request, kPageAccept);
  EXPECT_STREQ(nav_->searchIdent[0], "BEE");
  // Index 2 equals the count, so the pick will be added at the end.
  EXPECT_EQ(Cdu().fpl_insert_index, 2);

  // There is no database here: the search is given its one result before
  // ACCEPT is drawn.
  NavSearchResult bee{};
  std::snprintf(bee.ident, sizeof bee.ident, "BEE");
  bee.kind = 2;
  bee.rowId = 41;
  bee.magVar = 0.01;
  nav_->searchResults[0][0] = bee;
  nav_->searchCount[0] = 1;
  RunPasses(3);
  ASSERT_EQ(+Events().page_id, kPageAccept);
  EXPECT_EQ(Text(0, 14, 5), " 1/ 1");
  EXPECT_EQ(Text(10, 0, 7), "qACCEPT");
  // The fifth left key is beside ACCEPT in row 10. The passes after it return to the FPL page and
  // draw the longer plan.
  Tap(kL5);
  RunPasses(2);

  ASSERT_EQ(+Events().page_id, kPageFpl);
  ASSERT_EQ(+Plan().count, 3);
  EXPECT_STREQ(Plan().entries[2].fix.ident, "BEE");
  EXPECT_EQ(Text(6, 0, 6), " 3 BEE");
  EXPECT_EQ(Text(8, 0, 2), " 4") << "the free line moved down";
  EXPECT_EQ(+Field(4).field_id, 3);
  // Inserting raised the count from 2 to 3, so the cursor moved to the new free line without a
  // key.
  EXPECT_EQ(+Fields().active_field, 4);
}

// FPL SUMMARY from ORIG to DEST over 500 nm, on the ground.
class CduFplSummaryPageTest : public CduFplPageBuilderTest {
 protected:
  // The distances belong to the legs leading to each entry, so 200 and 300 add up to 500. Three
  // entries fit on one sub-page, which makes sub-page 2 the summary, and that only while on the
  // ground.
  CduFplSummaryPageTest() {
    SetOnGround(true);
    Plan().count = 0;
    Plan().entries[0] = Entry("ORIG", 1, 3);
    Plan().entries[1] = Entry("MID", 2);
    Plan().entries[1].predictedDistance = 200.0f;
    Plan().entries[2] = Entry("DEST", 3, 3);
    Plan().entries[2].predictedDistance = 300.0f;
    Plan().count = 3;
    Cdu().fpl_last_count = 3;
    Events().sub_page = 2;
  }
};

// 500 nm at 250 knots take two hours; at 1000 an hour they burn 2000, and with the reserves of
// 1500 the minimum is 3500. The departure at 12:00 gives an arrival at 14:00, and the offset of
// minus 5 a local departure time of 07:00.
TEST_F(CduFplSummaryPageTest, TimeEnRouteMinimumFuelAndTheLocalTimes) {
  Cdu().manual_tas = 250;
  Cdu().manual_fuel_flow = 1000;
  Cdu().reserves = 1500;
  Cdu().etd_time = kMidnight + 12 * 3600;
  // Tells which time was entered last: 1 makes the departure time the fixed one, 2 the arrival
  // time. The other is computed from it.
  Cdu().summary_reference = 1;
  Cdu().etd_offset = 5;
  // The sign is kept apart from the offset's size.
  Cdu().etd_offset_negative = 1;
  Draw(true);

  EXPECT_DOUBLE_EQ(Cdu().route_distance, 500.0);
  EXPECT_EQ(Text(2, 1, 4), "ORIG");
  EXPECT_EQ(Text(2, 19, 4), "DEST");
  EXPECT_EQ(Text(2, 10, 5), "500NM");
  EXPECT_EQ(Text(4, 9, 5), "02+00");
  EXPECT_EQ(Text(10, 18, 6), "  3500");
  EXPECT_EQ(Cdu().summary_min_fuel, 3500);
  EXPECT_EQ(Text(4, 1, 5), "12:00");
  EXPECT_EQ(Text(5, 1, 3), "- 5");
  EXPECT_EQ(Text(6, 1, 5), "07:00");
  EXPECT_EQ(Cdu().eta_time, kMidnight + 14 * 3600) << "the ETA follows from the ETD";
  EXPECT_EQ(Text(4, 18, 5), "14:00");
  EXPECT_EQ(Text(5, 15, 4), " +--") << "no arrival offset entered";
  EXPECT_EQ(Text(8, 0, 6), "   250");
  EXPECT_EQ(Text(10, 0, 6), "  1000");
  EXPECT_EQ(Text(8, 18, 6), "  1500");

  struct Expected {
    int index, kind, column, row, length, id;
  };
  // Ids from 1010 belong to the left side and from 2010 to the right. Field 8 is not declared
  // while no arrival offset has been entered.
  const Expected fields[] = {
      {2, cdu_field::kTime, 1, 4, 5, 1010},   {11, cdu_field::kWhole, 2, 5, 2, 1011},
      {3, cdu_field::kTime, 1, 6, 5, 1012},   {4, cdu_field::kWhole, 0, 8, 6, 1013},
      {5, cdu_field::kWhole, 0, 10, 6, 1014}, {7, cdu_field::kTime, 18, 4, 5, 2010},
      {12, cdu_field::kWhole, 17, 5, 2, 2011}, {9, cdu_field::kWhole, 18, 8, 6, 2014},
      {8, cdu_field::kNone, 0, 0, 0, 0},
  };
  for (const Expected& f : fields) {
    SCOPED_TRACE(f.index);
    EXPECT_EQ(Field(f.index).kind, f.kind);
    if (f.kind == cdu_field::kNone) continue;
    EXPECT_EQ(Field(f.index).column, f.column);
    EXPECT_EQ(Field(f.index).row, f.row);
    EXPECT_EQ(Field(f.index).length, f.length);
    EXPECT_EQ(+Field(f.index).field_id, f.id);
  }

  // With the ETA entered last, the ETD follows from it.
  Cdu().summary_reference = 2;
  // Two hours before 18:00 gives the 16:00 expected below, replacing the earlier departure time.
  Cdu().eta_time = kMidnight + 18 * 3600;
  Draw();
  EXPECT_EQ(Cdu().etd_time, kMidnight + 16 * 3600);
  EXPECT_EQ(Text(4, 1, 5), "16:00");
}

// A speed alone is not enough: without a fuel flow even the time en route stays blank, though
// distance and speed would give it.
TEST_F(CduFplSummaryPageTest, WithoutFuelFlowOrRouteNothingIsComputed) {
  Cdu().manual_tas = 250;
  Unit().fuel.total_reserves = 2205;
  Draw(true);
  EXPECT_EQ(Cdu().reserves, 2205) << "the fuel record's reserves stand in";
  EXPECT_EQ(Text(4, 9, 5), "--+--");
  EXPECT_EQ(Text(10, 18, 6), "------");
  EXPECT_EQ(Text(4, 1, 5), "--:--");

  // No arrival airport: no distance, no times to enter but the manual values.
  Plan().entries[2].fix.kind = 1;
  Cdu().manual_fuel_flow = 1000;
  Draw();
  EXPECT_EQ(Cdu().route_distance, 0.0);
  EXPECT_EQ(Text(2, 19, 4), "----");
  EXPECT_EQ(Text(2, 10, 3), "---");
  EXPECT_EQ(Text(4, 9, 5), "--+--");
  EXPECT_EQ(Text(5, 1, 3), "+--");
  for (int f : {2, 3, 7, 8, 11, 12}) EXPECT_EQ(Field(f).kind, cdu_field::kNone) << f;
  for (int f : {4, 5, 9}) EXPECT_EQ(Field(f).kind, cdu_field::kWhole) << f;

  // A fuel record without reserves gives none.
  Cdu().reserves = 0;
  Unit().fuel.total_reserves = -1;
  Draw();
  EXPECT_EQ(Cdu().reserves, 0);
}

}  // namespace
