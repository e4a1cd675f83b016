#include "systems/CFADECSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "blocks/AntiiceSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/OilSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/StatesSystemData.h"
#include "systems/FADECControlLaws.h"
#include "systems/FADECRatings.h"
#include "tests/support/SourcePaths.h"
#include "tests/systems/FADECTestBed.h"

namespace {

constexpr double kDeg = fadec::kDegToRad;

class CFADECSystemTest : public FADECTestBed {};

TEST_F(CFADECSystemTest, ResetLeavesBleedMaximumAndARandomPropellerPosition) {
  EXPECT_EQ(+Engine(0).bleed_mode, 3);
  EXPECT_EQ(+Engine(1).bleed_mode, 3);
  EXPECT_LT(+Engine(0).prop_rotation, 256);
  EXPECT_LT(+Engine(1).prop_rotation, 256);
}

TEST_F(CFADECSystemTest, NothingRunsWhileTheFlightModelIsNotLoaded) {
  fde_->modelLoaded = 0;
  RunPasses(3);
  EXPECT_EQ(+Engine(0).pass_count, 0u);
  EXPECT_EQ(+Engine(0).sensors.Nh, 0.0);
  fde_->modelLoaded = 1;
  RunPasses(1);
  EXPECT_EQ(+Engine(0).pass_count, 1u);
  EXPECT_EQ(+Engine(0).sensors.Nh, 70.0);
}

TEST_F(CFADECSystemTest, SensorsComeFromTheFlightModelOilSystemAndPropellerControl) {
  FDEEngineParamsData& p = fde_->engine_Params[1];
  p.NH_pct = 45;  // NL scale (45 - 30) / 30 = 0.5
  p.NL_pct = 80;
  p.NLraw_pct = 81;
  p.propRPM = 1019.5;
  p.fuelQuantity_lbs = -12.7;
  p.torqueFiltered_pct = 55;
  p.torque_pct = 56;
  p.engineBaseTemp_C = 17;
  oil_->outs_.oil_pressure_psi[1] = 61;
  oil_->outs_.oil_temperature_degc[1] = 72;
  pcu_->PCUs[1].outs_.uptrim = 1;
  RunPasses(1);

  const FADEC_engines_type_engine_sensors s = Engine(1).sensors;
  EXPECT_EQ(+s.Nh, 45.0);
  EXPECT_DOUBLE_EQ(s.NL, 40.0);
  EXPECT_EQ(+s.NL_raw, 81.0);
  EXPECT_EQ(+s.prop_rpm, 1020);
  EXPECT_EQ(+s.fuel_quantity, -12);
  EXPECT_EQ(+s.prop_trq_raw, 56.0);  // steady: the shaft gives the air load
  EXPECT_NEAR(s.prop_trq, 56.0 / 26.0, 1e-9);  // filtered over about 0.8 s from 0
  EXPECT_EQ(+s.engine_base_temp, 17.0);
  EXPECT_EQ(+s.oil_press, 61.0);
  EXPECT_EQ(+s.oil_temp, 72.0);
  EXPECT_EQ(+Engine(1).uptrim, 1);

  // A propeller slowing on its own inertia takes its air load from it, not
  // from the shaft: 1,000 ft*lbf of its torque against the slowing at 1,000
  // rpm is 104,720 ft*lbf/s, 23.3 % of full torque, off the reading.
  p.propRPM = 1000;
  p.torque_pct = 30;
  p.excessTorque = -1000;
  RunPasses(1);
  EXPECT_NEAR(Engine(1).sensors.prop_trq_raw, 30 - 104719.75511965977 / 4500, 1e-6);
  p.excessTorque = -3000;
  RunPasses(1);
  EXPECT_EQ(+Engine(1).sensors.prop_trq_raw, 0.0);  // never below 0
  p.excessTorque = 0;

  // NH below 4 % reads 0; a value that is not a number keeps the last one.
  p.NH_pct = 3.9;
  p.ITT_C = std::nan("");
  p.propRPM = 1e12;
  RunPasses(1);
  EXPECT_EQ(+Engine(1).sensors.Nh, 0.0);
  EXPECT_EQ(+Engine(1).sensors.ITT, 600.0);
  EXPECT_EQ(+Engine(1).sensors.prop_rpm, INT16_MAX);
}

// One row per lever setting: mode, governing and references of that pass.
TEST_F(CFADECSystemTest, ModesAndReferencesFollowTheLevers) {
  struct Row {
    bool wow;
    uint8_t cl;
    double pl_dgr;
    double prop_rpm;
    int8_t rating;
    uint8_t reduced_np;
    int mode, nh_mode, prop_mode;
    int np_ref;  // -1: not checked
    double blade_ref_dgr;
    double trq_target;  // -1: not checked
    const char* note;
  };
  const Row rows[] = {
      {true, 4, 0, 1000, 0, 0, 2, 1, 0, 854, -24.944, -1, "reverse: 18.5 x 10.5 + 660 truncated"},
      {true, 4, 18.5, 1000, 0, 0, 2, 1, 0, 660, -6, -1, "reverse range ends at 18.5"},
      {true, 4, 30, 1000, 0, 0, 3, 1, 0, 660, 10.997, -1, "ground idle"},
      {true, 4, 33.5, 1000, 0, 0, 4, 2, 1, 1020, 16.5, 0, "flight from 33.5 on"},
      {false, 3, 10, 1000, 90, 0, 4, 2, 1, 900, -7, 0, "air: flight mode, references at the lever"},
      {false, 3, 60, 1000, 90, 0, 4, 2, 1, 900, 18.5, 53.4545, "rating share of the curve"},
      {false, 3, 60, 1000, 0, 0, 4, 2, 1, 900, 18.5, 59.3939, "no rating: the curve"},
      {false, 3, 75.01, 1000, 90, 0, 4, 2, 1, 900, 18.5, 90, "rating detent, low edge"},
      {false, 3, 84.99, 1000, 90, 0, 4, 2, 1, 900, 18.5, 90, "rating detent, high edge"},
      {false, 3, 85, 1000, 90, 0, 4, 2, 1, 900, 18.5, 120, "full travel"},
      {false, 2, 90, 1000, 90, 0, 4, 2, 1, 1020, 18.5, 120, "beyond 85: maximum propeller speed"},
      {false, 4, 60, 1000, 0, 1, 4, 2, 1, 850, 18.5, -1, "reduced propeller speed for landing"},
      {false, 7, 60, 1000, 0, 0, 4, 2, 1, 1020, 18.5, -1, "positions above 4 work as 2..4"},
      {true, 4, 60, 499, 0, 0, 4, 2, 0, -1, 0, -1, "slow propeller on the ground"},
      {false, 4, 60, 499, 0, 0, 4, 2, 0, -1, 30, -1, "slow propeller in the air"},
      {true, 4, 30, 549, 0, 0, 3, 1, 0, 660, 0, -1, "slow propeller in ground idle"},
      {true, 1, 60, 1000, 0, 0, 1, 0, 0, -1, 90, -1, "start / feather"},
      {false, 0, 60, 1000, 0, 0, 0, 0, 0, -1, 90, -1, "fuel off"},
  };
  for (const Row& r : rows) {
    pseu_->outputs.WOW = r.wow;
    Engine(0).CL_in_pos = r.cl;
    Engine(0).PL_in_dgr = r.pl_dgr;
    Engine(0).engine_rating_procent = r.rating;
    Engine(0).reduced_Np_landing = r.reduced_np;
    fde_->engine_Params[0].propRPM = r.prop_rpm;
    Engine(0).trq_target = 200;  // the target's rise limit has its own test
    RunPasses(1);
    const FADEC_engines_type& e = Engine(0);
    EXPECT_EQ(+e.int_system_mode, r.mode) << r.note;
    EXPECT_EQ(+e.Nh_system_mode, r.nh_mode) << r.note;
    EXPECT_EQ(+e.prop_system_mode, r.prop_mode) << r.note;
    if (r.np_ref >= 0) {
      EXPECT_EQ(+e.Np_ref, r.np_ref) << r.note;
    }
    EXPECT_NEAR(e.blade_ref, r.blade_ref_dgr * kDeg, 1e-6) << r.note;
    if (r.trq_target >= 0) {
      EXPECT_NEAR(e.trq_target, r.trq_target, 1e-4) << r.note;
    }
    EXPECT_EQ(+e.PL_flight_idle_ref, r.wow ? 0.0 : 33.5) << r.note;
  }
}

// Take-off power asked from ground idle: the torque target climbs from the
// shaft's torque 0.64 % a pass (20 % a second), waits while the propeller runs
// more than 10 rpm above its reference, and falls with the lever at once.
TEST_F(CFADECSystemTest, TheTorqueTargetRisesAtMostTwentyPercentASecond) {
  pseu_->outputs.WOW = 1;
  Engine(0).CL_in_pos = 4;
  Engine(0).PL_in_dgr = 26.7;
  fde_->engine_Params[0].propRPM = 700;
  fde_->engine_Params[0].torque_pct = 3;
  RunPasses(1);
  ASSERT_EQ(+Engine(0).int_system_mode, 3);

  Engine(0).PL_in_dgr = 80;
  RunPasses(1);
  EXPECT_NEAR(Engine(0).trq_target, 3.64, 1e-9) << "from the shaft's torque";
  RunPasses(10);
  EXPECT_NEAR(Engine(0).trq_target, 3.0 + 11 * 0.64, 1e-9);

  fde_->engine_Params[0].propRPM = 1031;  // Np_ref 1020 + 11
  RunPasses(5);
  EXPECT_NEAR(Engine(0).trq_target, 3.0 + 11 * 0.64, 1e-9) << "waits above the reference";
  fde_->engine_Params[0].propRPM = 1030;
  RunPasses(1);
  EXPECT_NEAR(Engine(0).trq_target, 3.0 + 12 * 0.64, 1e-9) << "10 rpm above still rises";

  RunPasses(300);
  const double take_off = Engine(0).trq_target;
  EXPECT_GE(take_off, 90.0) << "reaches the lever's target";
  RunPasses(5);
  EXPECT_EQ(+Engine(0).trq_target, take_off) << "and stays on it";

  Engine(0).PL_in_dgr = 40;
  RunPasses(1);
  EXPECT_LT(+Engine(0).trq_target, 30.0) << "falls at once";
}

// The blade parks flat below 550 rpm; once the lever's blade has taken over it
// parks again only below 500 rpm, so a start with the lever in reverse does
// not toggle the blade between reverse and flat on each side of 550.
TEST_F(CFADECSystemTest, TheLowSpeedParkHasABandFrom500To550Rpm) {
  pseu_->outputs.WOW = 1;
  Engine(0).CL_in_pos = 4;
  Engine(0).PL_in_dgr = 0;  // full reverse: -24.944 degrees
  const struct {
    double rpm;
    double blade_ref_dgr;
    const char* note;
  } steps[] = {
      {300, 0, "parked at start"},
      {549, 0, "still parked"},
      {550, -24.944, "the lever's blade from 550"},
      {520, -24.944, "kept in the band"},
      {500, -24.944, "kept at 500"},
      {499, 0, "parked again below 500"},
      {549, 0, "parked until 550 again"},
  };
  for (const auto& s : steps) {
    fde_->engine_Params[0].propRPM = s.rpm;
    RunPasses(1);
    EXPECT_NEAR(Engine(0).blade_ref, s.blade_ref_dgr * kDeg, 1e-6) << s.note;
  }
}

TEST_F(CFADECSystemTest, UnderSpeedProtectionWaitsOutTheFeatherTimer) {
  Engine(0).CL_in_pos = 1;
  RunPasses(1);
  EXPECT_EQ(+Engine(0).Np_USP, 0);
  EXPECT_EQ(+Engine(0).Nh_USP, 1);
  Engine(0).CL_in_pos = 4;
  RunPasses(159);
  EXPECT_EQ(+Engine(0).Np_USP, 0);
  EXPECT_EQ(+Engine(0).feather_timer, 0);
  RunPasses(1);
  EXPECT_EQ(+Engine(0).Np_USP, 1);

  fde_->engine_Params[0].NH_pct = 59.4;
  fde_->engine_Params[0].propRPM = 499;
  RunPasses(1);
  EXPECT_EQ(+Engine(0).Nh_USP, 0);
  EXPECT_EQ(+Engine(0).Np_USP, 0);
}

// The floors lift a governed demand that is too low; the NH limit caps them
// all. Ground idle governs the propeller toward 660 rpm from a demand of 0.
TEST_F(CFADECSystemTest, UnderSpeedFloorsAndTheNhLimitBoundTheDemand) {
  struct Row {
    bool wow;
    double pl_dgr, nh_pct, prop_rpm, nh_limit;
    double demand;
    const char* note;
  };
  const Row rows[] = {
      {true, 30, 64.1, 599, 98.85, 1679, "NH floor: 64.1 % below 600 rpm"},
      {true, 30, 64.1, 600, 98.85, 227, "no NH floor from 600 rpm: speed governor, 60 rpm low"},
      {false, 60, 59, 550, 98.85, 325, "propeller floor: 660 rpm governed, 110 rpm low"},
      {true, 30, 64.1, 599, 63, 1118, "the NH limit caps the floor"},
      {true, 30, 64.1, 599, 0, 0, "no NH limit yet: no demand"},
  };
  for (const Row& r : rows) {
    pseu_->outputs.WOW = r.wow;
    Engine(0).PL_in_dgr = r.pl_dgr;
    Engine(0).out.fuel_demand = 0;
    Engine(0).limits.Nh_limit = r.nh_limit;
    fde_->engine_Params[0].NH_pct = r.nh_pct;
    fde_->engine_Params[0].propRPM = r.prop_rpm;
    RunPasses(1);
    EXPECT_NEAR(Engine(0).out.fuel_demand, r.demand, 1.0) << r.note;
  }
}

TEST_F(CFADECSystemTest, TheSpeedGovernorIntegratesThroughThePresentDemand) {
  // Reverse at 0 degrees governs 854 rpm; 150 rpm below it g = 8055.6, so the
  // demand rises by 402.8 counts a pass. The propeller has been at the
  // reference, so the governor's target stands there.
  pseu_->outputs.WOW = 1;
  Engine(0).PL_in_dgr = 0;
  fde_->engine_Params[0].propRPM = 854;
  RunPasses(1);
  fde_->engine_Params[0].propRPM = 704;
  Engine(0).out.fuel_demand = 1000;
  RunPasses(1);
  EXPECT_EQ(+Engine(0).out.fuel_demand, 1402);
  RunPasses(1);
  EXPECT_EQ(+Engine(0).out.fuel_demand, 1804);
  // 101 rpm above the reference the signal is held at 0 or below, even when
  // the excess torque would push it up.
  fde_->engine_Params[0].propRPM = 955;
  fde_->engine_Params[0].excessTorque = -10000;
  RunPasses(1);
  EXPECT_EQ(+Engine(0).out.fuel_demand, 1804);
}

TEST_F(CFADECSystemTest, ComingUpToSpeedTheGovernorsTargetLeadsThePropellerBy200RpmASecond) {
  // Reverse at 0 degrees governs 854 rpm. Below 500 rpm the target waits at
  // the propeller's speed; from there it leads the propeller by 6.4 rpm a
  // pass, so the demand rises by about 0.05 x 960 = 48 counts a pass in place
  // of the 402.8 that the whole 150 rpm would give, however fast the
  // propeller gains.
  pseu_->outputs.WOW = 1;
  Engine(0).PL_in_dgr = 0;
  Engine(0).out.fuel_demand = 1000;
  fde_->engine_Params[0].propRPM = 450;
  RunPasses(1);
  fde_->engine_Params[0].propRPM = 704;
  Engine(0).out.fuel_demand = 1000;
  RunPasses(1);
  EXPECT_NEAR(Engine(0).out.fuel_demand, 1048, 1.0);
  fde_->engine_Params[0].propRPM = 750;
  RunPasses(1);
  EXPECT_NEAR(Engine(0).out.fuel_demand, 1096, 2.0);  // each step truncated
}

TEST_F(CFADECSystemTest, TheDemandIsZeroUntilTheFlightModelGivesItsEngineValues) {
  Engine(0).CL_in_pos = 1;  // NH governing toward 64.1 %
  fde_->engine_Params[0].NH_pct = 64.1;
  RunPasses(1);
  EXPECT_EQ(+Engine(0).out.fuel_demand, 1679);
  fde_->engine_Params[0].NHspan_pct = 0;
  RunPasses(1);
  EXPECT_EQ(+Engine(0).out.fuel_demand, 0);
  fde_->engine_Params[0].NHspan_pct = 40;
  fde_->engine_Params[0].NHfast_pct = 59.7;  // the engine model below idle
  RunPasses(1);
  EXPECT_EQ(+Engine(0).out.fuel_demand, 0);
}

TEST_F(CFADECSystemTest, LowOilPressureZeroesTheDemandButLeavesTheFuelOn) {
  Engine(0).CL_in_pos = 1;
  RunPasses(1);
  EXPECT_GT(+Engine(0).out.fuel_demand, 0);
  oil_->outs_.oil_pressure_psi[0] = 54.9;
  RunPasses(1);
  EXPECT_EQ(+Engine(0).out.fuel_demand, 0);
  EXPECT_EQ(+Engine(0).out.fuel_on, 1.0);
}

TEST_F(CFADECSystemTest, EachFuelCutReasonShutsTheFuelOff) {
  struct Row {
    int engine;
    void (*apply)(CFADECSystemTest&);
    const char* note;
  };
  const Row rows[] = {
      {0, [](CFADECSystemTest& t) { t.fuel_->systems[0].FuelQuantity_Kgs = 4.9; }, "feed tank empty"},
      {1, [](CFADECSystemTest& t) { t.fuel_->systems[1].engineRunning = 0; }, "engine stopped, no pump"},
      {0, [](CFADECSystemTest& t) { t.Engine(0).FADEC_failure = 1; }, "failure bit 0"},
      {0, [](CFADECSystemTest& t) { t.antiice_->outputs.enginePrecipitationAccumul_L = 0.76; }, "intake ice L"},
      {1, [](CFADECSystemTest& t) { t.antiice_->outputs.enginePrecipitationAccumul_R = 0.76; }, "intake ice R"},
      {0, [](CFADECSystemTest& t) { t.fire_->controls.handle1_pulled = 1; }, "fire handle 1"},
      {1, [](CFADECSystemTest& t) { t.fire_->controls.handle2_pulled = 1; }, "fire handle 2"},
      {0, [](CFADECSystemTest& t) { t.fde_->engine_Params[0].NH_pct = 14.9; }, "NH below 15 %"},
      {1, [](CFADECSystemTest& t) { t.Engine(1).CL_in_pos = 0; }, "fuel off"},
  };
  for (const Row& r : rows) {
    RunPasses(1);
    ASSERT_EQ(+Engine(r.engine).out.fuel_on, 1.0) << r.note;
    r.apply(*this);
    RunPasses(1);
    EXPECT_EQ(+Engine(r.engine).out.fuel_on, 0.0) << r.note;
    EXPECT_EQ(+Engine(1 - r.engine).out.fuel_on, 1.0) << r.note;
    // Back to the running engine.
    fuel_->systems[r.engine].FuelQuantity_Kgs = 1000;
    fuel_->systems[r.engine].engineRunning = 1;
    Engine(r.engine).FADEC_failure = 0;
    Engine(r.engine).CL_in_pos = 4;
    antiice_->outputs.enginePrecipitationAccumul_L = 0;
    antiice_->outputs.enginePrecipitationAccumul_R = 0;
    fire_->controls = {};
    fde_->engine_Params[r.engine].NH_pct = 70;
  }
  // The auxiliary pump alone keeps the fuel on.
  fuel_->systems[0].engineRunning = 0;
  fuel_->systems[0].AuxFuelPumpOperating = 1;
  RunPasses(1);
  EXPECT_EQ(+Engine(0).out.fuel_on, 1.0);
}

TEST_F(CFADECSystemTest, OverTemperatureShutsTheEngineDownUntilItHasStopped) {
  fde_->engine_Params[0].ITT_C = 911;
  RunPasses(511);
  EXPECT_EQ(+Engine(0).out.fuel_on, 1.0);
  RunPasses(1);
  EXPECT_EQ(+Engine(0).out.fuel_on, 0.0);
  fde_->engine_Params[0].ITT_C = 600;
  fde_->engine_Params[0].FF_pph = 1;
  RunPasses(1);
  EXPECT_EQ(+Engine(0).out.fuel_on, 0.0);
  fde_->engine_Params[0].FF_pph = 0.9;
  RunPasses(1);
  EXPECT_EQ(+Engine(0).out.fuel_on, 0.0);  // cleared after this pass's cut
  RunPasses(1);
  EXPECT_EQ(+Engine(0).out.fuel_on, 1.0);
}

TEST_F(CFADECSystemTest, AnUnpoweredFadecCutsItsCommandsAndSetsItsFailureBit) {
  fde_->engine_Params[0].NH_pct = 20;
  Engine(0).CL_in_pos = 1;
  Engine(0).out.starter = 1;
  Engine(0).out.ignition = 1;
  electrics_->CBs.LeftDC[6][8].powered = 1;  // starter power
  fadec_->start_selector = 1;
  RunPasses(1);
  ASSERT_GT(+Engine(0).out.fuel_demand, 0);
  const double blade_cmd = Engine(0).out.blade_cmd;

  PowerBreakers(0, false);
  RunPasses(1);
  const FADEC_engines_type& e = Engine(0);
  EXPECT_EQ(+e.FADEC_electrical_power_available, 0);
  EXPECT_EQ(+e.FADEC_failure, 1u << 4);
  EXPECT_EQ(+e.out.fuel_demand, 0);
  EXPECT_EQ(+e.out.fuel_on, 0);
  EXPECT_EQ(+e.out.starter, 0);
  EXPECT_EQ(+e.out.ignition, 0);
  EXPECT_EQ(+e.out.blade_cmd, blade_cmd);
  EXPECT_EQ(+fadec_->start_selector, 0);
  EXPECT_EQ(+Engine(1).FADEC_failure, 0u);

  // NH is not read while unpowered, so a spooling engine does not help.
  fde_->engine_Params[0].NH_pct = 30;
  RunPasses(1);
  EXPECT_EQ(+e.FADEC_failure, 1u << 4);

  electrics_->CBs.RightDC[4][9].powered = 1;
  RunPasses(1);
  EXPECT_EQ(+e.FADEC_failure, 0u);
  EXPECT_EQ(+e.sensors.Nh, 30.0);
  // Above 20 % NH the engine feeds its own FADEC.
  PowerBreakers(0, false);
  RunPasses(1);
  EXPECT_EQ(+e.FADEC_electrical_power_available, 1);
  EXPECT_EQ(+electrics_->CBs.LeftDC[4][9].load, 63);
  EXPECT_EQ(+electrics_->CBs.RightDC[4][10].load, 63);
}

TEST_F(CFADECSystemTest, EverySixtyFourthPassKeepsThePowerFlag) {
  fde_->engine_Params[0].NH_pct = 10;
  RunPasses(63);
  PowerBreakers(0, false);
  RunPasses(1);
  EXPECT_EQ(+Engine(0).pass_count, 64u);
  EXPECT_EQ(+Engine(0).FADEC_electrical_power_available, 1);
  RunPasses(1);
  EXPECT_EQ(+Engine(0).FADEC_electrical_power_available, 0);
}

TEST_F(CFADECSystemTest, TheGlobalRatingRequestReachesBothEnginesAndClearsAfterFifteenPasses) {
  Engine(0).CL_in_pos = 3;
  Engine(1).CL_in_pos = 3;
  Engine(0).engine_rating_mode = fadec::kRatingMCR;
  Engine(1).engine_rating_mode = fadec::kRatingMCR;
  RunPasses(1);  // the lever change selects MCL; back to MCR by hand
  Engine(0).engine_rating_mode = fadec::kRatingMCR;
  Engine(1).engine_rating_mode = fadec::kRatingMCR;
  fadec_->controls.global_engine_rating_mode_override_requested = 5;
  RunPasses(1);
  // Taken by both engines in the same pass, and consumed there.
  EXPECT_EQ(+Engine(0).engine_rating_mode, fadec::kRatingMCL);
  EXPECT_EQ(+Engine(1).engine_rating_mode, fadec::kRatingMCL);
  EXPECT_EQ(+Engine(0).engine_rating_mode_override_requested, 0);
  EXPECT_EQ(+Engine(1).engine_rating_mode_override_requested, 0);
  // Held, it is not taken again.
  Engine(0).engine_rating_mode = fadec::kRatingMCR;
  RunPasses(13);
  EXPECT_EQ(+Engine(0).engine_rating_mode, fadec::kRatingMCR);
  EXPECT_EQ(+fadec_->controls.global_engine_rating_mode_override_requested, 5);
  RunPasses(1);
  EXPECT_EQ(+fadec_->controls.global_engine_rating_mode_override_requested, 0);
  RunPasses(1);
  EXPECT_EQ(+Engine(0).engine_rating_mode_override_requested, 0);
}

TEST_F(CFADECSystemTest, TheBladeCommandFollowsTheReferenceAndTheGovernor) {
  // Ground idle at 23 degrees: reference 0, held off flat at +0.05 degrees.
  pseu_->outputs.WOW = 1;
  Engine(0).PL_in_dgr = 23;
  fde_->engine_Params[0].propRPM = 700;  // below the over-speed rule
  RunPasses(1);
  EXPECT_NEAR(Engine(0).out.blade_cmd, 0.05 * kDeg, 1e-12);

  // Flight, 100 rpm below 1020: the governor fines the blade 0.46875 degrees
  // a pass from where it is, never below 16.5.
  pseu_->outputs.WOW = 0;
  Engine(0).PL_in_dgr = 85;
  fde_->engine_Params[0].propRPM = 920;
  Engine(0).out.blade_cmd = 40 * kDeg;
  RunPasses(1);
  EXPECT_NEAR(Engine(0).out.blade_cmd, (40 - 0.46875) * kDeg, 1e-9);
  // The feather latch of the propeller control leaves the reference.
  pcu_->PCUs[0].feather_latch = 1;
  RunPasses(1);
  EXPECT_NEAR(Engine(0).out.blade_cmd, 18.5 * kDeg, 1e-9);
}

// Lever calibration from a settings file, built before the FADEC block.
class CFADECLeverTest : public ::testing::Test {
 protected:
  CFADECLeverTest() {
    StatesSystemData* states = GetStatesSystemData(&registry_);
    loaded_ = states->settings.LoadFile(std::string(TestFixturesDir()) + "/systems/fadec/enginecontrols.ini");
    system_ = std::make_unique<CFADECSystem>(&registry_);
    fadec_ = system_->block();
    GetFDESystemData(&registry_)->modelLoaded = 1;
  }
  ~CFADECLeverTest() override {
    system_.reset();
    ReleaseAllBlocks(registry_);
  }
  void RunPasses(int n) {
    for (int i = 0; i < n; ++i) system_->Update();
  }

