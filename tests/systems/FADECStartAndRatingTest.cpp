/*
 * Runs the whole FADEC system through starts, limits and rating changes. The tests write levers,
 * switches, requests and sensor values into the shared data blocks, run a number of passes and
 * read the outputs back from the same blocks. State carries over from pass to pass, so the pass
 * counts are part of what is checked: a pass added or removed early in a test shifts the results
 * after it. Requests are consumed by the pass that reads them and have to be written again for a
 * second effect.
 */
#include <gtest/gtest.h>

#include "systems/FADECRatings.h"
#include "tests/systems/FADECTestBed.h"

namespace {

using namespace fadec;

// Both engines at START/FEATHER with starter power and lit caution lamps;
// NH as each test sets it.
class FADECStartTest : public FADECTestBed {
 protected:
  // NH of 20 % lies below the 50 % at which a start ends, so a selected engine can crank. The lamp
  // checks expect this same 255 from a lit SELECT or START lamp.
  FADECStartTest() {
    electrics_->CBs.LeftDC[6][8].powered = 1;
    electrics_->out.advcau_bright = 255;
    for (int i = 0; i < 2; ++i) {
      SetNh(i, 20);
      Engine(i).CL_in_pos = 1;
    }
  }
  void SetNh(int i, double nh) { fde_->engine_Params[i].NH_pct = nh; }
  // Engine numbers count from 1 here, with 0 for no selection, while Engine(i) counts from 0. This
  // writes the request only; the next pass moves it into start_selector and clears it.
  void Select(uint8_t engine) { fadec_->controls.start_selector_trigger = engine; }
  void PressStart() { fadec_->controls.start_button_trigger = 1; }
};

// Both engines go through the full start in one fixture, so each round has to leave the selector,
// the button, the timer and the ignition switches at rest for the next.
TEST_F(FADECStartTest, EachEngineCranksOnSelectorAndButtonAndTheSelectorReturnsWithAClick) {
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const int other = 1 - i;
    Select(static_cast<uint8_t>(i + 1));
    PressStart();
    RunPasses(1);
    EXPECT_EQ(+fadec_->start_selector, i + 1);
    EXPECT_EQ(+fadec_->start_button, 1);
    EXPECT_EQ(+fadec_->controls.start_selector_trigger, 0);
    EXPECT_EQ(+fadec_->controls.start_button_trigger, 0);
    EXPECT_EQ(+Engine(i).out.starter, 1);
    EXPECT_EQ(+Engine(other).out.starter, 0);
    EXPECT_EQ(+Engine(i).start_timer, 419);
    EXPECT_EQ(+fadec_->outputs.light_SELECT, 255);
    EXPECT_EQ(+fadec_->outputs.light_START, 255);
    EXPECT_EQ(+Engine(i).out.ignition, 0);

    // Cranking: the starter holds; ignition comes from the switch alone.
    (i == 0 ? fadec_->controls.ignition1 : fadec_->controls.ignition2) = 1;
    // Exactly 50 % still counts as cranking and 50.1 % further down does not, so the start ends
    // strictly above 50.
    SetNh(i, 50);
    RunPasses(1);
    EXPECT_EQ(+Engine(i).out.starter, 1);
    EXPECT_EQ(+Engine(i).out.ignition, 1);
    EXPECT_EQ(+Engine(other).out.ignition, 0);
    EXPECT_EQ(+sound_->request_switch_sound, 0);

    // Lit: button and selector release, the selector clicks, and the starter
    // drops out on the next pass.
    SetNh(i, 50.1);
    RunPasses(1);
    EXPECT_EQ(+fadec_->start_selector, 0);
    EXPECT_EQ(+fadec_->start_button, 0);
    EXPECT_EQ(+fadec_->outputs.light_START, 0);
    EXPECT_EQ(+sound_->request_switch_sound, 2);
    EXPECT_EQ(+sound_->request_switch_pos.x, 1.0);
    EXPECT_EQ(+sound_->request_switch_pos.y, 0.7);
    EXPECT_EQ(+sound_->request_switch_pos.z, -1.4);
    // The test takes the part of the sound's consumer. Without this reset the 2 would still stand
    // after the next pass and a second click could not be told from the first.
    sound_->request_switch_sound = 0;
    RunPasses(1);
    EXPECT_EQ(+Engine(i).out.starter, 0);
    EXPECT_EQ(+sound_->request_switch_sound, 0);

    // SELECT stays lit until the start timer has run out.
    int lit_passes = 1;
    // The bound of 1000 ends the loop if the lamp never goes out.
    while (fadec_->outputs.light_SELECT != 0 && lit_passes < 1000) {
      RunPasses(1);
      ++lit_passes;
    }
    // The timer still stood at its full 419 when the starter dropped out, so the cranking passes
    // took nothing off it. The pass that dropped the starter is the 1 that lit_passes begins with
    // and brings the timer to 418; 418 more bring it to 0.
    EXPECT_EQ(lit_passes, 419);
    EXPECT_EQ(+Engine(i).start_timer, 0);
    // Left on, engine 1's switch would keep its ignition at 1 and fail the check on the other
    // engine in the second round.
    fadec_->controls.ignition1 = fadec_->controls.ignition2 = 0;
  }
}

