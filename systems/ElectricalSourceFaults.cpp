#include "systems/ElectricalSourceFaults.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "blocks/ElectricalSystemData.h"
#include "systems/ElectricalInputs.h"
#include "systems/NetworkGraph.h"

namespace {

constexpr uint16_t kUnderVoltage = 1;
constexpr double kOverCurrentLoad = 5.0;
constexpr int32_t kOverloadCountMax = 10000;
constexpr int32_t kOverloadLatchAbove = 32;  // passes of over-current before the latch
constexpr double kDcGenMinVolts = 15.0;
constexpr double kTruLowVolts = 15.0;
constexpr int32_t kTruFailedAbove = 224;  // passes low before a TRU counts as failed

// The count of consecutive passes a condition held, held below max.
int32_t CountWhile(bool condition, int32_t count, int32_t max = std::numeric_limits<int32_t>::max()) {
  return condition ? std::min(count, max - 1) + 1 : 0;
}

// One generator's latch word with its counters; the block's packed fields are
// copied in and out around a step.
struct GeneratorProtection {
  uint16_t fault;
  int32_t overload_count;
  int32_t sw_prev;
};

// Switching a generator on again clears its latches.
void TakeSwitch(GeneratorProtection& p, uint8_t sw) {
  if (sw == p.sw_prev) return;
  if (sw) p.fault &= static_cast<uint16_t>(~(kUnderVoltage | kOverCurrent));
  p.sw_prev = sw;
}

GeneratorProtection StepDcGenerator(const ElectricalElement& gen, uint8_t sw, GeneratorProtection p, bool cranking) {
  p.overload_count = CountWhile(gen.Load > kOverCurrentLoad, p.overload_count, kOverloadCountMax);
  if (p.overload_count > kOverloadLatchAbove) p.fault |= kOverCurrent;
  if (GivenVoltage(gen.SourceVoltage, gen.extFailure) < kDcGenMinVolts || !sw) p.fault |= kUnderVoltage;
  TakeSwitch(p, sw);
  if (cranking) p.fault = 0;
  return p;
}

bool IsDisabled(const NetworkGraph& graph, const ElectricalElement& e) {
  const NetworkNode* node = graph.NodeOf(&e);
  return node && !node->enabled;
}

// The under-voltage bit of an AC generator follows its present state (a
// generator failed dead gives nothing, as one switched off); its over-current
// bit latches.
GeneratorProtection StepAcGenerator(const NetworkGraph& graph, const ElectricalElement* const (&phases)[3],
                                    uint8_t sw, GeneratorProtection p) {
  bool over = false, under = false;
  for (const ElectricalElement* e : phases) {
    over = over || e->Load > kOverCurrentLoad;
    under = under || GivenVoltage(e->SourceVoltage, e->extFailure) < kAcGenMinVolts || IsDisabled(graph, *e);
  }
  p.overload_count = CountWhile(over, p.overload_count, kOverloadCountMax);
  if (p.overload_count > kOverloadLatchAbove) p.fault |= kOverCurrent;
  p.fault = static_cast<uint16_t>(under ? (p.fault | kUnderVoltage) : (p.fault & ~kUnderVoltage));
  TakeSwitch(p, sw);
  return p;
}

// An outside failure word reaches phase A's element (kept bits and new ones
// together; a cleared word clears it) and phases B and C copy phase A.
void Spread(uint16_t word, uint16_t& seen, ElectricalElement& a, ElectricalElement& b, ElectricalElement& c) {
  if (word == seen) return;
  a.extFailure = word == 0 ? 0 : static_cast<uint16_t>(a.extFailure | word);
  b.extFailure = c.extFailure = a.extFailure;
  seen = word;
}

}  // namespace

