/*
 * Checks how the oil block is created, filled and released through a CProp registry. The first
 * test fetches the block twice, then compares its descriptor table and both engine networks with
 * the literal tables below, and finally releases it. The second changes a running value between
 * two fetches to show that a later fetch resets nothing. Each test owns its registry, so the
 * release at the end has to come after the last use of the block pointer.
 */
#include "blocks/OilSystemData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "framework/CProp.h"
#include "tests/support/BlockTestSupport.h"
#include "tests/support/IcpTableCheck.h"

namespace {

// The last column is the field's byte offset in the block, and the rows fit together: the outputs
// fill bytes 0 to 31, network 0 starts at 32, network 1 at 32 + 2321 = 2353, and the failure flags
// at 2353 + 2321 = 4674. A size change in the network type therefore moves every later offset.
const std::vector<ExpectedIcp> kOilDescriptors = {
    {0x7000, "Oil_->outs_", "struct OilSystemOuts", 32, 32, 0x0001, 0, 0},
    {0x7001, "Oil_->failures_.OSG_failed[0]", "unsigned char", 1, 64, 0x1000, 0, 4674},
    {0x7002, "Oil_->failures_.OSG_failed[1]", "unsigned char", 1, 64, 0x1002, 0, 4675},
    {0x7003, "Oil_->failures_.PCUVALVE_fine_failed[0]", "unsigned char", 1, 64, 0x1000, 0, 4676},
    {0x7004, "Oil_->failures_.PCUVALVE_fine_failed[1]", "unsigned char", 1, 64, 0x1002, 0, 4677},
    {0x7005, "Oil_->failures_.PCUVALVE_coarse_failed[0]", "unsigned char", 1, 64, 0x1000, 0, 4678},
    {0x7006, "Oil_->failures_.PCUVALVE_coarse_failed[1]", "unsigned char", 1, 64, 0x1002, 0, 4679},
    {0x7007, "Oil_->OilSystems [0]", "struct OilSystemComponents", 2321, 64, 0x0100, 0, 32},
    {0x7008, "Oil_->OilSystems [1]", "struct OilSystemComponents", 2321, 64, 0x0101, 0, 2353},
};

struct ExpectedOilNode {
  const char* name;
  int type;
  double head_psi;
  double capacity;
  double conductance_next;
  double conductance_return;
  double quantity;
};

// Row order is the node index, since the test pairs kOilNodes[i] with network.nodes[i]. In each
// row the starting quantity stays within the capacity, for example 18.2 of 22.2 in the main tank.
const ExpectedOilNode kOilNodes[] = {
    {"Main Oil Tank", 1, 0, 22.2, 0.15, 0, 18.2},
    {"EDP", 3, 200, 1, 0.15, 0, 0.7},
    {"Press Reg Valve", 2, 0, 0.25, 0.15, 0, 0.15},
    {"Sensor", 2, 0, 0.25, 0.05, 0, 0.15},
    {"Turbine", 2, 0, 10, 0.05, 1.0, 6},
    {"RGB Oil Tank", 3, 0, 5, 0.1, 0, 3},
    {"Aux feath. Pump", 3, 100, 0.5, 0.1, 0, 0.35},
    {"PCU Pump", 3, 3300, 0.25, 0.01, 0, 0.15},
    {"PCU Valve c", 2, 0, 0.25, 0.01, 0, 0.15},
    {"PCU Valve f", 2, 0, 0.25, 0.01, 0, 0.15},
    {"OSG Valve", 2, 0, 0.25, 0.01, 0, 0.15},
    {"Prop Pitch Act Fine", 2, 0, 0.25, 0.01, 0.005, 0.15},
    {"Prop Pitch Act Coarse", 2, 0, 0.25, 0.01, 0.005, 0.15},
    {"AC GEN Pump", 3, 100, 0.5, 0.05, 0, 0.3},
    {"AC GEN Mech", 2, 0, 0.5, 0.05, 0.0005, 0.3},
    {"Leakage", 2, 0, 10000, 0.05, 0, 0},
};
// The loop below runs to kNodeCount, so a shorter table would be read past its end.
static_assert(std::size(kOilNodes) == OilSystemComponents::kNodeCount);

}  // namespace

TEST(OilSystemData, IsCreatedOnceWithTwoIdenticalEngineNetworks) {
  CProp reg;
  OilSystemData* d = GetOilSystemData(&reg);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetOilSystemData(&reg), d);
  // Counted after the second fetch, so it also shows that this fetch registered nothing: the two
  // entries are the block and its descriptor header.
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("Oil System data"), d);
  EXPECT_EQ(reg.getObject("ICP Oil System"), &d->header);
  ExpectIcpTable(d->header, d, sizeof *d, kOilDescriptors);

  for (int engine = 0; engine < 2; ++engine) {
    const OilSystemComponents& network = d->OilSystems[engine];
    EXPECT_EQ(network.systemIndex, engine);
    for (int i = 0; i < OilSystemComponents::kNodeCount; ++i) {
      const ExpectedOilNode& want = kOilNodes[i];
      const FluidNode& node = network.nodes[i];
      SCOPED_TRACE(testing::Message() << "engine " << engine << " node " << i << " " << want.name);
      EXPECT_STREQ(node.Name, want.name);
      EXPECT_EQ(node.Type, want.type);
      // Unary plus makes a temporary copy, so EXPECT_EQ, which takes references, does not bind to
      // the field inside the block.
      EXPECT_EQ(+node.HeadPsi, want.head_psi);
      EXPECT_EQ(+node.Capacity, want.capacity);
      EXPECT_EQ(+node.ConductanceNext, want.conductance_next);
      EXPECT_EQ(+node.ConductanceReturn, want.conductance_return);
      EXPECT_EQ(+node.Quantity, want.quantity);
      EXPECT_EQ(node.DrivePercent + node.LeakSizeSqInch + node.Pressure + node.TemperatureC + node.Flow, 0.0);
    }
  }
  // Apart from the engine index byte the two networks are byte for byte the
  // template; outputs and failures start at zero.
  EXPECT_EQ(OilNetworkTemplate().systemIndex, 0);
  // Comparing the whole network works only for engine 0, whose index equals the template's 0;
  // engine 1 differs in that byte, so just its nodes are compared.
  EXPECT_EQ(std::memcmp(&d->OilSystems[0], &OilNetworkTemplate(), sizeof(OilSystemComponents)), 0);
  EXPECT_EQ(std::memcmp(&d->OilSystems[1].nodes, &OilNetworkTemplate().nodes, sizeof OilNetworkTemplate().nodes), 0);
  ExpectZeroOutside(d, sizeof *d, {RANGE_OF(d->OilSystems), RANGE_OF(d->header)});

  ReleaseOilSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}

TEST(OilSystemData, ASecondCallLeavesTheRunningNetworksAlone) {
  CProp reg;
  OilSystemData* d = GetOilSystemData(&reg);
  ASSERT_NE(d, nullptr);
  const uint32_t table = d->header.table;
  // 17.76 differs from the built value 18.2, so a refill by the second fetch would show.
  d->OilSystems[1].nodes[0].Quantity = 17.76;
  EXPECT_EQ(GetOilSystemData(&reg), d);
  EXPECT_EQ(+d->OilSystems[1].nodes[0].Quantity, 17.76);
  EXPECT_EQ(+d->header.table, table);
  ReleaseOilSystemData(&reg);
}
