#include "systems/COilSystem.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/LookupCurves.h"

namespace {

// Engine-driven pump drive [%] from the low-pressure spool speed NL [%].
constexpr LookupCurve OilPumpDriveCurve = {
    {0, 15, 20, 33, 39, 45, 100, 100},
    {0, 55, 60, 65, 82, 84, 100, 100},
};
// Propeller control unit pump drive [%] from the propeller speed [rpm].
constexpr LookupCurve PcuPumpDriveCurve = {
    {0, 100, 170, 660, 1020, 1020, 1020, 1020},
    {0, 70, 70, 75, 100, 100, 100, 100},
};
// Oil temperature at the turbine [degC] from the high-pressure spool speed Nh [%].
constexpr LookupCurve TurbineOilTempCurve = {
    {0, 64.1, 69, 88, 91.6, 93.4, 100, 100},
    {0, 265, 270, 290, 300, 310, 320, 320},
};

// Starting fill of the nodes, as fractions of their capacity.
constexpr double kMainTankStartFill = 0.8;
constexpr double kTurbineStartFill = 0.4;
constexpr double kOtherStartFill = 0.25;

// The pressure-regulating valve opens above this pressure over the tank [psi]
// and returns more oil to the tank the further the pressure rises, up to a cap.
constexpr double kReliefOpenPsi = 57.0;
constexpr double kReliefGainPerPsi = 0.005;
constexpr double kReliefMaxConductance = 0.1;
// Below this temperature [degC] thick oil passes the relief valve less well.
constexpr double kColdOilDegC = 20.0;

constexpr double kCoarseValveShutRad = 1.448;  // blade command above it shuts the coarse valve
constexpr double kPcuValveConductance = 0.01;
constexpr double kOsgValveOpenConductance = 0.05;
// The PCU pump drive follows its target by 1/101 of the difference per pass.
constexpr double kPcuPumpLag = 100.0;

// Range of the surroundings the idle oil cools toward [degC]; with the engine
// above kHotEngineNhPct the pull goes to 0 instead.
constexpr double kMinRelaxationDegC = -55.0;
constexpr double kMaxRelaxationDegC = 45.0;
constexpr double kHotEngineNhPct = 55.0;

// Failure bytes: bit 0 holds the valve open, bit 1 holds it shut; bit 0 wins.
constexpr uint8_t kFailedOpen = 1;
constexpr uint8_t kFailedShut = 2;

// The conductance a valve failure byte leaves, or `normal` without a failure.
double ValveWithFailure(uint8_t failure, double open, double normal) {
  if (failure & kFailedOpen) return open;
  if (failure & kFailedShut) return 0.0;
  return normal;
}

}  // namespace

COilSystem::COilSystem(CProp* registry)
    : BlockSystem(registry, 2),
      states_(GetStatesSystemData(registry)),
      fde_(GetFDESystemData(registry)),
      fadec_(GetFADECSystemData(registry)),
      pcu_(GetPCUSystemData(registry)),
      electrics_(GetElectricalSystemData(registry)) {
  if (block_) {
    for (OilSystemComponents& engine : block_->OilSystems) {
      for (int i = 0; i < OilSystemComponents::kNodeCount; ++i) {
        FluidNode& node = engine.nodes[i];
        const double fill = i == kOilMainTank ? kMainTankStartFill
                            : i == kOilTurbine ? kTurbineStartFill
                                               : kOtherStartFill;
        node.Quantity = fill * node.Capacity;
      }
    }
  }
  constructed = 1;
}

COilSystem::Inputs COilSystem::GatherInputs() const {
  Inputs in{};
  for (int e = 0; e < 2; ++e) {
    EngineInputs& engine = in.engine[e];
    const FDEEngineParamsData& params = fde_->engine_Params[e];
    engine.NH_pct = params.NH_pct;
    engine.NL_pct = params.NL_pct;
    engine.prop_rpm = params.propRPM;
    engine.aux_feather_timer = pcu_->PCUs[e].aux_feather_timer;
    engine.blade_cmd_rad = fadec_->FADEC_engines[e].out.blade_cmd;
    engine.OSG_failed = block_->failures_.OSG_failed[e];
    engine.PCUVALVE_fine_failed = block_->failures_.PCUVALVE_fine_failed[e];
    engine.PCUVALVE_coarse_failed = block_->failures_.PCUVALVE_coarse_failed[e];
  }
  in.OAT_C = fde_->environmentalData.OAT_C;
  return in;
}

