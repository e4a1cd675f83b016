#include <gtest/gtest.h>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/OilSystemData.h"
#include "blocks/PCUSystemData.h"
#include "fdm/FG2StageTurboprop.h"
#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "systems/CFADECSystem.h"
#include "tests/fdm/BridgeBed.h"

namespace {

// The FADEC and the bridge on one registry, the bridge flying the project's
// aircraft: the FADEC's fuel demand drives the aircraft's own engines and its
// torque governor reads their propellers through the bridge's model handle.
// The blade angle is the test's (the propeller control is not built here).
// One FADEC pass to four bridge passes, as the module's threads run them.
struct FADECBridgeLoop : ::testing::Test {
  BridgeBed bed;
  Random15 random{4321};
  CFADECSystem fadec_system{&bed.reg, random};
  FADECSystemData* fadec = fadec_system.block();
  PCUSystemData* pcu = GetPCUSystemData(&bed.reg);
  FlightControlsSystemData* fc = GetFlightControlsSystemData(&bed.reg);

  void SetUp() override {
    bed.fde->SetRandom(random);
    // Parked on a field, gear down and brakes on.
    fc->out.GearPosC = fc->out.GearPosL = fc->out.GearPosR = 1.0F;
    fc->out.BrakeL_cmd = fc->out.BrakeR_cmd = 1.0F;
    FDESystemPositionType& host = bed.d->position_loopback;
    host = {};
    host.latitude_rad = 0.83;
    host.longitude_rad = 0.22;
    host.altitude_m = 3.0;
    bed.d->reportedAGL_m = 0.0;
    bed.d->commendReposition = 1;
    bed.RunPasses(1);
    bed.d->commendReposition = 0;
    ASSERT_NE(bed.fde->FlightModel(), nullptr);
    ASSERT_NE(+bed.d->modelLoaded, 0);
    ASSERT_NE(+bed.d->flightModel, 0U);

    ElectricalSystemData* electrics = GetElectricalSystemData(&bed.reg);
    OilSystemData* oil = GetOilSystemData(&bed.reg);
    FuelSystemData* fuel = GetFuelSystemData(&bed.reg);
    for (int i = 0; i < 2; ++i) {
      // Both engines lit at idle, fed and with oil pressure, the propellers
      // turning at ground idle's speed: the torque governor acts only above
      // 500 rpm, and the idle power alone does not spin up a coarse blade.
      flightdynamics::FG2StageTurboprop& e = engine(i);
      e.NH = e.NHfast = 62;
      e.NL = e.NLfast = 30;
      e.Combustion = true;
      e.SetRunning(true);
      e.GetThruster()->SetRPM(660);
      electrics->CBs.LeftDC[4][9 + i].powered = 1;
      oil->outs_.oil_pressure_psi[i] = 60;
      fuel->systems[i].FuelQuantity_Kgs = 1000;
      fuel->systems[i].engineRunning = 1;
      fuel->systems[i].fuelFeed = 1;
      fadec->FADEC_engines[i].limits.Nh_limit = 98.85;
    }
    fadec->QTGEngineControl = 1;  // the levers are the test's
  }

  flightdynamics::FG2StageTurboprop& engine(int i) const {
    return *dynamic_cast<flightdynamics::FG2StageTurboprop*>(bed.fde->FlightModel()->GetPropulsion()->GetEngine(i));
  }
  void SetLevers(int i, uint8_t cl, double pl_dgr) {
    fadec->FADEC_engines[i].CL_in_pos = cl;
    fadec->FADEC_engines[i].PL_in_dgr = pl_dgr;
  }
  void Run(double seconds) {
    for (int n = 0; n < static_cast<int>(seconds / 0.032); ++n) {
      bed.RunPasses(4);
      fadec_system.Update();
    }
  }
};

TEST_F(FADECBridgeLoop, TheAircraftsEnginesHoldTheTorqueTargetAndTheNhReference) {
  // Engine 1 at 60 degrees, condition lever at 1020: torque governed to 90 %
  // of the lever's torque. Engine 2 at START/FEATHER: NH governed to its
  // reference. The blades are held: engine 1's at 25 degrees, coarse enough
  // that its propeller stays below its reference at both torques (over it
  // the target's rise would wait), engine 2's fine, so that it keeps
  // turning and the flight model keeps both on the ground blade curve.
  SetLevers(0, 4, 60);
  SetLevers(1, 1, 60);
  pcu->PCUs[0].outs_.real_prop_beta = 25.0 * 0.017453292519943295;
  pcu->PCUs[1].outs_.real_prop_beta = 3.0 * 0.017453292519943295;
  Run(20.0);

  const FADEC_engines_type& e1 = fadec->FADEC_engines[0];
  const FADEC_engines_type& e2 = fadec->FADEC_engines[1];
  EXPECT_EQ(+e1.Nh_system_mode, 2);
  EXPECT_NEAR(+e1.trq_target, 53.4545, 1e-3);
  EXPECT_NEAR(+bed.d->engine_Params[0].torque_pct, 53.4545, 0.1);
  EXPECT_EQ(+e2.Nh_system_mode, 0);
  EXPECT_NEAR(+bed.d->engine_Params[1].NH_pct, 64.1, 0.05);
  EXPECT_GT(+e1.out.fuel_demand, +e2.out.fuel_demand);

  // A lower lever angle: the torque follows to the new target.
  SetLevers(0, 4, 45);
  Run(20.0);
  const double target = 0.9 * (45 - 35.5) / (85 - 35.5) * 120;
  EXPECT_NEAR(+e1.trq_target, target, 1e-6);
  EXPECT_NEAR(+bed.d->engine_Params[0].torque_pct, target, 0.1);
  EXPECT_NEAR(+bed.d->engine_Params[1].NH_pct, 64.1, 0.05);
}

}  // namespace
