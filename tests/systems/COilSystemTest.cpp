#include "systems/COilSystem.h"

#include <gtest/gtest.h>

#include <cmath>

#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/PCUSystemData.h"
#include "tests/systems/SystemTestBed.h"

namespace {

class COilSystemTest : public SystemTestBed<COilSystem> {
 protected:
  FluidNode& Node(int engine, int node) { return oil_->OilSystems[engine].nodes[node]; }
  void SetEngine(int engine, double nh, double nl, double rpm) {
    fde_->engine_Params[engine].NH_pct = nh;
    fde_->engine_Params[engine].NL_pct = nl;
    fde_->engine_Params[engine].propRPM = rpm;
  }

  OilSystemData* oil_ = system_->block();
  FDESystemData* fde_ = GetFDESystemData(&registry_);
  FADECSystemData* fadec_ = GetFADECSystemData(&registry_);
  PCUSystemData* pcu_ = GetPCUSystemData(&registry_);
};

TEST_F(COilSystemTest, StartsWithItsOwnFillAndTakesTheFirstOutsideTemperature) {
  for (const OilSystemComponents& engine : oil_->OilSystems) {
    EXPECT_DOUBLE_EQ(engine.nodes[kOilMainTank].Quantity, 17.76);
    EXPECT_DOUBLE_EQ(engine.nodes[kOilTurbine].Quantity, 4.0);
    EXPECT_DOUBLE_EQ(engine.nodes[kOilPCUPump].Quantity, 0.0625);
    EXPECT_DOUBLE_EQ(engine.nodes[kOilLeakage].Quantity, 2500.0);
  }
  // Until the flight model delivers a temperature the oil stays at 0 degrees.
  RunPasses(3);
  EXPECT_DOUBLE_EQ(Node(0, kOilSensor).TemperatureC, 0.0);
  fde_->environmentalData.OAT_C = 12;
  RunPasses(1);
  for (int e = 0; e < 2; ++e)
    for (int i = 0; i < OilSystemComponents::kNodeCount; ++i)
      EXPECT_NEAR(Node(e, i).TemperatureC, 12.0, 1e-9) << "engine " << e << " node " << i;

  // A temperature that is not a number is not taken.
  fde_->environmentalData.OAT_C = std::nan("");
  RunPasses(10);
  EXPECT_NEAR(Node(0, kOilSensor).TemperatureC, 12.0, 1e-9);
  EXPECT_NEAR(Node(1, kOilTurbine).TemperatureC, 12.0, 1e-9);
}

TEST_F(COilSystemTest, AStoppedEngineHasNoPumpDriveAndNoOilPressure) {
  fde_->environmentalData.OAT_C = 15;
  // The oil sinks back toward the tank's pressure from below.
  RunPasses(2000);
  for (int e = 0; e < 2; ++e) {
    EXPECT_DOUBLE_EQ(Node(e, kOilEDP).DrivePercent, 0.0);
    EXPECT_DOUBLE_EQ(Node(e, kOilPCUPump).DrivePercent, 0.0);
    EXPECT_DOUBLE_EQ(Node(e, kOilAuxFeatherPump).DrivePercent, 0.0);
    EXPECT_DOUBLE_EQ(Node(e, kOilPressRegValve).ConductanceReturn, 0.0);
    EXPECT_NEAR(Node(e, kOilTurbine).TemperatureC, 15.0, 1e-9);
    EXPECT_LT(double{Node(e, kOilSensor).Pressure}, 50.0);
    EXPECT_DOUBLE_EQ(oil_->outs_.oil_pressure_psi[e], 0.0) << "a sensor below the tank's 50 psi reads 0";
    EXPECT_NEAR(oil_->outs_.oil_temperature_degc[e], 15.0, 1e-9);
  }
  // The propeller control unit's feathering timer runs the auxiliary pump.
  pcu_->PCUs[1].aux_feather_timer = 5;
  RunPasses(1);
  EXPECT_DOUBLE_EQ(Node(1, kOilAuxFeatherPump).DrivePercent, 100.0);
  EXPECT_DOUBLE_EQ(Node(0, kOilAuxFeatherPump).DrivePercent, 0.0);
}

// One oil pass is 16 ms of simulated time.
constexpr int kPassesPerSecond = 63;

TEST_F(COilSystemTest, TheOilPressureFollowsTheEngineUpAndDown) {
  // GIVEN engine 1 turned by its starter long enough for the oil to settle
  fde_->environmentalData.OAT_C = 15;
  SetEngine(0, 20, 4, 130);
  RunPasses(60 * kPassesPerSecond);

  // WHEN it reaches idle, THEN within 3 s the pressure is at its idle value,
  // above the 55 psi the fuel control asks for
  SetEngine(0, 60, 30, 550);
  RunPasses(3 * kPassesPerSecond);
  const double early_idle_psi = oil_->outs_.oil_pressure_psi[0];
  EXPECT_GE(early_idle_psi, 55.0);
  RunPasses(60 * kPassesPerSecond);
  EXPECT_NEAR(oil_->outs_.oil_pressure_psi[0], early_idle_psi, 2.0);

  // WHEN it stops, THEN the pressure is gone within 10 s
  SetEngine(0, 0, 0, 0);
  RunPasses(10 * kPassesPerSecond);
  EXPECT_LE(oil_->outs_.oil_pressure_psi[0], 5.0);
}

TEST_F(COilSystemTest, ThePcuPumpDriveFollowsThePropellerSlowly) {
  SetEngine(0, 0, 0, 1020);
  RunPasses(101);
  // 1 - (100/101)^101 of the way to 100 %.
  EXPECT_NEAR(Node(0, kOilPCUPump).DrivePercent, 100.0 * (1.0 - std::pow(100.0 / 101.0, 101)), 1e-9);
  EXPECT_NEAR(Node(0, kOilPCUPump).DrivePercent, 63.4, 0.1);
}

TEST_F(COilSystemTest, TheReliefValveOpensWithSensedPressureAndLessSoWhenCold) {
  struct Row {
    double valve_degc, sensor_psi, expected;
    const char* note;
  };
  const Row rows[] = {
      {25, 107, 0.0, "warm, 57 psi over the tank: shut"},
      {25, 117, 0.05, "warm, 67 psi over the tank"},
      {20, 127, 0.1, "from 20 degrees no cold factor; 77 psi reaches the cap"},
      {25, 200, 0.1, "warm, far above: capped"},
      {0, 117, 0.05 * 0.33, "0 degrees"},
      {-10, 127, 0.1 * 0.33, "-10 degrees: the factor bottoms out at 0.33"},
      {10, 117, 0.05 * (10.0 / 30.0 + 0.33), "10 degrees"},
  };
  // The outside temperature stays 0, so no pass overwrites the set values first.
  for (const Row& row : rows) {
    Node(0, kOilPressRegValve).TemperatureC = row.valve_degc;
    Node(0, kOilSensor).Pressure = row.sensor_psi;
    RunPasses(1);
    EXPECT_NEAR(Node(0, kOilPressRegValve).ConductanceReturn, row.expected, 1e-12) << row.note;
  }
}

TEST_F(COilSystemTest, PropellerValvesFollowTheBladeCommandUnlessAFailureHoldsThem) {
  struct Row {
    double blade_cmd_rad;
    uint8_t coarse_failed, fine_failed;
    double coarse_expected, fine_expected;
    const char* note;
  };
  const Row rows[] = {
      {1.0, 0, 0, 0.01, 0.01, "both open"},
      {1.45, 0, 0, 0.0, 0.01, "a coarse blade command shuts the coarse valve"},
      {1.45, 1, 0, 0.01, 0.01, "failed open holds it open"},
      {1.45, 3, 0, 0.01, 0.01, "open wins over shut"},
      {1.0, 2, 2, 0.0, 0.0, "failed shut"},
      {1.0, 0, 1, 0.01, 0.01, "fine valve failed open"},
  };
  for (const Row& row : rows) {
    fadec_->FADEC_engines[1].out.blade_cmd = row.blade_cmd_rad;
    oil_->failures_.PCUVALVE_coarse_failed[1] = row.coarse_failed;
    oil_->failures_.PCUVALVE_fine_failed[1] = row.fine_failed;
    RunPasses(1);
    EXPECT_DOUBLE_EQ(Node(1, kOilPCUValveCoarse).ConductanceNext, row.coarse_expected) << row.note;
    EXPECT_DOUBLE_EQ(Node(1, kOilPCUValveFine).ConductanceNext, row.fine_expected) << row.note;
    EXPECT_DOUBLE_EQ(Node(0, kOilPCUValveCoarse).ConductanceNext, 0.01) << row.note << ": engine 1 untouched";
  }
}

TEST_F(COilSystemTest, ARunningEngineSettlesAndLosesPitchOilWhenTheOverspeedValveFailsShut) {
  // GIVEN engine 1 running at a cruise setting, engine 2 stopped
  fde_->environmentalData.OAT_C = 15;
  SetEngine(0, 90, 90, 1020);
  fadec_->FADEC_engines[0].out.blade_cmd = 0.5;
  RunPasses(80000);  // about 21 minutes of oil passes
  const double pressure_psi = oil_->outs_.oil_pressure_psi[0];
  const double temperature_degc = oil_->outs_.oil_temperature_degc[0];
  RunPasses(5000);

  // THEN oil pressure and temperature have settled to steady values
  EXPECT_NEAR(oil_->outs_.oil_pressure_psi[0], pressure_psi, 0.01);
  EXPECT_NEAR(oil_->outs_.oil_temperature_degc[0], temperature_degc, 0.05);
  EXPECT_GT(pressure_psi, 60.0);
  EXPECT_LT(pressure_psi, 80.0);
  EXPECT_GT(temperature_degc, 50.0);
  EXPECT_LT(temperature_degc, 80.0);
  EXPECT_NEAR(oil_->outs_.oil_pressure_psi[0], Node(0, kOilSensor).Pressure - 50.0, 1e-12);
  EXPECT_GT(double{Node(0, kOilPressRegValve).ConductanceReturn}, 0.0) << "the relief valve regulates";
  const double fine_psi = Node(0, kOilPitchActFine).Pressure;
  const double coarse_psi = Node(0, kOilPitchActCoarse).Pressure;
  EXPECT_GT(fine_psi, 1000.0);
  EXPECT_GT(coarse_psi, 1000.0);
  EXPECT_DOUBLE_EQ(oil_->outs_.oil_pressure_psi[1], 0.0);

  // WHEN the overspeed governor valve fails shut
  oil_->failures_.OSG_failed[0] = 2;
  RunPasses(5000);
  // THEN the actuator it feeds drains toward the tank; the other side keeps its pressure
  EXPECT_LT(double{Node(0, kOilPitchActFine).Pressure}, 100.0);
  EXPECT_GT(double{Node(0, kOilPitchActCoarse).Pressure}, 1000.0);
  EXPECT_NEAR(oil_->outs_.oil_pressure_psi[0], pressure_psi, 1.0);

  // Clearing the failure leaves the valve shut; failing it open restores the feed.
  oil_->failures_.OSG_failed[0] = 0;
  RunPasses(1);
  EXPECT_DOUBLE_EQ(Node(0, kOilOSGValve).ConductanceNext, 0.0);
  oil_->failures_.OSG_failed[0] = 1;
  RunPasses(5000);
  EXPECT_DOUBLE_EQ(Node(0, kOilOSGValve).ConductanceNext, 0.05);
  EXPECT_GT(double{Node(0, kOilPitchActFine).Pressure}, 1000.0);
}

TEST_F(COilSystemTest, AnEngineIndexOutOfRangeWritesNoOutput) {
  fde_->environmentalData.OAT_C = 15;
  oil_->OilSystems[1].systemIndex = 7;  // as a corrupt situation file could leave it
  RunPasses(10);
  EXPECT_NEAR(oil_->outs_.oil_temperature_degc[0], 15.0, 1e-9);
  EXPECT_DOUBLE_EQ(oil_->outs_.oil_temperature_degc[1], 0.0);
}

}  // namespace
