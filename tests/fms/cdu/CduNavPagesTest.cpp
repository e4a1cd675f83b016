/*
 * Draws the NAV and NAV LEG pages straight from state the tests write, without keys, and reads
 * back characters, attributes, lines and the table of entry fields. The inputs are the unit's
 * plan, navigation, VNAV and sensor data, the shared aircraft data behind Fde and the
 * heading-select layout byte. Draw and DrawLeg set the sub-page and call the drawing method once.
 * Some results depend on earlier calls: the heading panel counts its calls and blinks, and the
 * selected field carries over from one drawing to the next, so the order of draws within a test
 * matters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "blocks/FDESystemData.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduScreen.h"
#include "tests/fms/cdu/CduTestBed.h"

namespace {

using namespace cdu_screen;
constexpr char kDeg = static_cast<char>(0xB0);
constexpr double kRadPerDeg = 3.14159265358979323846 / 180.0;
constexpr int64_t kMidnight = 1765843200;  // 2025-12-16 00:00 UTC
const std::string kBlankRow(24, ' ');

// Adds predictions to the shared test entry so that times, course and distance have something to
// show: 0.5 h appears as 0+30, and an ETA 9 h 5 min after midnight as 09:05.
tFMS_waypoint Entry(const char* ident, int32_t id) {
  tFMS_waypoint w = EnRouteTestEntry(ident, id);
  w.predictedDistance = 12.0f;
  w.predictedCourse = 87.0f;
  w.predictedTime = 0.5f;
  w.predictedEta = kMidnight + 9 * 3600 + 5 * 60;
  return w;
}

// The NAV and NAV LEG pages drawn directly on the navigation state the tests
// write: a plan ALPHA, BRAVO, CHARL, DELTA flown from ALPHA to BRAVO.
class CduNavPagesTest : public CduTestBed {
 protected:
  CduNavPagesTest() {
    const char* idents[] = {"ALPHA", "BRAVO", "CHARL", "DELTA"};
    for (int i = 0; i < 4; ++i) Plan().entries[i] = Entry(idents[i], 101 + i);
    Plan().count = 4;
    Plan().approach.approach_first_id = -1;
    // The active legs are copies, so a test that changes a plan entry afterwards has to copy it
    // again for the change to reach the TO leg.
    Nav().active_from = Plan().entries[0];
    Nav().active_to = Plan().entries[1];
    Nav().direct_to_entry_id = 103;
  }
  tFMS_flight_plan& Plan(int n = 0) { return Unit(n).mainFlightPlan; }
  FMCNavType& Nav(int n = 0) { return Unit(n).nav; }
  FMCCoursorsType& Fields(int n = 0) { return Unit(n).coursors; }
  FDESystemData& Fde() { return *GetFDESystemData(&registry_); }
  uint8_t& HeadingSelectLayout(int n = 0) { return system_->approachHeadingSelect[n]; }
  // A true first stands for a page change, and false for the repeated calls while the page stays;
  // the heading panel and the field selection behave differently for the two.
  void Draw(int sub_page, bool first = true, int n = 0) {
    Events(n).sub_page = static_cast<uint16_t>(sub_page);
    system_->DrawNavPage(Unit(n), first);
  }
  void DrawLeg(int sub_page, bool first = true) {
    Events().sub_page = static_cast<uint16_t>(sub_page);
    system_->DrawNavLegPage(Unit(), first);
  }
  std::string Text(int row, int column, int length, int n = 0) { return Row(row, n).substr(column, length); }
  // Joins the drawn rows into one string, so that one comparison tells whether any character
  // changed; attributes and lines are not part of it.
  std::string Screen(int n = 0) {
    std::string s;
    for (int r = 0; r < kDrawnRows; ++r) s += Row(r, n);
    return s;
  }
};

TEST_F(CduNavPagesTest, LayoutAndTitleFollowTheApproachStateAndHeadingMode) {
  struct Case {
    uint8_t approach_state, heading_mode;
    int sub_page, count;
    int title_column;
    const char* title;  // from title_column
    int mark_row, mark_column;
    const char* mark;  // a text only that sub-page shows
    const char* note;
  };
  // Approach state 2 brings the four NAV APPR sub-pages, while state 1 keeps the three NAV ones.
  // Heading mode during an approach mixes both: three sub-pages with the NAV contents under the
  // NAV APPR title.
  const Case cases[] = {
      {0, 0, 1, 3, 7, "NAV    1/ 3 m", 9, 0, "WND", "NAV 1"},
      {1, 0, 2, 3, 7, "NAV    2/ 3 m", 9, 0, "TAILWIND", "NAV 2 with an armed approach"},
      {0, 0, 3, 3, 0, "       ", 3, 0, "FMS1 POS", "the position sub-page has no title"},
      {2, 0, 1, 4, 6, "NAV APPR 1/4", 10, 0, "VDEV", "NAV APPR 1"},
      {2, 0, 2, 4, 6, "NAV APPR 2/4", 9, 0, "XWND", "NAV APPR 2"},
      {2, 0, 3, 4, 6, "NAV APPR 3/4", 9, 0, "TAILWIND", "NAV APPR 3 is NAV 2"},
      {2, 0, 4, 4, 0, "       ", 3, 16, "NAV MODE", "NAV APPR 4 is the position sub-page"},
      {2, 1, 1, 3, 6, "NAV APPR 1/3", 9, 0, "WND ", "heading mode in an approach: NAV 1, titled NAV APPR"},
  };
  for (const Case& c : cases) {
    Nav().approach_state = c.approach_state;
    Nav().hdg_sel_mode = c.heading_mode;
    Draw(c.sub_page);
    EXPECT_EQ(+Events().sub_page_count, c.count) << c.note;
    EXPECT_EQ(Text(0, c.title_column, std::strlen(c.title)), c.title) << c.note;
    EXPECT_EQ(Text(c.mark_row, c.mark_column, std::strlen(c.mark)), c.mark) << c.note;
  }
}

TEST_F(CduNavPagesTest, ASubPageTheLayoutLacksLeavesThePreviousScreen) {
  Nav().approach_state = 2;
  Draw(4);
  const std::string before = Screen();
  Nav().approach_state = 0;  // three sub-pages now
  Draw(4);
  EXPECT_EQ(+Events().sub_page_count, 3);
  EXPECT_EQ(Screen(), before);
}

TEST_F(CduNavPagesTest, TheApproachLineShowsTheFacilityAndFrequencyForLocalizerKinds) {
  Nav().approach_state = 2;
  ProcedureRecord& a = Plan().approach;
  std::snprintf(a.name, sizeof a.name, "I27");
  std::snprintf(a.runway, sizeof a.runway, "27");
  std::snprintf(a.approach_ils_ident, sizeof a.approach_ils_ident, "IABC");
  // The frequency is held in hundredths, so 11030 is shown as 110.30.
  a.approach_frequency = 11030;
  a.type = 'I';
  Draw(1);
  EXPECT_EQ(Row(1), "I27  ILS 27  IABC 110.30");
  EXPECT_EQ(Attr(0, 1), kGreen | kLarge);
  EXPECT_EQ(Attr(5, 1), kGreen | kSmall);

  a.type = 'V';
  Draw(1);
  EXPECT_EQ(Row(1), "I27  VOR     27         ") << "no facility or frequency; the runway further right";
  // An empty name leaves its columns blank instead of moving the rest left. Type B is a localizer,
  // so it has its facility and frequency like type I.
  a.name[0] = '\0';
  a.type = 'B';
  Draw(2);
  EXPECT_EQ(Row(1), "     LOC 27  IABC 110.30");
}

TEST_F(CduNavPagesTest, ApproachStatusRowsByStatusAndPendingRequest) {
  struct Case {
    int sub_page;
    uint8_t approach_state, status, request;
    const char* status_text;  // columns 19..23 of row 5
    const char* prompt;       // of row 6
    uint8_t prompt_size;
  };
  // A pending request blanks both the status and the prompt on NAV, whereas NAV APPR keeps the
  // prompt and, for status 4, the word MISD as well.
  const Case cases[] = {
      {1, 0, 0, 0, "     ", "APPR ", kSmall}, {1, 0, 1, 0, "ARM  ", "APPRw", kLarge},
      {1, 0, 2, 0, "TUNE ", "APPRw", kLarge}, {1, 0, 3, 0, "ACT  ", "APPRw", kLarge},
      {2, 0, 4, 0, "MISD ", "APPRw", kLarge}, {2, 0, 5, 0, "CNCL ", "APPRw", kLarge},
      {1, 0, 1, 1, "     ", "     ", 0},      // a pending request hides both on NAV
      {1, 2, 1, 1, "     ", "APPRw", kLarge},  // NAV APPR: always the prompt
      {2, 2, 4, 1, "MISD ", "APPRw", kLarge},  // and the missed-approach word
      {1, 2, 5, 0, "CNCL ", "APPRw", kLarge},
  };
  for (const Case& c : cases) {
    Nav().approach_state = c.approach_state;
    Nav().approachStatus = c.status;
    Nav().approachRequest = c.request;
    Draw(c.sub_page);
    const std::string note = "status " + std::to_string(c.status) + " request " + std::to_string(c.request);
    EXPECT_EQ(Text(5, 19, 5), c.status_text) << note;
    EXPECT_EQ(Text(6, 19, 5), c.prompt) << note;
    if (c.prompt_size) {
      EXPECT_EQ(Attr(19, 6) & kLarge, c.prompt_size) << note;
    }
  }
}

TEST_F(CduNavPagesTest, FromToAndNextWithEtasOnNav) {
  // FROM, TO and NEXT are on rows 2, 4 and 6, and the data of the TO and NEXT legs on the rows
  // above them, 3 and 5.
  Draw(1);
  EXPECT_EQ(Text(2, 3, 5), "ALPHA");
  EXPECT_EQ(Attr(3, 2), kGreen | kLarge);
  EXPECT_EQ(Text(2, 13, 5), "09:05");
  EXPECT_EQ(Text(3, 14, 4), "0+30") << "the TO leg's remaining time";
  EXPECT_EQ(Attr(14, 3), kMagenta | kSmall);
  EXPECT_EQ(Text(4, 3, 5), "BRAVO");
  EXPECT_EQ(Attr(3, 4), kMagenta | kLarge);
  EXPECT_EQ(Text(4, 13, 5), "09:05");
  EXPECT_EQ(Text(6, 3, 5), "CHARL");
  EXPECT_EQ(Attr(3, 6), kGreen | kLarge);
  EXPECT_EQ(Attr(13, 6), kGreen | kSmall);
  EXPECT_EQ(Text(5, 14, 4), "0+30");

  // A hold goes on until the pilot asks to leave it.
  std::snprintf(Nav().active_to.leg_code, sizeof Nav().active_to.leg_code, "HM");
  Draw(1);
  EXPECT_EQ(Text(6, 3, 8), "(HOLD)  ");
  Nav().holdExitRequest = 1;
  Draw(1);
  EXPECT_EQ(Text(6, 3, 5), "CHARL");

  // An id missing from the plan shows the number prompt for NEXT. Entry kind 0 means no leg, which
  // shows dashes and leaves the data row blank.
  Nav().direct_to_entry_id = 999;  // not in the plan
  Nav().active_to.entry_kind = 0;
  Nav().active_from.entry_kind = 0;
  Draw(2);
  EXPECT_EQ(Text(6, 3, 8), "  # ----");
  EXPECT_EQ(Text(4, 3, 8), "--------");
  EXPECT_EQ(Attr(3, 4), kGreen | kLarge);
  EXPECT_EQ(Text(3, 0, 13), std::string(13, ' '));
  EXPECT_EQ(Text(2, 3, 8), "--------");
}

TEST_F(CduNavPagesTest, FromToAndNextWithCourseDistanceAngleAndAltitudeOnNavAppr) {
  Nav().approach_state = 2;
  // INBOUND replaces the ident when FROM is the approach's first entry; with 555 further down no
  // entry matches, and ALPHA returns.
  Plan().approach.approach_first_id = 101;  // ALPHA is the final approach fix
  Plan().entries[1].altitude = 3000;
  Plan().entries[1].altitude_kind = 3;
  Nav().active_to = Plan().entries[1];
  Unit().vnav.active_point.id = 102;
  Unit().vnav.active_point.angle = -3.0f;
  Draw(1);
  EXPECT_EQ(Text(2, 3, 8), "INBOUND ");
  EXPECT_EQ(Text(2, 13, 5), "     ") << "no ETA";
  EXPECT_EQ(Text(3, 0, 4), std::string("087") + kDeg);
  // Distance and altitude are placed by their last column: 12.0NM is six characters, so ending on
  // 10 it starts on 5.
  EXPECT_EQ(Text(3, 5, 6), "12.0NM") << "the distance ends at column 10";
  EXPECT_EQ(Text(3, 12, 6), std::string("-3.00") + kDeg);
  EXPECT_EQ(Attr(12, 3), kMagenta | kSmall);
  EXPECT_EQ(Text(4, 3, 5), "BRAVO");
  EXPECT_EQ(Text(4, 12, 6), "3000FT") << "ends at column 17";
  EXPECT_EQ(Text(6, 3, 5), "CHARL");
  EXPECT_EQ(Text(5, 0, 4), std::string("087") + kDeg);

  Plan().approach.approach_first_id = 555;
  Draw(2);
  EXPECT_EQ(Text(2, 3, 5), "ALPHA");
}

TEST_F(CduNavPagesTest, TheCmdHdgPanelIsDrawnOnEveryEighthCallAndBlinksAnUnconfirmedHeading) {
  HeadingSelectLayout() = 1;
  Nav().hdg_sel_mode = 1;
  Nav().commandedHeading = 45;
  Nav().turn_direction = 2;
  Draw(1, true);  // a page change always draws
  EXPECT_EQ(Text(1, 13, 11), "    CMD HDG");
  EXPECT_EQ(Text(1, 5, 7), "HDG SEL") << "heading mode on row 1";
  EXPECT_EQ(Text(2, 19, 5), "     ") << "the first drawing is the blank phase";
  EXPECT_EQ(Text(10, 15, 9), "CNCL HDGw");
  EXPECT_EQ(Text(6, 19, 5), "MNVRw");
  EXPECT_EQ(Text(8, 19, 5), "APPR ");
  EXPECT_EQ(+Fields().fields[6].kind, cdu_field::kWhole);
  EXPECT_TRUE(HasLine(13, 2, 13, 10));
  EXPECT_TRUE(HasLine(0, 7, 13, 7));

  const std::string shown = Screen();
  // Changes the state while no drawing is due: calls 2 to 7 must leave the screen as it was, and
  // call 8 shows the change as RTN.
  Nav().hdg_sel_mode = 0;  // would show RTN
  for (int call = 2; call <= 7; ++call) {
    Draw(1, false);
    EXPECT_EQ(Screen(), shown) << "call " << call;
  }
  Draw(1, false);
  EXPECT_EQ(Text(2, 19, 5), std::string("R045") + kDeg) << "the eighth call draws the other phase";
  EXPECT_EQ(Text(10, 20, 4), "RTNw");
  EXPECT_EQ(Text(10, 15, 5), "     ");

  // The keys' copy forces the drawing; the blink flips on.
  Cdu().nav_redraw_copy = 1;
  Draw(1, false);
  EXPECT_EQ(Text(2, 19, 5), "     ");
  EXPECT_EQ(Cdu().nav_redraw_copy, 0);

  // Entered, or being edited, it stays.
  Cdu().heading_entered = 1;
  Cdu().heading_relative = 1;
  Draw(1, true);
  Draw(1, true);
  EXPECT_EQ(Text(2, 19, 5), std::string("R045") + kDeg);
  EXPECT_EQ(Text(2, 14, 4), "TURN");
  Cdu().heading_entered = 0;
  Fields().active_field = 6;
  for (int i = 0; i < 2; ++i) {
    Cdu().nav_redraw_copy = 1;  // a first drawing would forget the field
    Draw(1, false);
    EXPECT_EQ(Text(2, 20, 3), "045");
  }
}

TEST_F(CduNavPagesTest, TheCmdHdgPanelShowsTheInterceptState) {
  HeadingSelectLayout() = 1;
  Nav().hdg_sel_mode = 1;
  struct Case {
    uint8_t armed, valid;
    int column;
    const char* text;
    uint8_t size;
  };
  // Armed wins over valid: once armed, the text is HDG SELw in large type whether or not an
  // intercept is possible. INTERCEPTw is offered when one is possible and not yet armed.
  const Case cases[] = {{0, 0, 16, "HDG SEL ", kSmall},
                        {0, 1, 14, "INTERCEPTw", kLarge},
                        {1, 0, 16, "HDG SELw", kLarge},
                        {1, 1, 16, "HDG SELw", kLarge}};
  for (const Case& c : cases) {
    Nav().hdg_intercept = c.armed;
    Nav().interceptValid = c.valid;
    Draw(2, true);
    EXPECT_EQ(Text(4, c.column, std::strlen(c.text)), c.text) << int(c.armed) << int(c.valid);
    EXPECT_EQ(Attr(c.column, 4) & kLarge, c.size);
  }
  EXPECT_EQ(Text(1, 3, 9), "INTERCEPT") << "armed: row 1 says so";
}

TEST_F(CduNavPagesTest, CrossTrackLetterMagnitudeAndPhaseLetter) {
  struct Case {
    double xtk;
    uint8_t phase;
    const char* text;  // columns 0..11 of row 8
  };
  // Positive is left; negative and zero are right. The magnitude fills four columns: 0.126 rounds
  // to 0.13, 12.34 gives up a decimal to show 12.3, and 150 is held at 99.9. Phase 7 has no letter
  // and leaves the brackets empty.
  const Case cases[] = {{-0.126, 1, "XTK(E) R0.13"}, {12.34, 0, "XTK(E) L12.3"}, {150.0, 2, "XTK(T) L99.9"},
                        {0.0, 3, "XTK(A) R0.00"},    {-5.0, 7, "XTK( ) R5.00"}};
  for (const Case& c : cases) {
    Nav().cross_track = c.xtk;
    Nav().navPhase = c.phase;
    Draw(1);
    EXPECT_EQ(Text(8, 0, 12), c.text) << "NAV 1";
    Draw(2);
    EXPECT_EQ(Text(8, 0, 13), std::string(c.text).insert(7, " ")) << "NAV 2: one column further";
    Nav().approach_state = 2;
    Draw(2);
    EXPECT_EQ(Text(8, 0, 12), c.text) << "NAV APPR 2";
    Nav().approach_state = 0;
  }
}

TEST_F(CduNavPagesTest, TheSxtkLineAndFieldFollowTheOffsetAndTheEntryRequest) {
  Nav().cross_track = 0.5;
  // A request shows the line even while the offset is 0. SXTK takes row 8, XTK moves up to row 7,
  // and the rule on row 7 is shortened to start at column 13 so that it does not run through the
  // text.
  Cdu().sxtk_request = 1;
  Draw(1);
  EXPECT_EQ(Cdu().sxtk_shown, 1);
  EXPECT_EQ(+Fields().active_field, 4) << "the cursor goes to the SXTK field";
  EXPECT_EQ(+Fields().fields[4].kind, cdu_field::kFixedPoint);
  EXPECT_EQ(Cdu().sxtk_direction, 1) << "left unless chosen";
  EXPECT_EQ(Text(7, 0, 12), "XTK(E) L0.50");
  EXPECT_EQ(Text(8, 0, 12), "SXTK   L0.00");
  EXPECT_EQ(Attr(0, 8), kMagenta | kSmall);
  EXPECT_EQ(Attr(7, 8), kWhite | kSmall);
  EXPECT_TRUE(HasLine(13, 7, 23, 7));

  Cdu().sxtk_request = 0;
  // The offset is positive to the right, the opposite of the cross track, which is positive to the
  // left.
  Nav().sxtk = 2.5;
  Cdu().sxtk_direction = 2;
  Draw(2, false);
  EXPECT_EQ(Text(8, 0, 12), "SXTK   R2.50");
  EXPECT_EQ(Text(7, 0, 12), "XTK(E) L0.50") << "NAV 2 with the SXTK line: the letter at column 7";

  // With neither an offset nor a request the line goes, the side is forgotten and the field is
  // removed, so XTK returns to row 8 under the full rule.
  Nav().sxtk = 0.0;
  Draw(1, false);
  EXPECT_EQ(Cdu().sxtk_shown, 0);
  EXPECT_EQ(Cdu().sxtk_direction, 0);
  EXPECT_EQ(+Fields().fields[4].kind, cdu_field::kNone);
  EXPECT_EQ(Text(8, 0, 4), "XTK(");
  EXPECT_TRUE(HasLine(0, 7, 23, 7));
}

TEST_F(CduNavPagesTest, LowerHalfOfNav1GroundSpeedWindAndNavigationPerformance) {
  Fde().GS = 245.7;
  // The variation is taken off the wind direction and the result folded into one turn: 10 - 15
  // gives 355, and further down 350 + 20 gives 010.
  Fde().environmentalData.windDirection_dgr = 10.0;
  Fde().flightInstrumentData.magVar_rad = 15.0 * kRadPerDeg;
  // Wind speed is rounded, 14.5 to 15, while the ground speed is cut, 245.7 to 245.
  Fde().environmentalData.windSpeed_kt = 14.5;
  // A zero ANP counts as no value and shows dashes. Later in the test, ANP and RNP that are too
  // large are held at 9.99, whereas a ground speed that does not fit turns to dashes.
  Nav().anpValue = 0.0;
  Nav().rnpValue = 2.0;
  Nav().rnpManual = 1;
  Draw(1);
  EXPECT_EQ(Text(8, 14, 10), "GS     245");
  EXPECT_EQ(Text(9, 0, 13), std::string("WND  355") + kDeg + "/ 15");
  EXPECT_EQ(Text(9, 14, 10), "ANP   -.--");
  EXPECT_EQ(Text(10, 14, 10), "RNP(M)2.00") << "(M) right before the value";

  Fde().GS = 5000.0;  // does not fit
  Fde().environmentalData.windDirection_dgr = 350.0;
  Fde().flightInstrumentData.magVar_rad = -20.0 * kRadPerDeg;
  Nav().anpValue = 12.5;
  Nav().rnpValue = 10.0;
  Nav().rnpManual = 0;
  Draw(1);
  EXPECT_EQ(Text(8, 21, 3), "---");
  EXPECT_EQ(Text(9, 5, 3), "010");
  EXPECT_EQ(Text(9, 20, 4), "9.99");
  EXPECT_EQ(Text(10, 17, 7), "   9.99");
}

TEST_F(CduNavPagesTest, LowerHalfOfNav2WindComponentsBearingAndTrackAngleError) {
  Fde().GS = 180.0;
  Fde().environmentalData.windSpeed_kt = 20.2;
  Fde().environmentalData.windDirection_dgr = 270.0;
  struct Case {
    double headwind, tke;
    const char* row9_left;  // columns 0..12
    const char* tke_text;   // columns 19..23 of row 10
  };
  // A positive component is a headwind, and zero counts as tailwind. The component is cut, 12.7 to
  // 12, but the track angle error is rounded, -2.7 to 3, and is to the right when negative or
  // zero.
  const Case cases[] = {{12.7, -2.7, "HEADWIND   12", "R003"}, {-3.0, 2.4, "TAILWIND    3", "L002"},
                        {0.0, 0.0, "TAILWIND    0", "R000"}};
  for (const Case& c : cases) {
    Fde().environmentalData.headwind_kt = c.headwind;
    Nav().track_angle_error = c.tke;
    Nav().bearingToGo = 87.6;
    Draw(2);
    EXPECT_EQ(Text(9, 0, 13), c.row9_left);
    EXPECT_EQ(Text(9, 15, 9), std::string("BRG  087") + kDeg);
    EXPECT_EQ(Text(10, 15, 3), "TKE");
    EXPECT_EQ(Text(10, 19, 5), std::string(c.tke_text) + kDeg);
  }
  EXPECT_EQ(Text(8, 15, 9), "GS    180");
  EXPECT_EQ(Text(10, 0, 13), std::string("WIND 270") + kDeg + "/ 20");
}

TEST_F(CduNavPagesTest, LowerHalvesOfNavApprCrosswindVerticalDeviationAndRequiredVerticalSpeed) {
  Nav().approach_state = 2;
  Fde().GS = 140.0;
  struct Case {
    double crosswind;
    const char* text;  // columns 8..12 of row 9
  };
  // The crosswind is rounded, with halves going up in magnitude, and a small one has no side
  // letter: -0.5 shows a 1 without a letter, while -6.6 shows L and 7.
  for (const Case& c : {Case{0.4, "    0"}, Case{-6.6, "L   7"}, Case{2.0, "R   2"}, Case{-0.5, "    1"}}) {
    Fde().environmentalData.crosswind_kt = c.crosswind;
    Draw(2);
    EXPECT_EQ(Text(9, 0, 4), "XWND");
    EXPECT_EQ(Text(9, 8, 5), c.text) << c.crosswind;
  }
  EXPECT_EQ(Text(9, 14, 10), "GS     140");

  // VNAV off.
  EXPECT_EQ(Text(8, 14, 10), "VDEV------");
  EXPECT_EQ(Text(10, 14, 10), "VSR  -----");
  Draw(1);
  EXPECT_EQ(Text(10, 0, 12), "VDEV  ------");
  EXPECT_EQ(Text(8, 13, 2), "GS");
  EXPECT_EQ(Attr(13, 8), kWhite | kLarge);

  // With path state 2 the dashes give way to numbers; the deviation is cut, -250.7 to -250.
  Unit().vnav.path_state = 2;
  Unit().vnav.vertical_deviation = -250.7f;
  Unit().vnav.active_point.vertical_speed = 300.0f;
  Draw(1);
  EXPECT_EQ(Text(10, 0, 12), "VDEV  -250  ");
  Draw(2);
  EXPECT_EQ(Text(8, 14, 10), "VDEV  -250");
  EXPECT_EQ(Text(10, 14, 10), "VSR   300 ") << "left-justified in four, ending at column 23";
  Unit().vnav.active_point.vertical_speed = -1800.0f;
  Draw(2);
  EXPECT_EQ(Text(10, 14, 10), "VSR  -1800");
}

TEST_F(CduNavPagesTest, EveryDrawWithoutThePanelLeavesNoFieldActiveOnNav2AndNavAppr) {
  for (uint8_t state : {uint8_t(0), uint8_t(2)}) {
    Nav().approach_state = state;
    for (int sub_page : {1, 2}) {
      if (state == 0 && sub_page == 1) continue;  // NAV 1 keeps its fields
      Fields().active_field = 6;
      // A repeated call, so the field is cleared by the drawing itself and not by a page change.
      Draw(sub_page, false);
      EXPECT_EQ(+Fields().active_field, 0) << int(state) << " " << sub_page;
    }
  }
  Nav().approach_state = 0;
  // NAV 1 keeps its RNP field, number 10 with id 10005, selected, but has no heading field while
  // the panel is closed.
  Fields().active_field = 10;
  Draw(1, false);
  EXPECT_EQ(+Fields().active_field, 10);
  EXPECT_EQ(+Fields().fields[10].kind, cdu_field::kFixedPoint);
  EXPECT_EQ(+Fields().fields[10].field_id, 10005);
  EXPECT_EQ(+Fields().fields[6].kind, cdu_field::kNone);
}

TEST_F(CduNavPagesTest, ThePositionSubPageShowsEachUnitsPositionAndSensors) {
  struct Case {
    uint8_t gps, irs;
    const char* mode;
  };
  const Case cases[] = {{1, 1, "  GPS/IRS"}, {1, 0, "      GPS"}, {0, 1, "      IRS"}, {0, 0, "NO SENSOR"}};
  for (int n = 0; n < 2; ++n) {
    // Radians go in, degrees and decimal minutes come out: 48.5 gives N 48 30.0, and -11.25 gives
    // W 11 15.0.
    Unit(n).sensorData.latitude = 48.5 * kRadPerDeg;
    Unit(n).sensorData.longitude = -11.25 * kRadPerDeg;
    Unit(n).nav.rnpValue = 1.0;
    Unit(n).nav.anpValue = 0.05;
    for (const Case& c : cases) {
      Unit(n).sensorData.GPS_.available = c.gps;
      Unit(n).sensorData.IRS_.available = c.irs;
      Draw(3, true, n);
      EXPECT_EQ(Row(0, n), kBlankRow);
      EXPECT_EQ(Text(3, 0, 8, n), n == 0 ? "FMS1 POS" : "FMS2 POS");
      EXPECT_EQ(Text(4, 15, 9, n), c.mode) << n;
      EXPECT_EQ(Attr(23, 4, n), kGreen | kLarge);
    }
    EXPECT_EQ(Text(1, 15, 9, n), "RNP   ANP");
    EXPECT_EQ(Text(2, 14, 10, n), "1.00  0.05");
    EXPECT_EQ(Text(4, 0, 10, n), "N  48 30.0");
    EXPECT_EQ(Text(5, 0, 10, n), "W  11 15.0");
    EXPECT_EQ(Text(8, 12, 12, n), "UPDATE SENSw");
    EXPECT_EQ(Text(10, 0, 24, n), "qHOLD POS       SENSORSw");
  }
}

TEST_F(CduNavPagesTest, NavLegSubPageCountsFollowThePlanLength) {
  struct Case {
    int entries, pages;
  };
  // Eight entries fit a sub-page, so 9 entries need two and 17 need three; an empty plan still has
  // one.
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{8, 1}, Case{9, 2}, Case{17, 3}}) {
    Plan().count = 0;
    for (int i = 0; i < c.entries; ++i) Plan().entries[Plan().count++] = Entry("W", 200 + i);
    DrawLeg(1);
    EXPECT_EQ(+Events().sub_page_count, c.pages) << c.entries;
    EXPECT_EQ(Text(0, 7, 14), "NAV LEG 1/" + std::to_string(c.pages) + "  m") << c.entries;
  }
  EXPECT_EQ(Cdu().list_available_kinds, 0xFF);
}

TEST_F(CduNavPagesTest, NavLegPresetFieldListAndToMarker) {
  Plan().count = 0;
  for (int i = 0; i < 12; ++i) {
    char ident[16];
    std::snprintf(ident, sizeof ident, "W%d", i + 1);
    Plan().entries[Plan().count++] = Entry(ident, 300 + i);
  }
  // Entry 11 becomes a hold, listed by its navaid as ABC/H rather than as W11.
  std::snprintf(Plan().entries[10].leg_code, sizeof Plan().entries[10].leg_code, "HM");
  std::snprintf(Plan().entries[10].navaid.ident, sizeof Plan().entries[10].navaid.ident, "ABC");
  // TO is W10 and NEXT, id 311, is W12, so both lie on the second sub-page of the list.
  Nav().active_to = Plan().entries[9];
  Nav().direct_to_entry_id = 311;

  Cdu().nav_leg_selector = 1;
  DrawLeg(1);
  EXPECT_EQ(+Fields().active_field, 2) << "the TO line";
  EXPECT_EQ(+Fields().fields[1].field_id, 0);
  EXPECT_EQ(+Fields().fields[3].length, 2);
  EXPECT_EQ(Text(2, 13, 7), " 1 W1  ");
  EXPECT_EQ(Text(9, 13, 7), " 8 W8  ");

  DrawLeg(2, false);
  EXPECT_EQ(Text(2, 13, 7), " 9 W9  ");
  EXPECT_EQ(Text(3, 13, 7), "10>W10 ");
  EXPECT_EQ(Attr(16, 3), kYellow | kSmall);
  EXPECT_EQ(Attr(16, 2), kGreen | kSmall);
  EXPECT_EQ(Text(4, 13, 8), "11 ABC/H");
  EXPECT_EQ(Text(5, 13, 7), "12 W12 ");
  EXPECT_EQ(Text(6, 13, 11), std::string(11, ' '));
  EXPECT_EQ(Text(4, 3, 3), "W10");
  EXPECT_EQ(Attr(3, 4), kMagenta | kLarge);
  EXPECT_EQ(Text(6, 3, 3), "W12") << "the NEXT label";

  Fields().active_field = 3;
  // This is not a first drawing, so the selector is not applied again and field 3 stays selected;
  // its number field covers the NEXT label.
  DrawLeg(1, false);
  EXPECT_EQ(Text(6, 3, 10), "  #       ") << "the number field of NEXT";

  // 0xFF stands for no line, so the first drawing leaves the page without a selected field.
  Cdu().nav_leg_selector = 0xFF;
  Nav().active_to.entry_kind = 0;
  DrawLeg(1, true);
  EXPECT_EQ(+Fields().active_field, 0);
  EXPECT_EQ(Text(2, 13, 11), std::string(11, ' ')) << "no list without a selected field";
  EXPECT_EQ(Text(4, 3, 8), "--------");
  EXPECT_EQ(Attr(3, 4), kGreen | kLarge);
  EXPECT_EQ(Row(3), kBlankRow);
}

}  // namespace
