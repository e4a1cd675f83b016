#include "systems/NetworkConduction.h"

#include <gtest/gtest.h>

#include "tests/systems/NetworkTestSupport.h"

namespace {

// Packed block fields are compared through a copy (unary +): gtest's
// comparisons take references, which a packed field cannot give.

using E = ElectricalElement;

// A contactor K between an upstream bus and two successors, and a one-way relay
// R between two buses:
//   up -> K -> {first, second}      left -> R -> right
struct Network {
  E up = MakeBus(), first = MakeBus(), second = MakeBus(), k = MakeSwitch(E::kContactor, 0);
  E left = MakeBus(), right = MakeBus(), r = MakeSwitch(E::kOneWayRelay, 0);
  std::unique_ptr<NetworkGraph> g = MakeGraph();

  Network() {
    g->AddNode(&up, {&k});
    g->AddNode(&k, {&first, &second});
    g->AddNode(&first, {});
    g->AddNode(&second, {});
    g->AddNode(&left, {&r});
    g->AddNode(&r, {&right});
    g->AddNode(&right, {});
    g->BuildPredecessors();
  }
};

TEST(NetworkConduction, EachKindAndStateConductsAsItsRuleSays) {
  struct Row {
    const char* note;
    int32_t k_state, r_state;
    double left_v, right_v;
    bool up_k, k_first, k_second, left_r, r_right;
  };
  const Row rows[] = {
      {"open contactor isolates itself", 0, 0, 0, 0, false, false, false, true, true},
      {"state 1 joins its predecessors to its first successor", 1, 0, 0, 0, true, true, false, true, true},
      {"state 2 joins its predecessors to its second successor", 2, 0, 0, 0, true, false, true, true, true},
      {"a state past the successor list picks none", 3, 0, 0, 0, true, false, false, true, true},
      {"negative state is open", -1, 0, 0, 0, false, false, false, true, true},
      {"relay 0 passes downstream while up is not lower", 1, 0, 28, 24, true, true, false, true, true},
      {"relay 0 blocks a higher downstream voltage", 1, 0, 24, 28, true, true, false, true, false},
      {"relay 0 passes equal voltages", 1, 0, 25, 25, true, true, false, true, true},
      {"relay 1 passes only a higher downstream voltage", 1, 1, 24, 28, true, true, false, true, true},
      {"relay 1 blocks downstream flow", 1, 1, 28, 24, true, true, false, true, false},
      {"relay 1 blocks equal voltages", 1, 1, 25, 25, true, true, false, true, false},
      {"any other relay state conducts", 1, 2, 28, 24, true, true, false, true, true},
  };
  for (const Row& row : rows) {
    Network n;
    n.k.State = row.k_state;
    n.r.State = row.r_state;
    // The relay compares its own voltage with its neighbour's, so it sits at
    // the upstream bus's voltage.
    n.left.Voltage = n.r.Voltage = row.left_v;
    n.right.Voltage = row.right_v;
    EXPECT_EQ(Conducts(*n.g, n.up, n.k), row.up_k) << row.note;
    EXPECT_EQ(Conducts(*n.g, n.k, n.first), row.k_first) << row.note;
    EXPECT_EQ(Conducts(*n.g, n.k, n.second), row.k_second) << row.note;
    EXPECT_EQ(Conducts(*n.g, n.left, n.r), row.left_r) << row.note << " (a relay's upstream link)";
    EXPECT_EQ(Conducts(*n.g, n.r, n.right), row.r_right) << row.note;
  }
}

TEST(NetworkConduction, ADisabledEndStopsTheLinkAndDropsToZeroVolts) {
  Network n;
  n.k.State = 1;
  n.up.Voltage = n.k.Voltage = n.first.Voltage = 27;
  n.g->nodes[n.first.NodeIndex].enabled = 0;
  EXPECT_FALSE(Conducts(*n.g, n.k, n.first));
  EXPECT_EQ(+n.first.Voltage, 0.0);
  EXPECT_EQ(+n.k.Voltage, 27.0);

  n.g->nodes[n.up.NodeIndex].enabled = 0;
  EXPECT_FALSE(Conducts(*n.g, n.up, n.k));
  EXPECT_EQ(+n.up.Voltage, 0.0);
  EXPECT_EQ(+n.k.Voltage, 27.0);
}

// A dead element has failed open, at either end of a link and whatever a
// contactor or relay beside it says; a shorted one still conducts.
TEST(NetworkConduction, ADeadEndOpensTheLinkAShortedOneDoesNot) {
  Network n;
  n.k.State = 1;
  n.up.Voltage = n.k.Voltage = n.first.Voltage = n.left.Voltage = n.r.Voltage = n.right.Voltage = 27;
  n.first.extFailure = 1;
  EXPECT_FALSE(Conducts(*n.g, n.k, n.first));
  EXPECT_TRUE(Conducts(*n.g, n.up, n.k));
  n.k.extFailure = 1;
  EXPECT_FALSE(Conducts(*n.g, n.up, n.k)) << "a dead contactor, closed, joins nothing";
  n.left.extFailure = 1;
  EXPECT_FALSE(Conducts(*n.g, n.left, n.r));
  EXPECT_EQ(+n.left.Voltage, 27.0) << "unlike a disabled node, its voltage is left to the solve's end";
  n.right.extFailure = 2;
  EXPECT_TRUE(Conducts(*n.g, n.r, n.right)) << "shorted";
  n.right.extFailure = 3;
  EXPECT_FALSE(Conducts(*n.g, n.r, n.right)) << "dead and shorted";
}

}  // namespace
