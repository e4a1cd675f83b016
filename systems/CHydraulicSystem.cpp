#include "systems/CHydraulicSystem.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/SaturatingCast.h"
#include "systems/HydraulicPowerTransfer.h"
#include "systems/HydraulicPumps.h"
#include "systems/HydraulicValves.h"

namespace {

// Full reservoir contents [l]; the quantity reset refills to these.
constexpr double kN1FullQuantity = 7.5708;
constexpr double kN2FullQuantity = 11.3562;
constexpr double kN3FullQuantity = 1.987335;
constexpr double kParkBrakeStartQuantity = 0.207;

// Failure bits.
constexpr uint8_t kFailLeak = 1;       // a leak, or a valve stuck open
constexpr uint8_t kFailDead = 2;       // the unit does not work
constexpr uint8_t kFailOverheat = 4;   // the unit's fluid is held at kOverheatDegC
constexpr uint8_t kFailDcmpRuns = 64;  // the N3 pump's relay is stuck closed
constexpr double kOverheatDegC = 150.0;
// A leak failure being cleared cools an overheated unit back to this at most.
constexpr double kLeakClearedMaxDegC = 80.0;

constexpr double kReservoirLeak = -0.2;  // pulls the reservoir toward the leakage node
constexpr double kEdpLeak = 0.2;
constexpr double kSpuLeak = 0.1;
constexpr double kPtuMotorLeak = 0.2;
constexpr double kDcmpLeak = 1.0 / 15.0;

// The reservoir's fluid cools by 1 % a pass above this temperature [degC].
constexpr double kReservoirCoolAboveDegC = 35.0;
constexpr double kReservoirCoolFactor = 0.99;
// Pump bodies follow their heat source by 1/26 of the difference per pass.
constexpr double kPumpHeatLag = 25.0;
constexpr double kSpuRunningDegC = 85.0;

constexpr double kIndicationLimitPsi = 4000.0;
constexpr double kStandbyIndicationLimitPsi = 3800.0;

constexpr double kMinCheckDrivePercent = 10.0;
constexpr double kEdpCheckOpen = 0.02;
constexpr double kSpuCheckOpen = 0.015;
constexpr double kFailedEdpConductance = 0.005;
constexpr double kMinPtuPumpDrivePercent = 5.0;
constexpr double kPtuPumpCheckOpen = 0.025;
constexpr double kParkBrakeChargeDiffPsi = 250.0;
constexpr double kParkBrakeCheckOpen = 0.02;
constexpr double kAltGearValveOpen = 0.01;
constexpr double kN3ValveOpen = 0.02;
// A shut isolation or priority valve ports its consumers' line to the
// return: an actuator node behind it falls from 3000 psi below the 800 psi
// at which actuators stop within half a second, to about 250 psi in 2 s.
constexpr double kShutValveBleed = 0.004;

constexpr uint8_t kStandbyControlLoad = 2;
constexpr uint8_t kDcmpFullLoad = 64;
// Scheduler calls (8 ms) that make one second of pump running.
constexpr uint32_t kCallsPerSecond = 125;
// Passes the reset request is held before the system clears it.
constexpr uint16_t kResetHoldPasses = 64;

constexpr int32_t kN3LowMainPressPsi = 900;
constexpr double kLowOilPressPsi = 44.0;

// Reservoir contents in percent of full, 0..100. A reservoir under suction
// reads 0 rather than wrapping in the byte.
uint8_t ReservoirPercent(double quantity, double full) {
  return static_cast<uint8_t>(std::clamp(SaturatingCast<int32_t>(quantity * 100.0 / full), 0, 100));
}

bool IsPowered(const electricsCBType& cb) { return cb.powered != 0; }

// The reservoir's temperature as published, taken before hot fluid cools a
// little, and its contents in percent.
struct ReservoirReading {
  int32_t temp_degc;
  uint8_t percent;
};
ReservoirReading UpdateReservoir(FluidNode& reservoir, double full) {
  const int32_t temp_degc = SaturatingCast<int32_t>(reservoir.TemperatureC);
  if (reservoir.TemperatureC > kReservoirCoolAboveDegC) reservoir.TemperatureC *= kReservoirCoolFactor;
  return {temp_degc, ReservoirPercent(reservoir.Quantity, full)};
}

// The fire shut-off valve moves and shows its lamps only with its breaker
// powered; its lamps also need the lamp breaker.
void UpdateFireShutOffValve(FluidNode& fsov, bool is_closed, electricsCBType& valve_cb, bool has_lamp_power,
                            uint8_t& open_light, uint8_t& closed_light) {
  open_light = 0;
  closed_light = 0;
  if (!IsPowered(valve_cb)) return;
  fsov.ConductanceNext = is_closed ? 0.0 : kFireShutOffOpenConductance;
  valve_cb.load = is_closed ? kFireShutOffClosingLoad : 0;
  if (!has_lamp_power) return;
  closed_light = is_closed ? 1 : 0;
  open_light = is_closed ? 0 : 1;
}

void UpdateEngineDrivenPump(FluidNode& edp, uint8_t failure, double prop_rpm, double NL_pct) {
  if (failure & kFailDead) {
    edp.DrivePercent = 0.0;
    edp.ConductanceNext = kFailedEdpConductance;
    return;
  }
  const EngineDrivenPumpState pump = EngineDrivenPump(prop_rpm, NL_pct);
  edp.DrivePercent = pump.drive_percent;
  edp.ConductanceNext = pump.conductance_next;
  edp.TemperatureC = (edp.TemperatureC * kPumpHeatLag + pump.temperature_target_degc) / (kPumpHeatLag + 1.0);
}

// A failure byte acts on its change: a leak bit opens the unit's drain, and
// the change cools an overheated unit unless the overheat bit stays set.
void ApplyLeakChange(uint8_t failure, uint8_t previous, FluidNode& node, double leak, bool limits_temperature) {
  if (failure == previous) return;
  node.LeakSizeSqInch = (failure & kFailLeak) ? leak : 0.0;
  if (limits_temperature && !(failure & kFailOverheat))
    node.TemperatureC = std::min(double{node.TemperatureC}, kLeakClearedMaxDegC);
}

void ApplyOverheat(uint8_t failure, FluidNode& node) {
  if (failure & kFailOverheat) node.TemperatureC = kOverheatDegC;
}

// A network record is its nodes back to back; whole-network work (the
// invariant, the starting fill) goes through a copy as one array.
template <class Network>
struct NodeArray {
  static constexpr int kCount = static_cast<int>(sizeof(Network) / sizeof(FluidNode));
  static_assert(sizeof(Network) == kCount * sizeof(FluidNode));
  FluidNode nodes[kCount];

