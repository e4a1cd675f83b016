#include "systems/CPCUSystem.h"

#include <gtest/gtest.h>

#include <cmath>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/OilSystemData.h"
#include "systems/COilSystem.h"
#include "systems/FADECRatings.h"
#include "tests/systems/SystemTestBed.h"

namespace {

constexpr double kDeg = 0.017453292519943295;
constexpr double kFeathered = 1.5184306059759844;

// Both units powered with full pitch-actuator oil pressure on the ground, the
// engines' levers, torques and speeds set by each test in the engine
// control's block, and the caution lamps bright.
class CPCUSystemTest : public SystemTestBed<CPCUSystem> {
 protected:
  CPCUSystemTest() {
    electrics_->out.advcau_bright = 255;
    electrics_->CBs.RightDC[6][9].powered = 1;
    electrics_->CBs.LeftDC[6][10].powered = 1;
    for (int i = 0; i < 2; ++i) {
      Oil(i, kOilPitchActFine).Pressure = 900;
      Oil(i, kOilPitchActCoarse).Pressure = 900;
    }
  }

  FluidNode& Oil(int engine, int node) { return oil_->OilSystems[engine].nodes[node]; }
  FADEC_engines_type& Engine(int i) { return fadec_->FADEC_engines[i]; }
  SinglePCUType& Unit(int i) { return pcu_->PCUs[i]; }
  void SetEngine(int i, double pl_dgr, double torque_pct, int16_t prop_rpm = 1000, uint8_t cl = 4) {
    Engine(i).PL_in_dgr = pl_dgr;
    Engine(i).sensors.prop_trq = torque_pct;
    Engine(i).sensors.prop_rpm = prop_rpm;
    Engine(i).CL_in_pos = cl;
    Engine(i).int_system_mode = cl >= 2 ? 4 : cl;
  }
  void PowerAuxPump(int unit) {
    if (unit == 0) {
      electrics_->CBs.RightDC[4][4].powered = 1;
      electrics_->CBs.RightDC[4][1].powered = 1;
    } else {
      electrics_->CBs.LeftDC[4][14].powered = 1;
      electrics_->CBs.LeftDC[4][17].powered = 1;
    }
  }

