/*
 * Runs the fire system on a small bench and checks its detection, lamps, bottles and timers. The
 * fixture builds one registry, takes the electrical block from it and then the system with its own
 * fire block. The tests play the outside world: they write failures, switches, handles and
 * breakers into these two blocks, run passes and read back the results. Time exists only as a
 * number of Update calls, so a delay is tested by running up to its last pass and then one more.
 * Table tests share one system between rows, so a row must set again what an earlier one changed.
 */
#include "systems/CFireSystem.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <memory>

#include "blocks/ElectricalSystemData.h"
#include "framework/CProp.h"
#include "tests/support/BlockCleanup.h"

namespace {

constexpr uint8_t kBright = 128;  // caution brightness, told apart from the logic's 1

// The fire system reads only the electrical block: its breakers and the lamp
// brightness. Every fire breaker starts powered.
class FireBed : public ::testing::Test {
 protected:
  // The initialisers run in the order the members are declared, so the registry exists before the
  // electrical block and the system take it. The fire block comes from the finished system, hence
  // the assignment in the body.
  FireBed() : electrics(GetElectricalSystemData(&reg)), system(std::make_unique<CFireSystem>(&reg)) {
    fire = system->block();
    electrics->out.advcau_bright = kBright;
    for (electricsCBType* cb : Breakers()) cb->powered = 1;
  }
  // Members are destroyed only after this body has run, so without the explicit reset the system
  // would outlive the blocks released here.
  ~FireBed() override {
    system.reset();
    ReleaseAllBlocks(reg);
  }

  void RunPasses(int n) {
    for (int i = 0; i < n; ++i) system->Update();
  }

  // Gives pointers into the electrical block, so a write through them changes what the system
  // reads. A breaker missing from this list would not be powered by the constructor.
  std::array<electricsCBType*, 7> Breakers() {
    auto& cb = electrics->CBs;
    return {&cb.LeftDC[7][10], &cb.RightDC[7][9], &cb.RightDC[7][7], &cb.RightDC[5][12],
            &cb.RightDC[2][7], &cb.RightDC[2][6], &cb.RightDC[7][15]};
  }
  // These accessors return references, so an assignment to powered changes the block itself. Their
  // positions must stay in step with the list in Breakers.
  electricsCBType& Engine1Detection() { return electrics->CBs.LeftDC[7][10]; }
  electricsCBType& Engine2Detection() { return electrics->CBs.RightDC[7][9]; }
  electricsCBType& ApuDetection() { return electrics->CBs.RightDC[7][7]; }
  // One breaker serves two uses: without it the engine bottles do not fire, and the delay of the
  // low-rate baggage bottle starts over.
  electricsCBType& Extinguishing() { return electrics->CBs.RightDC[2][7]; }
  electricsCBType& EngineSquibs() { return electrics->CBs.RightDC[2][6]; }
  electricsCBType& ApuBottle() { return electrics->CBs.RightDC[7][15]; }

