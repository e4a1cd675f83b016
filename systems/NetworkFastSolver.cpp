#include "systems/NetworkFastSolver.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <numeric>

#include "systems/CNetworkSolver.h"
#include "systems/NetworkConduction.h"
#include "systems/NetworkGraph.h"

namespace {

constexpr uint16_t kDead = 1;
// As in the plain solve: no single update moves an element more than half way.
constexpr double kMaxFraction = 0.5;
// An island's linear map is worked out once it has been swept this many solves
// in a row with the same gains, weights and failures: the AC phases, whose bus
// weights follow their TRU's draw on every full pass, are cheaper swept.
constexpr int32_t kSteadySolvesForMap = 8;
// Working a map out costs about as much as sweeping once for each of its
// columns. When the inputs leave a map's range, the island is swept again for
// as many solves before the next map: a map that served fewer than
// kShortMapSolves solves was taken where the one-way relays decide close calls
// (the DC side on the ground, its buses near the batteries' voltage), and the
// next one would fare no better soon, so the wait doubles, up to
// kMaxSolvesForMap; a map that served longer brings it back to the shortest.
constexpr int32_t kShortMapSolves = 4;
constexpr int32_t kMaxSolvesForMap = 1024;
// What rounding can make of a voltage over a solve, relative to the largest
// voltage involved: a few thousand operations of one part in 2^53 each, with a
// wide margin. Far below the convergence tolerance.
constexpr double kRoundingSlack = 1e-10;
// A one-way relay decision of the sweeps is checked on every use of the map
// when the inputs could not drift this far before it might go the other way;
// the others are held by the drift alone.
constexpr double kWatchedDriftV = 0.05;
// How an island was solved this solve.
constexpr uint8_t kSettled = 0;  // not at all
constexpr uint8_t kSwept = 1;
constexpr uint8_t kMapped = 2;
constexpr uint8_t kFactored = 3;  // by the sums its closed links come down to
// A node of an island swept by its coefficients has at most this many links
// (every node of the AC phases as wired); its update reads that many others,
// padded with its own voltage at no share.
constexpr int32_t kClosedLinks = 2;
constexpr size_t kClosedRecord = 1 + kClosedLinks;
constexpr size_t kClosedShares = 2 + kClosedLinks;
// The map is applied this many rows at a time, kept in registers.
constexpr size_t kMapBlock = 8;

// The rows of each column of an island's map: its elements' voltages, room
// for twice as many watched gaps, rounded up to whole blocks.
size_t MapHeight(size_t elements) { return (3 * elements + kMapBlock - 1) / kMapBlock * kMapBlock; }

// The rows a map is built in are laid out two columns at a time (an even
// stride, the padding column at 0, which every row operation keeps at 0), so
// that each operation below works a pair of columns in one vector
// instruction. Each is the sweep's own expression, column by column.
size_t RowStride(size_t width) { return (width + 1) / 2 * 2; }

// row += (toward - row) * share
void PullRow(double* row, const double* toward, double share, size_t stride) {
  for (size_t j = 0; j < stride; j += 2) {
    const double a = row[j], b = row[j + 1];
    const double c = toward[j], d = toward[j + 1];
    row[j] = a + (c - a) * share;
    row[j + 1] = b + (d - b) * share;
  }
}

// row -= row * share
void ShrinkRow(double* row, double share, size_t stride) {
  for (size_t j = 0; j < stride; j += 2) {
    const double a = row[j], b = row[j + 1];
    row[j] = a - a * share;
    row[j + 1] = b - b * share;
  }
}

// gap = sign * (a - b)
void GapRow(double* gap, const double* a, const double* b, double sign, size_t stride) {
  for (size_t j = 0; j < stride; j += 2) {
    const double c = a[j] - b[j], d = a[j + 1] - b[j + 1];
    gap[j] = sign * c;
    gap[j + 1] = sign * d;
  }
}

// Inputs are compared on their exact bits, so that any change is solved.
bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// Where the run of inputs from Kind to LinkGain stands in an element, and how
// long it is.
constexpr size_t kInputsOffset = offsetof(ElectricalElement, Kind);
constexpr size_t kInputsBytes = offsetof(ElectricalElement, LinkGain) + sizeof(double) - kInputsOffset;
static_assert(offsetof(ElectricalElement, State) - kInputsOffset == 4 &&
              offsetof(ElectricalElement, SourceVoltage) - kInputsOffset == 8 &&
              offsetof(ElectricalElement, SourceWeight) - kInputsOffset == 16 && kInputsBytes == 32);

int32_t FindRoot(std::vector<int32_t>& parent, int32_t i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

}  // namespace

void NetworkFastSolver::Solve(NetworkGraph& graph) {
  if (ShapeChanged(graph)) TakeShape(graph);

  // Which inputs changed since the last solve: a switch state, node index or
  // enable changes the islands themselves; any other input unsettles its own.
  bool is_rewired = !has_islands_;
  // Each node's working copies, as the plain solve takes them (its element
  // held to its range first).
  for (int32_t i = 0; i < node_count_; ++i) {
    NetworkNode& node = graph.nodes[i];
    CNetworkSolver::TakeWorkingCopy(node);
    is_rewired |= node.enabled != enabled_[i];
    enabled_[i] = node.enabled;
  }
  // The loop works on plain pointers: its byte stores could otherwise alias
  // the vectors' own pointers, which would be read again on every element.
  uint8_t* const changed = changed_.data();
  uint8_t* const reweighted = reweighted_.data();
  Inputs* const inputs = inputs_.data();
  double* const sources = source_voltages_.data();
  const double* const left_at = left_at_.data();
  ElectricalElement* const* const elements = elements_.data();
  const size_t element_count = elements_.size();
  static_assert(offsetof(Inputs, state) == 4 && offsetof(Inputs, source_voltage) == 8 &&
                offsetof(Inputs, source_weight) == 16 && offsetof(Inputs, link_gain) + sizeof(double) == kInputsBytes);
  for (size_t slot = 0; slot < element_count; ++slot) {
    const ElectricalElement& e = *elements[slot];
    Inputs& was = inputs[slot];
    sources[slot] = e.SourceVoltage;
    // Nearly always nothing has changed, which one comparison of the bytes
    // from Kind to LinkGain (laid out in Inputs as in the element) and two
    // more show; only then is each input looked at.
    const bool is_same = (std::memcmp(&was, reinterpret_cast<const char*>(&e) + kInputsOffset, kInputsBytes) == 0) &
                         (e.NodeIndex == was.node_index) & (e.extFailure == was.ext_failure);
    if (is_same) {
      reweighted[slot] = 0;
      changed[slot] = !SameBits(e.Voltage, left_at[slot]);
      continue;
    }
    // Field by field, straight from the element: a copy gathered on the stack
    // first and compared as a whole stalls on reading back its parts.
    // A dead element's links are open, so its dead bit moving rewires too.
    is_rewired |= (e.Kind != was.kind) | (e.State != was.state) | (e.NodeIndex != was.node_index) |
                  (((e.extFailure ^ was.ext_failure) & kDead) != 0);
    reweighted[slot] = (e.extFailure != was.ext_failure) | !SameBits(e.SourceWeight, was.source_weight) |
                       !SameBits(e.LinkGain, was.link_gain);
    changed[slot] = 1;
    was.kind = e.Kind;
    was.state = e.State;
    was.node_index = e.NodeIndex;
    was.ext_failure = e.extFailure;
    was.source_voltage = e.SourceVoltage;
    was.source_weight = e.SourceWeight;
    was.link_gain = e.LinkGain;
  }
  if (is_rewired) BuildIslands(graph);

  // What the sweeps read of each node; taken apart from the working copies,
  // whose stores a read of both together just after them would wait on.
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
    bool is_reweighted = false;
    for (int32_t slot : island.elements) {
      island.is_settled = island.is_settled && !changed[slot];
      is_reweighted = is_reweighted || reweighted[slot];
    }
    if (is_reweighted) {
      island.has_map = false;
      island.steady_solves = 0;
    }
    if (island.is_settled) {
      // What the sweeps would give again; the loads are taken from it.
      for (int32_t slot : island.elements) elements_[slot]->Voltage = swept_to_[slot];
      swept[i] = kSettled;
      ++settled_islands_;
      continue;
    }
    for (int32_t slot : island.elements) voltages_[slot] = began_at_[slot] = elements_[slot]->Voltage;
    const Island* twin = nullptr;
    for (size_t t = island.twin; t < i && !twin; ++t)
      if (islands_[t].twin == island.twin && swept[t] && SameInputs(island, islands_[t])) twin = &islands_[t];
    swept[i] = kSwept;
    bool is_deferred = false;
    if (twin) {
      const size_t t = static_cast<size_t>(twin - islands_.data());
      if (t == pending_sweep_) FlushPendingSweep();
      // The same sweeps from the same inputs give the same voltages.
      for (size_t k = 0; k < island.elements.size(); ++k) voltages_[island.elements[k]] = voltages_[twin->elements[k]];
      swept[i] = swept[t];
      ++twinned_islands_;
    } else if (island.has_map && ApplyMap(island)) {
      swept[i] = kMapped;
      ++island.map_solves;
      ++mapped_islands_;
    } else if (island.has_map) {
      island.has_map = false;
      island.steady_solves = 0;
      island.solves_for_map = island.map_solves < kShortMapSolves
                                  ? std::min(2 * island.solves_for_map, kMaxSolvesForMap)
                                  : kSteadySolvesForMap;
      is_deferred = Sweep(i);
    } else if (island.may_map && island.steady_solves >= island.solves_for_map) {
      BuildMap(island);
    } else {
      is_deferred = Sweep(i);
    }
    if (!is_deferred) FinishSweep(island);
  }
  FlushPendingSweep();