// The button does not latch without a selection, and its request is used up all the same. A
// selection made later therefore needs a new press.
TEST_F(FADECStartTest, StartWithoutASelectionEngagesNothing) {
  PressStart();
  RunPasses(1);
  EXPECT_EQ(+fadec_->start_button, 0);
  EXPECT_EQ(+fadec_->controls.start_button_trigger, 0);
  EXPECT_EQ(+Engine(0).out.starter, 0);
  EXPECT_EQ(+Engine(1).out.starter, 0);
  EXPECT_EQ(+fadec_->outputs.light_SELECT, 0);
  EXPECT_EQ(+fadec_->outputs.light_START, 0);
}

TEST_F(FADECStartTest, WithoutStarterPowerNothingCranksAndTheSelectorStays) {
  electrics_->CBs.LeftDC[6][8].powered = 0;
  Select(1);
  PressStart();
  RunPasses(1);
  EXPECT_EQ(+Engine(0).out.starter, 0);
  EXPECT_EQ(+fadec_->outputs.light_SELECT, 0);
  EXPECT_EQ(+fadec_->outputs.light_START, 0);
  // With power, this NH would return the selector with a click. Without it the button still lets
  // go, but the selector stays at 1 and no sound is requested.
  SetNh(0, 60);
  RunPasses(1);
  EXPECT_EQ(+fadec_->start_button, 0);
  EXPECT_EQ(+fadec_->start_selector, 1);
  EXPECT_EQ(+sound_->request_switch_sound, 0);
}

TEST_F(FADECStartTest, SelectingTheOtherEngineCancelsAStartBelow48Percent) {
  SetNh(0, 40);
  SetNh(1, 10);
  Select(1);
  PressStart();
  RunPasses(1);
  ASSERT_EQ(+Engine(0).out.starter, 1);
  Select(2);
  RunPasses(1);
  EXPECT_EQ(+Engine(0).out.starter, 0);
  // A cancelled start clears the timer at once, whereas a completed one lets it run down from 419.
  EXPECT_EQ(+Engine(0).start_timer, 0);
  EXPECT_EQ(+Engine(1).out.starter, 1);  // the button is still latched
  EXPECT_EQ(+fadec_->controls.start_selector_trigger, 0);
}

// Selecting an engine that already runs releases the selector in the same
// pass; the request is consumed, so it clicks once instead of on every pass.
TEST_F(FADECStartTest, SelectingARunningEngineClicksOnce) {
  for (uint8_t engine : {1, 2}) {
    SetNh(engine - 1, 70);
    Select(engine);
    RunPasses(1);
    EXPECT_EQ(+fadec_->start_selector, 0) << int{engine};
    EXPECT_EQ(+fadec_->controls.start_selector_trigger, 0) << int{engine};
    EXPECT_EQ(+sound_->request_switch_sound, 2) << int{engine};
    sound_->request_switch_sound = 0;
    RunPasses(1);
    EXPECT_EQ(+sound_->request_switch_sound, 0) << int{engine};
  }
}

