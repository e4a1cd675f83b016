/*
 * Exercises the EFIS logic by writing inputs into shared data blocks, running one step of the
 * system and reading results back from the same blocks. EfisBed owns the blocks, a seeded
 * generator and the system, and EfisTest adds power and short accessors. Some tests call
 * UpdatePanels, UpdateBugsAndSelectors, UpdateAltitudeAlert or UpdateOverlayFlags directly, so
 * their loops count runs of that step; others go through RunPasses, where the system's own pass
 * dividers apply. State persists within a test, so most blocks of assertions start from the values
 * the previous block left.
 */
#include "avionics/CEFISSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "blocks/AFCSSystemData.h"
#include "blocks/AirSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/StatesSystemData.h"
#include "blocks/TCASSystemData.h"
#include "framework/Random.h"
#include "tests/support/AvionicsTestBed.h"
#include "tests/support/SourcePaths.h"

namespace {

// The blocks and the EFIS with a generator of a fixed seed, optionally over
// a settings file read before construction.
class EfisBed : public AvionicsBlocks {
 public:
  // The settings are loaded in the body before the system is built, because the system takes its
  // options from them at construction. Without a file name, loaded stays false and the system
  // starts from defaults.
  explicit EfisBed(const std::string& settings_file = "") : phase_(SchedulePhase("CEFISSystem")) {
    if (!settings_file.empty()) loaded = states->settings.LoadFile(settings_file);
    system = std::make_unique<CEFISSystem>(&registry, random);
  }
  // The system is destroyed first, while the generator and the base class's blocks it was
  // constructed with still exist.
  ~EfisBed() override { system.reset(); }
  void RunPasses(int n) {
    // The phase is looked up once and passed unchanged on each call; what runs on which pass is
    // decided inside the system.
    for (int i = 0; i < n; ++i) system->Run(phase_);
  }

  bool loaded = false;
  Random15 random{12345};

 private:
  // Declared ahead of the system and set in the initializer list, so it is known before the first
  // pass.
  uint8_t phase_;

 public:
  std::unique_ptr<CEFISSystem> system;
};

class EfisTest : public testing::Test {
 protected:
  EfisTest() {
    // Each test starts with the displays, panels and both essential buses alive, so it only has to
    // switch off the supply whose loss it examines.
    PowerDisplays(true);
    SetEssentialBuses(28.0);
  }
  // The EFIS block comes from the system itself, while the navigation and autopilot blocks are
  // looked up in the registry the system was given.
  EFISSystemData& efis() { return *bed.system->block(); }
  EFISBugsPositionsType& bugs() { return efis().bugs; }
  NavSystemData& nav() { return *GetNavSystemData(&bed.registry); }
  AFCSSystemData& afcs() { return *GetAFCSSystemData(&bed.registry); }
  CEFISSystem& sys() { return *bed.system; }
  void PowerDisplays(bool on) {
    // A breaker is named by its row and a cell in it, and one row can feed several units: in
    // Avionics[2], cell 1 feeds PFD 1, cell 2 the select panel and cell 3 the left control panel.
    // Avionics[7] cell 2 feeds MFD 1.
    for (auto [row, cell] : std::vector<std::pair<const char*, int>>{{"electricsData_->CBs.Avionics[2]", 1},
                                                                     {"electricsData_->CBs.Avionics[7]", 2},
                                                                     {"electricsData_->CBs.Avionics[11]", 2},
                                                                     {"electricsData_->CBs.Avionics[5]", 1},
                                                                     {"electricsData_->CBs.Avionics[6]", 2}})
      bed.SetBreakerPowered(row, cell, on);
    SetPanelPowered(0, on);
    SetPanelPowered(1, on);
    SetSelectPanelPowered(on);
  }
  void SetPanelPowered(int side, bool on) {
    // Side 0 is the left control panel and side 1 the right; both use cell 3 of their row.
    bed.SetBreakerPowered(side == 0 ? "electricsData_->CBs.Avionics[2]" : "electricsData_->CBs.Avionics[5]", 3, on);
  }
  void SetSelectPanelPowered(bool on) { bed.SetBreakerPowered("electricsData_->CBs.Avionics[2]", 2, on); }
  void SetEssentialBuses(double volts) {
    // Both buses move together here. A test that needs them to differ writes one bus directly
    // afterwards.
    bed.electrics->out.LeftEssentialBus.Voltage = volts;
    bed.electrics->out.RightEssentialBus.Voltage = volts;
  }
  void SetIas(int side, double kt) { bed.air_data->ADC[side].outputs.IAS = kt; }
  // n panel runs (every fourth pass).
  void Panels(int n) {
    // Calling the step directly skips the pass divider, so n is an exact number of panel runs and
    // equals 4n passes.
    for (int i = 0; i < n; ++i) sys().UpdatePanels();
  }

