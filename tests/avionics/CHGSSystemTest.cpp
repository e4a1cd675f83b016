#include "avionics/CHGSSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "blocks/AFCSSystemData.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/StallSystemData.h"
#include "tests/support/AvionicsTestBed.h"

namespace {

constexpr double kRadPerDeg = 1.0 / 57.29577951308232;
enum Key : uint8_t { kMode = 1, kStandby = 2, kRunway = 3, kGs = 4, kClr = 5, kBright = 6, kDim = 7, kEnter = 8, kTest = 9 };
uint8_t Digit(int d) { return static_cast<uint8_t>(10 + d); }

// The computer with every block it reads, stepped pass by pass.
struct HGSBench {
  HGSBench() : bed("CHGSSystem") {
    nav = GetNavSystemData(&bed.registry);
    afcs = GetAFCSSystemData(&bed.registry);
    fmc = GetFMCSystemData(&bed.registry);
    SetPower(true, true);
    bed.SetAdvisoryLights(200, 0);
    bed.SetOnGround(false);
    for (auto& adc : bed.air_data->ADC) {
      adc.outputs.invalid = 0;
      adc.outputs.IAS = 140.0;
      adc.outputs.altitude = 1500.0;
    }
    for (auto& unit : bed.ahrs->AHRS) unit.outputs.att_Valid = unit.outputs.hdg_Valid = 1;
    nav->RadioAltimeters[0].altitude = 1000.0;
  }
  ~HGSBench() {
    bed.system.reset();
    ReleaseNavSystemData(&bed.registry);
    ReleaseAFCSSystemData(&bed.registry);
    ReleaseFMCSystemData(&bed.registry);
  }
  void SetPower(bool a, bool b) {
    bed.SetBreakerPowered("electricsData_->CBs.Avionics[1]", 13, a);
    bed.SetBreakerPowered("electricsData_->CBs.Avionics[1]", 12, b);
  }
  // One pass of the computer, as a configuration that schedules it would run it.
  void Pass(int n = 1) {
    for (int i = 0; i < n; ++i) {
      bed.system->Run(0);
      bed.system->Step();
    }
  }
  // A key as the panel writes it: taken on the next panel run, the byte
  // cleared by the computer after its hold-off.
  void Press(uint8_t key) {
    hgs().HUDControls.keyCode = key;
    for (int i = 0; i < 40 && hgs().HUDControls.keyCode != 0; ++i) Pass();
    ASSERT_EQ(hgs().HUDControls.keyCode, 0) << "key " << +key << " never taken";
  }
  void Type(const char* digits) {
    for (const char* c = digits; *c; ++c) Press(Digit(*c - '0'));
  }
  HGSSystemData& hgs() { return *bed.system->block(); }
  HUDOutputType& out() { return hgs().HUDOutput; }
  NavSourceType& nav1() { return nav->NavSources[NavSystem_NAVSOURCE_NAV1]; }
  NavSourceType& nav2() { return nav->NavSources[NavSystem_NAVSOURCE_NAV2]; }

