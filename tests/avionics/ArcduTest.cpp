/*
 * Tests the radio control units driven by CEFISSystem: first the frequency and code steppers as
 * plain functions, then two whole units inside a test bed. The fixture writes keys and knobs into
 * a unit's cntrl_ fields and runs passes; the tests then read back the unit and the NAV, audio,
 * TCAS and FMC blocks behind it. Holds, timeouts and key releases are measured in passes, so a
 * pass added to a helper shifts the limits checked here. A short press of a line key counts at its
 * release, a front key at its press.
 */
#include <gtest/gtest.h>

#include "avionics/CAudioSystem.h"
#include "avionics/CEFISSystem.h"
#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/TCASSystemData.h"
#include "tests/support/AvionicsTestBed.h"

namespace {

// outer and inner are signed clicks of the two knobs. Frequencies are integers without the decimal
// point: 11795 is 117.95 MHz for NAV, 12995 is 1299.5 kHz for ADF, and COM leaves off the leading
// 1, so 18000 is 118.000 MHz.
struct EditorCase {
  uint16_t value;
  int outer;
  int inner;
  uint16_t expected;
};

// Outer clicks move the megahertz, inner clicks the last two digits in steps of 5, and neither
// carries into the other: 11795 plus one inner click is 11700, not 11800. In the last row 655 is
// outside 108 to 117 and becomes 108 while the 35 is kept, giving 10835.
TEST(ArcduEditors, NavFrequencyWrapsBothPartsAtBothEnds) {
  for (const EditorCase& c : {EditorCase{11795, 0, 1, 11700},
                              {10800, -1, 0, 11700},
                              {10800, 0, -1, 10895},
                              {11750, 1, 0, 10850},
                              {11410, 2, 3, 11625},
                              {65535, 0, 0, 10835}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CEFISSystem::StepNavFrequency(c.value, c.outer, c.inner), c.expected);
  }
}

// An outer click moves 1000 and runs round between 2000 and 12000. An inner click moves 5, or 10
// when whole is set. Whole also drops a half kilohertz without any click, so 3185 becomes 3180,
// and one click up from 3185 gives 3190.
TEST(ArcduEditors, AdfFrequencyWrapsWithoutCarryInHalfAndWholeKilohertz) {
  struct AdfCase {
    EditorCase c;
    bool whole;
  };
  for (const AdfCase& a : {AdfCase{{12995, 0, 1, 12000}, false},
                           {{2000, 0, -1, 2995}, false},
                           {{2000, -1, 0, 12000}, false},
                           {{12000, 1, 0, 2000}, false},
                           {{3185, 0, 1, 3190}, true},
                           {{3000, 0, -1, 3995}, true},
                           {{3990, 0, 1, 3000}, true},
                           {{3185, 0, 0, 3180}, true}}) {
    SCOPED_TRACE(a.c.value);
    EXPECT_EQ(CEFISSystem::StepAdfFrequency(a.c.value, a.c.outer, a.c.inner, a.whole), a.c.expected);
  }
}

// Each hex digit holds one octal digit, and each knob owns a pair of them. The rows with 20 clicks
// move by only six: in 0x2455 the upper pair is octal 24, or 20; less 6 that is 14, octal 16,
// hence 0x1655.
TEST(ArcduEditors, CodeDigitsCarryWithinTheirPairOnly) {
  for (const EditorCase& c : {EditorCase{0x0277, 0, 1, 0x0200},
                              {0x7777, 1, 0, 0x0077},
                              {0x0000, 0, -1, 0x0077},
                              {0x0000, -1, 0, 0x7700},
                              {0x0000, 0, 20, 0x0006},
                              {0x2455, -20, 0, 0x1655}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CEFISSystem::StepCodeDigit(c.value, c.outer, c.inner), c.expected);
  }
}

// Megahertz run from 18 to 36 and an inner click is 25 kHz, so 18000 with one outer and two inner
// clicks is 19050. From 65535 the megahertz fall back to 18, but 535 is kept although it is no
// multiple of 25.
TEST(ArcduEditors, ComFrequencyWrapsMegahertzAndKilohertzApart) {
  for (const EditorCase& c : {EditorCase{36975, 0, 1, 36000},
                              {18000, -1, 0, 36000},
                              {18000, 0, -1, 18975},
                              {36000, 1, 0, 18000},
                              {18000, 1, 2, 19050},
                              {65535, 0, 0, 18535}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CAudioSystem::StepComFrequency(c.value, c.outer, c.inner), c.expected);
  }
}

class ArcduTest : public testing::Test {
 protected:
  ArcduTest() {
    Power(0, true);
    Power(1, true);
    unit(0).cntrl_mode = unit(1).cntrl_mode = 3;  // mode 2: both sides' radios
    Run(1);
  }
  ARCDU_type& unit(int side) { return bed.efis->ARCDUs[side]; }
  NavSystemData& nav() { return *GetNavSystemData(&bed.registry); }
  AudioSystemData& audio() { return *GetAudioSystemData(&bed.registry); }
  TCASSystemData& tcas() { return *GetTCASSystemData(&bed.registry); }
  FMCSystemData& fmc() { return *GetFMCSystemData(&bed.registry); }
  // The two units hang on different breakers, so one can go dark while the other keeps running.
  void Power(int side, bool on) {
    bed.SetBreakerPowered(side == 0 ? "electricsData_->CBs.LeftDC[2]" : "electricsData_->CBs.Avionics[10]",
                          side == 0 ? 7 : 4, on);
  }
  void Run(int passes) { bed.RunPasses(passes); }
  // A short press of a line key: held one pass, then released.
  void Tap(int side, uint8_t key) {
    unit(side).cntrl_sidekey_input = key;
    Run(1);
    // The release needs its own pass, because that is where the unit selects or swaps the line.
    unit(side).cntrl_sidekey_input = 0;
    Run(1);
  }
  // The unit acts in the first pass that sees the code. The pass with 0 ends the press, so the
  // same key can count again in the next call.
  void Front(int side, uint8_t code) {
    unit(side).cntrl_key_pressed = code;
    Run(1);
    unit(side).cntrl_key_pressed = 0;
    Run(1);
  }
  // The fields are not set back to 0 here: the unit uses up the clicks in the pass, so later
  // passes do not turn any further.
  void Turn(int side, int8_t outer, int8_t inner) {
    unit(side).cntrl_tune_large = outer;
    unit(side).cntrl_tune_small = inner;
    Run(1);
  }
  // Sets the page directly instead of going through the keys. The pass then runs that page's own
  // rules, which may send the unit elsewhere, as page 4 does while the standby head has COM 1.
  void GoToPage(int side, uint8_t page) {
    unit(side).page = page;
    Run(1);
  }