  CNetworkSolver::FinishElements(graph, ambient_temperature_degc);
  for (size_t slot = 0; slot < elements_.size(); ++slot) left_at_[slot] = elements_[slot]->Voltage;

  // An island has settled when its solve moved no voltage by more than the
  // relaxation's own convergence tolerance, and the solves it skips would not
  // move them further than that either: each solve shrinks the moves by about
  // the ratio r of this move to the one before, so together they add up to
  // moved * r / (1 - r).
  for (size_t i = 0; i < island_count_; ++i) {
    if (swept[i] == kSettled) continue;
    Island& island = islands_[i];
    double scale_v = 0.0, moved_v = 0.0;
    for (int32_t slot : island.elements) {
      scale_v = std::max({scale_v, std::fabs(began_at_[slot]), std::fabs(left_at_[slot])});
      moved_v = std::max(moved_v, std::fabs(left_at_[slot] - began_at_[slot]));
    }
    const double tolerance_v = CNetworkSolver::ConvergenceTolerance(scale_v);
    // A map gives the sweeps' results to rounding, so a move no larger than
    // rounding is none.
    if (swept[i] == kMapped && moved_v <= kRoundingSlack * std::max(scale_v, 1.0)) moved_v = 0.0;
    // Nor is one at the rounding of the factored sums, relative to the
    // island's own voltages: an unfed island still decays to 0 V as swept.
    if (swept[i] == kFactored && moved_v <= kRoundingSlack * scale_v) moved_v = 0.0;
    const double ratio = moved_v / island.moved_v;  // NaN after a rewiring
    island.is_settled = moved_v == 0.0 || (moved_v <= tolerance_v && ratio < 1.0 &&
                                           moved_v * ratio <= tolerance_v * (1.0 - ratio));
    island.moved_v = moved_v;
  }
}