  explicit NodeArray(const Network& network) { std::memcpy(static_cast<void*>(nodes), &network, sizeof network); }
  void CopyTo(Network& network) const { std::memcpy(static_cast<void*>(&network), nodes, sizeof network); }
  double Quantity() const { return FluidNetworkQuantity(nodes, kCount); }
};

// Runs one network's links in the order given, each node returning to the
// reservoir and leaking into the leakage node, after the reservoir's own leak.
// Debug and sanitizer builds check that the pass only moved fluid.
struct Link {
  FluidNode* upstream;
  FluidNode* node;
};
// A consumer behind a valve: while the valve is shut the consumer's line is
// ported to the return, so no actuator works on the fluid trapped in it.
struct ValveConsumer {
  const FluidNode* valve;
  FluidNode* node;
};
bool IsShut(const FluidNode& valve) { return valve.ConductanceNext == 0.0; }

template <class Network, size_t N>
void FlowNetwork([[maybe_unused]] Network& network, FluidNode& reservoir, FluidNode& leakage, const Link (&links)[N],
                 std::span<const ValveConsumer> consumers, const FluidNetworkScales& scales) {
#ifndef NDEBUG
  const double quantity_before = NodeArray<Network>(network).Quantity();
#endif
  ConnectNodes(nullptr, &reservoir, nullptr, &leakage, scales);
  for (const Link& link : links) ConnectNodes(link.upstream, link.node, &reservoir, &leakage, scales);
  for (const ValveConsumer& c : consumers)
    if (IsShut(*c.valve)) ComputeNodeFlow(*c.node, reservoir, kShutValveBleed, scales);
#ifndef NDEBUG
  const NodeArray<Network> after(network);
  assert(FluidNetworkIsSound(after.nodes, after.kCount, quantity_before));
#endif
}

// Sets every node but the reservoir to half its capacity.
template <class Network>
void FillHalf(Network& network) {
  NodeArray<Network> a(network);
  for (int i = 1; i < a.kCount; ++i) a.nodes[i].Quantity = a.nodes[i].Capacity / 2.0;
  a.CopyTo(network);
}


}  // namespace

