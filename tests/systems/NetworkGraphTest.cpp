#include <gtest/gtest.h>

#include <utility>

#include "tests/systems/NetworkTestSupport.h"

namespace {

// Packed block fields are compared through a copy (unary +): gtest's
// comparisons take references, which a packed field cannot give.

TEST(NetworkGraph, AddNodeEnablesTheNodeClearsFailuresAndPointsTheElementAtIt) {
  auto g = MakeGraph();
  ElectricalElement a = MakeBattery(), b = MakeBus(), c = MakeBus();
  a.extFailure = 7;
  a.NodeIndex = 99;

  g->AddNode(&b, {});
  g->AddNode(&a, {&b, &c});

  ASSERT_EQ(g->count, 2);
  const NetworkNode& node = g->nodes[1];
  EXPECT_EQ(node.element, &a);
  EXPECT_EQ(node.enabled, 1);
  ASSERT_EQ(node.successor_count, 2);
  EXPECT_EQ(node.successors[0], &b);
  EXPECT_EQ(node.successors[1], &c);
  EXPECT_EQ(node.predecessor_count, 0);
  EXPECT_EQ(+a.extFailure, 0);
  EXPECT_EQ(+a.NodeIndex, 1);
}

TEST(NetworkGraph, AnElementWithTwoNodesNamesTheLastOne) {
  auto g = MakeGraph();
  ElectricalElement bus = MakeBus(), k = MakeSwitch(ElectricalElement::kContactor, 1);
  g->AddNode(&bus, {});
  g->AddNode(&k, {&bus});
  g->AddNode(&bus, {&k});
  EXPECT_EQ(+bus.NodeIndex, 2);
  EXPECT_EQ(g->NodeOf(&bus), &g->nodes[2]);
}

TEST(NetworkGraph, NodesPastTheLastSlotAreIgnored) {
  auto g = MakeGraph();
  ElectricalElement elements[NetworkGraph::kMaxNodes + 1];
  for (ElectricalElement& e : elements) e = MakeBus();
  for (ElectricalElement& e : elements) g->AddNode(&e, {});
  EXPECT_EQ(g->count, NetworkGraph::kMaxNodes);
  EXPECT_EQ(+elements[NetworkGraph::kMaxNodes - 1].NodeIndex, NetworkGraph::kMaxNodes - 1);
  EXPECT_EQ(+elements[NetworkGraph::kMaxNodes].NodeIndex, 0) << "the ignored element keeps its index";
}

TEST(NetworkGraph, ANodeWithMoreSuccessorsThanItHoldsIsRefused) {
  auto g = MakeGraph();
  ElectricalElement source = MakeBattery(), bus = MakeBus();
  const auto add_51 = [&]<size_t... I>(std::index_sequence<I...>) {
    g->AddNode(&source, {(static_cast<void>(I), &bus)...});
  };
  EXPECT_DEBUG_DEATH(add_51(std::make_index_sequence<NetworkNode::kMaxLinks + 1>{}), "more successors");
  EXPECT_EQ(g->count, 0);
}

TEST(NetworkGraph, PredecessorsFollowNodeOrderThenSuccessorOrder) {
  auto g = MakeGraph();
  ElectricalElement a = MakeBattery(), b = MakeGenerator(), bus = MakeBus(), other = MakeBus();
  g->AddNode(&bus, {});
  g->AddNode(&b, {&other, &bus});
  g->AddNode(&a, {&bus, &bus});  // listed twice, still one predecessor
  g->AddNode(&other, {});
  g->BuildPredecessors();

  const NetworkNode& n = g->nodes[0];
  ASSERT_EQ(n.predecessor_count, 2);
  EXPECT_EQ(n.predecessors[0], &b);
  EXPECT_EQ(n.predecessors[1], &a);
  EXPECT_TRUE(g->IsPredecessor(&a, &bus));
  EXPECT_TRUE(g->IsPredecessor(&b, &other));
  EXPECT_FALSE(g->IsPredecessor(&bus, &a));
  EXPECT_FALSE(g->IsPredecessor(&a, &other));
}

TEST(NetworkGraph, ANodeIndexThatNamesNoNodeFindsNothing) {
  auto g = MakeGraph();
  ElectricalElement a = MakeBattery(), bus = MakeBus();
  g->AddNode(&a, {&bus});
  g->AddNode(&bus, {});
  g->BuildPredecessors();
  for (int32_t index : {-1, 2, 1 << 30}) {
    bus.NodeIndex = index;
    EXPECT_EQ(g->NodeOf(&bus), nullptr) << index;
    EXPECT_FALSE(g->IsPredecessor(&a, &bus)) << index;
  }
}

TEST(NetworkGraph, ClearEmptiesEveryNode) {
  auto g = MakeGraph();
  ElectricalElement a = MakeBattery(), bus = MakeBus();
  g->AddNode(&a, {&bus});
  g->AddNode(&bus, {});
  g->BuildPredecessors();
  g->Clear();
  EXPECT_EQ(g->count, 0);
  EXPECT_EQ(g->nodes[0].successor_count, 0);
  EXPECT_EQ(g->nodes[1].predecessor_count, 0);
}

}  // namespace
