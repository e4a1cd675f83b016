#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "avionics/CEGPWSSystem.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/StallSystemData.h"
#include "blocks/StatesSystemData.h"
#include "tests/support/AvionicsTestBed.h"
#include "tests/support/LogCapture.h"
#include "tools/TerrainFileWriter.h"

namespace {

namespace fs = std::filesystem;

// Cell 1 of this row powers the computer and cell 3 the flap lamps, as the tests that switch them
// off show.
constexpr const char* kRow = "electricsData_->CBs.Avionics[1]";

// What the sound system does with the request on its pass: take the code
// when idle, play it for a few passes, report idle, clear the code.
struct SoundDouble {
  // Passes left of the current sound. A code taken on run 1 keeps the system busy through run 3;
  // run 4 reports idle, so the next code can be taken on run 5.
  int playing = 0;
  // The codes actually taken, in order. Requests made while another sound plays do not appear
  // here.
  std::vector<int32_t> played;

  void Pass(EGPWSSystemData& b) {
    if (playing > 0) {
      --playing;
    } else if (b.GPWS_alert_code != 0) {
      played.push_back(+b.GPWS_alert_code);
      playing = 3;
    }
    b.GPWS_sound_idle = playing == 0 ? 1 : 0;
    // Cleared in both branches, so a request made during a sound is lost rather than queued and
    // the logic must ask again.
    b.GPWS_alert_code = 0;
  }
};

// One run's sensor values and configuration.
struct Sample {
  // These defaults request nothing, as the "quiet" case checks, so a test changes only the fields
  // that bring its mode about.
  int32_t ra = 2500;
  int32_t ra_rate = 0;
  double vs = 0.0;
  double ias = 140.0;
  double bank = 0.0;
  uint8_t gear_down = 1;
  // The lever's position, not degrees: 2, 3 and 4 are flaps 10, 15 and 35.
  uint8_t flaps = 0;
  // 80 counts as power up and keeps the "too low" alerts quiet; the approach cases use 50.
  double power_lever = 80.0;
  uint8_t takeoff_mode = 0;
  int32_t takeoff_max_ra = 0;
  bool gs_valid = false;
  double gs_needle = 0.0;
};

class EGPWSModesTest : public testing::Test {
 protected:
  // The two references are bound to the system the bed has built and to its block, so they are
  // valid only as long as the bed.
  EGPWSModesTest() : bed("CEGPWSSystem"), egpws(*bed.system), block(*bed.system->block()) {
    for (int cell : {1, 2, 3}) bed.SetBreakerPowered(kRow, cell, true);
    bed.SetOnGround(false);
    bed.fde->commendReposition = 0;  // flying
    // With no valid radio altimeter the modes stay silent, so all are made valid here.
    for (RadioAltimeterType& ra : nav().RadioAltimeters) ra.valid = 1;
    // A test that calls EvaluateModes directly skips the part of a pass that derives this from the
    // breakers, so it is set by hand, as is the idle report of the sound system.
    egpws.systemPowered = 1;
    block.GPWS_sound_idle = 1;
    block.GPWS_takeoff_mode = 0;
  }

  NavSystemData& nav() { return *bed.registry.get<NavSystemData>(kNavBlockKey); }

  // Sets the inputs of one evaluation; the mode logic reads the object's
  // sensor values and the other blocks.
  void Apply(const Sample& s) {
    egpws.radioAltitude = s.ra;
    egpws.radioAltitudeRate = s.ra_rate;
    egpws.verticalSpeed = s.vs;
    egpws.indicatedAirspeed = s.ias;
    egpws.bankAngle = s.bank;
    bed.flight_controls->sensors.GearHandlePos = s.gear_down;
    bed.flight_controls->sensors.FlapsInput = s.flaps;
    // All engines get the same lever angle, so no case depends on a difference between them.
    for (auto& engine : bed.fadec->FADEC_engines) engine.PL_in_dgr = s.power_lever;
    NavSourceType& nav1 = nav().NavSources[NavSystem_NAVSOURCE_NAV1];
    nav1.gs_avail = s.gs_valid ? 1 : 0;
    // Past full scale the receiver still has a signal but is not in range: at -1.25 available is 1
    // and in range is 0. The glideslope cases cover both states.
    nav1.gs_in_range = s.gs_valid && std::fabs(s.gs_needle) < 1.0 ? 1 : 0;  // as the receiver sets it
    nav1.gs_needle = s.gs_needle;
  }

  // One evaluation from a clean request state: the code it requests.
  int32_t Request(const Sample& s) {
    Apply(s);
    block.GPWS_takeoff_mode = s.takeoff_mode;
    block.GPWS_takeoff_max_RA = s.takeoff_max_ra;
    // A pending code would hold the evaluation, and a remembered call-out or warning count would
    // carry over from the previous sample. Other state, such as the flaps override and the cancel
    // flag, is kept between calls.
    block.GPWS_alert_code = 0;
    egpws.lastCallout = 0;
    egpws.terrainWarningCount = 0;
    egpws.EvaluateModes();
    return block.GPWS_alert_code;
  }

  // Runs with the sound system's pass after each.
  void Run(const Sample& s, int runs) {
    // The inputs are set once and the take-off mode is left to the logic, unlike in Request.
    Apply(s);
    for (int i = 0; i < runs; ++i) {
      egpws.EvaluateModes();
      // The sound side runs after the evaluation, so a code is taken in the run that requests it,
      // while the change to busy is seen only by the next evaluation.
      sound.Pass(block);
    }
  }

