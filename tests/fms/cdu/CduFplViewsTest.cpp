/*
 * Draws the alternative views of a flight plan straight from the drawing functions, without
 * opening pages by key, and compares text and attributes on the screen grid. Each test writes plan
 * entries directly, sets the sub-page, draws, and reads back rows and columns. The flag passed to
 * a draw call forces a fresh drawing; without it the clearance and distance lists keep what is on
 * screen until the page, the sub-page or the plan's changed flag calls for a new one. Tests that
 * alter the plan between two draws therefore have to mind that flag.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fms/cdu/CduScreen.h"
#include "tests/fms/cdu/CduTestBed.h"

namespace {

using namespace cdu_screen;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Fills only the members the views read, leaving the rest zero. The defaults give an en-route
// entry with a valid fix; a fix kind of 0 means there is none.
tFMS_waypoint Entry(const char* ident, int32_t id, uint8_t entry_kind = 4, uint8_t fix_kind = 1) {
  tFMS_waypoint w{};
  w.entry_kind = entry_kind;
  w.id = id;
  std::snprintf(w.leg_code, sizeof w.leg_code, "TF");
  std::snprintf(w.fix.ident, sizeof w.fix.ident, "%s", ident);
  w.fix.kind = fix_kind;
  return w;
}

// The views of unit 0's plan, drawn directly.
class CduFplViewsTest : public CduTestBed {
 protected:
  CduFplViewsTest() { Events().sub_page = 1; }
  tFMS_flight_plan& Plan() { return Unit().mainFlightPlan; }
  // Writes the array directly and starts from an empty plan, so it can be called repeatedly within
  // a test. The ids count up from 1000.
  void Fill(int n) {
    Plan().count = 0;
    for (int i = 0; i < n; ++i) {
      char ident[8];
      std::snprintf(ident, sizeof ident, "W%d", i % 1000);
      Plan().entries[Plan().count++] = Entry(ident, 1000 + i);
    }
  }
  std::string Text(int row, int column, int length) { return Row(row).substr(column, length); }
  // Compares each row with 24 spaces, the full width of the screen, so leftovers of an earlier
  // drawing are found in any column.
  bool RowsBlank(int from, int to) {
    for (int r = from; r <= to; ++r)
      if (Row(r) != std::string(24, ' ')) return false;
    return true;
  }
};

TEST_F(CduFplViewsTest, CompressedListsNineEntriesASubPage) {
  Fill(9);
  Unit().nav.active_to = Plan().entries[4];
  system_->DrawFplCompressedPage(Unit(), true);
  // The sub-page count is entries / 9 + 1, so nine entries already give 9 / 9 + 1 = 2, the second
  // one empty. Ten entries also give 2.
  EXPECT_EQ(Text(0, 4, 14), "COMPRESS  1/ 2");
  EXPECT_EQ(Text(2, 0, 5), " 1 W0");
  EXPECT_EQ(Attr(0, 2), kWhite | kSmall);
  EXPECT_EQ(Attr(3, 2), kGreen | kSmall);
  EXPECT_EQ(Text(6, 0, 5), " 5>W4") << "the active entry";
  EXPECT_EQ(Text(10, 0, 5), " 9 W8");
  Events().sub_page = 2;
  system_->DrawFplCompressedPage(Unit(), false);
  EXPECT_TRUE(RowsBlank(1, 10)) << "nine entries leave the second sub-page empty";

  Fill(10);
  system_->DrawFplCompressedPage(Unit(), false);
  EXPECT_EQ(+Events().sub_page_count, 2);
  EXPECT_EQ(Text(2, 0, 5), "10 W9");
  EXPECT_TRUE(RowsBlank(3, 10));
}

// The view condenses the plan: a departure or arrival takes a few lines, an airway run only its
// first and last entry. The nine entries here become seven lines, and at five a sub-page that
// gives 7 / 5 + 1 = 2 sub-pages.
TEST_F(CduFplViewsTest, ClearanceReadsDepartureAirwaysDirectsAndArrival) {
  Plan().count = 0;
  // Kind 2 is the departure, 4 en route, 1 and 3 the arrival. E1 to E3 share airway reference 5,
  // so E2 lies inside the run and gets no line of its own, while E4 without a reference is listed
  // as a direct.
  const struct {
    const char* ident;
    uint8_t kind;
    uint16_t airway;
  } entries[] = {{"D1", 2, 0}, {"D2", 2, 0}, {"D3", 2, 0}, {"E1", 4, 5},
                 {"E2", 4, 5}, {"E3", 4, 5}, {"E4", 4, 0}, {"A1", 1, 0}, {"A2", 3, 0}};
  for (const auto& e : entries) {
    tFMS_waypoint w = Entry(e.ident, 100 + Plan().count, e.kind);
    w.airwayRef = e.airway;
    Plan().entries[Plan().count++] = w;
  }
  ProcedureRecord& dep = Plan().departure;
  dep.set = 1;
  std::snprintf(dep.airport, sizeof dep.airport, "LOWI");
  std::snprintf(dep.runway, sizeof dep.runway, "26");
  std::snprintf(dep.name, sizeof dep.name, "RTT1JLONG");
  std::snprintf(dep.transition, sizeof dep.transition, "RTT");
  ProcedureRecord& arr = Plan().arrival;
  arr.set = 1;
  std::snprintf(arr.airport, sizeof arr.airport, "EDDM");
  std::snprintf(arr.name, sizeof arr.name, "ROKI2A");
  std::snprintf(arr.transition, sizeof arr.transition, "ROKIL");
  std::snprintf(arr.runway, sizeof arr.runway, "26L");

  system_->DrawFplClearancePage(Unit(), true);
  // Lines: LOWI, the departure, E1 direct, the airway to E3, E4 direct, the
  // first arrival leg A1, the arrival to EDDM.
  EXPECT_EQ(+Events().sub_page_count, 2);
  EXPECT_EQ(Text(0, 5, 13), "FPL CLR  1/ 2");
  EXPECT_EQ(Text(2, 0, 7), " 1 LOWI");
  EXPECT_EQ(Attr(0, 2), kGreen | kSmall);
  EXPECT_EQ(Attr(3, 2), kGreen | kLarge);
  EXPECT_EQ(Text(3, 5, 15), "26.RTT1JL.RTT  ") << "procedure names are cut to six characters";
  EXPECT_EQ(Text(4, 0, 5), " 4 D3") << "the line after the departure's last entry";
  EXPECT_EQ(Text(6, 0, 5), " 4 E1");
  EXPECT_EQ(Text(6, 11, 5), "--:--");
  EXPECT_EQ(Text(8, 0, 5), " 6 E3") << "the airway run ends at E3";
  EXPECT_EQ(Text(7, 0, 24), std::string(24, ' ')) << "no airway name without a database";
  EXPECT_EQ(Text(10, 0, 5), " 7 E4");

  Events().sub_page = 2;
  system_->DrawFplClearancePage(Unit(), true);
  EXPECT_EQ(Text(2, 0, 5), " 8 A1");
  EXPECT_EQ(Text(3, 5, 18), "ROKIL.ROKI2A.26L  ");
  EXPECT_EQ(Text(4, 0, 7), " 9 EDDM");

  // Kept as drawn until the page, its sub-page or the plan changes.
  Unit().interfce.screen_text[2][22] = 'X';
  Plan().changed = 0;
  system_->DrawFplClearancePage(Unit(), false);
  EXPECT_EQ(Unit().interfce.screen_text[2][22], 'X');
  Plan().changed = 1;
  system_->DrawFplClearancePage(Unit(), false);
  EXPECT_EQ(Unit().interfce.screen_text[2][22], ' ');
}

// Sixty directs would need more lines than the view holds, so the list stops at 32 and the count
// is 32 / 5 + 1 = 7 sub-pages.
TEST_F(CduFplViewsTest, ClearanceHoldsThirtyTwoLinesAndSkipsALastAirport) {
  Fill(60);  // sixty directs
  system_->DrawFplClearancePage(Unit(), true);
  EXPECT_EQ(+Events().sub_page_count, 32 / 5 + 1);

  Fill(2);
  Plan().entries[1].fix.kind = 3;
  system_->DrawFplClearancePage(Unit(), true);
  EXPECT_EQ(Text(2, 0, 5), " 1 W0");
  EXPECT_TRUE(RowsBlank(3, 10)) << "the destination airport is no direct";
}

// Wind source 1 is a pilot entry and gets the (M) mark, source 2 is computed and gets none, and an
// entry with source 0 shows dashes in place of numbers.
TEST_F(CduFplViewsTest, WindShowsEachEntrysWindAndMarksPilotEntries) {
  Fill(2);
  Plan().entries[0].windSource = 1;
  Plan().entries[0].windDirection = 270;
  Plan().entries[0].windSpeed = 35;
  Plan().entries[0].predictedDistance = 12.5f;
  Unit().nav.active_to = Plan().entries[0];
  system_->DrawFplWindPage(Unit(), true);
  EXPECT_EQ(Text(0, 4, 15), "FPL WIND   1/ 1");
  EXPECT_EQ(Text(1, 3, 6), "12.5NM");
  EXPECT_EQ(Text(2, 0, 5), " 1>W0");
  EXPECT_EQ(Attr(3, 2), kMagenta | kLarge);
  EXPECT_EQ(Text(2, 12, 3), "(M)");
  EXPECT_EQ(Attr(12, 2), kMagenta | kSmall);
  EXPECT_EQ(Text(2, 15, 8), "270T/ 35");
  EXPECT_EQ(Text(2, 23, 1), " ");
  EXPECT_EQ(Text(4, 0, 5), " 2 W1");
  EXPECT_EQ(Text(4, 15, 8), "---T/---");
  EXPECT_EQ(Attr(15, 4), kGreen | kLarge);

  // A computed wind has no mark.
  Plan().entries[1].windSource = 2;
  Plan().entries[1].windDirection = 5;
  Plan().entries[1].windSpeed = 110;
  system_->DrawFplWindPage(Unit(), false);
  EXPECT_EQ(Text(4, 12, 11), "   005T/110");
}

// Fixes due north of the present position (0 N 0 E), a distance d nm away.
class CduDistanceListTest : public CduFplViewsTest {
 protected:
  // One nautical mile is one minute of latitude, so nm / 60 is the latitude in degrees: 250 nm
  // becomes about 4.17 degrees north. The longitude stays 0, which makes the distance between two
  // fixes the plain difference of their values.
  void AddFix(const char* ident, double nm, const char* leg = "TF") {
    tFMS_waypoint w = Entry(ident, 500 + Plan().count);
    std::snprintf(w.leg_code, sizeof w.leg_code, "%s", leg);
    w.fix.lat = nm / 60.0 * kDegToRad;
    Plan().entries[Plan().count++] = w;
  }
};

// Ground speeds below 100 kt are raised to 100, so the time stays finite when slow: 250 nm gives
// 2.5 hours, shown as 2+30, and 1200 nm gives 12 hours, which the display caps.
TEST_F(CduDistanceListTest, PresentPositionToEachFixWithTheTimeAtTheGroundSpeed) {
  Plan().count = 0;
  Unit().sensorData.latitude = 0.0;
  Unit().sensorData.longitude = 0.0;
  Unit().sensorData.groundSpeed = 80.0;  // counts as 100 kt
  AddFix("NEAR", 250.0);
  AddFix("FAR", 1200.0);
  AddFix("CLIMB", 30.0, "CA");
  system_->DrawPposToWptPage(Unit(), true);
  EXPECT_EQ(Text(0, 8, 10), "FPL   1/ 1");
  EXPECT_EQ(Text(1, 7, 11), "PPOS TO WPT");
  EXPECT_EQ(Text(2, 12, 12), "DIST-NM TIME");
  EXPECT_EQ(Text(3, 0, 7), " 1 NEAR");
  EXPECT_EQ(Text(3, 14, 10), "250.0 2+30");
  EXPECT_EQ(Attr(14, 3), kGreen | kSmall);
  EXPECT_EQ(Text(4, 13, 11), "1200.0 9+59") << "the time stops at 9+59";
  EXPECT_EQ(Text(5, 12, 12), std::string(12, ' ')) << "a leg to an altitude has no distance";

  // At 500 kt the real speed is used, and 250 nm takes half an hour.
  Unit().sensorData.groundSpeed = 500.0;
  system_->DrawPposToWptPage(Unit(), false);
  EXPECT_EQ(Text(3, 14, 10), "250.0 0+30");

  // Eight entries a sub-page.
  Plan().count = 0;
  // The eighth fix is on row 10, the last list row, so the ninth needs a second sub-page.
  for (int i = 0; i < 9; ++i) AddFix("F", i + 1.0);
  system_->DrawPposToWptPage(Unit(), false);
  EXPECT_EQ(+Events().sub_page_count, 2);
  EXPECT_EQ(Text(10, 0, 3), " 8 ");
}

// The last fix is the reference. ONE lies 160 - 100 = 60 nm from it, half an hour at 120 kt, and
// DEST itself shows zero distance and time.
TEST_F(CduDistanceListTest, WptToMeasuresToTheLastFixOrListsNothing) {
  Plan().count = 0;
  AddFix("ONE", 100.0);
  AddFix("DEST", 160.0);
  Unit().sensorData.groundSpeed = 120.0;
  system_->DrawWptToDestPage(Unit(), true);
  EXPECT_EQ(Text(1, 8, 12), "WPT TO DEST ");
  EXPECT_EQ(Text(3, 14, 10), " 60.0 0+30");
  EXPECT_EQ(Text(4, 14, 10), "  0.0 0+00");

  // Kept until the page, its sub-page or the plan changes.
  Plan().changed = 0;
  // Takes the reference away without flagging the plan as changed, so the first draw still shows
  // DEST and only the flagged one replaces it with dashes and empties the list.
  Plan().entries[1].fix.kind = 0;
  system_->DrawWptToDestPage(Unit(), false);
  EXPECT_EQ(Text(1, 15, 4), "DEST");
  Plan().changed = 1;
  system_->DrawWptToDestPage(Unit(), false);
  EXPECT_EQ(Text(1, 15, 6), "------");
  EXPECT_TRUE(RowsBlank(3, 10)) << "no reference, no list";
}

}  // namespace