CHydraulicSystem::CHydraulicSystem(CProp* registry)
    : BlockSystem(registry, 2),
      states_(GetStatesSystemData(registry)),
      fire_(GetFireSystemData(registry)),
      electrics_(GetElectricalSystemData(registry)),
      fadec_(GetFADECSystemData(registry)),
      flightControls_(GetFlightControlsSystemData(registry)),
      fde_(GetFDESystemData(registry)),
      pseu_(GetPSEUSystemData(registry)) {
  if (block_) {
    HydraulicalSystemData& h = *block_;
    FillHalf(h.systemN1);
    FillHalf(h.systemN2);
    FillHalf(h.systemN3);
    h.systemN1.Reservoir.Quantity = kN1FullQuantity;
    h.systemN2.Reservoir.Quantity = kN2FullQuantity;
    h.systemN3.Reservoir.Quantity = kN3FullQuantity;
    h.systemN1.EDP.Quantity = 0.0;
    h.systemN2.EDP.Quantity = 0.0;
    h.systemN2.PARK_BRAKES_ACT.Quantity = kParkBrakeStartQuantity;
  }
  constructed = 1;
}

CHydraulicSystem::Inputs CHydraulicSystem::GatherInputs() {
  Inputs in = in_;
  in.handle_pulled[0] = fire_->controls.handle1_pulled;
  in.handle_pulled[1] = fire_->controls.handle2_pulled;
  for (int e = 0; e < 2; ++e) {
    TakeFinite(in.NL_pct[e], fde_->engine_Params[e].NL_pct);
    TakeFinite(in.prop_rpm[e], fde_->engine_Params[e].propRPM);
    TakeFinite(in.oil_press_psi[e], fadec_->FADEC_engines[e].sensors.oil_press);
  }
  in.engine1_FADEC_failure = fadec_->FADEC_engines[0].FADEC_failure;
  in.WOW = pseu_->outputs.WOW;
  in.FlapsInput = flightControls_->sensors.FlapsInput;
  TakeFinite(in.FlapsPos_cmd, flightControls_->out.FlapsPos_cmd);
  in.ParkBrakeSet = flightControls_->out.ParkBrakeSet;
  TakeFinite(in.OAT_C, fde_->environmentalData.OAT_C);
  in.failures = block_->failures;
  return in;
}

void CHydraulicSystem::Update() {
  if (!block_ || !fire_ || !electrics_ || !fadec_ || !flightControls_ || !fde_ || !pseu_) return;
  in_ = GatherInputs();

  UpdateSystem1();
  UpdateSystem2();
  UpdateSystem3();
  // Every transfer pulls the receiving node's fluid toward the outside air.
  scales_.relaxation_target_degc = in_.OAT_C;
  FlowSystem1();
  FlowSystem2();
  FlowSystem3();
  ResetQuantities();
  UpdateLightTest();
  // The copy the pass acted on, not the live bytes: a failure written by the
  // exchange while the pass ran is then seen as a change in the next pass.
  previous_failures_ = in_.failures;
}