TEST_F(FADECStartTest, TheStarterBreakerCarriesTheLoadWhileAStarterTurns) {
  // Nothing is selected here, so the load follows the sensed state of the starter and not the
  // FADEC's own command.
  electrics_->sensors.eng2_starter = 1;
  RunPasses(1);
  EXPECT_EQ(+electrics_->CBs.LeftDC[6][8].load, 63);
  electrics_->sensors.eng2_starter = 0;
  RunPasses(1);
  EXPECT_EQ(+electrics_->CBs.LeftDC[6][8].load, 0);
}

class FADECLimitsTest : public FADECTestBed {};

// Each engine reads its own air data computer, hence the two temperatures. The ITT limit is
// interpolated: at -16 degrees it lies 28/30 of the way down a 14 degree drop from 838, which is
// 824.93.
TEST_F(FADECLimitsTest, LimitsFollowTheRatingAndEachEnginesStaticAirTemperature) {
  airdata_->ADC[0].outputs.SAT = -16;
  airdata_->ADC[1].outputs.SAT = 50;
  RunPasses(1);  // the lever change to 1020 selects NTOP
  ASSERT_EQ(+Engine(0).engine_rating_mode, kRatingNTOP);
  EXPECT_NEAR(Engine(0).limits.Nh_limit, 97.7, 1e-9);
  EXPECT_NEAR(Engine(0).limits.ITT_limit, 838 - 28.0 / 30 * 14, 1e-9);
  EXPECT_EQ(+Engine(0).limits.NTOP_limit, 100.5);
  EXPECT_EQ(+Engine(0).limits.oil_temp_min, 0.0);
  EXPECT_NEAR(Engine(1).limits.Nh_limit, 98.85, 1e-9);
  EXPECT_NEAR(Engine(1).limits.ITT_limit, 845.8, 1e-9);

  // A take-off request gives MTOP here only because the bleed is set to 1; with the bleed at 3 it
  // would give MCP. MTOP has fixed limits of 100 and 880, and the propeller timer switch raises
  // the lowest oil temperature from 0 to 55.
  Engine(0).bleed_mode = 1;
  Engine(0).engine_rating_mode_override_requested = 1;
  antiice_->controls.prop_timer_sw = 1;
  RunPasses(1);
  ASSERT_EQ(+Engine(0).engine_rating_mode, kRatingMTOP);
  EXPECT_EQ(+Engine(0).limits.Nh_limit, 100.0);
  EXPECT_EQ(+Engine(0).limits.ITT_limit, 880.0);
  EXPECT_EQ(+Engine(0).limits.oil_temp_min, 55.0);

  // Every 32nd engine pass leaves the limits alone.
  RunPasses(29);
  // 1 + 1 + 29 passes have run, so the next is the 32nd. It ignores the new -50 degrees, and the
  // 33rd takes them up. The assertion stops the test if passes are added above.
  ASSERT_EQ(+Engine(1).pass_count, 31u);
  airdata_->ADC[1].outputs.SAT = -50;
  RunPasses(1);
  EXPECT_NEAR(Engine(1).limits.Nh_limit, 98.85, 1e-9);
  RunPasses(1);
  EXPECT_NEAR(Engine(1).limits.Nh_limit, 97.6, 1e-9);
}

