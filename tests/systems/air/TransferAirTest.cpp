#include "systems/air/TransferAir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "systems/air/AirCurves.h"
#include "systems/air/AirNode.h"
#include "systems/air/DuctNetwork.h"

namespace {

// A node holding mass in volume, with the pressure its density gives unless
// told otherwise.
AirNode MakeNode(uint8_t type, float volume, double mass, float opening = 1.0f) {
  AirNode node;
  std::memset(&node, 0, sizeof node);
  node.type = type;
  node.volume = volume;
  node.mass = mass;
  node.pressure = 1000.0 * mass / volume;
  node.opening = opening;
  return node;
}

// The conductance factor that makes a transfer between a node of volume 1 and
// a larger one at a pressure difference dp compute the given amount.
float ConductanceFor(double amount, double dp) {
  return static_cast<float>(amount * 2000.0 / (dp * FlowGainCurve.Evaluate(dp)));
}

const AirTransferConditions kCalm{0.0f, 1.0f};

}  // namespace

TEST(TransferAir, MovesTheAmountItsEdgeCasesCallFor) {
  struct Row {
    AirNode downstream;
    AirNode upstream;
    float conductance;
    double expected_amount;  // positive from upstream to downstream
    double tolerance;
    const char* note;
  };
  AirNode standing_source = MakeNode(kAirNodeSource, 10, 1.4128);
  standing_source.sourcePressure = 491.28f;
  standing_source.drive = 3.0f;
  AirNode stale_overfull = MakeNode(kAirNodeDuct, 1, 6.8);
  stale_overfull.pressure = 0;  // as the table starts: not yet set by a transfer
  const double atmosphere_gain = FlowGainCurve.Evaluate(58.72);

  const Row rows[] = {
      {MakeNode(kAirNodePlenum, 100, 14.128), MakeNode(kAirNodeDuct, 100, 14.128), 1, 0, 0,
       "equal pressures exchange nothing"},
      {MakeNode(kAirNodeDuct, 1, 0.14128), standing_source, 1e6f, 0, 1e-10,
       "a source at 3 % drive passes next to nothing however large the conductance"},
      {MakeNode(kAirNodeDuct, 1, 0.1), MakeNode(kAirNodeDuct, 1, 0.5), 0, 0, 0, "a closed opening moves no air"},
      {MakeNode(kAirNodeDuct, 1, 0.9), MakeNode(kAirNodeDuct, 2000, 1900), ConductanceFor(0.2, 50), 0.095, 1e-7,
       "an amount that would fill past 0.95 is cut to 0.95 of the room"},
      {MakeNode(kAirNodeDuct, 1, 0.9), MakeNode(kAirNodeDuct, 2000, 1900), ConductanceFor(0.06, 50), 0.095, 1e-7,
       "the cap replaces a smaller amount too"},
      {MakeNode(kAirNodeDuct, 2000, 1900), MakeNode(kAirNodeDuct, 1, 0.9), ConductanceFor(0.2, 50), -0.095, 1e-7,
       "air sent back upstream is capped by the upstream node's room alike"},
      {stale_overfull, MakeNode(kAirNodeDuct, 2000, 1000), 1, -5.51, 1e-6,
       "an overfull receiver turns the inflow into an outflow"},
      {MakeNode(kAirNodePlenum, 1e7f, 1412800), MakeNode(kAirNodeDuct, 2, 0.4), 0.5f,
       58.72 * 0.5 * 2 / 2000 * atmosphere_gain, 1e-7, "into the atmosphere the small node's volume scales"},
      {MakeNode(kAirNodeDuct, 1, 0.2), MakeNode(kAirNodeDuct, 1, 0.1), 1, -100.0 / 2000 * FlowGainCurve.Evaluate(100),
       1e-7, "a higher downstream pressure sends air back upstream"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.note);
    AirNode d = row.downstream;
    AirNode s = row.upstream;
    const double total = d.mass + s.mass;
    TransferAir(d, s, row.conductance, kCalm);

    const double moved = row.upstream.mass - s.mass;
    EXPECT_NEAR(moved, row.expected_amount, row.tolerance);
    EXPECT_NEAR(d.mass + s.mass, total, 1e-9 * total);
    // Only air leaving upstream in the link's direction counts as its flow.
    EXPECT_NEAR(s.flow, moved > 0 ? moved : 0, 1e-12);
    // Pressures follow the new masses; the upstream node's less its head.
    EXPECT_NEAR(d.pressure, DensityPressureCurve.Evaluate(d.mass / d.volume), 1e-6);
    EXPECT_NEAR(s.pressure, DensityPressureCurve.Evaluate(s.mass / s.volume) - SourceHead(s), 1e-6);
  }
}

TEST(TransferAir, MixesTheIncomingAirByTwiceTheReceiversMass) {
  // GIVEN a cool node receiving from a hot one, the outside at 0 degC
  AirNode d = MakeNode(kAirNodeDuct, 100, 10);
  AirNode s = MakeNode(kAirNodeDuct, 100, 12);
  d.temperature = 0;
  s.temperature = 100;
  // WHEN air moves
  TransferAir(d, s, 1, kCalm);
  const double m = 12 - s.mass;
  ASSERT_GT(m, 0);
  // THEN the receiver moves toward 100 degC by m / (2M + m), M its new mass
  EXPECT_NEAR(d.temperature, 100 * m / (2 * d.mass + m), 1e-4);
  EXPECT_FLOAT_EQ(s.temperature, 100);

  // AND a transfer running backwards warms the upstream node instead
  AirNode back_d = MakeNode(kAirNodeDuct, 100, 12);
  AirNode back_s = MakeNode(kAirNodeDuct, 100, 10);
  back_d.temperature = 100;
  TransferAir(back_d, back_s, 1, kCalm);
  const double back_m = back_s.mass - 10;
  EXPECT_NEAR(back_s.temperature, 100 * back_m / (2 * back_s.mass + back_m), 1e-4);
}