  PCUSystemData* pcu_ = system_->block();
  ElectricalSystemData* electrics_ = GetElectricalSystemData(&registry_);
  FADECSystemData* fadec_ = GetFADECSystemData(&registry_);
  OilSystemData* oil_ = GetOilSystemData(&registry_);
  FDESystemData* fde_ = GetFDESystemData(&registry_);
};

TEST_F(CPCUSystemTest, AUnitRunsOnItsBreakersOrOnItsRunningEngine) {
  electrics_->CBs.RightDC[6][9].powered = 0;
  electrics_->CBs.LeftDC[6][10].powered = 0;
  Engine(0).out.blade_cmd = Engine(1).out.blade_cmd = 10 * kDeg;
  Unit(0).outs_.real_prop_beta = Unit(1).outs_.real_prop_beta = 20 * kDeg;
  struct Row {
    double nh0, nh1;
    int powered0, powered1;
  };
  // Unit 0 windmills into power at any NH; unit 1 needs more than 20 %.
  for (const Row& r : {Row{0, 20, 0, 0}, Row{0.1, 20.01, 1, 1}}) {
    fde_->engine_Params[0].NH_pct = r.nh0;
    fde_->engine_Params[1].NH_pct = r.nh1;
    RunPasses(1);
    EXPECT_EQ(+Unit(0).electricalPowerAvail, r.powered0) << r.nh0;
    EXPECT_EQ(+Unit(1).electricalPowerAvail, r.powered1) << r.nh1;
    // Unpowered, the blade stays where it was.
    EXPECT_EQ(Unit(0).outs_.real_prop_beta == 20 * kDeg, r.powered0 == 0);
  }
  EXPECT_EQ(+electrics_->CBs.RightDC[6][9].load, 127);
  EXPECT_EQ(+electrics_->CBs.LeftDC[6][9].load, 127);
  EXPECT_EQ(+electrics_->CBs.LeftDC[6][10].load, 127);
  EXPECT_EQ(+electrics_->CBs.RightDC[6][10].load, 127);
}

// One pass per row, from a blade at 20 degrees toward a command of 10.
TEST_F(CPCUSystemTest, TheBladeMovesAtTheRateItsActuatorOilAllowsAndFeathersWithoutIt) {
  struct Row {
    double ias_kt, p_fine, p_coarse, aux_drive_pct;
    double expected_rad;
    const char* note;
  };
  const double b = 20 * kDeg, c = 10 * kDeg;
  const Row rows[] = {
      {81, 900, 900, 0, c, "in flight: at once"},
      {0, 794, 900, 0, (b + c) / 2, "ground, full pressure: half-way each pass"},
      {0, 1000, 900, 0, (b + c) / 2, "more pressure is no faster"},
      {0, 560, 900, 0, (40 * b + c) / 41, "low pressure: k = 40"},
      {0, 549, 900, 0, (200 * b + kFeathered) / 201, "no pressure: drifts to feather"},
      {81, 549, 900, 0, (200 * b + kFeathered) / 201, "no pressure in flight too"},
      {0, 900, 900, 76, b + 0.32 * kDeg, "auxiliary feather pump: 10 degrees a second"},
      {81, 900, 900, 76, b + 0.32 * kDeg, "auxiliary feather pump in flight too"},
      {0, 600, 100, 0, (100 * b + 0.3141580564088243) / 101, "coarse side empty: drifts to fine"},
  };
  for (const Row& r : rows) {
    fde_->flightInstrumentData.IAS_kt = r.ias_kt;
    Oil(0, kOilPitchActFine).Pressure = r.p_fine;
    Oil(0, kOilPitchActCoarse).Pressure = r.p_coarse;
    Oil(0, kOilAuxFeatherPump).DrivePercent = r.aux_drive_pct;
    Engine(0).out.blade_cmd = c;
    Unit(0).outs_.real_prop_beta = b;
    RunPasses(1);
    EXPECT_NEAR(Unit(0).outs_.real_prop_beta, r.expected_rad, 1e-12) << r.note;
  }
  // The pump pushes against the blades' twisting moment, which grows with the
  // square of the propeller's speed: a windmilling propeller is feathered no
  // faster than it sheds its spin.
  Oil(0, kOilPitchActFine).Pressure = 900;
  Oil(0, kOilPitchActCoarse).Pressure = 900;
  Oil(0, kOilAuxFeatherPump).DrivePercent = 76;
  struct SpinRow {
    float rpm;
    double step_deg;
  };
  for (const SpinRow& r : {SpinRow{300, 0.32}, SpinRow{500, 0.32}, SpinRow{707.1068f, 0.16}, SpinRow{1000, 0.08}}) {
    fde_->engine_Params[0].propRPM = r.rpm;
    Unit(0).outs_.real_prop_beta = b;
    RunPasses(1);
    EXPECT_NEAR(Unit(0).outs_.real_prop_beta, b + r.step_deg * kDeg, 1e-6) << r.rpm;
  }
  fde_->engine_Params[0].propRPM = 0;
  // The pump's blade stops at feather, one step short or not.
  Oil(0, kOilPitchActCoarse).Pressure = 900;
  Oil(0, kOilAuxFeatherPump).DrivePercent = 76;
  Unit(0).outs_.real_prop_beta = kFeathered - 0.1 * kDeg;
  RunPasses(1);
  EXPECT_EQ(+Unit(0).outs_.real_prop_beta, kFeathered);
  RunPasses(1);
  EXPECT_EQ(+Unit(0).outs_.real_prop_beta, kFeathered);
  // A command that is not a number leaves the blade.
  Oil(0, kOilAuxFeatherPump).DrivePercent = 0;
  Unit(0).outs_.real_prop_beta = b;
  Engine(0).out.blade_cmd = std::nan("");
  RunPasses(1);
  EXPECT_EQ(+Unit(0).outs_.real_prop_beta, b);
}

// Pitch oil on the fine side only (a failed valve): the blade drifts fine
// whatever its command, but from 200 rpm below its setting the overspeed
// governor's valve takes it coarser again by the governor's step, so that the
// propeller is held at 1,060 rpm; with that valve failed too the drift goes on.
TEST_F(CPCUSystemTest, AFinePitchDriftIsHeldByTheOverspeedGovernor) {
  struct Row {
    float rpm;
    uint8_t osg_failed;
    double expected_rad;
    const char* note;
  };
  const double b = 40 * kDeg;
  const double drift = (100 * b + 0.3141580564088243) / 101;
  const Row rows[] = {
      {800, 0, drift, "well below the governor: drifts fine"},
      {1000, 0, drift, "60 rpm below: the drift is coarser than the governor's step"},
      {1060, 0, b, "at the setting: held"},
      {1160, 0, b + 0.46875 * kDeg, "100 rpm over: one full step coarser"},
      {1160, 1, drift, "overspeed governor failed: drifts on"},
  };
  fde_->flightInstrumentData.IAS_kt = 258;
  Oil(0, kOilPitchActFine).Pressure = 900;
  Oil(0, kOilPitchActCoarse).Pressure = 100;
  Engine(0).out.blade_cmd = 60 * kDeg;  // the command is not followed
  for (const Row& r : rows) {
    fde_->engine_Params[0].propRPM = r.rpm;
    oil_->failures_.OSG_failed[0] = r.osg_failed;
    Unit(0).outs_.real_prop_beta = b;
    RunPasses(1);
    EXPECT_NEAR(Unit(0).outs_.real_prop_beta, r.expected_rad, 1e-12) << r.note;
  }
}

TEST_F(CPCUSystemTest, TheGroundRangeLampHasHysteresisAndALampTest) {
  fde_->flightInstrumentData.IAS_kt = 100;  // the blade follows at once
  electrics_->CBs.LeftDC[5][6].powered = 1;
  struct Row {
    double cmd_dgr;
    int lamp;
  };
  for (const Row& r : {Row{20, 0}, Row{15.4, 255}, Row{17.4, 255}, Row{17.5, 0}, Row{16, 0}, Row{15, 255}}) {
    Engine(0).out.blade_cmd = r.cmd_dgr * kDeg;
    RunPasses(1);
    EXPECT_EQ(+Unit(0).indications_.prop_groundrange_light, r.lamp) << r.cmd_dgr;
  }
  EXPECT_EQ(+electrics_->CBs.LeftDC[5][6].load, 76);
  electrics_->CBs.LeftDC[5][6].powered = 0;
  RunPasses(1);
  EXPECT_EQ(+Unit(0).indications_.prop_groundrange_light, 0);
  electrics_->out.adv_test = 1;
  RunPasses(1);
  EXPECT_EQ(+Unit(0).indications_.prop_groundrange_light, 255);
}

TEST_F(CPCUSystemTest, TheOverspeedGovernorSettingFollowsItsTestAndItsValve) {
  RunPasses(1);
  EXPECT_EQ(+Unit(0).OSG_rpm, 1060);
  EXPECT_EQ(+Unit(1).OSG_available, 1);
  oil_->failures_.OSG_failed[1] = 1;
  pcu_->OSGTestButtonPressed = 1;
  RunPasses(2);  // the units run before the test's timer starts
  EXPECT_EQ(+Unit(0).OSG_rpm, 850);
  EXPECT_EQ(+Unit(0).OSG_available, 1);
  EXPECT_EQ(+Unit(1).OSG_available, 0);
}

// Both levers at 61 degrees and both torques at 60 %, then engine 1 loses
// its power while its propeller is driven by the air.
class CPCUAutofeatherTest : public CPCUSystemTest {
 protected:
  CPCUAutofeatherTest() {
    PowerAuxPump(0);
    PowerAuxPump(1);
    SetEngine(0, 61, 60);
    SetEngine(1, 61, 60);
    pcu_->AutofeatherSelectButtonPressed = 1;
  }
};

TEST_F(CPCUAutofeatherTest, ArmsTriggersAfter86PassesAndRunsTheFeatherPump) {
  RunPasses(1);
  ASSERT_EQ(+Unit(0).Autofeather_armed, 1);
  ASSERT_EQ(+Unit(1).Autofeather_armed, 1);
  EXPECT_EQ(+pcu_->AutofeatherArmLight, 1);
  EXPECT_EQ(+pcu_->AutofeatherSelectLight, 255);

  Engine(0).sensors.prop_trq = 20;
  RunPasses(1);
  EXPECT_EQ(+Unit(0).autofeather_timer, 2);  // started and counted in one pass
  RunPasses(84);
  EXPECT_EQ(+Unit(0).Autofeather_fail_flag, 0);
  RunPasses(1);  // the 86th pass after the drop
  EXPECT_EQ(+Unit(0).Autofeather_fail_flag, 1);
  EXPECT_EQ(+Unit(0).Autofeather_remote_arm_prohibit, 1);
  EXPECT_EQ(+Unit(0).Autofeather_feather_requested_flag, 0);  // taken by the pump at once
  EXPECT_EQ(+Unit(0).aux_feather_timer, 479);
  EXPECT_EQ(+Unit(1).Autofeather_armed, 0);
  EXPECT_EQ(+Unit(0).Autofeather_armed, 1);
  EXPECT_EQ(+pcu_->AutofeatherArmLight, 0);
  EXPECT_EQ(+Unit(0).auxFeatherPumpLight, 255);
  EXPECT_EQ(+electrics_->CBs.RightDC[4][1].load, 28);

  RunPasses(1);
  EXPECT_EQ(+Unit(0).Autofeather_armed, 0);
  // The engine 2 unit can no longer trigger: its torque drop is ignored.
  Engine(1).sensors.prop_trq = 20;
  RunPasses(200);
  EXPECT_EQ(+Unit(1).Autofeather_fail_flag, 0);
  EXPECT_EQ(+Unit(1).autofeather_timer, 0);

  // The pump runs its 480 passes; the oil it delivers feathers the blade.
  Oil(0, kOilAuxFeatherPump).DrivePercent = 100;
  RunPasses(277);
  EXPECT_EQ(+Unit(0).aux_feather_timer, 1);
  EXPECT_EQ(+Unit(0).outs_.real_prop_beta, kFeathered);
  RunPasses(1);
  EXPECT_EQ(+Unit(0).aux_feather_timer, 0);
  EXPECT_EQ(+Unit(0).auxFeatherPumpLight, 0);
  EXPECT_EQ(+electrics_->CBs.RightDC[4][1].load, 0);

  // Deselecting resets it all and gives up MTOP.
  Engine(0).engine_rating_mode = fadec::kRatingMTOP;
  pcu_->AutofeatherSelectButtonPressed = 0;
  RunPasses(1);
  EXPECT_EQ(+Unit(0).Autofeather_fail_flag, 0);
  EXPECT_EQ(+Unit(0).Autofeather_remote_arm_prohibit, 0);
  EXPECT_EQ(+Engine(0).engine_rating_mode, fadec::kRatingNTOP);
  EXPECT_EQ(+pcu_->AutofeatherSelectLight, 0);
}

TEST_F(CPCUAutofeatherTest, LeversBackToSixtyDegreesCancelARunningTrigger) {
  RunPasses(1);
  Engine(0).sensors.prop_trq = 20;
  RunPasses(50);
  ASSERT_EQ(+Unit(0).autofeather_timer, 51);
  SetEngine(0, 60, 20);
  RunPasses(1);
  EXPECT_EQ(+Unit(0).autofeather_timer, 0);
  EXPECT_EQ(+Unit(0).Autofeather_armed, 1);  // disarmed only below 60
  SetEngine(0, 59, 20);
  RunPasses(1);
  EXPECT_EQ(+Unit(0).Autofeather_armed, 0);
}

TEST_F(CPCUAutofeatherTest, TheFailingEngineUptrimsTheOtherUntilItsFeatherPumpStarts) {
  RunPasses(129);  // the other engine above 30 % torque for more than 128 passes
  ASSERT_EQ(+Unit(0).other_trq_count, 129);
  fde_->engine_Params[0].excessTorque = -1001;
  Engine(0).sensors.prop_trq = 20;
  RunPasses(1);
  EXPECT_EQ(+Unit(0).uptrim_armed, 1);
  EXPECT_EQ(+Unit(1).outs_.uptrim, 1);
  EXPECT_EQ(+Unit(0).outs_.uptrim, 0);
  RunPasses(85);  // the autofeather triggers and starts the pump
  ASSERT_NE(+Unit(0).aux_feather_timer, 0);
  EXPECT_EQ(+Unit(1).outs_.uptrim, 1);
  RunPasses(1);
  EXPECT_EQ(+Unit(0).uptrim_armed, 0);
  EXPECT_EQ(+Unit(1).outs_.uptrim, 0);
}

TEST_F(CPCUAutofeatherTest, AGovernedEngineThatLosesItsTorqueUptrimsTheOtherOnceTheAutofeatherSeesIt) {
  RunPasses(129);
  fde_->engine_Params[0].excessTorque = -100;  // the governor holds its speed
  Engine(0).sensors.prop_trq = 30;
  RunPasses(1);
  EXPECT_EQ(+Unit(0).uptrim_armed, 0);  // above the autofeather's 25 %
  Engine(0).sensors.prop_trq = 20;
  RunPasses(1);
  EXPECT_EQ(+Unit(0).uptrim_armed, 1);
  EXPECT_EQ(+Unit(1).outs_.uptrim, 1);
  RunPasses(85);  // the autofeather triggers and starts the pump
  ASSERT_NE(+Unit(0).aux_feather_timer, 0);
  RunPasses(1);
  EXPECT_EQ(+Unit(0).uptrim_armed, 0);
  EXPECT_EQ(+Unit(1).outs_.uptrim, 0);
  // The pump's run ends with the levers still forward: the uptrim stays off.
  RunPasses(480);
  ASSERT_EQ(+Unit(0).aux_feather_timer, 0);
  EXPECT_EQ(+Unit(0).uptrim_armed, 0);
  EXPECT_EQ(+Unit(1).outs_.uptrim, 0);
}

TEST_F(CPCUAutofeatherTest, NoUptrimWhileTheFailingEngineIsInMtopOrTheLeversAreBack) {
  RunPasses(129);
  fde_->engine_Params[0].excessTorque = -1001;
  Engine(0).engine_rating_mode = fadec::kRatingMTOP;
  RunPasses(1);
  EXPECT_EQ(+Unit(0).uptrim_armed, 0);
  Engine(0).engine_rating_mode = fadec::kRatingNTOP;
  SetEngine(1, 59, 60);
  RunPasses(1);
  EXPECT_EQ(+Unit(0).uptrim_armed, 0);
}

TEST_F(CPCUSystemTest, TheAlternateFeatherButtonRunsThePumpWhileHeldAndOnePassMore) {
  PowerAuxPump(0);
  SetEngine(0, 0, 0, 0, 0);  // fuel off
  Unit(0).controls_.featherPumpButtonPressed = 1;
  RunPasses(1);
  EXPECT_EQ(+Unit(0).aux_feather_timer, 2);
  EXPECT_EQ(+Unit(0).auxFeatherPumpLight, 255);
  EXPECT_EQ(+electrics_->CBs.RightDC[4][1].load, 28);
  Unit(0).controls_.featherPumpButtonPressed = 0;
  RunPasses(1);
  EXPECT_EQ(+Unit(0).aux_feather_timer, 1);
  EXPECT_EQ(+Unit(0).auxFeatherPumpLight, 255);
  RunPasses(1);
  EXPECT_EQ(+Unit(0).aux_feather_timer, 0);
  EXPECT_EQ(+Unit(0).auxFeatherPumpLight, 0);

  // Held during an autofeather run, it cuts the run short the same way.
  Unit(0).Autofeather_feather_requested_flag = 1;
  RunPasses(1);
  ASSERT_EQ(+Unit(0).aux_feather_timer, 479);
  Unit(0).controls_.featherPumpButtonPressed = 1;
  RunPasses(1);
  Unit(0).controls_.featherPumpButtonPressed = 0;
  RunPasses(2);
  EXPECT_EQ(+Unit(0).aux_feather_timer, 0);

  // The button does nothing with the lever forward, nor without pump power.
  SetEngine(0, 0, 0, 0, 2);
  Unit(0).controls_.featherPumpButtonPressed = 1;
  RunPasses(1);
  EXPECT_EQ(+Unit(0).aux_feather_timer, 0);
  EXPECT_EQ(+Unit(0).auxFeatherPumpLight, 255);  // the lamp shows the button held
  SetEngine(0, 0, 0, 0, 1);
  electrics_->CBs.RightDC[4][1].powered = 0;
  RunPasses(1);
  EXPECT_EQ(+Unit(0).aux_feather_timer, 0);
  electrics_->CBs.RightDC[4][4].powered = 0;
  RunPasses(1);
  EXPECT_EQ(+Unit(0).auxFeatherPumpLight, 0);
}

TEST_F(CPCUSystemTest, TheFeatherLatchCatchesALeverPulledWithin30PassesOfPower) {
  struct Row {
    int passes_after_power;
    int latched;
  };
  for (const Row& r : {Row{30, 1}, Row{31, 0}}) {
    Unit(0).feather_latch = 0;
    SetEngine(0, 40, 60);
    RunPasses(1);
    ASSERT_EQ(+Unit(0).feather_window, 31);
    SetEngine(0, 40, 0, 1000, 4);
    RunPasses(r.passes_after_power - 1);
    SetEngine(0, 40, 0, 1000, 1);  // START/FEATHER
    RunPasses(1);
    EXPECT_EQ(+Unit(0).feather_latch, r.latched) << r.passes_after_power;
    EXPECT_EQ(+Unit(0).feather_latch_out, r.latched) << r.passes_after_power;
  }
  Unit(0).feather_latch = 1;
  SetEngine(0, 40, 0, 1000, 0);  // fuel off clears it
  RunPasses(1);
  EXPECT_EQ(+Unit(0).feather_latch, 0);
}

// Both condition levers at START/FEATHER, levers back, engines stopped.
class CPCUGroundTest : public CPCUSystemTest {
 protected:
  CPCUGroundTest() {
    PowerAuxPump(0);
    PowerAuxPump(1);
    SetEngine(0, 0, 0, 0, 1);
    SetEngine(1, 0, 0, 0, 1);
  }
  // Runs until the countdown shows `count`.
  void RunToCount(uint16_t count) {
    for (int n = 0; n < 2000 && pcu_->AF_test_counter != count; ++n) RunPasses(1);
    ASSERT_EQ(+pcu_->AF_test_counter, count);
  }
};

TEST_F(CPCUGroundTest, TheAutofeatherTestStepsThroughItsPhasesAndPasses) {
  pcu_->AutofeatherSelectButtonPressed = 1;
  RunPasses(1);
  EXPECT_EQ(+pcu_->AF_test_counter, 1280);
  RunToCount(1000);
  EXPECT_EQ(+Unit(0).Autofeather_armed, 1);
  EXPECT_EQ(+Unit(1).Autofeather_armed, 1);
  RunToCount(900);
  EXPECT_EQ(+Unit(0).auxFeatherPumpLight, 255);
  EXPECT_EQ(+Unit(1).auxFeatherPumpLight, 255);
  EXPECT_EQ(+Unit(0).outs_.uptrim, 1);
  EXPECT_EQ(+Unit(1).outs_.uptrim, 1);
  RunToCount(100);
  EXPECT_EQ(+Unit(0).Autofeather_armed, 0);
  EXPECT_EQ(+Unit(0).outs_.uptrim, 0);
  EXPECT_EQ(+Unit(1).outs_.uptrim, 0);
  EXPECT_EQ(+pcu_->AF_test_performed, 0);
  RunPasses(100);
  EXPECT_EQ(+pcu_->AF_test_counter, 0);
  EXPECT_EQ(+pcu_->AF_test_performed, 1);
  EXPECT_EQ(+pcu_->AF_test_result, 1);
  RunPasses(5);
  EXPECT_EQ(+pcu_->AF_test_counter, 0);  // performed: it does not start again
}

TEST_F(CPCUGroundTest, ALeverForwardAbortsTheAutofeatherTest) {
  pcu_->AutofeatherSelectButtonPressed = 1;
  RunPasses(1281);
  ASSERT_EQ(+pcu_->AF_test_result, 1);
  SetEngine(1, 0, 0, 0, 2);
  RunPasses(1);
  EXPECT_EQ(+pcu_->AF_test_performed, 0);
  EXPECT_EQ(+pcu_->AF_test_result, 0);
  EXPECT_EQ(+pcu_->AF_test_counter, 0);
}

TEST_F(CPCUGroundTest, TheOverspeedGovernorTestPassesFailsOrTimesOut) {
  struct Row {
    double pl0, pl1;
    int16_t rpm0, rpm1;
    int passes, result, timer;
    const char* note;
  };
  const Row rows[] = {
      {55, 55, 850, 850, 1, 1, 1920, "both governed at 850: passed at once"},
      {55, 55, 840, 860, 1, 1, 1920, "the band's ends"},
      {41, 55, 871, 850, 1, 2, 1920, "one propeller over 870 with its lever up: failed"},
      {55, 55, 871, 850, 1, 2, 1920, "failure is looked at first"},
      {40, 55, 871, 850, 1, 0, 1, "a lever at 40 degrees is not up"},
      {55, 55, 839, 850, 1921, 0, 1920, "never governed: runs out after 1920 passes"},
  };
  for (const Row& r : rows) {
    pcu_->OSGTestButtonPressed = 0;
    RunPasses(1);
    ASSERT_EQ(+pcu_->OSG1MinuteTimer, 0) << r.note;
    SetEngine(0, r.pl0, 0, r.rpm0, 1);
    SetEngine(1, r.pl1, 0, r.rpm1, 1);
    pcu_->OSGTestButtonPressed = 1;
    RunPasses(r.passes);
    EXPECT_EQ(+pcu_->OSG_test_result, r.result) << r.note;
    EXPECT_EQ(+pcu_->OSG1MinuteTimer, r.timer) << r.note;
    EXPECT_EQ(+pcu_->OSG_test_performed, r.timer == 1920 ? 1 : 0) << r.note;
  }
  pcu_->OSGTestButtonPressed = 0;
  RunPasses(1);
  EXPECT_EQ(+pcu_->OSG_test_result, 0);
  EXPECT_EQ(+pcu_->OSG_test_performed, 0);
}

TEST_F(CPCUGroundTest, TheTwoGroundTestsCancelEachOther) {
  pcu_->AutofeatherSelectButtonPressed = 1;
  RunPasses(10);
  ASSERT_EQ(+pcu_->AF_test_counter, 1271);
  pcu_->OSGTestButtonPressed = 1;
  // Each pass the autofeather test restarts and stops the overspeed test,
  // which then starts again and stops it: neither gets anywhere.
  for (int n = 0; n < 100; ++n) {
    RunPasses(1);
    ASSERT_EQ(+pcu_->OSG1MinuteTimer, 1);
    ASSERT_EQ(+pcu_->AF_test_counter, 0);
  }
  pcu_->OSGTestButtonPressed = 0;
  RunPasses(1);
  EXPECT_EQ(+pcu_->AF_test_counter, 1280);
}

}  // namespace
