#include "systems/CNetworkSolver.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "systems/NetworkConduction.h"
#include "systems/NetworkGraph.h"
#include "systems/NetworkLoads.h"

namespace {

constexpr uint16_t kDead = 1;
constexpr uint16_t kShorted = 2;
// No single update moves an element more than half way, so a stiff link or
// source cannot overshoot.
constexpr double kMaxFraction = 0.5;

// Element records reach the block from situation files too. A value no
// network of ours holds (not finite, or far beyond any volt, load or degree)
// is held to its range before the solve, so that only the solver's own
// arithmetic is left to the invariant check.
double Held(double value, double lowest, double highest, double otherwise) {
  return std::isfinite(value) ? std::clamp(value, lowest, highest) : otherwise;
}

bool Within(double value, double lowest, double highest) { return value >= lowest && value <= highest; }

void HoldElement(ElectricalElement& e) {
  constexpr double kLimit = 1.0e6;
  // Nearly always every value is in its range, and the record is left as it is.
  if (Within(e.SourceVoltage, -kLimit, kLimit) && Within(e.SourceWeight, 0.0, kLimit) &&
      Within(e.LinkGain, 0.0, kLimit) && Within(std::fabs(e.LoadDivisor), 1e-6, kLimit) &&
      Within(e.HeatFactor, -kLimit, kLimit) && Within(e.Temperature, -273.15, kLimit) &&
      Within(e.Voltage, -kLimit, kLimit) && Within(e.Load, -kLimit, kLimit))
    return;
  e.SourceVoltage = Held(e.SourceVoltage, -kLimit, kLimit, 0.0);
  e.SourceWeight = Held(e.SourceWeight, 0.0, kLimit, 0.0);
  e.LinkGain = Held(e.LinkGain, 0.0, kLimit, 0.0);
  e.LoadDivisor = Held(e.LoadDivisor, -kLimit, kLimit, 1.0);
  if (std::fabs(e.LoadDivisor) < 1e-6) e.LoadDivisor = std::copysign(1e-6, e.LoadDivisor);
  e.HeatFactor = Held(e.HeatFactor, -kLimit, kLimit, 0.0);
  e.Temperature = Held(e.Temperature, -273.15, kLimit, 0.0);
  e.Voltage = Held(e.Voltage, -kLimit, kLimit, 0.0);
  e.Load = Held(e.Load, -kLimit, kLimit, 0.0);
}

// Every update reads the current values, so later nodes of a sweep see the
// earlier ones' updates.
void RelaxNode(NetworkGraph& graph, NetworkNode& node, double step) {
  ElectricalElement& e = *node.element;
  const double link = std::min(node.working_gain * step, kMaxFraction);
  for (int32_t i = 0; i < node.successor_count; ++i) {
    ElectricalElement& s = *node.successors[i];
    if (Conducts(graph, e, s)) e.Voltage += (s.Voltage - e.Voltage) * link;
  }
  for (int32_t i = 0; i < node.predecessor_count; ++i) {
    ElectricalElement& p = *node.predecessors[i];
    if (Conducts(graph, p, e)) e.Voltage += (p.Voltage - e.Voltage) * link;
  }
  // A disabled node's own source still pulls during the sweep; its links
  // set it back to 0 V.
  if (!(e.extFailure & kDead))
    e.Voltage += (e.SourceVoltage - e.Voltage) * std::min(node.working_weight * step, kMaxFraction);
}

}  // namespace

void CNetworkSolver::TakeWorkingCopies(NetworkGraph& graph) {
  for (int32_t i = 0; i < graph.count; ++i) TakeWorkingCopy(graph.nodes[i]);
}

void CNetworkSolver::TakeWorkingCopy(NetworkNode& node) {
  HoldElement(*node.element);
  const ElectricalElement& e = *node.element;
  node.working_weight = e.SourceWeight;
  node.working_gain = e.LinkGain;
  if (e.extFailure & kDead) node.working_gain = 0.0;
  if (e.extFailure & kShorted) node.working_weight = kShortedWeight;
}

void CNetworkSolver::FinishElements(NetworkGraph& graph, double ambient_degc) {
  ::FinishElements(graph.nodes, graph.count, ambient_degc, kSteps.final_step);
  assert(NetworkIsFinite(graph) && "electrical network solved to a non-finite value");
}

// The sweeps were laid out for single-precision arithmetic; x86-64 SSE has no
// precision switch, so the solve runs in double and agrees within tolerances.
void CNetworkSolver::Solve(NetworkGraph& graph) const {
  TakeWorkingCopies(graph);
  for (const double step : kSteps.sweep) {
    for (int32_t i = 0; i < graph.count; ++i) RelaxNode(graph, graph.nodes[i], step);
    for (int32_t i = graph.count - 1; i >= 0; --i) RelaxNode(graph, graph.nodes[i], step);
  }
  FinishElements(graph, ambient_temperature_degc);
}

double CNetworkSolver::ConvergenceTolerance(double scale_v) {
  return kRelativeTolerance * std::max(std::fabs(scale_v), 1.0);
}

bool NetworkIsFinite(const NetworkGraph& graph) {
  for (int32_t i = 0; i < graph.count; ++i) {
    const ElectricalElement& e = *graph.nodes[i].element;
    if (!std::isfinite(e.Voltage) || !std::isfinite(e.Load) || !std::isfinite(e.Temperature)) return false;
  }
  return true;
}
