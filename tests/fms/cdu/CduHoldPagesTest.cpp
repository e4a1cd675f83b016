/*
 * Tests how a hold is chosen, edited and flown through the HOLD FIX, HOLDING and MANEUVER pages.
 * HOLD FIX puts a hold into the CDU's hold_entry, HOLDING edits it and arms or flies it with L5,
 * and MANEUVER acts on it according to the navigation state's holdState: 0 for none, 1 for armed,
 * 2 once it is flown. Arming writes the hold into the plan, and later edits have to reach that
 * copy too. Some tests run whole passes; others set the page id and call the drawing or key step
 * directly, which then needs a first drawing before the prompts and their keys agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "tests/fms/cdu/CduLateralKeysTestBed.h"

namespace {

using namespace cdu_key;
constexpr uint16_t kPageNav = 18;
constexpr uint16_t kPageHoldFix = 23;
constexpr uint16_t kPageHolding = 24;
constexpr uint16_t kPagePvor = 25;
constexpr uint16_t kPageManeuver = 26;
constexpr uint16_t kInboundId = 10002;
constexpr uint16_t kOutboundId = 10003;
constexpr uint16_t kTurnId = 10004;
constexpr uint16_t kTimeId = 10005;
constexpr uint16_t kDistanceId = 10006;
constexpr uint32_t kSeed = 2718;
constexpr double kRadiansPerDegree = 0.017453292519943295;
// 2026-12-16 10:00:00 UTC as FMS time (seconds since the start of year 1).
constexpr int64_t kMorning_fms = 62135596800 + 1797415200;
// One byte, as a screen cell holds it. Typed into a literal in a UTF-8 source, the sign would be
// two bytes, and the comparisons would be off by one column.
const std::string kDegree(1, static_cast<char>(0xB0));

// HOLDING, HOLD FIX and MANEUVER; the pages opened by whole passes.
class CduHoldPagesTest : public CduLateralKeysTestBed {
 protected:
  // The seed is fixed because one test seeds the generator with it again to get the plan's ids
  // drawn a second time.
  CduHoldPagesTest() : CduLateralKeysTestBed(kSeed) {}

  tFMS_waypoint& Hold() { return Cdu().hold_entry; }
  std::string Text(int row, int column, int length) { return Row(row).substr(column, length); }
  void FillPlan(int n) { AppendPlanEntries(n); }
  // Goes through a whole pass, so the page is entered the way it is in operation. The ASSERT
  // leaves only this helper when it fails; the calling test carries on.
  void Open(uint16_t page) {
    Events().page_jump_request = page;
    RunPasses(1);
    ASSERT_EQ(+Events().page_id, page);
  }
  // Draws outside a pass, so inputs that a pass would overwrite stay as the test set them. On a
  // page other than these two it does nothing. Pass true after setting page_id by hand, since no
  // entry drawing has taken place then.
  void Draw(bool first) {
    if (Events().page_id == kPageHolding) system_->DrawHoldingPage(Unit(), first);
    if (Events().page_id == kPageManeuver) system_->DrawManeuverPage(Unit(), first);
  }
  // HOLD FIX with plan entry n typed: the hold stands at that waypoint.
  void HoldAtPlanEntry(int n) {
    Events().page_id = kPageHoldFix;
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    Complete(0, n, text);
  }
};

// No entry of the plan is a hold, so the page makes one with default values: inbound 250, left
// turns and 5.0 nm legs. Its outbound course is 250 + 180 - 360 = 070. Without a fix there is
// nothing to arm or fly, so hold_action stays 0 and L5 has no prompt.
TEST_F(CduHoldPagesTest, HoldingWithoutAHoldInThePlanShowsANewHoldWithoutFixAndOffersNothing) {
  FillPlan(3);
  Open(kPageHolding);

  EXPECT_EQ(Text(0, 6, 11), "HOLDING 1/1");
  EXPECT_EQ(Text(2, 0, 5), "-----");
  EXPECT_EQ(Text(4, 0, 4), "250" + kDegree);
  EXPECT_EQ(Text(6, 0, 4), "070" + kDegree) << "the direction is inbound + 180";
  EXPECT_EQ(Text(8, 0, 5), "LEFT ");
  EXPECT_EQ(Text(2, 21, 3), "-.-");
  EXPECT_EQ(Text(4, 20, 4), " 5.0");
  EXPECT_EQ(Text(6, 19, 5), "     ") << "no ETA outside the plan";
  EXPECT_EQ(Text(10, 0, 9), "         ");
  EXPECT_EQ(Cdu().hold_action, 0);
  EXPECT_EQ(Text(10, 20, 4), "RTNw");

  EXPECT_STREQ(Hold().leg_code, "HM");
  EXPECT_EQ(Hold().entry_kind, 4);
  EXPECT_EQ(Hold().fix.kind, 0);
  EXPECT_FALSE(IsPlanId(Hold().id));
  // The distance field accepts entries even though the hold has no fix yet.
  EXPECT_EQ(+Unit().coursors.fields[kR2].field_id, kDistanceId);
  EXPECT_EQ(+Unit().coursors.fields[kR2].format, 2);

  // The picture of a left-hand hold: its labels and the box with the pattern item.
  EXPECT_EQ(Text(5, 12, 4), "TURN");
  EXPECT_EQ(Text(8, 14, 3), "FIX");
  EXPECT_EQ(Text(8, 7, 4), "INBD");
  EXPECT_EQ(Text(6, 9, 6), "qTIMEw");
  const FMCInterfaceType& screen = Unit().interfce;
  ASSERT_EQ(screen.line_count, 5);
  EXPECT_EQ(screen.lines[0].attribute, 0x11);
  EXPECT_EQ(screen.lines[4].attribute, 0x25);
  EXPECT_EQ(screen.lines[4].x1, 1);
}

// Two holds are in the plan, and the one behind the TO waypoint must not be picked. Its leg is
// timed: 0.025 hours are 1.5 minutes, and the distance of 0 shows as dashes.
TEST_F(CduHoldPagesTest, HoldingTakesTheNextHoldOfThePlanWithItsEtaActionAndPicture) {
  FillPlan(4);
  // A right-hand timed hold at W3 and one at W1, before the TO waypoint W2.
  for (int i : {0, 2}) {
    tFMS_waypoint& w = Plan().entries[i];
    std::snprintf(w.leg_code, sizeof w.leg_code, "HM");
    w.course = 180.0f;
    w.turn_direction = 2;
    w.hold_time = 0.025f;
    w.distance = 0.0f;
  }
  Plan().entries[2].predictedTime = 0.5f;
  // TO is a copy of the entry and not a reference, so the plan has to be complete before this
  // line.
  Nav().active_to = Plan().entries[1];
  Open(kPageHolding);
  Unit().sensorData.gmtSeconds = kMorning_fms;  // the sensor step copies it on each pass
  Draw(false);

  EXPECT_STREQ(Hold().fix.ident, "W3") << "the first hold from TO on";
  EXPECT_EQ(+Hold().id, +Plan().entries[2].id);
  EXPECT_EQ(Text(2, 0, 5), "W3   ");
  EXPECT_EQ(Text(6, 0, 4), "000" + kDegree);
  EXPECT_EQ(Text(8, 0, 5), "RIGHT");
  EXPECT_EQ(Text(2, 21, 3), "1.5");
  EXPECT_EQ(Text(4, 20, 4), "--.-");
  EXPECT_EQ(Text(6, 19, 5), "10:30") << "half an hour from 10:00, cut after the minutes";
  EXPECT_EQ(Text(8, 7, 3), "FIX");
  EXPECT_EQ(Text(8, 14, 4), "INBD");
  EXPECT_EQ(Text(5, 8, 4), "TURN");
  // The pattern item is 1 for left turns and 2 for right turns.
  EXPECT_EQ(Unit().interfce.lines[4].x1, 2);

  // L5 by hold state: armed, then flown direct, then nothing while holding.
  const struct {
    uint8_t hold_state;
    const char* prompt;
    uint8_t action;
  } states[] = {{0, "qARM HOLD", 1}, {1, "qDTO HOLD", 2}, {2, "         ", 0}};
  // The prompt and hold_action have to change together, because the action is what L5 carries out
  // and the prompt is what the pilot reads.
  for (const auto& c : states) {
    Nav().holdState = c.hold_state;
    Draw(false);
    EXPECT_EQ(Text(10, 0, 9), c.prompt) << +c.hold_state;
    EXPECT_EQ(Cdu().hold_action, c.action) << +c.hold_state;
  }

  // The entry word from the heading, for the right-hand hold inbound 180.
  const struct {
    // The headings lie well inside the standard entry sectors. With inbound 180 and right turns
    // the holding side is west: 180 flies straight in, 330 is 30 degrees from the outbound course
    // on the holding side (teardrop), and 070 is on the other side of it (parallel).
    double heading_deg;
    const char* word;
  } entries[] = {{180, "DRECT"}, {330, "TRDRP"}, {70, "PARLL"}};
  for (const auto& c : entries) {
    Unit().sensorData.magneticHeading = c.heading_deg * kRadiansPerDegree;
    Draw(false);
    EXPECT_EQ(Text(8, 19, 5), c.word) << c.heading_deg;
  }

  // A time the calendar cannot hold shows dashes, not what a formatter left.
  std::snprintf(system_->cduTextBuffer, sizeof system_->cduTextBuffer, "12:34:56");
  // The buffer was filled beforehand so that leftover text would be noticed: it would show here as
  // 12:34.
  Unit().sensorData.gmtSeconds = 0;
  Draw(false);
  EXPECT_EQ(Text(6, 19, 5), "--:--");
}

// Courses are cut to whole degrees: 359.7 reads 359, and its outbound 179.7 reads 179. A time of
// 0.2 hours is 12 minutes, more than the field can show, so 9.9 appears while the stored value is
// not what the screen says.
TEST_F(CduHoldPagesTest, CourseTimeAndDistanceFormsAndLimits) {
  const struct {
    float course, time_h, distance_nm;
    const char* inbound;
    const char* direction;
    const char* time;
    const char* distance;
  } cases[] = {
      {180.0f, 0.2f, 12.5f, "180", "000", "9.9", "12.5"},  // time held to 9.9 minutes
      {359.7f, -1.0f, 0.0f, "359", "179", "-.-", "--.-"},  // neither time nor distance
      {0.0f, 0.025f, 4.0f, "000", "180", "1.5", " 4.0"},
  };
  Open(kPageHolding);
  for (const auto& c : cases) {
    Hold().course = c.course;
    Hold().hold_time = c.time_h;
    Hold().distance = c.distance_nm;
    Draw(false);
    EXPECT_EQ(Text(4, 0, 4), c.inbound + kDegree) << c.course;
    EXPECT_EQ(Text(6, 0, 4), c.direction + kDegree) << c.course;
    EXPECT_EQ(Text(2, 21, 3), c.time) << c.time_h;
    EXPECT_EQ(Text(4, 20, 4), c.distance) << c.distance_nm;
  }
}

// The rows build on each other: each starts from the hold the row before left behind, so their
// order matters. Outbound entries are stored as inbound, 200 + 180 - 360 = 20, and minutes are
// stored as hours, 1.5 / 60 = 0.025. A rejected value has to leave the whole hold as it was.
TEST_F(CduHoldPagesTest, EntriesOnHoldingChangeTheHoldWithinTheirRanges) {
  Open(kPageHolding);
  const struct {
    uint16_t field;
    double value;
    const char* text;
    float course, time_h, distance_nm;
    uint8_t turn;
    const char* note;
  } cases[] = {
      {kInboundId, 360, "", 0.0f, 0.0f, 5.0f, 1, "inbound 360 is 0"},
      {kInboundId, 361, "", 0.0f, 0.0f, 5.0f, 1, "a course above 360 is ignored"},
      {kOutboundId, 70, "", 250.0f, 0.0f, 5.0f, 1, "outbound 070 is inbound 250"},
      {kOutboundId, 200, "", 20.0f, 0.0f, 5.0f, 1, "past 360 one turn off"},
      {kTimeId, 1.5, "", 20.0f, 0.025f, 0.0f, 1, "a time drops the distance"},
      {kTimeId, 10.0, "", 20.0f, 0.025f, 0.0f, 1, "above 9.9 minutes ignored"},
      {kDistanceId, 4.0, "", 20.0f, 0.0f, 4.0f, 1, "a distance drops the time"},
      {kDistanceId, 100.0, "", 20.0f, 0.0f, 4.0f, 1, "above 99.9 nm ignored"},
      {kDistanceId, -1.0, "", 20.0f, 0.0f, 4.0f, 1, "below 0 ignored"},
      {kTurnId, 0, "R", 20.0f, 0.0f, 4.0f, 2, "R turns right"},
      {kTurnId, 0, "X", 20.0f, 0.0f, 4.0f, 2, "another letter changes nothing"},
      {kTurnId, 0, "L", 20.0f, 0.0f, 4.0f, 1, "L turns left"},
  };
  for (const auto& c : cases) {
    // Set to a value other than 0 before each entry, so the check below shows a real reset.
    // Rejected values reset it as well.
    system_->pathState[0].hold.holdEntry = 3;
    Complete(c.field, c.value, c.text);
    EXPECT_FLOAT_EQ(+Hold().course, c.course) << c.note;
    EXPECT_NEAR(+Hold().hold_time, c.time_h, 1e-7) << c.note;
    EXPECT_FLOAT_EQ(+Hold().distance, c.distance_nm) << c.note;
    EXPECT_EQ(Hold().turn_direction, c.turn) << c.note;
    EXPECT_EQ(system_->pathState[0].hold.holdEntry, 0) << "the hold's entry is chosen again: " << c.note;
  }
}

// The swap changes the hold and the letter in the editor at the same time. If they came apart,
// ENTER would put back the old direction, which is why the test presses it after the swaps and
// checks the hold again.
TEST_F(CduHoldPagesTest, TheTurnFieldTakesLOrROnlyAndPlusMinusSwapsIt) {
  Open(kPageHolding);
  Tap(kL4);
  ASSERT_EQ(+Fields().active_field, kL4);
  Tap(kLetterA + ('X' - 'A'));
  EXPECT_EQ(+Fields().edit_length, 0) << "X is taken out again";
  EXPECT_EQ(Fields().edit_text[0], '\0');

  Tap(kPlusMinus);
  EXPECT_EQ(Hold().turn_direction, 2);
  EXPECT_EQ(Fields().edit_text[0], 'R');
  EXPECT_EQ(Text(8, 0, 5), "RIGHT");
  // The picture's labels move to the other side, none left behind.
  EXPECT_EQ(Text(5, 8, 8), "TURN    ");
  EXPECT_EQ(Text(8, 7, 11), "FIX    INBD");
  Tap(kPlusMinus);
  EXPECT_EQ(Hold().turn_direction, 1);
  EXPECT_EQ(Fields().edit_text[0], 'L');
  EXPECT_EQ(Text(5, 8, 8), "    TURN");
  EXPECT_EQ(Text(8, 7, 11), "INBD   FIX ");

  Tap(kEnter);
  EXPECT_EQ(Hold().turn_direction, 1) << "the letter shown is entered";

  // On a field just selected the letter stays too, and ENTER takes it.
  Tap(kL4);
  Tap(kPlusMinus);
  // The extra passes give the editor the chance to reload the field's text; the swapped letter has
  // to survive them.
  RunPasses(3);
  EXPECT_EQ(Fields().edit_text[0], 'R');
  Tap(kEnter);
  EXPECT_EQ(Hold().turn_direction, 2);
  EXPECT_EQ(+Fields().active_field, 0);
}

// Arming W4 turns one entry into two: a TF leg to its fix at index 3 and the HM hold at index 4.
// The hold keeps the id, so whatever refers to the waypoint now finds the hold, and the lead-in
// needs a new id.
TEST_F(CduHoldPagesTest, ArmingAHoldAtAPlanWaypointPutsALeadInBeforeIt) {
  FillPlan(5);
  // A copy, because the entries move when the lead-in is inserted and index 3 then holds something
  // else.
  const tFMS_waypoint w4 = Plan().entries[3];
  HoldAtPlanEntry(4);
  EXPECT_EQ(+Hold().id, +w4.id) << "the hold keeps the waypoint's id";
  EXPECT_STREQ(Hold().fix.ident, "W4");
  EXPECT_FLOAT_EQ(+Hold().course, 250.0f);
  EXPECT_EQ(Hold().turn_direction, 1);
  EXPECT_FLOAT_EQ(+Hold().distance, 5.0f);

  Events().page_id = kPageHolding;
  Draw(true);
  EXPECT_EQ(Text(10, 0, 9), "qARM HOLD");
  Press(kL5);
  EXPECT_EQ(+Nav().holdState, 1);
  ASSERT_EQ(+Plan().count, 6);
  EXPECT_EQ(Plan().changed, 1);
  EXPECT_STREQ(Plan().entries[3].leg_code, "TF");
  EXPECT_EQ(+Plan().entries[3].fix.lat, +w4.fix.lat);
  EXPECT_FALSE(+Plan().entries[3].id == +w4.id) << "the lead-in has an id of its own";
  EXPECT_STREQ(Plan().entries[4].leg_code, "HM");
  EXPECT_EQ(+Plan().entries[4].id, +w4.id);
  Draw(false);
  EXPECT_EQ(Text(10, 0, 9), "qDTO HOLD") << "armed: flown direct next";

  // A hold whose previous entry ends at its fix gets no lead-in.
  EXPECT_EQ(system_->InsertHoldLeadIn(Unit(), Plan().entries[4]), 4);
  EXPECT_EQ(+Plan().count, 6);
  // Nor one off the plan.
  tFMS_waypoint elsewhere = Hold();
  elsewhere.id = 1;
  EXPECT_EQ(system_->InsertHoldLeadIn(Unit(), elsewhere), -1);
}

// Before arming, TO carries the id that the hold is going to keep. The aircraft must first reach
// the fix, so TO moves to the lead-in at index 1 and the direct-to target, until then W3, becomes
// the hold at index 2.
TEST_F(CduHoldPagesTest, ArmingTheHoldAtTheToWaypointMakesTheLeadInToAndTheHoldNext) {
  FillPlan(3);
  Nav().active_to = Plan().entries[1];
  Nav().direct_to_entry_id = Plan().entries[2].id;
  HoldAtPlanEntry(2);
  Events().page_id = kPageHolding;
  Draw(true);
  // Read before the key is pressed, since arming shifts the plan and rewrites TO.
  const int32_t hold_id = Hold().id;
  Press(kL5);
  ASSERT_EQ(+Plan().count, 4);
  EXPECT_STREQ(Nav().active_to.leg_code, "TF");
  EXPECT_EQ(+Nav().active_to.id, +Plan().entries[1].id);
  EXPECT_EQ(+Nav().direct_to_entry_id, hold_id);
  EXPECT_EQ(+Plan().entries[2].id, hold_id);
}

// With no room for another entry the waypoint itself becomes the hold: the count stays at the
// limit and the HM leg stands at index 9. The hold's index is still returned, so a full plan is
// not reported like a hold missing from it, which gives -1.
TEST_F(CduHoldPagesTest, AFullPlanTakesNoLeadInAndTheHoldStaysInPlace) {
  FillPlan(tFMS_flight_plan::kMaxEntries);
  HoldAtPlanEntry(10);
  Events().page_id = kPageHolding;
  Draw(true);
  Press(kL5);
  EXPECT_EQ(+Plan().count, tFMS_flight_plan::kMaxEntries);
  EXPECT_STREQ(Plan().entries[9].leg_code, "HM");
  EXPECT_EQ(system_->InsertHoldLeadIn(Unit(), Plan().entries[9]), 9);
}

// The edit works on hold_entry, and the plan's copy is brought into line by comparing the two. The
// flag goes up when they differ, so passes without an entry leave it at 0 and do not set off new
// plan work. The hold is at index 3 because its lead-in took index 2.
TEST_F(CduHoldPagesTest, AnEditOfAHoldInThePlanMarksThePlanChangedOnce) {
  FillPlan(3);
  HoldAtPlanEntry(3);
  Events().page_id = kPageHolding;
  Draw(true);
  Press(kL5);
  // Arming has already raised the flag; without clearing it the check after the edit would prove
  // nothing.
  Plan().changed = 0;

  Complete(kInboundId, 90);
  EXPECT_FLOAT_EQ(+Plan().entries[3].course, 90.0f) << "the plan's hold follows";
  EXPECT_EQ(Plan().changed, 1);
  Plan().changed = 0;
  Handle();
  Handle();
  EXPECT_EQ(Plan().changed, 0) << "nothing differs any more";
  Complete(kTimeId, 2.0);
  EXPECT_EQ(Plan().changed, 1);
  EXPECT_FLOAT_EQ(+Plan().entries[3].distance, 0.0f);
  // The distance is 0 already: a new leg time is all that differs.
  Plan().changed = 0;
  // The time goes from 2 to 3 minutes while the distance stays 0, so a comparison that left out
  // hold_time would miss this edit.
  Complete(kTimeId, 3.0);
  EXPECT_EQ(Plan().changed, 1);
  EXPECT_FLOAT_EQ(+Plan().entries[3].hold_time, 0.05f) << "three minutes in hours";
}

// A hold that is not in the plan cannot be armed, because no plan leg leads to it, so L5 offers
// DTO at once even though holdState is 0. The leg then runs from a made-up (PPOS) entry to the
// hold. Neither end has an id from the plan, and the direct-to target is cleared to -1.
TEST_F(CduHoldPagesTest, DtoHoldFliesTheHoldFromThePresentPosition) {
  FillPlan(3);
  Nav().active_to = Plan().entries[1];
  // A hold at a searched facility, off the plan.
  Events().page_id = kPageHoldFix;
  Pick(FacilityAt("HMV", 47.5, 11.5, 2));
  EXPECT_EQ(Cdu().list_pick, -1);
  EXPECT_STREQ(Hold().fix.ident, "HMV");
  EXPECT_FALSE(IsPlanId(Hold().id));
  EXPECT_NE(+Hold().fix.magVar, 0.0) << "computed for the facility";

  Events().page_id = kPageHolding;
  Draw(true);
  EXPECT_EQ(Text(10, 0, 9), "qDTO HOLD");
  Press(kL5);
  EXPECT_EQ(+Nav().holdState, 2);
  EXPECT_STREQ(Nav().active_to.fix.ident, "HMV");
  EXPECT_EQ(+Nav().active_to.id, +Hold().id);
  EXPECT_STREQ(Nav().active_from.fix.ident, "(PPOS)");
  EXPECT_STREQ(Nav().active_from.leg_code, "IF");
  EXPECT_EQ(Nav().active_from.entry_kind, 4);
  EXPECT_FALSE(IsPlanId(Nav().active_from.id));
  EXPECT_EQ(+Nav().direct_to_entry_id, -1);
  EXPECT_EQ(+Events().page_call_request, kPageNav);
  // The way back is emptied, so RETURN from the NAV page does not lead into the hold pages again.
  EXPECT_EQ(+Events().return_depth, 0);
}

// Each prompt has a flag that its key relies on, so both are checked for every state. While the
// hold is flown, PROCEED and CONTINUE HOLD exclude each other, with holdExitRequest deciding
// between them.
TEST_F(CduHoldPagesTest, ManeuverOffersTheHoldFunctionsByHoldState) {
  Open(kPageManeuver);
  const struct {
    uint8_t state, exit;
    const char* row4;
    const char* row6;
    const char* row8;
    const char* row10;
    uint8_t dto, proceed, disarm, cont;
  } cases[] = {
      {0, 0, "", "", "", "", 0, 0, 0, 0},
      {1, 0, "qDTO HOLD", "", "qDISARM HOLD", "", 1, 0, 1, 0},
      {2, 0, "", "qPROCEED", "", "", 0, 1, 0, 0},
      {2, 1, "", "", "", "qCONTINUE HOLD", 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    Nav().holdState = c.state;
    Nav().holdExitRequest = c.exit;
    Draw(false);
    const std::string note = std::to_string(c.state) + "/" + std::to_string(c.exit);
    // The expected text is padded with spaces to the full width, so a prompt left over from the
    // state before makes the check fail.
    EXPECT_EQ(Text(4, 0, 12), (c.row4 + std::string(12, ' ')).substr(0, 12)) << note;
    EXPECT_EQ(Text(6, 0, 12), (c.row6 + std::string(12, ' ')).substr(0, 12)) << note;
    EXPECT_EQ(Text(8, 0, 12), (c.row8 + std::string(12, ' ')).substr(0, 12)) << note;
    EXPECT_EQ(Text(10, 0, 14), (c.row10 + std::string(14, ' ')).substr(0, 14)) << note;
    EXPECT_EQ(Cdu().mnvr_dto_hold_shown, c.dto) << note;
    EXPECT_EQ(Cdu().mnvr_proceed_shown, c.proceed) << note;
    EXPECT_EQ(Cdu().mnvr_disarm_shown, c.disarm) << note;
    EXPECT_EQ(Cdu().mnvr_continue_shown, c.cont) << note;
  }
  EXPECT_EQ(Text(0, 8, 8), "MANEUVER");
  EXPECT_EQ(Text(2, 0, 13), "qHOLDING DEFN");
  EXPECT_EQ(Text(10, 17, 7), "RETURNw");

  // The CNCL labels over PVOR and SXTK.
  EXPECT_EQ(Text(3, 19, 4), "    ");
  EXPECT_EQ(Text(5, 19, 4), "    ");
  Nav().pvorModeActive = 1;
  // Negative on purpose: an offset to either side has to bring up CNCL, so the page must test for
  // a value other than 0.
  Nav().sxtk = -2.0;
  Draw(false);
  EXPECT_EQ(Text(3, 19, 4), "CNCL");
  EXPECT_EQ(Text(4, 19, 5), "PVORw");
  EXPECT_EQ(Text(5, 19, 4), "CNCL");
  EXPECT_EQ(Text(6, 19, 5), "SXTKw");
}

// The arrow at the end of the prompt appears together with an action label; status 0 has neither.
TEST_F(CduHoldPagesTest, ManeuverShowsTheApproachActionAndRedrawsWhileARequestIsPending) {
  Open(kPageManeuver);
  const struct {
    uint8_t status;
    const char* label;
    const char* prompt;
  } cases[] = {{0, "    ", "APPR "}, {1, "ARM ", "APPRw"}, {2, "TUNE", "APPRw"},
               {3, "ACT ", "APPRw"}, {4, "MISD", "APPRw"}, {5, "CNCL", "APPRw"}};
  for (const auto& c : cases) {
    Nav().approachStatus = c.status;
    Draw(false);
    EXPECT_EQ(Text(7, 19, 4), c.label) << +c.status;
    EXPECT_EQ(Text(8, 19, 5), c.prompt) << +c.status;
  }
  // The approach prompt is small and white without an action.
  Nav().approachStatus = 0;
  Draw(false);
  EXPECT_EQ(Attr(19, 8), 0x05);

  Nav().approachStatus = 1;
  Nav().approachRequest = 1;
  // Cleared first, so the 1 found after the pass was set by the page itself. That is how the label
  // returns without a key once the request is done.
  Unit().interfce.redraw = 0;
  RunPasses(1);
  EXPECT_EQ(Text(7, 19, 4), "    ") << "no label while the request waits";
  EXPECT_EQ(Text(8, 19, 5), "     ");
  EXPECT_EQ(Unit().interfce.redraw, 1) << "built again on the next pass";
  Nav().approachRequest = 0;
  RunPasses(2);
  EXPECT_EQ(Text(7, 19, 4), "ARM ");
}

// One key per row, each from a page opened afresh with the state that brings up its prompt. L2 has
// a test of its own, as it needs an armed hold.
TEST_F(CduHoldPagesTest, ManeuverKeys) {
  FillPlan(3);
  struct Case {
    uint8_t key;
    uint8_t hold_state, exit, pvor;
    double sxtk;
    uint8_t approach_status;
    const char* note;
  };
  const Case cases[] = {
      {kL1, 0, 0, 0, 0, 0, "HOLDING DEFN"},
      {kL3, 2, 0, 0, 0, 0, "PROCEED asks for the exit"},
      {kL4, 1, 0, 0, 0, 0, "DISARM HOLD"},
      {kL5, 2, 1, 0, 0, 0, "CONTINUE HOLD takes the exit back"},
      {kR1, 0, 0, 0, 0, 0, "HDG"},
      {kR2, 0, 0, 0, 0, 0, "PVOR opens its page"},
      {kR2, 0, 0, 1, 0, 0, "CNCL PVOR"},
      {kR3, 0, 0, 0, 2.0, 0, "an offset is removed"},
      {kR3, 0, 0, 0, 0, 0, "SXTK asked for"},
      {kR4, 0, 0, 0, 0, 1, "the approach armed"},
      {kR5, 0, 0, 0, 0, 0, "RETURN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // MANEUVER is called from NAV with an empty return stack, so that a key that goes back has NAV
    // as its one possible target.
    Events().return_depth = 0;
    Open(kPageNav);
    Events().page_call_request = kPageManeuver;
    RunPasses(1);
    ASSERT_EQ(+Events().page_id, kPageManeuver);
    Nav().holdState = c.hold_state;
    Nav().holdExitRequest = c.exit;
    Nav().pvorModeActive = c.pvor;
    Nav().sxtk = c.sxtk;
    Nav().approachStatus = c.approach_status;
    Nav().approachRequest = 0;
    Nav().active_to = Plan().entries[1];
    Nav().active_from = Plan().entries[0];
    system_->approachHeadingSelect[0] = 0;
    Cdu().sxtk_request = 0;
    // Needed before the key: the hold keys go by the shown flags, and this drawing sets them from
    // the state just written.
    Draw(false);
    Press(c.key);

    switch (c.key) {
      // A page opened from here is still a waiting call request at this point, while a return has
      // already changed page_id. The checks differ for that reason.
      case kL1: EXPECT_EQ(+Events().page_call_request, kPageHolding); break;
      case kL3: EXPECT_EQ(+Nav().holdExitRequest, 1); break;
      case kL4: EXPECT_EQ(+Nav().holdState, 0); break;
      case kL5: EXPECT_EQ(+Nav().holdExitRequest, 0); break;
      case kR1:
        EXPECT_EQ(+system_->approachHeadingSelect[0], 1);
        EXPECT_EQ(+Events().page_id, kPageNav);
        break;
      case kR2:
        if (c.pvor) {
          EXPECT_EQ(+Nav().pvorModeActive, 0);
          // Ending PVOR leaves no leg to fly, so both ends become empty XX entries. They get ids
          // outside the plan, and different ones, so neither can be taken for a plan entry or for
          // the other end.
          for (const tFMS_waypoint* end : {&Nav().active_to, &Nav().active_from}) {
            EXPECT_EQ(end->entry_kind, 0);
            EXPECT_STREQ(end->leg_code, "XX");
            EXPECT_FALSE(IsPlanId(end->id));
          }
          EXPECT_NE(+Nav().active_to.id, +Nav().active_from.id);
        } else {
          EXPECT_EQ(+Events().page_call_request, kPagePvor);
        }
        break;
      case kR3:
        EXPECT_EQ(+Nav().sxtk, 0.0);
        // R3 does one of two things: with an offset of 2.0 it sets it to 0 and asks for nothing,
        // and without one it raises sxtk_request.
        EXPECT_EQ(Cdu().sxtk_request, c.sxtk == 0.0 ? 1 : 0);
        EXPECT_EQ(+Events().page_id, kPageNav);
        break;
      case kR4: EXPECT_EQ(+Nav().approachRequest, 1); break;
      case kR5: EXPECT_EQ(+Events().page_id, kPageNav); break;
      default: break;
    }
    EXPECT_EQ(Unit().interfce.page_changed, 1) << "any key redraws";
  }

  // The hold keys do nothing while their prompt is not shown.
  Open(kPageManeuver);
  Nav().holdState = 1;
  // Takes the flag away by hand, so the key has nothing to act on even though a hold is armed.
  Cdu().mnvr_proceed_shown = 0;
  Press(kL3);
  EXPECT_EQ(+Nav().holdExitRequest, 0);
  Nav().holdState = 2;
  Draw(false);
  Press(kL4);
  EXPECT_EQ(+Nav().holdState, 2) << "DISARM is offered for an armed hold only";
}

// Goes the whole way from HOLD FIX over arming to L2 on MANEUVER. It shows that the armed hold
// survives leaving the HOLDING page, since DTO takes it from hold_entry by id and then returns to
// NAV.
TEST_F(CduHoldPagesTest, DtoHoldFromManeuverFliesTheArmedHoldAndReturns) {
  FillPlan(3);
  HoldAtPlanEntry(2);
  Events().page_id = kPageHolding;
  Draw(true);
  Press(kL5);
  ASSERT_EQ(+Nav().holdState, 1);

  Open(kPageNav);
  Events().page_call_request = kPageManeuver;
  RunPasses(1);
  Draw(false);
  Press(kL2);
  EXPECT_EQ(+Nav().holdState, 2);
  EXPECT_EQ(+Nav().active_to.id, +Hold().id);
  EXPECT_STREQ(Nav().active_to.leg_code, "HM");
  EXPECT_STREQ(Nav().active_from.fix.ident, "(PPOS)");
  EXPECT_EQ(+Events().page_id, kPageNav);
}

// A typed number picks the plan entry by its position, counted from 1. Text with a value of 0 is
// looked up as an ident in the plan. An entry that is a hold already is taken with its course of
// 123, where a plain waypoint would get the default hold.
TEST_F(CduHoldPagesTest, HoldFixByNumberAndByIdentAndItsFallBackToTheDatabase) {
  FillPlan(4);
  // A plan hold stays as it is; a waypoint gets a new hold with its id.
  std::snprintf(Plan().entries[1].leg_code, sizeof Plan().entries[1].leg_code, "HM");
  Plan().entries[1].course = 123.0f;
  HoldAtPlanEntry(2);
  EXPECT_FLOAT_EQ(+Hold().course, 123.0f);
  EXPECT_EQ(+Hold().id, +Plan().entries[1].id);

  Events().page_id = kPageHoldFix;
  Complete(0, 0, "W3");
  EXPECT_STREQ(Hold().fix.ident, "W3");
  EXPECT_EQ(+Hold().id, +Plan().entries[2].id);
  EXPECT_STREQ(Hold().leg_code, "HM");

  // The last match wins, and an entry's fix over its navaid.
  Plan().entries[3].fix = FacilityAt("W3", 48.0, 12.0);
  Plan().entries[3].navaid = FacilityAt("W9", 49.0, 12.0, 2);
  Events().page_id = kPageHoldFix;
  Complete(0, 0, "W3");
  EXPECT_EQ(+Hold().id, +Plan().entries[3].id);

  // Found nowhere: the database's list on ACCEPT.
  Events().page_id = kPageHoldFix;
  // Starts with an empty return stack before the database page is called. The failed lookup also
  // has to clear the old pick and search count, or the list would open with earlier results.
  Events().return_depth = 0;
  Complete(0, 0, "ZZZZZ");
  EXPECT_EQ(+Events().page_call_request, 3);
  EXPECT_EQ(Cdu().list_pick, -1);
  EXPECT_EQ(+nav_->searchCount[0], 0);
  EXPECT_EQ(+Hold().id, +Plan().entries[3].id) << "the hold as it was";
}

// Plan entries are found by id, so a new hold that shared one would be mistaken for that entry.
// Seeding again makes the generator repeat ids that are in use, and drawing has to go on until a
// free one comes. An id argument of -1 asks for a new id; another value, such as 77, is used as
// given.
TEST_F(CduHoldPagesTest, NewHoldsFromARepeatingGeneratorNeverTakeAPlanEntrysId) {
  FillPlan(6);
  // The generator gives again the draws behind the plan's ids.
  rng_.Seed(kSeed);
  for (int i = 0; i < 6; ++i) {
    NavSearchResult r = FacilityAt("NEW", 40.0, 10.0);
    tFMS_waypoint hold;
    system_->MakeHoldPlanEntry(Unit(), r, hold, -1);
    EXPECT_FALSE(IsPlanId(hold.id)) << i;
    EXPECT_NE(+hold.id, -1);
  }

  // A variation already known is kept, a missing one computed.
  NavSearchResult known = FacilityAt("K", 40.0, 10.0);
  known.magVar = 0.25;
  tFMS_waypoint hold;
  system_->MakeHoldPlanEntry(Unit(), known, hold, 77);
  EXPECT_DOUBLE_EQ(+hold.fix.magVar, 0.25);
  EXPECT_EQ(+hold.id, 77);
  // Compares every byte, so the navaid has to be a full copy of the fix and not merely agree in
  // ident and position.
  EXPECT_EQ(0, std::memcmp(&hold.navaid, &hold.fix, sizeof hold.fix));
  EXPECT_EQ(hold.leg_category, 5);
}

// The holds are at indexes 1 and 3, and HF legs count as well as HM. From index 2 the search finds
// 3. From index 4 it finds nothing and gives -1, so it does not wrap round to the hold at 1.
TEST_F(CduHoldPagesTest, FindNextHoldEntryLooksFromTheToWaypointOn) {
  FillPlan(5);
  for (int i : {1, 3}) std::snprintf(Plan().entries[i].leg_code, sizeof Plan().entries[i].leg_code, "HF");
  Nav().active_to = Plan().entries[2];
  EXPECT_EQ(system_->FindNextHoldEntry(Unit()), 3);
  // No entry has the id -1, so the search cannot place TO in the plan and begins at index 0.
  Nav().active_to.id = -1;
  EXPECT_EQ(system_->FindNextHoldEntry(Unit()), 1) << "TO off the plan: from the first entry";
  Nav().active_to = Plan().entries[4];
  EXPECT_EQ(system_->FindNextHoldEntry(Unit()), -1);
}

}  // namespace
