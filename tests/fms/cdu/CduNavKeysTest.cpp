/*
 * Drives the key handling of the NAV and NAV LEG pages on unit 0, either with tapped keys and
 * whole passes or by planting an event and calling the page's handler directly. The handlers turn
 * the key or the completed entry into navigation state: heading select, offset, RNP, approach
 * request and active leg. They also change the layout byte and request pages, and the tests read
 * all this back, in places with the screen text. The NAV LEG fixture builds on the NAV one, adding
 * a plan of five entries before it opens its page.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "fms/cdu/CduEntryEditor.h"
#include "tests/fms/cdu/CduTestBed.h"

namespace {

using namespace cdu_key;
constexpr uint8_t kL2 = 2;
constexpr uint16_t kPageAccept = 3;
constexpr uint16_t kPageNav = 18;
constexpr uint16_t kPageNavLeg = 19;
constexpr uint16_t kPageManeuver = 26;
constexpr uint8_t kKeyL = kLetterA + ('L' - 'A');
constexpr uint8_t kKeyR = kLetterA + ('R' - 'A');
constexpr uint8_t kDegreeSign = 0xB0;

tFMS_waypoint Entry(const char* ident, int32_t id, uint8_t kind = 4) {
  tFMS_waypoint w{};
  w.entry_kind = kind;
  w.id = id;
  std::snprintf(w.leg_code, sizeof w.leg_code, "TF");
  std::snprintf(w.fix.ident, sizeof w.fix.ident, "%s", ident);
  w.fix.kind = 1;
  return w;
}

NavSearchResult Facility(const char* ident) {
  NavSearchResult r{};
  std::snprintf(r.ident, sizeof r.ident, "%s", ident);
  r.lat = 0.8;
  r.lon = 0.2;
  r.kind = 1;
  r.magVar = 0.05;
  return r;
}

// Unit 0 switched on and on the NAV page; keys by whole passes, or the
// editor's result handed to the handlers directly.
class CduNavKeysTest : public CduTestBed {
 protected:
  CduNavKeysTest() {
    Operate();
    Tap(kNav);
  }
  FMCNavType& Nav() { return Unit().nav; }
  FMCCoursorsType& Fields() { return Unit().coursors; }
  tFMS_flight_plan& Plan() { return Unit().mainFlightPlan; }
  uint8_t& HeadingSelectLayout() { return system_->approachHeadingSelect[0]; }
  // Takes digits and capital letters only: another character, such as a decimal point, would turn
  // into an unrelated key code, so an RNP of 1.25 is typed as 125.
  void Type(const char* keys) {
    for (const char* k = keys; *k; ++k) {
      Tap(*k >= '0' && *k <= '9' ? uint8_t(kDigit0 + (*k - '0')) : uint8_t(kLetterA + (*k - 'A')));
    }
  }
  // R1 chooses the heading-select layout; the panel comes with the display's
  // next eighth call, and with it the heading field.
  void OpenHeadingPanel() {
    Tap(kR1);
    RunPasses(8);
  }
  // One pass of the handler with a completed entry of the field, or a key.
  void Complete(uint16_t field_id, double value, const char* text = "") {
    // Leaves the entry result as the editor would, so the handler runs without keys being typed or
    // a pass being made.
    Events().entry_status = cdu_entry::kCompleted;
    Fields().entry_id = field_id;
    Fields().entry_value = value;
    std::snprintf(Fields().edit_text, sizeof Fields().edit_text, "%s", text);
    Handle();
  }
  void Press(uint8_t key) {
    Events().key_edge = key;
    Handle();
  }
  void Handle() {
    if (Events().page_id == kPageNavLeg) {
      system_->HandleNavLegKeys(Unit());
    } else {
      system_->HandleNavKeys(Unit());
    }
    // An event counts for one call; left standing, it would be handled again by the next Handle.
    Events().entry_status = cdu_entry::kNothing;
    Events().key_edge = 0;
  }
  std::string Text(int row, int column, int length) { return Row(row).substr(column, length); }
  void Fill(int n) {
    Plan().count = 0;
    for (int i = 0; i < n; ++i) {
      char ident[16];
      std::snprintf(ident, sizeof ident, "E%d", i + 1);
      // Entry number n, counted from 1 as on the page, gets id 499 + n: number 3 is 502.
      Plan().entries[Plan().count++] = Entry(ident, 500 + i);
    }
  }
};

TEST_F(CduNavKeysTest, R1ThenATypedHeadingEngagesHeadingSelectAndR5CancelsIt) {
  ASSERT_EQ(+Events().page_id, kPageNav);
  OpenHeadingPanel();
  EXPECT_EQ(+HeadingSelectLayout(), 1);
  EXPECT_EQ(+Nav().hdg_sel_mode, 0) << "the layout first; heading select comes with the entry";
  EXPECT_EQ(Text(1, 17, 7), "CMD HDG");
  Tap(kR1);
  ASSERT_EQ(+Fields().active_field, 6);
  Type("270");
  Tap(kEnter);
  EXPECT_EQ(+Nav().commandedHeading, 270);
  EXPECT_EQ(+Nav().hdg_sel_mode, 1);
  EXPECT_EQ(Cdu().heading_entered, 1);
  EXPECT_EQ(Text(2, 20, 4), std::string("270") + char(kDegreeSign)) << "an entered heading shows steadily";
  EXPECT_EQ(Text(4, 16, 7), "HDG SEL");
  EXPECT_EQ(Text(10, 15, 9), "CNCL HDGw");

  Tap(kR5);
  EXPECT_EQ(+Nav().hdg_sel_mode, 0);
  EXPECT_EQ(+HeadingSelectLayout(), 0);
  EXPECT_EQ(Cdu().heading_entered, 0);
  EXPECT_EQ(Text(2, 20, 4), "HDGw") << "the normal layout again";
}

TEST_F(CduNavKeysTest, PlusMinusBeforeTypingMakesTheEntryATurnAndLOrRChooseItsSide) {
  Nav().commandedHeading = 20;
  OpenHeadingPanel();
  Tap(kR1);
  Tap(kPlusMinus);
  EXPECT_EQ(Cdu().heading_relative, 1);
  EXPECT_EQ(+Nav().turn_direction, 1) << "left first";
  Tap(kPlusMinus);
  EXPECT_EQ(+Nav().turn_direction, 2);
  Tap(kKeyL);
  EXPECT_EQ(+Nav().turn_direction, 1);
  Tap(kKeyR);
  EXPECT_EQ(+Nav().turn_direction, 2);
  RunPasses(8);  // the panel comes round to a drawing
  EXPECT_EQ(Text(2, 14, 4), "TURN");
  Type("350");
  Tap(kEnter);
  EXPECT_EQ(+Nav().commandedHeading, 10) << "020 turned 350 right";
  EXPECT_EQ(Cdu().heading_relative, 0);

  // Leaving the field drops a relative entry not yet made.
  Tap(kR1);
  Tap(kPlusMinus);
  ASSERT_EQ(Cdu().heading_relative, 1);
  Tap(kR1);  // deselects
  EXPECT_EQ(Cdu().heading_relative, 0);
}

TEST_F(CduNavKeysTest, HeadingEntriesAreFoldedIntoOneTurn) {
  struct Case {
    double typed;
    uint8_t relative, turn;
    int32_t from, expected;
    const char* note;
  };
  // Turn 1 subtracts and turn 2 adds before the folding. 999 typed as a heading is 999 - 720 =
  // 279; turned left from 0 it is -999 + 1080 = 81; 010 turned left by 350 is -340 + 360 = 20.
  const Case cases[] = {
      {360, 0, 0, 0, 0, "360 is north"},
      {400, 0, 0, 0, 40, "one turn off"},
      {999, 0, 0, 0, 279, "two turns off: one turn would leave 639"},
      {350, 1, 2, 20, 10, "right of 020"},
      {350, 1, 1, 10, 20, "left of 010"},
      {999, 1, 1, 0, 81, "far left of north"},
      {0, 1, 2, 359, 359, "no turn"},
  };
  for (const Case& c : cases) {
    Nav().commandedHeading = c.from;
    Cdu().heading_relative = c.relative;
    Nav().turn_direction = c.turn;
    Complete(10001, c.typed);
    EXPECT_EQ(+Nav().commandedHeading, c.expected) << c.note;
    EXPECT_EQ(+Nav().hdg_sel_mode, 1) << c.note;
  }
}

TEST_F(CduNavKeysTest, R2ArmsTheInterceptOnlyWhenOneIsPossibleAndDisarmsIt) {
  OpenHeadingPanel();
  Nav().hdg_sel_mode = 1;
  Tap(kR2);
  EXPECT_EQ(+Nav().hdg_intercept, 0) << "no intercept possible";
  EXPECT_EQ(+Events().page_id, kPageNav) << "R2 beside the panel is no MANEUVER key";
  Nav().interceptValid = 1;
  Tap(kR2);
  EXPECT_EQ(+Nav().hdg_intercept, 1);
  // The panel is redrawn on every eighth call, so its text is read only after eight passes.
  RunPasses(8);
  EXPECT_EQ(Text(4, 16, 8), "HDG SELw");
  Tap(kR2);
  EXPECT_EQ(+Nav().hdg_intercept, 0);

  // In the normal layout R2 opens MANEUVER.
  Tap(kR5);
  Tap(kR2);
  EXPECT_EQ(+Events().page_id, kPageManeuver);
}

TEST_F(CduNavKeysTest, HeadingSelectEndedElsewhereDropsTheLayout) {
  Tap(kR1);
  // Right after R1 the layout stands while heading select is still 0, so a 0 alone must not drop
  // it. The two passes let the mode be seen as 1, and its later fall to 0 is what ends the layout.
  Nav().hdg_sel_mode = 1;
  RunPasses(2);
  ASSERT_EQ(+HeadingSelectLayout(), 1);
  Nav().hdg_sel_mode = 0;  // the intercept captured
  RunPasses(2);
  EXPECT_EQ(+HeadingSelectLayout(), 0);
  RunPasses(32);  // the periodic rebuild
  EXPECT_EQ(Text(2, 20, 4), "HDGw");
}

TEST_F(CduNavKeysTest, SxtkSidesAndRemoval) {
  Fields().active_field = 4;
  Cdu().last_nav_active_field = 4;
  Cdu().sxtk_direction = 1;
  Press(kPlusMinus);
  EXPECT_EQ(Cdu().sxtk_direction, 2);
  Press(kPlusMinus);
  EXPECT_EQ(Cdu().sxtk_direction, 1);
  Press(kKeyR);
  EXPECT_EQ(Cdu().sxtk_direction, 2);
  // The side chosen gives the typed magnitude its sign: 2.5 is stored as 2.5 to the right and as
  // -2.5 to the left.
  Complete(10007, 2.5);
  EXPECT_DOUBLE_EQ(+Nav().sxtk, 2.5) << "right is positive";
  Press(kKeyL);
  Complete(10007, 2.5);
  EXPECT_DOUBLE_EQ(+Nav().sxtk, -2.5);
  Cdu().sxtk_request = 1;
  Complete(10007, 0.0);
  EXPECT_EQ(+Nav().sxtk, 0.0) << "0 removes the offset";
  EXPECT_EQ(Cdu().sxtk_request, 0);

  // A request made elsewhere lasts only while the field is selected.
  Fields().active_field = 0;
  Cdu().sxtk_request = 1;
  Handle();
  EXPECT_EQ(Cdu().sxtk_request, 0);
}

TEST_F(CduNavKeysTest, RnpEntryIsManualUntilZeroReturnsToAutomaticKeepingTheValue) {
  Tap(kR5);
  ASSERT_EQ(+Fields().active_field, 10) << "R5 selects the RNP field on NAV 1";
  // The field implies two decimals, so the digits 125 mean 1.25.
  Type("125");
  Tap(kEnter);
  EXPECT_EQ(+Nav().rnpManual, 1);
  EXPECT_NEAR(+Nav().rnpValue, 1.25, 1e-9);
  EXPECT_EQ(Text(10, 17, 7), "(M)1.25");
  // Zero is a command here, not a value: it clears the manual flag and leaves the 1.25 standing.
  Complete(10005, 0.0);
  EXPECT_EQ(+Nav().rnpManual, 0);
  EXPECT_NEAR(+Nav().rnpValue, 1.25, 1e-9);
}

TEST_F(CduNavKeysTest, TheApproachPromptActsByTheOfferedAction) {
  Plan().approach.approach_frequency = 11030;
  struct Case {
    uint8_t action, request;
    int16_t tune;
  };
  // Action 2 makes no approach request but hands the plan's frequency to the remote tuning, and 0
  // and 9 do nothing. The requests do not follow the action numbers: 3 gives 2 and 5 gives 16.
  const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 11030}, {3, 2, 0}, {4, 3, 0}, {5, 16, 0}, {9, 0, 0}};
  for (uint8_t key : {kR3, kR4}) {
    for (const Case& c : cases) {
      Nav().approachStatus = c.action;
      Nav().approachRequest = 0;
      Unit().interfce.toARCDU_request_remote_tune = 0;
      HeadingSelectLayout() = key == kR4;  // R4 is the prompt beside the panel only
      Press(key);
      EXPECT_EQ(+Nav().approachRequest, c.request) << int(c.action) << " key " << int(key);
      EXPECT_EQ(+Unit().interfce.toARCDU_request_remote_tune, c.tune) << int(c.action);
    }
  }
  HeadingSelectLayout() = 0;
  Nav().approachStatus = 1;
  Nav().approachRequest = 0;
  Press(kR4);
  EXPECT_EQ(+Nav().approachRequest, 0) << "R4 in the normal layout";
  Press(kR3);
  EXPECT_EQ(+Nav().approachRequest, 1);
  EXPECT_EQ(+Events().page_call_request, 0) << "R3 is MANEUVER only beside the panel";
}

TEST_F(CduNavKeysTest, NavApprSubPage3ActsAsNav2AndSubPage4TakesNoPageKeys) {
  Nav().approach_state = 2;
  Events().sub_page = 3;
  Cdu().sxtk_direction = 2;
  Nav().rnpValue = 1.0;
  Complete(10007, 1.5);
  // The handler works out the four sub-pages itself from the approach state, since nothing was
  // drawn after the state changed.
  EXPECT_EQ(+Events().sub_page_count, 4);
  EXPECT_DOUBLE_EQ(+Nav().sxtk, 1.5);
  // The RNP field's id alone is not enough: sub-page 3 refuses the entry, and sub-page 1 takes it
  // further down.
  Complete(10005, 0.3);
  EXPECT_EQ(+Nav().rnpValue, 1.0) << "no RNP entry on NAV 2";

  Events().sub_page = 4;
  Nav().approachStatus = 1;
  for (uint8_t key : {kL1, kR1, kR2, kR3}) Press(key);
  Complete(10001, 90);
  EXPECT_EQ(+Events().page_call_request, 0);
  EXPECT_EQ(+HeadingSelectLayout(), 0);
  EXPECT_EQ(+Nav().approachRequest, 0);
  EXPECT_EQ(+Nav().hdg_sel_mode, 0);

  Events().sub_page = 1;
  Complete(10005, 0.3);
  EXPECT_DOUBLE_EQ(+Nav().rnpValue, 0.3) << "NAV APPR 1 takes it";
}

TEST_F(CduNavKeysTest, L1ToL3OpenNavLegOnTheirLine) {
  Tap(kL2);
  EXPECT_EQ(+Events().page_id, kPageNavLeg);
  // The selector counts from 0 and the fields from 1, so L2 gives 1 and field 2.
  EXPECT_EQ(Cdu().nav_leg_selector, 1);
  EXPECT_EQ(+Fields().active_field, 2);
}

// NAV LEG keys.
class CduNavLegKeysTest : public CduNavKeysTest {
 protected:
  CduNavLegKeysTest() {
    // The plan is filled and the legs are copied from it before L1 opens NAV LEG, so the page
    // starts with E1 to E2 active and E3 next.
    Fill(5);
    Nav().active_from = Plan().entries[0];
    Nav().active_to = Plan().entries[1];
    Nav().direct_to_entry_id = 502;
    Nav().approach_state = 2;
    Tap(kL1);
  }
};

TEST_F(CduNavLegKeysTest, EntryNumbersMakeTheActiveLeg) {
  ASSERT_EQ(+Events().page_id, kPageNavLeg);
  // Field 0 is FROM: entry 3, id 502, brings the following entry 503 along as TO, and NEXT is
  // dropped to -1. An entry that is not part of the approach also ends the approach.
  Complete(0, 3);
  EXPECT_EQ(+Nav().active_from.id, 502);
  EXPECT_EQ(+Nav().active_to.id, 503);
  EXPECT_EQ(+Nav().direct_to_entry_id, -1);
  EXPECT_EQ(+Fields().active_field, 2) << "the TO field next";
  EXPECT_EQ(+Nav().approach_state, 0);

  Complete(0, 5);
  EXPECT_EQ(+Nav().active_from.id, 504);
  EXPECT_EQ(+Nav().active_to.id, 503) << "no entry after the last";

  // Field 1 is TO and brings the following entry along as NEXT; field 2 changes NEXT alone.
  Complete(1, 2);
  EXPECT_EQ(+Nav().active_to.id, 501);
  EXPECT_EQ(+Nav().direct_to_entry_id, 502);
  Complete(2, 5);
  EXPECT_EQ(+Nav().direct_to_entry_id, 504);

  // An approach entry keeps the approach.
  Plan().entries[3].entry_kind = 3;
  Nav().approach_state = 2;
  Complete(1, 4);
  EXPECT_EQ(+Nav().approach_state, 2);
}

TEST_F(CduNavLegKeysTest, NumbersOutsideThePlanAndMarkersChangeNothing) {
  std::snprintf(Plan().entries[2].leg_code, sizeof Plan().entries[2].leg_code, "GP");
  const int32_t from = Nav().active_from.id, to = Nav().active_to.id, next = Nav().direct_to_entry_id;
  for (uint16_t field : {uint16_t(0), uint16_t(1), uint16_t(2)}) {
    // Six is one past the plan's five entries, and 1e12 exceeds a 32-bit integer, so the range has
    // to be checked before the value is narrowed.
    for (double v : {6.0, -1.0, 128.0, 1e12}) Complete(field, v);
  }
  // Entry 3 is inside the plan but is now the GP marker, which can be neither TO nor NEXT.
  Complete(1, 3);
  Complete(2, 3);
  EXPECT_EQ(+Nav().active_from.id, from);
  EXPECT_EQ(+Nav().active_to.id, to);
  EXPECT_EQ(+Nav().direct_to_entry_id, next);
  EXPECT_EQ(+Nav().approach_state, 2);
}

TEST_F(CduNavLegKeysTest, NinetyNineClearsThePlanWithItsProceduresAndReturns) {
  Plan().approach.set = 1;
  Plan().departure.set = 1;
  Nav().FMCPathChunksCount = 4;
  Nav().FMCToChunk = 1;
  // 99 is a command rather than an entry number. It empties the active leg and the path along with
  // the plan, so that they do not outlive the entries they came from.
  Complete(1, 99);
  EXPECT_EQ(+Plan().count, 0);
  EXPECT_EQ(+Plan().approach.set, 0) << "no approach left to fly";
  EXPECT_EQ(+Plan().departure.set, 0);
  EXPECT_EQ(+Nav().FMCPathChunksCount, 0) << "nor a path";
  EXPECT_EQ(+Nav().active_from.entry_kind, 0);
  EXPECT_EQ(+Nav().active_to.entry_kind, 0);
  EXPECT_EQ(+Nav().direct_to_entry_id, -1);
  EXPECT_EQ(+Events().page_id, kPageNav) << "back to the previous page";
}

TEST_F(CduNavLegKeysTest, AnIdentOnToThroughAcceptBecomesATfToEntryAndNextIsSelected) {
  Tap(kL2);
  ASSERT_EQ(+Fields().active_field, 2);
  Type("BEE");
  // Write with a single pass stops while the page call is still pending, so the search results can
  // be put in place before ACCEPT is shown.
  Write(kEnter);
  RunPasses(1);
  ASSERT_EQ(+Events().page_call_request, kPageAccept);
  EXPECT_STREQ(nav_->searchIdent[0], "BEE");
  // No database here: the test gives the search its results.
  nav_->searchCount[0] = 0;
  for (const char* ident : {"BEE", "BEE"}) nav_->searchResults[0][nav_->searchCount[0]++] = Facility(ident);
  // Both results have the ident BEE; the row id tells which one was taken, here the second,
  // reached with Next.
  nav_->searchResults[0][1].rowId = 77;
  RunPasses(3);
  ASSERT_EQ(+Events().page_id, kPageAccept);
  Tap(kNext);
  Tap(kL5);
  ASSERT_EQ(+Events().page_id, kPageNavLeg);
  EXPECT_STREQ(Nav().active_to.fix.ident, "BEE");
  EXPECT_EQ(+Nav().active_to.fix.rowId, 77) << "the facility of the sub-page shown";
  EXPECT_STREQ(Nav().active_to.leg_code, "TF");
  EXPECT_EQ(+Fields().active_field, 3);
  EXPECT_EQ(+Nav().approach_state, 0);
  EXPECT_EQ(Cdu().list_pick, -1);
}

TEST_F(CduNavLegKeysTest, ANumberTypedOnToMakesThatEntryTo) {
  Tap(kL2);
  // Digits are an entry number and set TO directly, unlike letters, which go through the search: 4
  // is id 503, with 504 after it.
  Type("4");
  Tap(kEnter);
  EXPECT_EQ(+Nav().active_to.id, 503);
  EXPECT_EQ(+Nav().direct_to_entry_id, 504);
}

}  // namespace
