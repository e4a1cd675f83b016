#pragma once
#include "blocks/FluidNode.h"

// The fluid networks of the oil and hydraulic systems: nodes in a block, moved
// one link at a time in the owner's fixed order. Each transfer is proportional
// to the pressure difference over the link; a later transfer sees what the
// earlier ones of the same pass left, so the network is relaxed, not solved.

namespace fluid {

inline constexpr uint8_t kReservoir = 1;
inline constexpr uint8_t kPassive = 2;  // line, valve, check valve, actuator, sink
inline constexpr uint8_t kPump = 3;

// Scales pressure difference [psi] times conductance into litres per transfer.
inline constexpr double kFlowFactor = 0.0002;
// A pump at this drive [%] or less feeds its links with kTiny conductance.
inline constexpr double kPumpCutOffPercent = 3.0;
// A reservoir holding less than this [l] delivers nothing.
inline constexpr double kReservoirMinimum = 0.1;
// Every reservoir reads this after each transfer it takes part in [psi].
inline constexpr double kReservoirPressurePsi = 50.0;
// Lowest quantity a delivering node may be left with [l].
inline constexpr double kSuctionFloor = -0.9;
// Highest fill ratio a receiving node may reach.
inline constexpr double kFillLimit = 0.95;
// Lower bound of every divisor.
inline constexpr double kTiny = 1e-25;

}  // namespace fluid

// What the owning system sets before it runs a network: the weights of the
// temperature mixing and of the pull toward the relaxation target.
struct FluidNetworkScales {
  double mixing_scale = 5000.0;
  double relaxation_scale = 100000.0;
  double relaxation_target_degc = 0.0;
};

// Moves fluid over one link from `from` to `to` with the given conductance;
// a negative result moves it back from `to` into `from`. Updates quantities,
// pressures, temperatures and to.Flow.
void ComputeNodeFlow(FluidNode& from, FluidNode& to, double conductance, const FluidNetworkScales& scales);

// The three links of one node, in this order: from its upstream node (with the
// upstream node's ConductanceNext), to the return node (ConductanceReturn), to
// the drain node (LeakSizeSqInch). Absent nodes are null; without `node`
// nothing happens.
void ConnectNodes(FluidNode* upstream, FluidNode* node, FluidNode* return_node, FluidNode* drain,
                  const FluidNetworkScales& scales);

// Total fluid held by a network's nodes, the drain included.
double FluidNetworkQuantity(const FluidNode* nodes, int count);

// The invariant every flow pass keeps: quantities and pressures finite, and
// the total quantity what it was before the pass (transfers only move fluid).
bool FluidNetworkIsSound(const FluidNode* nodes, int count, double quantity_before);
