#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/systems/ElectricalTestAircraft.h"

namespace {

// Packed block fields are compared through a copy (unary +): gtest's
// comparisons take references, which a packed field cannot give.

// The electrical system from its constructed defaults, parked on the ground
// with fuel in the left tank and the engines stopped. Time is counted in full
// passes (one every four electrical passes).
class ElectricalScenarioTest : public ::testing::Test, protected ElectricalTestAircraft {
 protected:
  void SetUp() override { ASSERT_NE(d, nullptr); }
  void RunFullPasses(int n) {
    for (int i = 0; i < 4 * n; ++i) system->Update();
  }
  // Battery power only: the ground unit is sent away before it connects.
  void BatteryOnly() { d->gpuRequested = 0; }
};

TEST_F(ElectricalScenarioTest, OnBatteriesTheDcBusesHoldBelowBatteryVoltageAndTheBatteriesDischarge) {
  BatteryOnly();
  RunFullPasses(300);
  const electricTypeOutputs& o = d->out;
  for (const ElectricalElement* bus : {&o.LeftMainBus, &o.RightMainBus, &o.LeftEssentialBus, &o.RightEssentialBus,
                                       &o.LeftBatteryBus, &o.RightBatteryBus}) {
    EXPECT_GT(+bus->Voltage, 24.0) << bus->Name;
    EXPECT_LT(+bus->Voltage, 25.3) << bus->Name;
  }
  EXPECT_LE(+o.mainBattery.SourceVoltage, 25.3);
  EXPECT_LT(+o.mainBattery.Load, 0.0);
  EXPECT_LT(+o.mainBatteryChargeInd, 0.0f);
  EXPECT_EQ(+o.K9.State, 0);
  EXPECT_EQ(+o.gpuConnected, 0);
  EXPECT_EQ(+o.advcau_bright, 255);
  EXPECT_EQ(+d->CBs.LeftDC[1][1].powered, 1);
  EXPECT_EQ(+o.acA.LeftACBus.Voltage, 0.0) << "no AC source";
}

TEST_F(ElectricalScenarioTest, GroundPowerConnectsAfterItsTimerAndDropsForAPushBack) {
  RunFullPasses(576);
  EXPECT_EQ(+d->out.gpuConnected, 0);
  EXPECT_EQ(+d->gpuTimer, 576);
  RunFullPasses(1);
  EXPECT_EQ(+d->out.gpuConnected, 1);
  RunFullPasses(150);
  const electricTypeOutputs& o = d->out;
  EXPECT_EQ(+d->gpuTimer, 640);
  EXPECT_EQ(+o.K9.State, 1);
  EXPECT_EQ(+o.K21.State, 1);
  EXPECT_GT(+o.LeftMainBus.Voltage, 26.0);
  EXPECT_GT(+o.RightMainBus.Voltage, 26.0);
  EXPECT_GT(+o.DCextPower.Load, 0.0);
  EXPECT_GT(+o.mainBattery.Load, 0.0) << "ground power charges the batteries";
  EXPECT_GT(+o.mainBatteryChargeInd, 0.0f);

  cabin->pushBackInProgress = 1;
  RunFullPasses(63);
  EXPECT_EQ(+d->gpuRequested, 0);
  EXPECT_EQ(+o.gpuConnected, 1) << "a full timer holds the connection for 63 more passes";
  RunFullPasses(1);
  EXPECT_EQ(+o.gpuConnected, 0);
  RunFullPasses(10);
  EXPECT_EQ(+o.DCextPower.SourceVoltage, 0.0);
  EXPECT_EQ(+o.K9.State, 0);
  EXPECT_LT(+o.LeftMainBus.Voltage, 25.3);
}

// A dead ground-power cart gives nothing: its contactor drops out and the
// batteries carry the buses, and it comes back on line once it recovers.
TEST_F(ElectricalScenarioTest, ADeadGroundPowerCartDropsOutAndTheBatteriesCarryTheBuses) {
  RunFullPasses(600);
  const electricTypeOutputs& o = d->out;
  ASSERT_EQ(+o.K9.State, 1);
  d->out.DCextPower.extFailure = 1;
  RunFullPasses(2);
  EXPECT_EQ(+o.K9.State, 0);
  RunFullPasses(300);
  for (const ElectricalElement* e : {&o.LeftMainBus, &o.RightMainBus, &o.LeftEssentialBus, &o.RightEssentialBus,
                                     &o.auxBattery, &o.mainBattery})
    EXPECT_GT(+e->Voltage, 22.0) << e->Name;

  d->out.DCextPower.extFailure = 0;
  RunFullPasses(60);
  EXPECT_EQ(+o.K9.State, 1);
  EXPECT_GT(+o.LeftMainBus.Voltage, 26.0);
}

TEST_F(ElectricalScenarioTest, GroundPowerLeavesWhenTheAircraftMovesOrAPropellerTurns) {
  RunFullPasses(600);
  ASSERT_EQ(+d->out.gpuConnected, 1);
  fadec->FADEC_engines[1].sensors.prop_rpm = 351;
  RunFullPasses(1);
  EXPECT_EQ(+d->gpuRequested, 0);
  fadec->FADEC_engines[1].sensors.prop_rpm = 0;
  d->gpuRequested = 1;
  fde->GS = 25.5;
  RunFullPasses(1);
  EXPECT_EQ(+d->gpuRequested, 0);
}

TEST_F(ElectricalScenarioTest, AnApuStartsRunsWithItsGeneratorAndBleedAndStops) {
  BatteryOnly();
  RunFullPasses(20);
  d->control.APU_PWR_SW = 1;
  d->control.APU_STARTER_SW = 1;
  RunFullPasses(1);
  const electricTypeAPU& apu = d->APU;
  EXPECT_EQ(+apu.state, 1);
  EXPECT_EQ(+apu.genMode, 1) << "cranking on the starter";
  EXPECT_EQ(+d->out.K26.State, 1) << "the starter draws from the right main bus";
  EXPECT_EQ(+d->lights.APU_Starter_lt, 255);
  EXPECT_EQ(+d->CBs.RightDC[7][14].load, 63);

  RunFullPasses(40);
  EXPECT_EQ(+d->control.APU_STARTER_SW, 0) << "the starter switch springs back";
  EXPECT_EQ(+apu.genMode, 1) << "the starter keeps cranking up to 23 %";

  RunFullPasses(800);
  ASSERT_EQ(+apu.state, 2) << "rpm " << apu.rpm;
  EXPECT_NEAR(apu.rpm, 100.0, 1e-9);
  EXPECT_EQ(+apu.genMode, 0);
  EXPECT_EQ(+apu.runningValue, 202.0);
  EXPECT_EQ(+d->lights.APU_Run_lt, 255);
  EXPECT_EQ(+d->lights.APU_GenWarn_lt, 255) << "running with its generator off line";
  EXPECT_EQ(+d->APU.fuelValveOnLight, 255);

  d->control.APU_GEN_SW = 1;
  d->control.APU_BLAIR_SW = 1;
  RunFullPasses(32);
  EXPECT_EQ(+apu.genMode, 2);
  EXPECT_EQ(+d->lights.APU_GenOn_lt, 255);
  EXPECT_EQ(+d->lights.APU_GenWarn_lt, 0);
  EXPECT_EQ(+apu.bleedAirOn, 1);
  EXPECT_EQ(+d->lights.APU_BleedOpen_lt, 0) << "the bleed lamp waits 33 passes";
  RunFullPasses(10);
  EXPECT_EQ(+d->lights.APU_BleedOpen_lt, 255);
  EXPECT_GT(+d->out.RightMainBus.Voltage, 26.5) << "the APU generator carries the right main bus";
  EXPECT_GT(+d->out.APU.Load, 0.0);

  d->control.APU_PWR_SW = 0;
  RunFullPasses(1);
  EXPECT_EQ(+apu.state, 3);
  RunFullPasses(500);
  EXPECT_EQ(+apu.state, 0);
  EXPECT_EQ(+apu.rpm, 0.0);
  EXPECT_EQ(+apu.fuelOn, 0);
  EXPECT_EQ(+d->lights.APU_Run_lt, 0);
  EXPECT_EQ(+d->APU.fuelValveOffLight, 255);
}

TEST_F(ElectricalScenarioTest, AnApuFireLightsTheLampSequenceAndShutsTheApuDown) {
  BatteryOnly();
  RunFullPasses(20);  // switches set before the APU control has power drop back
  d->control.APU_PWR_SW = 1;
  d->control.APU_STARTER_SW = 1;
  RunFullPasses(400);
  ASSERT_EQ(+d->APU.state, 1);
  fire->ApuFireDetected = 1;
  RunFullPasses(1);
  EXPECT_EQ(+d->APU.state, 3);
  EXPECT_EQ(+d->APU.fail, 1);
  fire->ApuFireDetected = 0;
  // The counter starts at 96 on the fire pass and runs down one a pass: the
  // fail lamp lights at 63..57 and 36..34, the run lamp at 31..29.
  std::vector<int> fail_on, run_on;
  for (int pass = 1; pass <= 100; ++pass) {
    RunFullPasses(1);
    if (d->lights.APU_Run_lt) run_on.push_back(pass);
    if (d->lights.APU_Fail_lt) fail_on.push_back(pass);
  }
  EXPECT_EQ(run_on, (std::vector<int>{65, 66, 67}));
  EXPECT_EQ(fail_on, (std::vector<int>{33, 34, 35, 36, 37, 38, 39, 60, 61, 62}));
  EXPECT_EQ(+d->APU.state, 3);
}

TEST_F(ElectricalScenarioTest, CrankingAnEngineRunsItsStarterGeneratorFromTheMainBus) {
  BatteryOnly();
  RunFullPasses(20);
  FADEC_engines_type& eng1 = fadec->FADEC_engines[0];
  FADEC_engines_type& eng2 = fadec->FADEC_engines[1];
  eng1.out.starter = 1;
  eng1.sensors.Nh = 5;
  RunFullPasses(1);
  // The starter-generator's source follows the bus voltage the last solve left.
  for (int i = 0; i < 3; ++i) system->Update();
  const double left_bus = d->out.LeftMainBus.Voltage;
  system->Update();
  const electricTypeOutputs& o = d->out;
  EXPECT_NEAR(o.dcGen1.SourceVoltage, 0.95 * left_bus, 1e-9);
  EXPECT_EQ(+o.K1.State, 1) << "closed for cranking with the generator below its bus";
  EXPECT_EQ(+o.K7.State, 1);
  EXPECT_EQ(+o.K8.State, 1);
  EXPECT_EQ(+o.K25.State, 0);
  EXPECT_EQ(+o.dcgen_starter_operating[0], 1);
  EXPECT_EQ(+o.dcgen_starter_operating[1], 0);
  EXPECT_LT(+o.dcGen1.Load, 0.0) << "the starter draws";
  EXPECT_EQ(+d->logic.DCGen1_fault, 0);

  // Engine 1 runs; engine 2 cranks and sags deeper at low core speed.
  eng1.out.starter = 0;
  eng1.sensors.Nh = 70;
  eng2.out.starter = 1;
  eng2.sensors.Nh = 5;
  RunFullPasses(1);
  for (int i = 0; i < 3; ++i) system->Update();
  const double right_bus = d->out.RightMainBus.Voltage;
  system->Update();
  EXPECT_NEAR(o.dcGen2.SourceVoltage, 0.78 * right_bus, 1e-9);
  eng2.sensors.Nh = 15;
  RunFullPasses(1);
  for (int i = 0; i < 3; ++i) system->Update();
  const double right_bus_later = d->out.RightMainBus.Voltage;
  system->Update();
  EXPECT_NEAR(o.dcGen2.SourceVoltage, 0.87 * right_bus_later, 1e-9);

  eng2.out.starter = 0;
  eng2.sensors.Nh = 70;
  RunFullPasses(20);
  EXPECT_EQ(+o.dcGen1.SourceVoltage, 28.5);
  EXPECT_EQ(+o.K1.State, 1);
  EXPECT_EQ(+o.K2.State, 1);
  EXPECT_EQ(+o.K21.State, 0) << "no generator fault: the buses stay apart";
  EXPECT_GT(+o.LeftMainBus.Voltage, 27.0);
  EXPECT_GT(+o.dcGen1.Load, 0.0);

  // A generator that drops out latches its under-voltage bit, which ties the
  // buses, until its switch is cycled.
  eng2.sensors.Nh = 0;
  RunFullPasses(2);
  eng2.sensors.Nh = 70;
  RunFullPasses(2);
  EXPECT_EQ(+d->logic.DCGen2_fault, 1);
  EXPECT_EQ(+o.K21.State, 1);
  d->control.dcGen2 = 0;
  RunFullPasses(1);
  d->control.dcGen2 = 1;
  RunFullPasses(2);
  EXPECT_EQ(+d->logic.DCGen2_fault, 0);
  EXPECT_EQ(+o.K21.State, 0);
}

// A generator that fails dead trips its own line contactor within a pass or
// two and latches its fault, which closes the tie: the other generator carries
// both main buses and no battery is drawn down into the dead one. With both
// dead the batteries hold the buses.
TEST_F(ElectricalScenarioTest, ADeadDcGeneratorIsTrippedAndTheTieCarriesItsBus) {
  BatteryOnly();
  for (FADEC_engines_type& eng : fadec->FADEC_engines) eng.sensors.Nh = 70;
  RunFullPasses(2);
  // The switches cycled clear the latches of the engines' standstill.
  d->control.dcGen1 = d->control.dcGen2 = 0;
  RunFullPasses(1);
  d->control.dcGen1 = d->control.dcGen2 = 1;
  RunFullPasses(40);
  const electricTypeOutputs& o = d->out;
  ASSERT_EQ(+o.K1.State, 1);
  ASSERT_EQ(+o.K21.State, 0);

  d->out.dcGen1.extFailure = 1;
  RunFullPasses(3);
  EXPECT_EQ(d->logic.DCGen1_fault & 1, 1) << "under-voltage latched";
  EXPECT_EQ(+o.K1.State, 0) << "reverse current opens the line contactor";
  EXPECT_EQ(+o.K21.State, 1);
  RunFullPasses(60);
  EXPECT_GT(+o.LeftMainBus.Voltage, 25.0);
  EXPECT_GT(+o.auxBattery.Voltage, 24.0);
  EXPECT_GT(+o.auxBattery.Load, -1.0) << "not discharging into the dead generator";

  d->out.dcGen2.extFailure = 1;
  RunFullPasses(60);
  EXPECT_EQ(+o.K2.State, 0);
  EXPECT_NE(+d->logic.DCGen2_fault, 0);
  for (const ElectricalElement* e : {&o.LeftMainBus, &o.RightMainBus, &o.mainBattery, &o.auxBattery})
    EXPECT_GT(+e->Voltage, 22.0) << e->Name;
}

// A dead bus has failed open: its battery is not drawn down into it, and the
// essential buses stay on the other side's feeds.
TEST_F(ElectricalScenarioTest, ADeadMainBusDrawsNoBatteryDown) {
  BatteryOnly();
  for (FADEC_engines_type& eng : fadec->FADEC_engines) eng.sensors.Nh = 70;
  RunFullPasses(2);
  d->control.dcGen1 = d->control.dcGen2 = 0;
  RunFullPasses(1);
  d->control.dcGen1 = d->control.dcGen2 = 1;
  RunFullPasses(40);
  const electricTypeOutputs& o = d->out;
  d->out.LeftMainBus.extFailure = 1;
  RunFullPasses(3750);  // two minutes
  EXPECT_EQ(+o.LeftMainBus.Voltage, 0.0);
  for (const ElectricalElement* e : {&o.auxBattery, &o.mainBattery, &o.stbyBattery, &o.LeftEssentialBus})
    EXPECT_GT(+e->Voltage, 24.0) << e->Name;
  EXPECT_GT(+o.RightMainBus.Voltage, 26.0);
}

TEST_F(ElectricalScenarioTest, AcGeneratorsComeOnWithPropellerSpeedAndTheBusesReRouteWhenOneFails) {
  BatteryOnly();
  fadec->FADEC_engines[0].sensors.prop_rpm = fadec->FADEC_engines[1].sensors.prop_rpm = 1020;
  RunFullPasses(40);
  electricTypeOutputs& o = d->out;
  EXPECT_NEAR(o.acA.acGen1.SourceVoltage, 117.907, 1e-9);
  EXPECT_NEAR(o.acA.acGen2.SourceVoltage, 118.907, 1e-9);
  EXPECT_EQ(+o.acC.acGen2.SourceVoltage, +o.acA.acGen2.SourceVoltage);
  EXPECT_EQ(+o.acB.K1a.State, 1);
  EXPECT_EQ(+o.acB.K2a.State, 1);
  EXPECT_GT(+o.acB.LeftACBus.Voltage, 110.0);
  EXPECT_GT(+o.acC.RightACBus.Voltage, 110.0);
  EXPECT_EQ(+o.acA.K5a.State, 1) << "galley buses on while both generators deliver";
  EXPECT_GT(+o.LeftTRU.SourceVoltage, 25.0) << "the TRU follows its AC bus";
  EXPECT_GT(+o.LeftSecondaryBus.Voltage, 26.0);

  fadec->FADEC_engines[0].sensors.prop_rpm = 300;  // too slow for generator 1
  RunFullPasses(2);
  EXPECT_EQ(+o.acA.acGen1.SourceVoltage, 0.0);
  EXPECT_NE(d->logic.LACGen_fault & 1, 0);
  EXPECT_EQ(+o.acA.K5a.State, 0) << "galley buses are shed";
  RunFullPasses(200);
  EXPECT_EQ(+o.acA.K1a.State, 2) << "the left AC bus goes onto the cross-tie";
  EXPECT_EQ(+o.acC.K1a.State, 2);
  EXPECT_EQ(+o.acA.K3a.State, 2) << "the tie is fed by generator 2";
  EXPECT_GT(+o.acB.LeftACBus.Voltage, 110.0);
  EXPECT_GT(+o.acA.acGen2.Load, 0.0);
}

// An AC generator failed dead is seen as one switched off: its under-voltage
// bit is set, the galley buses are shed and its AC bus goes onto the
// cross-tie, fed by the other generator.
TEST_F(ElectricalScenarioTest, ADeadAcGeneratorIsTakenOffLineAsOneSwitchedOff) {
  const struct {
    const char* note;
    void (*fail)(ElectricalSystemData&);
  } rows[] = {
      {"switched off", [](ElectricalSystemData& e) { e.control.acGen1 = 0; }},
      {"failed dead", [](ElectricalSystemData& e) { e.logic.LACGen_ext_failure = 1; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.note);
    ElectricalTestAircraft a;
    auto run = [&a](int n) {
      for (int i = 0; i < 4 * n; ++i) a.system->Update();
    };
    a.d->gpuRequested = 0;
    a.fadec->FADEC_engines[0].sensors.prop_rpm = a.fadec->FADEC_engines[1].sensors.prop_rpm = 1020;
    run(40);
    const electricTypeOutputs& o = a.d->out;
    ASSERT_EQ(+o.acA.K1a.State, 1);
    row.fail(*a.d);
    run(3);
    EXPECT_NE(a.d->logic.LACGen_fault & 1, 0);
    EXPECT_EQ(+o.acA.K5a.State, 0) << "galley buses are shed";
    run(200);
    EXPECT_EQ(+o.acA.K1a.State, 2) << "the left AC bus goes onto the cross-tie";
    EXPECT_EQ(+o.acC.K1a.State, 2);
    for (const electricTypeACPhase* p : {&o.acA, &o.acB, &o.acC}) EXPECT_GT(+p->LeftACBus.Voltage, 110.0);
    EXPECT_GT(+o.LeftSecondaryBus.Voltage, 26.0);
  }
}

TEST_F(ElectricalScenarioTest, AShortedBusLatchesItsProtection) {
  BatteryOnly();
  RunFullPasses(20);
  d->out.RightMainBus.extFailure = 2;
  RunFullPasses(2);
  EXPECT_EQ(+d->logic.RMainBus_fault, 1);
  EXPECT_EQ(+d->out.K21.State, 0) << "the tie opens";
  EXPECT_EQ(+d->out.K6.State, 0);
  EXPECT_EQ(+d->out.K8.State, 1) << "the battery holds on until the fault lasts";
  RunFullPasses(160);
  EXPECT_EQ(+d->out.K8.State, 0);
  EXPECT_GT(+d->out.LeftMainBus.Voltage, 24.0) << "the left side stays up";

  d->out.RightMainBus.extFailure = 0;
  RunFullPasses(4);
  EXPECT_EQ(+d->logic.RMainBus_fault, 1) << "latched until reset";
  d->control.busFaultReset = 1;
  RunFullPasses(1);
  EXPECT_EQ(+d->logic.RMainBus_fault, 0);
}

TEST_F(ElectricalScenarioTest, AHeavyConsumerLoadLowersItsBus) {
  BatteryOnly();
  RunFullPasses(40);
  const double unloaded = d->out.LeftMainBus.Voltage;
  for (int r = 1; r <= 9; ++r)
    for (int c = 1; c <= 5; ++c) d->CBs.LeftDC[r][c].load = 255;
  RunFullPasses(40);
  EXPECT_GT(+d->CBs.LeftMainBus_g, 1.0);
  EXPECT_NEAR(d->out.LeftMainBus.SourceWeight, d->CBs.LeftMainBus_g * 0.05, 1e-12);
  EXPECT_LT(+d->out.LeftMainBus.Voltage, unloaded - 0.1);
}

TEST_F(ElectricalScenarioTest, APulledBreakerIsNeverPowered) {
  BatteryOnly();
  d->CBs.LeftDC[3][1].closed = 0;
  RunFullPasses(40);
  EXPECT_EQ(+d->CBs.LeftDC[3][1].powered, 0);
  EXPECT_EQ(+d->CBs.LeftDC[3][2].powered, 1);
  EXPECT_EQ(+d->CBs.LeftDC[1][4].powered, 0) << "rating 0: no breaker in the cell";
}

TEST_F(ElectricalScenarioTest, AntiCollisionLightsFlashInTheirCycles) {
  BatteryOnly();
  RunFullPasses(20);
  d->control.acol_light_sw = 1;
  std::string red;
  for (int i = 0; i < 44; ++i) {
    RunFullPasses(1);
    red += d->lights.ACOL_light_red ? 'X' : '.';
  }
  EXPECT_EQ(std::count(red.begin(), red.end(), 'X'), 8) << red;
  EXPECT_NE(red.find("XXXX.................."), std::string::npos) << red;

  d->control.acol_light_sw = 2;
  std::string lower, upper;
  for (int i = 0; i < 78; ++i) {
    RunFullPasses(1);
    lower += d->lights.ACOL_light_lower_white ? 'X' : '.';
    upper += d->lights.ACOL_light_upper_white ? 'X' : '.';
  }
  EXPECT_EQ(std::count(lower.begin(), lower.end(), 'X'), 8) << lower;
  EXPECT_EQ(std::count(upper.begin(), upper.end(), 'X'), 8) << upper;
  const size_t first_lower = lower.find("XXXX"), first_upper = upper.find("XXXX");
  ASSERT_NE(first_lower, std::string::npos);
  EXPECT_EQ((first_upper + 39 - first_lower) % 39, 10u) << lower << "\n" << upper;
  EXPECT_EQ(+d->lights.ACOL_light_red, 0);
  EXPECT_EQ(+d->lights.ACOL_light_white, 0);
}

TEST_F(ElectricalScenarioTest, CautionBrightnessFollowsItsSwitchAndGoesDarkWithBothEssentialBuses) {
  BatteryOnly();
  d->control.lightsbrightness_sw = 1;
  d->control.lightstest_sw = 1;
  RunFullPasses(20);
  EXPECT_EQ(+d->out.advcau_bright, 128);
  EXPECT_EQ(+d->out.adv_test, 1);
  EXPECT_EQ(+d->lights.APU_Run_lt, 128) << "the lamp test lights every APU lamp";
  EXPECT_EQ(+d->APU.fuelValveOffLight, 128);

  d->control.batMaster = 0;
  RunFullPasses(40);
  EXPECT_LT(+d->out.LeftEssentialBus.Voltage, 18.0);
  EXPECT_LT(+d->out.RightEssentialBus.Voltage, 18.0);
  EXPECT_EQ(+d->out.advcau_bright, 0);
  EXPECT_EQ(+d->lights.APU_Run_lt, 0) << "the lamp test cannot light a dark panel";
  EXPECT_EQ(+d->control.APU_PWR_SW, 0) << "the APU control lost its breaker";
}

TEST_F(ElectricalScenarioTest, LightsFollowSwitchesDimmersAndBreakers) {
  BatteryOnly();
  d->control.approach_light_sw = 1;
  d->control.taxi_light_sw = 1;
  d->control.instlight_ovhd = 0x8000;
  d->control.instlight_leftmap = 0xFFFF;
  d->control.stormlight_sw = 2;
  RunFullPasses(20);
  const electricTypeLights& l = d->lights;
  EXPECT_EQ(+l.APPROACH_light, 1);
  EXPECT_EQ(+d->CBs.LeftDC[1][13].load, 204);
  EXPECT_EQ(+l.TAXI_light, 1);
  EXPECT_EQ(+l.OH_light, 127);
  EXPECT_EQ(+d->CBs.LeftDC[3][1].load, 63);
  EXPECT_EQ(+d->control.dimmer_copy[0], 0x8000);
  EXPECT_EQ(+l.LEFTMAP_light, 255);
  EXPECT_EQ(+l.STORM_light, 255);
  EXPECT_EQ(+l.DOME_light, 1) << "the storm switch's second position lights the dome";

  d->CBs.LeftDC[2][1].closed = 0;
  d->CBs.LeftDC[3][1].closed = 0;
  RunFullPasses(20);
  EXPECT_EQ(+l.TAXI_light, 0) << "both taxi breakers are needed";
  EXPECT_EQ(+l.OH_light, 0);
  EXPECT_EQ(+d->CBs.LeftDC[3][1].load, 0);
}

}  // namespace

namespace {

TEST_F(ElectricalScenarioTest, OutsideFailureWordsReachEveryPhaseAndOverheatRaisesTemperatures) {
  BatteryOnly();
  RunFullPasses(5);
  d->logic.LACGen_ext_failure = 1;
  d->out.dcGen1.extFailure = 4;
  RunFullPasses(1);
  for (const electricTypeACPhase* p : {&d->out.acA, &d->out.acB, &d->out.acC})
    EXPECT_EQ(+p->acGen1.extFailure, 1) << p->acGen1.Name;
  EXPECT_GT(+d->out.dcGen1.Temperature, 119.9) << "held at 120 and cooling slowly";

  d->logic.LACGen_ext_failure = 0;
  d->out.dcGen1.extFailure = 0;
  RunFullPasses(1);
  EXPECT_EQ(+d->out.acC.acGen1.extFailure, 0);
  EXPECT_LE(+d->out.dcGen1.Temperature, 50.0) << "a cleared overheat cools to 50 at once";
}

TEST_F(ElectricalScenarioTest, ATruWithALowOutputCountsAsFailedAfter225Passes) {
  BatteryOnly();
  RunFullPasses(225);
  EXPECT_EQ(+d->logic.LTRU_failed, 0);
  RunFullPasses(1);
  EXPECT_EQ(+d->logic.LTRU_failed, 1);
  EXPECT_EQ(+d->logic.RTRU_failed, 1);
  EXPECT_EQ(+d->out.K22.State, 0) << "the secondary tie closes only for one failed TRU";
}

}  // namespace