  // gtest builds a new fixture for each test, so no frequency, page or hold counter carries over
  // from one test to the next.
  AvionicsTestBed<CEFISSystem> bed{"CEFISSystem"};
};

TEST_F(ArcduTest, ResetDefaults) {
  const ARCDU_type& u = unit(1);
  EXPECT_EQ(u.sideIndex, 1);
  EXPECT_EQ(+u.stby_atc_code, 0x2455);
  EXPECT_EQ(+u.stby_freq_nav[1], 10800);
  EXPECT_EQ(+u.stby_freq_adf[0], 3180);
  EXPECT_EQ(+u.stby_freq_com[2], 18000);
  EXPECT_EQ(+u.presetADF[7], 3200);
  EXPECT_EQ(u.arcdu_MIC_selector_cntr, 1);
}

TEST_F(ArcduTest, ModeKnobPowerAndItsLimits) {
  // The mode is one below the knob position, except that 0 gives 3, and 9 is treated like 3. The
  // pair {1, 0} must stay last, because the checks after the loop expect the unit to be off.
  for (auto [knob, mode] : {std::pair<uint8_t, uint8_t>{0, 3}, {2, 1}, {3, 2}, {9, 2}, {1, 0}}) {
    unit(0).cntrl_mode = knob;
    Run(1);
    EXPECT_EQ(unit(0).mode, mode) << int{knob};
  }
  // Off: no page, no power.
  EXPECT_EQ(unit(0).page, 0);
  EXPECT_EQ(unit(0).powered, 0);
  unit(0).cntrl_mode = 3;
  Run(1);
  EXPECT_EQ(unit(0).page, 1);
  Power(0, false);
  unit(0).cntrl_key_pressed = 1;
  unit(0).cntrl_tune_large = 3;
  Run(1);
  EXPECT_EQ(unit(0).mode, 0);
  EXPECT_EQ(unit(0).page, 0);
  EXPECT_EQ(unit(0).cntrl_key_pressed, 0);  // keys and knobs of a dark unit are dropped
  EXPECT_EQ(unit(0).cntrl_tune_large, 0);
  Power(0, true);
  Run(1);
  EXPECT_EQ(unit(0).page, 1);
  Power(0, false);
  Run(1);
  EXPECT_EQ(bed.BreakerLoad("electricsData_->CBs.LeftDC[2]", 7), 0);
}

TEST_F(ArcduTest, MainPageSwapsLinesExceptANavInDmeHold) {
  unit(0).stby_freq_com[0] = 19500;
  Tap(0, 1);
  EXPECT_EQ(unit(0).selectedLine, 1);
  Turn(0, 1, 2);
  EXPECT_EQ(+unit(0).stby_freq_com[0], 20550);
  Tap(0, 1);
  EXPECT_EQ(unit(0).selectedLine, 0);
  EXPECT_EQ(+audio().VHFReceiver[0].freq, 20550);
  EXPECT_EQ(+unit(0).stby_freq_com[0], 18000);

  // DME hold: no swap, the knobs tune the active NAV frequency.
  const uint16_t active = nav().NavSources[NavSystem_NAVSOURCE_NAV1].freq;
  Tap(0, 2);
  Front(0, 3);
  EXPECT_EQ(nav().NavSources[NavSystem_NAVSOURCE_NAV1].dme_hold, 1);
  Turn(0, 0, 1);
  // The expected value comes from the stepper itself, so the test does not depend on the active
  // frequency the system starts with.
  EXPECT_EQ(+nav().NavSources[NavSystem_NAVSOURCE_NAV1].freq, CEFISSystem::StepNavFrequency(active, 0, 1));
  Tap(0, 2);
  EXPECT_EQ(+nav().NavSources[NavSystem_NAVSOURCE_NAV1].freq, CEFISSystem::StepNavFrequency(active, 0, 1));
  EXPECT_EQ(+unit(0).stby_freq_nav[0], 10800);
}

TEST_F(ArcduTest, TransponderLineHeldVersusReleasedEarly) {
  atcTransponderType& t = nav().atcTransponders[0];
  t.mode = 0;
  t.mode_request = 2;
  t.activeCode = 0x1200;
  // Released after 100 passes: a short press selects, a second one swaps.
  unit(0).cntrl_sidekey_input = 8;
  Run(100);
  unit(0).cntrl_sidekey_input = 0;
  Run(1);
  EXPECT_EQ(unit(0).selectedLine, 8);
  EXPECT_EQ(t.mode, 0);
  Tap(0, 8);
  EXPECT_EQ(+t.activeCode, 0x2455);
  EXPECT_EQ(+unit(0).stby_atc_code, 0x1200);

  // Held: after 128 passes the transponder goes into operation, the key is
  // let go of and no short press follows.
  unit(0).cntrl_sidekey_input = 8;
  // 128 held passes reach the limit and the 129th lets the change show. The mode comes from
  // mode_request, and a second long hold turns the transponder off again.
  Run(129);
  EXPECT_EQ(t.mode, 2);
  EXPECT_EQ(tcas().TCAS_mode, 2);
  EXPECT_EQ(unit(0).cntrl_sidekey_input, 0);
  Run(2);
  EXPECT_EQ(unit(0).selectedLine, 0);
  EXPECT_EQ(+t.activeCode, 0x2455);
  unit(0).cntrl_sidekey_input = 8;
  Run(129);
  EXPECT_EQ(t.mode, 0);

  // Keys 1..7 are let go of after 8 passes and give a short press.
  unit(0).cntrl_sidekey_input = 1;
  Run(10);
  EXPECT_EQ(unit(0).cntrl_sidekey_input, 0);
  EXPECT_EQ(unit(0).selectedLine, 1);
}

TEST_F(ArcduTest, ModeOneKeepsEachUnitToItsSideAndShowsTheRefusedLine) {
  unit(0).cntrl_mode = 2;
  Run(1);
  Tap(0, 5);
  EXPECT_EQ(unit(0).selectedLine, 0);
  EXPECT_EQ(unit(0).indicatedLine, 5);
  // The refusal is marked in the last pass of Tap. It is still there 599 passes later and gone at
  // the 600th.
  Run(599);
  EXPECT_EQ(unit(0).indicatedLine, 5);
  Run(1);
  EXPECT_EQ(unit(0).indicatedLine, 0);
  Tap(0, 1);
  EXPECT_EQ(unit(0).selectedLine, 1);
  // The standby head takes COM 1 from both units.
  audio().SBYVHF_Mode = 1;
  Tap(1, 1);
  EXPECT_EQ(unit(1).selectedLine, 0);
  EXPECT_EQ(unit(1).indicatedLine, 1);
}

TEST_F(ArcduTest, IdleSelectionLapsesAndTheOtherUnitTakesTheStandbys) {
  Tap(0, 2);
  Turn(0, 1, 0);
  // Written directly, without selecting their lines, to show that the lapse hands over the other
  // standbys as well as the line that was being tuned.
  unit(0).stby_freq_com[1] = 30000;
  unit(0).stby_freq_adf[1] = 4000;
  // The knob turn restarts the idle count, so the selection outlives these 1279 passes and ends
  // within the next two. Until then the other unit keeps its own 10800.
  Run(1279);
  EXPECT_EQ(unit(0).selectedLine, 2);
  EXPECT_EQ(+unit(1).stby_freq_nav[0], 10800);
  Run(2);
  EXPECT_EQ(unit(0).selectedLine, 0);
  EXPECT_EQ(+unit(1).stby_freq_nav[0], 10900);
  EXPECT_EQ(+unit(1).stby_freq_com[1], 30000);
  EXPECT_EQ(+unit(1).stby_freq_adf[1], 4000);
  EXPECT_EQ(+unit(1).stby_freq_com[2], 18000);  // VHF 3 stays
}

TEST_F(ArcduTest, IdentLastsFiveHundredPassesAndNeedsATransponderOn) {
  atcTransponderType& t = nav().atcTransponders[0];
  t.mode = 2;
  t.ident = 1;
  Run(499);
  EXPECT_EQ(t.ident, 1);
  Run(1);
  EXPECT_EQ(t.ident, 0);
  t.mode = 0;
  t.ident = 1;
  Run(1);
  EXPECT_EQ(t.ident, 0);
}

TEST_F(ArcduTest, RemoteTuneIsTakenOnceAndOnlyInsideTheNavBand) {
  fmc().FMC[1].interfce.toARCDU_request_remote_tune = 11290;
  Run(1);
  EXPECT_EQ(+nav().NavSources[NavSystem_NAVSOURCE_NAV2].freq, 11290);
  EXPECT_EQ(+fmc().FMC[1].interfce.toARCDU_request_remote_tune, 0);
  // A request is cleared once it is taken. If it were applied again, this 11000 would be
  // overwritten in the next pass.
  nav().NavSources[NavSystem_NAVSOURCE_NAV2].freq = 11000;
  Run(1);
  EXPECT_EQ(+nav().NavSources[NavSystem_NAVSOURCE_NAV2].freq, 11000);
  // One negative value, one just above 11795 and one just below 10800. Refused requests are
  // cleared too, so they do not wait for a later pass.
  for (int16_t bad : {int16_t{-5}, int16_t{11800}, int16_t{10797}}) {
    fmc().FMC[0].interfce.toARCDU_request_remote_tune = bad;
    Run(1);
    EXPECT_EQ(+fmc().FMC[0].interfce.toARCDU_request_remote_tune, 0);
    EXPECT_NE(+nav().NavSources[NavSystem_NAVSOURCE_NAV1].freq, +bad);
  }
}

TEST_F(ArcduTest, PageKeysOpenTheSelectedRadiosPage) {
  Tap(0, 6);
  Front(0, 2);
  EXPECT_EQ(unit(0).page, 9);
  EXPECT_EQ(unit(0).selectedLine, 0);
  Front(0, 2);
  EXPECT_EQ(unit(0).page, 1);
  Front(0, 1);
  EXPECT_EQ(unit(0).page, 2);
  Front(0, 1);
  EXPECT_EQ(unit(0).page, 1);
  // Line 4 opens nothing; a page beyond the table runs nothing but the keys.
  Tap(0, 4);
  Front(0, 2);
  EXPECT_EQ(unit(0).page, 1);
  GoToPage(0, 42);
  Front(0, 1);
  EXPECT_EQ(unit(0).page, 2);
}

TEST_F(ArcduTest, FrontKeyIsLetGoOfAfterSixteenPasses) {
  unit(0).cntrl_key_pressed = 1;
  Run(15);
  EXPECT_EQ(unit(0).cntrl_key_pressed, 1);
  // The key toggles between pages 1 and 2, so a second event from the same hold would show page 1
  // here.
  EXPECT_EQ(unit(0).page, 2);  // one event only
  Run(1);
  EXPECT_EQ(unit(0).cntrl_key_pressed, 0);
}

TEST_F(ArcduTest, BrightnessEditTakesTheKnobs) {
  Front(0, 5);
  // Twenty clicks down stop at the lower limit of 32. One outer and two inner clicks then add 48,
  // which gives 80.
  Turn(0, -10, -10);
  EXPECT_EQ(bed.efis->ARCDU1_.brightness, 32);
  Turn(0, 1, 2);
  EXPECT_EQ(bed.efis->ARCDU1_.brightness, 80);
  Front(0, 5);
  Tap(0, 1);
  Turn(0, 1, 0);
  EXPECT_EQ(+unit(0).stby_freq_com[0], 19000);
  EXPECT_EQ(bed.efis->ARCDU1_.brightness, 80);
}

TEST_F(ArcduTest, AdfPageWholeKilohertzModesAndTest) {
  unit(1).stby_freq_adf[0] = 3185;
  nav().NavSources[NavSystem_NAVSOURCE_ADF1].freq = 3575;
  GoToPage(1, 6);
  Tap(1, 2);
  EXPECT_EQ(bed.efis->ADF_1khz[0], 1);
  // Switching to whole kilohertz cuts both the standby and the active frequency down to a multiple
  // of 10 at once.
  EXPECT_EQ(+unit(1).stby_freq_adf[0], 3180);
  EXPECT_EQ(+nav().NavSources[NavSystem_NAVSOURCE_ADF1].freq, 3570);
  // The editor on ARCDU 2 takes its own side's flag, still half kilohertz.
  Tap(1, 1);
  Turn(1, 0, 1);
  EXPECT_EQ(+unit(1).stby_freq_adf[0], 3185);
  Tap(1, 5);
  Tap(1, 7);
  EXPECT_EQ(nav().NavSources[NavSystem_NAVSOURCE_ADF1].adf_mode, 3);
  Tap(1, 6);
  EXPECT_EQ(nav().NavSources[NavSystem_NAVSOURCE_ADF1].adf_mode & 4, 4);
  // The test bit, value 4, drops out by itself within these passes and leaves the two mode bits
  // set by keys 5 and 7.
  Run(260);
  EXPECT_EQ(nav().NavSources[NavSystem_NAVSOURCE_ADF1].adf_mode, 3);
}

TEST_F(ArcduTest, PresetsEditedOnPageTenAndSteppedOnTheMainPage) {
  GoToPage(0, 8);  // NAV 1
  Tap(0, 3);
  Run(1);
  EXPECT_EQ(unit(0).page, 10);
  EXPECT_EQ(unit(0).radio_channel_editing, 2);
  Tap(0, 3);  // presets 3/4: 3
  EXPECT_EQ(unit(0).N_channel_editing, 3);
  Tap(0, 3);
  EXPECT_EQ(unit(0).N_channel_editing, 4);
  EXPECT_EQ(unit(0).selectedLine, 3);
  Turn(0, 3, 1);
  // N_channel_editing counts from 1 and the array from 0, so channel 4 is presetNAV[3]. From
  // 10800, three megahertz and one step of 5 make 11105.
  EXPECT_EQ(+unit(0).presetNAV[3], 11105);
  Tap(0, 1);
  EXPECT_EQ(unit(0).N_channel_editing, 0);

  // NAV 1 on its preset channel: knobs step the channel, the standby follows.
  Front(0, 2);
  Tap(0, 2);
  Front(0, 4);
  EXPECT_EQ(unit(0).presetChannelNAV, 1);
  for (int k = 0; k < 3; ++k) Turn(0, 0, 1);
  EXPECT_EQ(unit(0).presetChannelNAV, 4);
  EXPECT_EQ(+unit(0).stby_freq_nav[0], 11105);
  EXPECT_EQ(+unit(1).stby_freq_nav[0], 11105);  // the other unit follows the owner's channel
  // More clicks down than there are channels below 4: the channel stops at 1 and does not wrap.
  for (int k = 0; k < 9; ++k) Turn(0, -1, 0);
  EXPECT_EQ(unit(0).presetChannelNAV, 1);
}

TEST_F(ArcduTest, PageThreeSetsTcasAndTransponderSelection) {
  GoToPage(0, 3);
  tcas().TCAS_mode = 2;
  Tap(0, 3);
  EXPECT_EQ(tcas().TCAS_mode, 1);
  Tap(0, 2);
  EXPECT_EQ(tcas().TCAS_altitude_window, 2);
  Tap(0, 5);
  EXPECT_EQ(tcas().TCAS_test_active, 10);
  Tap(0, 6);
  EXPECT_EQ(nav().atcTransponders[0].mode_request, 2);
  nav().atcTransponders[0].mode = 2;
  Tap(0, 7);
  EXPECT_EQ(unit(0).selectedTransponder, 1);
  // The transponder choice is shared, so a key on one unit changes both.
  EXPECT_EQ(unit(1).selectedTransponder, 1);
  Tap(0, 1);
  EXPECT_EQ(unit(0).selectedLine, 0);  // only ATC selects here
}

TEST_F(ArcduTest, PaKeysAndComPageGoToTheAudioBlock) {
  Front(1, 11);
  EXPECT_EQ(audio().audioPASystem.inputs_RIGHT_PA_MODE_SELECTOR_pressed, 3);
  GoToPage(1, 5);
  Tap(1, 6);
  EXPECT_EQ(audio().VHFReceiver[1].control_squash, 1);
  unit(1).presetCOM[0] = 22500;  // the owner of COM 2's presets
  Front(1, 4);
  EXPECT_EQ(unit(1).presetChannelCOM, 1);
  EXPECT_EQ(+unit(1).stby_freq_com[1], 22500);
  audio().SBYVHF_Mode = 1;
  // Page 4 belongs to COM 1, which the standby head has taken, so the unit goes back to the main
  // page in the same pass.
  GoToPage(1, 4);
  EXPECT_EQ(unit(1).page, 1);
}

}  // namespace
