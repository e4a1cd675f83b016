/*
 * Checks the text, styles and line-select fields the FUEL page draws on its five sub-pages. A test
 * writes its inputs straight into the unit, fuel and data records, draws the page as if just
 * entered, and compares screen cells by row and column. Destinations and pilot entries are written
 * after that first drawing and followed by a redraw, because entering the page can reset them.
 * Inputs carry over between the rows of a case table unless a row sets them again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "fms/cdu/CduScreen.h"
#include "tests/fms/cdu/CduFuelTestBed.h"

namespace {

using namespace cdu_screen;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// Expected for fuel figures below zero; the blink sets them apart from the steady yellow of a
// failed flow source.
constexpr uint8_t kNegativeStyle = kYellow | kLarge | kBlink;
constexpr uint8_t kValueStyle = kGreen | kLarge;

// Starts at latitude 0, longitude 0 with 200 kt over the ground, so results can be worked out by
// hand: 60 nm due north is one degree of latitude, and 200 nm take one hour.
class CduFuelPageTest : public CduFuelTestBed {
 protected:
  CduFuelPageTest() {
    Unit().sensorData.latitude = 0.0;
    Unit().sensorData.longitude = 0.0;
    Unit().sensorData.groundSpeed = 200.0;
  }
  CduUnitState& S() { return Cdu(); }
  // A destination picked on sub-page 2, `nm` due north, kept by redraws of
  // the shown sub-page (a fresh drawing takes the plan's again).
  void PickDestination(double nm, const char* ident = "EDDM") {
    std::snprintf(S().to_waypoint_ident, sizeof S().to_waypoint_ident, "%s", ident);
    S().to_waypoint_lat = nm / 60.0 * kDegToRad;
    // Keeps the longitude off zero, since the tests clear a destination by setting both
    // coordinates to 0. In radians this is a few millimetres and changes no distance shown.
    S().to_waypoint_lon = 1e-9;
  }
  // The pick has to fall between the two drawings: made earlier it is lost on entry, and without
  // the redraw the screen still shows the state before it.
  void ShowWithDestination(uint16_t sub_page, double nm) {
    ShowFuel(sub_page);
    PickDestination(nm);
    Redraw();
  }
};

TEST_F(CduFuelPageTest, EachSubPageShowsItsTitleLabelsAndFieldsOnEntry) {
  struct Label {
    uint16_t sub_page;
    int row, column;
    const char* text;
  } labels[] = {
      {1, 1, 0, "BASIC WT"},  {1, 3, 0, "PAX("},  {1, 3, 7, ")@"}, {1, 1, 15, "ALTERNATE"},    {1, 9, 12, "FUEL ONBOARD"},
      {2, 1, 10, "LBS"},      {2, 6, 4, "LCL"},       {2, 7, 14, "OVHD"},         {2, 10, 7, "RANGE"},
      {3, 4, 2, "AT DEPARTURE"}, {3, 10, 2, "EXCESS"}, {4, 7, 0, "AIR NM/LB"},    {4, 9, 0, "ESAD"},
      {5, 1, 15, "LBS"},      {5, 6, 0, "APU"},       {5, 10, 0, "TOTAL"},
  };
  for (const Label& l : labels) {
    ShowFuel(l.sub_page);
    EXPECT_EQ(Text(l.row, l.column, static_cast<int>(std::strlen(l.text))), l.text) << "sub-page " << l.sub_page;
    EXPECT_EQ(Text(0, 7, 4), "FUEL");
    EXPECT_EQ(Text(0, 14, 3), std::to_string(l.sub_page) + "/5");
    EXPECT_EQ(Text(0, 18, 1), "m");
  }
  // Attr takes the column first and the row second, the reverse of Text. The loop ended on
  // sub-page 5, so both checks read that one.
  EXPECT_EQ(Attr(0, 10), kWhite | kLarge) << "TOTAL is large";
  EXPECT_EQ(Attr(15, 1), kGreen | kSmall) << "the weight unit is small and green";

  // Where there is a field, its id is 10000 plus its index, so ids repeat between sub-pages: 10002
  // is field 2 on sub-page 1 and a different field 2 on sub-page 2. Kind 0 means no field.
  struct FieldCase {
    uint16_t sub_page;
    uint8_t index, kind, column, row, length;
    uint16_t id;
  } fields[] = {
      {1, 1, 4, 2, 2, 5, 10001}, {1, 2, 4, 4, 3, 3, 10002},  {1, 10, 4, 19, 10, 5, 10010},
      {2, 2, 3, 3, 4, 5, 10002}, {2, 3, 4, 1, 6, 2, 10003},  {2, 6, 4, 20, 2, 4, 10006},
      {3, 6, 4, 20, 2, 4, 10006}, {3, 2, 0, 0, 0, 0, 0},     {4, 1, 0, 0, 0, 0, 0},
      {5, 3, 4, 9, 6, 5, 10003}, {5, 8, 4, 19, 6, 5, 10008},
  };
  for (const FieldCase& c : fields) {
    ShowFuel(c.sub_page);
    const FMCLineSelectField f = Unit().coursors.fields[c.index];
    // The unary plus widens 8-bit members to int, so that a failure prints numbers and not
    // characters.
    EXPECT_EQ(+f.kind, +c.kind) << "sub-page " << c.sub_page << " field " << +c.index;
    if (c.kind == 0) continue;
    EXPECT_EQ(+f.column, +c.column) << "sub-page " << c.sub_page << " field " << +c.index;
    EXPECT_EQ(+f.row, +c.row) << "sub-page " << c.sub_page << " field " << +c.index;
    EXPECT_EQ(+f.length, +c.length) << "sub-page " << c.sub_page << " field " << +c.index;
    EXPECT_EQ(+f.field_id, c.id) << "sub-page " << c.sub_page << " field " << +c.index;
  }
  EXPECT_EQ(+Cdu().list_available_kinds, 1) << "a LIST from here offers airports";
}

TEST_F(CduFuelPageTest, ASubPageChangeRebuildsTheLabelsAndDropsTheFieldsOfTheSubPageLeft) {
  ShowFuel(1);
  // Without this the final check for kind 0 would also pass if the field had never been there.
  ASSERT_EQ(+Unit().coursors.fields[10].kind, 4);
  // Not done through ShowFuel, which marks the page as freshly entered. Here the page itself has
  // to notice that the sub-page differs from the one drawn last.
  Events().sub_page = 2;
  Redraw();
  EXPECT_EQ(Text(1, 0, 9), "FUEL FLOW");
  EXPECT_EQ(Text(1, 15, 7), "       ") << "ALTERNATE's label is gone";
  EXPECT_EQ(+Unit().coursors.fields[10].kind, 0) << "sub-page 1's R5 field must not stay on sub-page 2";
}

// Both -1 and 0 come out as dashes, as pax_load and hold_fuel_lbs show on row 4. The record stays
// in pounds while the factor changes: 37438 lbs over about 2.2046 rounds to 16982 KGS.
TEST_F(CduFuelPageTest, WeightsShowInTheDisplayUnitWithDashesForUnsetValues) {
  FMC_fuel_type& f = Fuel();
  f.basic_weight = 37438;
  f.pax_load = -1;
  f.cargo = 2000;
  f.zero_fuel_weight = -1;
  f.gross_weight = 0;
  f.alternate_fuel_lbs = 1500;
  f.hold_fuel_lbs = 0;
  f.extra_fuel_lbs = -1;
  f.total_reserves = 1500;
  f.fuel_onboard_lbs = 2204.6;
  struct Case {
    bool kilograms;
    int row;
    const char* left;   // ending at column 6
    const char* right;  // ending at column 23
  } cases[] = {
      {false, 2, "37438", " 1500"}, {false, 4, "-----", "-----"}, {false, 6, " 2000", "-----"},
      {false, 8, "-----", " 1500"}, {false, 10, "-----", " 2205"}, {true, 2, "16982", "  680"},
      {true, 10, "-----", " 1000"},
  };
  for (const Case& c : cases) {
    system_->weightUnitFactor = c.kilograms ? CFMSSystem::kPoundsPerKilogram : 1.0;
    ShowFuel(1);
    EXPECT_EQ(Text(c.row, 2, 5), c.left) << "row " << c.row << (c.kilograms ? " KGS" : " LBS");
    EXPECT_EQ(Text(c.row, 19, 5), c.right) << "row " << c.row << (c.kilograms ? " KGS" : " LBS");
  }
  EXPECT_EQ(Attr(6, 2), kValueStyle);
}

// The average weight decides the form of the line. At -1 the count disappears even though it is
// 120, and the field moves from row 3 to row 4. A count of -1 with a known weight leaves dashes in
// the parentheses.
TEST_F(CduFuelPageTest, ThePaxLineCountsPassengersOnlyWithAnAverageWeight) {
  struct Case {
    int32_t average_lbs;
    int16_t count;
    bool kilograms;
    const char* row3;
    uint8_t field_row;
  } cases[] = {
      {187, 120, false, "PAX(120)@187", 3},
      {187, -1, false, "PAX(---)@187", 3},
      {187, 120, true, "PAX(120)@ 85", 3},
      {-1, 120, false, "PAX         ", 4},
  };
  for (const Case& c : cases) {
    Fuel().pax_weight = c.average_lbs;
    Fuel().pax_count = c.count;
    system_->weightUnitFactor = c.kilograms ? CFMSSystem::kPoundsPerKilogram : 1.0;
    ShowFuel(1);
    EXPECT_EQ(Text(3, 0, 12), c.row3);
    EXPECT_EQ(+Unit().coursors.fields[2].row, +c.field_row) << c.row3;
  }
}

TEST_F(CduFuelPageTest, TheFlowAndSpeedLineShowsEstimatesEntriesAndDashes) {
  // Just under the 100 kt below which no ground speed is shown.
  Unit().sensorData.groundSpeed = 99.0;
  Fuel().total_fuel_flow = -1;
  ShowFuel(2);
  EXPECT_EQ(Text(2, 1, 10), "-----     ");
  EXPECT_EQ(Text(2, 15, 9), "     ----");

  // Speeds are cut and not rounded, so 250.7 reads 250.
  Unit().sensorData.groundSpeed = 250.7;
  Fuel().total_fuel_flow = 1234;
  Redraw();
  EXPECT_EQ(Text(2, 1, 10), " 1234     ");
  EXPECT_EQ(Text(2, 15, 9), "      250");

  // Entered by the pilot on the shown sub-page.
  S().fuel_ground_speed = 180.0;
  // With the manual flags set, the entries win over the sensor's 250 and the measured 1234, and
  // gain the (EST) mark.
  S().fuel_ground_speed_manual = 1;
  S().fuel_flow_estimate = 900.0;
  S().fuel_flow_estimate_manual = 1;
  Redraw();
  EXPECT_EQ(Text(2, 1, 10), "  900(EST)");
  EXPECT_EQ(Text(2, 15, 9), "(EST) 180");
}

// At 200 kt a mile takes 0.3 minutes, so 7.25 nm need 2.175 minutes, cut to 0+02, and arrival is
// 12:02 from a clock at noon. For 5010 nm a whole day drops out of the 25 hours, leaving 1+03.
// Decimals appear at 7.25 nm but not at 10.4.
TEST_F(CduFuelPageTest, TheDestinationShowsItsDistanceInBothFormsAndItsTimes) {
  struct Case {
    double nm;
    const char* distance;  // columns 17..21
    const char* ete;       // at column 11
    const char* eta;
  } cases[] = {
      {7.25, " 7.25", " 0+02", "12:02"},
      {10.4, "   10", " 0+03", "12:03"},
      {5010.0, " 5010", " 1+03", "13:03"},  // 25 hours 3 minutes at 200 kt
  };
  for (const Case& c : cases) {
    ShowWithDestination(2, c.nm);
    EXPECT_EQ(Text(4, 3, 8), "EDDM (A)") << c.nm;
    EXPECT_EQ(Text(4, 17, 5), c.distance) << c.nm;
    EXPECT_EQ(Text(4, 11, 5), c.ete) << c.nm;
    EXPECT_EQ(Text(5, 11, 5), c.eta) << c.nm;
    EXPECT_EQ(Text(7, 19, 5), " EDDM") << c.nm;
  }

  // Without a destination.
  S().to_waypoint_lat = 0.0;
  S().to_waypoint_lon = 0.0;
  ShowFuel(2);
  EXPECT_EQ(Text(4, 3, 8), "-----   ");
  EXPECT_EQ(Text(4, 11, 11), "--+-- -----");
  EXPECT_EQ(Text(5, 11, 5), "--:--");
  EXPECT_EQ(Text(7, 19, 5), "-----");
}

// Hours and sign are stored apart: with 3 hours the flag alone decides between 09:33 and 15:33.
// Hours of -1 mean no offset, whatever the flag says.
TEST_F(CduFuelPageTest, TheLocalEtaFollowsTheOffsetAndItsSign) {
  struct Case {
    int16_t offset_h;
    uint8_t negative;
    const char* lcl;    // row 6 from column 0
    const char* local;  // at column 11
  } cases[] = {
      {3, 1, "- 3", "09:33"},
      {3, 0, "+ 3", "15:33"},
      {-1, 1, "---", "--:--"},
  };
  for (const Case& c : cases) {
    ShowWithDestination(2, 111.0);  // 33.3 minutes at 200 kt: 12:33 UTC
    S().local_time_offset = c.offset_h;
    S().local_time_offset_negative = c.negative;
    Redraw();
    EXPECT_EQ(Text(6, 0, 3), c.lcl);
    EXPECT_EQ(Text(6, 11, 5), c.local) << c.lcl;
  }
}

// Zero airborne time gives dashes. 5400 seconds are 1+30, and counted back from noon they put the
// take-off at 10:30.
TEST_F(CduFuelPageTest, TakeOffTimeAndElapsedTimeComeFromTheAirborneTime) {
  Fde().airborneTime_s = 0.0;
  ShowFuel(2);
  EXPECT_EQ(Text(3, 4, 5), "--:--");
  EXPECT_EQ(Text(3, 19, 5), "--+--");
  Fde().airborneTime_s = 5400.0;
  Redraw();
  EXPECT_EQ(Text(3, 4, 5), "10:30");
  EXPECT_EQ(Text(3, 19, 5), " 1+30");
}

TEST_F(CduFuelPageTest, NowAndOverheadNeedConfirmedFuelAndShowAShortfallInTheNegativeStyle) {
  Fuel().total_fuel_flow = 1000;
  struct Case {
    bool confirmed;
    double fob;
    const char* now_fuel;  // row 8 columns 0..5, row 9 from 1, row 10 from 1
    const char* now_endurance;
    const char* now_range;
    const char* over_fuel;  // row 8 columns 18..23, row 9 from 19, row 10 from 19
    const char* over_endurance;
    const char* over_range;
    bool short_of_fuel;
  } cases[] = {
      {false, 5000, "------", "--+--", "-----", "------", "--+--", "-----", false},
      {true, 5000, "  5000", " 5+00", " 1000", "  4059", " 4+03", "  811", false},
      {true, 500, "   500", " 0+30", "  100", "  -441", "--+--", "-----", true},
  };
  for (const Case& c : cases) {
    Fuel().fuel_onboard_lbs = c.fob;
    Fuel().fuel_onboard_confirmed = c.confirmed;
    ShowWithDestination(2, 188.2);  // 56.5 minutes ahead at 200 kt
    EXPECT_EQ(Text(8, 0, 6), c.now_fuel) << c.fob;
    EXPECT_EQ(Text(9, 1, 5), c.now_endurance) << c.fob;
    EXPECT_EQ(Text(10, 1, 5), c.now_range) << c.fob;
    EXPECT_EQ(Text(8, 18, 6), c.over_fuel) << c.fob;
    EXPECT_EQ(Text(9, 19, 5), c.over_endurance) << c.fob;
    EXPECT_EQ(Text(10, 19, 5), c.over_range) << c.fob;
    EXPECT_EQ(Attr(23, 8), c.short_of_fuel ? kNegativeStyle : kValueStyle) << c.fob;
  }
}

// Overhead is fuel on board less the 1000 lbs that 200 nm cost, and excess is overhead less the
// 1500 lbs of reserves: 2000 lbs leave 1000, then -500.
TEST_F(CduFuelPageTest, TheSummaryShowsOverheadAndExcessWithShortfallsBlinking) {
  Fuel().total_fuel_flow = 1000;
  Fuel().total_reserves = 1500;
  struct Case {
    double fob;
    const char* overhead;
    bool overhead_short;
    const char* excess;
    bool excess_short;
  } cases[] = {
      {5000, "  4000", false, "  2500", false},
      {2000, "  1000", false, "  -500", true},
      // Short over the destination: the excess is not worked out.
      {500, "  -500", true, "------", false},
  };
  for (const Case& c : cases) {
    Confirm(c.fob);
    ShowWithDestination(3, 200.0);
    EXPECT_EQ(Text(7, 18, 6), "  1000") << "required, " << c.fob;
    EXPECT_EQ(Text(8, 11, 4), "EDDM") << c.fob;
    EXPECT_EQ(Text(8, 18, 6), c.overhead) << c.fob;
    EXPECT_EQ(Attr(23, 8), c.overhead_short ? kNegativeStyle : kValueStyle) << c.fob;
    EXPECT_EQ(Text(10, 18, 6), c.excess) << c.fob;
    EXPECT_EQ(Attr(23, 10), c.excess_short ? kNegativeStyle : kValueStyle) << c.fob;
  }

  // The last Confirm of the loop left 500 lbs as initial fuel. Used fuel adds up the engines: 100
  // + 150.4, shown as 250.
  Fuel().entry_state = 1;
  Fuel().fuel_used[0] = 100.0;
  Fuel().fuel_used[1] = 150.4;
  Redraw();
  EXPECT_EQ(Text(4, 18, 6), "   500") << "at departure, entered on the ground";
  EXPECT_EQ(Text(5, 18, 6), "   250") << "used";
  Fuel().entry_state = 0;
  Fuel().fuel_onboard_confirmed = 0;
  Redraw();
  EXPECT_EQ(Text(4, 18, 6), "------");
  EXPECT_EQ(Text(5, 18, 6), "------");
  EXPECT_EQ(Text(9, 18, 6), "  1500") << "the reserves need no confirmed fuel";
}

// Miles per pound is speed over total flow: 250 / 1000 is .250. At a flow of 100 the results would
// be 2.5 and 3.0, which have no place behind the point, so .999 is shown.
TEST_F(CduFuelPageTest, EconomyFiguresAreHeldToTheirLimits) {
  struct Case {
    int16_t total_flow;
    double sensor_gs, tas;
    const char* ground;
    const char* air;
    const char* note;
  } cases[] = {
      {1000, 250, 300, ".250", ".300", "a quarter mile a pound over the ground"},
      {100, 250, 300, ".999", ".999", "held to .999"},
      {1000, 90, 40, ".---", ".---", "no ground speed below 100 kt, no air figure below 50 kt"},
      {0, 250, 300, ".---", ".---", "no total flow: nothing to divide by"},
  };
  for (const Case& c : cases) {
    Fuel().total_fuel_flow = c.total_flow;
    Unit().sensorData.groundSpeed = c.sensor_gs;
    Unit().sensorData.trueAirspeed = c.tas;
    ShowFuel(4);
    // The air figure asks for a flow estimate; an entered one stands in for a missing total.
    S().fuel_flow_estimate = 1000.0;
    // The estimate is not the divisor: in the second case 300 / 1000 would read .300, while the
    // total flow of 100 leads to .999.
    S().fuel_flow_estimate_manual = 1;
    Redraw();
    EXPECT_EQ(Text(6, 20, 4), c.ground) << c.note;
    EXPECT_EQ(Text(7, 20, 4), c.air) << c.note;
  }
}

// ESAD is true airspeed times airborne time, so 300 kt for 3600 seconds give 300 nm. The wind is
// cut to whole knots and loses its sign, which the word carries instead: -8.2 is TAILWIND 8.
TEST_F(CduFuelPageTest, EconomyShowsWindEsadAndTheIsaDeviation) {
  Unit().sensorData.trueAirspeed = 300.0;
  Fde().environmentalData.headwind_kt = 12.7;
  Fde().airborneTime_s = 3600.0;
  ShowFuel(4);
  EXPECT_EQ(Text(8, 0, 8), "HEADWIND");
  EXPECT_EQ(Text(8, 21, 3), " 12");
  EXPECT_EQ(Text(9, 18, 6), "   300");
  Fde().environmentalData.headwind_kt = -8.2;
  Unit().sensorData.trueAirspeed = 40.0;
  Redraw();
  EXPECT_EQ(Text(8, 0, 8), "TAILWIND");
  EXPECT_EQ(Text(8, 21, 3), "  8");
  EXPECT_EQ(Text(9, 18, 6), "------");

  // The deviation is SAT less the standard temperature, 15 degrees at sea level and about 2 less
  // per 1000 ft. At 5000 ft the standard is 5, so 0 reads ISA-05. At sea level -200 would give
  // -215 and is held to -99.
  struct Case {
    bool failed;
    double sat_degc, pressure_altitude_ft;
    const char* text;
  } cases[] = {
      {false, -5.0, 10000.0, "ISA+00"}, {false, 0.0, 5000.0, "ISA-05"}, {false, 50.0, 0.0, "ISA+35"},
      {false, -200.0, 0.0, "ISA-99"},   {true, 0.0, 0.0, "ISA --"},
      {false, std::numeric_limits<double>::quiet_NaN(), 0.0, "ISA --"},
  };
  for (const Case& c : cases) {
    Adc().outputs.invalid = c.failed;
    Adc().outputs.SAT = c.sat_degc;
    Adc().sensors.pressureAltitude = c.pressure_altitude_ft;
    Redraw();
    EXPECT_EQ(Text(10, 18, 6), c.text);
  }
}

// Landing weight is zero fuel weight plus the fuel left after the 1000 lbs for 200 nm: 40000 +
// 4000. From 500 lbs the remainder counts as 0 in the weight but keeps its sign in the overhead
// figure.
TEST_F(CduFuelPageTest, LandingWeightAndOverheadUseTheMeasuredFlow) {
  Fuel().total_fuel_flow = 1000;
  Fuel().zero_fuel_weight = 40000;
  Fuel().gross_weight = 45000;
  Confirm(5000.0);
  ShowWithDestination(4, 200.0);
  EXPECT_EQ(Text(2, 18, 6), " 45000");
  EXPECT_EQ(Text(3, 18, 6), "  5000");
  EXPECT_EQ(Text(4, 18, 6), " 44000");
  EXPECT_EQ(Text(5, 9, 4), "EDDM");
  EXPECT_EQ(Text(5, 18, 6), "  4000");
  Confirm(500.0);
  Redraw();
  EXPECT_EQ(Text(4, 18, 6), " 40000") << "no fuel below 0 on landing";
  EXPECT_EQ(Text(5, 18, 6), "  -500");
  EXPECT_EQ(Attr(23, 5), kNegativeStyle);
}

TEST_F(CduFuelPageTest, FlowsBySourceShowEntriesAndFailedSources) {
  FMC_fuel_type& f = Fuel();
  f.fuel_flow[0] = 800;
  f.fuel_flow[1] = -1;
  f.fuel_flow[2] = 150;
  f.flow_manual[0] = 0;
  f.flow_manual[1] = 0;
  f.flow_manual[2] = 1;
  f.fuel_used[0] = 120.4;
  f.fuel_used[1] = -1.0;
  f.fuel_used[2] = 30.0;
  // The source expected to read FAIL has both a flow of -1 and a 0 here; the two that show a flow
  // have 180.
  system_->fuelFlowHold[0][0] = 180;
  system_->fuelFlowHold[0][1] = 0;
  system_->fuelFlowHold[0][2] = 180;
  ShowFuel(5);
  EXPECT_EQ(Text(2, 9, 8), "  800   ");
  EXPECT_EQ(Text(2, 19, 5), "  120");
  EXPECT_EQ(Text(4, 9, 5), " FAIL");
  EXPECT_EQ(Attr(10, 4), kYellow | kLarge);
  EXPECT_EQ(Text(4, 19, 5), "-----") << "engine 2's used on its own row";
  EXPECT_EQ(Text(6, 9, 8), "  150(M)");
  EXPECT_EQ(Text(10, 19, 5), "  149");

  system_->weightUnitFactor = CFMSSystem::kPoundsPerKilogram;
  f.fuel_flow[0] = 2205;
  Redraw();
  EXPECT_EQ(Text(2, 9, 5), " 1000");
}

// fuel_page_mode carries a request across the page change: sub-page 1 is asked for, yet 3 opens
// with the entered 180 kept. The request is cleared as it is used, so the next entry drops the
// manual speed.
TEST_F(CduFuelPageTest, ARequestedSubPageOpensWithItsLabelsAndKeepsAnEnteredGroundSpeed) {
  // Too slow to be shown, so a speed on the screen can only be the entered one.
  Unit().sensorData.groundSpeed = 99.0;
  ShowFuel(3);
  S().fuel_ground_speed = 180.0;
  S().fuel_ground_speed_manual = 1;
  Show(18);  // another page
  S().fuel_page_mode = 3;
  ShowFuel(1);
  EXPECT_EQ(+Events().sub_page, 3);
  EXPECT_EQ(Text(4, 2, 12), "AT DEPARTURE");
  EXPECT_EQ(Text(2, 15, 9), "(EST) 180");
  EXPECT_EQ(S().fuel_page_mode, 0);

  // Entering without a request gives the sensor's speed back.
  Show(18);
  ShowFuel(3);
  EXPECT_EQ(Text(2, 15, 9), "     ----");
  EXPECT_EQ(+S().fuel_ground_speed_manual, 0);
}

}  // namespace