// Within a pass the fuel demand is worked out before the limit is written, so it uses the limit of
// the pass before. That is why the first pass gives 0 although it ends with a limit of 97.6.
TEST_F(FADECLimitsTest, TheFuelDemandFollowsTheNhLimitTheFadecWrites) {
  // Ground idle governing 660 rpm from 600: each pass adds 227 counts.
  Engine(0).limits.Nh_limit = 0;  // as at module start
  airdata_->ADC[0].outputs.SAT = -50;
  pseu_->outputs.WOW = 1;
  Engine(0).PL_in_dgr = 30;
  FDEEngineParamsData& p = fde_->engine_Params[0];
  p.NH_pct = p.NHfast_pct = 97.6;
  p.propRPM = 600;
  Engine(0).out.fuel_demand = 15300;
  RunPasses(1);
  EXPECT_EQ(+Engine(0).out.fuel_demand, 0);  // no limit yet
  EXPECT_NEAR(Engine(0).limits.Nh_limit, 97.6, 1e-9);

  // The pass before left the demand at 0, so it is set again. 15300 + 227 would be 15527, which
  // the limit of 97.6 % cuts to 15400.
  Engine(0).out.fuel_demand = 15300;
  RunPasses(1);
  EXPECT_EQ(+Engine(0).out.fuel_demand, 15400);  // (97.6 - 60) / 40 x 16384

  // MTOP raises the limit to 100 % from the next pass on.
  Engine(0).bleed_mode = 1;
  Engine(0).engine_rating_mode_override_requested = 1;
  RunPasses(1);
  EXPECT_EQ(+Engine(0).out.fuel_demand, 15400);
  RunPasses(1);
  // The limit of 100 % now allows (100 - 60) / 40 x 16384 = 16384 counts, so the full step fits:
  // 15400 + 227.
  EXPECT_EQ(+Engine(0).out.fuel_demand, 15627);
}

// Sequences on engine 1 in flight at 35 degrees, at 0 degrees C and sea
// level, each row one pass after setting its lever and request.
class FADECRatingTest : public FADECTestBed {
 protected:
  // Lever positions are 0 fuel off, 1 START/FEATHER, 2 for 850, 3 for 900 and 4 for 1020 rpm.
  // Requests are 1 take-off, 3 back to normal, 4 reduced take-off, 5 climb, 6 cruise and 7 reduced
  // propeller speed landing; 0 is none. Bleed mode 1 is off or minimum, 2 normal and 3 maximum.
  struct Step {
    uint8_t cl, request, bleed_mode;
    int mode, percent;
    const char* note;
  };
  // Nothing is reset between rows, so each one starts from the mode the row before left, and
  // moving a row can change what later rows should expect.
  void RunSteps(const Step* steps, size_t n) {
    for (size_t k = 0; k < n; ++k) {
      const Step& s = steps[k];
      Engine(0).CL_in_pos = s.cl;
      Engine(0).engine_rating_mode_override_requested = s.request;
      Engine(0).bleed_mode = s.bleed_mode;
      RunPasses(1);
      EXPECT_EQ(+Engine(0).engine_rating_mode, s.mode) << s.note;
      EXPECT_EQ(+Engine(0).engine_rating_procent, s.percent) << s.note;
      // A request is cleared even when it has no effect, so it cannot act later when the lever has
      // moved.
      EXPECT_EQ(+Engine(0).engine_rating_mode_override_requested, 0) << s.note;
    }
  }
};

TEST_F(FADECRatingTest, TheModeFollowsTheConditionLeverAndTheCrewsRequests) {
  const Step steps[] = {
      {1, 0, 3, kRatingNone, -1, "START/FEATHER: no rating"},
      {4, 0, 3, kRatingNTOP, 90, "to 1020"},
      {3, 0, 3, kRatingMCL, 91, "to 900"},
      {2, 0, 3, kRatingMCR, 90, "to 850"},
      {2, 1, 3, kRatingMCR, 90, "take-off request away from 1020"},
      {3, 6, 3, kRatingMCR, 90, "cruise request at 900"},
      {3, 5, 3, kRatingMCL, 91, "climb request at 900"},
      {3, 3, 3, kRatingMCL, 91, "back-to-normal request outside RDC TOP"},
      {4, 0, 3, kRatingNTOP, 90, "to 1020"},
      {4, 1, 1, kRatingMTOP, 100, "take-off request, bleed off or minimum"},
      {4, 2, 1, kRatingMTOP, 100, "request 2 does nothing"},
      {4, 0, 2, kRatingMCP, 100, "MTOP at 1020 with normal bleed becomes MCP"},
      {4, 1, 3, kRatingMCP, 100, "take-off request, bleed maximum"},
      {0, 0, 3, kRatingNone, -1, "fuel off"},
  };
  RunSteps(steps, std::size(steps));
  EXPECT_EQ(+shared_cockpit_->SCPower.rating_percent[0], -1);
}