  AvionicsTestBed<CHGSSystem> bed;
  NavSystemData* nav;
  AFCSSystemData* afcs;
  FMCSystemData* fmc;
};

class HGSTest : public testing::Test, public HGSBench {};

TEST_F(HGSTest, ConstructedDefaultsAndANormalRunNeverStepsTheComputer) {
  EXPECT_EQ(bed.system->RateDivider(), 0);
  EXPECT_EQ(+out().HUDActiveMode, 0);
  EXPECT_EQ(+out().HUDStandbyMode, 1);
  EXPECT_EQ(+out().HUDFlightRegime, 2);
  EXPECT_EQ(+out().RWYLength, 10000);
  EXPECT_FLOAT_EQ(out().RWYAttDegrees, -3.0f);
  // The schedule's own calls only advance the pass counter.
  HGSSystemData before;
  std::memcpy(&before, &hgs(), sizeof before);
  hgs().HUDControls.keyCode = kMode;
  before.HUDControls.keyCode = kMode;
  bed.RunPasses(2000);
  EXPECT_EQ(std::memcmp(&before, &hgs(), sizeof before), 0);
}

TEST_F(HGSTest, DisplayModesThroughModeStandbyAndClear) {
  Press(kMode);
  EXPECT_EQ(+out().HUDActiveMode, 1);
  EXPECT_EQ(+out().HUDStandbyMode, 0);
  Press(kStandby);  // 0 -> 1 is the active mode: skipped to 2
  EXPECT_EQ(+out().HUDStandbyMode, 2);
  Press(kClr);  // clear mode remembers IMC
  EXPECT_EQ(+out().HUDActiveMode, 3);
  EXPECT_EQ(+out().panelLamps[2], 200);
  Press(kClr);  // back to the saved mode, the standby the next one
  EXPECT_EQ(+out().HUDActiveMode, 1);
  EXPECT_EQ(+out().HUDStandbyMode, 2);
  Press(kClr);
  Press(kMode);  // from clear mode: the standby comes up, the next one stands by
  EXPECT_EQ(+out().HUDActiveMode, 2);
  EXPECT_EQ(+out().HUDStandbyMode, 0);
}

TEST_F(HGSTest, AKeyIsIgnoredForEightPanelRunsAfterOneWasTaken) {
  hgs().HUDControls.keyCode = kMode;
  Pass(2);
  EXPECT_EQ(+out().HUDActiveMode, 1);
  // The byte stays while the hold-off runs: a new key written meanwhile is lost.
  hgs().HUDControls.keyCode = kMode;
  Pass(14);
  EXPECT_EQ(+out().HUDActiveMode, 1);
  EXPECT_EQ(+hgs().HUDControls.keyCode, kMode);
  Pass(2);
  EXPECT_EQ(+hgs().HUDControls.keyCode, 0);
  EXPECT_EQ(+out().HUDActiveMode, 1);
  // Codes outside the panel's set are dropped without effect.
  hgs().HUDControls.keyCode = 200;
  Pass(2);
  EXPECT_EQ(+hgs().HUDControls.keyCode, 0);
  EXPECT_EQ(+out().HUDActiveMode, 1);
}

TEST_F(HGSTest, RunwayLengthElevationAndGlidePathEntries) {
  Press(kRunway);
  EXPECT_EQ(+out().editLine, 1);
  EXPECT_EQ(+out().panelLamps[0], 200);
  Type("4000");
  EXPECT_STREQ(hgs().editBuffer, "4000");
  hgs().HUDControls.keyCode = kEnter;  // below 5,000 ft: rejected, the line stays open
  Pass(2);
  EXPECT_EQ(+hgs().errorBlink, 64);
  Pass(16);
  EXPECT_EQ(+hgs().errorBlink, 56);  // counting down on each panel run
  EXPECT_EQ(+out().editLine, 1);
  EXPECT_EQ(+out().RWYLength, 10000);
  Type("12500");  // five digits are taken at once
  EXPECT_EQ(+out().RWYLength, 12500);
  EXPECT_EQ(+out().editLine, 0);
  EXPECT_EQ(+out().editingMode, 0);
  EXPECT_EQ(+hgs().editBuffer[0], '\0');

  // Elevation in the air: DIM gives the sign, six characters complete it,
  // and the line stays open to show it.
  Press(kRunway);
  Press(kRunway);
  EXPECT_EQ(+out().rwyLineElevationMode, 1);
  Press(Digit(0));
  Press(kDim);
  EXPECT_STREQ(hgs().editBuffer, "-0");
  Type("0150");
  EXPECT_EQ(+out().RWYElevation, -150);
  EXPECT_EQ(+out().forceElevationIndication, 1);
  EXPECT_EQ(+out().editLine, 1);
  // On the ground the line closes.
  bed.SetOnGround(true);
  Press(kRunway);
  Press(kRunway);
  Press(kRunway);
  Type("1200");
  Press(kEnter);
  EXPECT_EQ(+out().RWYElevation, 1200);
  EXPECT_EQ(+out().editLine, 0);

  // Glide path: 3, 0, 0 is "3.00", taken as -3.00; 9.99 as well; 0 is the limit.
  Press(kGs);
  Type("2");
  EXPECT_STREQ(hgs().editBuffer, "2.");
  Type("75");
  EXPECT_FLOAT_EQ(out().RWYAttDegrees, -2.75f);
  EXPECT_EQ(+out().editLine, 0);
  Press(kGs);
  Type("300");
  EXPECT_FLOAT_EQ(out().RWYAttDegrees, -3.0f);
  // CLR on the glide path line clears the whole entry.
  Press(kGs);
  Type("4");
  Press(kClr);
  EXPECT_EQ(+hgs().editBuffer[0], '\0');
}

TEST_F(HGSTest, BrightnessKeysAndTheGroundTest) {
  bed.efis->HGSPanel_brightness = 200;
  Press(kDim);
  EXPECT_EQ(bed.efis->HGSPanel_brightness, 168);
  EXPECT_EQ(bed.efis->HUD_brightness, 168);
  Press(kDim);
  Press(kDim);
  EXPECT_EQ(bed.efis->HGSPanel_brightness, 104);
  Press(kDim);
  EXPECT_EQ(bed.efis->HGSPanel_brightness, 96);  // from at most 128: the floor
  bed.efis->HGSPanel_brightness = 230;
  Press(kBright);
  EXPECT_EQ(bed.efis->HGSPanel_brightness, 255);
  Press(kTest);  // in the air: nothing
  EXPECT_EQ(+out().testMode, 0);
  bed.SetOnGround(true);
  Press(kClr);  // clear mode, then a test leaves it
  Press(kTest);
  EXPECT_GT(+out().testMode, 0);
  EXPECT_EQ(+out().panelLamps[3], 200);
  Pass(4 * 70);
  EXPECT_EQ(+out().testMode, 0);
  EXPECT_EQ(+out().HUDActiveMode, 0);
  EXPECT_EQ(+out().HUDStandbyMode, 1);
}

TEST_F(HGSTest, LossOfComputerPowerBResetsModesAndEditing) {
  Press(kMode);
  Press(kRunway);
  Type("12");
  SetPower(true, false);
  Pass();
  EXPECT_EQ(+out().HUDActiveMode, 0);
  EXPECT_EQ(+out().HUDStandbyMode, 1);
  EXPECT_EQ(+out().editLine, 0);
  EXPECT_EQ(+out().editingMode, 0);
  EXPECT_EQ(+hgs().editBuffer[0], '\0');
  EXPECT_EQ(+out().hudOn, 0);
  Pass(8);
  for (uint8_t a : out().annunciators) EXPECT_EQ(a, 0);
  // Keys do nothing without it.
  hgs().HUDControls.keyCode = kMode;
  Pass(4);
  EXPECT_EQ(+out().HUDActiveMode, 0);
  // Power A and the deployed combiner light the display.
  SetPower(true, true);
  hgs().hudDeployed = 1;
  Pass();
  EXPECT_EQ(+out().hudOn, 1);
}

TEST_F(HGSTest, FlightRegimesThroughTakeOffClimbApproachAndLanding) {
  FADEC_engines_type* e = bed.fadec->FADEC_engines;
  bed.SetOnGround(true);
  e[0].sensors.prop_trq = 80.0;
  e[0].PL_in_dgr = 60.0;
  Pass(8);
  EXPECT_EQ(+out().HUDFlightRegime, 0);
  // Lift-off: climb-out from 126 passes after the take-off power was last seen.
  bed.SetOnGround(false);
  bed.flight_controls->sensors.GearHandlePos = 1;
  Pass(100);
  EXPECT_EQ(+out().HUDFlightRegime, 0);
  Pass(40);
  EXPECT_EQ(+out().HUDFlightRegime, 1);
  // Gear up sets the climb-out latch; a lowered gear then ends the climb-out.
  bed.flight_controls->sensors.GearHandlePos = 0;
  Pass(8);
  EXPECT_EQ(+out().HUDFlightRegime, 1);
  bed.flight_controls->sensors.GearHandlePos = 1;
  Pass(8);
  EXPECT_EQ(+out().HUDFlightRegime, 2);
  // Touch-down.
  e[0].sensors.prop_trq = 20.0;
  e[0].PL_in_dgr = 20.0;
  bed.SetOnGround(true);
  Pass(8);
  EXPECT_EQ(+out().HUDFlightRegime, 3);
  // A reposition's settle freezes the regime.
  bed.fde->settleCounter = 5;
  for (auto& adc : bed.air_data->ADC) adc.outputs.IAS = 10.0;
  Pass(8);
  EXPECT_EQ(+out().HUDFlightRegime, 3);
  bed.fde->settleCounter = 0;
  Pass(8);
  EXPECT_EQ(+out().HUDFlightRegime, 0);
}

// Lined up on a runway with the localizer tuned on both receivers.
struct HGSTakeoffBench : HGSBench {
  HGSTakeoffBench() {
    bed.SetOnGround(true);
    for (NavSourceType* n : {&nav1(), &nav2()}) {
      n->freq = 11010;
      n->needle_avail = 1;
      n->selected_course = 90.0;
    }
    nav1().station_elev = 1640.0;
    out().RWYElevation = 1650;
    bed.efis->PFD1_.formatFlags = 1;
    bed.efis->bugs.debug_IAS_V2_bug = 115;
    bed.ahrs->AHRS[0].outputs.MHDG_rad = 92.0 * kRadPerDeg;
    SetIas(0.0);
  }
  void SetIas(double kt) {
    for (auto& adc : bed.air_data->ADC) adc.outputs.IAS = kt;
  }
};

class HGSTakeoffTest : public testing::Test, public HGSTakeoffBench {};

TEST_F(HGSTakeoffTest, GuidanceArmsAlignsAndIsLost) {
  nav1().needle = 0.9;  // off the centre line
  Pass(8);
  EXPECT_EQ(+out().HUDFlightRegime, 0);
  EXPECT_EQ(+out().takeoffArmed, 1);
  EXPECT_EQ(+out().takeoffActive, 0);
  nav1().needle = 0.1;
  Pass(8);
  EXPECT_EQ(+out().takeoffAligned, 1);
  EXPECT_EQ(+out().takeoffActive, 1);
  EXPECT_EQ(+out().annunciators[5], 200);
  // Standing: the remaining runway is the length less 150 ft, in steps of 500.
  EXPECT_EQ(+out().remainingRunway, 10000);
  // Rolling at 60 kt with the localizer lost: the lost annunciation below 80 kt.
  SetIas(60.0);
  bed.fde->GS = 60.0;
  Pass(8);
  nav1().needle_avail = 0;
  Pass(8);
  EXPECT_EQ(+out().takeoffActive, 0);
  EXPECT_EQ(+out().annunciators[9], 200);
  EXPECT_EQ(+out().annunciators[6], 0);
  EXPECT_EQ(+out().remainingRunway, 0);
  // Each condition of the guidance in turn.
  nav1().needle_avail = 1;
  Pass(8);
  ASSERT_EQ(out().takeoffActive, 1);
  struct Case {
    const char* what;
    void (*spoil)(HGSTakeoffBench&);
  };
  const Case cases[] = {
      {"receivers on two frequencies", [](HGSTakeoffBench& t) { t.nav2().freq = 10990; }},
      {"a short runway", [](HGSTakeoffBench& t) { t.out().RWYLength = 4000; }},
      {"the runway elevation far from the localizer's", [](HGSTakeoffBench& t) { t.out().RWYElevation = 1700; }},
      {"no V2", [](HGSTakeoffBench& t) { t.bed.efis->bugs.debug_IAS_V2_bug = 0; }},
      {"a cross-side attitude source", [](HGSTakeoffBench& t) { t.bed.efis->ESCP_controls.EFIS_atthdg_source_selector = 1; }},
      {"the heading 20 degrees off the course", [](HGSTakeoffBench& t) { t.bed.ahrs->AHRS[0].outputs.MHDG_rad = 110.0 * kRadPerDeg; }},
  };
  for (const Case& c : cases) {
    HGSTakeoffBench t;
    t.nav1().needle = 0.0;
    c.spoil(t);
    t.Pass(8);
    EXPECT_EQ(t.out().takeoffActive, 0) << c.what;
  }
}

// On final to a runway 500 ft high, everything set for a low-visibility approach.
struct HGSApproachBench : HGSBench {
  HGSApproachBench() {
    for (NavSourceType* n : {&nav1(), &nav2()}) {
      n->freq = 11010;
      n->needle_avail = 1;
      n->gs_avail = 1;
      n->selected_course = 270.0;
      n->loc_course = 270.0;
    }
    bed.ahrs->AHRS[0].outputs.MHDG_rad = 270.0 * kRadPerDeg;
    for (FGMType& f : afcs->FGM) {
      f.valid = 1;
      f.current_lat_mode = 5;
      f.current_vert_mode = 5;
    }
    reinterpret_cast<uint8_t*>(fmc)[3] = 20;
    bed.efis->PFD1_.formatFlags = 1;
    bed.efis->PFD2_.formatFlags = 3;
    out().RWYElevation = 500;
    nav->RadioAltimeters[0].altitude = 1000.0;
  }
  // Available first, then both modules couple: AIII engages.
  void Engage() {
    afcs->FGM[1].current_lat_mode = 4;
    Pass(4);
    afcs->FGM[1].current_lat_mode = 5;
    Pass(4);
  }
};

class HGSApproachTest : public testing::Test, public HGSApproachBench {};

TEST_F(HGSApproachTest, AiiiAvailabilityCouplingAndEngagementNeedTheFmcByte) {
  afcs->FGM[1].current_lat_mode = 4;
  Pass(4);
  EXPECT_EQ(+out().aiiiAvailable, 1);
  EXPECT_EQ(+out().aiiiCoupled, 0);
  afcs->FGM[1].current_lat_mode = 5;
  Pass(4);
  EXPECT_EQ(+out().HUDCATIIIActive, 1);  // the coupling began while it was available
  EXPECT_EQ(+out().HUDActiveMode, 1);
  EXPECT_EQ(+out().HUDStandbyMode, 0);
  EXPECT_EQ(+out().annunciators[1], 200);
  EXPECT_EQ(+out().aiiiAirborne, 1);
  EXPECT_EQ(+out().annunciators[8], 200);
  // Losing the coupling disengages; the NO AIII annunciation shows for 1,250 passes.
  afcs->FGM[1].current_lat_mode = 4;
  Pass(8);
  EXPECT_EQ(+out().HUDCATIIIActive, 0);
  EXPECT_EQ(+out().annunciators[2], 200);  // at or above 500 ft
  Pass(1300);
  EXPECT_EQ(+out().annunciators[2], 0);

  // Coupled and available at once in the primary mode: no engagement.
  HGSApproachBench together;
  together.Pass(8);
  EXPECT_EQ(together.out().aiiiCoupled, 1);
  EXPECT_EQ(together.out().HUDCATIIIActive, 0);
  // Without the FMC's byte nothing is available.
  HGSApproachBench t;
  reinterpret_cast<uint8_t*>(t.fmc)[3] = 0;
  t.Engage();
  EXPECT_EQ(t.out().aiiiAvailable, 0);
  EXPECT_EQ(t.out().HUDCATIIIActive, 0);
  // Armed only: available, not coupled.
  HGSApproachBench armed;
  for (FGMType& f : armed.afcs->FGM) f.current_lat_mode = 4;
  armed.afcs->FGM[0].lat_armed = 1;
  armed.Pass(8);
  EXPECT_EQ(armed.out().aiiiAvailable, 1);
  EXPECT_EQ(armed.out().aiiiCoupled, 0);
  EXPECT_EQ(armed.out().HUDCATIIIActive, 0);
  // An injected failure.
  HGSApproachBench failed;
  failed.hgs().failure_AIIIFailExt = 1;
  failed.Pass(8);
  EXPECT_EQ(failed.out().aiiiAvailable, 0);
}

TEST_F(HGSApproachTest, FlareLatchesAndTheCuesStayInTheirLimits) {
  Engage();
  ASSERT_EQ(out().HUDCATIIIActive, 1);
  nav1().gs_angle = 3.0;
  nav1().gs_elev = 500.0;
  bed.fde->GS = 130.0;
  // On the glide path at 3 degrees: a cue near zero.
  bed.fde->position.vDown_fps = std::sin(3.0 * kRadPerDeg) * 130.0 * 1.68780986;
  bed.fde->position.altitude_m = (500.0 + 300.0) / 3.2808399;
  Pass(2);
  EXPECT_NEAR(out().fdVerticalCue, 0.0, 0.05);
  EXPECT_EQ(+out().flareActive, 0);
  // At 50 ft the flare cue asks for less descent and latches.
  bed.fde->position.altitude_m = (500.0 + 50.0) / 3.2808399;
  nav->RadioAltimeters[0].altitude = 50.0;
  Pass(2);
  EXPECT_EQ(+out().flareActive, 1);
  EXPECT_LT(+out().flareCue, 0.0f);
  Pass(2);
  EXPECT_FLOAT_EQ(out().fdVerticalCue, out().flareCue);
  Pass(8);
  EXPECT_EQ(+out().annunciators[7], 200);
  // A wild command from the guidance module is held to the cue's range.
  afcs->FGM[0].bank_cmd = 1e6;
  Pass(2);
  EXPECT_FLOAT_EQ(out().fdLateralCue, 5.0f);
}

TEST_F(HGSApproachTest, RunwayOutlineOnTheCentreLineIsSymmetricAndOnlyInItsBand) {
  // 3 NM before the threshold of a 10,000 ft runway, wings level: the
  // glideslope antenna 1,000 ft past the threshold, the localizer 1,000 ft past
  // the stop end.
  const double lat = 0.8, lon = 0.2;
  const double nm_west = 1.0 / 60.0 * kRadPerDeg / std::cos(lat);
  nav1().station_lat = lat;
  nav1().station_lon = lon - (3.0 + 11000.0 / 6076.11549) * nm_west;
  nav1().gs_lat = lat;
  nav1().gs_lon = lon - (3.0 + 1000.0 / 6076.11549) * nm_west;
  nav1().to_from = 1;
  nav1().cross_track = 0.0;
  bed.fde->position.latitude_rad = lat;
  bed.fde->position.longitude_rad = lon;
  bed.fde->position.heading_rad = 270.0 * kRadPerDeg;
  for (auto& adc : bed.air_data->ADC) adc.outputs.altitude = 700.0;
  Pass(2);
  EXPECT_EQ(+out().runwayVisible, 0);  // 1,000 ft: above the band
  Engage();
  nav->RadioAltimeters[0].altitude = 200.0;
  Pass(2);
  ASSERT_EQ(out().HUDActiveMode, 1);
  EXPECT_EQ(+out().runwayVisible, 1);
  // Near left and near right, far left and far right mirror about x = 0.
  EXPECT_NEAR(out().runwayX[0], -out().runwayX[2], 1e-3);
  EXPECT_NEAR(out().runwayX[1], -out().runwayX[3], 1e-3);
  EXPECT_LT(+out().runwayX[0], 0.0f);
  EXPECT_NEAR(out().runwayY[0], out().runwayY[2], 1e-3);
  // The pair at the station's side of the runway, farther away, is the narrower one.
  EXPECT_LT(std::fabs(out().runwayX[0]), std::fabs(out().runwayX[1]));
  EXPECT_GT(bed.system->ThresholdDistance(), 0.0);
  // Glideslope and localizer at one point: no NaN anywhere.
  nav1().gs_lat = nav1().station_lat;
  nav1().gs_lon = nav1().station_lon;
  Pass(2);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(std::isfinite(out().runwayX[i]));
    EXPECT_TRUE(std::isfinite(out().runwayY[i]));
  }
  EXPECT_EQ(bed.system->ThresholdDistance(), 0.0);
  // Another mode hides it.
  Press(kMode);
  EXPECT_EQ(+out().runwayVisible, 0);
}

