#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "blocks/EFISSystemData.h"
#include "fms/cdu/CduScreen.h"
#include "tests/fms/cdu/CduFuelTestBed.h"

namespace {

using namespace cdu_screen;
constexpr uint16_t kPageEtpPnr = 39;
constexpr uint16_t kPageAltnArpts = 40;
constexpr uint16_t kPageEtpPnrType = 41;
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// The unit at 0/0 at 300 kt with 20,000 lb confirmed and 1000 lb/h; the
// flight model's wind 270/20.
class CduEtpPnrPageTest : public CduFuelTestBed {
 protected:
  CduEtpPnrPageTest() {
    Unit().sensorData.latitude = 0.0;
    Unit().sensorData.longitude = 0.0;
    Unit().sensorData.trueAirspeed = 300.0;
    Unit().sensorData.groundSpeed = 300.0;
    Confirm(20000.0);
    Fuel().total_fuel_flow = 1000;
    Fuel().total_reserves = 2000;
    Fde().environmentalData.windDirection_dgr = 270.9;
    Fde().environmentalData.windSpeed_kt = 20.0;
  }
  void SetSlot(int i, const char* ident, double lat_deg, double lon_deg) {
    std::snprintf(S().altn_idents[i], sizeof S().altn_idents[i], "%s", ident);
    S().altn_lat[i] = lat_deg * kDeg;
    S().altn_lon[i] = lon_deg * kDeg;
  }
  CduUnitState& S() { return Cdu(); }
  // The editor leaves a whole field the pilot cleared as blanks.
  void Cleared(int field_id) { Complete(field_id, 0.0, "     "); }
  void Entered(int field_id, double v) {
    char text[16];
    std::snprintf(text, sizeof text, "%g", v);
    Complete(field_id, v, text);
  }
  // Coast-out 60 nm east of the aircraft, coast-in 600 nm further east,
  // both winds 0/0 for the case.
  void SetUpLeg(int k = 0) {
    SetSlot(0, "AAAA", 0.0, 1.0);
    SetSlot(1, "BBBB", 0.0, 11.0);
    S().coast_out_index = 0;
    S().coast_in_index = 1;
    S().wind_out_dir[k] = S().wind_out_speed[k] = 0;
    S().wind_in_dir[k] = S().wind_in_speed[k] = 0;
    S().wind_out_manual[k] = S().wind_in_manual[k] = 1;
    S().fpl_wind_dir = S().fpl_wind_speed = 0;
    S().fpl_wind_manual = 1;
  }
};

TEST_F(CduEtpPnrPageTest, FrameTitleDefaultsAndTheReturnToTheStoredSubPage) {
  Show(kPageEtpPnr);
  EXPECT_EQ(Row(0), "      ETP/PNR 1/4 M     ");
  EXPECT_EQ(+Events().sub_page_count, 4);
  EXPECT_EQ(+Cdu().list_available_kinds, 1);
  EXPECT_EQ(S().fpl_wind_dir, 270);
  EXPECT_EQ(S().fpl_wind_speed, 20);
  EXPECT_EQ(S().etp_fob, 20000);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(S().etp_fuel_flow[k], 1000);
    EXPECT_EQ(S().etp_tas[k], 300);
    EXPECT_EQ(S().wind_out_dir[k], -1);
  }
  EXPECT_EQ(+Unit().coursors.active_field, 2) << "ARPT1 ready for typing";
  Fuel().fuel_onboard_confirmed = 0;
  S().etp_page_mode = 3;
  Show(kPageEtpPnr);
  EXPECT_EQ(+Events().sub_page, 3);
  EXPECT_EQ(S().etp_page_mode, 0);
  EXPECT_EQ(Text(0, 14, 3), "3/4");
  EXPECT_EQ(Text(2, 0, 7), "ENG OUT");
  EXPECT_EQ(S().etp_fob, -1);
  S().etp_page_mode = 9;  // out of range: stays on the shown sub-page
  Redraw();
  EXPECT_EQ(+Events().sub_page, 3);
}

TEST_F(CduEtpPnrPageTest, DirectToSubPageWithAndWithoutAGroundSpeed) {
  Confirm(5000.0);
  SetSlot(0, "AAAA", 0.0, 5.01);  // 300.6 nm: 1.002 h, 3998 lb on arrival
  SetSlot(2, "CCCC", 0.0, -50.0);  // 3000 nm: 10 h, 5000 lb short
  Cdu().fuel_ground_speed = 300.0;
  Show(kPageEtpPnr);
  EXPECT_EQ(Row(4), "AAAA   1+00   300   3998");
  EXPECT_EQ(Row(6), "----  --+-- ----- ------");
  EXPECT_EQ(Row(8), "CCCC  10+00  3000  -5000");
  EXPECT_EQ(Attr(23, 8), kYellow | kLarge | kBlink);
  EXPECT_EQ(Attr(23, 4), kGreen | kLarge);
  EXPECT_EQ(+Unit().coursors.active_field, 0) << "ARPT1 is set";
  Cdu().fuel_ground_speed = -1.0;
  Redraw();
  EXPECT_EQ(Row(4), "AAAA  --+-- ----- ------");
  // A position that is not a number gives dashes, not a distance of 0.
  Cdu().fuel_ground_speed = 300.0;
  Unit().sensorData.latitude = std::nan("");
  Redraw();
  EXPECT_EQ(Row(4), "AAAA  --+-- ----- ------");
}

