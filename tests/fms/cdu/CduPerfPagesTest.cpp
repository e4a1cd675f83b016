/*
 * Checks the CDU performance page, its menu and the call to the ETP/PNR page by setting inputs on
 * a test bed and comparing rendered text and attributes. The fixture builds one consistent flight,
 * and each test changes a few inputs, redraws and reads the screen back. Expected strings are
 * fixed-width slices of the 24-column rows, so their padding counts. The menu test follows page
 * requests instead, clearing each one by hand before the next key.
 */
#include <gtest/gtest.h>

#include <functional>

#include "blocks/EFISSystemData.h"
#include "fms/cdu/CduScreen.h"
#include "tests/fms/cdu/CduFuelTestBed.h"

namespace {

using namespace cdu_screen;
constexpr uint16_t kPagePerf = 37;
constexpr uint16_t kPagePerfMenu = 38;
constexpr uint16_t kPageEtpPnr = 39;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// In flight at 200 kt with 5000 lb confirmed, 1000 lb/h, a destination
// picked 110.5 nm due north (33 minutes, 552.5 lb), a 20 kt headwind, 20 minutes airborne.
class CduPerfPageTest : public CduFuelTestBed {
 protected:
  // The destination is picked after Show, an order the table loop and the kilogram test repeat.
  CduPerfPageTest() {
    Unit().sensorData.latitude = 0.0;
    Unit().sensorData.longitude = 0.0;
    Unit().sensorData.groundSpeed = 200.0;
    Unit().sensorData.trueAirspeed = 220.0;
    Confirm(5000.0);
    Fuel().total_fuel_flow = 1000;
    Fuel().gross_weight = 40000;
    // With the 5000 lb of confirmed fuel this adds up to the 40000 lb gross weight, so both weight
    // columns agree.
    Fuel().zero_fuel_weight = 35000;
    Fde().environmentalData.headwind_kt = 20.0;
    Fde().airborneTime_s = 1200.0;
    // Standard temperature at 10000 ft is about 15 - 2 * 10 = -5 °C, so the page reads ISA+00.
    Adc().outputs.SAT = -5.0;
    Adc().outputs.altitude = 10000.0;
    Adc().outputs.invalid = 0;
    Show(kPagePerf);
    PickDestination(110.5);
  }
  void PickDestination(double nm) {
    std::snprintf(Cdu().to_waypoint_ident, sizeof Cdu().to_waypoint_ident, "EDDM");
    // One minute of latitude is about one nautical mile, so 110.5 NM north of the equator is 1.84
    // degrees, converted to radians.
    Cdu().to_waypoint_lat = nm / 60.0 * kDegToRad;
    // Both coordinates at zero stand for no destination in the cases below. This offset is a few
    // millionths of a mile, so the track stays due north.
    Cdu().to_waypoint_lon = 1e-9;
  }
};

TEST_F(CduPerfPageTest, LabelsAndTheFullPage) {
  Redraw();
  EXPECT_EQ(Text(0, 7, 12), "PERF 1/1   M");
  EXPECT_EQ(Row(1), "GS     200 HEADWIND   20");
  EXPECT_EQ(Row(2), "ESAD    73 TEMP   ISA+00");
  // ESAD is airspeed times airborne time: 220 kt * 1200 s / 3600 = 73.3 NM.
  EXPECT_EQ(Row(3), "DIST   110 GND NM/LB.200");
  EXPECT_EQ(Row(4), "ETE   0+33 AIR NM/LB.220");
  EXPECT_EQ(Row(6), "   NOW        OVHD  EDDM");
  // The overhead weight is zero fuel weight plus remaining fuel: 35000 + (5000 - 552) = 39448.
  EXPECT_EQ(Row(7), " 40000 WT LBS      39448");
  EXPECT_EQ(Row(8).substr(0, 6), "  5000");
  EXPECT_EQ(Row(8).substr(18, 6), "  4448");
  EXPECT_EQ(Row(9), "  5+00 ENDURANCE    4+26");
  // 4448 lb at 1000 lb/h lasts 4.448 h, shown as 4+26, and at 200 kt covers 889 NM; fractions are
  // dropped.
  EXPECT_EQ(Row(10), "  1000 RANGE         889");
  // Attr takes the column first and then the row, the reverse of Text.
  EXPECT_EQ(Attr(11, 1), kWhite | kSmall);
  EXPECT_EQ(Attr(10, 7), kGreen | kLarge) << "the weight unit";
}

TEST_F(CduPerfPageTest, EachValueAndItsDashes) {
  struct Case {
    const char* what;
    std::function<void()> set;
    int row, column, length;
    // Must be exactly length characters long, leading blanks included.
    const char* shown;
  } cases[] = {
      {"GS below 100", [this] { Unit().sensorData.groundSpeed = 99.0; }, 1, 6, 4, "----"},
      {"GS at 100", [this] { Unit().sensorData.groundSpeed = 100.0; }, 1, 6, 4, " 100"},
      {"tailwind", [this] { Fde().environmentalData.headwind_kt = -12.0; }, 1, 11, 13,
       "TAILWIND   12"},
      {"no wind", [this] { Fde().environmentalData.headwind_kt = 0.0; }, 1, 11, 13,
       "TAILWIND    0"},
      {"ESAD on the ground", [this] { Fde().airborneTime_s = 0.0; }, 2, 4, 6, " -----"},
      {"ESAD slow", [this] { Unit().sensorData.trueAirspeed = 50.0; }, 2, 4, 6, " -----"},
      {"ISA below", [this] { Adc().outputs.SAT = -17.5; }, 2, 18, 6, "ISA-12"},
      {"ISA held", [this] { Adc().outputs.SAT = 150.0; }, 2, 18, 6, "ISA+99"},
      {"ADC failed", [this] { Adc().outputs.invalid = 1; }, 2, 18, 6, "ISA --"},
      {"no destination", [this] { Cdu().to_waypoint_lat = 0.0; Cdu().to_waypoint_lon = 0.0; },
       3, 4, 6, " -----"},
      {"ETE gone", [this] { Cdu().to_waypoint_lat = 0.0; Cdu().to_waypoint_lon = 0.0; }, 4, 5,
       5, "--+--"},
      {"TO gone", [this] { Cdu().to_waypoint_lat = 0.0; Cdu().to_waypoint_lon = 0.0; }, 6, 18,
       6, " -----"},
      {"GND at its limit", [this] { Fuel().total_fuel_flow = 100; }, 3, 20, 4, ".999"},
      {"AIR at its limit", [this] { Fuel().total_fuel_flow = 100; }, 4, 20, 4, ".999"},
      {"GND without flow", [this] { Fuel().total_fuel_flow = 0; }, 3, 20, 4, ".---"},
      // Without a total flow the air figure would divide by zero.
      {"AIR without flow", [this] { Fuel().total_fuel_flow = 0; }, 4, 20, 4, ".---"},
      {"AIR slow", [this] { Unit().sensorData.trueAirspeed = 49.0; }, 4, 20, 4, ".---"},
      {"no local time", [] {}, 5, 9, 5, "--:--"},
      {"local time", [this] { Cdu().local_time_offset = 1; }, 5, 9, 5, "13:33"},
      {"WT not confirmed", [this] { Fuel().fuel_onboard_confirmed = 0; }, 7, 0, 6, "------"},
      {"FOB not confirmed", [this] { Fuel().fuel_onboard_confirmed = 0; }, 8, 0, 6, "------"},
      {"endurance not confirmed", [this] { Fuel().fuel_onboard_confirmed = 0; }, 9, 1, 5,
       "--+--"},
      {"range not confirmed", [this] { Fuel().fuel_onboard_confirmed = 0; }, 10, 1, 5, "-----"},
      {"OVHD WT not confirmed", [this] { Fuel().fuel_onboard_confirmed = 0; }, 7, 18, 6,
       "------"},
      {"OVHD WT without ZFW", [this] { Fuel().zero_fuel_weight = 0; }, 7, 18, 6, "------"},
      {"OVHD fuel not confirmed", [this] { Fuel().fuel_onboard_confirmed = 0; }, 8, 18, 6,
       "------"},
      {"OVHD endurance without ETE",
       [this] { Cdu().to_waypoint_lat = 0.0; Cdu().to_waypoint_lon = 0.0; }, 9, 19, 5,
       "--+--"},
      {"OVHD range not confirmed", [this] { Fuel().fuel_onboard_confirmed = 0; }, 10, 19, 5,
       "-----"},
      {"OVHD short of fuel", [this] { Confirm(300.0); }, 8, 18, 6, "  -252"},
  };
  for (const Case& c : cases) {
    // Restores every input a case may have changed, so cases don't depend on their order. A new
    // case that touches another input needs it reset here too.
    Unit().sensorData.groundSpeed = 200.0;
    Unit().sensorData.trueAirspeed = 220.0;
    Confirm(5000.0);
    Fuel().total_fuel_flow = 1000;
    Fuel().zero_fuel_weight = 35000;
    Fde().environmentalData.headwind_kt = 20.0;
    Fde().airborneTime_s = 1200.0;
    Adc().outputs.SAT = -5.0;
    Adc().outputs.invalid = 0;
    // An offset of -1 means no local time, which the case with an empty setter relies on for its
    // dashes.
    Cdu().local_time_offset = -1;
    Show(kPagePerf);
    PickDestination(110.5);
    // Runs after PickDestination, which would otherwise overwrite the cases that clear the
    // coordinates.
    c.set();
    Redraw();
    EXPECT_EQ(Text(c.row, c.column, c.length), c.shown) << c.what;
  }
}

TEST_F(CduPerfPageTest, OverheadFuelAtZeroOrBelowBlinksYellow) {
  // The remainder shows as 0, and zero already counts as short of fuel.
  Confirm(552.0);  // 552.5 lb burn on the way
  Redraw();
  EXPECT_EQ(Text(8, 18, 6), "     0");
  EXPECT_EQ(Attr(23, 8), kYellow | kLarge | kBlink);
  // 600 - 552 leaves 48 lb, and the warning colour and blink go away on the next redraw.
  Confirm(600.0);
  Redraw();
  EXPECT_EQ(Text(8, 18, 6), "    48");
  EXPECT_EQ(Attr(23, 8), kGreen | kLarge);
}

TEST_F(CduPerfPageTest, KilogramLabelsAndWeights) {
  GetEFISSystemData(&registry_)->FUEL_KG_UNITS = 1;
  UseKilograms();
  Show(kPagePerf);
  PickDestination(110.5);
  Redraw();
  EXPECT_EQ(Text(3, 11, 9), "GND NM/KG");
  EXPECT_EQ(Text(4, 11, 9), "AIR NM/KG");
  EXPECT_EQ(Text(7, 10, 3), "KGS");
  EXPECT_EQ(Text(8, 0, 6), "  2268");
  // 200 / 453.6 is 0.4409, cut to three digits.
  EXPECT_EQ(Text(3, 20, 4), ".440") << "200 kt over 453.6 kg/h";
}

TEST_F(CduPerfPageTest, MenuLeadsToPerfMenuWhichLeadsToEtpPnrAndReturns) {
  Key(cdu_key::kMenu);
  EXPECT_EQ(+Events().page_call_request, kPagePerfMenu);
  // Show brings up the menu directly, so the request is cleared to let the next check see only a
  // new one.
  Events().page_call_request = 0;
  Show(kPagePerfMenu);
  EXPECT_EQ(Row(0), "       PERF MENU        ");
  EXPECT_EQ(Text(2, 0, 8), "qETP/PNR");
  EXPECT_EQ(Text(10, 17, 7), "RETURNw");
  EXPECT_EQ(+Unit().coursors.active_field, 0);
  Key(cdu_key::kL1);
  EXPECT_EQ(+Events().page_call_request, kPageEtpPnr);
  // Without this the old request would still be there and the check for zero after L5 would fail.
  Events().page_call_request = 0;
  Key(cdu_key::kL5);
  EXPECT_EQ(+Events().page_call_request, 0) << "no other key";
}

}  // namespace