// The links are compared in one run, each where it stands in the graph, once
// every node is known to have the element and link counts it had.
bool NetworkFastSolver::ShapeChanged(const NetworkGraph& graph) const {
  if (&graph != graph_ || graph.count != node_count_) return true;
  for (int32_t i = 0; i < node_count_; ++i) {
    const NetworkNode& node = graph.nodes[i];
    if (node.element != node_elements_[i] || node.successor_count != node_successor_counts_[i] ||
        node.predecessor_count != node_predecessor_counts_[i])
      return true;
  }
  for (size_t k = 0; k < link_sites_.size(); ++k)
    if (*link_sites_[k] != link_elements_[k]) return true;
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
  link_sites_.clear();
  link_elements_.clear();
  for (int32_t i = 0; i < node_count_; ++i) {
    const NetworkNode& node = graph.nodes[i];
    node_elements_.push_back(node.element);
    node_successor_counts_.push_back(node.successor_count);
    node_predecessor_counts_.push_back(node.predecessor_count);
    node_slots_.push_back(SlotOf(node.element));
    for (int32_t k = 0; k < node.successor_count; ++k) link_slots_.push_back(SlotOf(node.successors[k]));
    for (int32_t k = 0; k < node.predecessor_count; ++k) link_slots_.push_back(SlotOf(node.predecessors[k]));
    for (int32_t k = 0; k < node.successor_count; ++k) link_sites_.push_back(&node.successors[k]);
    for (int32_t k = 0; k < node.predecessor_count; ++k) link_sites_.push_back(&node.predecessors[k]);
  }
  for (ElectricalElement* const* site : link_sites_) link_elements_.push_back(*site);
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
  reweighted_.assign(n, 0);
  local_of_slot_.assign(n, 0);
  // Islands share no element, so all their maps together (at most 2 k columns
  // of MapHeight(k) for an island of k elements) fit in 2 n x MapHeight(n).
  map_pool_.Assign(2 * n * MapHeight(n));
  map_rows_.Assign(2 * n * n + MapHeight(n));
  map_began_at_.assign(n, 0.0);
  map_source_v_.assign(n, 0.0);
  map_in_.assign(2 * n, 0.0);
  map_used_.assign(2 * n, 0);
  map_source_column_.assign(n, -1);
  // Room for the decisions of the closest calls of one map.
  map_decisions_.assign(8 * n, Decision{});
  map_watch_drift_.assign(2 * n, 0.0);
  map_decision_rows_.Assign(8 * n * 2 * n);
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
    island.sourced.reserve(n);
  }
  // Every node's update in both directions, and its shares at every step.
  closed_program_.assign(2 * static_cast<size_t>(node_count_) * kClosedRecord, 0);
  coefficients_.assign(CNetworkSolver::kSweeps * 2 * static_cast<size_t>(node_count_) * kClosedShares, 0.0);
  source_voltages_.assign(n, 0.0);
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
      islands_[island].may_map = true;
      islands_[island].has_map = false;
      islands_[island].steady_solves = 0;
      islands_[island].solves_for_map = kSteadySolvesForMap;
    }
    island_of_slot_[slot] = island;
    local_of_slot_[slot] = static_cast<int32_t>(islands_[island].elements.size());
    islands_[island].elements.push_back(static_cast<int32_t>(slot));
  }
  for (size_t i = 0; i < island_count_; ++i) islands_[i].is_all_closed = true;
  for (int32_t i = 0; i < node_count_; ++i) {
    Island& island = islands_[island_of_slot_[node_slots_[i]]];
    island.nodes.push_back(i);
    const Node& node = nodes_[i];
    for (int32_t l = node.first_link; l < node.first_link + node.link_count; ++l)
      if (links_[l].mode != LinkMode::kClosed || links_[l].other == node.self) island.is_all_closed = false;
    if (node.link_count > kClosedLinks) island.is_all_closed = false;
    // The map follows the sweeps that keep the element's voltage in a register.
    if (nodes_[i].has_self_link) island.may_map = false;
  }
  for (size_t i = 0; i < island_count_; ++i) {
    islands_[i].twin = i;
    for (size_t t = 0; t < i && islands_[i].twin == i; ++t)
      if (IsTwin(islands_[i], islands_[t])) islands_[i].twin = t;
  }
  // The closed islands' updates in sweep order, forward then backward.
  size_t program_at = 0, coefficient_at = 0;
  for (size_t i = 0; i < island_count_; ++i) {
    Island& island = islands_[i];
    island.has_coefficients = false;
    if (!island.is_all_closed) continue;
    const size_t n = island.nodes.size();
    island.program_offset = program_at;
    for (size_t k = 0; k < 2 * n; ++k) {
      const Node& node = nodes_[island.nodes[k < n ? k : 2 * n - 1 - k]];
      closed_program_[program_at++] = node.self;
      for (int32_t l = 0; l < kClosedLinks; ++l)
        closed_program_[program_at++] = l < node.link_count ? links_[node.first_link + l].other : node.self;
    }
    island.coefficient_offset = coefficient_at;
    coefficient_at += CNetworkSolver::kSweeps * 2 * n * kClosedShares;
  }
  size_t map_offset = 0, watch_offset = 0;
  for (size_t i = 0; i < island_count_; ++i) {
    islands_[i].watch_offset = watch_offset;
    watch_offset += 2 * islands_[i].elements.size();
    islands_[i].map_offset = map_offset;
    map_offset += 2 * islands_[i].elements.size() * MapHeight(islands_[i].elements.size());
  }
  has_islands_ = true;
}

