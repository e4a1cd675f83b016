#include "systems/NetworkFastSolver.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

#include "systems/CNetworkSolver.h"
#include "systems/NetworkConduction.h"
#include "systems/NetworkGraph.h"

namespace {

constexpr uint16_t kDead = 1;
// As in the plain solve: no single update moves an element more than half way.
constexpr double kMaxFraction = 0.5;

// Inputs are compared on their exact bits, so that any change is solved.
bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

int32_t FindRoot(std::vector<int32_t>& parent, int32_t i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

}  // namespace

void NetworkFastSolver::Solve(NetworkGraph& graph) {
  if (ShapeChanged(graph)) TakeShape(graph);
  CNetworkSolver::TakeWorkingCopies(graph);

  // Which inputs changed since the last solve: a switch state, node index or
  // enable changes the islands themselves; any other input unsettles its own.
  bool is_rewired = !has_islands_;
  std::vector<uint8_t>& changed = changed_;
  for (size_t slot = 0; slot < elements_.size(); ++slot) {
    const ElectricalElement& e = *elements_[slot];
    const Inputs now{e.Kind, e.State, e.NodeIndex, e.extFailure, e.SourceVoltage, e.SourceWeight, e.LinkGain};
    Inputs& was = inputs_[slot];
    if (now.kind != was.kind || now.state != was.state || now.node_index != was.node_index) is_rewired = true;
    changed[slot] = now.ext_failure != was.ext_failure || !SameBits(now.source_voltage, was.source_voltage) ||
                    !SameBits(now.source_weight, was.source_weight) || !SameBits(now.link_gain, was.link_gain) ||
                    !SameBits(e.Voltage, left_at_[slot]);
    was = now;
  }
  for (int32_t i = 0; i < node_count_; ++i) {
    if (graph.nodes[i].enabled != enabled_[i]) is_rewired = true;
    enabled_[i] = graph.nodes[i].enabled;
  }
  if (is_rewired) BuildIslands(graph);

  for (int32_t i = 0; i < node_count_; ++i) {
    const NetworkNode& from = graph.nodes[i];
    Node& node = nodes_[i];
    node.working_gain = from.working_gain;
    node.working_weight = from.working_weight;
    node.source_voltage = from.element->SourceVoltage;
    node.pulls_to_source = !(from.element->extFailure & kDead);
  }

  std::vector<uint8_t>& swept = swept_;
  for (size_t i = 0; i < island_count_; ++i) {
    Island& island = islands_[i];
    for (int32_t slot : island.elements) island.is_settled = island.is_settled && !changed[slot];
    if (island.is_settled) {
      // What the sweeps would give again; the loads are taken from it.
      for (int32_t slot : island.elements) elements_[slot]->Voltage = swept_to_[slot];
      swept[i] = 0;
      ++settled_islands_;
      continue;
    }
    for (int32_t slot : island.elements) voltages_[slot] = began_at_[slot] = elements_[slot]->Voltage;
    SweepIsland(island);
    for (int32_t slot : island.elements) elements_[slot]->Voltage = swept_to_[slot] = voltages_[slot];
    swept[i] = 1;
    ++swept_islands_;
  }

  CNetworkSolver::FinishElements(graph, ambient_temperature_degc);
  for (size_t slot = 0; slot < elements_.size(); ++slot) left_at_[slot] = elements_[slot]->Voltage;

  // An island has settled when its solve moved no voltage by more than the
  // relaxation's own convergence tolerance, and the solves it skips would not
  // move them further than that either: each solve shrinks the moves by about
  // the ratio r of this move to the one before, so together they add up to
  // moved * r / (1 - r).
  for (size_t i = 0; i < island_count_; ++i) {
    if (!swept[i]) continue;
    Island& island = islands_[i];
    double scale_v = 0.0, moved_v = 0.0;
    for (int32_t slot : island.elements) {
      scale_v = std::max({scale_v, std::fabs(began_at_[slot]), std::fabs(left_at_[slot])});
      moved_v = std::max(moved_v, std::fabs(left_at_[slot] - began_at_[slot]));
    }
    const double tolerance_v = CNetworkSolver::ConvergenceTolerance(scale_v);
    const double ratio = moved_v / island.moved_v;  // NaN after a rewiring
    island.is_settled = moved_v == 0.0 || (moved_v <= tolerance_v && ratio < 1.0 &&
                                           moved_v * ratio <= tolerance_v * (1.0 - ratio));
    island.moved_v = moved_v;
  }
}

bool NetworkFastSolver::ShapeChanged(const NetworkGraph& graph) const {
  if (&graph != graph_ || graph.count != node_count_) return true;
  size_t link = 0;
  for (int32_t i = 0; i < graph.count; ++i) {
    const NetworkNode& node = graph.nodes[i];
    if (node.element != node_elements_[i] || node.successor_count != node_successor_counts_[i] ||
        node.predecessor_count != node_predecessor_counts_[i])
      return true;
    for (int32_t k = 0; k < node.successor_count; ++k)
      if (node.successors[k] != elements_[link_slots_[link++]]) return true;
    for (int32_t k = 0; k < node.predecessor_count; ++k)
      if (node.predecessors[k] != elements_[link_slots_[link++]]) return true;
  }
  return false;
}

int32_t NetworkFastSolver::SlotOf(ElectricalElement* element) {
  const auto found = std::find(elements_.begin(), elements_.end(), element);
  if (found != elements_.end()) return static_cast<int32_t>(found - elements_.begin());
  elements_.push_back(element);
  return static_cast<int32_t>(elements_.size() - 1);
}

void NetworkFastSolver::TakeShape(const NetworkGraph& graph) {
  graph_ = &graph;
  node_count_ = std::clamp(graph.count, 0, NetworkGraph::kMaxNodes);
  elements_.clear();
  node_elements_.clear();
  node_successor_counts_.clear();
  node_predecessor_counts_.clear();
  node_slots_.clear();
  link_slots_.clear();
  for (int32_t i = 0; i < node_count_; ++i) {
    const NetworkNode& node = graph.nodes[i];
    node_elements_.push_back(node.element);
    node_successor_counts_.push_back(node.successor_count);
    node_predecessor_counts_.push_back(node.predecessor_count);
    node_slots_.push_back(SlotOf(node.element));
    for (int32_t k = 0; k < node.successor_count; ++k) link_slots_.push_back(SlotOf(node.successors[k]));
    for (int32_t k = 0; k < node.predecessor_count; ++k) link_slots_.push_back(SlotOf(node.predecessors[k]));
  }
  const size_t n = elements_.size();
  // NaN bits match no voltage, so every element starts out changed.
  inputs_.assign(n, Inputs{});
  began_at_.assign(n, 0.0);
  left_at_.assign(n, std::bit_cast<double>(~uint64_t{0}));
  swept_to_.assign(n, 0.0);
  voltages_.assign(n, 0.0);
  enabled_.assign(static_cast<size_t>(node_count_), 0);
  nodes_.assign(static_cast<size_t>(node_count_), Node{});
  changed_.assign(n, 0);
  // Room for the most links and islands there can be, so that rewiring the
  // islands when a switch moves allocates nothing.
  links_.clear();
  links_.reserve(link_slots_.size());
  parent_.assign(n, 0);
  island_of_root_.assign(n, -1);
  island_of_slot_.assign(n, 0);
  islands_.assign(n, Island{});
  for (Island& island : islands_) {
    island.nodes.reserve(static_cast<size_t>(node_count_));
    island.elements.reserve(n);
  }
  swept_.assign(n, 0);
  island_count_ = 0;
  has_islands_ = false;
}

// Only the links that may conduct, or that pull a disabled end to 0 V, are
// kept; they join their ends into one island. An open link does nothing in a
// sweep, so leaving it out changes no result.
void NetworkFastSolver::BuildIslands(const NetworkGraph& graph) {
  std::vector<int32_t>& parent = parent_;
  std::iota(parent.begin(), parent.end(), 0);
  links_.clear();
  size_t link = 0;
  for (int32_t i = 0; i < node_count_; ++i) {
    const NetworkNode& from = graph.nodes[i];
    Node& node = nodes_[i];
    node.self = node_slots_[i];
    node.first_link = static_cast<int32_t>(links_.size());
    const int32_t link_count = from.successor_count + from.predecessor_count;
    for (int32_t k = 0; k < link_count; ++k) {
      const bool is_successor = k < from.successor_count;
      const ElectricalElement& self = *from.element;
      const ElectricalElement& other =
          is_successor ? *from.successors[k] : *from.predecessors[k - from.successor_count];
      const LinkRule rule = is_successor ? RuleOfLink(graph, self, other) : RuleOfLink(graph, other, self);
      Link l{link_slots_[link++], LinkMode::kClosed, false, false};
      l.zeroes_self = is_successor ? rule.zeroes_up : rule.zeroes_down;
      l.zeroes_other = is_successor ? rule.zeroes_down : rule.zeroes_up;
      if (l.zeroes_self || l.zeroes_other) {
        l.mode = LinkMode::kZero;
      } else if (rule.conduction == LinkRule::kOpen) {
        continue;
      } else if (rule.conduction == LinkRule::kUpAtLeastDown) {
        l.mode = is_successor ? LinkMode::kSelfAtLeastOther : LinkMode::kOtherAtLeastSelf;
      } else if (rule.conduction == LinkRule::kDownAboveUp) {
        l.mode = is_successor ? LinkMode::kOtherAboveSelf : LinkMode::kSelfAboveOther;
      }
      links_.push_back(l);
      parent[FindRoot(parent, l.other)] = FindRoot(parent, node.self);
    }
    node.link_count = static_cast<int32_t>(links_.size()) - node.first_link;
    node.has_self_link = std::any_of(links_.begin() + node.first_link, links_.end(),
                                     [&](const Link& l) { return l.other == node.self; });
  }

  std::fill(island_of_root_.begin(), island_of_root_.end(), -1);
  island_count_ = 0;
  for (size_t slot = 0; slot < elements_.size(); ++slot) {
    int32_t& island = island_of_root_[FindRoot(parent, static_cast<int32_t>(slot))];
    if (island < 0) {
      island = static_cast<int32_t>(island_count_++);
      islands_[island].nodes.clear();
      islands_[island].elements.clear();
      islands_[island].is_settled = false;
      islands_[island].moved_v = std::numeric_limits<double>::quiet_NaN();
    }
    island_of_slot_[slot] = island;
    islands_[island].elements.push_back(static_cast<int32_t>(slot));
  }
  for (int32_t i = 0; i < node_count_; ++i) islands_[island_of_slot_[node_slots_[i]]].nodes.push_back(i);
  has_islands_ = true;
}

// The plain solve's sweeps over one island's nodes, in graph order. Islands
// share no link, so sweeping them one after the other gives what sweeping the
// whole graph gives. Each update is the plain solve's own expression, so the
// results agree to the bit.
void NetworkFastSolver::SweepIsland(const Island& island) {
  double* v = voltages_.data();
  const Link* links = links_.data();
  // The element's own voltage stays in a register through its links: every
  // update depends on the one before, and that chain is the cost of a sweep.
  const auto relax = [&](const Node& node, double step) {
    const double gain = std::min(node.working_gain * step, kMaxFraction);
    double x = v[node.self];
    for (const Link *link = links + node.first_link, *end = link + node.link_count; link != end; ++link) {
      const double o = v[link->other];
      bool conducts = false;
      switch (link->mode) {
        case LinkMode::kClosed: conducts = true; break;
        case LinkMode::kSelfAtLeastOther: conducts = x >= o; break;
        case LinkMode::kOtherAboveSelf: conducts = o > x; break;
        case LinkMode::kOtherAtLeastSelf: conducts = o >= x; break;
        case LinkMode::kSelfAboveOther: conducts = x > o; break;
        case LinkMode::kZero:
          if (link->zeroes_other) v[link->other] = 0.0;
          if (link->zeroes_self) x = 0.0;
          break;
      }
      if (conducts) x += (o - x) * gain;
    }
    if (node.pulls_to_source) x += (node.source_voltage - x) * std::min(node.working_weight * step, kMaxFraction);
    v[node.self] = x;
  };
  const auto relax_in_memory = [&](const Node& node, double step) {
    const double gain = std::min(node.working_gain * step, kMaxFraction);
    const int32_t s = node.self;
    for (const Link *link = links + node.first_link, *end = link + node.link_count; link != end; ++link) {
      const int32_t o = link->other;
      bool conducts = false;
      switch (link->mode) {
        case LinkMode::kClosed: conducts = true; break;
        case LinkMode::kSelfAtLeastOther: conducts = v[s] >= v[o]; break;
        case LinkMode::kOtherAboveSelf: conducts = v[o] > v[s]; break;
        case LinkMode::kOtherAtLeastSelf: conducts = v[o] >= v[s]; break;
        case LinkMode::kSelfAboveOther: conducts = v[s] > v[o]; break;
        case LinkMode::kZero:
          if (link->zeroes_other) v[o] = 0.0;
          if (link->zeroes_self) v[s] = 0.0;
          break;
      }
      if (conducts) v[s] += (v[o] - v[s]) * gain;
    }
    if (node.pulls_to_source) v[s] += (node.source_voltage - v[s]) * std::min(node.working_weight * step, kMaxFraction);
  };
  const auto visit = [&](int32_t n, double step) {
    const Node& node = nodes_[n];
    if (node.has_self_link) relax_in_memory(node, step);
    else relax(node, step);
  };
  for (const double step : CNetworkSolver::kSteps.sweep) {
    for (int32_t n : island.nodes) visit(n, step);
    for (auto n = island.nodes.rbegin(); n != island.nodes.rend(); ++n) visit(*n, step);
  }
}
