/*
 * Checks what completed entries and keys do on the FUEL page and on the small pages opened from
 * it. Weights and fuel are stored in pounds whichever unit is typed, and -1 stands for a value
 * that is not set. Many fields depend on one another: a sum follows its parts, and typing the sum
 * itself clears them, so the order of entries within a test matters. The small pages are pushed
 * over FUEL, so leaving them leads back to it, and destination and fuel on board pass between
 * pages through the shared unit state.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "blocks/FADECSystemData.h"
#include "fms/cdu/CduPageStack.h"
#include "tests/fms/cdu/CduFuelTestBed.h"

namespace {

using namespace cdu_key;
constexpr uint16_t kPageAccept = 3;
constexpr uint16_t kPageFuelOptions = 34;
constexpr uint16_t kPageFuelOnboard = 35;
constexpr uint16_t kPageFuelEntry = 36;

class CduFuelKeysTest : public CduFuelTestBed {
 protected:
  CduUnitState& S() { return Cdu(); }
  // Opens a page over the FUEL page, as a page call does.
  void Open(uint16_t page) {
    ::PushPage(Events());
    Show(page);
  }
  // Latitude and longitude are taken in radians as given, so the tests can compare the stored
  // waypoint with the same numbers.
  NavSearchResult Facility(const char* ident, double lat, double lon) {
    NavSearchResult r{};
    std::snprintf(r.ident, sizeof r.ident, "%s", ident);
    r.lat = lat;
    r.lon = lon;
    r.kind = 3;
    return r;
  }
};

// Kilogram entries are converted and rounded to the nearest pound: 1000 kg is 2204.6 lb and is
// stored as 2205, 700 kg is 1543.2 lb and is stored as 1543. Passengers are typed as a head count
// and stored as a weight, 50 * 187 = 9350. The rows run on one fuel record, so the row that clears
// ALTERNATE acts on the value entered just before it.
TEST_F(CduFuelKeysTest, WeightEntriesAreStoredInPoundsAndMoveTheCursorOn) {
  struct Case {
    bool kilograms;
    int id;
    double entry;
    // A lambda without captures converts to this plain function pointer, which lets each row name
    // the member it checks.
    int32_t (*field)(const FMC_fuel_type&);
    int32_t stored;
    uint8_t cursor;  // active field after the entry (0: stays where it was)
    const char* note;
  } cases[] = {
      {false, 10001, 40000, [](const FMC_fuel_type& f) { return f.basic_weight; }, 40000, 2, "BASIC WT"},
      {true, 10001, 1000, [](const FMC_fuel_type& f) { return f.basic_weight; }, 2205, 2, "BASIC WT in kilograms"},
      {false, 10002, 50, [](const FMC_fuel_type& f) { return f.pax_load; }, 9350, 3, "50 passengers of 187 lb"},
      {false, 10003, 3000, [](const FMC_fuel_type& f) { return f.cargo; }, 3000, 0, "CARGO"},
      {false, 10006, 1500, [](const FMC_fuel_type& f) { return f.alternate_fuel_lbs; }, 1500, 7, "ALTERNATE"},
      {false, 10006, 0, [](const FMC_fuel_type& f) { return f.alternate_fuel_lbs; }, -1, 0, "a clear stays"},
      {false, 10007, 500, [](const FMC_fuel_type& f) { return f.hold_fuel_lbs; }, 500, 8, "HOLD"},
      {true, 10008, 700, [](const FMC_fuel_type& f) { return f.extra_fuel_lbs; }, 1543, 10, "EXTRA in kilograms"},
      {false, 10009, 2500, [](const FMC_fuel_type& f) { return f.total_reserves; }, 2500, 10, "TOTAL RESRVS"},
  };
  ShowFuel(1);
  for (const Case& c : cases) {
    system_->weightUnitFactor = c.kilograms ? CFMSSystem::kPoundsPerKilogram : 1.0;
    // Starting from 0 lets an expected cursor of 0 mean that the entry did not move it.
    Unit().coursors.active_field = 0;
    Unit().interfce.redraw = 0;
    Complete(c.id, c.entry);
    EXPECT_EQ(c.field(Fuel()), c.stored) << c.note;
    EXPECT_EQ(+Unit().coursors.active_field, +c.cursor) << c.note;
    EXPECT_EQ(+Unit().interfce.redraw, 1) << c.note;
  }
  EXPECT_EQ(+Fuel().pax_count, 50);
}

TEST_F(CduFuelKeysTest, ThePaxLineTakesAWeightWithoutAnAverageAndAClearEmptiesIt) {
  ShowFuel(1);
  // Without an average passenger weight a head count could not be converted, so the typed number
  // is taken as the load in pounds.
  Fuel().pax_weight = -1;
  Complete(10002, 9000);
  EXPECT_EQ(+Fuel().pax_load, 9000);
  Complete(10002, 0);
  EXPECT_EQ(+Fuel().pax_load, -1);
  EXPECT_EQ(+Fuel().pax_count, -1);
}

// The sum needs all three parts. With 50 passengers and the basic weight of 37438 it stays -1
// until cargo is entered, and then becomes 49788.
TEST_F(CduFuelKeysTest, TheZeroFuelWeightComesFromItsPartsOrReplacesThem) {
  ShowFuel(1);
  Complete(10002, 50);    // 9350 lb with the basic weight of the reset
  EXPECT_EQ(+Fuel().zero_fuel_weight, -1) << "cargo still missing";
  Complete(10003, 3000);
  EXPECT_EQ(+Fuel().zero_fuel_weight, 37438 + 9350 + 3000);

  // Typing the sum clears its parts, since they would no longer add up to it. A single part typed
  // afterwards makes the sum unset again, because the other two are gone.
  Complete(10004, 45000);
  EXPECT_EQ(+Fuel().zero_fuel_weight, 45000);
  EXPECT_EQ(+Fuel().basic_weight, -1);
  EXPECT_EQ(+Fuel().pax_load, -1);
  EXPECT_EQ(+Fuel().pax_count, -1);
  EXPECT_EQ(+Fuel().cargo, -1);

  Complete(10003, 1000);
  EXPECT_EQ(+Fuel().zero_fuel_weight, -1) << "one part of three";

  // The gross weight follows every key pass.
  Complete(10004, 40000);
  // Fuel on board of 5000.4 lb plus the zero fuel weight of 40000 is stored as a gross weight of
  // 45000, rounded to whole pounds.
  Confirm(5000.4);
  Key(0);
  EXPECT_EQ(+Fuel().gross_weight, 45000);
}

// Unlike the zero fuel weight, this sum treats parts that are not set as zero: HOLD alone gives
// 500, and ALTERNATE brings it to 1500. A typed total clears the parts.
TEST_F(CduFuelKeysTest, TheTotalReservesComeFromTheirPartsOrReplaceThem) {
  ShowFuel(1);
  Complete(10007, 500);
  EXPECT_EQ(+Fuel().total_reserves, 500) << "HOLD alone";
  Complete(10006, 1000);
  EXPECT_EQ(+Fuel().total_reserves, 1500);
  Complete(10009, 1800);
  EXPECT_EQ(+Fuel().total_reserves, 1800);
  EXPECT_EQ(+Fuel().alternate_fuel_lbs, -1);
  EXPECT_EQ(+Fuel().hold_fuel_lbs, -1);
  EXPECT_EQ(+Fuel().extra_fuel_lbs, -1);
  Complete(10009, 0);
  EXPECT_EQ(+Fuel().total_reserves, -1);
}

TEST_F(CduFuelKeysTest, FuelOnBoardByTotalOrByTankStartsTheCountOfFuelUsed) {
  ShowFuel(1);
  SetOnGround(true);
  Fuel().entry_option = 0;  // BY TOTAL
  UseKilograms();
  // Non-zero amounts make it visible that confirming the fuel on board restarts the count for
  // every source.
  for (int i = 0; i < FMC_fuel_type::kSources; ++i) Fuel().fuel_used[i] = 10.0;
  Complete(10010, 1000);
  EXPECT_EQ(+Fuel().fuel_onboard_lbs, 2205.0);
  EXPECT_EQ(+Fuel().initial_fuel, 2205.0);
  EXPECT_EQ(+Fuel().fuel_onboard_confirmed, 1);
  EXPECT_EQ(+Fuel().entry_state, 1) << "entered on the ground";
  for (int i = 0; i < FMC_fuel_type::kSources; ++i) EXPECT_EQ(+Fuel().fuel_used[i], 0.0);

  // A zero clears the amount, the initial fuel and the confirmation together, so none of them
  // remains from the entry before.
  Complete(10010, 0);
  EXPECT_EQ(+Fuel().fuel_onboard_lbs, -1.0);
  EXPECT_EQ(+Fuel().initial_fuel, -1.0);
  EXPECT_EQ(+Fuel().fuel_onboard_confirmed, 0);

  // By tank the typed value does not count: the sum FUEL ONBOARD set is confirmed.
  Fuel().entry_option = 1;
  Fuel().fuel_onboard_lbs = 5500.0;
  SetOnGround(false);
  Complete(10010, 123);
  EXPECT_EQ(+Fuel().fuel_onboard_lbs, 5500.0);
  EXPECT_EQ(+Fuel().initial_fuel, 5500.0);
  EXPECT_EQ(+Fuel().fuel_onboard_confirmed, 1);
  EXPECT_EQ(+Fuel().entry_state, 0);
}

// entry_option decides what R5 means: with 0 it is the line where the total is typed and opens
// nothing, with 1 it opens the page for entry by tank.
TEST_F(CduFuelKeysTest, MenuAndR5LeadToTheSmallFuelPages) {
  ShowFuel(1);
  Fuel().entry_option = 0;
  Key(kR5);
  EXPECT_EQ(+Events().page_call_request, 0) << "by total R5 is the fuel on board line";
  Fuel().entry_option = 1;
  Key(kR5);
  EXPECT_EQ(+Events().page_call_request, kPageFuelOnboard);
  Events().page_call_request = 0;
  ShowFuel(4);
  Key(kMenu);
  EXPECT_EQ(+Events().page_call_request, kPageFuelOptions);
}

// The kilogram setting converts the fuel flow but leaves the ground speed in knots. A zero returns
// the flow to -1 and drops its manual flag.
TEST_F(CduFuelKeysTest, PredictionEntriesOfFlowSpeedAndLocalTime) {
  ShowFuel(2);
  UseKilograms();
  Complete(10001, 1000);
  EXPECT_EQ(S().fuel_flow_estimate, 2205.0);
  EXPECT_EQ(+S().fuel_flow_estimate_manual, 1);
  Complete(10006, 180);
  EXPECT_EQ(S().fuel_ground_speed, 180.0) << "knots as typed";
  EXPECT_EQ(+S().fuel_ground_speed_manual, 1);
  Complete(10001, 0);
  EXPECT_EQ(S().fuel_flow_estimate, -1.0);
  EXPECT_EQ(+S().fuel_flow_estimate_manual, 0);

  Complete(10003, 5);
  EXPECT_EQ(S().local_time_offset, 5);
  Complete(10003, 14);
  EXPECT_EQ(S().local_time_offset, 5) << "above 13 is ignored";
  const uint8_t sign = S().local_time_offset_negative;
  Unit().coursors.active_field = 3;
  Key(kPlusMinus);
  // The sign is held as 0 or 1, so the exclusive or with 1 is the opposite of whatever it was
  // before.
  EXPECT_EQ(S().local_time_offset_negative, sign ^ 1);
  Unit().coursors.active_field = 1;
  Key(kPlusMinus);
  EXPECT_EQ(S().local_time_offset_negative, sign ^ 1) << "only on the LCL line";

  // Sub-page 3 takes the same flow and speed entries.
  ShowFuel(3);
  Complete(10006, 210);
  EXPECT_EQ(S().fuel_ground_speed, 210.0);
}

TEST_F(CduFuelKeysTest, TheToLineSearchesClearsAndTakesOnlyAPickFromTheResults) {
  ShowFuel(2);
  // A known waypoint is in place first, so a refused search or pick can be seen to leave it
  // untouched.
  std::snprintf(S().to_waypoint_ident, sizeof S().to_waypoint_ident, "OLD");
  S().to_waypoint_lat = 0.1;
  S().to_waypoint_lon = 0.1;

  // An ident the database does not know.
  Complete(10002, 0, "XYZZY");
  EXPECT_EQ(+Events().page_call_request, 0);
  EXPECT_STREQ(S().to_waypoint_ident, "OLD");
  EXPECT_EQ(S().fuel_page_mode, 2);

  // A pick outside the results changes nothing.
  nav_->searchCount[0] = 1;
  nav_->searchResults[0][0] = Facility("EDDM", 0.8, 0.2);
  // The list holds one result, so index 1 is just past its end. The pick is dropped as well as
  // refused, or it would be tried again on each pass.
  S().list_pick = 1;
  Key(0);
  EXPECT_STREQ(S().to_waypoint_ident, "OLD");
  EXPECT_EQ(S().list_pick, -1);

  S().list_pick = 0;
  // An arrival time left from the old waypoint must not be shown for the new one, so accepting a
  // destination sets it to 0.
  S().to_eta = 99;
  Key(0);
  EXPECT_STREQ(S().to_waypoint_ident, "EDDM");
  EXPECT_EQ(S().to_waypoint_lat, 0.8);
  EXPECT_EQ(S().to_waypoint_lon, 0.2);
  EXPECT_EQ(S().to_eta, 0);

  Complete(10002, 0, "");
  EXPECT_STREQ(S().to_waypoint_ident, "");

  // The sub-page is asked for again while the TO line is selected.
  Unit().coursors.active_field = 2;
  Key(0);
  EXPECT_EQ(S().fuel_page_mode, 2);
  Unit().coursors.active_field = 1;
  Key(0);
  EXPECT_EQ(S().fuel_page_mode, 0);
}

TEST_F(CduFuelKeysTest, ADestinationAcceptedOnAcceptReturnsToSubPage2) {
  Tap(kNext);
  ASSERT_EQ(+Events().sub_page, 2);
  // What the TO entry does when its search finds something.
  nav_->searchCount[0] = 1;
  nav_->searchResults[0][0] = Facility("EDDM", 0.8, 0.2);
  S().list_pick = -1;
  // Mode 2 makes the FUEL page come back on sub-page 2; the TO line is there, and the pick is
  // taken up there.
  S().fuel_page_mode = 2;
  Events().page_call_request = kPageAccept;
  RunPasses(1);
  ASSERT_EQ(+Events().page_id, kPageAccept);
  Tap(kL5);
  RunPasses(2);
  EXPECT_EQ(+Events().page_id, kPageFuel);
  EXPECT_EQ(+Events().sub_page, 2);
  EXPECT_STREQ(S().to_waypoint_ident, "EDDM");
  RunPasses(1);
  EXPECT_EQ(Text(4, 3, 8), "EDDM (A)");
}

// The limit of 20000 is applied to pounds after the conversion: 10000 kg is about 22046 lb and is
// cut, while 500 kg becomes 1102. Ids 10001 to 10003 set the flows of engines 0 to 2.
TEST_F(CduFuelKeysTest, EngineFlowsAreCappedAndGivenBackToTheMeasurementWithTheirHold) {
  ShowFuel(5);
  GetFADECSystemData(&registry_)->FADEC_engines[0].sensors.FF = 0.5;
  Complete(10001, 30000);
  EXPECT_EQ(+Fuel().fuel_flow[0], 20000);
  EXPECT_EQ(+Fuel().flow_manual[0], 1);
  EXPECT_EQ(+Fuel().total_fuel_flow, 20000) << "the total follows at once";
  UseKilograms();
  Complete(10003, 500);
  EXPECT_EQ(+Fuel().fuel_flow[2], 1102);
  Complete(10002, 10000);
  EXPECT_EQ(+Fuel().fuel_flow[1], 20000) << "capped after the conversion";

  // A zero ends the manual flow and starts the hold. It reads 179 because the update in this same
  // pass has already counted one off 180.
  Complete(10001, 0);
  EXPECT_EQ(+Fuel().flow_manual[0], 0);
  EXPECT_EQ(system_->fuelFlowHold[0][0], 179) << "a full hold, one update spent";
  EXPECT_EQ(+Fuel().fuel_flow[0], 0) << "the measured flow, shown while the hold runs";

  Complete(10007, 100);
  // Fuel used keeps its fraction, unlike the flows, which are stored as whole pounds.
  EXPECT_NEAR(+Fuel().fuel_used[1], 220.463414, 1e-9);
}

TEST_F(CduFuelKeysTest, FuelOptionsConvertsFromEveryLine) {
  // Each row of the table gives the line typed into and the text of all five lines. The typed line
  // shows 1000 again and the others are cut to whole numbers, not rounded: 1000 on the second line
  // gives 2204 on the first, although stored weights round the same amount to 2205.
  struct Case {
    int id;
    double entry;
    const char* lines[5];
  } cases[] = {
      {10001, 1000, {" 1000", "  453", "  147", "  122", "  567"}},
      {10002, 1000, {" 2204", " 1000", "  324", "  270", " 1250"}},
      {10003, 1000, {" 6790", " 3079", " 1000", "  832", " 3849"}},
      {10004, 1000, {" 8154", " 3698", " 1200", " 1000", " 4623"}},
      {10005, 1000, {" 1763", "  799", "  259", "  216", " 1000"}},
  };
  Open(kPageFuelOptions);
  EXPECT_EQ(Text(0, 6, 12), "FUEL OPTIONS");
  for (const Case& c : cases) {
    Complete(c.id, c.entry);
    Redraw();
    for (int j = 0; j < 5; ++j) EXPECT_EQ(Text(2 + 2 * j, 0, 5), c.lines[j]) << "line " << c.id << ", row " << 2 + 2 * j;
  }
  Complete(10002, 0);
  Redraw();
  for (int j = 0; j < 5; ++j) EXPECT_EQ(Text(2 + 2 * j, 0, 5), "-----");
  EXPECT_EQ(+Fuel().fuel_onboard_lbs, -1.0) << "nothing is stored";
}

TEST_F(CduFuelKeysTest, FuelOptionsSetsTheAveragePassengerWeightInEitherUnit) {
  Open(kPageFuelOptions);
  // The average is limited to 500 lb, so 600 is stored as 500. In kilograms 100 is stored as 220
  // lb, which is 99.8 kg, and the display rounds it back to 100.
  Complete(10006, 600);
  Redraw();
  EXPECT_EQ(+Fuel().pax_weight, 500);
  EXPECT_EQ(Text(8, 21, 3), "500");
  UseKilograms();
  Complete(10006, 100);
  Redraw();
  EXPECT_EQ(+Fuel().pax_weight, 220);
  EXPECT_EQ(Text(8, 21, 3), "100");
  Complete(10006, 0);
  Redraw();
  EXPECT_EQ(+Fuel().pax_weight, -1);
  EXPECT_EQ(Text(8, 20, 4), "--- ") << "no digit of the weight shown before is left";

  Key(kR3);
  EXPECT_EQ(+Events().page_call_request, kPageFuelEntry);
  Events().page_call_request = 0;
  // R5 goes back to FUEL within the call, whereas R3 only leaves a page request.
  Key(kR5);
  EXPECT_EQ(+Events().page_id, kPageFuel);
}

TEST_F(CduFuelKeysTest, FuelEntryTakesOneOrTwoAndRefusesAnythingElse) {
  Open(kPageFuelEntry);
  EXPECT_EQ(Text(0, 6, 16), "FUEL ENTRY   1/1");
  EXPECT_EQ(+Unit().coursors.active_field, 6);
  // Taken off the field so that finding 6 again proves that the refused entry had the page drawn
  // afresh.
  Unit().coursors.active_field = 0;
  Complete(10001, 3);
  EXPECT_EQ(+Events().page_id, kPageFuelEntry);
  EXPECT_EQ(+Fuel().entry_option, 1);
  Redraw();
  EXPECT_EQ(+Unit().coursors.active_field, 6) << "drawn afresh, the field selected again";

  Complete(10001, 2);
  EXPECT_EQ(+Fuel().entry_option, 0);
  EXPECT_EQ(+Events().page_id, kPageFuel);
}

// Both tanks use the same field id: the first entry goes to tank 1 and moves the field to row 3,
// the second goes to tank 2. The fuel on board follows the sum after each of them, 3000 and then
// 5500, and replaces the 4000 confirmed before.
TEST_F(CduFuelKeysTest, FuelOnboardSetsTheFuelOnBoardFromTheSumOfTheTanks) {
  Confirm(4000.0);
  Fuel().fuel_used[0] = 50.0;
  SetOnGround(true);
  Open(kPageFuelOnboard);
  EXPECT_EQ(Text(2, 6, 6), "TANK 1");
  EXPECT_EQ(+Unit().interfce.line_count, 4) << "the frame";
  Complete(10001, 3000);
  Redraw();
  EXPECT_EQ(+Fuel().fuel_onboard_lbs, 3000.0);
  EXPECT_EQ(Text(3, 6, 6), "TANK 2");
  EXPECT_EQ(+Unit().coursors.fields[1].row, 3);
  Complete(10001, 2500);
  Redraw();
  EXPECT_EQ(Text(2, 14, 5), " 3000");
  EXPECT_EQ(Text(3, 14, 5), " 2500");
  EXPECT_EQ(Text(8, 14, 5), " 5500");
  EXPECT_EQ(+Fuel().fuel_onboard_lbs, 5500.0);
  EXPECT_EQ(+Fuel().initial_fuel, 5500.0);
  EXPECT_EQ(+Fuel().fuel_onboard_confirmed, 1);
  EXPECT_EQ(+Fuel().fuel_used[0], 0.0);
  EXPECT_EQ(+Fuel().entry_state, 1);
  Key(kEnter);
  EXPECT_EQ(+Events().page_id, kPageFuel) << "ENTER leaves once both tanks are in";
}

TEST_F(CduFuelKeysTest, LeavingFuelOnboardWithoutAnEntryKeepsTheFuelAndAZeroSumUnsetsAZeroFuel) {
  Confirm(4000.0);
  Open(kPageFuelOnboard);
  Key(kR5);
  EXPECT_EQ(+Events().page_id, kPageFuel);
  EXPECT_EQ(+Fuel().fuel_onboard_lbs, 4000.0);
  EXPECT_EQ(+Fuel().fuel_onboard_confirmed, 1);

  Open(kPageFuelOnboard);
  // Two zeros fill both tanks, and their sum is shown as dashes. It counts as no amount, so the
  // 4000 confirmed earlier stays.
  Complete(10001, 0);
  Complete(10001, 0);
  Redraw();
  EXPECT_EQ(Text(8, 14, 5), "-----");
  EXPECT_EQ(+Fuel().fuel_onboard_lbs, 4000.0) << "a zero sum sets nothing";

  // If the fuel on board itself is zero when the page is left, it is not a usable start value, so
  // the confirmation and the initial fuel are withdrawn.
  Fuel().fuel_onboard_lbs = 0.0;
  Key(kR5);
  EXPECT_EQ(+Fuel().fuel_onboard_confirmed, 0);
  EXPECT_EQ(+Fuel().initial_fuel, -1.0);
}

}  // namespace