// Two islands are twins when their nodes, in graph order, relax the elements
// at the same places of their islands through the same links: the AC phases
// are wired alike and are mostly fed alike.
bool NetworkFastSolver::IsTwin(const Island& a, const Island& b) const {
  if (a.nodes.size() != b.nodes.size() || a.elements.size() != b.elements.size()) return false;
  for (size_t k = 0; k < a.nodes.size(); ++k) {
    const Node& x = nodes_[a.nodes[k]];
    const Node& y = nodes_[b.nodes[k]];
    if (x.link_count != y.link_count || x.has_self_link != y.has_self_link ||
        local_of_slot_[x.self] != local_of_slot_[y.self])
      return false;
    for (int32_t l = 0; l < x.link_count; ++l) {
      const Link& p = links_[x.first_link + l];
      const Link& q = links_[y.first_link + l];
      if (p.mode != q.mode || p.zeroes_self != q.zeroes_self || p.zeroes_other != q.zeroes_other ||
          local_of_slot_[p.other] != local_of_slot_[q.other])
        return false;
    }
  }
  return true;
}

// Everything the sweeps of an island read, to the bit, is as those of its twin
// this solve.
bool NetworkFastSolver::SameInputs(const Island& island, const Island& twin) const {
  for (size_t k = 0; k < island.elements.size(); ++k)
    if (!SameBits(voltages_[island.elements[k]], began_at_[twin.elements[k]])) return false;
  for (size_t k = 0; k < island.nodes.size(); ++k) {
    const Node& x = nodes_[island.nodes[k]];
    const Node& y = nodes_[twin.nodes[k]];
    if (!SameBits(x.working_gain, y.working_gain) || !SameBits(x.working_weight, y.working_weight) ||
        !SameBits(x.source_voltage, y.source_voltage) || x.pulls_to_source != y.pulls_to_source)
      return false;
  }
  return true;
}