  AvionicsTestBed<CEGPWSSystem> bed;
  // Declared after the bed because members are initialized in this order and both references refer
  // into it.
  CEGPWSSystem& egpws;
  EGPWSSystemData& block;
  SoundDouble sound;
};

TEST(EGPWSEnvelope, PointOnAVertexHeightBelongsToTheEdgeStartingThere) {
  // A square from 0 to 10. Its height range is half open: 0 is inside and 10 is outside, so where
  // two edges meet a height is counted for one of them only.
  const int32_t x[] = {0, 10, 10, 0};
  const int32_t y[] = {0, 0, 10, 10};
  EXPECT_EQ(CEGPWSSystem::PointInEnvelope(4, x, y, 5, 0), 1) << "lower bound inclusive";
  EXPECT_EQ(CEGPWSSystem::PointInEnvelope(4, x, y, 5, 10), 0) << "upper bound exclusive";
  EXPECT_EQ(CEGPWSSystem::PointInEnvelope(4, x, y, 5, 5), 1);
  EXPECT_EQ(CEGPWSSystem::PointInEnvelope(4, x, y, 10, 5), 0) << "on the right edge";
  EXPECT_EQ(CEGPWSSystem::PointInEnvelope(4, x, y, 0, 5), 1) << "on the left edge";
  EXPECT_EQ(CEGPWSSystem::PointInEnvelope(4, x, y, -1, 5), 0);
  // A triangle's apex: the sample at its height is outside, just below inside.
  const int32_t tx[] = {0, 5, 10};
  const int32_t ty[] = {0, 10, 0};
  EXPECT_EQ(CEGPWSSystem::PointInEnvelope(3, tx, ty, 5, 10), 0);
  EXPECT_EQ(CEGPWSSystem::PointInEnvelope(3, tx, ty, 5, 9), 1);
  // Extreme samples give no overflow.
  EXPECT_EQ(CEGPWSSystem::PointInEnvelope(4, x, y, INT32_MIN, INT32_MAX), 0);
  EXPECT_EQ(CEGPWSSystem::PointInEnvelope(4, x, y, INT32_MIN, 5), 0);
}

// Each mode's envelope with samples inside and outside, the speed-dependent
// vertices at both ends of their speed range.
TEST_F(EGPWSModesTest, EachModeRequestsItsCodeInsideItsEnvelopeOnly) {
  struct Case {
    const char* note;
    Sample s;
    int32_t code;
    // The usual volume and repeat count; a case names its own only where they differ, as the soft
    // glideslope alert and the bank angle do.
    uint16_t volume = 8500;
    uint16_t repeat = 14;
  };
  // Starts from the default sample and applies the case's changes, so each row shows only what
  // matters to it.
  auto with = [](auto change) {
    Sample s;
    change(s);
    return s;
  };
  // Neighbouring rows bracket a limit. At 1200 ft a sink of 3300 ft a minute alerts and 3100 does
  // not, unless the needle is at 1.0. At 1700 ft a closure of 6200 alerts at 130 kt but not at
  // 200, as the vertices move with speed. The bank limit grows with height: 16 degrees alerts at 0
  // ft, 49 does not at 2000. Where two modes fit, the code tells which one wins.
  const Case cases[] = {
      {"quiet", with([](Sample&) {}), 0},
      {"mode 1 sink rate", with([](Sample& s) { s.ra = 1200, s.vs = -3300; }), 2},
      {"mode 1 sink rate, outside", with([](Sample& s) { s.ra = 1200, s.vs = -3100; }), 0},
      {"mode 1 sink rate, deviation counts", with([](Sample& s) { s.ra = 1200, s.vs = -3100, s.gs_needle = 1.0; }), 2},
      {"mode 1 pull-up", with([](Sample& s) { s.ra = 1200, s.vs = -7600; }), 1},
      {"mode 1 below pull-up is sink rate", with([](Sample& s) { s.ra = 1200, s.vs = -7300; }), 2},
      {"mode 2 closure, flaps up", with([](Sample& s) { s.ra = 1100, s.ra_rate = -3100; }), 3},
      {"mode 2 pull-up, flaps up", with([](Sample& s) { s.ra = 1100, s.ra_rate = -3400; }), 4},
      {"mode 2 flaps up, outside", with([](Sample& s) { s.ra = 1100, s.ra_rate = -2900; }), 0},
      {"mode 2 closure, slow vertices", with([](Sample& s) { s.ra = 1700, s.ra_rate = -6200, s.ias = 130; }), 3},
      {"mode 2 closure, fast vertices", with([](Sample& s) { s.ra = 1700, s.ra_rate = -6200, s.ias = 200; }), 0},
      {"mode 2 pull-up, slow vertices", with([](Sample& s) { s.ra = 1700, s.ra_rate = -7000, s.ias = 130; }), 4},
      {"mode 2 pull-up, slow vertices, low", with([](Sample& s) { s.ra = 1350, s.ra_rate = -9000, s.ias = 130; }), 4},
      {"mode 2 pull-up, fast vertices: closure only", with([](Sample& s) { s.ra = 1350, s.ra_rate = -9000, s.ias = 200; }),
       3},
      {"mode 2 closure, landing", with([](Sample& s) { s.ra = 560, s.ra_rate = -2800, s.flaps = 2; }), 3},
      {"mode 2 pull-up, landing", with([](Sample& s) { s.ra = 560, s.ra_rate = -4000, s.flaps = 2; }), 4},
      {"mode 2 landing, flaps up envelope does not apply",
       with([](Sample& s) { s.ra = 1100, s.ra_rate = -3100, s.flaps = 2; }), 0},
      {"mode 3", with([](Sample& s) { s.ra = 400, s.takeoff_mode = 1, s.takeoff_max_ra = 500, s.gear_down = 0; }), 5},
      {"mode 3, small loss", with([](Sample& s) { s.ra = 400, s.takeoff_mode = 1, s.takeoff_max_ra = 420, s.gear_down = 0; }),
       0},
      {"mode 3, gear down", with([](Sample& s) { s.ra = 400, s.takeoff_mode = 1, s.takeoff_max_ra = 500; }), 0},
      {"mode 4 flaps", with([](Sample& s) { s.ra = 150, s.power_lever = 50; }), 8},
      {"mode 4 flaps, landing flaps", with([](Sample& s) { s.ra = 150, s.power_lever = 50, s.flaps = 2; }), 0},
      {"mode 4 flaps, power up", with([](Sample& s) { s.ra = 150; }), 0},
      {"mode 4 terrain, gear down", with([](Sample& s) { s.ra = 150, s.power_lever = 50, s.ias = 160; }), 6},
      {"mode 4 gear", with([](Sample& s) { s.ra = 400, s.power_lever = 50, s.gear_down = 0; }), 7},
      {"mode 4 gear, take-off mode", with([](Sample& s) { s.ra = 400, s.power_lever = 50, s.gear_down = 0, s.takeoff_mode = 1; }),
       0},
      {"mode 4 terrain, gear up", with([](Sample& s) { s.ra = 600, s.power_lever = 50, s.gear_down = 0, s.ias = 190; }), 6},
      {"mode 4 terrain, gear up, outside", with([](Sample& s) { s.ra = 600, s.power_lever = 50, s.gear_down = 0, s.ias = 182; }),
       0},
      {"mode 4 take-off terrain, fast top",
       with([](Sample& s) { s.ra = 600, s.ias = 200, s.takeoff_mode = 1, s.takeoff_max_ra = 1100; }), 6},
      {"mode 4 take-off terrain, slow top",
       with([](Sample& s) { s.ra = 600, s.ias = 168, s.takeoff_mode = 1, s.takeoff_max_ra = 1100; }), 0},
      {"mode 4 take-off terrain, landing flaps lower the speed",
       with([](Sample& s) { s.ra = 600, s.ias = 170, s.flaps = 3, s.takeoff_mode = 1, s.takeoff_max_ra = 1100; }), 6},
      {"mode 5 soft",
       with([](Sample& s) { s.ra = 600, s.power_lever = 50, s.flaps = 2, s.gs_valid = true, s.gs_needle = -0.5; }), 9,
       6000},
      {"mode 5 hard",
       with([](Sample& s) { s.ra = 200, s.power_lever = 50, s.flaps = 2, s.gs_valid = true, s.gs_needle = -0.9; }), 9},
      {"mode 5 soft, past full scale",
       with([](Sample& s) { s.ra = 538, s.power_lever = 50, s.flaps = 2, s.gs_valid = true, s.gs_needle = -1.25; }), 9,
       6000},
      {"mode 5 hard, past the envelopes' end",
       with([](Sample& s) { s.ra = 250, s.power_lever = 50, s.flaps = 2, s.gs_valid = true, s.gs_needle = -2.5; }), 9},
      {"mode 5, far above the beam",
       with([](Sample& s) { s.ra = 250, s.power_lever = 50, s.flaps = 2, s.gs_valid = true, s.gs_needle = 2.5; }), 0},
      {"mode 5, on the path",
       with([](Sample& s) { s.ra = 600, s.power_lever = 50, s.flaps = 2, s.gs_valid = true, s.gs_needle = -0.2; }), 0},
      {"mode 5, receiver invalid", with([](Sample& s) { s.ra = 600, s.power_lever = 50, s.flaps = 2, s.gs_needle = -0.5; }),
       0},
      {"bank angle at 2000 ft", with([](Sample& s) { s.ra = 2000, s.bank = 60; }), 21, 8500, 3},
      {"bank angle at 2000 ft, within", with([](Sample& s) { s.ra = 2000, s.bank = -49; }), 0},
      {"bank angle at 0 ft", with([](Sample& s) { s.ra = 0, s.bank = -16; }), 21, 8500, 3},
      {"below 7 ft, cleared", with([](Sample& s) { s.ra = 5, s.vs = -3000; }), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Request(c.s), c.code) << c.note;
    // Without a request, volume and repeat still hold values from an earlier case, so they are not
    // compared.
    if (c.code == 0) continue;
    EXPECT_EQ(+block.GPWS_alert_volume, c.volume) << c.note;
    EXPECT_EQ(+block.GPWS_alert_repeat, c.repeat) << c.note;
  }
}

TEST_F(EGPWSModesTest, ModeOneSwitchFlapsOverrideStallAndLostRadioAltimetersSilenceRequests) {
  Sample sink;
  sink.ra = 1200;
  sink.vs = -3300;
  // The switch acts as a toggle and is consumed: the first press turns the sink rate alert off,
  // indicator 2, and the second turns it on again, indicator 1.
  block.GPWS_mode1_switch = 1;
  EXPECT_EQ(Request(sink), 0) << "sink rate off";
  EXPECT_EQ(+block.GPWS_mode1_indicator, 2);
  EXPECT_EQ(+block.GPWS_mode1_switch, 0);
  block.GPWS_mode1_switch = 1;
  EXPECT_EQ(Request(sink), 2);
  EXPECT_EQ(+block.GPWS_mode1_indicator, 1);

  // The override flips on a press and selects the landing envelopes.
  Sample closure;
  closure.ra = 560;
  // -2450 is inside the flaps-up closure envelope but outside the landing one, so the result tells
  // which of the two was used; -2800 further down is inside both.
  closure.ra_rate = -2450;
  block.GPWS_flaps_override_pressed = 1;
  EXPECT_EQ(Request(closure), 3) << "flaps-up closure; the press takes effect after the requests";
  EXPECT_EQ(+block.GPWS_flaps_override, 1);
  EXPECT_EQ(+block.GPWS_flaps_override_pressed, 0);
  EXPECT_EQ(Request(closure), 0) << "landing closure only";
  closure.ra_rate = -2800;
  EXPECT_EQ(Request(closure), 3);

  // The logic reads the stall warning from this field, whatever its name. Withdrawing only the
  // valid flag, with the field still 1, brings the alert back, so both are needed.
  bed.stall->SPM[1].unused_3 = 1;
  bed.stall->SPM[1].valid = 1;
  EXPECT_EQ(Request(sink), 0) << "stall warning";
  bed.stall->SPM[1].valid = 0;
  EXPECT_EQ(Request(sink), 2);

  // The modes go silent only when the second altimeter is lost too.
  nav().RadioAltimeters[0].valid = 0;
  EXPECT_EQ(Request(sink), 2) << "one radio altimeter is enough";
  nav().RadioAltimeters[1].valid = 0;
  EXPECT_EQ(Request(sink), 0);
}

TEST_F(EGPWSModesTest, FlapsAtOrBeyondTheSelectedLandingFlapOrTheOverrideSilenceTooLowFlaps) {
  struct Row {
    uint8_t selector, flaps, override_on;
    int32_t ra, code;
    const char* note;
  };
  // Selector 2, 1, 0: flaps 10, 15, 35, the lever's positions 2, 3 and 4.
  const Row rows[] = {{2, 0, 0, 150, 8, "flaps up, flaps 10 selected"},
                      {2, 2, 0, 150, 0, "the selected flap"},
                      {2, 4, 0, 150, 0, "beyond the selected flap"},
                      {1, 2, 0, 150, 8, "short of the selected flap"},
                      {1, 4, 0, 150, 0, "flaps 35 with 15 selected"},
                      {0, 3, 0, 150, 8, "flaps 15 with 35 selected"},
                      {0, 4, 0, 150, 0, "flaps 35 with 35 selected"},
                      {7, 3, 0, 150, 8, "a selector byte out of range asks for full flap"},
                      {2, 0, 1, 150, 0, "a flapless landing with the override"},
                      {1, 4, 0, 100, 15, "the height call-out is not lost under the alert"}};
  for (const Row& r : rows) {
    block.GPWS_flaps_selector = r.selector;
    // Written directly instead of through the button, so it holds for this very evaluation; a
    // press would take effect only after it.
    block.GPWS_flaps_override = r.override_on;
    Sample s;
    s.ra = r.ra;
    s.power_lever = 50;
    s.flaps = r.flaps;
    EXPECT_EQ(Request(s), r.code) << r.note;
  }
}

TEST_F(EGPWSModesTest, CalloutsGiveTheLowestCrossedAndNeverRepeat) {
  Sample s;  // landing: power low (else low down is a go-around), landing flaps
  s.power_lever = 50;
  s.flaps = 2;
  // Several call-out heights are already above 10 ft, and only the lowest, code 20, is given.
  s.ra = 10;
  EXPECT_EQ(Request(s), 20) << "FIFTY to TWENTY are passed over";
  EXPECT_EQ(egpws.lastCallout, 20);
  EXPECT_EQ(+block.GPWS_alert_repeat, 1);

  // The first part left call-out 20 remembered, which would influence what may be given next.
  egpws.lastCallout = 0;
  block.GPWS_alert_code = 0;
  for (int32_t ra : {2450, 1000, 500, 100}) {
    s.ra = ra;
    // A sound takes four runs in the double, so six let it finish, and a wrong repetition would
    // have time to show up.
    Run(s, 6);
  }
  // Climbing back makes the first call-out available again, hence the second 12 at the end of the
  // list.
  s.ra = 2450;
  Run(s, 8);
  EXPECT_EQ(sound.played, (std::vector<int32_t>{12, 13, 14, 15, 12}));

  // Minimums and plus hundred on the higher valid bug.
  sound.played.clear();
  // 4000 is ignored as out of range, so 200 counts. That gives "plus hundred", 22, at 300 ft and
  // the minimums, 10, at 200 ft; the second visit to each height and the 190 ft run add nothing.
  bed.efis->bugs.dh_L = 200;
  bed.efis->bugs.dh_R = 4000;  // out of range
  for (int32_t ra : {300, 300, 250, 200, 200, 190}) {
    s.ra = ra;
    Run(s, 6);
  }
  EXPECT_EQ(sound.played, (std::vector<int32_t>{22, 10}));
  // Forgetting the last call-out allows the minimums again at 190 ft, this time without the sound
  // double, so that the repeat count can be read.
  egpws.lastCallout = 0;
  egpws.EvaluateModes();
  EXPECT_EQ(+block.GPWS_alert_code, 10);
  EXPECT_EQ(+block.GPWS_alert_repeat, 3);
  block.GPWS_alert_code = 0;
  // The right bug is now valid and higher, so the minimums come at 250 ft instead of 200.
  bed.efis->bugs.dh_R = 250;
  s.ra = 1000;
  Run(s, 6);  // above 925 a given minimums may come again
  // The run at 1000 ft has its own call-out, which is dropped from the list before the part that
  // matters.
  sound.played.clear();
  s.ra = 250;
  Run(s, 6);
  EXPECT_EQ(sound.played, (std::vector<int32_t>{10}));

  // No callouts in take-off mode.
  sound.played.clear();
  block.GPWS_takeoff_mode = 1;
  s.ra = 1000;
  Run(s, 6);
  EXPECT_TRUE(sound.played.empty());
}

// The evaluation has two stages. Button handling runs first and runs each time; with a code
// pending, the alert modes and the take-off mode after it are skipped, so the request and its
// volume and repeat stay untouched.
TEST_F(EGPWSModesTest, APendingCodeHoldsTheEvaluationInItsPreparation) {
  Sample sink;
  sink.ra = 1200;
  sink.vs = -3300;
  Apply(sink);
  block.GPWS_alert_code = 7;
  block.GPWS_alert_volume = 1234;
  block.GPWS_alert_repeat = 5;
  block.GPWS_mode1_switch = 1;
  block.GPWS_test_button_pressed = 1;
  block.GPWS_GS_cancel_button_pressed = 1;
  // On the ground the take-off mode would become 1, so the 0 expected below shows that this part
  // did not run.
  bed.SetOnGround(true);
  // 17 runs are just enough for the cancel button, which must be held longer than 16; the test
  // press is counted once a run.
  for (int i = 0; i < 17; ++i) egpws.EvaluateModes();
  EXPECT_EQ(+block.GPWS_alert_code, 7);
  EXPECT_EQ(+block.GPWS_alert_volume, 1234);
  EXPECT_EQ(+block.GPWS_alert_repeat, 5);
  EXPECT_EQ(+block.GPWS_takeoff_mode, 0) << "the common part does not run either";
  EXPECT_EQ(+block.GPWS_mode1_indicator, 2);
  EXPECT_EQ(+block.GPWS_test_active, 1);
  EXPECT_EQ(egpws.testPressCount, 17);
  EXPECT_EQ(+block.GPWS_GS_cancelled, 1);
  EXPECT_EQ(+block.GPWS_GS_cancel_button_pressed, 0);
}

TEST_F(EGPWSModesTest, CancelledGlideslopeAlertLightsTheLampSilentlyUntilItEnds) {
  Sample below;
  below.ra = 500;
  below.power_lever = 50;
  below.flaps = 2;
  below.gs_valid = true;
  // Half a dot value of -0.5 at 500 ft lies in the soft glideslope alert, code 9.
  below.gs_needle = -0.5;
  bed.SetAdvisoryLights(255, 0);
  block.GPWS_GS_cancel_button_pressed = 1;
  Apply(below);
  // The first run leaves code 9 pending, yet the button is still counted in the runs after it, as
  // that happens ahead of the hold. The 17th run, after the code is cleared, accepts the press.
  for (int i = 0; i < 16; ++i) egpws.EvaluateModes();
  EXPECT_EQ(+block.GPWS_GS_cancelled, 0) << "held for 16 runs only";
  block.GPWS_alert_code = 0;
  egpws.EvaluateModes();
  EXPECT_EQ(+block.GPWS_GS_cancelled, 1);
  block.GPWS_alert_code = 0;

  for (int i = 0; i < 16; ++i) {
    egpws.EvaluateModes();
    // The evaluation sets the request and UpdateLampTest makes the lamp value from it, so the lamp
    // is read only after both.
    egpws.UpdateLampTest();
    EXPECT_EQ(+block.GPWS_alert_code, 9);
    // A cancelled alert is still requested, but at volume 0, so it lights the lamp without being
    // heard.
    EXPECT_EQ(+block.GPWS_alert_volume, 0);
    EXPECT_EQ(+block.GPWS_GS_request, 1);
    block.GPWS_alert_code = 0;
  }
  EXPECT_EQ(+block.GPWS_GS_onscreen, 255) << "steady, at the advisory brightness";

  // At -0.2 the alert condition is gone, and with it the cancellation; the next alert is audible
  // again.
  below.gs_needle = -0.2;
  Apply(below);
  egpws.EvaluateModes();
  EXPECT_EQ(+block.GPWS_GS_cancelled, 0);
  EXPECT_EQ(+block.GPWS_GS_request, 0);
  EXPECT_EQ(+block.GPWS_GS_onscreen, 0);

  // Not cancelled, the lamp flashes and the alert is heard.
  below.gs_needle = -0.5;
  Apply(below);
  std::vector<uint8_t> lamp;
  for (int i = 0; i < 16; ++i) {
    block.GPWS_alert_code = 0;
    egpws.EvaluateModes();
    egpws.UpdateLampTest();
    EXPECT_EQ(+block.GPWS_alert_volume, 6000);
    lamp.push_back(block.GPWS_GS_onscreen);
  }
  // 16 runs are long enough to contain both the dark and the lit part of the flash.
  EXPECT_NE(std::count(lamp.begin(), lamp.end(), 0), 0);
  EXPECT_NE(std::count(lamp.begin(), lamp.end(), 255), 0);
}

TEST_F(EGPWSModesTest, TakeOffModeFollowsTakeOffClimbGoAroundAndDescent) {
  struct Step {
    bool ground;
    int32_t ra;
    double vs;
    double power_lever;
    uint8_t mode;
    int32_t max_ra;
  };
  // Each step continues from the one before. The ground sets mode 1, and the highest radio
  // altitude is kept: 1400 after 1500 leaves 1500. Descending at 1300 ft ends the mode and clears
  // the height. Low down with the power raised to 85, at 120 ft, a go-around starts as mode 2 with
  // its own maximum, which ends in the descent at 1260 ft.
  const Step steps[] = {
      {true, 0, 0, 80, 1, 0},          {false, 400, 1500, 80, 1, 400},  {false, 1500, 1500, 80, 1, 1500},
      {false, 1400, 500, 80, 1, 1500}, {false, 1300, -500, 60, 0, 0},   {false, 400, -800, 40, 0, 0},
      {false, 140, -800, 40, 0, 0},    {false, 120, -100, 85, 2, 120},  {false, 900, 1500, 85, 2, 900},
      {false, 1260, -200, 70, 0, 0},
  };
  Sample s;
  for (const Step& step : steps) {
    bed.SetOnGround(step.ground);
    s.ra = step.ra;
    s.vs = step.vs;
    s.power_lever = step.power_lever;
    Run(s, 1);
    EXPECT_EQ(+block.GPWS_takeoff_mode, step.mode) << step.ra;
    EXPECT_EQ(+block.GPWS_takeoff_max_RA, step.max_ra) << step.ra;
  }
}

TEST_F(EGPWSModesTest, SelfTestsAdvanceWhenTheSoundStartsAndASecondPressStops) {
  const Sample quiet;
  block.GPWS_test_button_pressed = 1;
  // Held for 33 runs the button starts the long test, for 32 the short one.
  Run(quiet, 33);
  block.GPWS_test_button_pressed = 0;
  // The long test has 28 codes, and the double needs four runs for each, so five runs each and
  // five more leave room to finish.
  Run(quiet, 28 * 5 + 5);
  EXPECT_EQ(sound.played, (std::vector<int32_t>{9, 25, 3, 2, 25, 4, 5, 5, 6, 7, 8, 6, 9, 21,
                                                21, 22, 10, 12, 13, 16, 17, 18, 19, 20, 6, 23, 23, 4}));
  EXPECT_EQ(+block.GPWS_long_test_step, 0);
  EXPECT_EQ(+block.GPWS_test_sequence_active, 0);

  sound.played.clear();
  block.GPWS_test_button_pressed = 1;
  Run(quiet, 32);
  block.GPWS_test_button_pressed = 0;
  Run(quiet, 4 * 5 + 5);
  EXPECT_EQ(sound.played, (std::vector<int32_t>{9, 25, 3, 25})) << "32 runs held: the short test";

  // Without the sound system the step holds.
  sound.played.clear();
  block.GPWS_test_button_pressed = 1;
  Run(quiet, 40);
  block.GPWS_test_button_pressed = 0;
  Apply(quiet);
  // The idle report stays at 1 because the double does not run. The step advances only when the
  // sound system turns busy, so it stays at 28 although the code is cleared each time.
  for (int i = 0; i < 20; ++i) {
    block.GPWS_alert_code = 0;
    egpws.EvaluateModes();
  }
  EXPECT_EQ(+block.GPWS_long_test_step, 28);
  EXPECT_EQ(+block.GPWS_test_sequence_active, 1);
  EXPECT_EQ(+block.GPWS_pullup_request, 1);
  // The double takes code 9 on the first run and 25 on the fifth. The evaluation sees each start
  // one run later, so the step goes from 28 to 27 and then to 26.
  Run(quiet, 7);
  EXPECT_EQ(+block.GPWS_long_test_step, 26);
  block.GPWS_test_button_pressed = 1;
  Run(quiet, 1);
  block.GPWS_test_button_pressed = 0;
  // 30 runs would be enough for several more codes, so the list ending after 25 proves the stop.
  Run(quiet, 30);
  EXPECT_EQ(+block.GPWS_long_test_step, 0);
  EXPECT_EQ(sound.played, (std::vector<int32_t>{9, 25})) << "stopped by the second press";

  // A step written from outside the sequence ends it.
  block.GPWS_short_test_step = 99;
  Run(quiet, 1);
  EXPECT_EQ(+block.GPWS_short_test_step, 0);
}

TEST_F(EGPWSModesTest, PowerUpAnnouncementAndTheWindowThatDropsCodes) {
  const Sample quiet;
  // The powered run count decides here: nothing is heard through run 975, and run 976 announces
  // code 21 once.
  Run(quiet, 975);
  EXPECT_TRUE(sound.played.empty());
  Run(quiet, 1);
  EXPECT_EQ(sound.played, (std::vector<int32_t>{21}));
  Sample sink;
  sink.ra = 1200;
  sink.vs = -3300;
  // Quiet runs fill the count up to 992, so that the sink rate begins inside the window.
  Run(quiet, 992 - 976);
  Run(sink, 1023 - 992);
  EXPECT_EQ(sound.played.size(), 1u) << "until run 1023 every code is dropped";
  Run(sink, 1);
  // Run 1024 is the first whose request gets through.
  EXPECT_EQ(sound.played.back(), 2);
  Run(quiet, 100);
  // The count stops at 1024, so the announcement does not come round again. Losing power resets it
  // to 0.
  EXPECT_EQ(egpws.poweredPassCount, 1024);

  egpws.systemPowered = 0;
  Run(quiet, 1);
  EXPECT_EQ(egpws.poweredPassCount, 0);
  EXPECT_EQ(+block.GPWS_mode1_indicator, 0);
  egpws.systemPowered = 1;
  Run(quiet, 1);
  EXPECT_EQ(+block.GPWS_mode1_indicator, 1);
}

TEST_F(EGPWSModesTest, TerrainAlertsRequestCautionThenWarningAndPullUp) {
  const Sample quiet;
  bed.SetAdvisoryLights(128, 0);
  block.EGPWS_terrain_alert = 1;
  Sample s;
  // A height and configuration in which the classic modes stay quiet, so the codes below come from
  // the terrain alert.
  s.ra = 1500;
  s.gear_down = 0;
  EXPECT_EQ(Request(s), 23);
  EXPECT_EQ(+block.GPWS_alert_repeat, 75);
  EXPECT_EQ(+block.GPWS_pullup_request, 1);

  // Request has left the warning count at 0. The loop then gives 24 for 32 runs, and the 33rd
  // evaluation changes to the pull-up, code 1.
  block.EGPWS_terrain_alert = 2;
  std::vector<uint8_t> lamp;
  Apply(s);
  for (int i = 0; i < 32; ++i) {
    block.GPWS_alert_code = 0;
    egpws.EvaluateModes();
    egpws.UpdateLampTest();
    ASSERT_EQ(+block.GPWS_alert_code, 24) << i;
    lamp.push_back(block.GPWS_pullup_onscreen);
  }
  block.GPWS_alert_code = 0;
  egpws.EvaluateModes();
  EXPECT_EQ(+block.GPWS_alert_code, 1) << "after 32 runs";
  EXPECT_NE(std::count(lamp.begin(), lamp.end(), 0), 0) << "the pull-up lamp flashes";
  EXPECT_NE(std::count(lamp.begin(), lamp.end(), 128), 0);

  // Either switch inhibits both sides: the right one lights the left status lamp too, at the
  // advisory brightness of 128.
  block.GPWS_terrain_inhibit_sw_R = 1;
  egpws.UpdateInhibitLights();
  EXPECT_EQ(+block.GPWS_terrain_inhibit_status_L, 128);
  EXPECT_EQ(Request(s), 0) << "inhibited";
  block.GPWS_terrain_inhibit_sw_R = 0;
  egpws.UpdateInhibitLights();
  s.flaps = 2;
  EXPECT_EQ(Request(s), 0) << "landing flaps";
  s.flaps = 0;
  s.ra = 5;
  EXPECT_EQ(Request(s), 0) << "below 7 ft";
  s.ra = 2600;
  EXPECT_EQ(Request(s), 24) << "above the classic modes the terrain alert stays";
  Run(quiet, 1);
}

// A sink rate or closure alert ranked after the terrain warning neither
// takes its request nor darkens the PULL UP lamp while the warning stands.
TEST_F(EGPWSModesTest, TerrainWarningHoldsItsRequestAndLampAgainstLaterCautions) {
  bed.SetAdvisoryLights(128, 0);
  Sample s;
  s.gear_down = 0;
  s.ra = 1100;
  s.vs = -4000;        // mode 1 sink rate
  s.ra_rate = -3100;   // mode 2 closure at 1,100 ft
  block.EGPWS_terrain_alert = 2;
  Apply(s);
  std::vector<int32_t> codes;
  int dark_run = 0, longest_dark = 0;
  // 40 runs cover the change from 24 to 1 after the first 32. The code is cleared in each one, as
  // a pending code would hold the evaluation.
  for (int i = 0; i < 40; ++i) {
    block.GPWS_alert_code = 0;
    egpws.EvaluateModes();
    egpws.UpdateLampTest();
    codes.push_back(+block.GPWS_alert_code);
    ASSERT_EQ(+block.GPWS_pullup_request, 1) << i;
    // Counts consecutive dark runs. A flashing lamp is dark for 16 runs at most, while a lamp put
    // out by a later caution would stay dark longer.
    dark_run = block.GPWS_pullup_onscreen == 0 ? dark_run + 1 : 0;
    longest_dark = std::max(longest_dark, dark_run);
  }
  EXPECT_EQ(codes[0], 24);
  EXPECT_EQ(codes[31], 24);
  EXPECT_EQ(codes[32], 1) << "PULL UP after 32 runs";
  EXPECT_LE(longest_dark, 16) << "the lamp only flashes";
  // A pull-up of the classic modes is a warning too and keeps its own code.
  s.vs = -7600;
  s.ra_rate = 0;
  Apply(s);
  block.GPWS_alert_code = 0;
  egpws.EvaluateModes();
  EXPECT_EQ(+block.GPWS_alert_code, 1);
  // Without the warning the caution takes the request and the lamp goes out.
  s.vs = -4000;
  s.ra_rate = -3100;
  block.EGPWS_terrain_alert = 0;
  // Sink rate and closure both apply to this sample; the closure is evaluated later and overwrites
  // the request, so 3 remains instead of 2.
  EXPECT_EQ(Request(s), 3) << "the closure, ranked last";
  EXPECT_EQ(+block.GPWS_pullup_request, 0);
}

TEST_F(EGPWSModesTest, InhibitAndLampTestTakeTheAdvisoryBrightness) {
  bed.SetAdvisoryLights(200, 0);
  egpws.UpdateInhibitLights();
  EXPECT_EQ(+block.GPWS_terrain_inhibit_status_L, 0);
  block.GPWS_terrain_inhibit_sw_L = 1;
  egpws.UpdateInhibitLights();
  EXPECT_EQ(+block.GPWS_terrain_inhibit_status_L, 200);
  EXPECT_EQ(+block.GPWS_terrain_inhibit_status_R, 200);
  // The switch is still on, but without power the status lamps are dark. The lamp test below
  // lights them even then.
  egpws.systemPowered = 0;
  egpws.UpdateInhibitLights();
  EXPECT_EQ(+block.GPWS_terrain_inhibit_status_R, 0);
  bed.SetAdvisoryLights(200, 1);
  egpws.UpdateInhibitLights();
  EXPECT_EQ(+block.GPWS_terrain_inhibit_status_R, 200) << "lamp test";

  // Flap lamps from the selector, then the lamp test.
  egpws.systemPowered = 1;
  bed.SetAdvisoryLights(200, 0);
  block.GPWS_flaps_selector = 1;
  // The evaluation sets the flap lamps from the selector, and UpdateLampTest then applies the lamp
  // test, so the two have to run in this order.
  Run(Sample{}, 1);
  egpws.UpdateLampTest();
  EXPECT_EQ(+block.GPWS_FLAPS_10_onscreen, 0);
  EXPECT_EQ(+block.GPWS_FLAPS_15_onscreen, 200);
  EXPECT_EQ(+block.GPWS_FLAPS_35_onscreen, 0);
  bed.SetAdvisoryLights(200, 1);
  egpws.UpdateLampTest();
  EXPECT_EQ(+block.GPWS_pullup_onscreen, 200);
  EXPECT_EQ(+block.GPWS_FLAPS_35_onscreen, 200);
  bed.SetBreakerPowered(kRow, 3, false);
  // The lamp test is still selected, but only the evaluation runs here, and without cell 3 it puts
  // the flap lamp out.
  Run(Sample{}, 1);
  EXPECT_EQ(+block.GPWS_FLAPS_15_onscreen, 0);
}

TEST_F(EGPWSModesTest, APassFromTheSensorBlocksToTheRequestAndTheLamps) {
  bed.SetAdvisoryLights(255, 0);
  // The values go into the sensor blocks this time instead of the object's own fields, so the pass
  // has to fetch them itself before the modes can see a pull-up.
  for (RadioAltimeterType& ra : nav().RadioAltimeters) ra.altitude_prev = 1200.0;
  bed.ahrs->AHRS[0].outputs.vSpeed_Valid = 1;
  bed.ahrs->AHRS[0].outputs.vSpeed = -7600.0;
  bed.RunPasses(4);
  EXPECT_EQ(+block.GPWS_alert_code, 1) << "pull-up";
  EXPECT_EQ(+block.GPWS_pullup_request, 1);
  EXPECT_EQ(+block.GPWS_FLAPS_10_onscreen, 255) << "selector at FLAPS 10, through the lamp test";

  // Power comes from the breaker in a full pass, which also overrides the flag the fixture set by
  // hand.
  bed.SetBreakerPowered(kRow, 1, false);
  block.GPWS_alert_code = 0;
  bed.RunPasses(4);
  EXPECT_EQ(+block.GPWS_alert_code, 0) << "computer unpowered";
  EXPECT_EQ(+block.GPWS_mode1_indicator, 0);
}

// The look-ahead over a ridge of generated terrain north of the aircraft.
class EGPWSLookAheadTest : public EGPWSModesTest {
 protected:
  // Ridge positions are offsets from this row; at heading 0, positive offsets lie ahead.
  static constexpr int32_t kAircraftRow = 12000;