void CHydraulicSystem::UpdateSystem1() {
  HydraulicalSystemData& h = Hyd();
  HydraulicalSystemN1Components& n = h.systemN1;
  HydraulicalSystemOuts& out = h.outs_;
  const HydraulicalSystemFailures& fail = in_.failures;
  electricsCBsType& cbs = electrics_->CBs;
  const bool is_on_ground = in_.WOW != 0;
  const bool has_lamp_power = IsPowered(cbs.LeftDC[7][8]);

  const ReservoirReading reservoir = UpdateReservoir(n.Reservoir, kN1FullQuantity);
  out.N1_reservoir_temp_C = reservoir.temp_degc;
  out.N1_HYD_QTY_PROC = reservoir.percent;
  out.N1_HYD_QTY_avail = 1;

  out.N1_FSW_CLOSED_SIGNAL =
      FireShutOffValveClosed(in_.handle_pulled[0] != 0, out.N1_HYD_QTY_PROC, out.N1_reservoir_temp_C) ? 1 : 0;
  UpdateFireShutOffValve(n.FSOV, out.N1_FSW_CLOSED_SIGNAL != 0, cbs.RightDC[1][6], has_lamp_power,
                         out.Hyd_FSOV_1_open_light, out.Hyd_FSOV_1_closed_light);

  UpdateEngineDrivenPump(n.EDP, fail.N1EDPFail, in_.prop_rpm[0], in_.NL_pct[0]);
  n.EDP_CHK_VLV.ConductanceNext = CheckValveConductance(n.EDP_CHK_VLV.Pressure, n.PRESS_RELIEF_VLV.Pressure,
                                                        n.EDP.DrivePercent, kMinCheckDrivePercent, kEdpCheckOpen);

  out.N1_STBY_HYD_PRESS_PSI = SaturatingCast<int32_t>(std::min(double{n.SPU_CHK_VLV.Pressure}, kStandbyIndicationLimitPsi));
  out.N1_STBY_HYD_PRESS_avail = cbs.LeftDC[4][16].powered;

  // Standby power unit: the demand closes contactor K7A in the three AC
  // phases, and the motor runs on the three phase breakers.
  electricsCBType& standby_cb = cbs.RightDC[4][15];
  bool is_demanded = false;
  if (IsPowered(standby_cb)) {
    const StandbyDemandInputs demand{h.controls_.stby_hyd_switch != 0,
                                     (in_.engine1_FADEC_failure & 1u) != 0,
                                     in_.ParkBrakeSet != 0,
                                     in_.FlapsInput,
                                     in_.FlapsPos_cmd,
                                     out.N1_EDP_PRESS_PSI,
                                     is_on_ground,
                                     out.N1_HYD_QTY_PROC};
    is_demanded = StandbyPumpDemanded(demand);
  }
  standby_demand_count_ = CountStandbyDemand(standby_demand_count_, is_demanded);
  const int32_t k7a = is_demanded && standby_demand_count_ >= kStandbyDemandPasses ? 1 : 0;
  electrics_->out.acA.K7a.State = k7a;
  electrics_->out.acB.K7a.State = electrics_->out.acA.K7a.State;
  electrics_->out.acC.K7a.State = electrics_->out.acA.K7a.State;
  const bool is_spu_running = IsPowered(cbs.RCCB_a) && IsPowered(cbs.RCCB_b) && IsPowered(cbs.RCCB_c) &&
                              electrics_->out.acB.K7a.State != 0 && !(fail.N1SPUFail & kFailDead);
  n.SPU.DrivePercent = is_spu_running ? 100.0 : 0.0;
  n.SPU.TemperatureC = (n.SPU.TemperatureC * kPumpHeatLag + kSpuRunningDegC) / (kPumpHeatLag + 1.0);
  out.stby_hydr_ON_indicator = IsPowered(standby_cb) && h.controls_.stby_hyd_switch != 0 ? 1 : 0;
  standby_cb.load = kStandbyControlLoad;
  cbs.RCCB_a.load = 0;
  cbs.RCCB_b.load = 0;
  cbs.RCCB_c.load = 0;
  n.SPU_CHK_VLV.ConductanceNext = CheckValveConductance(n.SPU_CHK_VLV.Pressure, n.PRESS_RELIEF_VLV.Pressure,
                                                        n.SPU.DrivePercent, kMinCheckDrivePercent, kSpuCheckOpen);

  n.PRESS_RELIEF_VLV.ConductanceReturn = ReliefValveReturnConductance(n.PRESS_RELIEF_VLV.Pressure);
  out.N1_MAIN_HYD_PRESS_PSI = SaturatingCast<int32_t>(std::min(double{n.PRESS_RELIEF_VLV.Pressure}, kIndicationLimitPsi));
  out.N1_EDP_PRESS_PSI = SaturatingCast<int32_t>(std::min(double{n.EDP_CHK_VLV.Pressure}, kIndicationLimitPsi));
  out.N1_MAIN_HYD_PRESS_avail = cbs.LeftDC[8][6].powered;

  // Without power the isolation valve rests open, also when it has failed.
  const bool is_iso_shut =
      has_lamp_power && (IsolationValveShut(out.N1_HYD_QTY_PROC, out.N1_MAIN_HYD_PRESS_PSI, is_on_ground) ||
                         (fail.N1ISOValveFail & kFailDead));
  n.ISOL_VLV.ConductanceNext = is_iso_shut ? 0.0 : kIsolationOpenConductance;
  out.N1_HYD_ISO_VLV_OPEN = n.ISOL_VLV.ConductanceNext > 0.0 ? 1 : 0;

  n.PRIO_VLV.ConductanceNext =
      PriorityValveConductance(n.PRESS_RELIEF_VLV.Pressure, (fail.N1PRIOValveFail & kFailDead) != 0);
  out.N1_HYD_PRIORITY_VLV_OPEN = n.PRIO_VLV.ConductanceNext > 0.0 ? 1 : 0;

  const PowerTransferInputs ptu{IsPowered(cbs.RightDC[8][11]) && !(fail.PTUFail & kFailDead),
                                is_on_ground,
                                h.controls_.ptu_switch != 0,
                                out.N2_HYD_QTY_PROC,
                                in_.ParkBrakeSet != 0,
                                in_.FlapsPos_cmd,
                                out.N1_MAIN_HYD_PRESS_PSI,
                                out.N2_EDP_PRESS_PSI};
  out.PTU_Operating = PowerTransferOperates(ptu) ? 1 : 0;
  n.EDP_CHK_VLV.ConductanceReturn = PowerTransferMotorReturn(
      out.PTU_Operating != 0, h.systemN2.PTU_PUMP_CHK_VLV.Pressure, n.EDP_CHK_VLV.ConductanceNext);
  out.PTU_Operating_light = out.PTU_Operating;

  const HydraulicalSystemFailures& prev = previous_failures_;
  ApplyLeakChange(fail.N1ReservoirLeak, prev.N1ReservoirLeak, n.Reservoir, kReservoirLeak, true);
  ApplyLeakChange(fail.N1EDPFail, prev.N1EDPFail, n.EDP, kEdpLeak, true);
  ApplyLeakChange(fail.N1SPUFail, prev.N1SPUFail, n.SPU, kSpuLeak, true);
  ApplyLeakChange(fail.PTUFail, prev.PTUFail, n.PTU_MOTOR, kPtuMotorLeak, false);
  ApplyOverheat(fail.N1ReservoirLeak, n.Reservoir);
  ApplyOverheat(fail.N1EDPFail, n.EDP);
  ApplyOverheat(fail.N1SPUFail, n.SPU);
}