// The plain solve's sweeps over one island's nodes, in graph order. Islands
// share no link, so sweeping them one after the other gives what sweeping the
// whole graph gives. Each update is the plain solve's own expression, so the
// results agree to the bit.
//
// With kTrack, every voltage is also followed as a row of coefficients over
// the map's inputs (map_rows_, one per element of the island), and each update
// applies to the row what it does to the voltage. Every one-way relay decision
// is noted: how far the inputs may drift before its gap could change sign,
// and its gap's row.
template <bool kTrack>
void NetworkFastSolver::SweepIsland(Island& island) {
  double* v = voltages_.data();
  const Link* links = links_.data();
  const size_t n = island.elements.size();
  const size_t width = island.map_width;
  const size_t stride = RowStride(width);
  double* rows = map_rows_.data();
  const auto row_of = [&](int32_t slot) { return rows + static_cast<size_t>(local_of_slot_[slot]) * stride; };
  double rounding_v = 0.0;
  size_t decisions = 0;
  if constexpr (kTrack) {
    double scale_v = 1.0;
    for (int32_t slot : island.elements)
      scale_v = std::max({scale_v, std::fabs(v[slot]), std::fabs(elements_[slot]->SourceVoltage)});
    island.map_scale_v = scale_v;
    // For inputs up to twice these, on both the sweep and the one it stands for.
    island.map_rounding_v = rounding_v = 2.0 * kRoundingSlack * 2.0 * scale_v;
    island.map_drift_v = std::numeric_limits<double>::infinity();
  }
  // The element's own voltage stays in a register through its links: every
  // update depends on the one before, and that chain is the cost of a sweep.
  const auto relax = [&](const Node& node, double step) {
    const double gain = std::min(node.working_gain * step, kMaxFraction);
    double x = v[node.self];
    [[maybe_unused]] double* const self_row = kTrack ? row_of(node.self) : nullptr;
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
          if (link->zeroes_other) {
            v[link->other] = 0.0;
            if constexpr (kTrack) std::fill_n(row_of(link->other), stride, 0.0);
          }
          if (link->zeroes_self) {
            x = 0.0;
            if constexpr (kTrack) std::fill_n(self_row, stride, 0.0);
          }
          break;
      }
      if constexpr (kTrack) {
        const double* other_row = row_of(link->other);
        if (link->mode != LinkMode::kClosed && link->mode != LinkMode::kZero) {
          // The gap moves by at most the sum of its coefficients' sizes times
          // the most any input moved.
          const double sign = x > o ? 1.0 : -1.0;
          double spread = 0.0;
          for (size_t j = 0; j < width; ++j) spread += std::fabs(self_row[j] - other_row[j]);
          const double usable_v = std::fabs(x - o) - rounding_v;
          if (usable_v <= 0.0 || spread == 0.0) {
            // Too close to call, or a gap no input moves (rounding alone made it).
            island.map_drift_v = 0.0;
          } else if (usable_v < kWatchedDriftV * spread && decisions < map_decisions_.size()) {
            Decision& d = map_decisions_[decisions];
            d.drift_v = usable_v / spread;
            GapRow(map_decision_rows_.data() + decisions * stride, self_row, other_row, sign, stride);
            ++decisions;
          } else {
            island.map_drift_v = std::min(island.map_drift_v, usable_v / spread);
          }
        }
        if (conducts) PullRow(self_row, other_row, gain, stride);
      }
      if (conducts) x += (o - x) * gain;
    }
    if (node.pulls_to_source) {
      const double weight = std::min(node.working_weight * step, kMaxFraction);
      x += (node.source_voltage - x) * weight;
      if constexpr (kTrack) {
        ShrinkRow(self_row, weight, stride);
        const int32_t column = map_source_column_[node.self];
        if (column >= 0) self_row[column] += weight;
      }
    }
    v[node.self] = x;
  };
  // A link back to its own element needs every update in memory.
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
  const auto visit = [&](int32_t i, double step) {
    const Node& node = nodes_[i];
    if (!kTrack && node.has_self_link) relax_in_memory(node, step);
    else relax(node, step);
  };
  for (const double step : CNetworkSolver::kSteps.sweep) {
    for (int32_t i : island.nodes) visit(i, step);
    for (auto i = island.nodes.rbegin(); i != island.nodes.rend(); ++i) visit(*i, step);
  }

  if constexpr (kTrack) {
    // The decisions that would turn soonest are watched, as many as the map
    // has room for; the rest are held by the drift.
    island.watched = std::min(decisions, 2 * n);
    Decision* first = map_decisions_.data();
    for (size_t k = 0; k < decisions; ++k) first[k].index = k;
    const auto sooner = [](const Decision& a, const Decision& b) { return a.drift_v < b.drift_v; };
    if (decisions > island.watched) {
      std::nth_element(first, first + island.watched, first + decisions, sooner);
      island.map_drift_v = std::min(island.map_drift_v, first[island.watched].drift_v);
    }
    std::sort(first, first + island.watched, sooner);
    const size_t height = MapHeight(n);
    double* columns = map_pool_.data() + island.map_offset;
    for (size_t k = 0; k < island.watched; ++k) {
      map_watch_drift_[island.watch_offset + k] = first[k].drift_v;
      const double* gap = map_decision_rows_.data() + first[k].index * stride;
      for (size_t j = 0; j < width; ++j) columns[j * height + n + k] = gap[j];
    }
  }
}

