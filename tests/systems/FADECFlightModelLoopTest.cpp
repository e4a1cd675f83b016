#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/OilSystemData.h"
#include "fdm/FG2StageTurboprop.h"
#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "fdm/FlightModelHandles.h"
#include "systems/CFADECSystem.h"
#include "tests/fdm/TestPropeller.h"
#include "tests/support/SourcePaths.h"
#include "tests/systems/SystemTestBed.h"

namespace {

// The bridge registers its executive in this table; the block holds the handle.
using ExecutiveHandles = FlightModelHandles;

// The FADEC on a flight model of its own: two engines of the module's model
// on test propellers whose speed the test holds (the blade angle is the
// test's). Each FADEC pass steps the engines four times at 0.008 s, as the
// critical thread does, and hands their values to the FADEC as the bridge's
// outputs would: NH, NH target, propeller speed and torque.
class FADECFlightModelLoopTest : public SystemTestBed<CFADECSystem> {
 protected:
  static constexpr double kDt = 0.008;
  static constexpr int kStepsPerPass = 4;

  void SetUp() override {
    flightdynamics::FG2StageTurboprop::RegisterEngineType();
    TestPropeller::Register();
    const std::filesystem::path folder = std::filesystem::path(TestFixturesDir()) / "systems/fadec";
    exec_.Setdt(kDt);
    ASSERT_TRUE(exec_.LoadModel(folder, folder / "Engines", folder, "FADECTP", false)) << exec_.GetLoadError();
    for (int i = 0; i < 2; ++i) {
      engine_[i] = dynamic_cast<flightdynamics::FG2StageTurboprop*>(exec_.GetPropulsion()->GetEngine(i));
      ASSERT_NE(engine_[i], nullptr);
      prop_[i] = dynamic_cast<TestPropeller*>(engine_[i]->GetThruster());
      ASSERT_NE(prop_[i], nullptr);
      prop_[i]->rpm = 1020;
      // Burning at idle.
      engine_[i]->NH = engine_[i]->NHfast = 60;
      engine_[i]->NL = engine_[i]->NLfast = 30;
      engine_[i]->Combustion = true;
      engine_[i]->SetRunning(true);

      electrics_->CBs.LeftDC[4][9 + i].powered = 1;
      oil_->outs_.oil_pressure_psi[i] = 60;
      fuel_->systems[i].FuelQuantity_Kgs = 1000;
      fuel_->systems[i].engineRunning = 1;
      fadec_->FADEC_engines[i].limits.Nh_limit = 98.85;
    }
    fadec_->QTGEngineControl = 1;
    SetLevers(0, 4, 60);
    SetLevers(1, 1, 60);
    handle_ = ExecutiveHandles::Register(&exec_);
    fde_->flightModel = handle_;
    fde_->modelLoaded = 1;
    WriteEngineOutputs();
    RunPasses(1);  // the first commands, fuel on
  }
  void TearDown() override { ExecutiveHandles::Release(handle_); }

  // The engine values the bridge writes after each step.
  void WriteEngineOutputs() {
    for (int i = 0; i < 2; ++i) {
      const flightdynamics::FG2StageTurboprop& e = *engine_[i];
      FDEEngineParamsData& p = fde_->engine_Params[i];
      p.NH_pct = e.NH;
      p.NHfast_pct = e.NHfast;
      p.NL_pct = e.NL;
      p.propRPM = prop_[i]->rpm;
      p.torque_pct = prop_[i]->last_surplus / CFADECSystem::kFullTorquePower * 100.0;
      p.torqueFiltered_pct = p.torque_pct;
      p.idleNH_pct = e.IdleNH;
      p.NHspan_pct = e.NH_factor;
      p.FF_pph = e.GetFuelFlowRate();
      p.ITT_C = e.ITT;
    }
  }
  void RunLoop(int passes) {
    for (int n = 0; n < passes; ++n) {
      for (int i = 0; i < 2; ++i) {
        const FADEC_engines_type& f = fadec_->FADEC_engines[i];
        exec_.GetFCS()->SetThrottlePos(i, f.out.fuel_demand / 16384.0);
        engine_[i]->Cutoff = f.out.fuel_on < 0.5;
      }
      for (int s = 0; s < kStepsPerPass; ++s) {
        engine_[0]->Calculate();
        engine_[1]->Calculate();
      }
      WriteEngineOutputs();
      RunPasses(1);
    }
  }
  void SetLevers(int i, uint8_t cl, double pl_dgr) {
    fadec_->FADEC_engines[i].CL_in_pos = cl;
    fadec_->FADEC_engines[i].PL_in_dgr = pl_dgr;
  }

