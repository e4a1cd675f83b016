#include "systems/ElectricalContactors.h"

#include "blocks/ElectricalSystemData.h"
#include "systems/ElectricalInputs.h"
#include "systems/NetworkGraph.h"

namespace {

constexpr double kLiveVolts = 15.0;
constexpr double kGroundPowerVolts = 20.0;  // DC ground power is taken on line above this
constexpr double kAcGroundPowerVolts = 106.0;
constexpr double kBatteryShedAirspeedKt = 50.0;
constexpr int32_t kLastingFaultPasses = 160;
constexpr int32_t kAcGenFailedPasses = 192;
constexpr uint8_t kGroundPowerControlLoad = 32;

void Enable(NetworkGraph& graph, const ElectricalElement& e, bool enabled) {
  if (NetworkNode* node = graph.NodeOf(&e)) node->enabled = enabled ? 1 : 0;
}

// Each DC generator's line contactor: on line while the switch is on and the
// generator is above its bus (no reverse current: a dead generator gives 0 V
// and opens it at once) and DC ground power is not selected; forced closed
// while the bus cranks the starter-generator.
int32_t LineContactor(uint8_t sw, const ElectricalElement& bus, const ElectricalElement& gen, bool ground_power,
                      bool cranking, bool lasting_bus_fault, uint16_t gen_fault) {
  int32_t s = sw ? 1 : 0;
  if (bus.Voltage + 0.001 > GivenVoltage(gen.SourceVoltage, gen.extFailure)) s = 0;
  if (ground_power) s = 0;
  if (cranking) s = 1;
  if (lasting_bus_fault || (gen_fault & kOverCurrent)) s = 0;
  return s;
}

void StepDcContactors(ElectricalSystemData& d, double airspeed_kt, bool apu_on_line) {
  electricTypeOutputs& o = d.out;
  const electricTypeControls& c = d.control;
  const electricsLogicStatesType& l = d.logic;
  electricsCBsType& cb = d.CBs;

  const bool gen1_fault = l.DCGen1_fault != 0, gen2_fault = l.DCGen2_fault != 0;
  const bool both_gen_faults = gen1_fault && gen2_fault;
  const bool any_gen_overcurrent = (l.DCGen1_fault & kOverCurrent) || (l.DCGen2_fault & kOverCurrent);
  const bool both_gen_overcurrent = (l.DCGen1_fault & kOverCurrent) && (l.DCGen2_fault & kOverCurrent);
  const bool ltru_failed = l.LTRU_failed != 0, rtru_failed = l.RTRU_failed != 0;
  const bool both_tru_failed = ltru_failed && rtru_failed;
  const bool starter = d.sensors.eng1_starter || d.sensors.eng2_starter;
  const bool lasting_left_fault = l.LMainBus_fault && l.LMainBus_fault_count > kLastingFaultPasses;
  const bool lasting_right_fault = l.RMainBus_fault && l.RMainBus_fault_count > kLastingFaultPasses;
  const bool battery_feed = cb.RightDC[8][10].closed && c.batMaster;
  const bool shed_batteries = airspeed_kt > kBatteryShedAirspeedKt && both_gen_faults && both_tru_failed;

  // The ground-power tests sense what the cart gives: a dead cart gives 0 V,
  // so its contactor drops out and the batteries carry the buses.
  const double cart_volts = GivenVoltage(o.DCextPower.SourceVoltage, o.DCextPower.extFailure);

  int32_t tie = (c.mainBusTie || gen1_fault || gen2_fault) ? 1 : 0;
  if (o.K9.State != 0 && cart_volts > kLiveVolts) tie = 1;
  if (l.LMainBus_fault || l.RMainBus_fault) tie = 0;
  if (any_gen_overcurrent) tie = 0;
  o.K21.State = tie;

  o.K22.State = ltru_failed != rtru_failed ? 1 : 0;

  cb.RightDC[8][6].load = o.K9.State != 0 ? kGroundPowerControlLoad : 0;
  o.K9.State = (cb.RightDC[8][6].powered && c.dcExtPower && cart_volts > kGroundPowerVolts &&
                !any_gen_overcurrent)
                   ? 1
                   : 0;

  int32_t k8 = c.mainBat ? 1 : 0;
  if (shed_batteries) k8 = 0;
  if (starter) k8 = 1;
  if (lasting_right_fault || !battery_feed) k8 = 0;
  o.K8.State = k8;

  int32_t k25 = (!starter && c.stbyBat) ? 1 : 0;
  if (both_gen_overcurrent && both_tru_failed) k25 = 0;
  if (lasting_left_fault || !battery_feed) k25 = 0;
  o.K25.State = k25;

  int32_t k7 = c.auxBat ? 1 : 0;
  if (shed_batteries) k7 = 0;
  if (starter) k7 = 1;
  if (both_gen_overcurrent && both_tru_failed) k7 = 0;
  if (lasting_left_fault || !battery_feed) k7 = 0;
  o.K7.State = k7;

  // The secondary buses take the main buses when their own feeds are lost.
  int32_t k5 = 0;
  if (!ltru_failed && !rtru_failed && both_gen_faults && !starter) k5 = 1;
  if (!gen1_fault && !gen2_fault && both_tru_failed && !starter) k5 = 1;
  if (o.K9.State != 0 && cart_volts > kLiveVolts && both_tru_failed) k5 = 1;
  if (apu_on_line && o.APU.SourceVoltage > kLiveVolts && !starter) k5 = 1;
  o.K5.State = (l.LMainBus_fault || l.LSecBus_fault) ? 0 : k5;
  o.K6.State = (l.RMainBus_fault || l.RSecBus_fault) ? 0 : k5;

  const bool ground_power = c.dcExtPower && cart_volts > kLiveVolts;
  o.K1.State = LineContactor(c.dcGen1, o.LeftMainBus, o.dcGen1, ground_power, d.sensors.eng1_starter != 0,
                             lasting_left_fault, l.DCGen1_fault);
  o.K2.State = LineContactor(c.dcGen2, o.RightMainBus, o.dcGen2, ground_power, d.sensors.eng2_starter != 0,
                             lasting_right_fault, l.DCGen2_fault);
}

void StepAcContactors(ElectricalSystemData& d, NetworkGraph& graph) {
  electricTypeOutputs& o = d.out;
  const electricTypeControls& c = d.control;
  const electricsLogicStatesType& l = d.logic;
  electricTypeACPhase& a = o.acA;

  Enable(graph, o.LeftTRU, o.LeftTRU.SourceVoltage >= kLiveVolts);
  Enable(graph, o.RightTRU, o.RightTRU.SourceVoltage >= kLiveVolts);

  // Both generator controls hang on the left essential bus.
  const bool control_live = o.LeftEssentialBus.Voltage > kLiveVolts;
  const bool gen1_enabled = control_live && c.acGen1 && !(l.LACGen_fault & kOverCurrent);
  const bool gen2_enabled = control_live && c.acGen2 && !(l.RACGen_fault & kOverCurrent);
  for (electricTypeACPhase* p : {&o.acA, &o.acB, &o.acC}) {
    Enable(graph, p->acGen1, gen1_enabled);
    Enable(graph, p->acGen2, gen2_enabled);
  }

  const bool left_failed = l.LACGen_fault_count > kAcGenFailedPasses;
  const bool right_failed = l.RACGen_fault_count > kAcGenFailedPasses;
  if (!left_failed && !right_failed) {
    a.K1a.State = 1;
    a.K2a.State = 1;
  } else if (right_failed && !left_failed) {
    a.K1a.State = 1;
    a.K2a.State = 2;
  } else if (left_failed && !right_failed) {
    a.K1a.State = 2;
    a.K2a.State = 1;
  }

  if (control_live && c.acExtPower &&
      GivenVoltage(a.ACExtPower.SourceVoltage, a.ACExtPower.extFailure) > kAcGroundPowerVolts) {
    a.K3a.State = a.K4a.State = 1;
    a.K1a.State = a.K2a.State = 2;
  } else {
    a.K3a.State = a.K4a.State = 2;
  }

  if (l.LACBus_fault) a.K1a.State = 0;
  if (l.RACBus_fault) a.K2a.State = 0;

  // Galley buses are shed unless both AC generators deliver.
  const bool both_gens = a.acGen1.Voltage >= kAcLiveVolts && a.acGen2.Voltage >= kAcLiveVolts;
  a.K5a.State = (!l.LACBus_fault && !(a.LeftGalleyBus.extFailure & kOverCurrent) && both_gens) ? 1 : 0;
  a.K6a.State = (!l.RACBus_fault && !(a.RightGalleyBus.extFailure & kOverCurrent) && both_gens) ? 1 : 0;
}

void CopyPhaseAContactors(electricTypeOutputs& o) {
  for (electricTypeACPhase* p : {&o.acB, &o.acC}) {
    p->K1a.State = o.acA.K1a.State;
    p->K2a.State = o.acA.K2a.State;
    p->K3a.State = o.acA.K3a.State;
    p->K4a.State = o.acA.K4a.State;
    p->K5a.State = o.acA.K5a.State;
    p->K6a.State = o.acA.K6a.State;
    p->K7a.State = o.acA.K7a.State;
  }
}

}  // namespace