// An island whose links all conduct waits for the next one, so that the two
// are swept together: each sweep is one long chain of dependent updates, and
// two independent chains side by side take hardly longer than one.
bool NetworkFastSolver::Sweep(size_t i) {
  Island& island = islands_[i];
  if (!island.is_all_closed) {
    SweepIsland<false>(island);
    return false;
  }
  swept_[i] = kFactored;
  ++factored_islands_;
  if (pending_sweep_ >= island_count_) {
    pending_sweep_ = i;
    return true;
  }
  SweepClosedIslands(islands_[pending_sweep_], &island);
  FinishSweep(islands_[pending_sweep_]);
  pending_sweep_ = kNoIsland;
  return false;
}

void NetworkFastSolver::FlushPendingSweep() {
  if (pending_sweep_ >= island_count_) return;
  SweepClosedIslands(islands_[pending_sweep_], nullptr);
  FinishSweep(islands_[pending_sweep_]);
  pending_sweep_ = kNoIsland;
}

void NetworkFastSolver::FinishSweep(Island& island) {
  island.steady_solves = std::min(island.steady_solves + 1, kMaxSolvesForMap);
  for (int32_t slot : island.elements) elements_[slot]->Voltage = swept_to_[slot] = voltages_[slot];
  ++swept_islands_;
}