  EGPWSLookAheadTest() {
    // Named after the running test, so tests do not share terrain files, and emptied first in case
    // an earlier run left some.
    folder = fs::current_path() / "egpws-lookahead" / testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder);
    fs::create_directories(folder / "terrain" / "EGPWS");
    // std::string::copy adds no terminating zero; the limit leaves the field's last byte
    // unwritten.
    folder.string().copy(bed.states->installFolder, sizeof bed.states->installFolder - 1);
    egpws.aircraftRow = kAircraftRow;
    egpws.aircraftRowExact = kAircraftRow;
    egpws.aircraftColumn = 50;
    egpws.aircraftColumnExact = 50;
    egpws.lookAheadDistance = 5.0;
    // 3000 ft is below the ridge's 4,097 ft, so level flight towards it has to alert.
    egpws.altitudeFeet = 3000.0;
    egpws.radioAltitude = 1000;
    nav().RadioAltimeters[0].altitude = 1000;
    // Gear up, because gear and flaps down together would cancel the alert.
    bed.flight_controls->sensors.GearHandlePos = 0;
  }

  // Rows first..last relative to the aircraft at code 40 (4,097 ft), the
  // rest at sea level; every row 100 cells.
  void InstallRidge(int32_t first, int32_t last) {
    // Only the 41 rows around the aircraft get cells; the others stay empty, which keeps the file
    // small.
    TerrainRows rows(kTerrainFileRows);
    for (int32_t r = kAircraftRow - 20; r <= kAircraftRow + 20; ++r) {
      const int32_t off = r - kAircraftRow;
      rows[r].assign(100, off >= first && off <= last ? 40 : 0);
    }
    std::string error;
    ASSERT_TRUE(WriteTerrainFile((folder / "terrain" / "EGPWS" / "KVZGEO.ELV").string(), TerrainFileImage(rows), &error))
        << error;
  }

