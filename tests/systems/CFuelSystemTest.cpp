#include "systems/CFuelSystem.h"

#include <gtest/gtest.h>

#include <cmath>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FireSystemData.h"
#include "tests/systems/SystemTestBed.h"

namespace {

class CFuelSystemTest : public SystemTestBed<CFuelSystem> {
 protected:
  CFuelSystemTest() {
    SetTanksKg(1000, 1000);
    electrics_->out.advcau_bright = 255;
    fadec_->FADEC_engines[0].FADEC_electrical_power_available = 1;
    fadec_->FADEC_engines[1].FADEC_electrical_power_available = 1;
  }

  void SetTanksKg(double left, double right) {
    fde_->engine_Params[0].fuelQuantity_lbs = left / CFuelSystem::kKgPerLb;
    fde_->engine_Params[1].fuelQuantity_lbs = right / CFuelSystem::kKgPerLb;
  }
  electricsCBsType& cb() { return electrics_->CBs; }
  // The pump's DC breaker and its three AC phase breakers.
  void PowerPump(int side, bool dc, bool phases) {
    cb().RightDC[2][8 + side].powered = dc;
    const int column = side == 0 ? 2 : 5;
    cb().ACVAR_a[1][column].powered = phases;
    cb().ACVAR_b[1][column].powered = phases;
    cb().ACVAR_c[1][column].powered = phases;
  }
  void PowerTransfer(bool on) { cb().RightDC[4][3].powered = on; }