// For fixed gains and weights, a node whose links all conduct takes, at each
// step, a fixed share of its own voltage, of its source voltage and of each
// linked voltage: the plain solve's updates one after the other, multiplied
// out. Only the nodes whose gain or weight moved since are worked out again:
// of an AC phase, mostly its bus alone.
void NetworkFastSolver::TakeCoefficients(Island& island) {
  const size_t n = island.nodes.size();
  for (size_t k = 0; k < n; ++k) {
    Node& node = nodes_[island.nodes[k]];
    const double weight_in = node.pulls_to_source ? node.working_weight : 0.0;
    if (island.has_coefficients && SameBits(node.shares_gain, node.working_gain) &&
        SameBits(node.shares_weight, weight_in))
      continue;
    node.shares_gain = node.working_gain;
    node.shares_weight = weight_in;
    double* forward = coefficients_.data() + island.coefficient_offset + k * kClosedShares;
    double* backward = coefficients_.data() + island.coefficient_offset + (2 * n - 1 - k) * kClosedShares;
    for (const double step : CNetworkSolver::kSteps.sweep) {
      const double gain = std::min(node.working_gain * step, kMaxFraction);
      const double weight = std::min(weight_in * step, kMaxFraction);
      double shares[kClosedShares] = {0.0, weight};
      double kept = 1.0 - weight;
      for (int32_t l = node.link_count; l-- > 0;) {
        shares[2 + l] = gain * kept;
        kept *= 1.0 - gain;
      }
      shares[0] = kept;
      std::copy_n(shares, kClosedShares, forward);
      std::copy_n(shares, kClosedShares, backward);
      forward += 2 * n * kClosedShares;
      backward += 2 * n * kClosedShares;
    }
  }
  island.has_coefficients = true;
}

// The sweeps of islands whose links all conduct, by their coefficients. Each
// update is a sum of products whose factors are known before the voltages it
// reads, so a chain of updates waits on one multiply and add per node where
// the plain solve's waits on three operations per link. The two islands
// share no element, so interleaving their updates changes nothing.
void NetworkFastSolver::SweepClosedIslands(Island& a, Island* b) {
  TakeCoefficients(a);
  if (b) TakeCoefficients(*b);
  double* const v = voltages_.data();
  const double* const sources = source_voltages_.data();
  const auto update = [&](const int32_t* p, const double* q) {
    static_assert(kClosedLinks == 2);
    v[p[0]] = v[p[0]] * q[0] + sources[p[0]] * q[1] + v[p[1]] * q[2] + v[p[2]] * q[3];
  };
  const size_t a_count = a.nodes.size(), b_count = b ? b->nodes.size() : 0;
  const size_t count = std::max(a_count, b_count);
  const int32_t* const program = closed_program_.data();
  const double* qa = coefficients_.data() + a.coefficient_offset;
  const double* qb = b ? coefficients_.data() + b->coefficient_offset : nullptr;
  for (int s = 0; s < 2 * CNetworkSolver::kSweeps; ++s) {
    // Forward, then backward.
    const size_t half = s % 2;
    const int32_t* pa = program + a.program_offset + half * a_count * kClosedRecord;
    const int32_t* pb = b ? program + b->program_offset + half * b_count * kClosedRecord : nullptr;
    for (size_t k = 0; k < count; ++k) {
      if (k < a_count) {
        update(pa, qa);
        pa += kClosedRecord;
        qa += kClosedShares;
      }
      if (k < b_count) {
        update(pb, qb);
        pb += kClosedRecord;
        qb += kClosedShares;
      }
    }
  }
}