  CProp registry_;
  bool loaded_ = false;
  std::unique_ptr<CFADECSystem> system_;
  FADECSystemData* fadec_ = nullptr;
};

TEST_F(CFADECLeverTest, RawLeverInputsMapThroughEachEnginesCalibration) {
  ASSERT_TRUE(loaded_);
  struct Row {
    int engine;
    int32_t throttle, prop;
    double pl_dgr;
    int cl_pos;
    const char* note;
  };
  const Row rows[] = {
      {0, 0, 0, 0, 0, "below the first points"},
      {0, 1000, 100, 0, 0, "reverse, fuel off"},
      {0, 1500, 140, 10, 0, "halfway to disc; position 0.4 rounds down"},
      {0, 2500, 150, 27.5, 1, "halfway to flight idle; position 0.5 rounds up"},
      {0, 5500, 1600, 57.5, 3, "halfway to the rating; 2.5 rounds up"},
      {0, 9500, 2100, 95, 3, "halfway to maximum; 900"},
      {0, 11000, 3100, 110, 4, "maximum, 1020"},
      {0, 40000, 40000, 110, 4, "past the last points"},
      {1, 4500, 1050, 57.5, 3, "engine 2 points"},
      {1, 500, 600, 0, 1, "engine 2 reverse, start"},
  };
  for (const Row& r : rows) {
    FADEC_engines_type& e = fadec_->FADEC_engines[r.engine];
    e.controls.throttle = r.throttle;
    e.controls.prop = r.prop;
    RunPasses(1);
    EXPECT_NEAR(e.PL_in_dgr, r.pl_dgr, 1e-9) << r.note;
    EXPECT_EQ(+e.CL_in_pos, r.cl_pos) << r.note;
    EXPECT_EQ(+e.controls.prop, r.prop) << r.note;
  }
}

TEST_F(CFADECLeverTest, APositionSetInTheCockpitMovesTheRawInputToItsCalibrationPoint) {
  struct Row {
    int engine;
    uint8_t clicked;
    int32_t raw;
  };
  const Row rows[] = {{0, 2, 1100}, {0, 0, 100}, {0, 3, 2100}, {1, 3, 1200}, {1, 1, 600}};
  for (const Row& r : rows) {
    FADEC_engines_type& e = fadec_->FADEC_engines[r.engine];
    e.controls.prop = 5000;  // at 1020
    RunPasses(1);
    ASSERT_EQ(+e.CL_in_pos, 4);
    e.CL_in_pos = r.clicked;
    RunPasses(1);
    EXPECT_EQ(+e.CL_in_pos, r.clicked) << int{r.clicked};
    EXPECT_EQ(+e.controls.prop, r.raw) << int{r.clicked};
    EXPECT_EQ(+e.CL_changed, 1);
    RunPasses(1);
    EXPECT_EQ(+e.CL_in_pos, r.clicked) << int{r.clicked};
    EXPECT_EQ(+e.controls.prop, r.raw) << int{r.clicked};
    EXPECT_EQ(+e.CL_changed, 0);
  }
}

TEST_F(CFADECLeverTest, TaxiThrustSteersAndTheControlLockHoldsTheLevers) {
  PSEUSystemData* pseu = GetPSEUSystemData(&registry_);
  FlightControlsSystemData* fc = GetFlightControlsSystemData(&registry_);
  FDESystemData* fde = GetFDESystemData(&registry_);
  ElectricalSystemData* electrics = GetElectricalSystemData(&registry_);
  for (int i = 0; i < 2; ++i) {
    fde->engine_Params[i].NH_pct = 41;
    electrics->CBs.LeftDC[4][9 + i].powered = 1;
  }
  fadec_->FADEC_engines[0].controls.throttle = 5500;  // 57.5 degrees
  fadec_->FADEC_engines[1].controls.throttle = 4500;  // 57.5 degrees
  pseu->outputs.WOW = 1;
  RunPasses(1);  // NH read

  struct Row {
    double tiller;
    double offset_dgr;
  };
  for (const Row& r : {Row{-0.75, -3}, Row{-1, -3}, Row{-0.2, 0}, Row{0.2, 0}, Row{0.75, 2}, Row{1, 2}}) {
    fc->sensors.Tiller = r.tiller;
    RunPasses(1);
    EXPECT_NEAR(fadec_->FADEC_engines[0].PL_in_dgr, 57.5 + r.offset_dgr, 1e-9) << r.tiller;
    EXPECT_NEAR(fadec_->FADEC_engines[1].PL_in_dgr, 57.5 - r.offset_dgr, 1e-9) << r.tiller;
  }
  pseu->outputs.WOW = 0;
  RunPasses(1);
  EXPECT_NEAR(fadec_->FADEC_engines[0].PL_in_dgr, 57.5, 1e-9);

  fadec_->FADEC_engines[0].controls.throttle = 11000;
  fc->sensors.controlLockOn = 1;
  RunPasses(1);
  EXPECT_EQ(+fadec_->FADEC_engines[0].PL_in_dgr, 46.5);
}

// A shared cockpit: the engine master's seat publishes its lever angles and
// rating percents, the slave seat flies on them; a peer's angle that is not
// a number is not taken.
TEST_F(CFADECLeverTest, ASlaveSeatTakesTheMastersLeverAnglesAndRatingPercents) {
  SharedCockpitSystemData* sc = GetSharedCockpitSystemData(&registry_);
  ElectricalSystemData* electrics = GetElectricalSystemData(&registry_);
  for (int i = 0; i < 2; ++i) electrics->CBs.LeftDC[4][9 + i].powered = 1;
  fadec_->FADEC_engines[0].controls.throttle = 5500;  // 57.5 degrees
  fadec_->FADEC_engines[1].controls.throttle = 4500;  // 57.5 degrees
  sc->connected = 1;
  sc->ENGStatus = 'M';
  RunPasses(1);
  EXPECT_EQ(+sc->SCPower.power_lever_angle[0], 57.5f);
  EXPECT_EQ(+sc->SCPower.rating_percent[0], +fadec_->FADEC_engines[0].engine_rating_procent);

  sc->ENGStatus = 'S';
  sc->SCPower.power_lever_angle[0] = 80.0f;
  sc->SCPower.power_lever_angle[1] = 20.0f;
  sc->SCPower.rating_percent[0] = 95;
  sc->SCPower.rating_percent[1] = 87;
  RunPasses(1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(fadec_->FADEC_engines[i].PL_in_dgr, i == 0 ? 80.0 : 20.0, 1e-9) << i;
    EXPECT_EQ(+fadec_->FADEC_engines[i].engine_rating_procent, i == 0 ? 95 : 87) << i;
  }
  EXPECT_EQ(+sc->SCPower.power_lever_angle[0], 80.0f) << "a slave does not overwrite the master's values";
  EXPECT_EQ(+sc->SCPower.rating_percent[1], 87);

  sc->SCPower.power_lever_angle[0] = std::numeric_limits<float>::quiet_NaN();
  RunPasses(1);
  EXPECT_NEAR(fadec_->FADEC_engines[0].PL_in_dgr, 80.0, 1e-9);

  sc->connected = 0;  // alone again: this seat's levers
  RunPasses(1);
  EXPECT_NEAR(fadec_->FADEC_engines[0].PL_in_dgr, 57.5, 1e-9);
  EXPECT_EQ(+sc->SCPower.power_lever_angle[0], 57.5f);
}

}  // namespace