void CHydraulicSystem::UpdateSystem2() {
  HydraulicalSystemData& h = Hyd();
  HydraulicalSystemN2Components& n = h.systemN2;
  HydraulicalSystemOuts& out = h.outs_;
  const HydraulicalSystemFailures& fail = in_.failures;
  electricsCBsType& cbs = electrics_->CBs;
  const bool is_on_ground = in_.WOW != 0;
  const bool has_lamp_power = IsPowered(cbs.LeftDC[7][8]);

  const ReservoirReading reservoir = UpdateReservoir(n.Reservoir, kN2FullQuantity);
  out.N2_reservoir_temp_C = reservoir.temp_degc;
  out.N2_HYD_QTY_PROC = reservoir.percent;
  out.N2_HYD_QTY_avail = 1;

  out.N2_FSW_CLOSED_SIGNAL =
      FireShutOffValveClosed(in_.handle_pulled[1] != 0, out.N2_HYD_QTY_PROC, out.N2_reservoir_temp_C) ? 1 : 0;
  UpdateFireShutOffValve(n.FSOV, out.N2_FSW_CLOSED_SIGNAL != 0, cbs.RightDC[1][7], has_lamp_power,
                         out.Hyd_FSOV_2_open_light, out.Hyd_FSOV_2_closed_light);

  UpdateEngineDrivenPump(n.EDP, fail.N2EDPFail, in_.prop_rpm[1], in_.NL_pct[1]);
  n.EDP_CHK_VLV.ConductanceNext = CheckValveConductance(n.EDP_CHK_VLV.Pressure, n.PRESS_RELIEF_VLV.Pressure,
                                                        n.EDP.DrivePercent, kMinCheckDrivePercent, kEdpCheckOpen);
  n.PRESS_RELIEF_VLV.ConductanceReturn = ReliefValveReturnConductance(n.PRESS_RELIEF_VLV.Pressure);

  out.N2_MAIN_HYD_PRESS_PSI = SaturatingCast<int32_t>(std::min(double{n.PRESS_RELIEF_VLV.Pressure}, kIndicationLimitPsi));
  out.N2_EDP_PRESS_PSI = SaturatingCast<int32_t>(std::min(double{n.EDP_CHK_VLV.Pressure}, kIndicationLimitPsi));
  out.PKBRK_ACC_PRESS_PSI = SaturatingCast<int32_t>(std::min(double{n.PARK_BRAKES_ACT.Pressure}, kIndicationLimitPsi));
  out.N2_MAIN_HYD_PRESS_avail = cbs.RightDC[8][12].powered;

  // The transfer unit's pump, turned by the N1 motor.
  if (fail.PTUFail & kFailDead) out.PTU_Operating = 0;
  n.PTU_PUMP.DrivePercent = PowerTransferPumpDrive(out.PTU_Operating != 0, h.systemN1.PRESS_RELIEF_VLV.Pressure);
  n.PTU_PUMP_CHK_VLV.ConductanceNext =
      CheckValveConductance(n.PTU_PUMP_CHK_VLV.Pressure, n.ISOL_VLV.Pressure, n.PTU_PUMP.DrivePercent,
                            kMinPtuPumpDrivePercent, kPtuPumpCheckOpen);

  // Unlike N1's, a failed N2 isolation valve shuts also without power.
  const bool is_iso_shut =
      (has_lamp_power && IsolationValveShut(out.N2_HYD_QTY_PROC, out.N2_MAIN_HYD_PRESS_PSI, is_on_ground)) ||
      (fail.N2ISOValveFail & kFailDead);
  n.ISOL_VLV.ConductanceNext = is_iso_shut ? 0.0 : kIsolationOpenConductance;
  out.N2_HYD_ISO_VLV_OPEN = n.ISOL_VLV.ConductanceNext > 0.0 ? 1 : 0;

  // The parking-brake accumulator charges only across a clear pressure step.
  n.PBK_CHK_VLV.ConductanceNext =
      n.PBK_CHK_VLV.Pressure - n.PARK_BRAKES_ACT.Pressure > kParkBrakeChargeDiffPsi ? kParkBrakeCheckOpen : 0.0;
  // Opening the alternate-gear selector door shuts the normal gear supply.
  n.ALT_LDG_SHUTOFF_VLV.ConductanceNext = h.controls_.alt_ldg_selector_door != 0 ? 0.0 : kAltGearValveOpen;
  n.EDP_CHK_VLV.ConductanceReturn =
      CheckValveMinimumReturn(n.EDP_CHK_VLV.ConductanceReturn, n.EDP_CHK_VLV.ConductanceNext);

  const HydraulicalSystemFailures& prev = previous_failures_;
  ApplyLeakChange(fail.N2ReservoirLeak, prev.N2ReservoirLeak, n.Reservoir, kReservoirLeak, true);
  ApplyLeakChange(fail.N2EDPFail, prev.N2EDPFail, n.EDP, kEdpLeak, true);
  ApplyOverheat(fail.N2ReservoirLeak, n.Reservoir);
  ApplyOverheat(fail.N2EDPFail, n.EDP);
}