TEST_F(HGSTest, SpeedReferenceFollowsV2AndTheReferenceBugs) {
  EFISBugsPositionsType& bugs = bed.efis->bugs;
  bugs.debug_IAS_V2_bug = 110;
  bugs.ref_bug_L_1_kts = 130;
  bugs.ref_bug_L_2_kts = 120;
  FADEC_engines_type* e = bed.fadec->FADEC_engines;
  bed.SetOnGround(true);
  e[0].sensors.prop_trq = 80.0;
  e[0].PL_in_dgr = 60.0;
  for (auto& adc : bed.air_data->ADC) adc.outputs.IAS = 100.0;
  Pass(8);
  ASSERT_EQ(out().HUDFlightRegime, 0);
  EXPECT_EQ(+out().speedReference, 120);  // V2 + 10
  bed.stall->REF_SPEED_switch = 1;
  Pass(4);
  EXPECT_EQ(+out().speedReference, 130);  // R1
  bed.stall->REF_SPEED_switch = 0;
  // Faster than V2 + 40 for longer than 375 passes: no reference.
  for (auto& adc : bed.air_data->ADC) adc.outputs.IAS = 160.0;
  Pass(400);
  EXPECT_EQ(+out().speedReference, 0);
  // Approach with the gear down: R2.
  bed.SetOnGround(false);
  e[0].sensors.prop_trq = 30.0;
  e[0].PL_in_dgr = 40.0;
  nav->RadioAltimeters[0].altitude = 2500.0;
  bed.flight_controls->sensors.GearHandlePos = 1;
  Pass(8);
  ASSERT_EQ(out().HUDFlightRegime, 2);
  EXPECT_EQ(+out().speedReference, 120);
  bugs.ref_bug_L_2_kts = 75;  // a reference below 80 is none
  bed.stall->REF_SPEED_switch = 0;
  bugs.ref_bug_L_2_kts = 79;
  Pass(4);
  EXPECT_EQ(+out().speedReference, 0);
}