// Sweeps the island and keeps the linear map of the sweeps, column by column
// (for each input, its coefficient in each element's voltage and in each
// watched gap), with the inputs it was taken at. The inputs are the voltages
// the solve begins from and the source voltages of the elements whose source
// pulls at all.
void NetworkFastSolver::BuildMap(Island& island) {
  const size_t n = island.elements.size();
  for (int32_t slot : island.elements) map_source_column_[slot] = -1;
  island.sourced.clear();
  for (int32_t i : island.nodes) {
    const Node& node = nodes_[i];
    if (node.pulls_to_source && node.working_weight > 0.0 && map_source_column_[node.self] < 0) {
      map_source_column_[node.self] = static_cast<int32_t>(n + island.sourced.size());
      island.sourced.push_back(node.self);
    }
  }
  const size_t width = island.map_width = n + island.sourced.size();
  const size_t stride = RowStride(width);
  const size_t height = MapHeight(n);
  std::fill_n(map_rows_.begin(), n * stride, 0.0);
  for (size_t k = 0; k < n; ++k) map_rows_[k * stride + k] = 1.0;
  SweepIsland<true>(island);
  double* columns = map_pool_.data() + island.map_offset;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < width; ++j) columns[j * height + i] = map_rows_[i * stride + j];
  for (int32_t slot : island.elements) {
    map_began_at_[slot] = began_at_[slot];
    map_source_v_[slot] = elements_[slot]->SourceVoltage;
  }
  island.has_map = true;
  island.map_solves = 0;
  ++maps_built_;
}

// With the links' decisions fixed, each voltage the sweeps compare is a
// linear combination of the inputs, so the gap between the two voltages a
// one-way relay compares moves by at most the sum of the sizes of its
// coefficients times the most any input moved. While every decision of the
// sweep the map was taken from keeps its side by that bound, or, for the
// watched ones the inputs have drifted far enough to turn, by its gap worked
// out from the map, every relay decides as it did then, one decision after
// the other, and the map is what the sweeps do.
// Returns false, leaving the voltages alone, when that cannot be shown.
bool NetworkFastSolver::ApplyMap(const Island& island) {
  const size_t n = island.elements.size();
  const size_t width = island.map_width;
  double* in = map_in_.data();
  double drift_v = 0.0, scale_v = 0.0;
  for (size_t k = 0; k < n; ++k) {
    const int32_t slot = island.elements[k];
    in[k] = voltages_[slot];
    drift_v = std::max(drift_v, std::fabs(in[k] - map_began_at_[slot]));
    scale_v = std::max(scale_v, std::fabs(in[k]));
  }
  for (size_t k = 0; k < island.sourced.size(); ++k) {
    const int32_t slot = island.sourced[k];
    in[n + k] = elements_[slot]->SourceVoltage;
    drift_v = std::max(drift_v, std::fabs(in[n + k] - map_source_v_[slot]));
    scale_v = std::max(scale_v, std::fabs(in[n + k]));
  }
  if (!(drift_v < island.map_drift_v && scale_v <= 2.0 * island.map_scale_v)) return false;
  // A watched decision the inputs have not drifted far enough to turn needs
  // no check; the others are the first ones.
  const double* watch_drift = map_watch_drift_.data() + island.watch_offset;
  size_t checked = 0;
  while (checked < island.watched && !(drift_v < watch_drift[checked])) ++checked;
  const size_t height = n + checked;

  // Only the inputs that are not 0 V take part (most buses have no source).
  size_t* used = map_used_.data();
  size_t used_count = 0;
  for (size_t j = 0; j < width; ++j)
    if (in[j] != 0.0) used[used_count++] = j;
  double* out = map_rows_.data();
  const size_t stride = MapHeight(n);
  const double* columns = map_pool_.data() + island.map_offset;
  for (size_t first = 0; first < height; first += kMapBlock) {
    double sum[kMapBlock] = {};
    for (size_t u = 0; u < used_count; ++u) {
      const double* column = columns + used[u] * stride + first;
      const double input = in[used[u]];
#pragma GCC unroll 8
      for (size_t i = 0; i < kMapBlock; ++i) sum[i] += column[i] * input;
    }
    std::copy_n(sum, kMapBlock, out + first);
  }
  for (size_t i = n; i < height; ++i)
    if (!(out[i] > island.map_rounding_v)) return false;
  for (size_t k = 0; k < n; ++k) voltages_[island.elements[k]] = out[k];
  return true;
}