TEST_F(CduEtpPnrPageTest, ReadingsThatAreNotNumbersGiveNoDefaults) {
  Fde().environmentalData.windDirection_dgr = std::nan("");
  Unit().sensorData.trueAirspeed = std::nan("");
  S().etp_page_mode = 2;
  Show(kPageEtpPnr);
  EXPECT_EQ(S().fpl_wind_dir, -1);
  EXPECT_EQ(Text(8, 0, 3), "---");
  EXPECT_EQ(Text(10, 13, 11), "       ----");
}

TEST_F(CduEtpPnrPageTest, AcceptAndListPicksLandInTheSelectedSlot) {
  NavSearchResult r{};
  std::snprintf(r.ident, sizeof r.ident, "LOWW");
  r.lat = 48.0 * kDeg;
  r.lon = 16.5 * kDeg;
  r.kind = 3;
  nav_->searchResults[0][0] = r;
  nav_->searchCount[0] = 1;
  Show(kPageEtpPnr);

  // A pick before a line was chosen lands nowhere.
  Unit().coursors.active_field = 0;
  S().list_pick = 0;
  HandleKeys();
  EXPECT_EQ(S().altn_idents[0][0], '\0');

  // The cursor on ARPT2 (LIST) selects slot 1; the next slot is empty so the
  // cursor moves on.
  Unit().coursors.active_field = 3;
  HandleKeys();
  EXPECT_EQ(S().altn_edit_slot, 1);
  S().list_pick = 0;
  HandleKeys();
  EXPECT_STREQ(S().altn_idents[1], "LOWW");
  EXPECT_DOUBLE_EQ(S().altn_lat[1], 48.0 * kDeg);
  EXPECT_EQ(S().list_pick, -1);
  EXPECT_EQ(S().altn_edit_slot, -1);
  EXPECT_EQ(+Unit().coursors.active_field, 4);
  // The page's first drawing may only come after that pass (it waits while
  // the screen is being shown); the cursor stays on ARPT3.
  Show(kPageEtpPnr);
  EXPECT_EQ(+Unit().coursors.active_field, 4);
  Redraw();
  EXPECT_EQ(+Unit().coursors.active_field, 4);
  Show(kPageEtpPnr);
  EXPECT_EQ(+Unit().coursors.active_field, 2) << "only once: then the empty ARPT1";

  // A pick outside the results stores nothing.
  Unit().coursors.active_field = 5;
  HandleKeys();
  S().list_pick = 7;
  HandleKeys();
  EXPECT_EQ(S().altn_idents[3][0], '\0');
  EXPECT_EQ(S().list_pick, -1);

  // A typed ident on ARPT4 searches; the pick from ACCEPT fills slot 3.
  // The test database knows no airport: no ACCEPT, but the slot is chosen.
  Complete(10005, 0.0, "LOWW");
  EXPECT_EQ(+Events().page_call_request, 0);
  EXPECT_EQ(S().etp_page_mode, 1);
  EXPECT_EQ(S().altn_edit_slot, 3);
  EXPECT_EQ(S().altn_idents[3][0], '\0');
  nav_->searchResults[0][0] = r;
  nav_->searchCount[0] = 1;
  Complete(10004, 0.0, "LOW");  // too short: ignored
  EXPECT_EQ(+Events().page_call_request, 0);
  Unit().coursors.active_field = 0;
  S().altn_edit_slot = 3;
  S().list_pick = 0;
  HandleKeys();
  EXPECT_STREQ(S().altn_idents[3], "LOWW");
  EXPECT_EQ(+Unit().coursors.active_field, 0) << "the last slot moves the cursor nowhere";
}