TEST_F(HGSTest, PanelRedrawFollowsTheOutputChecksum) {
  Pass(2);
  hgs().panelRedraw = 0;
  // Unchanged: the redraw comes only after four unchanged checks.
  Pass(6);
  EXPECT_EQ(+hgs().panelRedraw, 0);
  Pass(4);
  EXPECT_EQ(+hgs().panelRedraw, 8);
  hgs().panelRedraw = 0;
  Pass(2);
  EXPECT_EQ(+hgs().panelRedraw, 0);
  // A change of the output record is seen at the next check.
  out().RWYLength = 9000;
  Pass(2);
  EXPECT_EQ(+hgs().panelRedraw, 8);
}

TEST_F(HGSTest, AttitudeExcursionsSetAtOnceAndClearAfterTheirTimers) {
  bed.fde->position.bank_rad = 60.0 * kRadPerDeg;
  Pass();
  EXPECT_EQ(+out().excessiveBank, 1);
  EXPECT_EQ(+out().unusualAttitude, 1);
  bed.fde->position.bank_rad = 5.0 * kRadPerDeg;
  Pass(620);
  EXPECT_EQ(+out().excessiveBank, 1);
  Pass(10);
  EXPECT_EQ(+out().excessiveBank, 0);
  Pass(630);
  EXPECT_EQ(+out().unusualAttitude, 0);
  bed.fde->position.pitch_rad = -35.0 * kRadPerDeg;
  Pass();
  EXPECT_EQ(+out().unusualAttitude, 1);
}

}  // namespace