void CHydraulicSystem::UpdateSystem3() {
  HydraulicalSystemData& h = Hyd();
  HydraulicalSystemN3Components& n = h.systemN3;
  HydraulicalSystemOuts& out = h.outs_;
  const HydraulicalSystemFailures& fail = in_.failures;
  electricsCBType& cb = electrics_->CBs.RightDC[7][12];
  const bool is_on_ground = in_.WOW != 0;
  const bool is_powered = IsPowered(cb);

  out.N3_HYD_QTY_PROC = ReservoirPercent(n.Reservoir.Quantity, kN3FullQuantity);
  out.N3_MAIN_HYD_PRESS_PSI = SaturatingCast<int32_t>(n.LH_ELEVATOR_INBD_ACT.Pressure);
  out.N3_MAIN_HYD_PRESS_avail = 1;
  out.N3_ACC_PRESS_PSI = SaturatingCast<int32_t>(n.ISOL_VLV.Pressure);

  // N3 backs up the elevators: its valve opens in the air when N1 or N2 loses
  // pressure or both engines lose oil pressure, or on its switch.
  const bool is_main_low =
      out.N1_MAIN_HYD_PRESS_PSI < kN3LowMainPressPsi || out.N2_MAIN_HYD_PRESS_PSI < kN3LowMainPressPsi;
  const bool is_oil_low = in_.oil_press_psi[0] < kLowOilPressPsi && in_.oil_press_psi[1] < kLowOilPressPsi;
  const bool opens = (!is_on_ground && (is_main_low || is_oil_low)) || h.controls_.n3_isol_vlv_open_switch != 0;
  const bool is_open = is_powered && opens;
  out.N3_FSW_CLOSED_SIGNAL = is_open ? 0 : 1;
  out.N3_FSW_LIGHT = is_open ? 1 : 0;

  const bool is_enabled = is_open && !(fail.N3DCMPFail & kFailDead);
  const bool is_running = DcMotorPumpRuns(is_enabled, (fail.N3DCMPFail & kFailDcmpRuns) != 0, out.N3_DCMP_OPERATES != 0,
                                          out.N3_ACC_PRESS_PSI);
  out.N3_DCMP_OPERATES = is_running ? 1 : 0;
  n.DCMP.DrivePercent = is_running ? 100.0 : 0.0;
  cb.load = static_cast<uint8_t>(n.DCMP.DrivePercent / 100.0 * kDcmpFullLoad);

  // The run timer steps once a second of scheduler calls; the difference is
  // taken unsigned so the wrap of the pass counter does not stop it.
  if (!is_running) {
    out.N3_DCMP_TIMER_SEC = 0;
  } else if (pass_counter - dcmp_timer_mark_ > kCallsPerSecond) {
    ++out.N3_DCMP_TIMER_SEC;
    dcmp_timer_mark_ = pass_counter;
  }

  n.DCMP_CHK_VLV.ConductanceNext = n.DCMP_CHK_VLV.Pressure > n.ISOL_VLV.Pressure ? kN3ValveOpen : 0.0;
  n.ISOL_VLV.ConductanceNext = out.N3_FSW_CLOSED_SIGNAL != 0 ? 0.0 : kN3ValveOpen;

  const HydraulicalSystemFailures& prev = previous_failures_;
  ApplyLeakChange(fail.N3ReservoirLeak, prev.N3ReservoirLeak, n.Reservoir, kReservoirLeak, false);
  ApplyLeakChange(fail.N3DCMPFail, prev.N3DCMPFail, n.DCMP, kDcmpLeak, false);
}

