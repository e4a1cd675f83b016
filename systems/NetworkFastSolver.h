#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/ZeroedArray.h"

struct ElectricalElement;
struct NetworkGraph;

// The electrical network solve of CNetworkSolver, with the same results within
// the relaxation's own convergence tolerance, at a fraction of its cost:
// - which links conduct is worked out once for the switch states, node
//   enables and wiring of the moment, where the plain solve asks again on
//   every link of every sweep;
// - the links that may conduct split the network into islands that cannot
//   affect each other (the three AC phases, a DC side on batteries and a dead
//   one), and an island that has settled is not swept again: when its last
//   solve moved no voltage by more than CNetworkSolver::ConvergenceTolerance,
//   and the solves after it, converging at the same rate, would not add up to
//   more than that either. Until an input of the island changes, only the
//   loads and temperatures are stepped, from the voltages that solve swept
//   to. (An island swept as the plain solve sweeps and converging exactly
//   gives its results bit for bit.)
// - an island whose gains, weights and failures stay the same from solve to
//   solve (the DC side while only its sources move) is not swept at all: for
//   fixed link decisions the 21 double sweeps are one linear map from the
//   voltages the solve begins from and the source voltages to the voltages it
//   ends at. The map is worked out once, alongside a sweep, and then applied
//   while the inputs stay close enough to those of that sweep that no one-way
//   relay can decide otherwise (see ApplyMap); it gives the sweeps' results
//   to rounding, far inside the convergence tolerance. When the inputs leave
//   that range the island is swept again, and a new map is worked out only
//   after some solves, more of them while maps keep lasting only a few;
// - an island wired like an earlier one (the three AC phases) and solved from
//   the very same inputs takes that island's voltages, which are what its
//   own sweeps would give to the bit;
// - an island whose links all conduct (an AC phase's side, a lone bus) has
//   nothing to decide in its sweeps, and each of its updates comes down to a
//   sum of the voltages it reads, with shares worked out once for its gains
//   and weights: it is swept by those sums, to rounding, two such islands
//   side by side.
// The inputs compared are everything the sweeps read, whoever wrote it (the
// electrical system itself, another system, a situation load): each element's
// Kind, State, NodeIndex, SourceVoltage, SourceWeight, LinkGain, extFailure
// and Voltage, the node enables and the shape of the graph.
class NetworkFastSolver {
 public:
  // Set by the caller before every solve.
  double ambient_temperature_degc = 0.0;

  void Solve(NetworkGraph& graph);

  // Islands swept and islands found settled, summed over all solves.
  uint64_t swept_islands() const { return swept_islands_; }
  uint64_t settled_islands() const { return settled_islands_; }
  // Of the islands swept, those solved by their linear map, and the maps
  // worked out, summed over all solves.
  uint64_t mapped_islands() const { return mapped_islands_; }
  uint64_t maps_built() const { return maps_built_; }
  // Of the islands swept, those that took their twin's voltages.
  uint64_t twinned_islands() const { return twinned_islands_; }
  // Of the islands swept, those whose links all conduct, swept by their
  // coefficients.
  uint64_t factored_islands() const { return factored_islands_; }

 private:
  // What a link does in a sweep, seen from the node being relaxed ("self").
  enum class LinkMode : uint8_t {
    kClosed,
    kSelfAtLeastOther,  // one-way relays, by which end is upstream
    kOtherAboveSelf,
    kOtherAtLeastSelf,
    kSelfAboveOther,
    kZero,  // a disabled end: never conducts, pulls that end to 0 V
  };
  struct Link {
    int32_t other;  // element slot
    LinkMode mode;
    bool zeroes_self;
    bool zeroes_other;
  };
  struct Node {
    int32_t self;  // element slot
    int32_t first_link;
    int32_t link_count;
    // From the working copies and the element, per solve.
    double working_gain;
    double working_weight;
    double source_voltage;
    bool pulls_to_source;
    // A link back to its own element (no wiring has one) takes the slow path,
    // which keeps no voltage in a register.
    bool has_self_link;
    // The working gain and weight (0 when its source does not pull) its
    // shares in a closed island's sweeps were worked out from.
    double shares_gain;
    double shares_weight;
  };
  // What one element gives the sweeps and no sweep changes.
  // The first five in the element's own order and layout, so that they are
  // compared with it as one run of bytes.
  struct Inputs {
    uint32_t kind;
    int32_t state;
    double source_voltage;
    double source_weight;
    double link_gain;
    int32_t node_index;
    uint16_t ext_failure;
  };
  struct Island {
    std::vector<int32_t> nodes;     // in graph order
    std::vector<int32_t> elements;  // slots
    bool is_settled;
    double moved_v;  // the most its last solve moved a voltage
    // Its linear map: may it have one at all, is the one in map_pool_ (from
    // map_offset on) valid, how far the inputs may drift from those it was
    // taken at before a one-way relay could decide otherwise, and the largest
    // of those inputs (at least 1 V).
    bool may_map;
    bool has_map;
    size_t map_offset;
    double map_drift_v;
    double map_scale_v;
    // The one-way relay decisions whose gaps the map works out too, each
    // checked to stay above what rounding can do to it once the inputs have
    // drifted as far as it could stand without a check; those drifts are
    // kept in map_watch_drift_ from watch_offset, the shortest first, and
    // the gaps' rows follow the element rows in the map in that order.
    size_t watched;
    size_t watch_offset;
    double map_rounding_v;
    // The map's inputs: the n voltages the solve begins from, then the source
    // voltages of these elements (the ones whose source pulls at all).
    std::vector<int32_t> sourced;
    size_t map_width;
    // Solves in a row with the same gains, weights and failures since its
    // last map was left; how many of those it takes before a map is worked
    // out; and the solves its present map has served.
    int32_t steady_solves;
    int32_t solves_for_map;
    int32_t map_solves;
    // Every link of every node closed, and no node with more links than a
    // closed record holds: its sweeps decide nothing, and each update comes
    // down to a sum of the voltages it reads. Its updates in sweep order are
    // kept in closed_program_ from program_offset, forward then backward,
    // one record an update: the element's slot, then the slots its links
    // read. The coefficients of every sweep's updates follow the same
    // records in coefficients_ from coefficient_offset while
    // has_coefficients: the share kept of the element's voltage, the share
    // of its source, the share of each link's. A node's shares are worked
    // out again when its gain or weight moves.
    bool is_all_closed;
    bool has_coefficients;
    size_t program_offset;
    size_t coefficient_offset;
    // The first island wired alike (itself when none is): when one of those
    // was swept this solve from the very same inputs, its voltages are this
    // one's too.
    size_t twin;
  };

