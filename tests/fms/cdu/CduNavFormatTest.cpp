/*
 * Checks how navigation values become text for the CDU, in two layers. The first tests call free
 * formatting functions on local buffers and compare the text and the returned flag. The later ones
 * go through writer methods of system_, which put the text on unit 0's screen, and read rows and
 * attributes back. Both layers take their legs from Leg; some writers also look the leg up by its
 * id in the unit's plan or VNAV points, which are filled first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "fms/cdu/CduNavFormat.h"
#include "fms/cdu/CduScreen.h"
#include "tests/fms/cdu/CduTestBed.h"

namespace {

using namespace cdu_screen;
// Held as a char so that it compares equal to the character read from the screen whether char is
// signed or not.
constexpr char kDeg = static_cast<char>(0xB0);

// Everything not set here is zero, which the tests rely on: a leg has no course, altitude or
// predictions until a test gives it some.
tFMS_waypoint Leg(const char* code, int32_t id, const char* ident = "ALPHA") {
  tFMS_waypoint w{};
  w.entry_kind = 4;
  w.id = id;
  std::snprintf(w.leg_code, sizeof w.leg_code, "%s", code);
  std::snprintf(w.fix.ident, sizeof w.fix.ident, "%s", ident);
  w.fix.kind = 1;
  return w;
}

TEST(CduNavFormat, NavaidTypeWordsByClassLetter) {
  struct Row {
    char letter;
    const char* text;
  };
  const Row rows[] = {{'B', "LOC"}, {'L', "LOC"},     {'D', "VOR DME"}, {'S', "VOR DME"}, {'E', "VOR"},
                      {'V', "VOR"}, {'I', "ILS"},     {'N', "NDB"},     {'U', "NDB"},     {'P', "GPS"},
                      {'Q', "NDB DME"}, {'R', "RNAV"}, {'T', "TACAN"},  {'X', "X"},       {'Z', ""},
                      {'i', ""},    {'\0', ""}};
  for (const Row& r : rows) {
    // Starts as junk so that an unknown letter passes only if the function itself empties the
    // text.
    char out[16] = "junk";
    FormatNavaidType(r.letter, out, sizeof out);
    EXPECT_STREQ(out, r.text) << "letter " << int(r.letter);
  }
  FormatNavaidType('B', nullptr, 16);  // a null out text is left alone
}

TEST(CduNavFormat, RemainingTimeOfTheLegsThatHaveOne) {
  struct Row {
    const char* code;
    double hours;
    bool active;  // the entry is the unit's TO entry
    const char* text;  // null: nothing shown
    const char* note;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The hours keep one digit: 12.25 h is 12+15 and shows 2+15. A whole day is taken off before
  // that, so 24.5 h shows 0+30; keeping the last digit of 24 would give 4+30.
  const Row rows[] = {
      {"TF", 0.5, false, "0+30", "half an hour"},
      {"TF", 1.75, false, "1+45", "one hour digit"},
      {"TF", 12.25, false, "2+15", "10 hours and more keep the last digit"},
      {"DF", 24.5, false, "0+30", "a day and more wraps"},
      {"CF", 25.25, false, "1+15", "course to a fix"},
      {"CA", 0.1, false, "0+06", "a course leg to an altitude"},
      {"IF", 0.25, false, "0+15", "ends at a fix"},
      {"CI", 1.0, false, nullptr, "an intercept end, though a course leg"},
      {"FM", 1.0, false, nullptr, "a manual end"},
      {"VA", 1.0, false, nullptr, "a heading leg to an altitude"},
      {"TF", 0.0, false, nullptr, "no prediction"},
      {"TF", -0.5, false, nullptr, "negative"},
      {"TF", nan, false, nullptr, "not a number"},
      {"HA", 0.5, true, "0+30", "a hold to an altitude that is the TO entry"},
      {"HA", 0.5, false, nullptr, "a hold to an altitude further on"},
      {"HM", 0.5, true, nullptr, "a manual hold"},
      {"GP", 0.5, false, nullptr, "a marker"},
  };
  for (const Row& r : rows) {
    tFMS_waypoint w = Leg(r.code, 77);
    w.predictedTime = static_cast<float>(r.hours);
    char out[16] = "";
    // The leg's id is 77, so passing 77 as the TO entry makes it the active leg and 78 makes it
    // another one; the two HA rows show the difference.
    const bool shown = FormatLegRemainingTime(w, r.active ? 77 : 78, out, sizeof out);
    EXPECT_EQ(shown, r.text != nullptr) << r.note;
    if (r.text && shown) {
      EXPECT_STREQ(out, r.text) << r.note;
    }
  }
}

TEST(CduNavFormat, VnavPointsAreFoundInTheirOrderAndAnglesThatDoNotFitAreLeftOut) {
  tFMS_vnav_type vnav{};
  vnav.active_point.id = -1;
  vnav.next_point.id = 5;
  // The further points get ids from 10 up, so the lookups of 19 and 20 below hold for exactly ten
  // of them.
  for (int k = 0; k < tFMS_vnav_type::kFurtherPoints; ++k) vnav.points[k].id = 10 + k;
  vnav.points[3].id = 5;  // a second point of entry 5: the earlier one wins
  EXPECT_EQ(FindVnavPoint(vnav, 5), &vnav.next_point);
  EXPECT_EQ(FindVnavPoint(vnav, 19), &vnav.points[9]);
  EXPECT_EQ(FindVnavPoint(vnav, 20), nullptr);

  char out[16];
  ASSERT_TRUE(FormatVnavAngle(-3.0f, out, sizeof out));
  EXPECT_EQ(std::string(out), std::string("-3.00") + kDeg);
  ASSERT_TRUE(FormatVnavAngle(0.0f, out, sizeof out));
  EXPECT_EQ(std::string(out), std::string("0.00") + kDeg);
  // The buffer has room for -123.00 and its degree sign, so the refusal comes from the formatter's
  // own limit on the width.
  EXPECT_FALSE(FormatVnavAngle(-123.0f, out, sizeof out));
  EXPECT_FALSE(FormatVnavAngle(std::numeric_limits<float>::infinity(), out, sizeof out));
}

TEST(CduNavFormat, WholeValuesThatAreNotFiniteOrDoNotFitShowDashes) {
  char out[16];
  // The fraction is cut, not rounded: 87.9 gives 087 and, further down, -99.7 gives -99, whose
  // minus sign takes one of the three places.
  EXPECT_TRUE(FormatWholeOrDashes(out, sizeof out, 87.9, 3, "%03d"));
  EXPECT_STREQ(out, "087");
  EXPECT_FALSE(FormatWholeOrDashes(out, sizeof out, 1234.0, 3, "%3d"));
  EXPECT_STREQ(out, "---");
  EXPECT_FALSE(FormatWholeOrDashes(out, sizeof out, std::numeric_limits<double>::quiet_NaN(), 6, "%-d"));
  EXPECT_STREQ(out, "------");
  EXPECT_TRUE(FormatWholeOrDashes(out, sizeof out, -99.7, 3));
  EXPECT_STREQ(out, "-99");
}

// The writers on unit 0's screen.
class CduNavWritersTest : public CduTestBed {
 protected:
  CduNavWritersTest() { system_->ClearCduScreen(Unit()); }
  std::string Text(int row, int column, int length) { return Row(row).substr(column, length); }
  tFMS_flight_plan& Plan() { return Unit().mainFlightPlan; }
};

TEST_F(CduNavWritersTest, VnavAngleAndCourseNeedALegDistance) {
  tFMS_waypoint w = Leg("TF", 42);
  Unit().vnav.active_point.id = 7;
  Unit().vnav.next_point.id = 42;
  Unit().vnav.next_point.angle = -3.0f;
  w.predictedDistance = 0.0f;
  w.predictedCourse = 87.9f;
  system_->WriteVnavAngle(Unit(), w, 12, 3, kMagenta);
  system_->WriteLegCourse(Unit(), w, 0, 3, kMagenta);
  EXPECT_EQ(Row(3), std::string(24, ' ')) << "no distance, no angle and no course";

  w.predictedDistance = 12.0f;
  system_->WriteVnavAngle(Unit(), w, 12, 3, kMagenta);
  system_->WriteLegCourse(Unit(), w, 0, 3, kMagenta);
  EXPECT_EQ(Text(3, 12, 6), std::string("-3.00") + kDeg) << "found by VNAV point 1";
  EXPECT_EQ(Text(3, 0, 4), std::string("087") + kDeg) << "the predicted course when the leg has none";
  EXPECT_EQ(Attr(0, 3), kMagenta | kSmall);

  w.course = 265.4f;
  system_->WriteLegCourse(Unit(), w, 0, 3, kMagenta);
  EXPECT_EQ(Text(3, 0, 3), "265") << "the leg's own course first";
}

TEST_F(CduNavWritersTest, VnavAltitudeEndsOnItsColumnInFeetWhateverItsSource) {
  Plan().entries[0] = Leg("TF", 42);
  Plan().entries[0].altitude = 3000;
  Plan().entries[0].altitude_kind = 1;
  Plan().entries[1] = Leg("TF", 43);
  Plan().entries[1].altitude = 9000;
  Plan().entries[1].altitude_kind = 3;
  Plan().entries[1].altitude_is_level = 1;
  Plan().entries[2] = Leg("TF", 44);
  Plan().count = 3;
  Unit().vnav.active_point.id = 42;
  Unit().vnav.next_point.id = 43;
  Unit().vnav.points[0].id = 44;
  Unit().vnav.points[1].id = 45;  // an entry no longer in the plan

  // The column given is that of the last character: six characters ending on 23 start on 18, and
  // ending on 17 they start on 12.
  system_->WriteVnavAltitude(Unit(), Plan().entries[0], 23, 4, kMagenta);
  EXPECT_EQ(Text(4, 16, 8), "  3000FT") << "columns 18 to 23";
  system_->WriteVnavAltitude(Unit(), Plan().entries[1], 17, 6, kGreen);
  EXPECT_EQ(Text(6, 12, 6), "9000FT") << "point 1 like point 0, a flight level in feet too";
  system_->WriteVnavAltitude(Unit(), Plan().entries[2], 23, 8, kGreen);
  EXPECT_EQ(Row(8), std::string(24, ' ')) << "neither a constraint nor an altitude of its own";
  Unit().vnav.points[0].altitude = 2500;
  system_->WriteVnavAltitude(Unit(), Plan().entries[2], 23, 8, kGreen);
  EXPECT_EQ(Text(8, 18, 6), "2500FT") << "the point's own altitude";
  // Entry 45 has a VNAV point but is not in the plan, and 46 has neither; both are sent to row 9
  // so that one check covers them.
  system_->WriteVnavAltitude(Unit(), Leg("TF", 45), 23, 9, kGreen);
  system_->WriteVnavAltitude(Unit(), Leg("TF", 46), 23, 9, kGreen);
  EXPECT_EQ(Row(9), std::string(24, ' ')) << "not in the plan, or no VNAV point";
}

TEST_F(CduNavWritersTest, PlanEntryIdentMarksHoldsAndIsTheLegLabelOtherwise) {
  // A hold shows its navaid's ident, not the fix's FIXX, followed by /H and, when it is flown
  // over, by a star.
  tFMS_waypoint hold = Leg("HM", 5, "FIXX");
  std::snprintf(hold.navaid.ident, sizeof hold.navaid.ident, "ABC");
  hold.fly_over = 1;
  system_->WritePlanEntryIdent(Unit(), hold, 16, 2, kGreen, kSmall);
  EXPECT_EQ(Text(2, 16, 7), "ABC/H* ");
  EXPECT_EQ(Attr(16, 2), kGreen | kSmall);

  // The blink request holds for one write: the hold comes out in magenta instead of the green
  // passed, and the writer puts the request back to 0.
  system_->cduWriteBlink = 1;
  system_->WritePlanEntryIdent(Unit(), hold, 16, 3, kGreen, kSmall);
  EXPECT_EQ(Attr(16, 3), kMagenta | kSmall | kBlink) << "blinking holds are magenta";
  EXPECT_EQ(system_->cduWriteBlink, 0);

  tFMS_waypoint tf = Leg("TF", 6, "BRAVO");
  tf.fly_over = 1;
  system_->WritePlanEntryIdent(Unit(), tf, 16, 4, kYellow, kLarge);
  system_->WriteLegLabel(Unit(), tf, 16, 5, kYellow, kLarge);
  EXPECT_EQ(Row(4), Row(5));
  EXPECT_EQ(Attr(16, 4), Attr(16, 5));
}

TEST_F(CduNavWritersTest, RemainingTimeIsWrittenFromItsColumnOnlyWhereTheLegHasOne) {
  tFMS_waypoint w = Leg("TF", 9);
  w.predictedTime = 0.5f;
  system_->WriteLegRemainingTime(Unit(), w, 14, 3, kMagenta, kSmall);
  EXPECT_EQ(Text(3, 14, 5), "0+30 ");
  tFMS_waypoint hold = Leg("HA", 9);
  hold.predictedTime = 0.25f;
  system_->WriteLegRemainingTime(Unit(), hold, 14, 5, kGreen, kSmall);
  EXPECT_EQ(Row(5), std::string(24, ' ')) << "a hold to an altitude that is not the TO entry";
  // The same id 9 now makes the hold the TO entry, and its 0.25 h appear as 0+15.
  Unit().nav.active_to = hold;
  system_->WriteLegRemainingTime(Unit(), hold, 14, 5, kGreen, kSmall);
  EXPECT_EQ(Text(5, 14, 4), "0+15");
}

}  // namespace