// N1: the engine-driven pump through its fire shut-off valve and check valve,
// the standby pump through its own, both into the relief valve; from there
// the elevators and rudder, then the isolated and the priority consumers.
void CHydraulicSystem::FlowSystem1() {
  HydraulicalSystemN1Components& n = Hyd().systemN1;
  if (n.FSOV.ConductanceNext == 0.0) n.EDP.DrivePercent = 0.0;
  const Link links[] = {
      {&n.Reservoir, &n.FSOV},
      {&n.FSOV, &n.EDP},
      {&n.EDP, &n.EDP_CHK_VLV},
      {&n.Reservoir, &n.SPU},
      {&n.SPU, &n.SPU_CHK_VLV},
      {&n.EDP_CHK_VLV, &n.PRESS_RELIEF_VLV},
      {&n.SPU_CHK_VLV, &n.PRESS_RELIEF_VLV},
      {&n.PRESS_RELIEF_VLV, &n.LH_ELEVATOR_OUTBD_ACT},
      {&n.PRESS_RELIEF_VLV, &n.RUDDER_LOWER_ACT},
      {&n.PRESS_RELIEF_VLV, &n.RH_ELEVATOR_OUTBD_ACT},
      {&n.PRESS_RELIEF_VLV, &n.ISOL_VLV},
      {&n.ISOL_VLV, &n.INBD_ROLL_SPOILERS_ACT},
      {&n.ISOL_VLV, &n.NORM_BRAKES_ACT},
      {&n.PRESS_RELIEF_VLV, &n.PRIO_VLV},
      {&n.PRIO_VLV, &n.FLAPS_ACT},
      {&n.PRIO_VLV, &n.PTU_MOTOR},
  };
  const ValveConsumer consumers[] = {
      {&n.ISOL_VLV, &n.INBD_ROLL_SPOILERS_ACT},
      {&n.ISOL_VLV, &n.NORM_BRAKES_ACT},
      {&n.PRIO_VLV, &n.FLAPS_ACT},
      {&n.PRIO_VLV, &n.PTU_MOTOR},
  };
  FlowNetwork(n, n.Reservoir, n.LEAKAGE, links, consumers, scales_);
}

