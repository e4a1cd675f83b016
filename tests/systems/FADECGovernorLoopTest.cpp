#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/OilSystemData.h"
#include "fdm/FG2StageTurboprop.h"
#include "fdm/FdeFormulas.h"
#include "fdm/FlightModelHandles.h"
#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/math/FGTable.h"
#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "flightdynamics/models/propulsion/FGPropeller.h"
#include "systems/CFADECSystem.h"
#include "tests/support/SourcePaths.h"
#include "tests/systems/SystemTestBed.h"

namespace {

// The aircraft's propeller at 7000 ft and 222 kt true (200 kt indicated, the
// speed after a level-off from the climb), 1020 rpm: its C_POWER at the
// advance ratio 1.64 absorbs 55.6 % torque at 39.8 degrees and rises there by
// 0.0118 per degree, which at the air density of 7000 ft is 49900 ft*lbf/s a
// degree; at a fixed blade angle the power rises by 1770 ft*lbf/s an rpm.
constexpr double kTrimPower = 250200.0;  // ft*lbf/s, 55.6 % torque
constexpr double kTrimPitch_deg = 39.8;
constexpr double kPowerPerDegree = 49900.0;
constexpr double kPowerPerRpm = 1770.0;
constexpr double kReferenceRpm = 1020.0;
constexpr double kIas_kt = 200.0;

// The propeller reduced to its speed: the power it takes is linear in the
// actual blade angle and the speed, the blade follows its command at the
// file's rate and the surplus accelerates the file's inertia as the library's
// propeller does.
class FirstOrderPropeller : public flightdynamics::FGPropeller {
 public:
  FirstOrderPropeller(flightdynamics::FGFDMExec* exec, flightdynamics::FGXMLElement& element, int number)
      : FGPropeller(exec, element, number) {}
  double GetPowerRequired() override {
    ActualPitch = Seek(ActualPitch, Pitch, BladeTC, BladeTC);
    AeroPowerRequired = kTrimPower + kPowerPerDegree * (ActualPitch - kTrimPitch_deg) +
                        kPowerPerRpm * (RPM - kReferenceRpm);
    PowerRequired = AeroPowerRequired + ShaftFriction->GetValue(RPM);
    return PowerRequired;
  }
  double Calculate(double power_surplus) override {
    const double omega = 2.0 * std::numbers::pi * RPM / 60.0;
    ExcessTorque = GearRatio * power_surplus / omega;
    RPM = (RPM / 60.0 + ExcessTorque / Ixx / (2.0 * std::numbers::pi) * deltaT) * 60.0;
    Thrust = 0.0;
    return Thrust;
  }

  static void Register() {
    flightdynamics::FGPropulsion::RegisterThrusterType(
        "first_order_propeller", [](flightdynamics::FGFDMExec* e, flightdynamics::FGXMLElement& el, int n) {
          return std::make_unique<FirstOrderPropeller>(e, el, n);
        });
  }
};

// The FADEC governing both engines of the module's engine model on these
// propellers, with the module's timing: a flight-model pass of 0.008 s and the
// bridge's published values on every pass, the FADEC on every fourth pass
// after the flight model, and the propeller control unit, on the passes its
// own phase gives, taking the blade command three passes after the FADEC made
// it (in flight the blade follows the unit at once). The flight model takes
// the fuel demand and the blade angle at the start of its next pass.
class FADECGovernorLoopTest : public SystemTestBed<CFADECSystem> {
 protected:
  static constexpr double kDt = 0.008;
  static constexpr int kFadecPass = 2;  // of every four
  static constexpr int kPcuPass = 1;

  void SetUp() override {
    flightdynamics::FG2StageTurboprop::RegisterEngineType();
    FirstOrderPropeller::Register();
    const std::filesystem::path folder = std::filesystem::path(TestFixturesDir()) / "systems/fadec";
    exec_.Setdt(kDt);
    ASSERT_TRUE(exec_.LoadModel(folder, folder / "Engines", folder, "FADECGOV", false)) << exec_.GetLoadError();
    // In steady flight at 90 % torque, the propeller on speed.
    const double pitch_deg = kTrimPitch_deg + (0.9 * CFADECSystem::kFullTorquePower - kTrimPower) / kPowerPerDegree;
    for (int i = 0; i < 2; ++i) {
      engine_[i] = dynamic_cast<flightdynamics::FG2StageTurboprop*>(exec_.GetPropulsion()->GetEngine(i));
      ASSERT_NE(engine_[i], nullptr);
      prop_[i] = dynamic_cast<FirstOrderPropeller*>(engine_[i]->GetThruster());
      ASSERT_NE(prop_[i], nullptr);
      prop_[i]->RPM = kReferenceRpm;
      prop_[i]->Pitch = prop_[i]->ActualPitch = pitch_deg;
      engine_[i]->NH = engine_[i]->NHfast = 92.4;
      engine_[i]->NL = engine_[i]->NLfast = 90;
      engine_[i]->Combustion = true;
      engine_[i]->SetRunning(true);

      // The blade command that the flight schedule turns into that angle.
      FADEC_engines_type& f = fadec_->FADEC_engines[i];
      f.out.blade_cmd = ((pitch_deg - 10.0) * 71.5 / 80.0 + 18.5) * fadec::kDegToRad;
      blade_[i] = f.out.blade_cmd;
      f.CL_in_pos = 4;
      f.PL_in_dgr = 80.4;
      f.limits.Nh_limit = 98.85;
      FDEEngineParamsData& p = fde_->engine_Params[i];
      p.NH_pct = p.NHfast_pct = 92.4;
      p.idleNH_pct = 60;
      p.NHspan_pct = 40;
      p.torque_pct = p.torqueFiltered_pct = 90;
      p.propRPM = kReferenceRpm;

      electrics_->CBs.LeftDC[4][9 + i].powered = 1;
      oil_->outs_.oil_pressure_psi[i] = 60;
      fuel_->systems[i].FuelQuantity_Kgs = 1000;
      fuel_->systems[i].engineRunning = 1;
    }
    fadec_->QTGEngineControl = 1;
    handle_ = FlightModelHandles::Register(&exec_);
    fde_->flightModel = handle_;
    fde_->modelLoaded = 1;
    RunPasses(1);  // the first commands, fuel on
  }
  void TearDown() override { FlightModelHandles::Release(handle_); }

