/*
 * Checks how values and flight plan entries become CDU text. The first tests call free functions
 * that fill a caller's buffer; the later ones call the system's writers, which place text and
 * attributes on a unit's screen. Most tests walk a table, building a plan entry from each row and
 * comparing the result with the exact expected characters. Screen tests start from a row of dots,
 * so cells a writer skipped differ from blanks it wrote, and they refill that row wherever an
 * earlier case could show through.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "fms/cdu/CduFormat.h"
#include "fms/cdu/CduScreen.h"
#include "tests/fms/cdu/CduTestBed.h"

namespace {

using namespace cdu_screen;
// A string and not a char, so that literals can be joined to it with + in the tables below.
const std::string kDeg(1, cdu_format::kDegreeSign);
// Unix seconds. Functions that take FMS time need kYear1To1970_s added first.
constexpr int64_t k16Dec2025_132530 = 1765891530;  // 2025-12-16 13:25:30 UTC

// Everything not set here is zero, so a test sets only what its case needs. The id 7 differs from
// the active leg's 42 in the ETA test.
tFMS_waypoint Entry(const char* code, const char* fix = "") {
  tFMS_waypoint e{};
  snprintf(e.leg_code, sizeof e.leg_code, "%s", code);
  snprintf(e.fix.ident, sizeof e.fix.ident, "%s", fix);
  e.id = 7;
  return e;
}

TEST(CduFormatTest, CoordinatesAreTenCharactersWithDashesWhenUnset) {
  struct Case {
    double degrees;
    uint8_t kind;
    const char* text;
  };
  // Kind 1 is latitude and 2 longitude. Only values above zero get N or E, so 0.0 reads S or W,
  // while an unset latitude still shows N. For -33.75 the fraction gives 0.75 * 60 = 45.0 minutes.
  // 59.99 minutes round to 60.0 and the degrees stay 12.
  const Case cases[] = {
      {cdu_format::kUnsetCoordinate_rad, 1, "N  -- --.-"},
      {cdu_format::kUnsetCoordinate_deg, 2, "W --- --.-"},
      {std::nan(""), 1, "N  -- --.-"},
      {0.0, 1, "S   0 00.0"},
      {0.0, 2, "W   0 00.0"},
      {51.5, 1, "N  51 30.0"},
      {-33.75, 1, "S  33 45.0"},
      {123.25, 2, "E 123 15.0"},
      {-0.1, 2, "W   0 06.0"},
      {12.0 + 59.99 / 60.0, 1, "N  12 60.0"},  // no carry into the degrees
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char text[cdu_format::kTextSize];
    FormatCoordinate(text, sizeof text, c.degrees, c.kind);
    EXPECT_STREQ(text, c.text);
  }
}

TEST(CduFormatTest, CalendarTextsAreUpperCaseAndTimesBefore1970AreNotConverted) {
  char text[cdu_format::kTextSize];
  ASSERT_TRUE(FormatUtcTime(text, sizeof text, k16Dec2025_132530, "%d-%b-%y"));
  EXPECT_STREQ(text, "16-DEC-25");
  ASSERT_TRUE(FormatUtcTime(text, sizeof text, k16Dec2025_132530, "%H:%M:%S"));
  EXPECT_STREQ(text, "13:25:30");
  ASSERT_TRUE(FormatUtcTime(text, sizeof text, 0, "%H:%M"));
  EXPECT_STREQ(text, "00:00");
  // A failed conversion must leave the buffer as it was. Both failures are tried: a time before
  // 1970, and one whose year is too large for the calendar fields.
  strcpy(text, "KEPT");
  EXPECT_FALSE(FormatUtcTime(text, sizeof text, -1, "%H:%M"));
  EXPECT_FALSE(FormatUtcTime(text, sizeof text, std::numeric_limits<int64_t>::max(), "%H:%M"));
  EXPECT_STREQ(text, "KEPT");
}

TEST(CduFormatTest, ClockTimesAndDurationsComeFromFmsTimeOrShowDashes) {
  char text[cdu_format::kTextSize];
  FormatFmsClock(text, sizeof text, cdu_format::kYear1To1970_s + k16Dec2025_132530);
  EXPECT_STREQ(text, "13:25");
  FormatFmsClock(text, sizeof text, 0);  // year 1, before any calendar text
  EXPECT_STREQ(text, "--:--");

  struct Case {
    double hours;
    const char* text;
  };
  // Hours wrap at 24, so 25 h 1 min shows as 1+01. Negative, NaN and huge values such as 1e300
  // give dashes, since they cannot be turned into hours and minutes.
  const Case cases[] = {
      {1.0 + 25.0 / 60.0, " 1+25"}, {0.0, " 0+00"},  {12.5, "12+30"},         {25.0 + 1.0 / 60.0, " 1+01"},
      {-0.1, "--+--"},              {std::nan(""), "--+--"}, {1e300, "--+--"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hours);
    FormatDurationHours(text, sizeof text, c.hours);
    EXPECT_STREQ(text, c.text);
  }
}

TEST(CduFormatTest, UnsetValuesAreDashesOfTheFieldWidth) {
  struct Case {
    int32_t value;
    int width;
    const char* text;
  };
  // Any negative value counts as unset, while 0 is a real value. The width is a minimum: 123456 in
  // a width of 4 is written in full.
  const Case cases[] = {
      {-1, 5, "-----"}, {-1, 0, ""}, {0, 4, "   0"}, {1234, 4, "1234"}, {123456, 4, "123456"}, {-7, 3, "---"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char text[cdu_format::kTextSize];
    FormatValueOrDashes(text, sizeof text, c.value, c.width);
    EXPECT_STREQ(text, c.text);
  }
  // Four bytes hold three of the ten dashes and the terminator.
  char small[4];
  FormatValueOrDashes(small, sizeof small, -1, 10);
  EXPECT_STREQ(small, "---") << "cut to the buffer";
}

TEST(CduFormatTest, LegLabelsNameWhatEndsTheLeg) {
  struct Case {
    const char* code;
    const char* fix;
    const char* navaid;
    // Stored in the entry's distance, which the label shows as a DME distance or as the length of
    // an FC leg.
    float value;
    int16_t altitude;
    int16_t radial;
    uint8_t no_link_accepted;
    std::string label;
    bool blink;
  };
  // Distances lose their decimals once large: 8.5 stays 8.5, but 12.7 is cut to 12, not rounded to
  // 13. Radials are padded to three digits, so 45 gives 045. CR names the navaid, while VR without
  // a navaid falls back to the fix. A gap blinks only until it has been accepted.
  const Case cases[] = {
      {"CA", "", "", 0, 1500, 0, 0, "(1500FT)", false},
      {"HA", "", "", 0, 3000, 0, 0, "(3000FT)", false},
      {"CD", "", "ABC", 8.5f, 0, 0, 0, "(D-8.5) ABC", false},
      {"VD", "", "ABC", 12.7f, 0, 0, 0, "(D-12) ABC", false},
      {"CI", "", "", 0, 0, 0, 0, "(INTCPT)", false},
      {"HM", "FIX", "", 0, 0, 0, 0, "(HOLD)", false},
      {"HF", "FIX", "", 0, 0, 0, 0, "(MANUAL)", false},
      {"FM", "FIX", "", 0, 0, 0, 0, "VECTOR", false},
      {"VM", "", "", 0, 0, 0, 0, "(MANUAL)", false},
      {"CR", "FIX", "ABC", 0, 0, 45, 0, "(R-045" + kDeg + ")   ABC", false},
      {"VR", "FIX", "", 0, 0, 310, 0, "(R-310" + kDeg + ")   FIX", false},
      {"TF", "WPT01", "", 0, 0, 0, 0, "WPT01", false},
      {"PI", "WPT01", "", 0, 0, 0, 0, "(PRTRN)", false},
      {"FC", "", "", 5.0f, 0, 0, 0, "(+5.0)", false},
      {"FC", "", "", 150.0f, 0, 0, 0, "(+150)", false},
      {"", "", "", 0, 0, 0, 0, "*NO LINK*", true},
      {"", "*NO LINK*", "", 0, 0, 0, 0, "*NO LINK*", true},
      {"", "", "", 0, 0, 0, 1, "*NO LINK*", false},
      {"GP", "ANDY", "", 0, 0, 0, 0, "ANDY", false},  // N as second letter is no marker
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code + std::string(" ") + c.label);
    tFMS_waypoint e = Entry(c.code, c.fix);
    snprintf(e.navaid.ident, sizeof e.navaid.ident, "%s", c.navaid);
    e.distance = c.value;
    e.altitude = c.altitude;
    e.radial = c.radial;
    e.noLinkAccepted = c.no_link_accepted;
    char text[cdu_format::kTextSize];
    // The return value tells the caller whether the label should blink; the text itself carries no
    // attribute.
    EXPECT_EQ(FormatLegLabel(e, text, sizeof text), c.blink);
    EXPECT_EQ(text, c.label);
  }
}

TEST(CduFormatTest, PlanEntriesAreFoundByIdWithinTheCount) {
  tFMS_flight_plan plan{};
  plan.count = 3;
  plan.entries[0].id = 10;
  plan.entries[1].id = 20;
  plan.entries[2].id = 20;
  plan.entries[3].id = 30;  // stale, beyond the count
  // Two entries share id 20, and the first one wins.
  EXPECT_EQ(FindPlanEntryById(plan, 20), 1);
  EXPECT_EQ(FindPlanEntryById(plan, 30), -1);
  EXPECT_EQ(FindPlanEntryById(plan, 99), -1);
  plan.count = 60000;  // from a damaged file: the search stays inside the plan
  plan.entries[127].id = 99;
  // The match sits at index 127, so the limit on the search must still let it reach that entry.
  EXPECT_EQ(FindPlanEntryById(plan, 99), 127);
}

TEST(CduScreenItemsTest, LinesAreAddedOnceAndAtMostThirtyTwo) {
  FMCInterfaceType s{};
  AddCduLine(s, 1, 2, 3, 4, kGreen);
  // The same end points in another colour count as the same line, so the first colour stays.
  AddCduLine(s, 1, 2, 3, 4, kAmber);
  ASSERT_EQ(s.line_count, 1);
  EXPECT_EQ(s.lines[0].attribute, kGreen | 0x10);
  // With the line above, 40 different lines are offered. The first 32 are kept and the rest
  // dropped, so the line with i = 31 ends up at index 31.
  for (uint8_t i = 1; i < 40; ++i) AddCduLine(s, i, 0, i, 10, kWhite);
  EXPECT_EQ(s.line_count, FMCInterfaceType::kMaxLines);
  EXPECT_EQ(s.lines[31].x1, 31);
}

TEST(CduScreenItemsTest, BlankingStopsAtTheScreenEdges) {
  FMCInterfaceType s{};
  memset(s.screen_text, 'X', sizeof s.screen_text);
  memset(s.screen_attr, kGreen, sizeof s.screen_attr);
  // The extents of 200 run far past the 24 columns, so only columns 20 to 23 are cleared, from row
  // 10 down. Attributes are cleared with the text, while column 19 and row 9 stay untouched.
  BlankCduArea(s, 20, 10, 200, 200);
  EXPECT_EQ(CduRow(s, 10), std::string(20, 'X') + "    ");
  EXPECT_EQ(CduRow(s, 11), std::string(20, 'X') + "    ");
  EXPECT_EQ(CduRow(s, 9), std::string(24, 'X'));
  EXPECT_EQ(s.screen_attr[11][23], 0);
  EXPECT_EQ(s.screen_attr[11][19], kGreen);
}

// The writers of plan lines, on row 3 of a screen filled with '.' so that
// every written cell shows.
class CduPlanLineTest : public CduTestBed {
 protected:
  CduPlanLineTest() {
    memset(Screen().screen_text, '.', sizeof Screen().screen_text);
    memset(Screen().screen_attr, 0, sizeof Screen().screen_attr);
  }
  FMCInterfaceType& Screen() { return Unit().interfce; }
  // The row up to its last written cell.
  std::string Line(int row = 3) {
    // On a row with nothing written the search returns npos, and npos + 1 wraps to 0, which gives
    // an empty string. Blanks written at the end are kept.
    std::string r = Row(row);
    return r.substr(0, r.find_last_not_of('.') + 1);
  }
};

TEST_F(CduPlanLineTest, LegLabelsMarkFlyOverAndBlinkAnUnacceptedGapInAmber) {
  tFMS_waypoint e = Entry("TF", "WPT01");
  e.fly_over = 1;
  system_->WriteLegLabel(Unit(), e, 2, 3, kGreen, kLarge);
  EXPECT_EQ(Line(), "..WPT01*");
  EXPECT_EQ(Attr(2, 3), kGreen | kLarge);

  // Both the code and the fix are empty, which makes a gap. The requested green is replaced by
  // amber, but the requested size is kept.
  system_->WriteLegLabel(Unit(), Entry("", ""), 0, 4, kGreen, kLarge);
  EXPECT_EQ(Line(4), "*NO LINK*");
  EXPECT_EQ(Attr(0, 4), kAmber | kLarge | kBlink);
  // The blink flag belongs to the system and not to one write, so if it stayed set, later text
  // would blink as well.
  EXPECT_EQ(system_->cduWriteBlink, 0);
  system_->WriteCduText(Unit(), "A", 0, 5, kGreen, kSmall);
  EXPECT_EQ(Attr(0, 5), kGreen) << "the blink ends with the label";
}

TEST_F(CduPlanLineTest, LegPathsShowTheirShapeTurnCourseAndDistance) {
  struct Case {
    const char* code;
    uint8_t turn;
    float course;
    float value;
    float predicted_course;
    float predicted_distance;
    bool compact;
    std::string line;
  };
  const std::string d = kDeg;
  // Turn 1 is marked q and turn 2 w. Courses are cut to whole degrees, so 90.7 reads 090. A TF leg
  // takes its predicted values: normally the mark is in column 3, the course in 4 and the distance
  // in 10; compact moves them to 0, 1 and 8. With a predicted distance of 0 only the turn mark
  // remains. Unknown codes write nothing.
  const Case cases[] = {
      {"CF", 1, 90.7f, 0, 0, 0, false, "qCRS090" + d},
      {"FA", 0, 10, 0, 0, 0, false, ".CRS010" + d},
      {"VA", 2, 5, 0, 0, 0, false, "wHDG005" + d},
      {"HM", 0, 270, 0, 0, 0, false, ".HLD270" + d + "...NAV"},
      {"AF", 1, 0, 12.5f, 0, 0, false, "qARC12.5...CTR"},
      {"RF", 0, 0, 4.0f, 0, 0, false, "wARC4.0....CTR"},
      {"PI", 1, 180, 0, 0, 0, false, "qCRS180" + d + "    FIX"},
      {"DF", 2, 0, 0, 0, 0, false, "w..DIRECT"},
      {"TF", 0, 0, 0, 45, 12.34f, false, "....045" + d + "..12.3NM"},
      {"TF", 1, 0, 0, 45, 123.4f, true, "q045" + d + "...123NM"},
      {"TF", 2, 0, 0, 45, 0, false, "...w"},
      {"XX", 1, 90, 0, 0, 0, false, ""},
      {"GP", 1, 90, 0, 0, 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    memset(Screen().screen_text[3], '.', FMCInterfaceType::kColumns);
    tFMS_waypoint e = Entry(c.code, "FIX");
    // Fix, navaid and arc centre get different names, so the expected line shows which of them the
    // writer picked.
    snprintf(e.navaid.ident, sizeof e.navaid.ident, "NAV");
    snprintf(e.arc_centre.ident, sizeof e.arc_centre.ident, "CTR");
    e.turn_direction = c.turn;
    e.course = c.course;
    e.distance = c.value;
    e.predictedCourse = c.predicted_course;
    e.predictedDistance = c.predicted_distance;
    system_->WriteLegPathText(Unit(), e, 0, 3, kGreen, c.compact);
    EXPECT_EQ(Line(), c.line);
  }
  // The last two cases write nothing and only the text is refilled between cases, so this
  // attribute comes from an earlier row.
  EXPECT_EQ(Attr(1, 3), kGreen | kSmall);
}

TEST_F(CduPlanLineTest, EtaIsShownForFixLegsAndTheActiveAltitudeHoldOnly) {
  struct Case {
    const char* code;
    int32_t id;
    int64_t eta;
    const char* text;
  };
  // The two HA rows differ only in their id: 42 matches this leg and shows its time, 7 does not
  // and shows dashes.
  Unit().nav.active_to.id = 42;
  const Case cases[] = {
      {"TF", 7, k16Dec2025_132530, "13:25"},  {"TF", 7, 0, "--:--"},
      {"TF", 7, -60, "--:--"},                {"CA", 7, k16Dec2025_132530, "--:--"},
      {"HA", 42, k16Dec2025_132530, "13:25"}, {"HA", 7, k16Dec2025_132530, "--:--"},
      {"VM", 7, k16Dec2025_132530, "--:--"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    tFMS_waypoint e = Entry(c.code);
    e.id = c.id;
    e.predictedEta = c.eta;
    system_->FormatEta(Unit(), e, 1, 3, kGreen, kLarge);
    // The row needs no refill between cases, because every result is five characters and covers
    // the one before.
    EXPECT_EQ(Line(), std::string(".") + c.text);
    // The ETA is written small even though kLarge was passed.
    EXPECT_EQ(Attr(1, 3), kGreen | kSmall);
  }
}

TEST_F(CduPlanLineTest, AltitudeConstraintsAreRightAlignedWithTheirKindMark) {
  struct Case {
    const char* code;
    int16_t altitude;
    uint8_t kind;
    uint8_t level;
    const char* line;
  };
  // Kind 1 is marked a and kind 2 y; kind 3 has no mark. A level is shown in hundreds of feet, so
  // 12000 gives FL120. Altitude 0, kind 0 or an unknown code gives six dashes from column 1,
  // leaving column 0 unwritten, which is why the row is refilled for each case.
  const Case cases[] = {
      {"TF", 4500, 1, 0, " a 4500"}, {"TF", 12000, 2, 1, " yFL120"}, {"TF", 250, 1, 0, " a  250"},
      {"TF", 5000, 3, 0, "   5000"}, {"TF", 0, 1, 0, ".------"},   {"TF", 4500, 0, 0, ".------"},
      {"XX", 4500, 1, 0, ".------"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    memset(Screen().screen_text[3], '.', FMCInterfaceType::kColumns);
    tFMS_waypoint e = Entry(c.code);
    e.altitude = c.altitude;
    e.altitude_kind = c.kind;
    e.altitude_is_level = c.level;
    system_->FormatAltitude(Unit(), e, 0, 3, kGreen, kLarge);
    EXPECT_EQ(Line(), c.line);
  }
}

TEST_F(CduPlanLineTest, LegDistancesAlignLeftOrEndAtTheColumn) {
  struct Case {
    float nm;
    int column;
    bool left;
    const char* line;
  };
  // Aligned left, the column is the first character; otherwise it is the last. "12.3NM" has six
  // characters, so ending at column 10 it starts at 10 - 6 + 1 = 5, the same place as the first
  // row. Ending at column 2 it would start at -3, so its first three characters are lost. A
  // distance of 0 writes nothing.
  const Case cases[] = {
      {12.34f, 5, true, ".....12.3NM"}, {12.34f, 10, false, ".....12.3NM"}, {150.6f, 4, false, "150NM"},
      {12.34f, 2, false, "3NM"},  // cut at the left edge
      {0.0f, 5, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    memset(Screen().screen_text[3], '.', FMCInterfaceType::kColumns);
    tFMS_waypoint e = Entry("TF");
    e.predictedDistance = c.nm;
    system_->WriteLegDistance(Unit(), e, c.column, 3, kGreen, c.left);
    EXPECT_EQ(Line(), c.line);
  }
}

TEST_F(CduPlanLineTest, ManualValuesAreMarkedInGreenSmall) {
  system_->WriteManualMark(Unit(), true, 8, 3);
  system_->WriteManualMark(Unit(), false, 8, 4);
  EXPECT_EQ(Line(), "........(M)");
  EXPECT_EQ(Attr(8, 3), kGreen | kSmall);
  // Without a manual value the cells are left alone, not blanked, so the row is still all dots.
  EXPECT_EQ(Line(4), "");
}

TEST_F(CduPlanLineTest, TheSharedTextBufferKeepsItsTextWhenATimeCannotBeConverted) {
  EXPECT_STREQ(system_->FormatTimeHms(k16Dec2025_132530), "13:25:30");
  // The failed conversion returns the buffer with the earlier time still in it, so the text alone
  // does not tell a caller that the conversion failed.
  EXPECT_STREQ(system_->FormatTimeHms(-1), "13:25:30");
  EXPECT_STREQ(system_->FormatCoordinate(51.5, 1), "N  51 30.0");
}

}  // namespace