  bool ShapeChanged(const NetworkGraph& graph) const;
  void TakeShape(const NetworkGraph& graph);
  int32_t SlotOf(ElectricalElement* element);
  void BuildIslands(const NetworkGraph& graph);
  // The 21 double sweeps over one island; with kTrack also the linear map
  // they amount to, kept in island.
  template <bool kTrack>
  void SweepIsland(Island& island);
  // Sweeps island i, or, for an island whose links all conduct, may leave it
  // for the next such island to be swept with (returns true then).
  bool Sweep(size_t i);
  void FlushPendingSweep();
  void FinishSweep(Island& island);
  void SweepClosedIslands(Island& a, Island* b);
  void TakeCoefficients(Island& island);
  void BuildMap(Island& island);
  bool ApplyMap(const Island& island);
  bool IsTwin(const Island& a, const Island& b) const;
  bool SameInputs(const Island& island, const Island& twin) const;

  // The graph as last seen: its elements (each once, by slot), per node its
  // element, link counts and element slot, and per link (per node:
  // successors, then predecessors) the slot at its far end, where the graph
  // holds that end and the element it held.
  const NetworkGraph* graph_ = nullptr;
  int32_t node_count_ = -1;
  std::vector<ElectricalElement*> elements_;
  std::vector<const ElectricalElement*> node_elements_;
  std::vector<int32_t> node_successor_counts_;
  std::vector<int32_t> node_predecessor_counts_;
  std::vector<int32_t> node_slots_;
  std::vector<int32_t> link_slots_;
  std::vector<ElectricalElement* const*> link_sites_;
  std::vector<const ElectricalElement*> link_elements_;

  std::vector<Inputs> inputs_;
  std::vector<uint8_t> enabled_;
  std::vector<Node> nodes_;
  std::vector<Link> links_;  // per node: successors, then predecessors; open links left out
  std::vector<Island> islands_;  // the first island_count_ are in use
  size_t island_count_ = 0;
  static constexpr size_t kNoIsland = ~size_t{0};
  size_t pending_sweep_ = kNoIsland;  // an island left to be swept with the next
  bool has_islands_ = false;
  std::vector<int32_t> parent_;  // for joining elements into islands
  std::vector<int32_t> island_of_root_;
  std::vector<int32_t> island_of_slot_;
  // Per element and per island, for one solve; kept here so that a solve
  // allocates nothing.
  std::vector<uint8_t> changed_;
  std::vector<uint8_t> reweighted_;  // a gain, weight or failure bit changed
  std::vector<uint8_t> swept_;

  // Per element, its place in its island; the linear maps of all islands
  // (per island of n elements, room for 2n columns of MapHeight(n): one
  // column for each voltage the solve begins from, then for each source
  // voltage that pulls; in each, the coefficient in each element's voltage,
  // then in each watched gap); the rows a map is built in; per element the
  // voltage and source voltage its map was taken at; and the map's inputs.
  std::vector<int32_t> local_of_slot_;
  // The pool and the rows have room for the largest island there could be,
  // most of which no network fills: zero pages until written.
  ZeroedArray<double> map_pool_;
  ZeroedArray<double> map_rows_;
  std::vector<double> map_began_at_;
  std::vector<double> map_source_v_;
  std::vector<double> map_in_;
  std::vector<size_t> map_used_;  // the inputs that are not 0 V
  std::vector<int32_t> map_source_column_;  // per element: its source's input, or -1
  // The one-way relay decisions of the sweep a map is taken from that may be
  // watched, and their gaps' rows.
  struct Decision {
    double drift_v;
    size_t index;
  };
  std::vector<Decision> map_decisions_;
  std::vector<double> map_watch_drift_;
  ZeroedArray<double> map_decision_rows_;

  std::vector<int32_t> closed_program_;
  std::vector<double> coefficients_;
  std::vector<double> source_voltages_;  // per element, for the closed sweeps
  std::vector<double> voltages_;  // the sweeps work on this copy
  // Per element: the voltage the last sweep of its island began from, the
  // one it swept to before the loads (where a dead or vanishing voltage is
  // then set to 0 V), and the one the last solve left it at; any other
  // voltage found at the next solve was written from outside.
  std::vector<double> began_at_;
  std::vector<double> swept_to_;
  std::vector<double> left_at_;

  uint64_t swept_islands_ = 0;
  uint64_t settled_islands_ = 0;
  uint64_t mapped_islands_ = 0;
  uint64_t maps_built_ = 0;
  uint64_t twinned_islands_ = 0;
  uint64_t factored_islands_ = 0;
};