TEST_F(CduEtpPnrPageTest, NormalSubPageEntriesThePairCheckAndClearedDefaults) {
  S().etp_page_mode = 2;
  Show(kPageEtpPnr);
  EXPECT_EQ(Row(8), "270T/020            1000");
  EXPECT_EQ(Text(10, 0, 6), "20000 ");
  EXPECT_EQ(Text(4, 13, 11), "   ---T/---");
  EXPECT_EQ(Text(10, 13, 11), "        300");
  const FMCLineSelectField f = Unit().coursors.fields[17];
  EXPECT_EQ(+f.column, 21);
  EXPECT_EQ(+f.field_id, 10017);

  // 360 is stored as 0 and the cursor moves to the speed.
  Unit().coursors.active_field = 7;
  Entered(10007, 360);
  EXPECT_EQ(S().wind_out_dir[0], 0);
  EXPECT_EQ(S().wind_out_speed[0], -1);
  EXPECT_EQ(+Unit().coursors.active_field, 17);
  Entered(10017, 45);
  Redraw();
  EXPECT_EQ(Text(4, 13, 11), "(M)000T/045");
  // Cleared, the direction is not read as 0: the wind goes.
  Unit().coursors.active_field = 7;
  Cleared(10007);
  EXPECT_EQ(+S().wind_out_manual[0], 0);
  Redraw();
  EXPECT_EQ(Text(4, 13, 11), "   ---T/---");

  // A direction without a speed is undone once the cursor leaves the pair.
  Unit().coursors.active_field = 8;
  Entered(10008, 90);
  EXPECT_EQ(S().wind_in_dir[0], 90);
  Unit().coursors.active_field = 9;
  HandleKeys();
  EXPECT_EQ(S().wind_in_dir[0], -1);
  EXPECT_EQ(+S().wind_in_manual[0], 0);
  Redraw();
  EXPECT_EQ(Text(6, 13, 11), "   ---T/---");
  Entered(10008, 361);  // out of range: ignored
  EXPECT_EQ(S().wind_in_dir[0], -1);

  // FOB, flow and TAS entered, then cleared: the defaults come back.
  Entered(10005, 15000);
  Entered(10009, 800);
  Entered(10010, 250);
  Redraw();
  EXPECT_EQ(Text(10, 0, 11), "15000   (M)");
  EXPECT_EQ(Text(8, 13, 11), "(M)     800");
  EXPECT_EQ(Text(10, 13, 11), "(M)     250");
  Entered(10010, 20000);  // too fast: the entry is dropped
  Cleared(10005);
  Cleared(10009);
  Redraw();
  EXPECT_EQ(S().etp_fob, 20000);
  EXPECT_EQ(S().etp_fuel_flow[0], 1000);
  EXPECT_EQ(S().etp_tas[0], 300);
  EXPECT_EQ(Text(10, 0, 11), "20000      ");

  // L2 opens ALTN ARPTS for the coast-out airport.
  Key(cdu_key::kL1 + 1);
  EXPECT_EQ(+Events().page_call_request, kPageAltnArpts);
  EXPECT_EQ(S().altn_pick_target, 1);
  S().altn_pick = 2;
  HandleKeys();
  EXPECT_EQ(S().coast_out_index, 2);
  EXPECT_EQ(S().altn_pick, -1);
}

TEST_F(CduEtpPnrPageTest, EngineOutSubPageKeepsItsCasesApart) {
  S().etp_page_mode = 3;
  Show(kPageEtpPnr);
  Entered(10004, 900);
  Entered(10010, 180);
  Unit().coursors.active_field = 2;
  Entered(10002, 120);
  Entered(10012, 30);
  Redraw();
  EXPECT_EQ(S().etp_fuel_flow[1], 900);
  EXPECT_EQ(S().etp_tas[2], 180);
  EXPECT_EQ(S().etp_fuel_flow[0], 1000);
  EXPECT_EQ(Text(4, 0, 11), "120T/030(M)");
  EXPECT_EQ(Text(8, 0, 11), "900     (M)");
  EXPECT_EQ(Text(10, 13, 11), "(M)     180");
  EXPECT_EQ(Text(3, 0, 4), "----");
  EXPECT_EQ(Text(3, 20, 4), "----");
}

TEST_F(CduEtpPnrPageTest, KilogramLabelsAndEntries) {
  GetEFISSystemData(&registry_)->FUEL_KG_UNITS = 1;
  UseKilograms();
  S().etp_page_mode = 2;
  Show(kPageEtpPnr);
  EXPECT_EQ(Text(7, 13, 11), "(KGS/HR) FF");
  EXPECT_EQ(Text(9, 0, 9), "FOB (KGS)");
  Entered(10009, 500);
  EXPECT_EQ(S().etp_fuel_flow[0], 1102);
  S().etp_page_mode = 3;
  Show(kPageEtpPnr);
  EXPECT_EQ(Text(7, 0, 11), "FF (KGS/HR)");
  S().etp_page_mode = 4;
  Show(kPageEtpPnr);
  EXPECT_EQ(Text(5, 21, 3), "KGS");
}