  FuelSystemData* fuel_ = system_->block();
  FADECSystemData* fadec_ = GetFADECSystemData(&registry_);
  FireSystemData* fire_ = GetFireSystemData(&registry_);
  ElectricalSystemData* electrics_ = GetElectricalSystemData(&registry_);
  FDESystemData* fde_ = GetFDESystemData(&registry_);
};

TEST_F(CFuelSystemTest, SidesFollowTheFlightModelAndTheEngineControl) {
  SetTanksKg(149.9, 800);
  fde_->environmentalData.OAT_C = -21;
  fadec_->FADEC_engines[0].out.fuel_on = 1.0;
  fadec_->FADEC_engines[0].sensors.Nh = 65;
  fadec_->FADEC_engines[1].out.fuel_on = 1.0;
  fadec_->FADEC_engines[1].sensors.Nh = 7;  // not yet running
  RunPasses(1);

  const FUELSysType& left = fuel_->systems[0];
  const FUELSysType& right = fuel_->systems[1];
  EXPECT_NEAR(left.FuelQuantity_Kgs, 149.9, 1e-9);
  EXPECT_EQ(left.lowFuel, 1);
  EXPECT_EQ(right.lowFuel, 0);
  EXPECT_EQ(left.engineRunning, 1);
  EXPECT_EQ(left.fuelFeed, 1);
  // Fuel on but neither the engine nor the pump running: no feed.
  EXPECT_EQ(right.engineRunning, 0);
  EXPECT_EQ(right.fuelFeed, 0);
  // -21 / 4 + 15 = 9.75, truncated.
  EXPECT_EQ(int32_t{left.FuelTankTemperature}, 9);
  // A temperature that is not a number leaves the last reading.
  fde_->environmentalData.OAT_C = std::nan("");
  RunPasses(1);
  EXPECT_EQ(int32_t{left.FuelTankTemperature}, 9);
}

TEST_F(CFuelSystemTest, TransferRightToLeftRunsTheRightPumpAndStopsAtTheTankLimits) {
  // GIVEN the right pump's breakers and the transfer control powered
  PowerPump(1, true, true);
  PowerTransfer(true);
  fuel_->fuelTransferSwitch = 1;
  RunPasses(1);
  EXPECT_EQ(fuel_->systems[1].AuxFuelPumpOperating, 1);
  EXPECT_EQ(fuel_->systems[0].AuxFuelPumpOperating, 0);
  EXPECT_EQ(fuel_->systems[1].transferActive, 1);
  EXPECT_DOUBLE_EQ(fuel_->fuel_to_transfer, 0.02);
  EXPECT_EQ(fuel_->systems[1].AuxFuelPumplight, 255);
  EXPECT_EQ(cb().ACVAR_b[1][5].load, 6);

  struct Row {
    double left_kg, right_kg, expected;
    const char* note;
  };
  const Row rows[] = {
      {2629.98, 1000, 0.02, "left reaches exactly 2630"},
      {2629.99, 1000, 0.0, "left would exceed 2630"},
      {1000, 16.02, 0.02, "right reaches exactly 16"},
      {1000, 16.01, 0.0, "right would fall below 16"},
      {4.98, 1000, 0.02, "a left tank run dry is refilled"},
  };
  for (const Row& row : rows) {
    SetTanksKg(row.left_kg, row.right_kg);
    RunPasses(1);
    EXPECT_NEAR(fuel_->fuel_to_transfer, row.expected, 1e-12) << row.note;
  }

  // The panel open switch inhibits the transfer; the pump keeps running.
  SetTanksKg(1000, 1000);
  fuel_->FuelPanelOpenSwitch = 1;
  RunPasses(1);
  EXPECT_DOUBLE_EQ(fuel_->fuel_to_transfer, 0.0);
  EXPECT_EQ(fuel_->systems[1].AuxFuelPumpOperating, 1);
}

TEST_F(CFuelSystemTest, TransferLeftToRightGuardsTheLeftTankAndRefillsADryRightOne) {
  PowerPump(0, true, true);
  PowerTransfer(true);
  fuel_->fuelTransferSwitch = 2;
  struct Row {
    double left_kg, right_kg, expected;
    const char* note;
  };
  const Row rows[] = {
      {1000, 4.98, -0.02, "a right tank run dry is refilled"},
      {16.01, 1000, 0.0, "left would fall below 16"},
      {1000, 2629.99, 0.0, "right would exceed 2630"},
  };
  for (const Row& row : rows) {
    SetTanksKg(row.left_kg, row.right_kg);
    RunPasses(1);
    EXPECT_NEAR(fuel_->fuel_to_transfer, row.expected, 1e-12) << row.note;
  }
}

TEST_F(CFuelSystemTest, BothPumpsRunningCutTheTransferToASixth) {
  PowerPump(0, true, true);
  PowerPump(1, true, true);
  PowerTransfer(true);
  fuel_->systems[0].AuxFuelPumpButton = 1;
  fuel_->fuelTransferSwitch = 2;
  RunPasses(1);
  EXPECT_EQ(fuel_->systems[0].AuxFuelPumpOperating, 1);
  EXPECT_EQ(fuel_->systems[1].AuxFuelPumpOperating, 0);
  EXPECT_DOUBLE_EQ(fuel_->fuel_to_transfer, -0.02);

  fuel_->systems[1].AuxFuelPumpButton = 1;
  RunPasses(1);
  EXPECT_DOUBLE_EQ(fuel_->fuel_to_transfer, -0.02 / 6);
}

TEST_F(CFuelSystemTest, PumpsNeedTheirPhaseBreakersOnlyWhileTheTransferBreakerIsPowered) {
  fuel_->systems[0].AuxFuelPumpButton = 1;
  fuel_->fuelTransferSwitch = 2;
  PowerPump(0, true, false);

  // Transfer breaker unpowered: the pump runs on DC alone, nothing moves.
  RunPasses(1);
  EXPECT_EQ(fuel_->systems[0].AuxFuelPumpOperating, 1);
  EXPECT_EQ(fuel_->systems[0].transferActive, 0);
  EXPECT_DOUBLE_EQ(fuel_->fuel_to_transfer, 0.0);

  // Transfer breaker powered: one phase missing stops the pump and clears its loads.
  PowerTransfer(true);
  cb().ACVAR_a[1][2].powered = 1;
  cb().ACVAR_b[1][2].powered = 1;
  RunPasses(1);
  EXPECT_EQ(fuel_->systems[0].AuxFuelPumpOperating, 0);
  EXPECT_EQ(cb().ACVAR_a[1][2].load, 0);

  cb().ACVAR_c[1][2].powered = 1;
  RunPasses(1);
  EXPECT_EQ(fuel_->systems[0].AuxFuelPumpOperating, 1);
  EXPECT_EQ(cb().ACVAR_a[1][2].load, 6);
  EXPECT_EQ(cb().ACVAR_c[1][2].load, 6);

  // Without its DC breaker the pump stops, its lamp goes dark, its phases
  // draw nothing and no fuel moves; the button as last seen with power is
  // kept, whatever the button does meanwhile.
  PowerPump(0, false, true);
  fuel_->systems[0].AuxFuelPumpButton = 0;
  RunPasses(1);
  EXPECT_EQ(fuel_->systems[0].AuxFuelPumpOperating, 0);
  EXPECT_EQ(fuel_->systems[0].AuxFuelPumplight, 0);
  EXPECT_EQ(cb().ACVAR_a[1][2].load, 0);
  EXPECT_EQ(fuel_->systems[0].transferActive, 0);
  EXPECT_DOUBLE_EQ(fuel_->fuel_to_transfer, 0.0);
  EXPECT_EQ(fuel_->systems[0].AuxFuelPumpButtonCopy, 1);
  // With the power back the pump takes up the button: pressed again, it runs.
  fuel_->systems[0].AuxFuelPumpButton = 1;
  fuel_->fuelTransferSwitch = 0;
  PowerPump(0, true, true);
  RunPasses(1);
  EXPECT_EQ(fuel_->systems[0].AuxFuelPumpOperating, 1);
  EXPECT_EQ(fuel_->systems[0].AuxFuelPumplight, 255);
}

// While its FADEC has no power the FADEC's NH reading is frozen: the engine
// counts as running by its own speed, so a stopped engine loses its fuel
// pressure (and its caution comes on) without waiting for the FADEC.
TEST_F(CFuelSystemTest, WithoutFadecPowerTheEngineRunsByItsOwnSpeed) {
  FADEC_engines_type& e = fadec_->FADEC_engines[1];
  e.sensors.Nh = 19.8;  // frozen when the FADEC lost its power
  fde_->engine_Params[1].NH_pct = 0;
  RunPasses(1);
  EXPECT_EQ(fuel_->systems[1].engineRunning, 1);  // powered: its reading counts
  e.FADEC_electrical_power_available = 0;
  RunPasses(1);
  EXPECT_EQ(fuel_->systems[1].engineRunning, 0);
  fde_->engine_Params[1].NH_pct = 30;
  RunPasses(1);
  EXPECT_EQ(fuel_->systems[1].engineRunning, 1);
}

TEST_F(CFuelSystemTest, PullingFireHandleOneClosesTheLeftValveAndLightsItsLamp) {
  for (int s = 0; s < 2; ++s) cb().RightDC[2][10 + s].powered = 1;
  cb().LeftDC[7][9].powered = 1;
  cb().RightDC[7][8].powered = 1;
  RunPasses(1);
  EXPECT_EQ(fuel_->systems[0].FireShutoffValveOpen, 1);
  EXPECT_EQ(fuel_->systems[0].FireShutoffValveOpenLight, 255);
  EXPECT_EQ(fuel_->systems[0].FireShutoffValveClosedLight, 0);

  fire_->controls.handle1_pulled = 1;
  electrics_->out.advcau_bright = 128;
  RunPasses(1);
  EXPECT_EQ(fuel_->systems[0].FireShutoffValveOpen, 0);
  EXPECT_EQ(fuel_->systems[0].FireShutoffValveOpenLight, 0);
  EXPECT_EQ(fuel_->systems[0].FireShutoffValveClosedLight, 128);
  EXPECT_EQ(fuel_->systems[1].FireShutoffValveOpen, 1);

  // The lamp test lights both valve lamps and the pump lamps.
  electrics_->out.adv_test = 1;
  RunPasses(1);
  for (const FUELSysType& side : fuel_->systems) {
    EXPECT_EQ(side.FireShutoffValveOpenLight, 128);
    EXPECT_EQ(side.FireShutoffValveClosedLight, 128);
    EXPECT_EQ(side.AuxFuelPumplight, 128);
  }

  // Without the valve breaker's power valve and lamps keep their state.
  electrics_->out.adv_test = 0;
  cb().RightDC[2][10].powered = 0;
  fire_->controls.handle1_pulled = 0;
  RunPasses(1);
  EXPECT_EQ(fuel_->systems[0].FireShutoffValveOpen, 0);
  EXPECT_EQ(fuel_->systems[0].FireShutoffValveClosedLight, 128);
}

TEST_F(CFuelSystemTest, ImbalanceIsFlaggedAboveSixHundredKilograms) {
  struct Row {
    double left_kg, right_kg;
    uint8_t expected;
  };
  const Row rows[] = {{1600, 1000, 0}, {1600.1, 1000, 1}, {1000, 1600, 0}, {1000, 1600.1, 1}};
  for (const Row& row : rows) {
    SetTanksKg(row.left_kg, row.right_kg);
    RunPasses(1);
    EXPECT_EQ(fuel_->fuel_disbalance, row.expected) << row.left_kg << " against " << row.right_kg;
  }
}

}  // namespace