  uint8_t Scan() {
    egpws.ScanTerrainAhead();
    return block.EGPWS_terrain_alert;
  }

  fs::path folder;
};

TEST_F(EGPWSLookAheadTest, FarRidgeIsACautionNearRidgeAWarning) {
  // With half a mile a cell the ridge begins 3 miles ahead, which is a caution; from row 2 it is
  // one mile, which is a warning.
  InstallRidge(6, 9);
  EXPECT_EQ(Scan(), 1);
  // The file is replaced under the same name, so without the reset the scan could go on using
  // tiles of the old one.
  egpws.ResetTileCache();
  InstallRidge(2, 9);
  EXPECT_EQ(Scan(), 2);

  bed.fde->position.heading_rad = 3.14159265358979;
  EXPECT_EQ(Scan(), 0) << "heading away from it";
  bed.fde->position.heading_rad = 0.0;
  // At a nautical mile of 6,076 ft, the sine of 0.3 gives about 1,796 ft of climb a mile, so the
  // aircraft is at 4,796 ft when it reaches the ridge.
  bed.fde->flightPathAngle_rad = 0.3;
  EXPECT_EQ(Scan(), 0) << "climbing over it";
  bed.fde->flightPathAngle_rad = 0.0;
  // 103 ft above the ridge in level flight is already enough for no alert.
  egpws.altitudeFeet = 4200.0;
  EXPECT_EQ(Scan(), 0) << "above it";
  egpws.altitudeFeet = 3000.0;

  // Only gear and flaps down together cancel the alert.
  bed.flight_controls->sensors.GearHandlePos = 1;
  EXPECT_EQ(Scan(), 2) << "gear down alone";
  bed.flight_controls->sensors.FlapsInput = 1;
  EXPECT_EQ(Scan(), 0) << "configured for landing";
  bed.flight_controls->sensors.GearHandlePos = 0;
  EXPECT_EQ(Scan(), 2) << "flaps down alone";
  nav().RadioAltimeters[0].altitude = 199;
  EXPECT_EQ(Scan(), 0) << "below 200 ft";
  nav().RadioAltimeters[0].altitude = 1000;
  // Altimeter 2 is still valid, so unlike the alert modes the scan does not accept it as a
  // substitute.
  nav().RadioAltimeters[0].valid = 0;
  EXPECT_EQ(Scan(), 0) << "radio altimeter 1 needed";
}

