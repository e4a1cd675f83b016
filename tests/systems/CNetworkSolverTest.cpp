#include "systems/CNetworkSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/systems/NetworkTestSupport.h"

namespace {

// Packed block fields are compared through a copy (unary +): gtest's
// comparisons take references, which a packed field cannot give.

using E = ElectricalElement;

class NetworkSolverTest : public ::testing::Test {
 protected:
  void SetUp() override { solver.ambient_temperature_degc = 20.0; }
  void Solve(int solves = 1) {
    for (int i = 0; i < solves; ++i) solver.Solve(*g);
  }

  CNetworkSolver solver;
  std::unique_ptr<NetworkGraph> g = MakeGraph();
};

TEST_F(NetworkSolverTest, AnIsolatedSourceSettlesAtItsSourceVoltageWithNoLoad) {
  E battery = MakeBattery(25.5);
  g->AddNode(&battery, {});
  g->BuildPredecessors();
  Solve(20);
  EXPECT_NEAR(battery.Voltage, 25.5, 1e-9);
  EXPECT_NEAR(battery.Load, 0.0, 1e-9);
}

TEST_F(NetworkSolverTest, ASourceFeedsABusThroughAClosedContactorOnly) {
  E gen = MakeGenerator(28.5), k = MakeSwitch(E::kContactor, 1), bus = MakeBus(0.05);
  g->AddNode(&gen, {&k});
  g->AddNode(&k, {&bus});
  g->AddNode(&bus, {});
  g->BuildPredecessors();

  Solve(10);
  // A bus's own weight is its consumers pulling it toward 0 V; against the
  // generator's weight of 20 that costs a few hundredths of a volt.
  EXPECT_NEAR(bus.Voltage, 28.5, 0.2);
  EXPECT_LT(+bus.Voltage, +gen.Voltage);
  EXPECT_GT(+gen.Load, 0.0) << "a generator delivering shows a positive load";
  EXPECT_GT(+bus.Load, 0.0) << "a bus shows a load in proportion to its voltage";

  k.State = 0;
  bus.Voltage = 0.0;
  Solve(10);
  EXPECT_EQ(+bus.Voltage, 0.0);
  EXPECT_NEAR(gen.Load, 0.0, 1e-6);
}

TEST_F(NetworkSolverTest, EqualSourcesInParallelShareTheBusAndItsLoad) {
  E left = MakeGenerator(28.5), right = MakeGenerator(28.5), bus = MakeBus(2.0);
  g->AddNode(&left, {&bus});
  g->AddNode(&bus, {});
  g->AddNode(&right, {&bus});
  g->BuildPredecessors();
  Solve(50);

  E single = MakeGenerator(28.5), alone_bus = MakeBus(2.0);
  auto g1 = MakeGraph();
  g1->AddNode(&single, {&alone_bus});
  g1->AddNode(&alone_bus, {});
  g1->BuildPredecessors();
  for (int i = 0; i < 50; ++i) solver.Solve(*g1);

  EXPECT_NEAR(left.Load, right.Load, 0.02 * left.Load);
  EXPECT_GT(+bus.Voltage, +alone_bus.Voltage) << "two sources hold the bus up better than one";
  EXPECT_LT(+left.Load, +single.Load) << "each of two parallel sources carries less than one alone";
}

TEST_F(NetworkSolverTest, AStifferSourceChargesTheBatteryBesideIt) {
  E battery = MakeBattery(25.5), gen = MakeGenerator(28.5), bus = MakeBus(0.05);
  g->AddNode(&battery, {&bus});
  g->AddNode(&gen, {&bus});
  g->AddNode(&bus, {});
  g->BuildPredecessors();
  Solve(200);
  EXPECT_GT(+bus.Voltage, 27.0);
  EXPECT_GT(+battery.Load, 0.0) << "a battery above its own voltage is charging";
  EXPECT_GT(+gen.Load, 0.0);
}

TEST_F(NetworkSolverTest, ABatteryAloneOnALoadedBusDischarges) {
  E battery = MakeBattery(25.5), bus = MakeBus(1.0);
  g->AddNode(&battery, {&bus});
  g->AddNode(&bus, {});
  g->BuildPredecessors();
  Solve(200);
  EXPECT_LT(+bus.Voltage, 25.5);
  EXPECT_GT(+bus.Voltage, 5.0);
  EXPECT_LT(+battery.Load, 0.0) << "a discharging battery shows a negative load";
}

// A dead element has failed open: it ends at 0 V and 0 load, and the bus it
// hangs on takes what the live source gives, as if it were not wired at all.
TEST_F(NetworkSolverTest, ADeadElementConductsNothingAndTheBusTakesTheLiveSource) {
  E gen = MakeGenerator(28.5), bus = MakeBus(0.05), dead = MakeBattery(25.5);
  g->AddNode(&gen, {&bus});
  g->AddNode(&bus, {&dead});
  g->AddNode(&dead, {});
  g->BuildPredecessors();
  Solve(200);
  ASSERT_LT(+bus.Voltage, 28.1) << "the healthy battery charges from the bus";

  E alone_gen = MakeGenerator(28.5), alone_bus = MakeBus(0.05);
  auto g1 = MakeGraph();
  g1->AddNode(&alone_gen, {&alone_bus});
  g1->AddNode(&alone_bus, {});
  g1->BuildPredecessors();
  for (int i = 0; i < 200; ++i) solver.Solve(*g1);

  dead.extFailure = 1;
  Solve(200);
  EXPECT_EQ(+dead.Voltage, 0.0);
  EXPECT_EQ(+dead.Load, 0.0);
  EXPECT_NEAR(bus.Voltage, alone_bus.Voltage, 1e-6) << "the bus no longer feeds the dead element";
  EXPECT_NEAR(gen.Load, alone_gen.Load, 1e-6);
}

// Two rectifiers each on their own bus, the buses tied: with one dead the
// other carries both buses near its own voltage, at a load still far from
// an overload.
TEST_F(NetworkSolverTest, ADeadRectifierBehindAClosedTieLeavesTheOtherCarryingBothBuses) {
  E left = MakeGenerator(28.3), right = MakeGenerator(28.3);
  left.Kind = right.Kind = E::kTRU;
  left.LoadDivisor = right.LoadDivisor = -85;
  E left_bus = MakeBus(0.005), right_bus = MakeBus(0.005), tie = MakeSwitch(E::kContactor, 1);
  g->AddNode(&left, {&left_bus});
  g->AddNode(&right, {&right_bus});
  g->AddNode(&left_bus, {&tie});
  g->AddNode(&tie, {&right_bus});
  g->AddNode(&right_bus, {});
  g->BuildPredecessors();
  Solve(200);
  const double shared_load = right.Load;

  left.extFailure = 1;
  Solve(200);
  for (const E* bus : {&left_bus, &right_bus}) EXPECT_GT(+bus->Voltage, 28.0);
  EXPECT_EQ(+left.Load, 0.0);
  EXPECT_GT(+right.Load, shared_load) << "the live unit takes the dead one's bus";
  EXPECT_LT(+right.Load, 1.0);
}

TEST_F(NetworkSolverTest, AShortedBusCollapsesWithAVeryLargeLoad) {
  E gen = MakeGenerator(28.5), bus = MakeBus(0.05);
  g->AddNode(&gen, {&bus});
  g->AddNode(&bus, {});
  g->BuildPredecessors();
  Solve(10);
  const double healthy_load = bus.Load;

  bus.extFailure = 2;
  Solve(10);
  EXPECT_LT(+bus.Voltage, 14.25) << "the short holds the bus well below the generator";
  EXPECT_GT(+bus.Load, 1000.0 * healthy_load);
  EXPECT_EQ(+bus.SourceWeight, 0.05) << "the short changes the working copy only";
}

TEST_F(NetworkSolverTest, ADisabledNodeStopsItsLinksAndCarriesNoLoad) {
  E gen = MakeGenerator(28.5), bus = MakeBus(0.05);
  g->AddNode(&gen, {&bus});
  g->AddNode(&bus, {});
  g->BuildPredecessors();
  g->nodes[gen.NodeIndex].enabled = 0;
  Solve(10);
  EXPECT_EQ(+bus.Voltage, 0.0);
  EXPECT_EQ(+gen.Load, 0.0);
  // Its own source pull still acts in the last sweep, after its links set it to 0 V.
  EXPECT_GT(+gen.Voltage, 0.0);
  EXPECT_LT(+gen.Voltage, 28.5);
}

TEST_F(NetworkSolverTest, TemperatureStartsAtAmbientThenFollowsHeatSlowly) {
  E battery = MakeBattery(25.5), bus = MakeBus(1.0);
  g->AddNode(&battery, {&bus});
  g->AddNode(&bus, {});
  g->BuildPredecessors();
  Solve();
  EXPECT_NEAR(battery.Temperature, 20.0, 0.01) << "seeded with the ambient on the first solve";
  EXPECT_EQ(+bus.Temperature, 0.0) << "a bus computes no temperature";

  Solve(200);
  // Steady discharge: heat h = |drive| x weight x 10. Each solve moves the
  // temperature toward (h x HeatFactor + 0.1 x ambient) / 1.1 by 1.1 / 40001.1.
  const double heat = std::fabs(battery.Load * battery.LoadDivisor);
  const double target = (heat * battery.HeatFactor + 2.0) / 1.1;
  const double before = battery.Temperature;
  Solve(1000);
  const double expected = target + (before - target) * std::pow(40000.0 / 40001.1, 1000);
  EXPECT_NEAR(battery.Temperature, expected, 1e-3);
  EXPECT_GT(std::fabs(battery.Temperature - before), 0.1);
}

TEST_F(NetworkSolverTest, AnElementWithTwoNodesIsRelaxedTwicePerSweep) {
  E once = MakeBattery(25.5), twice = MakeBattery(25.5);
  // A weak pull, so a single solve leaves both short of their source.
  once.SourceWeight = twice.SourceWeight = 0.05;
  g->AddNode(&once, {});
  g->AddNode(&twice, {});
  g->AddNode(&twice, {});
  g->BuildPredecessors();
  Solve();
  const double one_node_gap = 25.5 - once.Voltage, two_node_gap = 25.5 - twice.Voltage;
  ASSERT_GT(one_node_gap, 0.0);
  // Four relaxations per sweep pair instead of two: the gap left is squared.
  EXPECT_NEAR(two_node_gap / 25.5, std::pow(one_node_gap / 25.5, 2), 1e-6);
}

TEST_F(NetworkSolverTest, TheInvariantFindsANonFiniteValue) {
  E battery = MakeBattery(25.5);
  g->AddNode(&battery, {});
  g->BuildPredecessors();
  Solve();
  EXPECT_TRUE(NetworkIsFinite(*g));
  battery.Voltage = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(NetworkIsFinite(*g));
}

// Element values can come from a situation file: one that is no number or far
// beyond any volt is held before the solve, never left to the invariant check.
TEST_F(NetworkSolverTest, ElementValuesFromOutsideAreHeldBeforeTheSolve) {
  E battery = MakeBattery(25.5);
  g->AddNode(&battery, {});
  g->BuildPredecessors();
  battery.SourceVoltage = std::numeric_limits<double>::infinity();
  battery.LinkGain = std::numeric_limits<double>::quiet_NaN();
  battery.Voltage = -1e300;
  battery.LoadDivisor = 0.0;
  Solve();
  EXPECT_TRUE(NetworkIsFinite(*g));
  EXPECT_EQ(+battery.SourceVoltage, 0.0);
  battery.SourceVoltage = 25.5;
  Solve();
  EXPECT_GT(+battery.Voltage, 0.0);
  EXPECT_TRUE(NetworkIsFinite(*g));
}

}  // namespace