void StepContactors(ElectricalSystemData& d, NetworkGraph& graph, double airspeed_kt, bool apu_on_line) {
  electricTypeOutputs& o = d.out;
  const electricTypeControls& c = d.control;
  const electricsCBsType& cb = d.CBs;
  // The battery contactors hang on the battery master alone.
  o.K24.State = (c.batMaster && cb.RightDC[3][8].closed) ? 1 : 0;
  o.K3.State = (c.batMaster && cb.RightDC[3][9].closed) ? 1 : 0;
  o.K4.State = (c.batMaster && cb.RightDC[3][11].closed) ? 1 : 0;
  o.S3.State = c.auxBat ? 1 : 0;
  o.S4.State = c.mainBat ? 1 : 0;

  // Without power for the contactor logic every other contactor keeps its state.
  if (cb.LeftDC[10][8].powered || cb.RightDC[10][9].powered) {
    StepDcContactors(d, airspeed_kt, apu_on_line);
    StepAcContactors(d, graph);
  }
  CopyPhaseAContactors(o);
}

void StepNodeEnables(const ElectricalSystemData& d, NetworkGraph& graph) {
  const electricTypeOutputs& o = d.out;
  const auto& L = d.CBs.LeftDC;
  const auto& R = d.CBs.RightDC;
  Enable(graph, o.CR3, (L[10][5].closed || L[8][5].closed) && (L[10][9].closed || L[10][10].closed));
  Enable(graph, o.CR5, L[9][9].closed || L[9][10].closed);
  Enable(graph, o.CR19, true);
  Enable(graph, o.K_EssentXfeed, L[8][9].closed && R[9][9].closed);
  Enable(graph, o.CR2, (R[10][13].closed || R[9][13].closed) && (R[10][6].closed || R[10][7].closed));
  Enable(graph, o.CR4, R[10][10].closed || R[10][11].closed);
  Enable(graph, o.CR8, true);
}
