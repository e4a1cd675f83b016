#include "systems/FluidNetwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

FluidNode Node(uint8_t type, double capacity, double quantity, double pressure, double head_psi = 0,
               double drive_pct = 0) {
  FluidNode node{};
  node.Type = type;
  node.Capacity = capacity;
  node.Quantity = quantity;
  node.Pressure = pressure;
  node.HeadPsi = head_psi;
  node.DrivePercent = drive_pct;
  return node;
}

constexpr uint8_t kRes = fluid::kReservoir;
constexpr uint8_t kPas = fluid::kPassive;
constexpr uint8_t kPmp = fluid::kPump;

TEST(ComputeNodeFlow, MovesFluidByThePressureLawWithinItsLimits) {
  struct Row {
    const char* note;
    FluidNode from, to;
    double conductance;
    double from_quantity, to_quantity, flow;   // expected afterwards
    double from_pressure, to_pressure;         // expected afterwards
  };
  const Row rows[] = {
      {"pump at the cut-off drive moves a negligible amount", Node(kPmp, 1, 0.5, 1000, 200, 3),
       Node(kPas, 1, 0.25, 0), 0.15, 0.5, 0.25, 0.0, 94.0, 12.5},
      {"pump just above the cut-off moves the normal amount", Node(kPmp, 1, 0.5, 1000, 200, 3.01),
       Node(kPas, 1, 0.25, 0), 0.15, 0.4698194, 0.2801806, 0.0301806, 82.662275, 20.04515},
      {"nearly empty reservoir delivers nothing and reads 50 psi", Node(kRes, 10, 0.09, 0),
       Node(kPas, 1, 0.25, 0), 0.15, 0.09, 0.25, 0.0, 50.0, 12.5},
      {"nearly empty reservoir still receives", Node(kPas, 1, 0.5, 1000), Node(kRes, 10, 0.09, 0), 0.15, 0.47, 0.12,
       0.03, 88.75, 50.0},
      {"receiver at 0.94 stops at the fill limit", Node(kPas, 10, 5, 2000), Node(kPas, 1, 0.94, 0), 0.15, 4.99, 0.95,
       0.01, 99.625, 6000.0},
      {"sender at -0.85 stops at the suction floor", Node(kPas, 1, -0.85, 500), Node(kPas, 10, 0.25, 0), 1.0, -0.9,
       0.3, 0.05, -3000.0, 0.0},
      {"zero pressure difference moves nothing", Node(kPas, 1, 0.5, 100), Node(kPas, 1, 0.5, 100), 0.15, 0.5, 0.5,
       0.0, 100.0, 100.0},
      {"negative reservoir leak drains into a leakage node above 50 psi", Node(kRes, 20, 10, 50),
       Node(kPas, 10000, 2500, 550), -0.2, 9.98, 2500.02, 0.02, 50.0, 12.5005},
      {"higher pressure downstream flows back", Node(kPas, 1, 0.5, 0), Node(kPas, 1, 0.5, 500), 1.0, 0.6, 0.4, -0.1,
       550.0, 62.5},
      {"backward flow stops at the suction floor of the downstream node", Node(kPas, 1, 0.5, 0),
       Node(kPas, 1, -0.85, 500), 1.0, 0.55, -0.9, -0.05, 325.0, -3000.0},
      {"backward flow stops at the fill limit of the upstream node", Node(kPas, 1, 0.94, 0), Node(kPas, 10, 5, 500),
       1.0, 0.95, 4.99, -0.01, 6000.0, 99.625},
  };
  const FluidNetworkScales scales;
  for (const Row& row : rows) {
    FluidNode from = row.from;
    FluidNode to = row.to;
    ComputeNodeFlow(from, to, row.conductance, scales);
    EXPECT_NEAR(from.Quantity, row.from_quantity, 1e-9) << row.note;
    EXPECT_NEAR(to.Quantity, row.to_quantity, 1e-9) << row.note;
    EXPECT_NEAR(to.Flow, row.flow, 1e-9) << row.note;
    EXPECT_NEAR(from.Pressure, row.from_pressure, 1e-6) << row.note;
    EXPECT_NEAR(to.Pressure, row.to_pressure, 1e-6) << row.note;
  }
}

