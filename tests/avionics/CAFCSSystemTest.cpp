/*
 * Tests the autopilot system CAFCSSystem with its two flight guidance modules, FGM 1 and FGM 2, on
 * a bench that supplies sensors, radios, breakers and buttons. A test sets inputs, lets passes
 * run, and reads the modes, commands and annunciations from the shared AFCS block. Lateral and
 * vertical modes are plain numbers, and 1 is the basic mode that most cancelled modes fall back
 * to. A table covers the mode transitions; the later tests take up clearing, sensor choice, limits
 * and the counters. Some counters advance once per powered module, so their length in passes
 * depends on how many modules run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "avionics/CAFCSSystem.h"
#include "blocks/StatesSystemData.h"
#include "tests/avionics/AFCSBench.h"

using namespace afcs_test;

namespace {

// Inheriting the bench lets a test call Press or Pass directly. Tests that loop over cases build a
// separate AFCSBench in each round, so that modes, armed flags and counters start fresh.
class AFCSTest : public testing::Test, public AFCSBench {};

// Both modules hold the same modes; a row's expectation is read from both.
void ExpectModes(AFCSBench& b, int lat, int vert, const char* line) {
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(+b.fgm(i).current_lat_mode, lat) << line << " (FGM " << i + 1 << ")";
    EXPECT_EQ(+b.fgm(i).current_vert_mode, vert) << line << " (FGM " << i + 1 << ")";
  }
}

// arrange may be null, but trigger is called without a check and must be set. Each of them runs
// the passes it needs, since no further pass follows before the modes are compared.
struct Transition {
  const char* line;  // axis, from, trigger as the mode summary gives it
  std::function<void(AFCSBench&)> arrange;
  std::function<void(AFCSBench&)> trigger;
  int lat, vert;
};

// Each row gives the mode of both axes after the trigger, because a change on one axis often moves
// the other: the first lateral mode pulls vertical from 0 to 1, and the reverse.
TEST(AFCSModeTransitions, EveryLineOfTheModeSummary) {
  // Serves as arrangement in some rows and as trigger in others. Used as both, the second press
  // cancels the first and leaves lateral mode 1.
  auto hdg_sel = [](AFCSBench& b) { b.Press(kHdg); };
  const Transition rows[] = {
      {"lateral any, STANDBY without AP -> 0", hdg_sel, [](AFCSBench& b) { b.Press(kStandby); }, 0, 0},
      {"lateral any, STANDBY with AP -> 1",
       [](AFCSBench& b) {
         b.Engage();
         b.Press(kHdg);
       },
       [](AFCSBench& b) { b.Press(kStandby); }, 1, 1},
      {"lateral 0, AP with |bank| below 6 -> 1", [](AFCSBench& b) { b.SetAttitude(0, 5.9); },
       [](AFCSBench& b) {
         // The bank at engagement picks the lateral mode: 5.9 degrees still gives wings level,
         // while the next row, with exactly 6 to the other side, gives mode 2.
         b.Engage();
         b.Pass();
       },
       1, 1},
      {"lateral 0 or 1, AP with |bank| 6 or more -> 2", [](AFCSBench& b) { b.SetAttitude(0, -6); },
       [](AFCSBench& b) {
         b.Engage();
         b.Pass();
       },
       2, 1},
      {"lateral 1, more than 320 passes wings level -> 3",
       [](AFCSBench& b) {
         // The bank of 2 degrees is set after engaging. It still counts as wings level, so the 322
         // passes of the trigger go beyond the 320 needed for mode 3.
         b.Engage();
         b.SetAttitude(0, 2);
       },
       [](AFCSBench& b) { b.Pass(322); }, 3, 1},
      {"lateral not 4, HDG -> 4", nullptr, hdg_sel, 4, 1},
      {"lateral 4, HDG -> 1", hdg_sel, hdg_sel, 1, 1},
      {"lateral 4, HDG with AP and |bank| 6 or more -> 2",
       [](AFCSBench& b) {
         // Heading select is entered with the wings level and the bank set afterwards, so it is
         // the bank at the cancelling press that decides for 2 rather than 1.
         b.Engage();
         b.Press(kHdg);
         b.SetAttitude(0, 10);
       },
       hdg_sel, 2, 1},
      {"lateral any, NAV with a valid deviation -> 4 armed", nullptr, [](AFCSBench& b) { b.Press(kNav); }, 4, 1},
      {"lateral any, APPR with a valid deviation -> 4 armed", nullptr, [](AFCSBench& b) { b.Press(kAppr); }, 4, 1},
      {"lateral any, BC with a valid deviation -> 4 armed", [](AFCSBench& b) { b.Localizer(true); },
       [](AFCSBench& b) { b.Press(kBc); }, 4, 1},
      {"lateral any, NAV without a valid deviation -> nothing",
       [](AFCSBench& b) { b.nav->NavSources[1].needle_avail = b.nav->NavSources[3].needle_avail = 0; },
       [](AFCSBench& b) { b.Press(kNav); }, 0, 0},
      {"lateral armed, |deviation| below 0.95 -> 5", [](AFCSBench& b) { b.Press(kNav); },
       [](AFCSBench& b) {
         // Sources 1 and 3 get the same deviation here and in the rows below, so the outcome does
         // not depend on which of them a module reads.
         b.nav->NavSources[1].needle = b.nav->NavSources[3].needle = 0.9;
         b.Pass();
       },
       5, 1},
      {"lateral armed, FMS source with a valid deviation -> 6", [](AFCSBench& b) { b.FmsSource().needle = 1.0; },
       [](AFCSBench& b) { b.Press(kNav); }, 6, 1},
      {"lateral 5, deviation invalid -> 1",
       [](AFCSBench& b) {
         // At 0.5 the deviation is already inside the 0.95 band, so the button press arms and
         // captures in one pass and the trigger starts from mode 5.
         b.nav->NavSources[1].needle = b.nav->NavSources[3].needle = 0.5;
         b.Press(kNav);
       },
       [](AFCSBench& b) {
         b.nav->NavSources[1].needle_avail = b.nav->NavSources[3].needle_avail = 0;
         b.Pass();
       },
       1, 1},
      {"lateral 5, deviation above 0.95 -> 1",
       [](AFCSBench& b) {
         b.nav->NavSources[1].needle = b.nav->NavSources[3].needle = 0.5;
         b.Press(kNav);
       },
       [](AFCSBench& b) {
         // Just outside the band and on the opposite side from the arranged 0.5, which shows that
         // the magnitude counts and not the sign.
         b.nav->NavSources[1].needle = b.nav->NavSources[3].needle = -0.96;
         b.Pass();
       },
       1, 1},
      {"lateral 5, own button again -> 1",
       [](AFCSBench& b) {
         b.nav->NavSources[1].needle = b.nav->NavSources[3].needle = 0.5;
         b.Press(kNav);
       },
       [](AFCSBench& b) { b.Press(kNav); }, 1, 1},
      {"lateral 6, deviation invalid -> 1",
       [](AFCSBench& b) {
         b.FmsSource();
         b.Press(kNav);
       },
       [](AFCSBench& b) {
         b.nav->NavSources[7].needle_avail = 0;
         b.Pass();
       },
       1, 1},
      {"lateral 6, NAV -> 1",
       [](AFCSBench& b) {
         b.FmsSource();
         b.Press(kNav);
       },
       [](AFCSBench& b) { b.Press(kNav); }, 1, 1},
      {"lateral 6, source no longer the FMS -> 1",
       [](AFCSBench& b) {
         b.FmsSource();
         b.Press(kNav);
       },
       [](AFCSBench& b) {
         // The FMS bit stays set. Adding the localizer bit alone is enough for the source to stop
         // counting as the FMS and for LNAV to end.
         b.nav->NavSources[7].navsource_type = kFms | kLoc;
         b.Pass();
       },
       1, 1},
      {"lateral 0, any vertical mode -> 1", nullptr, [](AFCSBench& b) { b.Press(kVs); }, 1, 3},
      {"vertical any, STANDBY without AP -> 0", [](AFCSBench& b) { b.Press(kAlt); },
       [](AFCSBench& b) { b.Press(kStandby); }, 0, 0},
      {"vertical any, STANDBY with AP -> 1",
       [](AFCSBench& b) {
         b.Engage();
         b.Press(kAlt);
       },
       [](AFCSBench& b) { b.Press(kStandby); }, 1, 1},
      {"vertical 0, AP -> 1", nullptr,
       [](AFCSBench& b) {
         b.Engage();
         b.Pass();
       },
       1, 1},
      {"vertical 0, any lateral mode -> 1", nullptr, hdg_sel, 4, 1},
      {"vertical not 2, ALT -> 2", hdg_sel, [](AFCSBench& b) { b.Press(kAlt); }, 4, 2},
      {"vertical not 2, altitude-select capture -> 2",
       [](AFCSBench& b) {
         b.Press(kHdg);
         b.Press(kAltSel);
         b.SetVerticalSpeed(1000);
       },
       [](AFCSBench& b) {
         // The aircraft is at 10000 ft, so 290 ft remain. At 1000 ft/min the capture band reaches
         // to about 300 ft, and the altitude is caught in this pass.
         b.afcs().inputs.selected_altitude = 10290;
         b.Pass();
       },
       4, 2},
      {"vertical not 3, VS -> 3", hdg_sel, [](AFCSBench& b) { b.Press(kVs); }, 4, 3},
      {"vertical not 4, IAS -> 4", hdg_sel, [](AFCSBench& b) { b.Press(kIas); }, 4, 4},
      {"vertical 2, ALT again -> 1", [](AFCSBench& b) { b.Press(kAlt); }, [](AFCSBench& b) { b.Press(kAlt); }, 1, 1},
      {"vertical 3, VS again -> 1", [](AFCSBench& b) { b.Press(kVs); }, [](AFCSBench& b) { b.Press(kVs); }, 1, 1},
      {"vertical 4, IAS again -> 1", [](AFCSBench& b) { b.Press(kIas); }, [](AFCSBench& b) { b.Press(kIas); }, 1, 1},
      {"vertical not 5, glideslope capture -> 5",
       [](AFCSBench& b) {
         NavSourceType& s = b.Localizer();
         s.gs_avail = 1;
         s.needle = 0.5;
         b.Press(kAppr);
       },
       [](AFCSBench& b) {
         // The approach has already captured the localizer. Only the missing range flag held the
         // glideslope back, so setting it moves the vertical axis alone.
         b.nav->NavSources[1].gs_in_range = 1;
         b.Pass();
       },
       5, 5},
      {"vertical not 6, VNAV capture -> 6",
       [](AFCSBench& b) {
         b.FmsSource();
         b.Press(kNav);
       },
       [](AFCSBench& b) { b.Press(kVnav); }, 6, 6},
      {"vertical 5, glideslope lost -> 1",
       [](AFCSBench& b) {
         NavSourceType& s = b.Localizer();
         // With the glideslope in range from the start, the one APPR press brings both axes to
         // mode 5, and the trigger then takes away only the glideslope.
         s.gs_avail = s.gs_in_range = 1;
         s.needle = 0.5;
         b.Press(kAppr);
       },
       [](AFCSBench& b) {
         b.nav->NavSources[1].gs_in_range = 0;
         b.Pass();
       },
       5, 1},
      {"vertical 5, localizer approach left -> 1",
       [](AFCSBench& b) {
         NavSourceType& s = b.Localizer();
         s.gs_avail = s.gs_in_range = 1;
         s.needle = 0.5;
         b.Press(kAppr);
       },
       [](AFCSBench& b) { b.Press(kAppr); }, 1, 1},
      {"vertical 6, path lost -> 1",
       [](AFCSBench& b) {
         b.FmsSource();
         b.Press(kNav);
         b.Press(kVnav);
       },
       [](AFCSBench& b) {
         // Only the vertical path goes away. The lateral axis stays in LNAV, unlike the next row,
         // where leaving LNAV takes VNAV down with it.
         b.nav->NavSources[7].gs_in_range = 0;
         b.Pass();
       },
       6, 1},
      {"vertical 6, LNAV left -> 1",
       [](AFCSBench& b) {
         b.FmsSource();
         b.Press(kNav);
         b.Press(kVnav);
       },
       [](AFCSBench& b) { b.Press(kNav); }, 1, 1},
      {"vertical 6, VNAV again -> 1",
       [](AFCSBench& b) {
         b.FmsSource();
         b.Press(kNav);
         b.Press(kVnav);
       },
       [](AFCSBench& b) { b.Press(kVnav); }, 6, 1},
      {"vertical any, GA held -> 7", hdg_sel,
       [](AFCSBench& b) {
         b.afcs().inputs.GA_button = 1;
         b.Pass();
       },
       4, 7},
      {"vertical 7, pitch wheel moved -> 1",
       [](AFCSBench& b) {
         b.Press(kHdg);
         b.afcs().inputs.GA_button = 1;
         b.Pass();
       },
       [](AFCSBench& b) {
         // The go-around button is still held here, and the wheel ends the mode all the same.
         b.afcs().inputs.pitch_wheel_delta = 1;
         b.Pass();
       },
       4, 1},
      {"vertical 7, AP engaged -> 1",
       [](AFCSBench& b) {
         b.Press(kHdg);
         b.afcs().inputs.GA_button = 1;
         b.Pass();
       },
       [](AFCSBench& b) {
         // Go-around disengages the autopilot, so the button is let go before the autopilot is
         // engaged again.
         b.afcs().inputs.GA_button = 0;
         b.Engage();
         b.Pass();
       },
       4, 1},
  };
  for (const Transition& row : rows) {
    // A new bench for each row keeps armed flags and counters of one transition out of the next.
    auto bench = std::make_unique<AFCSBench>();
    // VNAV couples only when there is a vertical path; with path_state at 0 it would not arm.
    bench->fmc->FMC[0].vnav.path_state = 2;
    bench->afcs().inputs.selected_altitude = 20000;
    bench->Pass();                                  // first pass: initialisation
    bench->afcs().inputs.selected_altitude = 5000;  // VNAV needs the aircraft above it
    if (row.arrange) row.arrange(*bench);
    row.trigger(*bench);
    ExpectModes(*bench, row.lat, row.vert, row.line);
  }
}

// AngleDiff gives a minus b by the shorter way round: 200 minus 10 is 190, which comes out as
// -170, and 359 minus 1 comes out as -2.
TEST(AFCSAngleDiff, WrapsOnTheBinaryAngleCircle) {
  struct Case {
    double a, b, expected;
  } cases[] = {{10, 350, 20}, {350, 10, -20}, {370, 0, 10},    {-10, 0, -10}, {0, 90, -90},
               {90, 0, 90},   {359, 1, -2},   {200, 10, -170}, {0, 0, 0}};
  // The circle is about 105,000 units short of 2^32: across north a
  // difference is off by up to 0.009 degrees.
  for (const Case& c : cases) EXPECT_NEAR(CAFCSSystem::AngleDiff(c.a, c.b), c.expected, 0.01) << c.a << " - " << c.b;
  // At exactly half a circle both ways round are equally long, so only the magnitude is checked.
  EXPECT_NEAR(std::fabs(CAFCSSystem::AngleDiff(180, 0)), 180.0, 1e-6);
  EXPECT_NEAR(CAFCSSystem::AngleDiff(45, 15), 30.0, 1e-6) << "exact away from north";
}

TEST(AFCSConstruction, HostSyncFromTheSettingOwnerAndTeardown) {
  struct Case {
    const char* value;
    int expected;
  } cases[] = {{"0.4", 0}, {"0.5", 1}, {"1", 1}, {"2.6", 3}, {"300", 255}, {"-3", 0}};
  for (const Case& c : cases) {
    AFCSBench b;
    // The system takes the setting in its constructor, so the bench's own system is removed first
    // and a new one built after the line is parsed.
    b.bed.system.reset();
    std::string section = "EFIS";
    b.bed.states->settings.ParseLine(std::string("AFCS_FSX_SYNC=") + c.value, section);
    b.bed.system = std::make_unique<CAFCSSystem>(&b.bed.registry);
    AFCSSystemData& d = b.afcs();
    EXPECT_EQ(+d.host_sync, c.expected) << c.value;
    EXPECT_EQ(AFCSOwnerHandles::Resolve(d.owner), +b.bed.system.get());
    EXPECT_EQ(+d.initialised, 0);
    EXPECT_EQ(+b.bed.system->RateDivider(), 4);
    b.Pass();
    EXPECT_EQ(+d.initialised, 1);
    EXPECT_EQ(+d.FGM[1].index, 1);
    // Copied before the system goes away: the handle must stop resolving once its owner is
    // destroyed, even for someone who kept the old number.
    const uint32_t owner = d.owner;
    b.bed.system.reset();
    EXPECT_EQ(AFCSOwnerHandles::Resolve(owner), nullptr);
  }
}

// The EFIS owns the selected altitude: the autopilot's first pass (on the
// critical thread) reads it and never writes it, so it cannot undo the
// selector's value that the EFIS writes on the normal thread.
TEST(AFCSConstruction, TheFirstPassKeepsTheSelectedAltitudeTheEfisWrote) {
  AFCSBench b;
  b.afcs().inputs.selected_altitude = 15000;
  ASSERT_EQ(+b.afcs().initialised, 0);
  b.Pass();
  EXPECT_EQ(+b.afcs().initialised, 1);
  EXPECT_EQ(+b.afcs().inputs.selected_altitude, 15000);
}

TEST_F(AFCSTest, WithoutAModeAPoweredModuleIsClearedUntilTheFirstButton) {
  afcs().outputs.FGMMaster = 1;
  // Leftover commands, planted to show that a module without a mode is wiped on every pass while
  // its index and breaker load are kept.
  fgm(0).FD_lat_cmd = fgm(1).bank_cmd = 3.0;
  Pass(3);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(+fgm(i).valid, 0);
    EXPECT_EQ(+fgm(i).FD_lat_cmd, 0.0);
    EXPECT_EQ(+fgm(i).bank_cmd, 0.0);
    EXPECT_EQ(+fgm(i).index, i);
  }
  EXPECT_EQ(+afcs().outputs.FGMMaster, 1) << "both invalid: the master stays";
  EXPECT_EQ(+bed.BreakerLoad("electricsData_->CBs.Avionics[7]", 7), 20);
  EXPECT_EQ(+bed.BreakerLoad("electricsData_->CBs.Avionics[6]", 7), 20);

  // The pitch is set before the button because the vertical axis drops into its basic mode in that
  // pass and takes the present pitch, -4, as its target.
  SetAttitude(-4.0, 0.0);
  Press(kHdg);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(+fgm(i).valid, 1);
    EXPECT_EQ(+fgm(i).current_lat_mode, 4);
    EXPECT_EQ(+fgm(i).current_vert_mode, 1) << "the other axis in its basic mode";
    EXPECT_NEAR(+fgm(i).current_vertcmd_pitch_dgr, -4.0, 1e-9);
    EXPECT_EQ(+fgm(i).hdg_target, 90.0);
    EXPECT_EQ(+fgm(i).lat_mode_highlight, 1);
  }
  EXPECT_EQ(+afcs().outputs.FGMMaster, 1);
}

TEST_F(AFCSTest, BothValidModulesHoldFGM1sBarsAndCommands) {
  Press(kHdg);
  // FGM 2 gets wrong values and is also made master. FGM 1's commands must still replace them, so
  // the copy does not follow the master flag.
  fgm(1).FD_lat_cmd = fgm(1).FD_vert_cmd = fgm(1).bank_cmd = fgm(1).pitch_cmd = 9.0;
  afcs().outputs.FGMMaster = 1;
  Pass();
  EXPECT_EQ(+fgm(1).FD_lat_cmd, +fgm(0).FD_lat_cmd);
  EXPECT_EQ(+fgm(1).FD_vert_cmd, +fgm(0).FD_vert_cmd);
  EXPECT_EQ(+fgm(1).bank_cmd, +fgm(0).bank_cmd);
  EXPECT_EQ(+fgm(1).pitch_cmd, +fgm(0).pitch_cmd);
  EXPECT_EQ(+afcs().outputs.FGMMaster, 1) << "both valid: the master stays";
}

TEST_F(AFCSTest, AnUnpoweredFGM1IsClearedEveryPassAndTheAutopilotCannotStay) {
  Engage();
  Press(kHdg);
  ASSERT_EQ(+afcs().outputs.AP_engaged, 3);
  SetModulePower(0, false);
  for (int pass = 0; pass < 3; ++pass) {
    // The autopilot is engaged again before each pass, so the zero below shows that every pass
    // drops it, not just the one in which power was lost.
    Engage();
    Pass();
    EXPECT_EQ(+fgm(0).valid, 0);
    EXPECT_EQ(+fgm(0).current_lat_mode, 0);
    EXPECT_EQ(+fgm(1).valid, 1);
    EXPECT_EQ(+fgm(1).current_lat_mode, 4);
    // Only FGM 2 is valid, so the master moves to index 1. Once both are valid again it does not
    // move back.
    EXPECT_EQ(+afcs().outputs.FGMMaster, 1);
    EXPECT_EQ(+afcs().outputs.AP_engaged, 0);
  }
  EXPECT_EQ(+bed.BreakerLoad("electricsData_->CBs.Avionics[7]", 7), 20) << "load written unpowered too";
  SetModulePower(0, true);
  Press(kHdg);
  EXPECT_EQ(+afcs().outputs.FGMMaster, 1) << "both valid again: the master stays on FGM 2";
}

TEST_F(AFCSTest, BadSensorsClearTheModulesOnThemAndAModuleFailureOnlyItsOwn) {
  Press(kHdg);
  // Both modules read the left side's units; FGM 2's failure byte is its own.
  struct Case {
    const char* what;
    std::function<void(AFCSBench&, bool)> fail;
    bool fgm1_too;
  } cases[] = {
      {"attitude", [](AFCSBench& b, bool f) { b.bed.ahrs->AHRS[0].outputs.att_Valid = f ? 0 : 1; }, true},
      {"heading", [](AFCSBench& b, bool f) { b.bed.ahrs->AHRS[0].outputs.hdg_Valid = f ? 0 : 1; }, true},
      {"vertical speed", [](AFCSBench& b, bool f) { b.bed.ahrs->AHRS[0].outputs.vSpeed_Valid = f ? 0 : 1; }, true},
      {"air data", [](AFCSBench& b, bool f) { b.bed.air_data->ADC[0].outputs.invalid = f ? 1 : 0; }, true},
      {"module failure", [](AFCSBench& b, bool f) { b.fgm(1).failed = f ? 1 : 0; }, false},
      {"the other side's units", [](AFCSBench& b, bool f) { b.bed.ahrs->AHRS[1].outputs.att_Valid = f ? 0 : 1; },
       false},
  };
  for (const Case& c : cases) {
    c.fail(*this, true);
    Pass(2);
    // The last case is the only one that spares FGM 2: both modules read the left side, so a
    // failed unit on the right must change nothing.
    const bool fgm2_too = std::strcmp(c.what, "the other side's units") != 0;
    EXPECT_EQ(+fgm(1).valid, fgm2_too ? 0 : 1) << c.what;
    EXPECT_EQ(+fgm(1).current_lat_mode, fgm2_too ? 0 : 4) << c.what;
    EXPECT_EQ(+fgm(0).current_lat_mode, c.fgm1_too ? 0 : 4) << c.what;
    c.fail(*this, false);
    // Standby first brings both modules to no mode. In the cases where one kept heading select, a
    // lone HDG press would cancel it there while selecting it in the other.
    Press(kStandby);
    Press(kHdg);
    ASSERT_EQ(+fgm(1).current_lat_mode, 4) << c.what;
  }
  // Clearing a module must not wipe its failure byte, or an injected failure would heal itself
  // after one pass.
  fgm(1).failed = 1;
  Pass();
  EXPECT_EQ(+fgm(1).failed, 1) << "the injected failure survives the clearing";
}

TEST_F(AFCSTest, TheSideChoosesThePFDSensorsWithFallbacksForBadSelections) {
  Press(kHdg);
  struct Case {
    uint8_t hsi, dual;
    int side0, side1;
  } cases[] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 1, 1}, {3, 0, 1, 1}, {3, 1, 0, 1}};
  // Indicators 0 and 1 put both modules on the left and 2 on the right. Value 3 also means right,
  // unless dual_coupled is set; then each module uses its own side.
  for (const Case& c : cases) {
    afcs().outputs.HSISEL_side_indicator = c.hsi;
    afcs().outputs.dual_coupled = c.dual;
    Pass();
    EXPECT_EQ(+fgm(0).side, c.side0) << +c.hsi;
    EXPECT_EQ(+fgm(1).side, c.side1) << +c.hsi;
  }
  // Right side: the units PFD 2 selects, then the own ones for selections out of range.
  afcs().outputs.HSISEL_side_indicator = 2;
  afcs().outputs.dual_coupled = 0;
  bed.efis->PFD2_.ahrsSource = 0;
  // The left AHRS stays invalid for the rest of the test, so a valid module further down proves
  // that the right one is being read.
  bed.ahrs->AHRS[0].outputs.att_Valid = 0;
  Pass();
  EXPECT_EQ(+fgm(0).valid, 0) << "PFD 2 selects AHRS 1";
  // All three selections are out of range, and each falls back to the unit of its own side, index
  // 1 here.
  bed.efis->PFD2_.ahrsSource = 9;
  bed.efis->PFD2_.adcSource = 200;
  bed.efis->PFD2_.NAVSource = 77;
  bed.efis->bugs.HDG_R_bug = 120;
  Press(kHdg);
  EXPECT_EQ(+fgm(0).valid, 1) << "falls back to AHRS 2";
  EXPECT_EQ(+fgm(0).hdg_target, 120.0) << "the right heading bug";
  bed.air_data->ADC[1].outputs.invalid = 1;
  Pass();
  EXPECT_EQ(+fgm(0).valid, 0) << "falls back to ADC 2";
  bed.air_data->ADC[1].outputs.invalid = 0;
  // Only source 3 is brought inside the capture band, so mode 5 can come from no other source.
  nav->NavSources[3].needle = 0.2;
  Press(kNav);
  EXPECT_EQ(+fgm(0).current_lat_mode, 5) << "falls back to NAV 2";
}

TEST_F(AFCSTest, SituationLoadSkipsPassesOnlyWhileRepositioning) {
  Pass();
  // A pass is skipped only when the load is pending and a reposition is under way. The flag then
  // stays set and is cleared by the first pass that does run.
  afcs().situation_load_pending = 1;
  bed.fde->commendReposition = 2;
  Press(kHdg);
  EXPECT_EQ(+fgm(0).current_lat_mode, 0) << "nothing runs";
  EXPECT_EQ(+afcs().situation_load_pending, 1);

  // A reposition alone: modes run, commands do not (the module stays valid).
  afcs().situation_load_pending = 0;
  Press(kHdg);
  EXPECT_EQ(+fgm(0).current_lat_mode, 4);
  // Standby leaves the module without a mode. Normally the command step would then clear it, but
  // that step does not run during a reposition.
  Press(kStandby);
  EXPECT_EQ(+fgm(0).current_lat_mode, 0);
  EXPECT_EQ(+fgm(0).valid, 1) << "no command step to find no command";

  bed.fde->commendReposition = 0;
  afcs().situation_load_pending = 1;
  Press(kHdg);
  EXPECT_EQ(+fgm(0).current_lat_mode, 4) << "without a reposition the pass runs";
  EXPECT_EQ(+afcs().situation_load_pending, 0);
}

TEST_F(AFCSTest, PitchWheelStepsAreAppliedOnceByBothModules) {
  SetAttitude(2.0, 0.0);
  Press(kHdg);
  // Four steps of a quarter degree take the pitch from 2 to 3. The second pass would reach 4 if
  // the steps were not used up, and the modules would differ if the first one consumed them alone.
  afcs().inputs.pitch_wheel_delta = 4;
  Pass();
  EXPECT_EQ(+afcs().inputs.pitch_wheel_delta, 0);
  Pass();
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(+fgm(i).current_vertcmd_pitch_dgr, 3.0, 1e-9);
}

// A positive step always asks for nose down: pitch rises by 0.25, since negative pitch is nose up,
// vertical speed falls by 100 and airspeed rises by 1. The long turns run into the limits of 17
// degrees, 4000 ft/min and 50 to 300 knots.
TEST_F(AFCSTest, PitchWheelLimitsInEachWheelMode) {
  struct Case {
    uint8_t button;
    int32_t steps;
    std::function<double(FGMType&)> reference;
    double expected;
  } cases[] = {
      {0, 1, [](FGMType& f) { return f.current_vertcmd_pitch_dgr; }, 0.25},
      {0, -200, [](FGMType& f) { return f.current_vertcmd_pitch_dgr; }, -17.0},
      {0, 200, [](FGMType& f) { return f.current_vertcmd_pitch_dgr; }, 17.0},
      {kVs, 1, [](FGMType& f) { return f.current_vertcmd_vspeed; }, -100.0},
      {kVs, -100, [](FGMType& f) { return f.current_vertcmd_vspeed; }, 4000.0},
      {kVs, 100, [](FGMType& f) { return f.current_vertcmd_vspeed; }, -4000.0},
      {kIas, 1, [](FGMType& f) { return f.ias_to_maintain; }, 181.0},
      {kIas, 500, [](FGMType& f) { return f.ias_to_maintain; }, 300.0},
      {kIas, -500, [](FGMType& f) { return f.ias_to_maintain; }, 50.0},
  };
  for (const Case& c : cases) {
    AFCSBench b;
    b.Press(kHdg);
    // Button 0 stands for no second press, which leaves the vertical axis in the basic pitch mode
    // that came with HDG.
    if (c.button) b.Press(c.button);
    b.afcs().inputs.pitch_wheel_delta = c.steps;
    b.Pass();
    EXPECT_EQ(c.reference(b.fgm(0)), c.expected) << +c.button << " " << c.steps;
  }
}

// The present vertical speed is cut to whole hundreds toward zero, so -1250 starts at -1200, where
// rounding down would give -1300, and -99 starts at 0.
TEST_F(AFCSTest, VerticalSpeedStartsTruncatedTowardZero) {
  struct Case {
    double vs;
    int32_t expected;
  } cases[] = {{-1250, -1200}, {1299, 1200}, {-99, 0}, {0, 0}, {3950, 3900}};
  for (const Case& c : cases) {
    AFCSBench b;
    b.SetVerticalSpeed(c.vs);
    b.Press(kVs);
    EXPECT_EQ(+b.fgm(0).current_vertcmd_vspeed, c.expected) << c.vs;
  }
}

TEST_F(AFCSTest, NavCapturesOnTheFMSAtOnceAndOnAVORWithinTheBand) {
  // A deviation of 1.0 lies outside the 0.95 band a VOR must meet, so this capture shows that the
  // FMS source needs only a valid deviation.
  FmsSource().needle = 1.0;
  Press(kNav);
  EXPECT_EQ(+fgm(0).current_lat_mode, 6) << "LNAV in the same pass";
  EXPECT_EQ(+fgm(0).lat_submode, 0);
  EXPECT_EQ(+fgm(0).last_lat_mode, 6) << "heading select never shown";

  AFCSBench b;
  b.nav->NavSources[1].needle = b.nav->NavSources[3].needle = -0.94;
  b.Press(kNav);
  EXPECT_EQ(+b.fgm(0).current_lat_mode, 5);
  EXPECT_EQ(+b.fgm(0).lat_capture, 1) << "deviation above 0.15";
  EXPECT_EQ(+b.fgm(0).lat_armed, 0);
}

TEST_F(AFCSTest, OwnButtonCancelsAndApproachReArmsFromNav) {
  nav->NavSources[1].needle = nav->NavSources[3].needle = 0.5;
  Press(kNav);
  ASSERT_EQ(+fgm(0).current_lat_mode, 5);
  ASSERT_EQ(+fgm(0).lat_submode, 0);
  // A different lateral button does not cancel. It arms again with submode 1, and because the
  // deviation is still 0.5 the capture follows in the same pass.
  Press(kAppr);
  EXPECT_EQ(+fgm(0).current_lat_mode, 5) << "re-armed and captured in one pass";
  EXPECT_EQ(+fgm(0).lat_submode, 1);
  Press(kAppr);
  EXPECT_EQ(+fgm(0).current_lat_mode, 1);

  // Pressed again while only armed, it disarms.
  nav->NavSources[1].needle = nav->NavSources[3].needle = 1.0;
  Press(kNav);
  ASSERT_EQ(+fgm(0).lat_armed, 1);
  Press(kNav);
  EXPECT_EQ(+fgm(0).lat_armed, 0);
  EXPECT_EQ(+fgm(0).current_lat_mode, 4);
}

// Both conditions are needed: a VOR with the back course flag does not arm, nor does a localizer
// without it.
TEST_F(AFCSTest, BackCourseOnlyOnALocalizerWithABackCourse) {
  struct Case {
    uint16_t kind;
    uint8_t bc_avail;
    int armed;
  } cases[] = {{kVor, 1, 0}, {kLoc, 0, 0}, {kLoc, 1, 1}};
  for (const Case& c : cases) {
    AFCSBench b;
    NavSourceType& s = b.UseSource(NavSystem_NAVSOURCE_NAV1);
    s.navsource_type = c.kind;
    s.bc_avail = c.bc_avail;
    b.Press(kBc);
    EXPECT_EQ(+b.fgm(0).lat_armed, c.armed) << c.kind << " " << +c.bc_avail;
    // BC_source is set as soon as the mode arms and stays set after the capture.
    EXPECT_EQ(+b.afcs().outputs.BC_source, c.armed ? 1 : 0);
    if (c.armed) {
      s.needle = -0.3;
      b.Pass();
      EXPECT_EQ(+b.fgm(0).current_lat_mode, 5);
      EXPECT_EQ(+b.fgm(0).lat_submode, 2);
      EXPECT_EQ(+b.afcs().outputs.BC_source, 1);
    }
  }
}

TEST_F(AFCSTest, AltSelArmsAtOnceAndDisarmsOnlyWhenHeldThroughTheWait) {
  Press(kHdg);
  Press(kAltSel);
  EXPECT_EQ(+fgm(0).ALTSEL_armed, 1);
  EXPECT_EQ(+fgm(1).ALTSEL_armed, 1);
  Pass();  // the release seen

  // Released early: stays armed.
  afcs().inputs.mode_button = kAltSel;
  Pass(10);
  afcs().inputs.mode_button = 0;
  Pass();
  EXPECT_EQ(+fgm(0).ALTSEL_armed, 1);

  struct Case {
    bool fgm2_powered;
    int passes;
  } cases[] = {{true, 33}, {false, 65}};
  for (const Case& c : cases) {
    AFCSBench b;
    b.SetModulePower(1, c.fgm2_powered);
    b.Press(kHdg);
    b.Press(kAltSel);
    ASSERT_EQ(+b.fgm(0).ALTSEL_armed, 1);
    b.Pass();
    b.afcs().inputs.mode_button = kAltSel;
    // One pass short of the limit, which is a count of 64 in both cases, and the mode must still
    // be armed.
    b.Pass(c.passes - 1);
    EXPECT_EQ(+b.fgm(0).ALTSEL_armed, 1) << c.passes;
    b.Pass();
    EXPECT_EQ(+b.fgm(0).ALTSEL_armed, 0) << c.passes;
    if (c.fgm2_powered) {
      EXPECT_EQ(+b.fgm(1).ALTSEL_armed, 0);
    }
  }
}

// The rows place the edge near 300 ft at 1000 ft/min, climbing or descending, and cap it near 1500
// ft at high rates. In level flight nothing is captured, not even with the aircraft exactly on the
// selected altitude.
TEST_F(AFCSTest, AltSelCaptureBandGrowsWithVerticalSpeed) {
  struct Case {
    double vs, offset;
    bool captured;
  } cases[] = {{1000, 299, true},   {-1000, 301, false},  {0, 0, false},   {0, 1, false},
               {10000, 1499, true}, {20000, 1501, false}, {300, 124, true}};
  for (const Case& c : cases) {
    AFCSBench b;
    b.Press(kHdg);
    b.Press(kAltSel);
    b.SetVerticalSpeed(c.vs);
    b.afcs().inputs.selected_altitude = static_cast<int32_t>(10000 + c.offset);
    b.Pass();
    EXPECT_EQ(+b.fgm(0).current_vert_mode, c.captured ? 2 : 1) << c.vs << " " << c.offset;
    if (c.captured) {
      // The hold target is the selected altitude, not the altitude at the moment of capture.
      EXPECT_EQ(+b.fgm(0).alt_to_maintain, +b.afcs().inputs.selected_altitude);
      EXPECT_EQ(+b.fgm(0).ALTSEL_armed, 0);
      EXPECT_EQ(+b.fgm(0).vert_capture, 1) << "ALT* until within 50 ft";
    }
  }
}

TEST_F(AFCSTest, AltitudeHoldTargetAndCaptureFlag) {
  SetAltitude(10049.7);
  SetAttitude(-3.0, 0.0);
  // ALT holds the present altitude cut to whole feet, 10049 for 10049.7. The aircraft is then less
  // than a foot away, so the capture phase is over in the same pass.
  Press(kAlt);
  EXPECT_EQ(+fgm(0).alt_to_maintain, 10049);
  EXPECT_NEAR(+fgm(0).current_vertcmd_pitch_dgr, -3.0, 1e-9);
  EXPECT_EQ(+fgm(0).vert_capture, 0) << "within 50 ft: captured";
  // Now 151 ft off the target, well beyond the 50 ft limit, yet the capture flag must not come
  // back while the mode lasts.
  SetAltitude(10200.0);
  Pass();
  EXPECT_EQ(+fgm(0).vert_capture, 0) << "captured stays while in ALT";
}

TEST_F(AFCSTest, StandbyWithAndWithoutTheAutopilot) {
  Press(kHdg);
  Press(kAlt);
  Press(kStandby);
  EXPECT_EQ(+fgm(0).valid, 0) << "no command: cleared";
  EXPECT_EQ(+fgm(0).current_lat_mode, 0);

  AFCSBench b;
  // With the autopilot engaged, standby cannot leave the aircraft without a command: both axes go
  // to their basic modes and hold the present pitch.
  b.Engage();
  b.SetAttitude(-2.5, 0.0);
  b.Press(kHdg);
  b.Press(kAlt);
  b.Press(kStandby);
  EXPECT_EQ(+b.fgm(0).current_lat_mode, 1);
  EXPECT_EQ(+b.fgm(0).current_vert_mode, 1);
  EXPECT_NEAR(+b.fgm(0).current_vertcmd_pitch_dgr, -2.5, 1e-9);
}

TEST_F(AFCSTest, GoAroundDisengagesCommandsNoseUpAndLasts33Passes) {
  Engage();
  Press(kHdg);
  afcs().inputs.GA_button = 1;
  Pass();
  EXPECT_EQ(+fgm(0).current_vert_mode, 7);
  EXPECT_EQ(+fgm(0).current_vertcmd_pitch_dgr, -10.0);
  EXPECT_EQ(+afcs().outputs.AP_engaged, 0);
  EXPECT_EQ(+afcs().outputs.GA_pressed, 1);
  // Together with the first pass this makes 32, the last one in which the button is still held.
  Pass(31);
  EXPECT_EQ(+afcs().inputs.GA_button, 1);
  Pass();
  EXPECT_EQ(+afcs().inputs.GA_button, 0) << "released at its 33rd pass";
  Pass(5);
  EXPECT_EQ(+fgm(0).current_vert_mode, 7) << "the mode stays";
  SetAttitude(-6.0, 0.0);
  afcs().inputs.pitch_wheel_delta = -1;
  Pass();
  EXPECT_EQ(+fgm(0).current_vert_mode, 1);
  // The wheel step only ends go-around. The pitch hold starts at the present -6 and does not add
  // the step, which would give -6.25.
  EXPECT_NEAR(+fgm(0).current_vertcmd_pitch_dgr, -6.0, 1e-9);
}

// VNAV arms only in LNAV, with a vertical path that can be coupled, and with the aircraft far
// enough above the selected altitude: 5000 ft is enough, 200 ft is not. An active approach lifts
// the altitude condition.
TEST_F(AFCSTest, VnavArmsOnlyInLnavWithThePathAndAboveOrOnApproach) {
  struct Case {
    const char* what;
    std::function<void(AFCSBench&)> arrange;
    int armed;
  } cases[] = {
      {"above the selected altitude", nullptr, 2},
      {"only 200 ft above", [](AFCSBench& b) { b.afcs().inputs.selected_altitude = 9800; }, 0},
      {"below but on an active approach",
       [](AFCSBench& b) {
         b.afcs().inputs.selected_altitude = 12000;
         b.fmc->FMC[0].nav.approach_state = 2;
       },
       2},
      {"no vertical path", [](AFCSBench& b) { b.nav->NavSources[7].gs_avail = 0; }, 0},
      {"no path to couple", [](AFCSBench& b) { b.fmc->FMC[0].vnav.path_state = 0; }, 0},
      {"not in LNAV", [](AFCSBench& b) { b.Press(kNav); }, 0},
  };
  for (const Case& c : cases) {
    AFCSBench b;
    NavSourceType& s = b.FmsSource();
    b.Pass();
    b.afcs().inputs.selected_altitude = 5000;
    b.Press(kNav);
    s.gs_in_range = 0;  // armed, not captured
    if (c.arrange) c.arrange(b);
    b.Press(kVnav);
    EXPECT_EQ(+b.fgm(0).vert_armed, c.armed) << c.what;
  }
}

// Normally the pitch flag comes on between 27 and 28.5 degrees and the bank flag between 44 and
// 45.5. With autopitchDisconnect set, 50 and 60 degrees still pass and 81 raises both flags.
TEST_F(AFCSTest, AttitudeLimitFlagsAndInhibitAnnunciations) {
  struct Case {
    double pitch, bank;
    uint8_t removed;
    int pitch_limit, bank_limit;
  } cases[] = {{28.5, 0, 0, 1, 0}, {-27, 44, 0, 0, 0}, {0, -45.5, 0, 0, 1}, {50, 60, 1, 0, 0}, {-81, 81, 1, 1, 1}};
  for (const Case& c : cases) {
    AFCSBench b;
    b.afcs().autopitchDisconnect = c.removed;
    b.SetAttitude(c.pitch, c.bank);
    b.Press(kHdg);
    EXPECT_EQ(+b.fgm(0).pitch_limit, c.pitch_limit) << c.pitch;
    EXPECT_EQ(+b.fgm(0).bank_limit, c.bank_limit) << c.bank;
  }

  // Two modules count two per pass: "AP INHIBIT" below 320, "YD INHIBIT" below 69.
  Press(kHdg);
  afcs().failure = 2;
  Pass();
  EXPECT_EQ(+fgm(0).pitch_limit, 1);
  EXPECT_EQ(+afcs().outputs.AP_inhibit, 1);
  EXPECT_EQ(+afcs().outputs.YD_inhibit, 1);
  // These make 34 passes and a count of 68, just below 69. The 35th brings it to 70 and ends "YD
  // INHIBIT".
  Pass(33);
  EXPECT_EQ(+afcs().outputs.YD_inhibit, 1);
  Pass();
  EXPECT_EQ(+afcs().outputs.YD_inhibit, 0);
  // Now 159 passes and a count of 318. One more reaches 320 and ends "AP INHIBIT".
  Pass(124);
  EXPECT_EQ(+afcs().outputs.AP_inhibit, 1);
  Pass();
  EXPECT_EQ(+afcs().outputs.AP_inhibit, 0);
  // Changing from one failure bit to the other without a pass at 0 does not restart the count;
  // only the pass with no failure below does.
  afcs().failure = 1;
  Pass();
  EXPECT_EQ(+afcs().outputs.AP_inhibit, 0) << "the counter held at its top";
  afcs().failure = 0;
  Pass();
  afcs().failure = 1;
  Pass();
  EXPECT_EQ(+afcs().outputs.AP_inhibit, 1);
  EXPECT_EQ(+afcs().outputs.YD_inhibit, 0) << "bit 0 alone";
}

TEST_F(AFCSTest, ButtonEventsAreOnePerPressAndHeldButtonsAreReleased) {
  afcs().inputs.mode_button = kHdg;
  Pass();
  EXPECT_EQ(+fgm(0).current_lat_mode, 4);
  // HDG toggles, so a second event from the held button would show as mode 1 here.
  Pass(15);
  EXPECT_EQ(+fgm(0).current_lat_mode, 4) << "held: no second event";
  EXPECT_EQ(+afcs().inputs.mode_button, kHdg);
  Pass();
  EXPECT_EQ(+afcs().inputs.mode_button, 0) << "released at its 17th pass";
  // A pass with the button at 0 ends the old press. Only then does the next HDG count as a new
  // event and cancel the mode.
  Pass();
  Press(kHdg);
  EXPECT_EQ(+fgm(0).current_lat_mode, 1);
  Press(200);
  EXPECT_EQ(+fgm(0).current_lat_mode, 1) << "an unknown code is no event";
}

}  // namespace