// The rating percent is -1 both at START/FEATHER and with the fuel off, but the bug tells them
// apart with 0 and -1.
TEST_F(FADECRatingTest, TheTorqueBugShowsThePercentOnlyWithTheEngineRunning) {
  struct Row {
    uint8_t cl;
    double bug;
  };
  for (const Row& r : {Row{4, 90}, Row{1, 0}, Row{0, -1}}) {
    Engine(0).CL_in_pos = r.cl;
    RunPasses(1);
    EXPECT_EQ(+Engine(0).trq_bug, r.bug) << int{r.cl};
  }
}

TEST_F(FADECRatingTest, ReducedTakeOffStepsDownAfterADelayAndReturnsToNormal) {
  RunPasses(1);
  ASSERT_EQ(+Engine(0).engine_rating_mode, kRatingNTOP);
  int applied = 0;
  for (int step : {1, 3, 5, 7}) {
    Engine(0).engine_rating_mode_override_requested = 4;
    RunPasses(1);
    EXPECT_EQ(+Engine(0).engine_rating_mode, kRatingRDCTOP);
    EXPECT_EQ(+Engine(0).rating_reduction_step, step);
    // The applied step follows 17 passes after the request was taken.
    RunPasses(15);
    // Counting the request's own pass as the first, 16 passes show the old percent and the 17th
    // the new one. In the second round 89 holds until then and 87 follows.
    EXPECT_EQ(+Engine(0).engine_rating_procent, 90 - applied) << step;
    RunPasses(1);
    EXPECT_EQ(+Engine(0).engine_rating_procent, 90 - step) << step;
    applied = step;
  }
  // The way back has no delay: mode, step and percent are all normal after one pass.
  Engine(0).engine_rating_mode_override_requested = 3;
  RunPasses(1);
  EXPECT_EQ(+Engine(0).engine_rating_mode, kRatingNTOP);
  EXPECT_EQ(+Engine(0).rating_reduction_step, 0);
  EXPECT_EQ(+Engine(0).engine_rating_procent, 90);
}

TEST_F(FADECRatingTest, MtopReturnsToNtopAfter161PassesWithBothLeversBack) {
  Engine(0).bleed_mode = 1;
  Engine(0).engine_rating_mode_override_requested = 1;
  RunPasses(1);
  ASSERT_EQ(+Engine(0).engine_rating_mode, kRatingMTOP);
  RunPasses(159);
  // The request's pass and these 159 make 160 passes in MTOP; the next is the 161st. The bleed
  // stays at 1, since normal or maximum bleed would turn MTOP into MCP first.
  EXPECT_EQ(+Engine(0).engine_rating_mode, kRatingMTOP);
  RunPasses(1);
  EXPECT_EQ(+Engine(0).engine_rating_mode, kRatingNTOP);
}