  flightdynamics::FGFDMExec exec_;
  flightdynamics::FG2StageTurboprop* engine_[2] = {};
  TestPropeller* prop_[2] = {};
  uint32_t handle_ = 0;
  FADECSystemData* fadec_ = system_->block();
  FDESystemData* fde_ = GetFDESystemData(&registry_);
  ElectricalSystemData* electrics_ = GetElectricalSystemData(&registry_);
  OilSystemData* oil_ = GetOilSystemData(&registry_);
  FuelSystemData* fuel_ = GetFuelSystemData(&registry_);
};

TEST_F(FADECFlightModelLoopTest, TorqueIsGovernedToTheLeverTargetAndNhToItsReference) {
  // Engine 1 in flight at 60 degrees with the condition lever at 1020, so in
  // NTOP: 90 % of the lever's 59.39 %. Engine 2 at START/FEATHER: NH
  // governed toward 64.1 %.
  SetLevers(0, 4, 60);
  SetLevers(1, 1, 60);
  RunLoop(600);  // 19.2 s

  const FADEC_engines_type& e1 = fadec_->FADEC_engines[0];
  EXPECT_EQ(+e1.Nh_system_mode, 2);
  EXPECT_EQ(+e1.engine_rating_procent, 90);
  EXPECT_NEAR(e1.trq_target, 53.4545, 1e-3);
  EXPECT_NEAR(fde_->engine_Params[0].torque_pct, 53.4545, 0.05);
  EXPECT_GT(engine_[0]->NH, 80.0);
  EXPECT_EQ(+fadec_->FADEC_engines[1].Nh_system_mode, 0);
  EXPECT_NEAR(engine_[1]->NH, 64.1, 0.05);

  // A new lever angle: the torque follows to its new target.
  SetLevers(0, 4, 45);
  RunLoop(600);
  const double target = 0.9 * (45 - 35.5) / (85 - 35.5) * 120;
  EXPECT_NEAR(e1.trq_target, target, 1e-6);
  EXPECT_NEAR(fde_->engine_Params[0].torque_pct, target, 0.05);
}

TEST_F(FADECFlightModelLoopTest, WithoutTheFlightModelTheTorqueGovernorGivesNoDemand) {
  const FADEC_engines_type& e1 = fadec_->FADEC_engines[0];
  // Before the engines' first step they hold no power terms yet.
  EXPECT_EQ(system_->TorqueDemand(59, e1), 0);
  RunLoop(1);
  EXPECT_GT(system_->TorqueDemand(59, e1), 0);
  fde_->flightModel = 0;  // no model loaded
  EXPECT_EQ(system_->TorqueDemand(59, e1), 0);
  fde_->flightModel = handle_ + 1;  // a handle that names nothing
  EXPECT_EQ(system_->TorqueDemand(59, e1), 0);

  // A flight model with one engine only.
  flightdynamics::FGFDMExec single;
  const std::filesystem::path folder = std::filesystem::path(TestFixturesDir()) / "systems/fadec";
  ASSERT_TRUE(single.LoadModel(folder, folder / "Engines", folder, "FADECONE", false)) << single.GetLoadError();
  single.GetPropulsion()->GetEngine(0)->Calculate();
  const uint32_t single_handle = ExecutiveHandles::Register(&single);
  fde_->flightModel = single_handle;
  EXPECT_EQ(system_->TorqueDemand(59, e1), 0);
  ExecutiveHandles::Release(single_handle);
}

}  // namespace