TEST(ComputeNodeFlow, TheReceivingNodeMixesInTheTemperatureOfWhatItGets) {
  FluidNetworkScales scales;
  // 0.1 l at 100 degrees into a node left holding 0.3 l at 20: (3 x 20 + 100) / 4.
  // The relaxation target equals the mixed value, so only the mixing shows.
  scales.relaxation_target_degc = 40.0;
  FluidNode from = Node(kPas, 10, 5, 500 + 0.1 / (1.0 * fluid::kFlowFactor));
  FluidNode to = Node(kPas, 1, 0.2, 500);
  from.TemperatureC = 100.0;
  to.TemperatureC = 20.0;
  ComputeNodeFlow(from, to, 1.0, scales);
  ASSERT_NEAR(to.Flow, 0.1, 1e-12);
  EXPECT_NEAR(to.TemperatureC, 40.0, 1e-9);
  EXPECT_DOUBLE_EQ(from.TemperatureC, 100.0);

  // Backward: the upstream node receives and mixes; the downstream node is
  // still pulled toward the target.
  FluidNode up = Node(kPas, 1, 0.2, 0);
  FluidNode down = Node(kPas, 10, 5, 0.1 / fluid::kFlowFactor);
  up.TemperatureC = 20.0;
  down.TemperatureC = 100.0;
  scales.relaxation_target_degc = 100.0;
  ComputeNodeFlow(up, down, 1.0, scales);
  ASSERT_NEAR(down.Flow, -0.1, 1e-12);
  EXPECT_NEAR(up.TemperatureC, 40.0, 1e-9);
  EXPECT_DOUBLE_EQ(down.TemperatureC, 100.0);
}

TEST(ComputeNodeFlow, EveryTransferPullsTheDownstreamNodeTowardTheTarget) {
  FluidNetworkScales scales;
  scales.relaxation_target_degc = 100001.0;
  FluidNode from = Node(kPas, 1, 0.5, 100);
  FluidNode to = Node(kPas, 1, 0.5, 100);
  ComputeNodeFlow(from, to, 0.15, scales);
  // One part in 100001 of the difference, with nothing moved.
  EXPECT_NEAR(to.TemperatureC, 1.0, 1e-9);
  EXPECT_DOUBLE_EQ(from.TemperatureC, 0.0);
}

TEST(ConnectNodes, RunsUpstreamReturnAndDrainLinksInTurn) {
  const FluidNetworkScales scales;
  FluidNode upstream = Node(kPas, 1, 0.5, 1000);
  upstream.ConductanceNext = 0.1;
  FluidNode node = Node(kPas, 1, 0.5, 0);
  node.ConductanceReturn = 0.1;
  node.LeakSizeSqInch = 0.1;
  FluidNode reservoir = Node(kRes, 10, 5, 50);
  FluidNode drain = Node(kPas, 100, 0, 0);

  ConnectNodes(&upstream, &node, &reservoir, &drain, scales);
  // Each link sees the pressure the one before left: 190 psi after the
  // inflow, 177.4 psi after the return.
  EXPECT_NEAR(node.Flow, 0.02, 1e-12);
  EXPECT_NEAR(reservoir.Flow, (190.0 - 50.0) * 0.1 * fluid::kFlowFactor, 1e-12);
  EXPECT_NEAR(drain.Flow, 177.4 * 0.1 * fluid::kFlowFactor, 1e-12);
  EXPECT_NEAR(upstream.Quantity + node.Quantity + reservoir.Quantity + drain.Quantity, 6.0, 1e-12);
}

TEST(ConnectNodes, AbsentNodesLeaveTheirLinksOut) {
  const FluidNetworkScales scales;
  FluidNode reservoir = Node(kRes, 10, 5, 50);
  reservoir.LeakSizeSqInch = 0.1;
  FluidNode drain = Node(kPas, 100, 0, 0);

  // Only the reservoir's own leak.
  ConnectNodes(nullptr, &reservoir, nullptr, &drain, scales);
  EXPECT_NEAR(drain.Flow, 50.0 * 0.1 * fluid::kFlowFactor, 1e-12);

  // Without the node nothing moves.
  const FluidNode drain_before = drain;
  ConnectNodes(&reservoir, nullptr, &reservoir, &drain, scales);
  EXPECT_DOUBLE_EQ(drain.Quantity, drain_before.Quantity);
  EXPECT_DOUBLE_EQ(drain.Flow, drain_before.Flow);
}

TEST(FluidNetworkIsSound, HoldsWhileTransfersOnlyMoveFluid) {
  FluidNode nodes[] = {Node(kRes, 10, 5, 50), Node(kPmp, 1, 0.5, 0, 200, 80), Node(kPas, 1, 0.25, 0)};
  nodes[0].ConductanceNext = 0.2;
  nodes[1].ConductanceNext = 0.2;
  nodes[2].ConductanceReturn = 0.05;
  const double before = FluidNetworkQuantity(nodes, 3);
  for (int pass = 0; pass < 1000; ++pass) {
    ConnectNodes(&nodes[0], &nodes[1], &nodes[0], nullptr, FluidNetworkScales{});
    ConnectNodes(&nodes[1], &nodes[2], &nodes[0], nullptr, FluidNetworkScales{});
  }
  EXPECT_TRUE(FluidNetworkIsSound(nodes, 3, before));

  nodes[2].Quantity += 1e-3;
  EXPECT_FALSE(FluidNetworkIsSound(nodes, 3, before)) << "fluid created";
  nodes[2].Quantity -= 1e-3;
  nodes[1].Pressure = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(FluidNetworkIsSound(nodes, 3, before)) << "pressure not a number";
}

}  // namespace