TEST_F(FADECRatingTest, ReducedPropellerSpeedLandingTogglesAndEndsByItself) {
  for (int i = 0; i < 2; ++i) {
    Engine(i).CL_in_pos = 2;
    Engine(i).PL_in_dgr = 45;
  }
  RunPasses(1);
  ASSERT_EQ(+Engine(0).engine_rating_mode, kRatingMCR);
  Engine(0).engine_rating_mode_override_requested = 7;
  RunPasses(1);
  EXPECT_EQ(+Engine(0).reduced_Np_landing, 1);
  EXPECT_EQ(+Engine(0).engine_rating_mode, kRatingNTOP);
  // While latched the propeller keeps 850 rpm whatever the lever asks.
  Engine(0).CL_in_pos = 3;
  RunPasses(1);
  EXPECT_EQ(+Engine(0).engine_rating_mode, kRatingNTOP);
  EXPECT_EQ(+Engine(0).Np_ref, 850);
  // A second request switches it off; the next pass sees a lever change.
  Engine(0).engine_rating_mode_override_requested = 7;
  RunPasses(1);
  EXPECT_EQ(+Engine(0).reduced_Np_landing, 0);
  EXPECT_EQ(+Engine(0).engine_rating_mode, kRatingMCR);
  RunPasses(1);
  EXPECT_EQ(+Engine(0).engine_rating_mode, kRatingMCL);
  EXPECT_EQ(+Engine(0).Np_ref, 900);

  // Left on, it ends 420 passes later below 1020.
  Engine(0).CL_in_pos = 2;
  Engine(0).engine_rating_mode_override_requested = 7;
  RunPasses(1);
  ASSERT_EQ(+Engine(0).reduced_Np_landing, 1);
  RunPasses(419);
  EXPECT_EQ(+Engine(0).reduced_Np_landing, 1);
  RunPasses(1);
  EXPECT_EQ(+Engine(0).reduced_Np_landing, 0);
  // Running out leaves NTOP in place, although the lever at 850 asks for cruise. Switching it off
  // by request, as above, went back to MCR.
  EXPECT_EQ(+Engine(0).engine_rating_mode, kRatingNTOP);

  // Touch-down ends it at once.
  Engine(0).engine_rating_mode_override_requested = 7;
  RunPasses(1);
  ASSERT_EQ(+Engine(0).reduced_Np_landing, 1);
  // Only the request's pass has run of the 420, so it is the weight on wheels that ends it here.
  pseu_->outputs.WOW = 1;
  RunPasses(1);
  EXPECT_EQ(+Engine(0).reduced_Np_landing, 0);
}

// Uptrim needs no crew request: the bleed alone decides between MTOP and MCP. Once engine 2 shows
// oil pressure and excess torque, engine 1 falls back to NTOP although its uptrim signal is still
// set.
TEST_F(FADECRatingTest, UptrimRaisesTheRatingUnlessTheOtherEngineRunsNormally) {
  pcu_->PCUs[0].outs_.uptrim = 1;
  Engine(0).bleed_mode = 1;
  RunPasses(1);
  EXPECT_EQ(+Engine(0).uptrim, 1);
  EXPECT_EQ(+Engine(0).engine_rating_mode, kRatingMTOP);
  Engine(0).bleed_mode = 3;
  RunPasses(1);
  EXPECT_EQ(+Engine(0).engine_rating_mode, kRatingMCP);
  oil_->outs_.oil_pressure_psi[1] = 55;
  fde_->engine_Params[1].excessTorque = 1001;
  RunPasses(2);  // engine 1 takes engine 2's oil reading of the pass before
  EXPECT_EQ(+Engine(0).engine_rating_mode, kRatingNTOP);
}

TEST_F(FADECRatingTest, TheAutofeatherTestForcesNtopAtNinetyPercent) {
  airdata_->ADC[0].outputs.SAT = 45;  // above the NTOP corner at 3000 ft: 74 %
  airdata_->ADC[0].outputs.altitude = 3000;
  Engine(0).CL_in_pos = 2;
  pcu_->AF_test_counter = 500;
  RunPasses(1);
  EXPECT_EQ(+Engine(0).engine_rating_mode, kRatingNTOP);
  EXPECT_EQ(+Engine(0).engine_rating_procent, 90);
  EXPECT_EQ(+shared_cockpit_->SCPower.rating_percent[0], 90);
  pcu_->AF_test_counter = 0;
  RunPasses(1);
  // With the test over, the percent comes from the table again: 74 is the normal take-off figure
  // for 45 degrees at 3000 ft.
  EXPECT_EQ(+Engine(0).engine_rating_procent, 74);
}

}  // namespace