  CProp reg;
  ElectricalSystemData* electrics;
  std::unique_ptr<CFireSystem> system;
  FireSystemData* fire;
};

TEST_F(FireBed, EngineFireFlashesAndSoundsUntilResetThenForgetsTheReset) {
  // GIVEN a forced engine 2 fire
  fire->failures.force_engine2_fire = 1;

  // WHEN the warning is not reset THEN the lamp alternates and the aural sounds
  for (int pass = 1; pass <= 4; ++pass) {
    // Single passes, so that both halves of the flashing are seen: 128 on passes 1 and 3, 0 on
    // passes 2 and 4. The handle lamp and the aural request must not follow that rhythm.
    RunPasses(1);
    EXPECT_EQ(fire->Engine2FireDetected, 1);
    EXPECT_EQ(fire->outputs.handle2_light, kBright);
    EXPECT_EQ(fire->outputs.EngineFire_glareshield_light, pass % 2 == 1 ? kBright : 0) << "pass " << pass;
    EXPECT_EQ(fire->EngineFireAuralRequest, 1);
  }

  // WHEN reset THEN steady and silent, and the momentary switch is released
  fire->controls.ENGINE_FIRE_WARN_RESET_SW = 1;
  // Three passes in a row tell a steady lamp from a flashing one, which would be dark on at least
  // one of them.
  for (int pass = 0; pass < 3; ++pass) {
    RunPasses(1);
    EXPECT_EQ(fire->outputs.EngineFire_glareshield_light, kBright);
    EXPECT_EQ(fire->EngineFireAuralRequest, 0);
  }
  EXPECT_EQ(fire->controls.ENGINE_FIRE_WARN_RESET_SW, 0);

  // WHEN the fire goes out and a new one starts THEN the warning sounds again
  fire->failures.force_engine2_fire = 0;
  // This pass without a fire is what makes the system drop the reset.
  RunPasses(1);
  EXPECT_EQ(fire->outputs.EngineFire_glareshield_light, 0);
  EXPECT_EQ(fire->EngineFireAuralRequest, 0);
  fire->failures.force_engine1_fire = 1;
  RunPasses(1);
  EXPECT_EQ(fire->EngineFireAuralRequest, 1);
  EXPECT_EQ(fire->outputs.handle1_light, kBright);
  EXPECT_EQ(fire->outputs.handle2_light, 0);
}

// A reset pressed with no fire present is used up on that pass. If it were kept, the fire forced
// on the next pass would start silent.
TEST_F(FireBed, ResetWithoutAFireIsNotKept) {
  fire->controls.ENGINE_FIRE_WARN_RESET_SW = 1;
  RunPasses(1);
  fire->failures.force_engine1_fire = 1;
  RunPasses(1);
  EXPECT_EQ(fire->EngineFireAuralRequest, 1);
}

TEST_F(FireBed, DetectionFollowsFailuresTestSwitchAndBreakers) {
  // The detected values are compared with exactly 1, so the row that forces 200 fails if the
  // system copies the failure byte instead of normalising it.
  struct Row {
    uint8_t force1, force2, force_apu, test_switch;
    bool eng1_cb, eng2_cb, apu_cb;
    uint8_t detected1, detected2, apu_detected;
    uint8_t fault_left, fault_right;  // both loops of that side
    const char* note;
  };
  // The sixth row forces all three fires with all three breakers out: nothing is detected, and the
  // loop faults of both engines light instead. In the test rows the switch position picks the
  // engine, and the fault lamps of that side light even while its detector has power.
  const Row rows[] = {
      {0, 0, 0, 0, true, true, true, 0, 0, 0, 0, 0, "nothing"},
      {1, 0, 0, 0, true, true, true, 1, 0, 0, 0, 0, "forced engine 1 fire"},
      {0, 1, 0, 0, true, true, true, 0, 1, 0, 0, 0, "forced engine 2 fire"},
      {0, 0, 1, 0, true, true, true, 0, 0, 1, 0, 0, "forced APU fire"},
      {200, 0, 0, 0, true, true, true, 1, 0, 0, 0, 0, "a failure byte of any non-zero value reads 1"},
      {1, 1, 1, 0, false, false, false, 0, 0, 0, kBright, kBright, "detection breakers unpowered: loop faults"},
      {0, 0, 0, 1, true, true, true, 1, 0, 0, kBright, 0, "test 1 detects engine 1 only"},
      {0, 0, 0, 2, true, true, true, 0, 1, 0, 0, kBright, "test 2 detects engine 2 only"},
      {0, 0, 0, 2, true, false, true, 0, 0, 0, 0, kBright, "test 2 without its breaker: fault lamps only"},
      {0, 0, 0, 1, false, true, true, 0, 0, 0, kBright, 0, "test 1 without its breaker: fault lamps only"},
  };
  // The system carries its state from row to row, so a row writes all seven inputs. One left out
  // would keep its previous value.
  for (const Row& r : rows) {
    fire->failures.force_engine1_fire = r.force1;
    fire->failures.force_engine2_fire = r.force2;
    fire->failures.force_apu_fire = r.force_apu;
    fire->controls.ENGINE_TEST_DETECTION_SW = r.test_switch;
    Engine1Detection().powered = r.eng1_cb;
    Engine2Detection().powered = r.eng2_cb;
    ApuDetection().powered = r.apu_cb;
    RunPasses(1);
    EXPECT_EQ(fire->Engine1FireDetected, r.detected1) << r.note;
    EXPECT_EQ(fire->Engine2FireDetected, r.detected2) << r.note;
    EXPECT_EQ(fire->ApuFireDetected, r.apu_detected) << r.note;
    EXPECT_EQ(fire->outputs.handle1_light, r.detected1 ? kBright : 0) << r.note;
    EXPECT_EQ(fire->outputs.handle2_light, r.detected2 ? kBright : 0) << r.note;
    EXPECT_EQ(fire->outputs.FaultA_L_light, r.fault_left) << r.note;
    EXPECT_EQ(fire->outputs.FaultB_L_light, r.fault_left) << r.note;
    EXPECT_EQ(fire->outputs.FaultA_R_light, r.fault_right) << r.note;
    EXPECT_EQ(fire->outputs.FaultB_R_light, r.fault_right) << r.note;
  }
}

TEST_F(FireBed, LoopFaultFlagsLightTheirOwnLamps) {
  // Offsets in the order of the loop fault flags: 0 is loop A left, 1 loop B left, 2 loop A right,
  // 3 loop B right. A lamp can then be indexed like its flag.
  const size_t lamps[] = {offsetof(FireOutputsType, FaultA_L_light), offsetof(FireOutputsType, FaultB_L_light),
                          offsetof(FireOutputsType, FaultA_R_light), offsetof(FireOutputsType, FaultB_R_light)};
  const auto* out = reinterpret_cast<const uint8_t*>(&fire->outputs);
  for (int flag = 0; flag < 4; ++flag) {
    // Sets one flag and clears the other three, so a fault of the round before cannot light a lamp
    // in this one.
    for (int i = 0; i < 4; ++i) fire->loopFaultFlags[i] = i == flag;
    RunPasses(1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[lamps[i]], i == flag ? kBright : 0) << "flag " << flag << " lamp " << i;
  }
}

TEST_F(FireBed, ADetectorThatLosesItsPowerRaisesItsLoopFaultsUntilThePowerReturns) {
  // An outside failure on loop B of the right engine stays whatever the power does.
  fire->loopFaultFlags[3] = 1;
  Engine1Detection().powered = 0;
  RunPasses(1);
  EXPECT_EQ(fire->loopFaultFlags[0], 1);
  EXPECT_EQ(fire->loopFaultFlags[1], 1);
  EXPECT_EQ(fire->loopFaultFlags[2], 0) << "engine 2's detector still has its power";
  // Flag 3 was already up before this power loss, so flag 2 is the one that shows it. The system
  // must still remember that flag 3 was not its own doing.
  Engine2Detection().powered = 0;
  RunPasses(1);
  EXPECT_EQ(fire->loopFaultFlags[2], 1);
  Engine1Detection().powered = 1;
  Engine2Detection().powered = 1;
  // One pass with the power restored clears the three flags that its loss raised. Clearing all
  // four would erase the failure set from outside.
  RunPasses(1);
  EXPECT_EQ(fire->loopFaultFlags[0], 0);
  EXPECT_EQ(fire->loopFaultFlags[1], 0);
  EXPECT_EQ(fire->loopFaultFlags[2], 0);
  EXPECT_EQ(fire->loopFaultFlags[3], 1) << "the failure is not the power's to clear";
}

TEST_F(FireBed, EachEngineBottleGoesIntoTheEngineWhoseHandleIsPulled) {
  // The bottle values are not flags: they hold the number of the engine that received the bottle,
  // 0 while it is full. An aft_bottle of 2 means the aft bottle went into engine 2.
  struct Row {
    uint8_t handle;  // 1 or 2
    uint8_t switch_position;
    bool extinguishing_cb, squib_cb;
    uint8_t fwd_bottle, aft_bottle;
    const char* note;
  };
  const Row rows[] = {
      {1, 1, true, true, 0, 1, "engine 1, switch 1: aft bottle into engine 1"},
      {1, 2, true, true, 1, 0, "engine 1, switch 2: forward bottle into engine 1"},
      {2, 1, true, true, 0, 2, "engine 2, switch 1: aft bottle into engine 2"},
      {2, 2, true, true, 2, 0, "engine 2, switch 2: forward bottle into engine 2"},
      {2, 3, true, true, 0, 0, "an unknown switch position fires nothing"},
      {1, 1, false, true, 0, 0, "no extinguishing power"},
      {1, 2, true, false, 0, 0, "no squib power"},
      {0, 1, true, true, 0, 0, "no handle pulled"},
  };
  for (const Row& r : rows) {
    // Refills the bottles, since one emptied by an earlier row could not be fired again.
    fire->bottles = {};
    fire->controls.handle1_pulled = r.handle == 1;
    fire->controls.handle2_pulled = r.handle == 2;
    // Engine 1's switch is used for handle 0, so an unpulled handle is tested.
    (r.handle == 2 ? fire->controls.ENGINE_2_EXTG_SW : fire->controls.ENGINE_1_EXTG_SW) = r.switch_position;
    Extinguishing().powered = r.extinguishing_cb;
    EngineSquibs().powered = r.squib_cb;
    RunPasses(1);
    EXPECT_EQ(fire->bottles.engine_FWD_bottle_discharged, r.fwd_bottle) << r.note;
    EXPECT_EQ(fire->bottles.engine_AFT_bottle_discharged, r.aft_bottle) << r.note;
    // Both switches must read 0 after the pass, also where nothing was fired. Otherwise a press
    // made without power could fire a bottle once the power came back.
    EXPECT_EQ(fire->controls.ENGINE_1_EXTG_SW, 0) << r.note;
    EXPECT_EQ(fire->controls.ENGINE_2_EXTG_SW, 0) << r.note;
  }
}

TEST_F(FireBed, AnEmptyBottleCannotBeFiredAgainAndBothHandlesShowIt) {
  // GIVEN both handles pulled, all bottles full: every arming lamp lit
  fire->controls.handle1_pulled = 1;
  fire->controls.handle2_pulled = 1;
  RunPasses(1);
  EXPECT_EQ(fire->outputs.Engine_1_BottleArmingAft_light, kBright);
  EXPECT_EQ(fire->outputs.Engine_2_BottleArmingAft_light, kBright);
  EXPECT_EQ(fire->outputs.Engine_BottleLow_light, 0);

  // WHEN engine 1 takes the aft bottle and engine 2 then tries it too
  fire->controls.ENGINE_1_EXTG_SW = 1;
  // Two separate passes fix the order of the shots: engine 1 has emptied the aft bottle before
  // engine 2 asks for it.
  RunPasses(1);
  fire->controls.ENGINE_2_EXTG_SW = 1;
  RunPasses(1);

  // THEN the bottle stays with engine 1 and both handles show it empty
  EXPECT_EQ(fire->bottles.engine_AFT_bottle_discharged, 1);
  EXPECT_EQ(fire->outputs.Engine_1_BottleArmingAft_light, 0);
  EXPECT_EQ(fire->outputs.Engine_2_BottleArmingAft_light, 0);
  // The forward lamps stay lit because only the aft bottle is gone, while one empty bottle is
  // enough for the low lamp.
  EXPECT_EQ(fire->outputs.Engine_1_BottleArmingFwd_light, kBright);
  EXPECT_EQ(fire->outputs.Engine_2_BottleArmingFwd_light, kBright);
  EXPECT_EQ(fire->outputs.Engine_BottleLow_light, kBright);

  // A handle pushed back in shows no arming lamps.
  fire->controls.handle2_pulled = 0;
  RunPasses(1);
  EXPECT_EQ(fire->outputs.Engine_2_BottleArmingFwd_light, 0);
}

TEST_F(FireBed, ApuBottleDischargesByItselfAfterTwentyNineFirePasses) {
  fire->failures.force_apu_fire = 1;
  // The fire lasts 28 passes here, one short of the discharge on the 29th.
  RunPasses(28);
  EXPECT_EQ(fire->bottles.APU_bottle_discharged, 0);
  EXPECT_EQ(fire->outputs.APU_FIRE_light, kBright);
  EXPECT_EQ(fire->outputs.APU_BottleArm_light, kBright);
  EXPECT_EQ(fire->outputs.APU_BottleLow_light, 0);
  RunPasses(1);
  EXPECT_EQ(fire->bottles.APU_bottle_discharged, 1);
  // The low lamp is checked one pass after the discharge, so the test does not fix whether it
  // already lights on the discharge pass.
  RunPasses(1);
  EXPECT_EQ(fire->outputs.APU_BottleLow_light, kBright);
}

TEST_F(FireBed, ApuBottleNeedsAFireAndItsBreaker) {
  struct Row {
    uint8_t force_apu;
    bool bottle_cb;
    int passes;
    uint8_t discharged;
    const char* note;
  };
  // The last row runs 40 passes, beyond the 29 after which the timer would discharge the bottle,
  // so it rules out switch and timer alike. The first row's single pass is too short for the
  // timer, so there the switch must have fired it.
  const Row rows[] = {
      {1, true, 1, 1, "the switch fires at once with a fire"},
      {0, true, 1, 0, "the switch does nothing without a fire"},
      {1, false, 40, 0, "no bottle power: neither the switch nor the timer fires it"},
  };
  for (const Row& r : rows) {
    fire->bottles.APU_bottle_discharged = 0;
    fire->failures.force_apu_fire = r.force_apu;
    ApuBottle().powered = r.bottle_cb;
    for (int i = 0; i < r.passes; ++i) {
      fire->controls.APU_EXTG_SW = 1;
      RunPasses(1);
      EXPECT_EQ(fire->controls.APU_EXTG_SW, 0) << r.note;
    }
    EXPECT_EQ(fire->bottles.APU_bottle_discharged, r.discharged) << r.note;
    fire->failures.force_apu_fire = 0;
    RunPasses(1);  // the fire goes: the timer starts again
  }
}

TEST_F(FireBed, ApuFireTestLightsForSixtyOnePassesThenReleasesItself) {
  fire->controls.APU_FIRE_TEST_SW = 1;
  // On pass 61 the switch already reads 0 while the lamps are still lit; they go dark on pass 62.
  // The run is longer than the 29 passes that discharge the bottle in a fire, so a test counted as
  // a fire would empty it.
  for (int pass = 1; pass <= 61; ++pass) {
    RunPasses(1);
    EXPECT_EQ(fire->ApuFireDetected, 1) << "pass " << pass;
    EXPECT_EQ(fire->outputs.APU_FIRE_light, kBright);
    EXPECT_EQ(fire->outputs.APU_BottleArm_light, kBright);
    EXPECT_EQ(fire->outputs.APU_BottleLow_light, kBright);
    EXPECT_EQ(fire->outputs.APU_Fault_light, kBright);
    EXPECT_EQ(fire->controls.APU_FIRE_TEST_SW, pass < 61 ? 1 : 0) << "pass " << pass;
  }
  // The test is no fire: the bottle stays full.
  EXPECT_EQ(fire->bottles.APU_bottle_discharged, 0);
  RunPasses(1);
  EXPECT_EQ(fire->ApuFireDetected, 0);
  EXPECT_EQ(fire->outputs.APU_Fault_light, 0);

  // A new test runs its full length again.
  fire->controls.APU_FIRE_TEST_SW = 1;
  // Stops one pass before the release on the 61st. If the counter had kept anything from the first
  // test, the switch would already be back at 0.
  RunPasses(60);
  EXPECT_EQ(fire->controls.APU_FIRE_TEST_SW, 1);
}

TEST_F(FireBed, BaggageSmokeFollowsFailuresTestSwitchesAndBreaker) {
  struct Row {
    uint8_t force_aft, force_fwd, test_aft, test_fwd;
    bool smoke_cb;
    uint8_t aft, fwd;
    const char* note;
  };
  // A forced fire and a test switch give the same result. The last row sets all four at once to
  // show that none gets past the missing detector power.
  const Row rows[] = {
      {1, 0, 0, 0, true, 1, 0, "forced aft fire"},
      {0, 1, 0, 0, true, 0, 1, "forced forward fire"},
      {0, 0, 1, 0, true, 1, 0, "aft test"},
      {0, 0, 0, 1, true, 0, 1, "forward test"},
      {1, 1, 1, 1, false, 0, 0, "no detector power"},
  };
  for (const Row& r : rows) {
    fire->failures.force_aft_baggage_cmpt_fire = r.force_aft;
    fire->failures.force_fwd_baggage_cmpt_fire = r.force_fwd;
    fire->controls.BAGGAGE_AFT_TEST_SW = r.test_aft;
    fire->controls.BAGGAGE_FWD_TEST_SW = r.test_fwd;
    electrics->CBs.RightDC[5][12].powered = r.smoke_cb;
    RunPasses(1);
    EXPECT_EQ(fire->AftBaggageSmokeDetected, r.aft) << r.note;
    EXPECT_EQ(fire->FwdBaggageSmokeDetected, r.fwd) << r.note;
    const uint8_t aft_lamp = r.aft ? kBright : 0;
    EXPECT_EQ(fire->outputs.BaggageAft_Smoke_light, aft_lamp) << r.note;
    EXPECT_EQ(fire->outputs.BaggageAft_VentInlt_light, aft_lamp) << r.note;
    EXPECT_EQ(fire->outputs.BaggageAft_VentOutlt_light, aft_lamp) << r.note;
    EXPECT_EQ(fire->outputs.BaggageAft_Extg_light, aft_lamp) << r.note;
    EXPECT_EQ(fire->outputs.BaggageFwd_Smoke_light, r.fwd ? kBright : 0) << r.note;
    EXPECT_EQ(fire->outputs.BaggageFwd_Extg_light, r.fwd ? kBright : 0) << r.note;
  }
}

TEST_F(FireBed, ForwardDischargeFiresTheLowRateBottleAtOnce) {
  fire->failures.force_fwd_baggage_cmpt_fire = 1;
  RunPasses(1);
  EXPECT_EQ(fire->outputs.Baggage_bottle_ForwardArm_light, kBright);
  EXPECT_EQ(fire->outputs.Baggage_bottle_ForwardLow_light, 0);

  fire->controls.BAGGAGE_FWD_EXTG_SW = 1;
  RunPasses(1);
  EXPECT_EQ(fire->controls.BAGGAGE_FWD_EXTG_SW, 0);
  EXPECT_EQ(fire->bottles.fwd_HRD_baggage_comp_bottle_discharged, 1);
  // The low-rate bottle is shared: 1 records that it went into the forward compartment, 2 in the
  // aft tests below. Here it goes in the same pass as the forward bottle.
  EXPECT_EQ(fire->bottles.LRD_baggage_comp_bottle_discharged, 1);
  EXPECT_EQ(fire->outputs.Baggage_bottle_ForwardArm_light, 0);
  EXPECT_EQ(fire->outputs.Baggage_bottle_ForwardLow_light, kBright);
}

TEST_F(FireBed, AftDischargeFiresTheLowRateBottleAfterItsDelay) {
  // GIVEN aft smoke and the aft switch
  fire->failures.force_aft_baggage_cmpt_fire = 1;
  fire->controls.BAGGAGE_AFT_EXTG_SW = 1;
  RunPasses(1);
  EXPECT_EQ(fire->bottles.aft_HRD_baggage_comp_bottle_discharged, 1);
  EXPECT_EQ(fire->controls.BAGGAGE_AFT_EXTG_SW, 0);

  // THEN the low-rate bottle stays full, its aft lamp dark, through the delay
  RunPasses(kAftLowRateDelayPasses - 1);
  // The discharge pass and the run above make exactly kAftLowRateDelayPasses. The arming lamp must
  // be dark although the low-rate bottle is still full.
  EXPECT_EQ(fire->bottles.LRD_baggage_comp_bottle_discharged, 0);
  EXPECT_EQ(fire->outputs.Baggage_bottle_AftLow_light, 0);
  EXPECT_EQ(fire->outputs.Baggage_bottle_AftArm_light, 0);

  // and goes into the aft compartment on the pass after it, lamp lit
  RunPasses(1);
  EXPECT_EQ(fire->bottles.LRD_baggage_comp_bottle_discharged, 2);
  EXPECT_EQ(fire->outputs.Baggage_bottle_AftLow_light, kBright);
}

TEST_F(FireBed, AftLowRateDelayStartsOverAfterAPowerLoss) {
  fire->failures.force_aft_baggage_cmpt_fire = 1;
  fire->controls.BAGGAGE_AFT_EXTG_SW = 1;
  RunPasses(3000);
  Extinguishing().powered = 0;
  RunPasses(1);
  Extinguishing().powered = 1;
  // The full delay runs again without a discharge, which could not be if the 3000 passes before
  // the power loss still counted. One more pass then fires the bottle into the aft compartment.
  RunPasses(kAftLowRateDelayPasses);
  EXPECT_EQ(fire->bottles.LRD_baggage_comp_bottle_discharged, 0);
  RunPasses(1);
  EXPECT_EQ(fire->bottles.LRD_baggage_comp_bottle_discharged, 2);
}

TEST_F(FireBed, FloodedStatesLastTwoHundredFortyPassesAndCountEngineBottles) {
  // GIVEN both engine bottles into engine 1 and both baggage high-rate bottles
  fire->bottles.engine_FWD_bottle_discharged = 1;
  fire->bottles.engine_AFT_bottle_discharged = 1;
  fire->bottles.fwd_HRD_baggage_comp_bottle_discharged = 1;
  fire->bottles.aft_HRD_baggage_comp_bottle_discharged = 1;

  // The bottles are set by hand, without handles or switches, so flooding depends on the bottle
  // values alone. Both engine bottles hold 1, hence engine1_flooded is 2 and engine 2 has none.
  RunPasses(1);
  EXPECT_EQ(fire->bottles.engine1_flooded, 2);
  EXPECT_EQ(fire->bottles.engine2_flooded, 0);
  EXPECT_EQ(fire->bottles.fwd_HRD_baggage_comp_flooded, 1);
  EXPECT_EQ(fire->bottles.aft_HRD_baggage_comp_flooded, 1);
  // With the first pass this makes kFloodedPasses, the last pass on which the states hold. The
  // next one drops them to 0 although the bottles stay discharged.
  RunPasses(kFloodedPasses - 1);
  EXPECT_EQ(fire->bottles.engine1_flooded, 2);
  EXPECT_EQ(fire->bottles.aft_HRD_baggage_comp_flooded, 1);

  RunPasses(1);
  EXPECT_EQ(fire->bottles.engine1_flooded, 0);
  EXPECT_EQ(fire->bottles.fwd_HRD_baggage_comp_flooded, 0);
  EXPECT_EQ(fire->bottles.aft_HRD_baggage_comp_flooded, 0);
  EXPECT_EQ(fire->bottles.APU_flooded, 0);
}

TEST_F(FireBed, SplitEngineBottlesFloodEachEngineWithOne) {
  fire->bottles.engine_FWD_bottle_discharged = 2;
  fire->bottles.engine_AFT_bottle_discharged = 1;
  RunPasses(1);
  EXPECT_EQ(fire->bottles.engine1_flooded, 1);
  EXPECT_EQ(fire->bottles.engine2_flooded, 1);
}

TEST_F(FireBed, FloodedStatesNeverReturnAndFloodAgainAfterABottleReset) {
  // GIVEN a discharged engine bottle, held for more than the 16-bit range
  fire->bottles.engine_AFT_bottle_discharged = 2;
  fire->bottles.fwd_HRD_baggage_comp_bottle_discharged = 1;
  RunPasses(kFloodedPasses);
  // 70000 passes go beyond 65535, where a 16-bit counter would wrap to 0 and flooding could begin
  // anew. The first pass checked here comes right after the kFloodedPasses run, when the states
  // must be gone.
  for (int pass = kFloodedPasses; pass < 70000; ++pass) {
    RunPasses(1);
    if (fire->bottles.engine2_flooded != 0 || fire->bottles.fwd_HRD_baggage_comp_flooded != 0) {
      ADD_FAILURE() << "flooded again on pass " << pass + 1;
      break;
    }
  }

  // WHEN the bottles are reset from outside and fired again THEN they flood again
  fire->bottles.engine_AFT_bottle_discharged = 0;
  fire->bottles.fwd_HRD_baggage_comp_bottle_discharged = 0;
  // Gives the system one pass with the bottles full, so that the next shot is a new discharge and
  // not the old one continued.
  RunPasses(1);
  fire->controls.handle2_pulled = 1;
  fire->controls.ENGINE_2_EXTG_SW = 1;
  fire->failures.force_fwd_baggage_cmpt_fire = 1;
  fire->controls.BAGGAGE_FWD_EXTG_SW = 1;
  RunPasses(1);
  EXPECT_EQ(fire->bottles.engine2_flooded, 1);
  EXPECT_EQ(fire->bottles.fwd_HRD_baggage_comp_flooded, 1);
}

TEST_F(FireBed, LampTestLightsEveryFireLampButTheGlareshieldWarning) {
  electrics->out.adv_test = 1;
  RunPasses(1);
  const auto* out = reinterpret_cast<const uint8_t*>(&fire->outputs);
  // Walks the outputs byte by byte, so a lamp added to the type is tested without a change here.
  // That holds only while the type consists of one-byte lamps: padding or a wider member would
  // fail the comparison.
  for (size_t i = 0; i < sizeof(FireOutputsType); ++i) {
    if (i == offsetof(FireOutputsType, EngineFire_glareshield_light))
      EXPECT_EQ(out[i], 0) << "glareshield lamp";
    else
      EXPECT_EQ(out[i], kBright) << "lamp byte " << i;
  }

  // With both essential buses low the brightness is 0 and nothing shows.
  electrics->out.advcau_bright = 0;
  // The lamp test is still on and a fire is forced as well, so two causes ask for light and the
  // zero brightness must win over both.
  fire->failures.force_engine1_fire = 1;
  RunPasses(1);
  for (size_t i = 0; i < sizeof(FireOutputsType); ++i) EXPECT_EQ(out[i], 0) << "lamp byte " << i;
}

}  // namespace
