/*
 * Checks the CDU's VNAV PATH, VNAV MENU, VWPT SEL, VERTICAL TO and MESSAGE pages by comparing
 * screen rows, declared entry fields and stored VNAV points with fixed expectations. Apart from
 * one test that types keys through whole passes, the tests write plan, points and page state
 * straight into the unit, call a draw or key function themselves and read back what it left. A
 * VNAV point refers to its plan entry by id, so the plan has to be filled before points are made
 * on it. The pages also share entry step, chosen slot and picked id, and a draw or handler acts on
 * whatever the call before it left there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduScreen.h"
#include "tests/fms/cdu/CduTestBed.h"

namespace {

using namespace cdu_screen;
// Fix latitudes and the sensor position are stored in radians, while the tests write them in
// degrees.
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// The screen holds the degree sign as the single byte 0xB0, so it takes one place in a
// 24-character row. A two-byte UTF-8 sign would shift and lengthen the expected strings.
const std::string kDeg(1, static_cast<char>(0xB0));

// Everything not set here stays zero from the value initialisation, so an entry has no altitude
// and no altitude kind until a test gives it one.
tFMS_waypoint Entry(const char* ident, int32_t id, const char* leg = "TF") {
  tFMS_waypoint w{};
  w.entry_kind = 4;
  w.id = id;
  std::snprintf(w.leg_code, sizeof w.leg_code, "%s", leg);
  std::snprintf(w.fix.ident, sizeof w.fix.ident, "%s", ident);
  w.fix.kind = 1;
  return w;
}

// Unit 0 with a plan of TF legs (ids 100, 101, ...) whose path chunks are
// built, so VNAV points made at its entries have valid distances. Pages and
// handlers are called directly.
class CduVnavPagesTest : public CduTestBed {
 protected:
  // Six entries are the starting plan; a test that needs another number calls Fill again.
  CduVnavPagesTest() {
    Events().sub_page = 1;
    Fill(6);
  }
  tFMS_flight_plan& Plan() { return Unit().mainFlightPlan; }
  tFMS_vnav_type& Vnav() { return Unit().vnav; }
  FMCCoursorsType& Fields() { return Unit().coursors; }
  // Rebuilds the plan and its path chunks together. Entry i gets id 100 + i, ident WPT followed by
  // i in two digits, and latitude 51 + 0.1 * i degrees, which puts neighbours about 6 nm apart.
  // Refilling with fewer entries leaves the old ones in the array beyond count, so count alone
  // decides what belongs to the plan.
  void Fill(int n) {
    Plan().count = 0;
    FMCNavType& nav = Unit().nav;
    for (int i = 0; i < n; ++i) {
      char ident[16];
      std::snprintf(ident, sizeof ident, "WPT%02d", i);
      Plan().entries[Plan().count] = Entry(ident, 100 + i);
      Plan().entries[i].fix.lat = (51.0 + 0.1 * i) * kDegToRad;
      nav.FMCPathChunks[i] = FMCPathChunk{};
      // Chunks number their waypoints from 1, so entry 0 belongs to chunk waypoint 1.
      nav.FMCPathChunks[i].waypoint = static_cast<uint32_t>(i + 1);
      nav.FMCPathChunks[i].length = 10.0;
      ++Plan().count;
    }
    nav.FMCPathChunksCount = static_cast<uint16_t>(n);
    nav.FMCToChunk = 0;
    nav.leg_distance_to_go = 5.0;
  }
  // Resets the whole point and then takes over the id alone, so offset, altitude and angle from an
  // earlier step of the test cannot leak in.
  void Point(tFMS_vnav_point& p, int entry) {
    p = tFMS_vnav_point{};
    p.id = Plan().entries[entry].id;
  }
  // Makes the first n further points and unsets the rest. Points beyond the end of the plan start
  // again at entry 0: with six entries, the ninth point (k = 8) lands on entry 2 and the tenth on
  // entry 3. The plan must not be empty because of the modulo, and an unset point keeps its other
  // fields, since only its id changes.
  void SetFurtherPoints(int n) {
    for (int k = 0; k < tFMS_vnav_type::kFurtherPoints; ++k) {
      if (k < n) {
        Point(Vnav().points[k], k % Plan().count);
      } else {
        Vnav().points[k].id = -1;
      }
    }
  }
  // Pass true for the drawing that enters the page; that one also ends an entry step left over
  // from before.
  void Draw(bool first = false) { system_->DrawVnavPathPage(Unit(), first); }
  std::string Text(int row, int column, int length) { return Row(row).substr(column, length); }
  // One pass of the VNAV PATH handler on a key, or on a completed entry.
  void Key(uint8_t key) {
    // The edge lasts for this one handler call. Key(0) is therefore a pass without a key, which is
    // how the tests let the handler take up a choice made on VWPT SEL.
    Events().key_edge = key;
    system_->HandleVnavPathKeys(Unit());
    Events().key_edge = 0;
  }
  // Stands in for the entry editor reporting a finished entry: the handler finds the value and the
  // id of the field it was typed in. The status goes back to nothing afterwards, so a later Key
  // call is not taken for a second completed entry. Tests of other pages pass their own handler.
  void Complete(double value, uint16_t id, void (CduUnderTest::*handler)(FMCUnitType&) = &CduUnderTest::HandleVnavPathKeys) {
    Events().entry_status = cdu_entry::kCompleted;
    Fields().entry_value = value;
    Fields().entry_id = id;
    (system_.get()->*handler)(Unit());
    Events().entry_status = cdu_entry::kNothing;
    Fields().entry_value = 0.0;
  }
};

// The expected count is 2 + points / 4 in whole numbers: three points give 2, four give 3 and
// eight give 4. A full sub-page thus opens one more, which leaves a line for the next point to be
// added.
TEST_F(CduVnavPagesTest, VnavPathHasASubPageMoreForEveryFourFurtherPoints) {
  const struct {
    int points, sub_pages;
  } rows[] = {{0, 2}, {3, 2}, {4, 3}, {5, 3}, {7, 3}, {8, 4}, {10, 4}};
  for (const auto& r : rows) {
    SetFurtherPoints(r.points);
    Draw();
    EXPECT_EQ(+Events().sub_page_count, r.sub_pages) << r.points << " further points";
  }
  // Ten points: the last sub-page shows +9 and +10 only.
  Events().sub_page = 4;
  Draw();
  EXPECT_EQ(Text(0, 5, 13), "VNAV PATH 4/4");
  EXPECT_EQ(Text(2, 0, 8), "+9 WPT02");
  EXPECT_EQ(Text(4, 0, 8), "+10WPT03");
  EXPECT_EQ(Row(6), std::string(24, ' '));
  // The field id is 17050 plus the point's zero-based index, so +9 has 17058 and +10 has 17059.
  EXPECT_EQ(+Fields().fields[6].field_id, 17058);
  EXPECT_EQ(+Fields().fields[7].field_id, 17059);
  EXPECT_EQ(+Fields().fields[8].kind, 0) << "no field beside a line past the tenth point";
}

TEST_F(CduVnavPagesTest, APointWhoseEntryLeftThePlanLosesItsIdAndShowsNothing) {
  Point(Vnav().active_point, 2);
  Vnav().next_point.id = -1;
  Plan().entries[2].id = 999;  // deleted: no entry has the point's id any more
  // This drawing finds no entry for id 999's former owner, unsets the point and leaves its line
  // blank. The dashes come with the next drawing, which meets a point that is already unset, so
  // the two draws cannot be merged.
  Draw();
  EXPECT_EQ(+Vnav().active_point.id, -1);
  EXPECT_EQ(Text(6, 3, 21), std::string(21, ' '));
  EXPECT_EQ(Text(5, 0, 24), std::string(24, ' '));
  Draw();
  EXPECT_EQ(Text(6, 3, 8), "--------") << "once without an id, the dashes of an unset point";
  EXPECT_EQ(Text(8, 3, 21), "--------  ---  ------") << "NX unset";
}

// VNAV_mode selects what row 3 shows: the top of descent in mode 1, the vertical deviation in mode
// 2, nothing in mode 0. The CNCL VNV prompt on row 10 goes away in mode 0 as well.
TEST_F(CduVnavPagesTest, TopOfDescentAndVerticalDeviationLine) {
  Point(Vnav().active_point, 1);
  // The distance shown is the point's distance less tod_distance: 50 - 20 = 30.0. With
  // tod_distance at 80 further down the difference is -30, which is shown as 0.0. A time of 1.5
  // reads 1+30, and one that is not a number reads as dashes.
  Vnav().active_point.distance = 50.0f;
  Vnav().tod_distance = 20.0f;
  Vnav().time_to_tod = 1.5f;
  Vnav().target_FPA = -3.0f;
  Vnav().VNAV_mode = 1;
  Draw();
  EXPECT_EQ(Row(3), "  TOD 30.0 1+30   -3.00" + kDeg);
  EXPECT_EQ(Attr(18, 3), kGreen | kSmall);
  EXPECT_EQ(Row(10).substr(0, 9), "qCNCL VNV");

  Vnav().tod_distance = 80.0f;  // past the top of descent: no negative distance
  Vnav().time_to_tod = std::nanf("");
  Draw();
  EXPECT_EQ(Row(3).substr(0, 15), "  TOD  0.0 -+--");

  Vnav().VNAV_mode = 2;
  // The deviation is cut towards zero, not rounded: -250.7 shows as -250. An infinite value
  // becomes dashes.
  Vnav().vertical_deviation = -250.7f;
  Draw();
  EXPECT_EQ(Row(3), "  VDEV -250             ");
  Vnav().vertical_deviation = INFINITY;
  Draw();
  EXPECT_EQ(Row(3).substr(0, 11), "  VDEV ----");

  Vnav().VNAV_mode = 0;
  Draw();
  EXPECT_EQ(Row(3), std::string(24, ' '));
  EXPECT_EQ(Row(10), "                    VTOw");
}

TEST_F(CduVnavPagesTest, TargetVerticalSpeedBlinksForTheTwoSpeedMessages) {
  Point(Vnav().active_point, 1);
  Vnav().target_VS = -1500.0f;
  Draw();
  EXPECT_EQ(Text(2, 19, 5), "-----") << "no altitude at the TO point: no target";
  Plan().entries[1].altitude = 5000;
  Plan().entries[1].altitude_kind = 1;
  Draw();
  EXPECT_EQ(Text(2, 19, 5), "-1500");
  EXPECT_EQ(+Fields().fields[6].field_id, 10012);
  // The minus sign stands in column 19 as part of the page, so the field starts at 20 and the
  // pilot types digits beside it.
  EXPECT_EQ(+Fields().fields[6].column, 20);

  for (uint8_t code : {14, 15, 17}) {
    SCOPED_TRACE(+code);
    // Counter, timer and page message are cleared so that each code starts at the same phase of
    // the blinking; otherwise the pattern below would depend on the code before it.
    Cdu().vnav_blink_counter = 0;
    Cdu().vnav_advisory_timer = 0;  // the previous box is gone
    system_->vnavPageMessage[0] = 0;
    system_->vnavMessage[0] = code;
    Draw();  // takes the message
    std::string shown;
    for (int i = 0; i < 8; ++i) {
      // Cleared before each drawing, so a 1 afterwards proves that this drawing asked for the next
      // one. Without that request the blinking would have nothing to drive it.
      Unit().interfce.redraw = 0;
      Draw();
      shown += Text(2, 20, 4) == "1500" ? 'o' : Text(2, 20, 4) == "    " ? '_' : '?';
      EXPECT_EQ(+Unit().interfce.redraw, 1) << "redrawn on every pass while the box is shown";
    }
    // Codes 14 and 15 show the digits for three of the sampled drawings, hide them for four and
    // show them again. Code 17 leaves them steady. The drawing that took the message comes before
    // the first sample.
    EXPECT_EQ(shown, code == 17 ? "oooooooo" : "ooo____o");
  }
}

// The tens of a step give the point's line on the sub-page and the units what is typed: 0 the
// offset, 1 the altitude. On sub-page 1 the field id is 10000 plus the step, but on later
// sub-pages the units are swapped: step 10 declares 10011 there and step 41 declares 10040.
// Handlers tell fields apart by these ids, so the swap has to match on both sides.
TEST_F(CduVnavPagesTest, EachEntryStepDeclaresItsFieldAndMark) {
  SetFurtherPoints(8);
  Point(Vnav().active_point, 1);
  Point(Vnav().next_point, 2);
  const struct {
    uint8_t step;
    int sub_page;
    // Sign 0 draws a minus in column 12, just before the offset field, and sign 1 leaves it blank.
    // An altitude step draws X in column 18 whatever the sign.
    uint8_t sign;
    uint8_t index, column, row, length;
    uint16_t id;
    int mark_column;
    char mark;
  } rows[] = {
      {10, 1, 0, 3, 13, 6, 3, 10010, 12, '-'}, {10, 1, 1, 3, 13, 6, 3, 10010, 12, ' '},
      {11, 1, 0, 3, 19, 6, 5, 10011, 18, 'X'}, {20, 1, 0, 4, 13, 8, 3, 10020, 12, '-'},
      {21, 1, 0, 4, 19, 8, 5, 10021, 18, 'X'}, {10, 2, 0, 1, 13, 2, 3, 10011, 12, '-'},
      {30, 3, 1, 3, 13, 6, 3, 10031, 12, ' '}, {41, 2, 0, 4, 19, 8, 5, 10040, 18, 'X'},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "step " << +r.step << " sub-page " << r.sub_page);
    Events().sub_page = static_cast<uint16_t>(r.sub_page);
    Cdu().vnav_entry_step = r.step;
    Cdu().vnav_offset_sign = r.sign;
    // Cleared so that the drawing itself has to select the field of the step.
    Fields().active_field = 0;
    Draw();
    const FMCLineSelectField f = Fields().fields[r.index];
    EXPECT_EQ(+Fields().active_field, r.index);
    EXPECT_EQ(+f.kind, 4);
    EXPECT_EQ(+f.column, r.column);
    EXPECT_EQ(+f.row, r.row);
    EXPECT_EQ(+f.length, r.length);
    EXPECT_EQ(+f.field_id, r.id);
    EXPECT_EQ(Row(r.row)[r.mark_column], r.mark);
  }
  // Entering the page ends a step.
  Events().sub_page = 1;
  Cdu().vnav_entry_step = 11;
  Draw(true);
  EXPECT_EQ(Cdu().vnav_entry_step, 0);
  EXPECT_EQ(+Fields().active_field, 0);
}

// Each point takes two rows: distance, angle and vertical speed above, ident, offset and altitude
// below. A distance of 42.5 keeps its decimal while 123.4 is shown as 123, and a positive angle
// reads CLIMB instead of a number.
TEST_F(CduVnavPagesTest, FurtherPointLinesShowDistanceAngleSpeedOffsetAndAltitude) {
  SetFurtherPoints(3);
  tFMS_vnav_point& p0 = Vnav().points[0];
  p0.offset = -10;
  p0.distance = 42.5f;
  p0.angle = -2.5f;
  p0.vertical_speed = -800.0f;
  p0.angle_valid = 1;
  Plan().entries[0].altitude = 5000;
  Plan().entries[0].altitude_kind = 1;
  tFMS_vnav_point& p1 = Vnav().points[1];
  // An altitude held by the point itself is marked X and, as a flight level, divided by 100: 12000
  // becomes XFL120. The first point has none of its own and shows its entry's constraint, a 5000.
  p1.altitude = 12000;
  p1.flight_level = 1;
  p1.distance = 123.4f;
  p1.angle = 1.5f;
  p1.angle_valid = 1;
  Plan().entries[2].leg_code[0] = 'F';  // "FF": no point there, small characters
  Plan().entries[2].leg_code[1] = 'A';
  Plan().entries[2].altitude_kind = 3;
  Plan().entries[2].altitude = 3000;
  tFMS_vnav_point& p2 = Vnav().points[2];
  p2.angle = 0.0f;  // level: an angle still, not a climb
  p2.angle_valid = 1;
  Events().sub_page = 2;
  Draw();
  EXPECT_EQ(Row(1), "    42.5   -2.50" + kDeg + "   -800");
  EXPECT_EQ(Row(2), "+1 WPT00     -10  a 5000");
  EXPECT_EQ(Row(3), "     123   CLIMB        ");
  EXPECT_EQ(Row(4), "+2 WPT01     ---  XFL120");
  EXPECT_EQ(Row(5).substr(11, 5), "0.00" + kDeg);
  EXPECT_EQ(Row(6), "+3 WPT02     ---  @ 3000");
  EXPECT_EQ(Attr(3, 2), kGreen | kLarge);
  EXPECT_EQ(Attr(3, 6), kGreen | kSmall) << "a leg ending at a computed point is small";
  EXPECT_EQ(Row(8), "+4 --------  ---  ------");
  EXPECT_EQ(Attr(0, 2), kWhite | kSmall);
  EXPECT_EQ(+Fields().fields[6].field_id, 17050);
  EXPECT_EQ(+Fields().fields[9].field_id, 17053);
}

// The frame stands one column outside the centred text. VPATH CAPTURE fills columns 6 to 18 and is
// framed at 5 and 19; the 20 characters of TOP OF DESCENT ALERT fill 2 to 21 and are framed at 1
// and 22.
TEST_F(CduVnavPagesTest, TheMessageBoxIsFramedOnTheTitleRowFor74Drawings) {
  const struct {
    uint8_t code;
    const char* row0;
    uint8_t left, right;
  } rows[] = {
      {18, "      VPATH CAPTURE     ", 5, 19},  // the box covers the sub-page numbers
      {16, "  TOP OF DESCENT ALERT  ", 1, 22},
      {25, "      XTK TOO GREAT     ", 5, 19},  // a code past the table shows its last text
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(+r.code);
    system_->vnavMessage[0] = r.code;
    Draw();
    EXPECT_EQ(Row(0), r.row0);
    const FMCInterfaceType& s = Unit().interfce;
    // The page has one line of its own and the frame adds three: left side, bottom and right side.
    // The count of 4 is also how the loop below recognises a drawing with the box. The ASSERT
    // stops the test before lines that were not drawn are read.
    ASSERT_EQ(+s.line_count, 4);
    const FMCCduLineItem l = s.lines[1], b = s.lines[2], rt = s.lines[3];
    EXPECT_EQ(l.attribute, 0x10 | kGreen);
    EXPECT_EQ(std::vector<int>({l.x1, l.y1, l.x2, l.y2}), std::vector<int>({r.left, 0, r.left, 1}));
    EXPECT_EQ(std::vector<int>({b.x1, b.y1, b.x2, b.y2}), std::vector<int>({r.left, 1, r.right, 1}));
    EXPECT_EQ(std::vector<int>({rt.x1, rt.y1, rt.x2, rt.y2}), std::vector<int>({r.right, 1, r.right, 0}));
    // Starts at 1 for the drawing above that took the message. The limit of 80 ends the loop even
    // if the timer does not run down, and the count then fails the test.
    int shown = 1;
    for (int i = 0; i < 80 && Cdu().vnav_advisory_timer > 0; ++i) {
      Draw();
      if (Unit().interfce.line_count == 4) ++shown;
      if (i == 0) {
        EXPECT_EQ(Text(1, 17, 7), "       ") << "TGT V/S hidden while the box is shown";
      }
    }
    EXPECT_EQ(shown, 74);
    EXPECT_EQ(system_->vnavPageMessage[0], 0);
    EXPECT_EQ(Text(0, 5, 9), "VNAV PATH");
    Draw();
    EXPECT_EQ(Text(1, 17, 7), "TGT V/S");
  }
  // Any key hides it.
  system_->vnavMessage[0] = 18;
  Draw();
  Key(cdu_key::kDigit0 + 1);
  Draw();
  EXPECT_EQ(+Unit().interfce.line_count, 1);
  EXPECT_EQ(system_->vnavPageMessage[0], 0);
}

TEST_F(CduVnavPagesTest, VnavMenuShowsTheDefaults) {
  system_->DrawVnavMenuPage(Unit(), true);
  EXPECT_EQ(Row(0), "       VNAV MENU        ");
  EXPECT_EQ(Row(1), "       DEFAULTS         ");
  EXPECT_EQ(Row(3), "                 TGT V/S");
  EXPECT_EQ(Row(4), "                   -1800");
  EXPECT_EQ(Row(6), "                  -3.50" + kDeg);
  EXPECT_EQ(Row(10), "                 RETURNw");
  EXPECT_EQ(+Events().sub_page_count, 1);
  // No field is declared at all, so nothing can be typed on this page.
  for (const FMCLineSelectField& f : Fields().fields) EXPECT_EQ(+f.kind, 0);
  Events().key_edge = cdu_key::kMenu;
  system_->HandleVnavMenuKeys(Unit());
  EXPECT_EQ(+Events().sub_page, 1) << "one sub-page: MENU stays on it";
}

// Candidates begin after the start index and are numbered without gaps. With start 0, WPT00 is
// left out; entry 3 is skipped, so number 3 is WPT04 and the last of the six is WPT07. The > marks
// the entry the aircraft is flying to, and # the line whose point is being chosen.
TEST_F(CduVnavPagesTest, VwptSelListsTheEntriesThatEndAtAPointAfterTheStart) {
  Fill(8);
  std::snprintf(Plan().entries[3].leg_code, 3, "VM");  // ends nowhere: not offered
  Unit().nav.active_to = Plan().entries[2];
  Cdu().vwpt_start_index = 0;
  Cdu().vwpt_return_sub_page = 1;
  Cdu().vwpt_select_slot = 1;
  system_->DrawVwptSelPage(Unit(), true);
  EXPECT_EQ(Text(0, 6, 12), "VWPT SEL 1/1");
  EXPECT_EQ(Text(1, 15, 8), "1  WPT01");
  EXPECT_EQ(Text(2, 15, 8), "2 >WPT02");
  EXPECT_EQ(Text(3, 15, 8), "3  WPT04");
  EXPECT_EQ(Text(6, 15, 8), "6  WPT07");
  EXPECT_EQ(Text(7, 15, 9), std::string(9, ' '));
  EXPECT_EQ(Attr(15, 1), kWhite | kSmall);
  EXPECT_EQ(Attr(18, 1), kGreen | kSmall);
  EXPECT_EQ(Text(4, 0, 8), "FR PPOS ");
  EXPECT_EQ(Text(6, 0, 5), "TO # ");
  EXPECT_EQ(+Fields().active_field, 3);
  EXPECT_EQ(+Fields().fields[3].field_id, 10001);
  EXPECT_EQ(+Fields().fields[3].length, 2);

  // The NEXT point's choice, with the TO point's ident beside TO.
  Point(Vnav().active_point, 2);
  Cdu().vwpt_select_slot = 2;
  system_->DrawVwptSelPage(Unit(), false);
  EXPECT_EQ(Text(6, 0, 8), "TO WPT02");
  EXPECT_EQ(Text(8, 0, 5), "NX # ");
  EXPECT_EQ(+Fields().fields[4].field_id, 10002);

  // A further point's: the lines of its VNAV PATH sub-page.
  SetFurtherPoints(3);
  Cdu().vwpt_return_sub_page = 2;
  Cdu().vwpt_select_slot = 1;
  system_->DrawVwptSelPage(Unit(), false);
  EXPECT_EQ(Text(2, 0, 8), "+1 WPT00");
  EXPECT_EQ(Text(4, 0, 5), "+2 # ");
  // On sub-page 1 the field id is 10000 plus the slot, with 1 for TO and 2 for NX. For further
  // points it is 20000 plus the slot, which is then the zero-based index of the point: slot 1 is
  // +2.
  EXPECT_EQ(+Fields().fields[2].field_id, 20001);
  EXPECT_EQ(+Fields().active_field, 2);

  // A start index past the plan offers nothing; one before it, everything.
  Cdu().vwpt_start_index = 500;
  system_->DrawVwptSelPage(Unit(), false);
  EXPECT_EQ(Text(1, 15, 9), std::string(9, ' '));
  Cdu().vwpt_start_index = -7;
  system_->DrawVwptSelPage(Unit(), false);
  EXPECT_EQ(Text(1, 15, 8), "1  WPT00");

  // Nine candidates: a second, empty sub-page.
  Fill(9);
  Cdu().vwpt_start_index = -1;
  system_->DrawVwptSelPage(Unit(), false);
  EXPECT_EQ(+Events().sub_page_count, 2);
  EXPECT_EQ(Text(9, 15, 8), "9  WPT08");
}

TEST_F(CduVnavPagesTest, VerticalToGivesTheAngleAndSpeedToEachLaterAltitude) {
  Fill(3);
  FMCSensorDataType& sensors = Unit().sensorData;
  // The aircraft sits exactly on entry 0. One minute of latitude is about one nautical mile, so
  // the 20.0 / 60.0 degrees below puts entry 1 at 20 nm.
  sensors.latitude = 51.0 * kDegToRad;
  sensors.longitude = 0.0;
  sensors.altitude = 10000.0;
  sensors.groundSpeed = 240.0;
  // Entry 1 is 20 nm ahead, at 5000 ft; entry 2 above the aircraft.
  Plan().entries[1].fix.lat = (51.0 + 20.0 / 60.0) * kDegToRad;
  Plan().entries[1].altitude = 5000;
  Plan().entries[1].altitude_kind = 1;
  Plan().entries[2].altitude = 15000;
  Plan().entries[2].altitude_kind = 2;
  tFMS_vnav_point p{};
  ASSERT_TRUE(system_->ComputeVerticalToPoint(Unit(), p, Plan().entries[1]));
  EXPECT_EQ(+p.angle_valid, 1);
  EXPECT_NEAR(+p.angle, -2.142, 0.001);
  EXPECT_NEAR(+p.vertical_speed, -908.5, 0.5);

  Unit().nav.active_to = Plan().entries[1];
  system_->DrawVerticalToPage(Unit(), true);
  EXPECT_EQ(Row(0), "    VERTICAL TO  1/1    ");
  EXPECT_EQ(Row(2), "VTO  #              VSR ");
  EXPECT_EQ(Row(4), "1 WPT01 --- y 5000  -908");
  EXPECT_EQ(Row(5), "2 WPT02 --- a15000 CLIMB");
  EXPECT_EQ(Row(6), std::string(24, ' ')) << "numbered from the TO entry";
  EXPECT_EQ(+Fields().active_field, 1);
  // HandleVerticalToKeys receives a typed line number under this same id.
  EXPECT_EQ(+Fields().fields[1].field_id, 65535);

  // VNAV PATH shows the same constraint kinds with the other marks.
  Point(Vnav().active_point, 1);
  Point(Vnav().next_point, 2);
  Draw();
  // Kind 1 is y on VERTICAL TO and a here; kind 2 is the reverse.
  EXPECT_EQ(Row(6).substr(18, 1), "a");
  EXPECT_EQ(Row(8).substr(18, 1), "y");

  // A leg that does not end at a point gives no point.
  std::snprintf(Plan().entries[2].leg_code, 3, "VM");
  EXPECT_FALSE(system_->ComputeVerticalToPoint(Unit(), p, Plan().entries[2]));
  EXPECT_EQ(+p.id, -1);

  // With a vertical-to set and its field not selected, its waypoint is named.
  Vnav().vto_offset = 1;
  // While field 1 is selected the row shows the # prompt in column 5, so the selection is cleared
  // to let the waypoint's name take its place.
  Fields().active_field = 0;
  system_->DrawVerticalToPage(Unit(), false);
  EXPECT_EQ(Text(3, 5, 5), "WPT01");
  EXPECT_EQ(Text(2, 5, 1), " ");
}

// Handlers.

TEST_F(CduVnavPagesTest, OffsetsAreBeforeTheWaypointUnlessPlusMinusWasPressed) {
  const struct {
    double typed;
    bool plus_minus;
    int32_t stored;
  } rows[] = {{10, false, -10}, {10, true, 10}, {99, false, -99}, {150, false, -99}, {-150, false, 99}, {150, true, 99}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.typed << (r.plus_minus ? " with PLUSMINUS" : ""));
    Point(Vnav().active_point, 1);
    Cdu().vnav_entry_step = 10;
    Cdu().vnav_offset_sign = 0;
    if (r.plus_minus) Key(cdu_key::kPlusMinus);
    Complete(r.typed, 10010);
    EXPECT_EQ(+Vnav().active_point.offset, r.stored);
    EXPECT_EQ(Cdu().vnav_entry_step, 11);
  }
  Cdu().vnav_entry_step = 0;
  Cdu().vnav_offset_sign = 1;
  Key(cdu_key::kPlusMinus);
  EXPECT_EQ(Cdu().vnav_offset_sign, 0) << "no step: no sign";
}

// 250 is the highest number taken as a flight level (25000 ft), and 251 already means feet.
// Altitudes are stored in an int16_t, so 32768 would not fit and is refused, not clamped.
TEST_F(CduVnavPagesTest, AltitudesAreFeetOrFlightLevelsAndAbove32767FeetRefused) {
  const struct {
    double typed;
    int16_t feet;
    uint8_t level;
  } rows[] = {{3000, 3000, 0}, {120, 12000, 1}, {250, 25000, 1}, {251, 251, 0}, {32767, 32767, 0},
              {32768, 4000, 0}, {99999, 4000, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    Point(Vnav().active_point, 1);
    // A known altitude beforehand makes a refusal visible: the point must still hold 4000. A
    // refused entry ends the step and drops VNAV_mode to 0 just like an accepted one.
    Vnav().active_point.altitude = 4000;
    Vnav().VNAV_mode = 1;
    Cdu().vnav_entry_step = 11;
    Complete(r.typed, 10011);
    EXPECT_EQ(+Vnav().active_point.altitude, r.feet);
    EXPECT_EQ(+Vnav().active_point.flight_level, r.level);
    EXPECT_EQ(Cdu().vnav_entry_step, 0);
    EXPECT_EQ(+Vnav().VNAV_mode, 0);
    EXPECT_EQ(+Fields().active_field, 6) << "the target V/S is next";
  }
  // By row on a later sub-page: 0 clears, a flight level is marked.
  SetFurtherPoints(2);
  Events().sub_page = 2;
  Complete(120, 17051);
  EXPECT_EQ(+Vnav().points[1].altitude, 12000);
  EXPECT_EQ(+Vnav().points[1].flight_level, 1);
  Complete(0, 17051);
  EXPECT_EQ(+Vnav().points[1].altitude, 0);
  EXPECT_EQ(+Vnav().points[1].flight_level, 0);
  // The entry before this one cleared the altitude, so a remaining 0 shows that 40000 was not
  // stored.
  Complete(40000, 17051);
  EXPECT_EQ(+Vnav().points[1].altitude, 0) << "refused";
}

// ENTER alone moves from offset to altitude and then out of the step, leaving the point's values
// alone. On sub-page 1 the selection goes on to field 6, the target V/S; later sub-pages have no
// such field to go to.
TEST_F(CduVnavPagesTest, EnterWithNothingTypedSkipsTheOffsetAndThenEndsTheStep) {
  Point(Vnav().active_point, 1);
  Cdu().vnav_entry_step = 10;
  Key(cdu_key::kEnter);
  EXPECT_EQ(Cdu().vnav_entry_step, 11);
  Key(cdu_key::kEnter);
  EXPECT_EQ(Cdu().vnav_entry_step, 0);
  EXPECT_EQ(+Fields().active_field, 6);

  SetFurtherPoints(2);
  Events().sub_page = 2;
  Cdu().vnav_entry_step = 20;
  Fields().active_field = 2;
  Key(cdu_key::kEnter);
  EXPECT_EQ(Cdu().vnav_entry_step, 21);
  Key(cdu_key::kEnter);
  EXPECT_EQ(Cdu().vnav_entry_step, 0);
  EXPECT_EQ(+Fields().active_field, 2) << "a later sub-page selects no field after the step";

  // A step carried to a sub-page without its point stores nothing and ends.
  SetFurtherPoints(10);
  Events().sub_page = 4;
  // Sub-page 4 starts at index 8, so its third line would be index 10, one past the ten points in
  // the array. The handler has to notice this before storing.
  Cdu().vnav_entry_step = 31;  // row 3 of sub-page 4: an eleventh point
  Complete(5000, 10030);
  EXPECT_EQ(Cdu().vnav_entry_step, 0);
  for (const tFMS_vnav_point& p : Vnav().points) EXPECT_EQ(+p.altitude, 0);
}

// The pilot types a magnitude and the handler makes it a descent, 1500 to -1500. It raises an
// engage request and sets VNAV_mode to 0; it does not engage the mode itself.
TEST_F(CduVnavPagesTest, TheTargetVerticalSpeedIsStoredNegativeWithTheEngageRequest) {
  Vnav().VNAV_mode = 2;
  Cdu().vnav_entry_step = 11;
  Complete(1500, 10012);
  EXPECT_FLOAT_EQ(+Vnav().target_VS, -1500.0f);
  EXPECT_EQ(system_->vnavEngageRequest[0], 1);
  EXPECT_EQ(+Vnav().VNAV_mode, 0);
  EXPECT_EQ(Cdu().vnav_entry_step, 0);
  EXPECT_EQ(+Unit().interfce.redraw, 1);
}

// VWPT SEL leaves the chosen entry's id in vwpt_pick_id and the point it is for in
// vwpt_select_slot. The next VNAV PATH pass makes the point, unsets those after it, opens its
// offset step and clears both values so that the choice is used once.
TEST_F(CduVnavPagesTest, AChoiceFromVwptSelMakesThePointAndClearsTheLaterOnes) {
  Point(Vnav().active_point, 1);
  Point(Vnav().next_point, 2);
  SetFurtherPoints(4);
  Vnav().VNAV_mode = 2;
  Cdu().vwpt_select_slot = 1;
  Cdu().vwpt_pick_id = Plan().entries[3].id;
  Key(0);
  EXPECT_EQ(+Vnav().active_point.id, 103);
  EXPECT_EQ(+Vnav().next_point.id, -1);
  for (const tFMS_vnav_point& p : Vnav().points) EXPECT_EQ(+p.id, -1);
  EXPECT_EQ(+Vnav().VNAV_mode, 0);
  EXPECT_EQ(Cdu().vnav_entry_step, 10);
  EXPECT_EQ(Cdu().vwpt_pick_id, -1);
  EXPECT_EQ(Cdu().vwpt_select_slot, 0);

  // A further point: the ones after it go.
  SetFurtherPoints(4);
  Events().sub_page = 2;
  // Slot 1 on a later sub-page is points[1], the second line of sub-page 2, hence step 20.
  Cdu().vwpt_select_slot = 1;
  Cdu().vwpt_pick_id = Plan().entries[5].id;
  Key(0);
  EXPECT_EQ(+Vnav().points[0].id, 100);
  EXPECT_EQ(+Vnav().points[1].id, 105);
  EXPECT_EQ(+Vnav().points[2].id, -1);
  EXPECT_EQ(Cdu().vnav_entry_step, 20);

  // An entry behind the TO entry changes nothing.
  Unit().nav.active_to = Plan().entries[4];
  Cdu().vnav_entry_step = 0;
  Cdu().vwpt_select_slot = 0;
  // A refused pick is still cleared; left in place, it would be tried again on the next pass.
  Cdu().vwpt_pick_id = Plan().entries[1].id;
  Key(0);
  EXPECT_EQ(+Vnav().points[0].id, 100);
  EXPECT_EQ(Cdu().vnav_entry_step, 0);
  EXPECT_EQ(Cdu().vwpt_pick_id, -1);
}

// The start index lies one before the first entry to offer. For the TO point that is the entry
// before the active one, 2 - 1 = 1; for later points it is the entry of the point before, so the
// points stay in plan order. L4 does nothing without a TO point, as there is no entry to start
// after.
TEST_F(CduVnavPagesTest, LineKeysOpenVwptSelForTheirPoint) {
  Unit().nav.active_to = Plan().entries[2];
  Key(3);  // L3
  EXPECT_EQ(+Events().page_call_request, 29);
  EXPECT_EQ(Cdu().vwpt_select_slot, 1);
  EXPECT_EQ(Cdu().vwpt_start_index, 1);
  EXPECT_EQ(Cdu().vwpt_return_sub_page, 1);
  // Cleared so that the 0 below shows L4 asked for no page.
  Events().page_call_request = 0;
  Key(4);  // L4 without a TO point
  EXPECT_EQ(+Events().page_call_request, 0);
  Point(Vnav().active_point, 3);
  Key(4);
  EXPECT_EQ(Cdu().vwpt_select_slot, 2);
  EXPECT_EQ(Cdu().vwpt_start_index, 3);

  SetFurtherPoints(6);
  Events().sub_page = 3;
  Key(2);  // L2: the sixth further point
  EXPECT_EQ(Cdu().vwpt_select_slot, 5);
  EXPECT_EQ(Cdu().vwpt_return_sub_page, 3);
  EXPECT_EQ(Cdu().vwpt_start_index, 4) << "after the entry of the point before it";
  Key(cdu_key::kR5);
  EXPECT_EQ(+Events().page_call_request, 32);
  Key(cdu_key::kMenu);
  EXPECT_EQ(+Events().page_call_request, 28);
}

// With four candidates, 9 and 10 still count as a choice and take the last one, 103. Numbers 0 and
// 11, and a number on the empty second sub-page, choose nothing and reset the pick to -1. The rows
// depend on that reset, since the earlier picks are not cleared here.
TEST_F(CduVnavPagesTest, VwptSelNumbersPickACandidateAnd99ClearsEveryPoint) {
  Fill(4);
  Cdu().vwpt_start_index = -1;
  const struct {
    double typed;
    int sub_page;
    int32_t picked;
  } rows[] = {{1, 1, 100}, {4, 1, 103}, {9, 1, 103}, {10, 1, 103}, {0, 1, -1}, {11, 1, -1}, {9, 2, -1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.typed << " on sub-page " << r.sub_page);
    Events().sub_page = static_cast<uint16_t>(r.sub_page);
    Events().return_depth = 1;
    // Page 27 is VNAV PATH; a choice takes it off the return stack, while a refused number leaves
    // the stack as it was.
    Events().return_pages[0] = 27;
    Complete(r.typed, 10001, &CduUnderTest::HandleVwptSelKeys);
    EXPECT_EQ(Cdu().vwpt_pick_id, r.picked);
    EXPECT_EQ(+Events().return_depth, r.picked >= 0 ? 0 : 1) << "a choice returns";
  }
  Point(Vnav().active_point, 1);
  Point(Vnav().next_point, 2);
  SetFurtherPoints(3);
  Vnav().VNAV_mode = 2;
  Vnav().path_state = 2;
  Events().sub_page = 1;
  Complete(99, 10001, &CduUnderTest::HandleVwptSelKeys);
  EXPECT_EQ(+Vnav().active_point.id, -1);
  EXPECT_EQ(+Vnav().next_point.id, -1);
  for (const tFMS_vnav_point& p : Vnav().points) EXPECT_EQ(+p.id, -1);
  EXPECT_EQ(+Vnav().VNAV_mode, 0);
  EXPECT_EQ(+Vnav().path_state, 0);
}

// The approach runs from entry id 101 to the runway at 103, so the point at entry 1 is inside and
// the one at entry 0 before it. Inside, 2000 is below the 3000 in force and is refused with
// message 2, while 40 is flight level 40, 4000 ft, and is accepted. The same 2000 is stored for
// the point outside.
TEST_F(CduVnavPagesTest, AnAltitudeBelowTheOneInForceInTheApproachIsRefused) {
  SetFurtherPoints(3);  // points at entries 0, 1, 2
  ProcedureRecord& appr = Plan().approach;
  appr.set = 1;
  appr.approach_first_id = 101;
  appr.approach_runway_id = 103;
  Plan().entries[1].altitude = 3000;
  Plan().entries[1].altitude_kind = 1;
  Plan().entries[0].altitude = 3000;
  Plan().entries[0].altitude_kind = 1;
  EXPECT_EQ(system_->IsPointInApproach(Unit(), Vnav().points[1]), 1);
  EXPECT_EQ(system_->IsPointInApproach(Unit(), Vnav().points[0]), 0);
  Events().sub_page = 2;
  Complete(2000, 17051);
  EXPECT_EQ(+Vnav().points[1].altitude, 0);
  EXPECT_EQ(system_->vnavMessage[0], 2);
  // Reset so that the check at the end proves the accepted altitude posted no message.
  system_->vnavMessage[0] = 0;
  Complete(2000, 17050);
  EXPECT_EQ(+Vnav().points[0].altitude, 2000) << "before the approach";
  Complete(40, 17051);
  EXPECT_EQ(+Vnav().points[1].altitude, 4000);
  EXPECT_EQ(system_->vnavMessage[0], 0);
  appr.set = 0;
  EXPECT_EQ(system_->IsPointInApproach(Unit(), Vnav().points[1]), 0);
}

// Line numbers count from the active entry, here entry 1, so number 3 is entry 1 + 3 - 1 = 3 with
// id 103. Number 6 would be entry 6 of a plan that ends at 5. A valid number makes the TO point,
// unsets the next one and sets VNAV_mode to 2 with a recompute. It calls page 27 and empties the
// stack, so the earlier pages are not returned to.
TEST_F(CduVnavPagesTest, VerticalToMakesTheToPointAndEmptiesTheReturnStack) {
  Unit().nav.active_to = Plan().entries[1];
  Plan().entries[3].altitude = 3000;
  Plan().entries[3].altitude_kind = 3;
  std::snprintf(Plan().entries[4].leg_code, 3, "VM");
  Point(Vnav().next_point, 2);
  Events().return_depth = 3;
  for (double none : {0.0, 6.0, 4.0}) {  // before the list, past the plan, a leg ending nowhere
    Complete(none, 65535, &CduUnderTest::HandleVerticalToKeys);
    EXPECT_EQ(+Vnav().active_point.id, -1) << none;
    EXPECT_EQ(+Events().page_call_request, 0);
  }
  system_->vnavPointPassed[0] = 1;
  Complete(3, 65535, &CduUnderTest::HandleVerticalToKeys);
  EXPECT_EQ(+Vnav().active_point.id, 103);
  EXPECT_EQ(+Vnav().active_point.angle_valid, 1);
  EXPECT_EQ(+Vnav().next_point.id, -1);
  EXPECT_EQ(+Vnav().VNAV_mode, 2);
  EXPECT_EQ(+Vnav().recompute, 1);
  EXPECT_EQ(+Vnav().vto_offset, 1);
  EXPECT_EQ(system_->vnavPointPassed[0], 0);
  EXPECT_EQ(+Events().page_call_request, 27);
  EXPECT_EQ(+Events().return_depth, 0);
  EXPECT_EQ(Cdu().last_drawn_page, 255);
}

// Whole passes. The renderer holds the screen for a while from the pass
// the choice on VWPT SEL returns to VNAV PATH; a pilot types the TO point's
// offset, altitude and target V/S as fast as the hold-off lets him. However
// late the page is drawn, each entry reaches its field.
TEST_F(CduVnavPagesTest, EntriesTypedWhileTheScreenLagsReachTheirFields) {
  int held = 0;  // passes the renderer still holds the screen
  // The flag is set before the pass it applies to, so held = 3 makes exactly the next three passes
  // see a busy screen.
  const auto pass = [&] {
    Unit().interfce.vector_in_redraw = held > 0 ? 1 : 0;
    if (held > 0) --held;
    RunPasses(1);
  };
  // Pressed once a page change's hold-off is over, let go once released.
  const auto press = [&](uint8_t code) {
    // The hold-off counts as over only when it belongs to the page now shown; a zero from the page
    // before would let the key go too early. The limits on both loops keep a stuck key from
    // hanging the test.
    for (int i = 0; i < 20 && (Cdu().key_holdoff != 0 || Cdu().key_holdoff_page != Events().page_id); ++i) pass();
    Write(code);
    for (int i = 0; i < 100 && KeyInput() != 0; ++i) pass();
    pass();
  };
  Operate();
  for (int passes : {0, 1, 3, 12, 40}) {
    SCOPED_TRACE(testing::Message() << "the screen held for " << passes << " passes");
    // Values from the round before would satisfy the checks even if this round's entries were
    // lost, so they are wiped first.
    Vnav().active_point = tFMS_vnav_point{};
    Vnav().target_VS = 0.0f;
    Tap(cdu_key::kVnav);
    Tap(cdu_key::kL3);
    ASSERT_EQ(+Events().page_id, 29);
    Tap(cdu_key::kDigit0 + 1);
    // Set just before the ENTER that completes the choice, so the hold covers the return to VNAV
    // PATH and, for the longer values, the typing after it.
    held = passes;
    press(cdu_key::kEnter);
    // Codes below 10 are digits and 10 is ENTER. The 5 becomes offset -5, 90 becomes flight level
    // 90 or 9000 ft, and 1500 becomes a target of -1500.
    for (uint8_t code : {5, 10, 9, 0, 10, 1, 5, 0, 0, 10})  // 5 ENTER 90 ENTER 1500 ENTER
      press(code == 10 ? cdu_key::kEnter : static_cast<uint8_t>(cdu_key::kDigit0 + code));
    for (int i = 0; i < 10; ++i) pass();
    EXPECT_EQ(+Events().page_id, 27);
    EXPECT_EQ(+Vnav().active_point.id, 100);
    EXPECT_EQ(+Vnav().active_point.offset, -5);
    EXPECT_EQ(+Vnav().active_point.altitude, 9000);
    EXPECT_EQ(+Vnav().active_point.flight_level, 1);
    EXPECT_FLOAT_EQ(+Vnav().target_VS, -1500.0f);
  }
}

// MESSAGE.

TEST_F(CduVnavPagesTest, MessagePageListsEightMessagesASubPage) {
  system_->DrawMessagePage(Unit(), true);
  EXPECT_EQ(Row(0), "      MESSAGE 1/1       ");
  for (int r = 1; r <= 9; ++r) EXPECT_EQ(Row(r), std::string(24, ' ')) << r;
  EXPECT_EQ(Row(10), "qDATALINK        RETURNw");

  // The list shows the newest message first. Numbers 8 down to 1 fill rows 2 to 9 of the first
  // sub-page, and number 0 is left for the second.
  for (int i = 0; i < 9; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "MESSAGE NUMBER %d", i);
    system_->PostFmsMessage(Unit(), text);
  }
  system_->DrawMessagePage(Unit(), false);
  EXPECT_EQ(+Events().sub_page_count, 2);
  EXPECT_EQ(Row(2), "MESSAGE NUMBER 8        ");
  EXPECT_EQ(Attr(0, 2), kGreen | kSmall);
  EXPECT_EQ(Row(9), "MESSAGE NUMBER 1        ");
  Events().sub_page = 2;
  system_->DrawMessagePage(Unit(), false);
  EXPECT_EQ(Row(2), "MESSAGE NUMBER 0        ");
  EXPECT_EQ(Row(3), std::string(24, ' '));

  // A row has 24 columns, so the 26 letters are cut after X.
  system_->PostFmsMessage(Unit(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  Events().sub_page = 1;
  system_->DrawMessagePage(Unit(), false);
  EXPECT_EQ(Row(2), "ABCDEFGHIJKLMNOPQRSTUVWX");
}

// Leaving goes through the return stack, back to page 6, and empties the message list on the way.
// A key that does not leave keeps both the page and the message.
TEST_F(CduVnavPagesTest, R5AndBackLeaveMessageAndEmptyTheList) {
  for (uint8_t key : {cdu_key::kR5, cdu_key::kBack, cdu_key::kL5}) {
    SCOPED_TRACE(+key);
    system_->PostFmsMessage(Unit(), "CHECK POSITION");
    Events().page_id = 30;
    Events().return_depth = 1;
    Events().return_pages[0] = 6;
    Events().return_sub_pages[0] = 1;
    Events().key_edge = key;
    system_->HandleMessageKeys(Unit());
    const bool leaves = key != cdu_key::kL5;  // L5's prompt is drawn, but the key does nothing
    EXPECT_EQ(+Events().page_id, leaves ? 6 : 30);
    EXPECT_EQ(Cdu().messages.Count(), leaves ? 0 : 1);
    // L5 leaves its message in the list; clearing the count lets each round start with exactly
    // one.
    Cdu().messages.count = 0;
  }
}

}  // namespace