// N2: the engine-driven pump into the relief valve and the transfer unit's
// pump into the isolation valve; the elevators and rudder from the relief
// valve, then spoilers, steering, parking brake and gear behind the isolation
// valve. The elevator drain compensator is connected to nothing.
void CHydraulicSystem::FlowSystem2() {
  HydraulicalSystemN2Components& n = Hyd().systemN2;
  if (n.FSOV.ConductanceNext == 0.0) n.EDP.DrivePercent = 0.0;
  const Link links[] = {
      {&n.Reservoir, &n.FSOV},
      {&n.FSOV, &n.EDP},
      {&n.EDP, &n.EDP_CHK_VLV},
      {&n.EDP_CHK_VLV, &n.PRESS_RELIEF_VLV},
      {&n.Reservoir, &n.PTU_PUMP},
      {&n.PTU_PUMP, &n.PTU_PUMP_CHK_VLV},
      {&n.PTU_PUMP_CHK_VLV, &n.ISOL_VLV},
      {&n.PRESS_RELIEF_VLV, &n.ISOL_VLV},
      {&n.PRESS_RELIEF_VLV, &n.LH_ELEVATOR_INBD_ACT},
      {&n.PRESS_RELIEF_VLV, &n.RUDDER_UPPER_ACT},
      {&n.PRESS_RELIEF_VLV, &n.RH_ELEVATOR_INBD_ACT},
      {&n.ISOL_VLV, &n.OUTBD_ROLL_SPOILERS_ACT},
      {&n.ISOL_VLV, &n.NOSE_STEERING_ACT},
      {&n.ISOL_VLV, &n.PBK_CHK_VLV},
      {&n.PBK_CHK_VLV, &n.PARK_BRAKES_ACT},
      {&n.ISOL_VLV, &n.ALT_LDG_SHUTOFF_VLV},
      {&n.ALT_LDG_SHUTOFF_VLV, &n.LDG_GEAR_ACT},
  };
  // The parking-brake accumulator keeps its charge behind its check valve.
  const ValveConsumer consumers[] = {
      {&n.ISOL_VLV, &n.OUTBD_ROLL_SPOILERS_ACT},
      {&n.ISOL_VLV, &n.NOSE_STEERING_ACT},
      {&n.ISOL_VLV, &n.ALT_LDG_SHUTOFF_VLV},
      {&n.ISOL_VLV, &n.LDG_GEAR_ACT},
  };
  FlowNetwork(n, n.Reservoir, n.LEAKAGE, links, consumers, scales_);
}

// N3: the DC motor pump through its check valve into the accumulator at the
// isolation valve, and on to the two inboard elevator actuators.
void CHydraulicSystem::FlowSystem3() {
  HydraulicalSystemN3Components& n = Hyd().systemN3;
  const Link links[] = {
      {&n.Reservoir, &n.DCMP},
      {&n.DCMP, &n.DCMP_CHK_VLV},
      {&n.DCMP_CHK_VLV, &n.ISOL_VLV},
      {&n.ISOL_VLV, &n.LH_ELEVATOR_INBD_ACT},
      {&n.ISOL_VLV, &n.RH_ELEVATOR_INBD_ACT},
  };
  // N3's isolation valve holds its accumulator's charge for the elevators.
  FlowNetwork(n, n.Reservoir, n.LEAKAGE, links, {}, scales_);
}

// A reset request refills the reservoirs at once; the request byte is held
// for kResetHoldPasses passes so the exchange sees it, then cleared.
void CHydraulicSystem::ResetQuantities() {
  HydraulicalSystemData& h = Hyd();
  if (h.failures.resetHydQuantity == 0) {
    reset_hold_count_ = 0;
    return;
  }
  if (reset_hold_count_ == 0) {
    reset_hold_count_ = kResetHoldPasses;
    h.systemN1.Reservoir.Quantity = kN1FullQuantity;
    h.systemN2.Reservoir.Quantity = kN2FullQuantity;
    h.systemN3.Reservoir.Quantity = kN3FullQuantity;
  } else if (--reset_hold_count_ == 0) {
    h.failures.resetHydQuantity = 0;
  }
}

void CHydraulicSystem::UpdateLightTest() {
  HydraulicalSystemOuts& out = Hyd().outs_;
  uint8_t* const lamps[] = {&out.Hyd_FSOV_1_closed_light, &out.Hyd_FSOV_1_open_light, &out.Hyd_FSOV_2_closed_light,
                            &out.Hyd_FSOV_2_open_light,   &out.N3_FSW_LIGHT,          &out.stby_hydr_ON_indicator,
                            &out.PTU_Operating_light};
  const bool is_test = electrics_->out.adv_test != 0;
  for (uint8_t* lamp : lamps)
    if (*lamp == 1 || is_test) *lamp = electrics_->out.advcau_bright;
}
