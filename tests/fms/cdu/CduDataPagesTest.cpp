/*
 * Checks the DATA page's sub-pages for sensors, position difference and attitude, then its keys
 * and the way to the pilot pages. Most tests write sensor values into one or both units, draw a
 * sub-page directly and compare cells at fixed places; the key test calls the handler alone and
 * looks at the requests it leaves. Only the last test uses whole passes, because there the page
 * must really change. The two units share a registry, and some values shown on one come from the
 * other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "blocks/FDESystemData.h"
#include "blocks/ScriptingSystemData.h"
#include "fms/cdu/CduFormat.h"
#include "fms/cdu/CduScreen.h"
#include "tests/fms/cdu/CduTestBed.h"

namespace {

using namespace cdu_screen;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr uint16_t kPageData = 42;
constexpr uint16_t kPageDataPilot = 43;
constexpr uint16_t kPagePilotWpts = 44;
// The degree sign takes a single cell, so adding this string to a number lengthens the expected
// text by one column.
const std::string kDegree(1, cdu_format::kDegreeSign);

// The DATA page drawn directly on sensor values the tests set (a pass would
// copy the flight model's over them).
class CduDataPagesTest : public CduTestBed {
 protected:
  // Both units are put on the DATA page, since the position difference is drawn on unit 1 as well.
  CduDataPagesTest() {
    for (int n = 0; n < 2; ++n) {
      Events(n).page_id = kPageData;
      Events(n).sub_page = 1;
    }
  }
  void Draw(uint16_t sub_page, int n = 0) {
    Events(n).sub_page = sub_page;
    system_->DrawDataPage(Unit(n), true);
  }
  // The cells from column on, as long as the expected text and one cell more
  // where the row has it, so that a longer text does not pass.
  std::string At(int row, int column, const std::string& expected, int n = 0) {
    // Stops at the row's end. "GPS/IRS" at column 17 fills the last 7 of 24 columns, so 7 cells
    // are taken instead of 8; substr gets no column past the row.
    const size_t length = std::min<size_t>(expected.size() + 1, FMCInterfaceType::kColumns - column);
    return Row(row, n).substr(column, length);
  }
  // The counterpart of At: a blank is expected after the text unless the text ends in the last
  // column. Without it, "1.2" would also match a drawn "1.23".
  static std::string Padded(const std::string& expected, int column) {
    return column + expected.size() < static_cast<size_t>(FMCInterfaceType::kColumns) ? expected + " " : expected;
  }
  void ExpectText(int row, int column, const std::string& expected, int n = 0, const std::string& note = "") {
    EXPECT_EQ(At(row, column, expected, n), Padded(expected, column)) << note << " at (" << column << "," << row << ")";
  }
  FMCSensorDataType& Sensors(int n = 0) { return Unit(n).sensorData; }
};

// Each row sets the states of one IRS and two GPS receivers. Modes 1 and 2 read ALIGN, 20 reads
// NAV, and 0 and 10 read D. The navigation mode asks only whether the IRS is on, so mode 10 still
// gives IRS/DME. An ANP of exactly 0 is shown as dashes, while 0.004 is rounded to 0.00, and a
// negative value loses its sign.
TEST_F(CduDataPagesTest, TheSensorSubPageShowsEachSensorStateTheNavigationModeAndTheAnp) {
  struct Case {
    uint8_t irs_mode, gps1, gps2;
    double anp;
    const char *irs, *gps1_state, *gps2_state, *mode;
    // Texts of different length start at different columns: 15 for NO SENSOR, 17 for the others.
    int mode_column;
    const char* anp_text;
    const char* note;
  };
  const Case cases[] = {
      {0, 0, 0, 0.0, "D", "D", "D", "NO SENSOR", 15, "--.--", "no sensor at all, ANP exactly 0"},
      {1, 0, 0, 0.004, "ALIGN", "D", "D", "IRS/DME", 17, "0.00", "aligning on the ground, a tiny ANP"},
      {2, 0, 0, 0.0, "ALIGN", "D", "D", "IRS/DME", 17, "--.--", "aligning in flight"},
      {10, 0, 0, 0.0, "D", "D", "D", "IRS/DME", 17, "--.--", "attitude mode reads D"},
      {20, 1, 0, 0.25, "NAV", "NAV", "D", "GPS/IRS", 17, "0.25", "IRS and GPS1"},
      {20, 0, 1, -1.234, "NAV", "D", "NAV", "GPS/IRS", 17, "1.23", "IRS and GPS2, the ANP's size"},
      {0, 1, 0, 0.05, "D", "NAV", "D", "GPS", 17, "0.05", "GPS1 alone"},
      {0, 0, 1, 0.05, "D", "D", "NAV", "GPS", 17, "0.05", "GPS2 alone"},
  };
  for (const Case& r : cases) {
    Sensors(0).IRS_.mode = r.irs_mode;
    Sensors(0).GPS_.available = r.gps1;
    // GPS2 is the receiver of unit 1, although the page is drawn on unit 0.
    Sensors(1).GPS_.available = r.gps2;
    Unit(0).nav.anpValue = r.anp;
    Draw(2);
    ExpectText(2, 7, r.irs, 0, r.note);
    ExpectText(4, 7, r.gps1_state, 0, r.note);
    ExpectText(6, 7, r.gps2_state, 0, r.note);
    ExpectText(2, r.mode_column, r.mode, 0, r.note);
    // Column 15 occurs only with NO SENSOR, so it also selects the expected look: small white for
    // no sensor, large green for a working mode.
    EXPECT_EQ(Attr(r.mode_column, 2), r.mode_column == 15 ? kWhite | kSmall : kGreen | kLarge) << r.note;
    ExpectText(3, 19, r.anp_text, 0, r.note);
  }
  // The headings do not depend on the sensor states, so they are checked once on the last drawing.
  ExpectText(0, 7, "DATA");
  EXPECT_EQ(Row(0).substr(14, 3), "2/4");
  EXPECT_EQ(Row(2).substr(0, 5), "qIRS1");
  EXPECT_EQ(Attr(1, 2), kGreen | kSmall);
  ExpectText(6, 14, "DME   0.3");
  ExpectText(8, 14, "VOR   0.3");
}

// The difference is the source's position minus the unit's own. For unit 0 and GPS2 the latitude
// gives 12.75 - 10 = 2.75 degrees, shown as N 2 45.0, and the longitude 17.25 - 20 = -2.75, shown
// as W 2 45.0. Sources 0 to 2 are the same sensors on both units; source 3 is the other unit's own
// position, so its label changes between FMS2 and FMS1.
TEST_F(CduDataPagesTest, ThePositionDifferenceComparesEverySourceOnBothUnits) {
  // Degrees, stored in radians (packed fields: assigned by value).
  constexpr double k = kDegToRad;
  // All positions differ by multiples of a quarter degree, so the minutes come out as 00, 15, 30
  // or 45 and rounding cannot blur a result.
  Sensors(0).latitude = 10.0 * k;
  Sensors(0).longitude = 20.0 * k;
  Sensors(0).GPS_.latitude = 10.5 * k;
  Sensors(0).GPS_.longitude = 20.25 * k;
  Sensors(0).IRS_.latitude = 8.5 * k;
  Sensors(0).IRS_.longitude = 21.75 * k;
  Sensors(1).latitude = 11.25 * k;
  Sensors(1).longitude = 18.5 * k;
  Sensors(1).GPS_.latitude = 12.75 * k;
  Sensors(1).GPS_.longitude = 17.25 * k;
  // Unit 1's own IRS is never compared: IRS1 is unit 0's.
  Sensors(1).IRS_.latitude = -50.0 * k;
  Sensors(1).IRS_.longitude = -50.0 * k;

  struct Case {
    int unit;
    uint8_t source;
    const char *label, *lat_diff, *lon_diff;
  };
  const Case cases[] = {
      {0, 0, "IRS1", "S   1 30.0", "E   1 45.0"}, {0, 1, "GPS1", "N   0 30.0", "E   0 15.0"},
      {0, 2, "GPS2", "N   2 45.0", "W   2 45.0"}, {0, 3, "FMS2", "N   1 15.0", "W   1 30.0"},
      {1, 0, "IRS1", "S   2 45.0", "E   3 15.0"}, {1, 1, "GPS1", "N   1 30.0", "W   1 15.0"},
      {1, 2, "GPS2", "S   0 45.0", "E   1 45.0"}, {1, 3, "FMS1", "S   1 15.0", "E   1 30.0"},
  };
  for (const Case& r : cases) {
    const std::string note = "unit " + std::to_string(r.unit) + " source " + std::to_string(r.source);
    Cdu(r.unit).data_diff_source = r.source;
    Draw(3, r.unit);
    EXPECT_STREQ(system_->diff_source_label, r.label) << note;
    ExpectText(1, 16, r.label, r.unit, note);
    ExpectText(4, 7, r.lat_diff, r.unit, note);
    ExpectText(5, 7, r.lon_diff, r.unit, note);
  }
  // Each unit keeps its own screen, so unit 1's last drawing and, further down, unit 0's can both
  // still be read.
  ExpectText(1, 0, "FMS2 POS", 1);
  ExpectText(2, 0, "N  11 15.0", 1);
  ExpectText(3, 13, "E  17 15.0", 1, "the unit's own GPS");
  EXPECT_EQ(Row(10, 1).substr(13, 4), "FMS1");
  EXPECT_EQ(Row(6, 0).substr(0, 5), "qIRS1");
  EXPECT_EQ(Row(8, 0).substr(13, 11), "GPS2      w");

  // The same position: no difference, with the southern and western letters.
  Sensors(0).GPS_.latitude = Sensors(0).latitude;
  Sensors(0).GPS_.longitude = Sensors(0).longitude;
  Cdu(0).data_diff_source = 1;
  // A difference of zero is not greater than zero, so it takes the letters of the negative side, S
  // and W.
  Draw(3, 0);
  ExpectText(4, 7, "S   0 00.0");
  ExpectText(5, 7, "W   0 00.0");
}

// Signs are turned round for pitch and bank: a stored pitch of +5 shows as "-", a bank of +10 as
// L. The roll command is not turned: -25.5 shows as L and 3 as R. Heading and variation are cut to
// whole degrees, not rounded: 359.9 gives 359 and -3.7 gives W 003. A zero bank or command has no
// side letter, but zero pitch still has "+" and zero variation "E".
TEST_F(CduDataPagesTest, TheAttitudeSubPageShowsSidesSignsVariationDateAndTime) {
  struct Case {
    double heading_deg, pitch_deg, roll_deg, variation_deg, roll_command_deg;
    int64_t unix_time;
    const char *heading, *pitch_sign, *pitch, *roll_side, *roll, *variation_side, *variation, *command_side,
        *command, *date, *time;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 1709600000, "000", "+", "0.0", " ", "0.0", "E", "000", " ", "0.0", "05-MAR-24", "00:53:20"},
      {359.9, 5, 10, -3.7, -25.5, 0, "359", "-", "5.0", "L", "10.0", "W", "003", "L", "25.5", "01-JAN-70",
       "00:00:00"},
      {90.5, -2.5, -15, 12.9, 3, 1735689599, "090", "+", "2.5", "R", "15.0", "E", "012", "R", "3.0", "31-DEC-24",
       "23:59:59"},
  };
  for (const Case& r : cases) {
    const std::string note = std::string("heading ") + r.heading;
    Sensors().magneticHeading = r.heading_deg * kDegToRad;
    Sensors().pitch = r.pitch_deg * kDegToRad;
    Sensors().bank = r.roll_deg * kDegToRad;
    // The sensor clock counts seconds from year 1, so the Unix time in the table is shifted by the
    // span up to 1970.
    Sensors().gmtSeconds = r.unix_time + cdu_format::kYear1To1970_s;
    GetFDESystemData(&registry_)->flightInstrumentData.magVar_rad = r.variation_deg * kDegToRad;
    // The command is stored in degrees, unlike the heading, pitch, bank and variation above, which
    // are in radians.
    Unit().nav.commanded_bank = r.roll_command_deg;
    Draw(4);
    ExpectText(2, 0, r.heading + kDegree, 0, note);
    EXPECT_EQ(Row(4).substr(0, 1), r.pitch_sign) << note;
    ExpectText(4, 2, r.pitch, 0, note);
    EXPECT_EQ(Row(6).substr(0, 1), r.roll_side) << note;
    ExpectText(6, 2, r.roll, 0, note);
    EXPECT_EQ(Row(8).substr(0, 1), r.variation_side) << note;
    ExpectText(8, 1, r.variation + kDegree, 0, note);
    EXPECT_EQ(Row(6).substr(18, 1), r.command_side) << note;
    ExpectText(6, 20, r.command, 0, note);
    ExpectText(2, 15, r.date, 0, note);
    ExpectText(4, 16, r.time, 0, note);
  }
  ExpectText(5, 16, "ROLL CMD");
  ExpectText(1, 20, "DATE");

  // Before 1970 the calendar has no date: both fields stay empty.
  Sensors().gmtSeconds = 0;
  // Zero seconds lies in year 1, far before the first date the page can show.
  Draw(4);
  EXPECT_EQ(Row(2).substr(15, 9), std::string(9, ' '));
  EXPECT_EQ(Row(4).substr(16, 8), std::string(8, ' '));
}

TEST_F(CduDataPagesTest, EveryDrawingAsksForTheAnnouncementListUntilItIsHeld) {
  ScriptingSystemData& script = *GetScriptingSystemData(&registry_);
  // 777 stands for some other script's list. In listRequestKey, -1 means that nothing is asked
  // for, so any other value after a drawing was written by it.
  script.listKey = 777;
  script.listRequestKey = -1;
  Draw(2);
  EXPECT_EQ(+script.listRequestKey, AnnouncementsScriptKey);
  script.listRequestKey = -1;  // taken, but another script's list is still held
  Draw(1);
  EXPECT_EQ(+script.listRequestKey, AnnouncementsScriptKey);
  script.listKey = AnnouncementsScriptKey;
  script.listRequestKey = -1;
  Draw(4);
  EXPECT_EQ(+script.listRequestKey, -1);
}

// On sub-page 1 the keys ask for other pages; on sub-page 3 L3, R3, R4 and R5 choose sources 0 to
// 3. L1 there redraws without touching the source. Sub-pages 2 and 4 ignore the keys tried, and
// key 0 means no key at all.
TEST_F(CduDataPagesTest, TheMenuKeysOpenTheirPagesAndTheOtherKeysDoNothing) {
  struct Case {
    uint16_t sub_page;
    uint8_t key;
    uint16_t request;
    int source;  // -1 unchanged
    bool redraw;
  };
  const Case cases[] = {
      {1, cdu_key::kL1, 0, -1, false},  {1, 2, kPageDataPilot, -1, false}, {1, 3, 0, -1, false},
      {1, 4, 48, -1, false},            {1, cdu_key::kL5, 0, -1, false},   {1, cdu_key::kR1, 46, -1, false},
      {1, cdu_key::kR2, 47, -1, false}, {1, cdu_key::kR3, 0, -1, false},   {1, cdu_key::kR4, 49, -1, false},
      {1, cdu_key::kR5, 0, -1, false},  {2, 2, 0, -1, false},              {2, cdu_key::kR1, 0, -1, false},
      {4, cdu_key::kR4, 0, -1, false},  {4, cdu_key::kL5, 0, -1, false},   {3, 3, 0, 0, true},
      {3, cdu_key::kR3, 0, 1, true},    {3, cdu_key::kR4, 0, 2, true},     {3, cdu_key::kR5, 0, 3, true},
      {3, cdu_key::kL1, 0, -1, true},   {3, 0, 0, -1, false},
  };
  for (const Case& r : cases) {
    const std::string note = "sub-page " + std::to_string(r.sub_page) + " key " + std::to_string(r.key);
    // 7 is no valid source, so a source of 0 written by a key can be told from one left alone.
    Cdu().data_diff_source = 7;
    Events().sub_page = r.sub_page;
    Events().page_call_request = 0;
    Events().key_edge = r.key;
    Unit().interfce.redraw = 0;
    Unit().interfce.page_changed = 0;
    system_->HandleDataKeys(Unit());
    EXPECT_EQ(+Events().page_call_request, r.request) << note;
    EXPECT_EQ(Cdu().data_diff_source, r.source < 0 ? 7 : r.source) << note;
    EXPECT_EQ(Unit().interfce.page_changed, r.redraw ? 1 : 0) << note;
    EXPECT_EQ(Unit().interfce.redraw, r.redraw ? 1 : 0) << note;
    // The handler only leaves a request; changing page_id is left to a later step.
    EXPECT_EQ(+Events().page_id, kPageData) << note;
  }
}

// Here Tap drives the unit through its normal handling, so page calls are carried out and RETURN
// is tested over two levels: from 44 to 43 and then to 42.
TEST_F(CduDataPagesTest, PilotDataLeadsToTheWaypointListAndBack) {
  Operate();
  Tap(cdu_key::kData);
  ASSERT_EQ(+Events().page_id, kPageData);
  ExpectText(4, 0, " PILOT DATA");
  ExpectText(6, 16, CduUnderTest::kDatalinkTitle);
  ExpectText(10, 18, "MAINT ");
  Tap(2);
  ASSERT_EQ(+Events().page_id, kPageDataPilot);
  ExpectText(0, 8, "DATA/PLT");
  ExpectText(6, 15, "WAYPOINTw");
  EXPECT_EQ(Attr(15, 6), kWhite | kLarge);
  ExpectText(4, 15, "ALIGN PT");
  // Entries drawn small and without an arrow have no action: R2 beside ALIGN PT is among the keys
  // tried below, which must leave the page open.
  EXPECT_EQ(Attr(15, 4), kWhite | kSmall);
  ExpectText(10, 17, "RETURNw");
  EXPECT_EQ(+Events().sub_page_count, 1);
  for (uint8_t key : {cdu_key::kL1, cdu_key::kR1, cdu_key::kR2, cdu_key::kR4}) {
    Tap(key);
    EXPECT_EQ(+Events().page_id, kPageDataPilot) << "key " << int{key};
  }
  Tap(cdu_key::kR3);
  EXPECT_EQ(+Events().page_id, kPagePilotWpts);
  Tap(cdu_key::kR5);
  EXPECT_EQ(+Events().page_id, kPageDataPilot);
  Tap(cdu_key::kR5);
  EXPECT_EQ(+Events().page_id, kPageData);
  // The way back also restores a defined sub-page, not only the page.
  EXPECT_EQ(+Events().sub_page, 1);
}

}  // namespace
