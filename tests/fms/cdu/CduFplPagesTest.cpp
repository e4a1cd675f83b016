/*
 * Exercises the flight-plan page, the ACCEPT list it opens and the summary sub-page, and checks
 * the plan and unit state left behind. A few tests tap keys and run whole passes; most put a key
 * edge or a finished entry into the event and cursor blocks and call one handler directly, so the
 * effect of a single pass can be read. Insertion spans two passes that share state: a typed ident
 * starts a search, stores the insert index and sets the pick to -1, and a later pass with a valid
 * pick puts that result into the plan. Deletion also spans passes, armed by one press and carried
 * out by a later one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "blocks/PSEUSystemData.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduFormat.h"
#include "fms/cdu/CduPageStack.h"
#include "fms/cdu/FlightPlanEntries.h"
#include "framework/Random.h"
#include "tests/fms/cdu/CduTestBed.h"

namespace {

using namespace cdu_key;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr uint16_t kPageAccept = 3;
constexpr uint16_t kPageFpl = 6;

// Builds a search result at 11 degrees east with its position in radians. The row id is what tells
// two results with the same ident apart, so tests that pick from a list check it rather than the
// ident alone.
NavSearchResult Facility(const char* ident, uint8_t kind = 1, int32_t row = 7, double lat_deg = 48.0) {
  NavSearchResult r{};
  std::snprintf(r.ident, sizeof r.ident, "%.9s", ident);
  r.lat = lat_deg * kDegToRad;
  r.lon = 11.0 * kDegToRad;
  r.kind = kind;
  r.rowId = row;
  r.magVar = 0.05;
  return r;
}

// Unit 0 on the FPL page, in flight unless a test puts it on the ground. The
// FPL display is not there to declare the fields, so the tests declare them
// as it would: the ident field of line k (1..5) with the entry index as id,
// the altitude field beside it with 11500 + index.
class CduFplPageTest : public CduTestBed {
 protected:
  // Leaves the FPL page open on an empty plan. Tests that call a handler directly rely on this
  // page and cursor state as their starting point.
  CduFplPageTest() {
    system_->SetRandom(random_);
    Operate();
    Tap(kFpl);
  }
  tFMS_flight_plan& Plan() { return Unit().mainFlightPlan; }
  FMCCoursorsType& Fields() { return Unit().coursors; }
  // Builds entries through the system's own calls rather than by writing the array. Inserting at
  // index i appends only while the plan holds exactly i entries, so a test that fills a second
  // time first sets the count to 0.
  void Fill(int n) {
    for (int i = 0; i < n; ++i) {
      char ident[8];
      // The modulo keeps the number to three digits, so the W, the digits and the terminator fit
      // in the eight bytes.
      std::snprintf(ident, sizeof ident, "W%d", i % 1000);
      NavSearchResult r = Facility(ident, 1, 100 + i);
      tFMS_waypoint w;
      system_->MakeFixLegEntry(r, w);
      system_->InsertPlanEntry(Plan(), i, w);
    }
  }
  void DeclareLine(int line, int entry) {
    SetLineSelectField(Fields(), static_cast<uint8_t>(line), cdu_field::kText, 3, static_cast<uint8_t>(2 * line), 13,
                       static_cast<uint16_t>(entry), -1);
  }
  // The search the page started found these facilities.
  void Found(std::initializer_list<NavSearchResult> results) {
    // Replaces the whole list: the count restarts at 0 and then serves as the write index. It is
    // not checked against the size of the array, so callers pass only a few results.
    nav_->searchCount[0] = 0;
    for (const NavSearchResult& r : results) nav_->searchResults[0][nav_->searchCount[0]++] = r;
  }
  // The editor's result of one pass, handed to the page's handler.
  void Complete(int field_id, double value, const char* text = "") {
    // The status, the field id, the value and the text must all be in place before Edit runs,
    // because the handler reads them in that one call. Edit then resets the status, so the same
    // entry is not taken twice.
    Events().entry_status = cdu_entry::kCompleted;
    Fields().entry_id = static_cast<uint16_t>(field_id);
    Fields().entry_value = value;
    std::snprintf(Fields().edit_text, sizeof Fields().edit_text, "%.21s", text);
    Edit();
  }
  // Runs one pass of the page handler and then clears the key edge and entry status, so the next
  // call starts without input. The field id, value and text stay as they were; the delete and info
  // tests use this by setting only entry_id before a key.
  void Edit(uint8_t key = 0) {
    Events().key_edge = key;
    system_->EditFlightPlanPage(Unit(), Plan());
    Events().entry_status = cdu_entry::kNothing;
    Events().key_edge = 0;
  }
  void SetOnGround(bool on) { GetPSEUSystemData(&registry_)->outputs.WOW = on ? 1 : 0; }

  // The fixed seed repeats the same sequence on each run.
  Random15 random_{99};
};

TEST_F(CduFplPageTest, AnIdentTypedOnTheFreeLineAndAcceptedIsAppended) {
  // The unary plus turns the field into a temporary of its promoted type, so gtest binds its
  // reference to that copy and not to the member, and small integers print as numbers.
  ASSERT_EQ(+Events().page_id, kPageFpl);
  // The empty plan's page has selected its free line.
  ASSERT_EQ(+Fields().active_field, 1);
  // kLetterA + 1 is B and kLetterA + 4 is E, so the three taps spell BEE.
  for (uint8_t key : {uint8_t(kLetterA + 1), uint8_t(kLetterA + 4), uint8_t(kLetterA + 4)}) Tap(key);
  // ENTER is written and followed by a single pass so that the test can look at the page call
  // while it is still a request, before ACCEPT is drawn.
  Write(kEnter);
  RunPasses(1);

  // The search (no database here: nothing found) asks for ACCEPT; the test
  // gives it results before it is drawn, since without any it returns at once.
  ASSERT_EQ(+Events().page_call_request, kPageAccept);
  EXPECT_EQ(Cdu().list_pick, -1);
  EXPECT_EQ(Cdu().fpl_insert_index, 0);
  EXPECT_STREQ(nav_->searchIdent[0], "BEE");
  // Both results carry the same ident, so only the row ids 41 and 42 show which of them was
  // inserted. ACCEPT on its first sub-page must take the first, row 41.
  Found({Facility("BEE", 2, 41), Facility("BEE", 1, 42)});
  RunPasses(3);
  ASSERT_EQ(+Events().page_id, kPageAccept);
  Tap(kL5);

  ASSERT_EQ(+Events().page_id, kPageFpl);
  ASSERT_EQ(+Plan().count, 1);
  EXPECT_STREQ(Plan().entries[0].fix.ident, "BEE");
  EXPECT_EQ(+Plan().entries[0].fix.rowId, 41);
  EXPECT_STREQ(Plan().entries[0].leg_code, "TF");
  EXPECT_EQ(Cdu().list_pick, -1) << "the pick is taken once";
  EXPECT_EQ(+Fields().active_field, 2) << "the next line is selected";
  EXPECT_EQ(Cdu().fpl_last_count, 1);
}

TEST_F(CduFplPageTest, InsertingOnTheFifthLineGoesOnToTheNextSubPage) {
  Fill(4);
  Complete(4, 0.0, "XYZ");
  EXPECT_EQ(+Events().page_call_request, kPageAccept);
  EXPECT_EQ(Cdu().fpl_saved_sub_page, 1);

  Found({Facility("XYZ")});
  // Setting the pick by hand does what ACCEPT would do on its way back. The insert index is still
  // the one the typed ident left, so this pass knows where the facility goes.
  Cdu().list_pick = 0;
  Edit();
  ASSERT_EQ(+Plan().count, 5);
  EXPECT_STREQ(Plan().entries[4].fix.ident, "XYZ");
  EXPECT_EQ(+Events().sub_page, 2);
  EXPECT_EQ(Cdu().fpl_saved_sub_page, 2);
  EXPECT_EQ(+Fields().active_field, 1);
}

// A result of kind 13 is not inserted as a facility: picking it puts a *GAP* marker into the plan
// at the insert index, here 1, and the old entry 1 moves to index 2.
TEST_F(CduFplPageTest, TheRouteGapChoiceInsertsAGapMarker) {
  Fill(2);
  // Flying to the first entry: the gap put after it is what comes next.
  Unit().nav.active_to = Plan().entries[0];
  // This id names the entry flown to after the active one. It points at the old entry 1 before the
  // edit and must name the marker afterwards, or the sequence would run straight past the gap.
  Unit().nav.direct_to_entry_id = Plan().entries[1].id;
  Complete(1, 0.0, "GAP");
  Found({Facility("", 13, 0)});
  Cdu().list_pick = 0;
  Edit();
  ASSERT_EQ(+Plan().count, 3);
  EXPECT_STREQ(Plan().entries[1].fix.ident, "*GAP*");
  EXPECT_EQ(Plan().entries[1].leg_category, 1);
  EXPECT_EQ(Plan().entries[1].entry_kind, 4);
  EXPECT_EQ(+Unit().nav.direct_to_entry_id, Plan().entries[1].id);
}

// With one result only pick 0 is valid, so 1 tests the first index past the end and 300 one far
// beyond it. The pick returns to -1 although nothing was inserted, so a refused pick is not tried
// again on the next pass.
TEST_F(CduFplPageTest, APickOutsideTheResultsInsertsNothing) {
  Fill(2);
  // The insert index is a valid one, which leaves the pick as the only reason for refusing the
  // insertion.
  Cdu().fpl_insert_index = 1;
  Found({Facility("ONE")});
  for (int pick : {1, 300}) {
    Cdu().list_pick = pick;
    Edit();
    EXPECT_EQ(+Plan().count, 2) << pick;
    EXPECT_EQ(Cdu().list_pick, -1);
  }
  // Pick 400 is below this count, so comparing the pick with the count alone would accept it. The
  // plan staying at two entries shows that the pick is bounded by more than the count.
  nav_->searchCount[0] = 60000;  // a list count no search gives
  Cdu().list_pick = 400;
  Edit();
  EXPECT_EQ(+Plan().count, 2);
}

// In an ident field 99 is a command to clear the plan and not a line number. Besides the entries
// it resets FMCToChunk to -1 and marks the plan as changed.
TEST_F(CduFplPageTest, TypingNinetyNineEmptiesThePlan) {
  Fill(6);
  Unit().nav.FMCToChunk = 2;
  Complete(2, 99.0, "99");
  EXPECT_EQ(+Plan().count, 0);
  EXPECT_EQ(+Unit().nav.FMCToChunk, -1);
  EXPECT_EQ(Plan().changed, 1);
}

// A number n typed on the line with index id removes the entries from id up to n - 2, so that
// entry n - 1 lands at id. For id 2 and 6 typed, indexes 2, 3 and 4 go: nine entries become six
// and the old index 5 is now at 2. Numbers past the end remove entries only as far as the plan
// reaches.
TEST_F(CduFplPageTest, TheNumberOfALaterLinePullsThatEntryUp) {
  struct Case {
    int id;
    double value;
    int count_after;
    // A value of -1 means that no entry is left at that index, so the id comparison is skipped.
    int entry_at_id;  // index before the edit of the entry now at id
    const char* note;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {2, 6.0, 6, 5, "line 3, typed 6: entries 3, 4 and 5 go"},
      {2, 3.0, 9, 2, "its own number changes nothing"},
      {0, 9.0, 1, 8, "line 1, typed 9"},
      {2, 1e300, 2, -1, "a huge number removes what follows, no more"},
      {2, inf, 2, -1, "so does an endless one"},
      {8, 12.0, 8, -1, "past the end only the last one goes"},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh plan of nine, and the ids are read after the refill because
    // they identify the entries once the edit has moved them.
    Plan().count = 0;
    Fill(9);
    int32_t ids[9];
    for (int i = 0; i < 9; ++i) ids[i] = Plan().entries[i].id;
    // Cleared after the refill, so that a 1 found below can only come from the edit.
    Plan().changed = 0;
    Complete(c.id, c.value);
    EXPECT_EQ(+Plan().count, c.count_after) << c.note;
    if (c.entry_at_id >= 0) {
      EXPECT_EQ(+Plan().entries[c.id].id, ids[c.entry_at_id]) << c.note;
    }
    // A line's own number, id + 1, removes nothing, so the changed flag is checked only for larger
    // numbers.
    if (c.value > c.id + 1) {
      EXPECT_EQ(Plan().changed, 1) << c.note;
    }
  }
}

// Altitude fields have the ids 11500 plus the entry index, so 11501 is the field beside entry 1.
// The typed number alone decides the unit: up to 250 it is multiplied by 100 and flagged as a
// level, above that it is taken as feet.
TEST_F(CduFplPageTest, AnAltitudeTypedBesideALineBecomesItsConstraint) {
  struct Case {
    double value;
    uint8_t kind_before;
    int16_t altitude;
    uint8_t level;
    uint8_t kind;
    const char* note;
  };
  // Kind 6 is given to an entry that had no constraint, while an existing kind such as 1 is kept.
  // 40000 is above 32767, the most the 16-bit altitude holds, so that row expects the old 2500,
  // level flag and kind unchanged.
  const Case cases[] = {
      {120, 0, 12000, 1, 6, "up to 250 a flight level"},
      {250, 0, 25000, 1, 6, "the highest flight level"},
      {3000, 0, 3000, 0, 6, "above it feet"},
      {5000, 1, 5000, 0, 1, "a constraint of the database keeps its kind"},
      {0, 1, 0, 0, 0, "0 removes the constraint"},
      {40000, 3, 2500, 1, 3, "a value the constraint cannot hold is refused"},
      {99, 0, 9900, 1, 6, "99 beside a line is a flight level, it clears nothing"},
  };
  Fill(3);
  for (const Case& c : cases) {
    tFMS_waypoint& w = Plan().entries[1];
    // Put back before each case, so a refused entry shows up as these same values and no case
    // depends on the one before it.
    w.altitude = 2500;
    w.altitude_is_level = 1;
    w.altitude_kind = c.kind_before;
    Complete(11501, c.value);
    EXPECT_EQ(+w.altitude, +c.altitude) << c.note;
    EXPECT_EQ(w.altitude_is_level, c.level) << c.note;
    EXPECT_EQ(w.altitude_kind, c.kind) << c.note;
    EXPECT_EQ(+Plan().count, 3) << c.note;
  }

  // An id past the plan means its last entry.
  Complete(11500 + 60, 90);
  EXPECT_EQ(+Plan().entries[2].altitude, 9000);
  // With the side menu shown the R keys are prompts, not altitude fields.
  Cdu().fpl_side_menu_shown = 1;
  // If the entry were still read as an altitude, entry 0 would now hold 8000.
  Complete(11500, 80);
  EXPECT_EQ(+Plan().entries[0].altitude, 0);
}

// The selected index is (sub-page - 1) * 5 + line - 1, here (2 - 1) * 5 + 3 - 1 = 7. The reference
// fix then comes from the entry before it, index 6, and the selected entry itself gets
// noLinkAccepted set.
TEST_F(CduFplPageTest, SelectingALineTakesTheEntryBeforeItAsTheReferenceFix) {
  Fill(9);
  // With fix kind 0 the entry has no usable fix, so its navaid has to stand in as the reference.
  Plan().entries[6].fix.kind = 0;
  Plan().entries[6].navaid = Facility("NAV", 2, 55);
  Events().sub_page = 2;
  Fields().active_field = 3;  // line 3 of sub-page 2: entry 8 (index 7)
  Events().entry_status = cdu_entry::kSelected;
  Edit();
  EXPECT_EQ(Cdu().fpl_selected_entry, 7);
  EXPECT_EQ(Cdu().fpl_insert_index, 7);
  EXPECT_STREQ(Cdu().reference_fix.ident, "NAV");
  EXPECT_EQ(Plan().entries[7].noLinkAccepted, 1);

  // Line 1 of sub-page 1 has no entry before it.
  Cdu().reference_fix = NavSearchResult{};
  Events().sub_page = 1;
  Fields().active_field = 1;
  Events().entry_status = cdu_entry::kSelected;
  Edit();
  EXPECT_EQ(Cdu().fpl_insert_index, 0);
  EXPECT_EQ(Cdu().reference_fix.kind, 0);

  // A sub-page far past the plan (a saved record) marks nothing outside it.
  Events().sub_page = 60000;
  Fields().active_field = 5;
  Events().entry_status = cdu_entry::kSelected;
  const tFMS_flight_plan before = Plan();
  Edit();
  EXPECT_EQ(0, std::memcmp(&before, &Plan(), sizeof before));

  // Field 6 is not one of the five plan lines, so selecting it leaves no entry selected.
  Fields().active_field = 6;
  Events().entry_status = cdu_entry::kSelected;
  Edit();
  EXPECT_EQ(Cdu().fpl_selected_entry, -1);
}

TEST_F(CduFplPageTest, DeleteTakesTwoPressesAtLeastFivePassesApart) {
  Fill(4);
  // This is the entry behind the one to be deleted. Finding its id at index 2 afterwards proves
  // that index 2 was removed.
  const int32_t third = Plan().entries[3].id;
  Cdu().fpl_side_menu_shown = 1;
  Fields().entry_id = 2;
  Edit(kR1);
  EXPECT_EQ(Fields().fpl_delete_armed, 1);
  EXPECT_EQ(Cdu().fpl_delete_countdown, 5);
  EXPECT_EQ(Cdu().fpl_delete_index, 2);

  Fields().entry_id = 0;  // another line selected meanwhile disarms nothing
  // Each pass lowers the countdown by one whether or not R1 is pressed. The four presses here
  // bring it from 5 to 1 and delete nothing; the press after the loop finds it run out and
  // deletes.
  for (int pass = 0; pass < 4; ++pass) {
    Edit(kR1);
    EXPECT_EQ(+Plan().count, 4) << "too early on pass " << pass;
  }
  EXPECT_EQ(Fields().fpl_delete_armed, 1);
  Edit(kR1);  // the countdown has run out on this pass
  ASSERT_EQ(+Plan().count, 3);
  EXPECT_EQ(+Plan().entries[2].id, third) << "the armed entry went, not the selected one";
  EXPECT_EQ(Fields().fpl_delete_armed, 0);
  EXPECT_EQ(Cdu().fpl_last_count, 3);

  // Without the side menu R1 is no prompt.
  Cdu().fpl_side_menu_shown = 0;
  Edit(kR1);
  EXPECT_EQ(Fields().fpl_delete_armed, 0);
}

// The TO waypoint deleted in flight is no longer flown: direct from the
// present position to the entry after it, or, with nothing to fly after it,
// the delete refused with a message and the leg kept.
TEST_F(CduFplPageTest, DeletingTheToWaypointGoesDirectToTheNextOrIsRefused) {
  struct Row {
    int to;          // the TO waypoint's index in a plan of four
    bool gap_after;  // a discontinuity follows it
    bool deleted;
    const char* what;
  };
  const Row rows[] = {
      {1, false, true, "direct to the entry after it"},
      {3, false, false, "the plan's last entry: refused"},
      {1, true, false, "a discontinuity after it: refused"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Plan().count = 0;
    Fill(4);
    if (r.gap_after) std::strcpy(Plan().entries[r.to + 1].leg_code, "GP");
    FMCNavType& nav = Unit().nav;
    // Sets up a flown leg inside the plan: from the entry before the TO waypoint, to it, and on to
    // the entry after it, with -1 where the plan ends.
    nav.active_from = Plan().entries[r.to - 1];
    nav.active_to = Plan().entries[r.to];
    nav.direct_to_entry_id = r.to + 1 < 4 ? Plan().entries[r.to + 1].id : -1;
    // The ids are saved before the delete because the entries behind the deleted one move down an
    // index.
    const int32_t to_id = nav.active_to.id;
    const int32_t after_id = r.to + 1 < 4 ? Plan().entries[r.to + 1].id : -1;
    const int32_t last_id = Plan().entries[3].id;
    // Emptied for each row, so that a count of one means the message was raised by this delete.
    Cdu().messages = {};

    Cdu().fpl_side_menu_shown = 1;
    Fields().entry_id = static_cast<uint16_t>(r.to);
    Edit(kR1);
    // Five passes without a key let the countdown run out, so the second R1 press counts as the
    // confirmation.
    for (int pass = 0; pass < 5; ++pass) Edit();
    Edit(kR1);

    EXPECT_EQ(Fields().fpl_delete_armed, 0);
    const bool refused = Cdu().messages.Count() == 1 && std::strcmp(Cdu().messages.entries[0], "INVALID DELETE") == 0;
    if (r.deleted) {
      EXPECT_EQ(+Plan().count, 3);
      EXPECT_FALSE(refused);
      // In the row that deletes, W1 goes and W2 becomes the TO waypoint, flown as a DF leg from
      // the present position. The entry after W2 is the last of the plan, so its id must now be
      // the next one to fly to.
      EXPECT_EQ(+nav.active_to.id, after_id);
      EXPECT_STREQ(nav.active_to.fix.ident, "W2");
      EXPECT_STREQ(nav.active_to.leg_code, "DF");
      EXPECT_STREQ(nav.active_from.fix.ident, "(PPOS)");
      EXPECT_EQ(+nav.direct_to_entry_id, last_id);
    } else {
      EXPECT_EQ(+Plan().count, 4);
      EXPECT_TRUE(refused);
      EXPECT_EQ(+nav.active_to.id, to_id);
    }
  }
}

// R2 replaces the search list with a single result, the navaid of the entry if it has one and
// otherwise its fix, and asks for page 4. With neither, or with no entry on the line, the page is
// not requested.
TEST_F(CduFplPageTest, InfoShowsTheSelectedEntrysNavaidOrFix) {
  Fill(3);
  Plan().entries[1].navaid = Facility("NAV", 2, 88);
  Plan().entries[2].fix.kind = 0;
  Cdu().fpl_side_menu_shown = 1;
  Cdu().facility_summary.table = 2;
  Found({Facility("A"), Facility("B")});

  Fields().entry_id = 1;
  Edit(kR2);
  EXPECT_EQ(nav_->searchCount[0], 1);
  EXPECT_EQ(+nav_->searchResults[0][0].rowId, 88);
  EXPECT_EQ(nav_->searchResults[0][0].kind, 2);
  EXPECT_EQ(+Events().page_call_request, 4);
  EXPECT_EQ(Cdu().facility_summary.table, 0) << "the information page fetches afresh";

  // The handler is called without a full pass, so nothing takes up the page request; it is cleared
  // by hand to make the next one visible.
  Events().page_call_request = 0;
  Fields().entry_id = 0;
  Edit(kR2);
  EXPECT_EQ(+nav_->searchResults[0][0].rowId, 100) << "without a navaid the fix";

  Events().page_call_request = 0;
  Fields().entry_id = 2;  // neither fix nor navaid
  Edit(kR2);
  EXPECT_EQ(+Events().page_call_request, 0);

  // Index 3 equals the entry count. The two-entry list set up next must survive, which shows that
  // the check comes before the list is overwritten.
  Fields().entry_id = 3;  // the free line: no entry
  Found({Facility("A")});
  Edit(kR2);
  EXPECT_STREQ(nav_->searchResults[0][0].ident, "A");
  EXPECT_EQ(+Events().page_call_request, 0);
}

TEST_F(CduFplPageTest, OverflyTogglesEnRouteEntriesOnly) {
  Fill(2);
  // Entry 0 keeps the kind it was built with and toggles on each press; kind 2 makes R4 leave
  // entry 1 alone.
  Plan().entries[1].entry_kind = 2;
  Cdu().fpl_side_menu_shown = 1;
  Fields().entry_id = 0;
  Edit(kR4);
  EXPECT_EQ(Plan().entries[0].fly_over, 1);
  Edit(kR4);
  EXPECT_EQ(Plan().entries[0].fly_over, 0);
  Fields().entry_id = 1;
  Edit(kR4);
  EXPECT_EQ(Plan().entries[1].fly_over, 0);
  Fields().entry_id = 9;
  Edit(kR4);  // no entry there: nothing
}

// R3 acts only while the prompt flag is set, and it clears the flag when it asks for page 17.
TEST_F(CduFplPageTest, CopyPilotRouteOpensTheRouteListWhileItIsShown) {
  Cdu().fpl_copy_route_shown = 0;
  Edit(kR3);
  EXPECT_EQ(+Events().page_call_request, 0);
  Cdu().fpl_copy_route_shown = 1;
  Edit(kR3);
  EXPECT_EQ(+Events().page_call_request, 17);
  EXPECT_EQ(Cdu().fpl_copy_route_shown, 0);
}

TEST_F(CduFplPageTest, MenuOpensTheFplMenuAndTheGroundAddsTheSummarySubPage) {
  Events().sub_page = 2;
  Events().sub_page_count = 3;
  Events().key_edge = kMenu;
  // Called directly and not through Edit, so the key edge and entry status stay set until the test
  // changes them.
  system_->HandleFplKeys(Unit());
  EXPECT_EQ(+Events().page_call_request, 13);
  EXPECT_EQ(Cdu().fpl_saved_sub_page, 2);

  // The last sub-page: the summary on the ground, a plan page in flight.
  Events().key_edge = 0;
  Events().sub_page = 3;
  // The same completed entry is offered twice. In flight the last sub-page is a plan page and
  // ignores field 1013; on the ground it is the summary, which stores the value as the manual TAS.
  Events().entry_status = cdu_entry::kCompleted;
  Fields().entry_id = 1013;
  Fields().entry_value = 250;
  system_->HandleFplKeys(Unit());
  EXPECT_EQ(Cdu().manual_tas, 0);
  SetOnGround(true);
  system_->HandleFplKeys(Unit());
  EXPECT_EQ(Cdu().manual_tas, 250);
}

// Each sub-page of ACCEPT shows one result, so sub-page n hands back index n - 1. Only the result
// count is set, since the handler is tested for the index it returns and not for the facility.
TEST_F(CduFplPageTest, AcceptHandsThePickBackOrNone) {
  struct Case {
    int results;
    uint16_t sub_page;
    uint8_t key;
    int32_t pick;
    bool leaves;
    const char* note;
  };
  const Case cases[] = {
      {3, 2, kL5, 1, true, "ACCEPT takes the result of the sub-page"},
      {3, 3, kEnter, 2, true, "so does ENTER"},
      {3, 4, kL5, -1, true, "a sub-page past the results takes none"},
      {0, 1, kL5, -1, true, "no results, no pick"},
      {3, 1, kR5, -1, true, "RETURN takes none"},
      {3, 1, kR1, -1, false, "other keys do nothing"},
  };
  for (const Case& c : cases) {
    nav_->searchCount[0] = static_cast<uint16_t>(c.results);
    Events().page_id = kPageFpl;
    Events().return_depth = 0;
    // Saves FPL as the page to go back to before ACCEPT takes its place. Without this record a
    // leaving key would have no page to return to.
    PushPage(Events());
    Events().page_id = kPageAccept;
    Events().sub_page = c.sub_page;
    Events().key_edge = c.key;
    Cdu().list_pick = -1;
    system_->HandleAcceptKeys(Unit());
    EXPECT_EQ(Cdu().list_pick, c.pick) << c.note;
    EXPECT_EQ(+Events().page_id, c.leaves ? kPageFpl : kPageAccept) << c.note;
  }
}

// FPL SUMMARY on the ground, with a route of 500 nm and the unit's clock at
// 2025-12-16 13:25:30 UTC.
class CduFplSummaryTest : public CduFplPageTest {
 protected:
  CduFplSummaryTest() {
    SetOnGround(true);
    // The unit's clock counts seconds from year 1, so the Unix time is shifted by the seconds
    // between year 1 and 1970.
    Unit().sensorData.gmtSeconds = cdu_format::kYear1To1970_s + kNow;
    // The summary accepts departure and arrival times only with a route distance, so the tests
    // need one above zero.
    Cdu().route_distance = 500.0;
  }
  void Summary(uint8_t key = 0) {
    Events().key_edge = key;
    system_->HandleFplSummaryKeys(Unit());
    Events().entry_status = cdu_entry::kNothing;
    Events().key_edge = 0;
  }
  void CompleteSummary(int field_id, double value) {
    Events().entry_status = cdu_entry::kCompleted;
    Fields().entry_id = static_cast<uint16_t>(field_id);
    Fields().entry_value = value;
    Summary();
  }
  static constexpr int64_t kNow = 1765891530;
  static constexpr int64_t kMidnight = 1765843200;  // 2025-12-16 00:00 UTC
};

// Times are entered as minutes of the day and stored as Unix seconds on the clock's date. 12:00 is
// already past at 13:25 and still lands on the same day, not the next.
TEST_F(CduFplSummaryTest, DepartureTimesInUtcAndLocal) {
  CompleteSummary(1010, 12 * 60);
  EXPECT_EQ(Cdu().etd_time, kMidnight + 12 * 3600);
  EXPECT_EQ(Cdu().summary_reference, 1);
  EXPECT_EQ(+Fields().active_field, 11);

  CompleteSummary(1011, 13);
  EXPECT_EQ(Cdu().etd_offset, 64) << "an offset above 12 hours is refused";
  EXPECT_EQ(+Fields().active_field, 11) << "and the cursor stays";
  CompleteSummary(1011, 5);
  EXPECT_EQ(Cdu().etd_offset, 5);
  EXPECT_EQ(+Fields().active_field, 3);

  // The sign key belongs to the offset field, 11. With a negative offset of 5, 07:00 local becomes
  // 07 + 5 = 12:00 UTC; after the second press the offset is positive and the same entry gives 07
  // - 5 = 02:00 UTC.
  Fields().active_field = 11;
  Summary(kPlusMinus);
  EXPECT_EQ(Cdu().etd_offset_negative, 1);
  // 07:00 local, five hours behind UTC: 12:00 UTC.
  CompleteSummary(1012, 7 * 60);
  EXPECT_EQ(Cdu().etd_time, kMidnight + 12 * 3600);
  Fields().active_field = 11;
  Summary(kPlusMinus);
  CompleteSummary(1012, 7 * 60);
  EXPECT_EQ(Cdu().etd_time, kMidnight + 2 * 3600);

  // Backing out the whole time drops the ETD as reference.
  Fields().active_field = 2;
  std::snprintf(Fields().edit_text, sizeof Fields().edit_text, "12:0 ");
  Summary(kBack);
  EXPECT_EQ(Cdu().summary_reference, 0);
}

TEST_F(CduFplSummaryTest, ArrivalTimeAndTheManualValues) {
  CompleteSummary(2010, 15 * 60 + 30);
  EXPECT_EQ(Cdu().eta_time, kMidnight + 15 * 3600 + 30 * 60);
  EXPECT_EQ(Cdu().summary_reference, 2);
  EXPECT_EQ(+Fields().active_field, 12);
  CompleteSummary(2011, 2);
  EXPECT_EQ(Cdu().eta_offset, 2);
  EXPECT_EQ(+Fields().active_field, 8);
  // 17:00 local with an offset of +2 is 15:00 UTC, which replaces the 15:30 entered in UTC before.
  CompleteSummary(2012, 17 * 60);
  EXPECT_EQ(Cdu().eta_time, kMidnight + 15 * 3600);

  // ENTER without an entry steps through the fields.
  Fields().active_field = 7;
  Summary(kEnter);
  EXPECT_EQ(+Fields().active_field, 12);
  Summary(kEnter);
  EXPECT_EQ(+Fields().active_field, 8);
  Fields().active_field = 2;
  Summary(kEnter);
  EXPECT_EQ(+Fields().active_field, 11);

  CompleteSummary(1013, 250);
  CompleteSummary(1014, 1000);
  CompleteSummary(2014, 1500);
  EXPECT_EQ(Cdu().manual_tas, 250);
  EXPECT_EQ(Cdu().manual_fuel_flow, 1000);
  EXPECT_EQ(Cdu().reserves, 1500);
  // An entry far out of range must be refused before it is converted to the stored type, so the
  // earlier 1500 stays.
  CompleteSummary(2014, 1e12);
  EXPECT_EQ(Cdu().reserves, 1500) << "no field gives such a value";
}

// Without a route distance neither entry sets its time or becomes the summary's reference.
TEST_F(CduFplSummaryTest, TimesWaitForARoute) {
  Cdu().route_distance = 0.0;
  CompleteSummary(1010, 600);
  CompleteSummary(2010, 600);
  EXPECT_EQ(Cdu().etd_time, 0);
  EXPECT_EQ(Cdu().eta_time, 0);
  EXPECT_EQ(Cdu().summary_reference, 0);
}

}  // namespace