TEST(TransferAir, PullsTheDownstreamNodeTowardTheOutsideAirEvenWhenNothingMoves) {
  AirNode d = MakeNode(kAirNodePlenum, 100, 14.128);
  AirNode s = MakeNode(kAirNodeDuct, 100, 14.128);
  d.temperature = 20;
  s.temperature = 20;
  TransferAir(d, s, 1, AirTransferConditions{-10.0f, 1.0f});
  // One part in 1200001: the exchange of a pass shared by its two sub-steps.
  EXPECT_NEAR(d.temperature, (20.0 * 1200000 - 10) / 1200001, 5e-6);
  EXPECT_FLOAT_EQ(s.temperature, 20);
  EXPECT_TRUE(std::isfinite(d.temperature));
}

TEST(TransferAir, EmptyNodesStayFinite) {
  // Zero masses and a zero amount: the mixing weight must not divide by zero.
  AirNode d = MakeNode(kAirNodeDuct, 1, 0);
  AirNode s = MakeNode(kAirNodeDuct, 1, 0);
  d.temperature = 30;
  TransferAir(d, s, 1, kCalm);
  EXPECT_TRUE(std::isfinite(d.temperature));
  EXPECT_TRUE(std::isfinite(s.temperature));
  EXPECT_EQ(d.mass + s.mass, 0);
}

// Small networks with known answers, run through the same link operation as
// the duct network: the transfer along the link, then the downstream leak.
class SmallAirNetwork : public testing::Test {
 protected:
  SmallAirNetwork() {
    std::memset(&network_, 0, sizeof network_);
    network_.nodes[kAtmosphereNode] = MakeNode(kAirNodePlenum, 1e6f, 1e5);  // 100 (10 psi)
  }
  double TotalMass() const {
    double total = 0;
    for (const AirNode& node : network_.nodes) total += node.mass;
    return total;
  }
  void Run(std::initializer_list<AirLink> links, int rounds) {
    for (int i = 0; i < rounds; ++i)
      for (const AirLink& link : links) RunAirLink(network_, link, kCalm);
  }
  AirSystemComponents network_;
};

TEST_F(SmallAirNetwork, TwoPlenumsSettleAtTheirCommonPressureKeepingTheirMass) {
  // GIVEN 1000 units at 15 psi and 3000 units at 10 psi
  network_.nodes[1] = MakeNode(kAirNodePlenum, 1000, 150);
  network_.nodes[2] = MakeNode(kAirNodePlenum, 3000, 300);
  // WHEN they are linked
  Run({{1, 2}}, 200);
  // THEN both hold the pressure of all their air in both volumes
  EXPECT_NEAR(network_.nodes[1].pressure, 112.5, 0.01);
  EXPECT_NEAR(network_.nodes[2].pressure, 112.5, 0.01);
  EXPECT_NEAR(network_.nodes[1].mass + network_.nodes[2].mass, 450, 1e-9);
}

TEST_F(SmallAirNetwork, ARunningSourcePumpsAboveAmbientDownTheChain) {
  // GIVEN the atmosphere feeding a source that feeds a duct into a plenum
  AirNode& source = network_.nodes[1] = MakeNode(kAirNodeSource, 10, 1);
  source.sourcePressure = 100;
  source.drive = 100;
  network_.nodes[2] = MakeNode(kAirNodeDuct, 1, 0.1);
  AirNode& plenum = network_.nodes[3] = MakeNode(kAirNodePlenum, 1000, 100);
  const double total = TotalMass();
  const std::initializer_list<AirLink> links = {{1, 0}, {2, 1}, {3, 2}};

  // WHEN the chain runs
  Run(links, 3000);
  // THEN air flows from the source through the duct into the plenum, which
  // rises well above the atmosphere, and no air is made or lost
  EXPECT_GT(+plenum.pressure, network_.nodes[kAtmosphereNode].pressure + 20);
  EXPECT_GT(+network_.nodes[2].pressure, +plenum.pressure);
  EXPECT_NEAR(TotalMass(), total, 1e-9 * total);

  // AND a plenum that leaks settles lower, with its leak counted as its flow
  const double sealed_pressure = plenum.pressure;
  plenum.leak = 0.01f;
  for (AirNode& node : network_.nodes) node.flow = 0;
  Run(links, 3000);
  EXPECT_LT(+plenum.pressure, sealed_pressure - 1);
  EXPECT_GT(+plenum.pressure, +network_.nodes[kAtmosphereNode].pressure);
  EXPECT_GT(+plenum.flow, 0);
  EXPECT_GT(+network_.nodes[1].flow, 0);
  EXPECT_GT(+network_.nodes[2].flow, 0);
  EXPECT_NEAR(TotalMass(), total, 1e-9 * total);
}

TEST_F(SmallAirNetwork, AStandingSourceLetsThePlenumFallBackToAmbient) {
  AirNode& source = network_.nodes[1] = MakeNode(kAirNodeSource, 10, 1);
  source.sourcePressure = 100;
  network_.nodes[2] = MakeNode(kAirNodeDuct, 1, 0.1);
  AirNode& plenum = network_.nodes[3] = MakeNode(kAirNodePlenum, 1000, 150);
  plenum.leak = 0.01f;
  Run({{1, 0}, {2, 1}, {3, 2}}, 3000);
  EXPECT_NEAR(plenum.pressure, network_.nodes[kAtmosphereNode].pressure, 0.5);
}