void COilSystem::Update() {
  if (!block_ || !fde_ || !fadec_ || !pcu_) return;
  Inputs in = GatherInputs();
  // A temperature that is not a number is not taken: the last one stays.
  if (std::isfinite(in.OAT_C))
    last_OAT_C_ = in.OAT_C;
  else
    in.OAT_C = last_OAT_C_;

  // Until the flight model delivers a temperature the oil stays at 0 degrees;
  // the first one sets every node.
  if (!are_temperatures_initialised_ && in.OAT_C != 0.0) {
    for (OilSystemComponents& engine : block_->OilSystems)
      for (FluidNode& node : engine.nodes) node.TemperatureC = in.OAT_C;
    are_temperatures_initialised_ = true;
  }

  for (int e = 0; e < 2; ++e) UpdateEngineOil(block_->OilSystems[e], in.engine[e], in.OAT_C);

  for (int e = 0; e < 2; ++e) {
    FluidNetworkScales scales;
    scales.mixing_scale = mixing_scale_;
    scales.relaxation_scale = relaxation_scale_;
    scales.relaxation_target_degc = in.engine[e].NH_pct > kHotEngineNhPct
                                        ? 0.0
                                        : std::clamp(in.OAT_C, kMinRelaxationDegC, kMaxRelaxationDegC);
    FluidNode* nodes = block_->OilSystems[e].nodes;
#ifndef NDEBUG
    const double quantity_before = FluidNetworkQuantity(nodes, OilSystemComponents::kNodeCount);
#endif
    FlowNetwork(block_->OilSystems[e], scales);
    assert(FluidNetworkIsSound(nodes, OilSystemComponents::kNodeCount, quantity_before));
    (void)nodes;
  }

  // The sensed pressure is read above the tank's 50 psi. The engine index
  // comes from the record, which a loaded situation replaces: an index out of
  // range writes nothing.
  for (const OilSystemComponents& engine : block_->OilSystems) {
    const uint8_t e = engine.systemIndex;
    if (e >= 2) continue;
    const FluidNode& sensor = engine.nodes[kOilSensor];
    block_->outs_.oil_pressure_psi[e] = std::max(sensor.Pressure - fluid::kReservoirPressurePsi, 0.0);
    block_->outs_.oil_temperature_degc[e] = sensor.TemperatureC;
  }
}

void COilSystem::UpdateEngineOil(OilSystemComponents& engine, const EngineInputs& in, double OAT_C) {
  FluidNode* n = engine.nodes;

  n[kOilEDP].DrivePercent = OilPumpDriveCurve.Evaluate(in.NL_pct);
  n[kOilPCUPump].DrivePercent =
      (n[kOilPCUPump].DrivePercent * kPcuPumpLag + PcuPumpDriveCurve.Evaluate(in.prop_rpm)) / (kPcuPumpLag + 1.0);

  // Relief valve: opens with the sensed pressure over the tank, less readily
  // while the oil is cold.
  const double valve_degc = n[kOilPressRegValve].TemperatureC;
  const double cold_factor =
      valve_degc < kColdOilDegC ? std::min(std::max(valve_degc / 30.0, 0.0) + 0.33, 1.0) : 1.0;
  double relief = 0.0;
  const double over_tank_psi = n[kOilSensor].Pressure - fluid::kReservoirPressurePsi;
  if (over_tank_psi > kReliefOpenPsi)
    relief = std::min((over_tank_psi - kReliefOpenPsi) * kReliefGainPerPsi, kReliefMaxConductance);
  n[kOilPressRegValve].ConductanceReturn = relief * cold_factor;

  n[kOilTurbine].TemperatureC = std::max(TurbineOilTempCurve.Evaluate(in.NH_pct), OAT_C);

  n[kOilAuxFeatherPump].DrivePercent = in.aux_feather_timer != 0 ? 100.0 : 0.0;

  const double coarse = in.blade_cmd_rad > kCoarseValveShutRad ? 0.0 : kPcuValveConductance;
  n[kOilPCUValveCoarse].ConductanceNext = ValveWithFailure(in.PCUVALVE_coarse_failed, kPcuValveConductance, coarse);
  n[kOilPCUValveFine].ConductanceNext =
      ValveWithFailure(in.PCUVALVE_fine_failed, kPcuValveConductance, kPcuValveConductance);
  // Without a failure the overspeed governor valve keeps whatever it was
  // last left at.
  n[kOilOSGValve].ConductanceNext =
      ValveWithFailure(in.OSG_failed, kOsgValveOpenConductance, n[kOilOSGValve].ConductanceNext);
}

// The engine's 16 links in the order fluid flows: the tank's own leak, the
// lubrication line through the turbine, the propeller control unit's pump,
// valves and pitch actuators, the gearbox tank with the feathering pump, and
// the AC generator's circuit. Every node returns to the main tank and leaks
// into the leakage node.
void COilSystem::FlowNetwork(OilSystemComponents& engine, const FluidNetworkScales& scales) {
  FluidNode* n = engine.nodes;
  FluidNode* tank = &n[kOilMainTank];
  FluidNode* leak = &n[kOilLeakage];
  struct Link {
    int upstream;
    int node;
  };
  static constexpr Link kLinks[] = {
      {kOilMainTank, kOilEDP},
      {kOilEDP, kOilPressRegValve},
      {kOilPressRegValve, kOilSensor},
      {kOilSensor, kOilTurbine},
      {kOilMainTank, kOilPCUPump},
      {kOilPCUPump, kOilOSGValve},
      {kOilPCUPump, kOilPCUValveFine},
      {kOilOSGValve, kOilPCUValveCoarse},
      {kOilPCUValveFine, kOilPitchActCoarse},
      {kOilPCUValveCoarse, kOilPitchActFine},
      {kOilTurbine, kOilRGBTank},
      {kOilRGBTank, kOilAuxFeatherPump},
      {kOilAuxFeatherPump, kOilPitchActCoarse},
      {kOilMainTank, kOilACGenPump},
      {kOilACGenPump, kOilACGenMech},
  };
  ConnectNodes(nullptr, tank, nullptr, leak, scales);
  for (const Link& link : kLinks) ConnectNodes(&n[link.upstream], &n[link.node], tank, leak, scales);
}