// Twenty cells ahead the steps fall on every other cell, so the far sample of
// a step and the near sample of the step after it are different cells; each
// is judged at its own distance, half a mile a cell.
TEST_F(EGPWSLookAheadTest, EachSampleIsJudgedAtItsOwnDistance) {
  egpws.lookAheadDistance = 20.0;
  InstallRidge(2, 2);
  EXPECT_EQ(Scan(), 2) << "level at 3,000 ft, a mile short of the ridge";
  bed.fde->flightPathAngle_rad = 0.3;  // 1,796 ft a mile: 4,796 ft over the ridge of 4,097 ft
  EXPECT_EQ(Scan(), 0) << "a climb that clears the ridge by the time it gets there";

  // The new ridge needs a new file, and the cached tiles of the old one must go with it.
  egpws.ResetTileCache();
  InstallRidge(20, 20);
  bed.fde->flightPathAngle_rad = 0.0;
  EXPECT_EQ(Scan(), 1) << "ten miles ahead, past every near sample";
  bed.fde->flightPathAngle_rad = 0.02;  // 122 ft a mile: 4,215 ft at ten miles
  EXPECT_EQ(Scan(), 0) << "a shallow climb clears it by then";
}

TEST_F(EGPWSLookAheadTest, RidgeBehindOrNoTerrainFileGivesNoAlert) {
  // The ridge ends one row behind the aircraft, so the scan must not look backwards or at
  // neighbouring rows there.
  InstallRidge(-9, -1);
  EXPECT_EQ(Scan(), 0);

  fs::remove_all(folder / "terrain");
  // Without the reset the scan could still answer from cached tiles and never notice that the file
  // is gone.
  egpws.ResetTileCache();
  // Created just before the scan, so the single line counted below belongs to it: a missing file
  // is logged once and treated as no terrain.
  LogCapture log;
  EXPECT_EQ(Scan(), 0);
  EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