  EfisBed bed;
};

TEST(EfisSettings, AreReadFromTheEfisSectionAndRounded) {
  // ASSERT stops the test if the fixture file cannot be read; otherwise the default values would
  // be compared and the failure would point at the wrong cause.
  EfisBed bed(std::string(TestFixturesDir()) + "/avionics/efis/efis.ini");
  ASSERT_TRUE(bed.loaded);
  const EFISSystemData& d = *bed.system->block();
  EXPECT_EQ(d.FUEL_KG_UNITS, 1);
  EXPECT_EQ(d.QNH_HPA_UNITS, 1);
  EXPECT_EQ(d.QNH_SYNC, 0);

  // A bed without a file gives 0 for the same option, which shows that the 1 above came from the
  // file and not from a default.
  EfisBed without;
  EXPECT_EQ(without.system->block()->FUEL_KG_UNITS, 0);
}

TEST_F(EfisTest, ConstructedDefaults) {
  // The unary plus makes a temporary of the value, so EXPECT_EQ, which takes its arguments by
  // reference, does not bind to the block's field. It also promotes byte fields so that they print
  // as numbers.
  EXPECT_EQ(+bugs().debug_IAS_V1_bug, 79);
  EXPECT_EQ(+bugs().ref_bug_R_2_kts, 79);
  EXPECT_EQ(+bugs().dh_L, 200);
  EXPECT_EQ(+bugs().NAVSource_L_bug, 2);
  EXPECT_EQ(+bugs().NAVSource_R_bug, 3);
  // 255 stands for no bug selected; selections count from 0.
  EXPECT_EQ(bugs().speed_bug_selector_L, 255);
  EXPECT_EQ(efis().STBY_.brightness, 192);
  EXPECT_EQ(efis().MFD1_.NAVSource, 7);
  EXPECT_EQ(efis().MFD2_.NAVSource, 8);
  EXPECT_EQ(+efis().MFD2_.range, 40);
  EXPECT_EQ(efis().MFD2_.adcSource, 1);
  EXPECT_EQ(efis().ED_.system_page, 4);
  EXPECT_EQ(+efis().EFCP_controls2.PFD_brightness, 65535);
  EXPECT_EQ(efis().EFCP_controls2.brg1_selector, 2);
  EXPECT_EQ(efis().ESCP_controls.MFD2_page_selector, 1);
  EXPECT_EQ(+efis().STBY_QNH, 1013.0f);
  EXPECT_EQ(+afcs().inputs.selected_altitude, 20000);  // the autopilot's start value, before any pass
}

TEST_F(EfisTest, PassOrderCountsAndPanelActivity) {
  // The timer is compared relative to this reading, so the test does not depend on its start
  // value.
  const uint32_t timer = efis().TimerThreadTimer;
  efis().panelActivityFlag = 1;
  // A brightness knob is a 16-bit value and the display takes its high byte: 0x4000 becomes 0x40.
  efis().EFCP_controls1.PFD_brightness = 0x4000;
  bed.RunPasses(3);
  EXPECT_EQ(efis().PFD1_.brightness, 255);  // the panels run on the fourth pass
  bed.RunPasses(1);
  EXPECT_EQ(efis().PFD1_.brightness, 0x40);
  EXPECT_EQ(efis().panelActivityFlag, 1);
  // These bring the total to 64 passes, within which the activity flag set at the start has to
  // lapse. The timer gains one per pass: 3 + 1 + 60 = 64.
  bed.RunPasses(60);
  EXPECT_EQ(efis().panelActivityFlag, 0);
  EXPECT_EQ(+efis().TimerThreadTimer, timer + 64);
}

TEST_F(EfisTest, HeadingBugWrapsBothWaysOnBothSides) {
  // Headings run from 1 to 360 with no 0: 360 + 1 gives 1, and 1 - 1 gives 360. A turn on either
  // side moves both bugs, the direction is 2 for an increase and 1 for a decrease, and the delta
  // is consumed.
  bugs().HDG_L_bug = 360;
  efis().HDG_L_bug_delta = 1;
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(+bugs().HDG_L_bug, 1);
  EXPECT_EQ(+bugs().HDG_R_bug, 1);
  EXPECT_EQ(efis().headingBugTurnDirection, 2);
  EXPECT_EQ(efis().HDG_L_bug_delta, 0);

  efis().HDG_R_bug_delta = -1;
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(+bugs().HDG_L_bug, 360);
  EXPECT_EQ(+bugs().HDG_R_bug, 360);
  EXPECT_EQ(efis().headingBugTurnDirection, 1);

  // A large delta wraps as well: 360 + 100 = 460, which becomes 100.
  efis().HDG_R_bug_delta = 100;
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(+bugs().HDG_L_bug, 100);
}

TEST_F(EfisTest, SelectedAltitudeIsLimitedAndGoesToTheAutopilot) {
  // The bug counts hundreds of feet, the autopilot input feet. 200 + 100 = 300 is cut to 270, sent
  // as 27000.
  bugs().sel_altitude = 200;
  efis().sel_altitude_bug_delta = 100;
  efis().sel_pitch_bug_delta = 3;
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(+bugs().sel_altitude, 270);
  EXPECT_EQ(+afcs().inputs.selected_altitude, 27000);
  // The second update must add nothing because the first consumed the delta: 270 - 128 = 142,
  // where applying it twice would give 14. The pitch wheel differs: its deltas add up in the
  // autopilot's input, 3 - 1 = 2, as nothing here consumes them.
  efis().sel_altitude_bug_delta = -128;
  efis().sel_pitch_bug_delta = -1;
  sys().UpdateBugsAndSelectors();
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(+bugs().sel_altitude, 142);
  EXPECT_EQ(+afcs().inputs.pitch_wheel_delta, 2);  // the AFCS consumes its own sum
  // 5 - 6 would be negative and is held at 0.
  bugs().sel_altitude = 5;
  efis().sel_altitude_bug_delta = -6;
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(+bugs().sel_altitude, 0);
  EXPECT_EQ(+afcs().inputs.selected_altitude, 0);
}

TEST_F(EfisTest, MinimumsInBothModesAreCopiedToTheOtherSide) {
  // The switch toggles the mode of its own side only, and the press is consumed. The minimums
  // values, in contrast, are mirrored to the other side.
  efis().mda_dh_L_switch_pressed = 1;
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(efis().minimumsMode_L, 1);  // MDA
  EXPECT_EQ(efis().mda_dh_L_switch_pressed, 0);
  // In MDA mode a click is 10 ft, so 3 clicks give 30. In DH mode a click is 1 ft, so -5 below
  // takes 200 to 195. Each mode leaves the other mode's value alone.
  efis().dh_mda_L_delta = 3;
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(+bugs().mda_L, 30);
  EXPECT_EQ(+bugs().mda_R, 30);
  EXPECT_EQ(+bugs().dh_L, 200);

  efis().dh_mda_R_delta = -5;  // the right side is in DH mode
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(+bugs().dh_R, 195);
  EXPECT_EQ(+bugs().dh_L, 195);
  EXPECT_EQ(+bugs().mda_R, 30);

  // The left side is still in MDA mode: 30 - 10 * 10 = -70, held at 0 on both sides.
  efis().dh_mda_L_delta = -10;
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(+bugs().mda_L, 0);
  EXPECT_EQ(+bugs().mda_R, 0);

  efis().mda_dh_L_switch_pressed = 1;
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(efis().minimumsMode_L, 0);
}

TEST_F(EfisTest, CourseGoesToThePfdSourceOrBehindAnFmsSourceToTheMfdSource) {
  NavSourceType* slots = nav().NavSources;
  // Type 0x80 makes slots 7 and 8 FMS sources. This has to be set before the first update, since
  // it decides where a course is sent.
  slots[7].navsource_type = slots[8].navsource_type = 0x80;
  sys().UpdateBugsAndSelectors();  // both sides send their first course, 360
  EXPECT_EQ(+slots[1].selected_course, 360.0);
  EXPECT_EQ(+slots[3].selected_course, 360.0);
  struct Row {
    uint8_t pfd_source, mfd_source;
    int slot_expected;  // -1: sent nowhere
  } rows[] = {{1, 7, 1}, {3, 7, 3}, {7, 3, 3}, {7, 8, -1}, {12, 1, -1}, {7, 200, -1}};
  int32_t course = 10;
  for (const Row& r : rows) {
    // Zeroing the slots makes a stray write visible. The right side stays quiet in this loop
    // because its course was already sent and does not change.
    for (int s = 0; s < 10; ++s) slots[s].selected_course = 0.0;
    efis().PFD1_.NAVSource = r.pfd_source;
    efis().MFD1_.NAVSource = r.mfd_source;
    // The course differs in each row, 11 to 16, because an unchanged course would not be sent and
    // the row would prove nothing.
    bugs().CRS_L_bug = ++course;
    sys().UpdateBugsAndSelectors();
    for (int s = 0; s < 10; ++s)
      EXPECT_EQ(+slots[s].selected_course, s == r.slot_expected ? course : 0.0)
          << int{r.pfd_source} << "/" << int{r.mfd_source} << " slot " << s;
  }
  // A course sent is not sent again until it changes.
  efis().PFD1_.NAVSource = 1;
  efis().CRS_L_bug_delta = 1;
  sys().UpdateBugsAndSelectors();
  ASSERT_EQ(+slots[1].selected_course, course + 1.0);
  // A marker value no course can produce here: if it survives the next update, nothing was sent.
  slots[1].selected_course = 99.0;
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(+slots[1].selected_course, 99.0);

  // The right side uses its own displays.
  efis().PFD2_.NAVSource = 3;
  efis().CRS_R_bug_delta = -2;
  // The change is applied to this value: 1 - 2 = -1, which wraps to 359.
  bugs().CRS_R_bug = 1;
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(+bugs().CRS_R_bug, 359);
  EXPECT_EQ(+slots[3].selected_course, 359.0);
}

TEST_F(EfisTest, SpeedKnobTurnedWithoutSelectionGoesToTheNextSelectedBug) {
  // Speed bug selection needs the engine display powered; the last part of the test checks the
  // opposite.
  efis().ED_.powered = 1;
  efis().speed_bugs_L_delta = 21;
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(efis().speed_bugs_L_delta, 21);  // waits
  // The press selects the first bug and starts the timer at 600, which already counts down in the
  // same pass, hence 599. The waiting 21 clicks then go to that bug: 79 + 21 = 100.
  efis().bug_selector_knob_L_pressed = 1;
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(bugs().speed_bug_selector_L, 0);
  EXPECT_EQ(+bugs().speedBugSelectTimer_L, 599);
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(+bugs().debug_IAS_V1_bug, 100);
  EXPECT_EQ(efis().speed_bugs_L_delta, 0);

  // The knob byte is let go 16 passes after it was set; a reference bug is
  // never below 79; the selection ends 600 passes after the last activity.
  for (int i = 0; i < 13; ++i) sys().UpdateBugsAndSelectors();
  EXPECT_EQ(efis().bug_selector_knob_L_pressed, 1);
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(efis().bug_selector_knob_L_pressed, 0);
  for (int press = 0; press < 3; ++press) {
    efis().bug_selector_knob_L_pressed = 1;
    sys().UpdateBugsAndSelectors();
    // The update with the byte at 0 lets the system see the release. Without it the next press
    // would not count as a new one, and the three presses would not step from bug 0 to bug 3.
    efis().bug_selector_knob_L_pressed = 0;
    sys().UpdateBugsAndSelectors();
  }
  EXPECT_EQ(bugs().speed_bug_selector_L, 3);
  // 79 - 5 = 74 lies under the floor, so the bug stays at 79. This turn is also the last activity:
  // its own pass, the 598 below and one more make 600.
  efis().speed_bugs_L_delta = -5;
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(+bugs().ref_bug_L_1_kts, 79);
  for (int i = 0; i < 598; ++i) sys().UpdateBugsAndSelectors();
  EXPECT_EQ(bugs().speed_bug_selector_L, 3);
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(bugs().speed_bug_selector_L, 255);

  // With the engine display unpowered there is no selection.
  efis().bug_selector_knob_R_pressed = 1;
  efis().ED_.powered = 0;
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(bugs().speed_bug_selector_R, 255);
}

TEST_F(EfisTest, VSpeedBugsAfterTakeOffAndTheirResetOnTheGround) {
  efis().ED_.powered = 1;
  bugs().debug_IAS_V1_bug = 100;
  bugs().debug_IAS_VR_bug = 105;
  bugs().debug_IAS_V2_bug = 110;
  // Starts on one of the V-speed bugs, so that the later jump to 3 is visible as a change.
  bugs().speed_bug_selector_L = 1;
  // Packs the three flags into one string: "-R2" means V1 is gone while VR and V2 are still shown.
  auto shown = [&] {
    return std::string() + (bugs().V1BugShown ? '1' : '-') + (bugs().VRBugShown ? 'R' : '-') +
           (bugs().V2BugShown ? '2' : '-');
  };
  bed.SetOnGround(true);
  SetIas(0, 50);
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(shown(), "1R2");
  // 102 kt is past V1 at 100 but short of VR at 105, so only the first bug goes.
  SetIas(0, 102);
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(shown(), "-R2");
  bed.SetOnGround(false);
  // 151 is just above V2 + 40 = 150.
  SetIas(0, 151);
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(shown(), "---");
  EXPECT_EQ(bugs().speed_bug_selector_L, 3);  // past V2 + 40 the reference bug

  // Slower again in the air: the passed bugs stay away.
  SetIas(0, 90);
  nav().RadioAltimeters[0].altitude = 500.0;
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(shown(), "---");
  nav().RadioAltimeters[0].altitude = 0.0;
  bed.SetOnGround(true);
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(shown(), "---");
  // Being on the ground is not enough to bring the bugs back: at 90 kt they stay hidden, at 60 kt
  // they return.
  SetIas(0, 60);
  sys().UpdateBugsAndSelectors();
  EXPECT_EQ(shown(), "1R2");
}

TEST_F(EfisTest, AltitudeAlertAfterTheSelectionStandsStillWithToneOnEachEntry) {
  // 4500 ft against a selected 5000 ft is 500 ft away, inside the alert band, yet the alert waits
  // until the selection has stood still for 32 runs; the 33rd raises it.
  bed.air_data->ADC[0].outputs.altitude = 4500.0;
  bugs().sel_altitude = 50;
  for (int run = 0; run < 32; ++run) sys().UpdateAltitudeAlert();
  EXPECT_EQ(efis().altitudeAlertStatus, 0);
  sys().UpdateAltitudeAlert();
  EXPECT_EQ(efis().altitudeAlertStatus, 1);
  EXPECT_EQ(efis().altitudeAlertTone, 1);
  // The tone is raised once on entry. Clearing it and running again shows that staying in the band
  // does not raise it a second time.
  efis().altitudeAlertTone = 0;  // the sound system took it
  sys().UpdateAltitudeAlert();
  EXPECT_EQ(efis().altitudeAlertTone, 0);

  bed.air_data->ADC[0].outputs.altitude = 4900.0;  // inside 200 ft
  sys().UpdateAltitudeAlert();
  EXPECT_EQ(efis().altitudeAlertStatus, 0);
  // Leaving the inner 200 ft, to 900 ft off, alerts at once with a new tone, because the selection
  // has not moved and no new wait applies.
  bed.air_data->ADC[0].outputs.altitude = 4100.0;
  sys().UpdateAltitudeAlert();
  EXPECT_EQ(efis().altitudeAlertTone, 1);

  efis().altitudeAlertTone = 0;
  // The new selection, 4900 ft, is 800 ft away, but changing it restarts the wait, so the alert
  // drops without a tone.
  bugs().sel_altitude = 49;
  sys().UpdateAltitudeAlert();
  EXPECT_EQ(efis().altitudeAlertStatus, 0);
  EXPECT_EQ(efis().altitudeAlertTone, 0);
}

TEST_F(EfisTest, TerrainPictureIsTakenOnlyWhenTheOverlayIsFree) {
  EGPWS_MFD_OverlayType& picture = bed.egpws->EGPWS_MFD_Overlays[0];
  std::memset(picture.terrainPicture, 32, sizeof picture.terrainPicture);
  // One cell far from the first gets its own value, so the check below covers more than the start
  // of the picture.
  picture.terrainPicture[74][103] = 128;
  picture.pictureReady = 1;
  bed.egpws->EGPWS_MFD_Overlays[1].pictureReady = 1;
  efis().MFD1_.wxrDisplay = 1;
  efis().MFD2_.wxrDisplay = 2;  // weather: the radar owns that overlay
  // The ready flag means the last picture has not been fetched yet. The new one must then stay
  // pending in its source, with its own flag still set, until the overlay is free.
  efis().MFD1Overlay.MFD_overlay_sections_rdy = 1;
  sys().UpdateOverlayFlags();
  EXPECT_EQ(picture.pictureReady, 1);
  EXPECT_EQ(efis().MFD1Overlay.MFD_overlay_sections[0][0], 0);

  efis().MFD1Overlay.MFD_overlay_sections_rdy = 0;
  sys().UpdateOverlayFlags();
  EXPECT_EQ(picture.pictureReady, 0);
  EXPECT_EQ(efis().MFD1Overlay.MFD_overlay_sections_rdy, 1);
  EXPECT_EQ(efis().MFD1Overlay.MFD_overlay_sections[0][0], 32);
  EXPECT_EQ(efis().MFD1Overlay.MFD_overlay_sections[74][103], 128);
  EXPECT_EQ(bed.egpws->EGPWS_MFD_Overlays[1].pictureReady, 1);
  EXPECT_EQ(efis().MFD2Overlay.MFD_overlay_sections_rdy, 0);
}

TEST_F(EfisTest, PoweredDisplayIsBlankAtMinimumBrightnessAndHalvedWhenReduced) {
  // 4095 has the high byte 15 and leaves the display blank; 4096 gives 16, the first value that
  // shows a picture.
  efis().EFCP_controls1.PFD_brightness = 4095;
  Panels(2);
  EXPECT_EQ(efis().PFD1_.brightness, 15);
  EXPECT_EQ(efis().PFD1_.blank, 1);
  efis().EFCP_controls1.PFD_brightness = 4096;
  Panels(2);
  EXPECT_EQ(efis().PFD1_.blank, 0);

  // The reduction halves the high byte: 0x90 becomes 0x48, and 255 becomes 127 by integer
  // division.
  bed.air->logic.toEFISreducebrightness = 1;
  efis().EFCP_controls1.MFD_brightness = 0x9000;
  efis().ESCP_controls.ED_Brightness = 0xFFFF;
  Panels(1);
  EXPECT_EQ(efis().MFD1_.brightness, 0x48);
  EXPECT_EQ(efis().ED_.brightness, 127);

  bed.SetBreakerPowered("electricsData_->CBs.Avionics[2]", 1, false);
  Panels(1);
  EXPECT_EQ(efis().PFD1_.blank, 1);
  EXPECT_EQ(bed.BreakerLoad("electricsData_->CBs.Avionics[2]", 1), 63);
}

TEST_F(EfisTest, DisplayDarkBeyondTheThresholdRunsTheSelfTest) {
  Panels(1);
  ASSERT_EQ(efis().PFD1_.formatFlags, 1);
  // 160 dark runs are still a short interruption and the normal picture, 1, returns at once; 161
  // start the self test, 2.
  for (int dark_runs : {160, 161}) {
    bed.SetBreakerPowered("electricsData_->CBs.Avionics[2]", 1, false);
    Panels(dark_runs);
    EXPECT_EQ(efis().PFD1_.formatFlags, 0);
    bed.SetBreakerPowered("electricsData_->CBs.Avionics[2]", 1, true);
    Panels(1);
    EXPECT_EQ(efis().PFD1_.formatFlags, dark_runs == 160 ? 1 : 2) << dark_runs;
    // Ends a self test that was started, so it cannot run on into the next round.
    efis().PFD1_.selfTestCountdown = 0;
  }
}

TEST_F(EfisTest, SelfTestShowsItsPhasesInOrder) {
  // More than 160 dark runs are needed to start the self test on MFD 1 when power returns.
  bed.SetBreakerPowered("electricsData_->CBs.Avionics[7]", 2, false);
  Panels(161);
  bed.SetBreakerPowered("electricsData_->CBs.Avionics[7]", 2, true);
  std::vector<int> phases;
  int runs = 0;
  // Phase 1 occurs twice, second in the list and at its end, so seeing it does not end the loop;
  // the countdown must also have reached 0. The limit of 10000 keeps a test that never finishes
  // from hanging.
  while (runs < 10000 && (phases.empty() || phases.back() != 1 || efis().MFD1_.selfTestCountdown != 0)) {
    Panels(1);
    ++runs;
    // Only changes are recorded, so the list holds the order of the phases and not their lengths.
    if (phases.empty() || phases.back() != efis().MFD1_.formatFlags) phases.push_back(efis().MFD1_.formatFlags);
  }
  EXPECT_EQ(phases, (std::vector<int>{2, 1, 12, 8, 0, 12, 0, 12, 0, 12, 0, 12, 4, 1}));
  // Two steps a run with probability 7/16: about 1243 runs on average.
  EXPECT_GT(runs, 1000);
  EXPECT_LT(runs, 1500);
}

TEST_F(EfisTest, WxTerrAndFormatShortAndLongPresses) {
  EFCPControlsType& panel = efis().EFCP_controls1;
  EFIS_MFD_DataType& mfd = efis().MFD1_;
  auto hold = [&](uint8_t& button, int runs) {
    // Short presses act on release, hence the extra run with the button at 0. Up to 47 runs count
    // as short, 48 as long.
    button = 255;
    Panels(runs);
    button = 0;
    Panels(1);
  };
  hold(panel.button_WXTERR_pressed, 47);
  EXPECT_EQ(mfd.wxrDisplay, 1);  // weather to terrain
  hold(panel.button_WXTERR_pressed, 47);
  EXPECT_EQ(mfd.wxrDisplay, 2);
  hold(panel.button_WXTERR_pressed, 48);
  EXPECT_EQ(mfd.wxrDisplay, 0);
  hold(panel.button_WXTERR_pressed, 3);
  EXPECT_EQ(mfd.wxrDisplay, 1);  // from off to terrain
  // Here the button is never let go by the test: the system applies the long press, terrain to
  // off, and clears the byte itself.
  panel.button_WXTERR_pressed = 255;
  Panels(57);
  EXPECT_EQ(panel.button_WXTERR_pressed, 0);  // released by the system
  EXPECT_EQ(mfd.wxrDisplay, 0);

  hold(panel.button_FORMAT_pressed, 10);
  EXPECT_EQ(mfd.planMode, 1);
  // Range and data mode are changed while in plan mode, to show that leaving it sets them back to
  // 40 and 0.
  mfd.range = 160;
  mfd.dataMode = 2;
  hold(panel.button_FORMAT_pressed, 10);
  EXPECT_EQ(mfd.planMode, 0);
  EXPECT_EQ(+mfd.range, 40);
  EXPECT_EQ(mfd.dataMode, 0);
  hold(panel.button_FORMAT_pressed, 48);
  EXPECT_EQ(mfd.NAVSource, 1);
  hold(panel.button_FORMAT_pressed, 48);
  EXPECT_EQ(mfd.NAVSource, 7);

  // Both buttons are handled in one run, each acting on its own display setting.
  panel.button_DATA_pressed = 1;
  panel.button_TCAS_pressed = 1;
  Panels(1);
  EXPECT_EQ(mfd.dataMode, 1);
  EXPECT_EQ(mfd.tcasDisplay, 0);
  EXPECT_EQ(panel.button_DATA_pressed, 0);
}

TEST_F(EfisTest, BearingSourcesByPanelSideAndPosition) {
  struct Row {
    int side;
    uint8_t brg1, brg2, source1, source2;
  } rows[] = {{0, 4, 4, 9, 9}, {1, 4, 4, 0, 0}, {0, 3, 3, 7, 8}, {1, 1, 2, 1, 4}, {0, 0, 1, 0, 3}, {1, 2, 3, 2, 8}};
  for (const Row& r : rows) {
    EFCPControlsType& panel = r.side == 0 ? efis().EFCP_controls1 : efis().EFCP_controls2;
    panel.brg1_selector = r.brg1;
    panel.brg2_selector = r.brg2;
    Panels(1);
    const EFIS_PFD_DataType& pfd = r.side == 0 ? efis().PFD1_ : efis().PFD2_;
    const EFIS_MFD_DataType& mfd = r.side == 0 ? efis().MFD1_ : efis().MFD2_;
    EXPECT_EQ(pfd.brg1Source, r.source1) << r.side << " " << int{r.brg1};
    EXPECT_EQ(pfd.brg2Source, r.source2) << r.side << " " << int{r.brg2};
    EXPECT_EQ(mfd.brg1Source, r.source1);
    EXPECT_EQ(mfd.brg2Source, r.source2);
  }
  // A position outside the selector changes nothing.
  efis().EFCP_controls1.brg1_selector = 9;
  Panels(1);
  EXPECT_EQ(efis().PFD1_.brg1Source, 0);
}

TEST_F(EfisTest, UnpoweredControlPanelFreezesItsSideButBrightnessAndSourceFollow) {
  // One run with power on settles the right side's values, which the checks below then expect to
  // stay.
  Panels(1);
  SetPanelPowered(1, false);
  EFCPControlsType& panel = efis().EFCP_controls2;
  panel.brg1_selector = 0;
  panel.range_selector = 5;
  panel.button_DATA_pressed = 1;
  panel.PFD_brightness = 0x2000;
  // Source and brightness do not depend on the control panel's power: bug position 4 arrives as
  // source 8, and 0x2000 as 0x20.
  bugs().NAVSource_R_bug = 4;
  bed.egpws->EGPWS_terrain_alert = 1;
  Panels(1);
  EXPECT_EQ(efis().PFD2_.brg1Source, 2);
  EXPECT_EQ(+efis().MFD2_.range, 40);
  EXPECT_EQ(efis().MFD2_.wxrDisplay, 2);
  EXPECT_EQ(efis().MFD2_.dataMode, 0);
  EXPECT_EQ(efis().PFD2_.brightness, 0x20);
  EXPECT_EQ(efis().PFD2_.NAVSource, 8);

  // The powered side: a new range, then the terrain alert's.
  efis().EFCP_controls1.range_selector = 5;
  Panels(1);
  EXPECT_EQ(+efis().MFD1_.range, 40);
  EXPECT_EQ(efis().MFD1_.wxrDisplay, 1);
  bed.egpws->EGPWS_terrain_alert = 0;
  efis().EFCP_controls1.range_selector = 4;
  Panels(1);
  EXPECT_EQ(+efis().MFD1_.range, 160);
}

TEST_F(EfisTest, SelectPanelPagesSourcesAndSystemsButtons) {
  Panels(1);  // the first powered run applies both page selectors
  EXPECT_EQ(efis().MFD1_.system_page, 6);
  EXPECT_EQ(efis().MFD2_.system_page, 0);

  ESCPControlsType& escp = efis().ESCP_controls;
  // Position 2 puts both sides on air data computer 1, and position 1 of the other selector puts
  // both on attitude source 0.
  escp.EFIS_adc_source_selector = 2;
  escp.EFIS_atthdg_source_selector = 1;
  escp.FUELSYS_button_pressed = 1;
  Panels(2);
  EXPECT_EQ(efis().PFD1_.adcSource, 1);
  EXPECT_EQ(efis().PFD2_.adcSource, 1);
  // Each side's navigation display follows its PFD's reversion.
  EXPECT_EQ(efis().MFD1_.adcSource, 1);
  EXPECT_EQ(efis().MFD2_.adcSource, 1);
  EXPECT_EQ(efis().PFD2_.ahrsSource, 0);
  EXPECT_EQ(efis().MFD2_.ahrsSource, 0);
  EXPECT_EQ(efis().MFD2_.system_page, 2);  // MFD 2 is at systems
  // With the two runs above this is the 64th since the press.
  Panels(62);
  EXPECT_EQ(escp.FUELSYS_button_pressed, 0);  // let go after 64 runs

  // ALLSYS steps the systems page of the MFD at systems.
  escp.ALLSYS_button_pressed = 1;
  Panels(1);
  EXPECT_EQ(efis().MFD2_.system_page, 3);
  Panels(1);
  EXPECT_EQ(efis().MFD2_.system_page, 3);  // one step per press

  // Unpowered: MFD 2's selector, the sources and the buttons freeze; MFD 1's
  // selector and ALLSYS still work.
  SetSelectPanelPowered(false);
  // A run with the button released is needed so that the next press is seen as new; it then steps
  // from 3 round to 0.
  escp.ALLSYS_button_pressed = 0;
  Panels(1);
  escp.MFD1_page_selector = 0;
  escp.EFIS_adc_source_selector = 0;
  escp.ALLSYS_button_pressed = 1;
  Panels(1);
  EXPECT_EQ(efis().MFD2_.system_page, 0);  // ALLSYS from 3
  EXPECT_EQ(efis().MFD1_.system_page, 4);
  EXPECT_EQ(efis().PFD1_.adcSource, 1);
  escp.MFD2_page_selector = 3;
  Panels(1);
  EXPECT_EQ(efis().MFD2_.system_page, 0);
  // The selector moved without power is not lost: the first powered run applies position 3, page
  // 5.
  SetSelectPanelPowered(true);
  Panels(1);
  EXPECT_EQ(efis().MFD2_.system_page, 5);
}

TEST_F(EfisTest, BothEssentialBusesLowFreezeTheSelectPanel) {
  Panels(1);
  SetEssentialBuses(20.0);
  efis().ESCP_controls.MFD1_page_selector = 3;
  // Page 2 is a marker: a working select panel sets the engine display back to page 4, a frozen
  // one leaves it.
  efis().ED_.system_page = 2;
  Panels(1);
  EXPECT_EQ(efis().MFD1_.system_page, 6);
  EXPECT_EQ(efis().ED_.system_page, 2);
  // One bus above 20 V is enough; the left one is still at 20.0.
  bed.electrics->out.RightEssentialBus.Voltage = 20.5;
  Panels(1);
  EXPECT_EQ(efis().MFD1_.system_page, 5);
  EXPECT_EQ(efis().ED_.system_page, 4);
}

TEST_F(EfisTest, EngineDisplayReversionWaitsForAdc1Speed) {
  Panels(1);
  ASSERT_EQ(efis().MFD1_.system_page, 6);
  bed.SetBreakerPowered("electricsData_->CBs.Avionics[11]", 2, false);
  bed.SetBreakerPowered("electricsData_->CBs.Avionics[5]", 2, false);
  SetEssentialBuses(0.0);  // the reversion runs whatever the buses
  SetIas(0, 50);
  // 40 runs at 50 kt show that it is the speed that is missing, not time. At 76 kt the next run
  // gives MFD 1 page 4, the page the engine display had.
  Panels(40);
  EXPECT_EQ(efis().MFD1_.system_page, 6);
  SetIas(0, 76);
  Panels(1);
  EXPECT_EQ(efis().MFD1_.system_page, 4);
}

TEST_F(EfisTest, StandbyBrightnessStepsEveryThirtySecondPass) {
  efis().STBY_brightness_button = 1;
  bed.RunPasses(32);
  EXPECT_EQ(efis().STBY_.brightness, 200);
  // One step is 8, so 222 reaches exactly 230, the upper limit, and the following 32 passes add
  // nothing.
  efis().STBY_.brightness = 222;
  bed.RunPasses(32);
  EXPECT_EQ(efis().STBY_.brightness, 230);
  bed.RunPasses(32);
  EXPECT_EQ(efis().STBY_.brightness, 230);
  efis().STBY_brightness_button = 2;
  efis().STBY_.brightness = 48;
  // 64 passes allow two steps down, 48 to 40 and then 32, but the lower limit holds it at 40.
  bed.RunPasses(64);
  EXPECT_EQ(efis().STBY_.brightness, 40);
}

}  // namespace