  // One flight-model pass and what follows it in the module's pass.
  void RunPass() {
    for (int i = 0; i < 2; ++i) {
      const FADEC_engines_type& f = fadec_->FADEC_engines[i];
      exec_.GetFCS()->SetThrottlePos(i, f.out.fuel_demand / 16384.0);
      engine_[i]->Cutoff = f.out.fuel_on < 0.5;
      prop_[i]->Pitch = BladeCommandPitch_deg(blade_[i], kIas_kt, false);
    }
    for (int i = 0; i < 2; ++i) {
      engine_[i]->Calculate();
      const flightdynamics::FG2StageTurboprop& e = *engine_[i];
      const FirstOrderPropeller& prop = *prop_[i];
      EngineReadings r{};
      r.fuel_flow_pph = e.GetFuelFlowRate();
      r.tank_lbs = 3000;
      r.ITT_C = e.ITT;
      r.NH_pct = e.NH;
      r.NHfast_pct = e.NHfast;
      r.NL_pct = e.NL;
      r.prop_rpm = prop.RPM;
      r.aero_power_ftlbfps = prop.AeroPowerRequired;
      r.excess_torque = prop.ExcessTorque;
      r.idle_NH_pct = e.IdleNH;
      r.NH_span_pct = e.NH_factor;
      StepEngineOutputs(fde_->engine_Params[i], r, 0.0, CFADECSystem::kFullTorquePower);
    }
    if (pass_ % 4 == kFadecPass) RunPasses(1);
    if (pass_ % 4 == kPcuPass) {
      for (int i = 0; i < 2; ++i) blade_[i] = fadec_->FADEC_engines[i].out.blade_cmd;
    }
    ++pass_;
  }
  void RunFor(double seconds) {
    for (int n = static_cast<int>(seconds / kDt); n > 0; --n) RunPass();
  }
  // The largest speed error of either propeller over the next `seconds`.
  double LargestSpeedErrorFor(double seconds) {
    double largest = 0.0;
    for (int n = static_cast<int>(seconds / kDt); n > 0; --n) {
      RunPass();
      for (int i = 0; i < 2; ++i)
        largest = std::max(largest, std::fabs(fadec_->FADEC_engines[i].sensors.prop_rpm - kReferenceRpm));
    }
    return largest;
  }

  flightdynamics::FGFDMExec exec_;
  flightdynamics::FG2StageTurboprop* engine_[2] = {};
  FirstOrderPropeller* prop_[2] = {};
  double blade_[2] = {};  // the propeller control unit's blade angle, radians
  uint32_t handle_ = 0;
  int pass_ = 0;
  FADECSystemData* fadec_ = system_->block();
  FDESystemData* fde_ = GetFDESystemData(&registry_);
  ElectricalSystemData* electrics_ = GetElectricalSystemData(&registry_);
  OilSystemData* oil_ = GetOilSystemData(&registry_);
  FuelSystemData* fuel_ = GetFuelSystemData(&registry_);
};

TEST_F(FADECGovernorLoopTest, APowerReductionInFlightSettlesTheSpeedAndTheTorque) {
  // Given both engines at 90 % torque with the power levers at the rating
  // detent, the propellers on speed.
  RunFor(10.0);
  ASSERT_LE(LargestSpeedErrorFor(5.0), 2.0);
  for (int i = 0; i < 2; ++i) ASSERT_NEAR(fde_->engine_Params[i].torqueFiltered_pct, 90.0, 0.5);

  // When the levers come back to 61 degrees: 55.6 % torque.
  for (int i = 0; i < 2; ++i) fadec_->FADEC_engines[i].PL_in_dgr = 61.0;
  RunFor(10.0);

  // Then within 10 s both propellers are back on speed and stay there, at
  // the new torque.
  EXPECT_LE(LargestSpeedErrorFor(10.0), 5.0);
  for (int i = 0; i < 2; ++i) {
    const double target = fadec_->FADEC_engines[i].trq_target;
    EXPECT_NEAR(target, 55.64, 0.01);
    EXPECT_NEAR(fde_->engine_Params[i].torqueFiltered_pct, target, 1.5) << "engine " << i + 1;
    EXPECT_LE(std::fabs(fde_->engine_Params[i].excessTorque), 200.0) << "engine " << i + 1;
  }
}

}  // namespace