void StepSourceFaults(ElectricalSystemData& d, const NetworkGraph& graph, ElectricalMemory& m) {
  electricsLogicStatesType& l = d.logic;
  electricTypeOutputs& o = d.out;
  if (d.control.busFaultReset && d.CBs.RightDC[10][12].powered)
    l.LMainBus_fault = l.RMainBus_fault = l.LSecBus_fault = l.RSecBus_fault = 0;
  if (o.LeftMainBus.Load > kOverCurrentLoad) l.LMainBus_fault = 1;
  if (o.RightMainBus.Load > kOverCurrentLoad) l.RMainBus_fault = 1;
  if (o.LeftSecondaryBus.Load > kOverCurrentLoad) l.LSecBus_fault = 1;
  if (o.RightSecondaryBus.Load > kOverCurrentLoad) l.RSecBus_fault = 1;

  GeneratorProtection p = StepDcGenerator(o.dcGen1, d.control.dcGen1,
                                          {l.DCGen1_fault, l.DCGen1_overload_count, l.dcGen1_sw_prev},
                                          d.sensors.eng1_starter != 0);
  l.DCGen1_fault = p.fault;
  l.DCGen1_overload_count = p.overload_count;
  l.dcGen1_sw_prev = p.sw_prev;
  p = StepDcGenerator(o.dcGen2, d.control.dcGen2, {l.DCGen2_fault, l.DCGen2_overload_count, l.dcGen2_sw_prev},
                      d.sensors.eng2_starter != 0);
  l.DCGen2_fault = p.fault;
  l.DCGen2_overload_count = p.overload_count;
  l.dcGen2_sw_prev = p.sw_prev;

  const ElectricalElement* const gen1[3] = {&o.acA.acGen1, &o.acB.acGen1, &o.acC.acGen1};
  const ElectricalElement* const gen2[3] = {&o.acA.acGen2, &o.acB.acGen2, &o.acC.acGen2};
  p = StepAcGenerator(graph, gen1, d.control.acGen1, {l.LACGen_fault, l.LACGen_overload_count, l.LACGen_sw_prev});
  l.LACGen_fault = p.fault;
  l.LACGen_overload_count = p.overload_count;
  l.LACGen_sw_prev = p.sw_prev;
  p = StepAcGenerator(graph, gen2, d.control.acGen2, {l.RACGen_fault, l.RACGen_overload_count, l.RACGen_sw_prev});
  l.RACGen_fault = p.fault;
  l.RACGen_overload_count = p.overload_count;
  l.RACGen_sw_prev = p.sw_prev;

  // Nothing clears the AC bus over-current latches.
  for (const electricTypeACPhase* p : {&o.acA, &o.acB, &o.acC}) {
    if (p->LeftACBus.Load > kOverCurrentLoad) l.LACBus_fault |= kOverCurrent;
    if (p->RightACBus.Load > kOverCurrentLoad) l.RACBus_fault |= kOverCurrent;
  }

  // A TRU has failed after a lasting low output; the count is the previous pass's.
  l.LTRU_low = o.LeftTRU.Voltage < kTruLowVolts ? 1 : 0;
  l.LTRU_failed = l.LTRU_low_count > kTruFailedAbove ? 1 : 0;
  l.RTRU_low = o.RightTRU.Voltage < kTruLowVolts ? 1 : 0;
  l.RTRU_failed = l.RTRU_low_count > kTruFailedAbove ? 1 : 0;

  Spread(l.LACGen_ext_failure, m.spread_seen[0], o.acA.acGen1, o.acB.acGen1, o.acC.acGen1);
  Spread(l.RACGen_ext_failure, m.spread_seen[1], o.acA.acGen2, o.acB.acGen2, o.acC.acGen2);
  Spread(l.LACBus_ext_failure, m.spread_seen[2], o.acA.LeftACBus, o.acB.LeftACBus, o.acC.LeftACBus);
  Spread(l.RACBus_ext_failure, m.spread_seen[3], o.acA.RightACBus, o.acB.RightACBus, o.acC.RightACBus);

  l.LMainBus_fault_count = CountWhile(l.LMainBus_fault != 0, l.LMainBus_fault_count);
  l.RMainBus_fault_count = CountWhile(l.RMainBus_fault != 0, l.RMainBus_fault_count);
  l.RACGen_fault_count = CountWhile(l.RACGen_fault != 0, l.RACGen_fault_count);
  l.LACGen_fault_count = CountWhile(l.LACGen_fault != 0, l.LACGen_fault_count);
  l.LTRU_low_count = CountWhile(l.LTRU_low != 0, l.LTRU_low_count);
  l.RTRU_low_count = CountWhile(l.RTRU_low != 0, l.RTRU_low_count);
}