TEST_F(CduEtpPnrPageTest, AltnArptsAndTypePages) {
  SetSlot(1, "EDDF", 50.0, 8.5);
  Show(kPageAltnArpts);
  EXPECT_EQ(Text(3, 5, 4), "----");
  EXPECT_EQ(Text(4, 5, 4), "EDDF");
  EXPECT_EQ(+Unit().coursors.active_field, 6);
  Unit().coursors.active_field = 0;
  Entered(10006, 1);  // an empty slot: the page stays, SELECT active again
  EXPECT_EQ(S().altn_pick, -1);
  EXPECT_EQ(+Unit().coursors.active_field, 6);
  Entered(10006, 2);
  EXPECT_EQ(S().altn_pick, 1);

  Show(kPageEtpPnrType);
  EXPECT_EQ(Text(4, 5, 6), "NORMAL");
  EXPECT_EQ(Text(5, 5, 10), "ENGINE OUT");
  EXPECT_EQ(Text(6, 5, 11), "ENGINE LOSS");
  Entered(10006, 4);
  EXPECT_EQ(+S().etp_type, 0);
  Entered(10006, 3);
  EXPECT_EQ(+S().etp_type, 2);
}

TEST_F(CduEtpPnrPageTest, ResultsSubPageComputesOnAlternateFifthDrawings) {
  SetUpLeg();
  S().etp_page_mode = 4;
  Show(kPageEtpPnr);
  EXPECT_EQ(Text(2, 0, 13), "NORMAL       ");
  EXPECT_EQ(Text(5, 10, 4), "AAAA");
  EXPECT_EQ(Text(6, 10, 4), "BBBB");
  // 60 nm to AAAA: 0.2 h, 200 lb; 660 nm to BBBB: 2.2 h.
  EXPECT_EQ(Text(5, 15, 6), " 19800");
  EXPECT_EQ(Text(6, 15, 6), " 17800");
  // ETP 300 nm on: 360 nm, 1+12, ETA 13:12; PNR beyond the coast-in airport.
  EXPECT_EQ(Text(9, 13, 11), " 1+12 13:12");
  EXPECT_EQ(Text(10, 13, 11), " 2+12 14:12");

  // Changed data shows at the counter's tenths: overheads first, ETP/PNR
  // five drawings on.
  Fuel().fuel_onboard_lbs = 100.0;  // short of both
  S().fpl_wind_dir = 90;
  S().fpl_wind_speed = 100;  // slows the way out
  int overhead_at = -1, etp_at = -1;
  for (int n = 1; n <= 10; ++n) {
    Redraw();
    if (overhead_at < 0 && Text(5, 15, 6) != " 19800") overhead_at = S().etp_result_counter % 10;
    if (etp_at < 0 && Text(9, 13, 5) != " 1+12") etp_at = S().etp_result_counter % 10;
  }
  EXPECT_EQ(overhead_at, 0);
  EXPECT_EQ(etp_at, 5);
  EXPECT_EQ(Attr(20, 5), kYellow | kLarge | kBlink);
  EXPECT_EQ(Text(10, 13, 5), " 0+13") << "the PNR comes back to the way to the coast-out airport";
  // Over the coast-out airport with no fuel to spare, the PNR ETE is below 0.02 h.
  Unit().sensorData.longitude = 1.0 * kDeg;
  S().etp_page_mode = 4;
  Show(kPageEtpPnr);
  EXPECT_EQ(Text(10, 13, 11), "--+-- --:--");

  // A crosswind above the TAS has no triangle.
  S().etp_tas_manual[0] = 1;
  S().etp_tas[0] = 50;
  S().wind_out_dir[0] = S().wind_in_dir[0] = 0;
  S().wind_out_speed[0] = S().wind_in_speed[0] = 200;
  S().fpl_wind_dir = 0;
  S().fpl_wind_speed = 200;
  S().etp_page_mode = 4;
  Show(kPageEtpPnr);
  EXPECT_EQ(Text(5, 15, 6), "------");
  EXPECT_EQ(Text(9, 13, 11), "--+-- --:--");

  // Without a case TAS of 1 the ETP/PNR rows stay as they were.
  S().etp_tas[0] = 0;
  S().wind_out_speed[0] = S().wind_in_speed[0] = S().fpl_wind_speed = 0;
  S().etp_page_mode = 4;
  Show(kPageEtpPnr);
  EXPECT_EQ(Text(9, 13, 11), "           ");
  EXPECT_NE(Text(5, 15, 6), "------") << "the overhead takes TAS 0 as 100";

  // An unknown case writes no name and dashes the overheads.
  S().etp_type = 7;
  S().etp_page_mode = 4;
  Show(kPageEtpPnr);
  EXPECT_EQ(Text(2, 0, 13), std::string(13, ' '));
  EXPECT_EQ(Text(5, 15, 6), "------");

  // L1 opens ETP/PNR TYPE, coming back to the results.
  Key(cdu_key::kL1);
  EXPECT_EQ(+Events().page_call_request, kPageEtpPnrType);
  EXPECT_EQ(S().etp_page_mode, 4);
}

}  // namespace
