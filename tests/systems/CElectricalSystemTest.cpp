#include "systems/CElectricalSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "blocks/FADECSystemData.h"
#include "framework/CProp.h"
#include "tests/support/BlockCleanup.h"

namespace {

// Packed block fields are compared through a copy (unary +): gtest's
// comparisons take references, which a packed field cannot give.

using E = ElectricalElement;

// The electrical system on a bare registry; it creates the blocks it reads.
class ElectricalSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    system = std::make_unique<CElectricalSystem>(&registry);
    d = system->block();
    ASSERT_NE(d, nullptr);
  }
  void TearDown() override {
    system.reset();
    ReleaseAllBlocks(registry);
  }
  void RunPasses(int n) {
    for (int i = 0; i < n; ++i) system->Update();
  }
  E& Element(int index) { return ElectricalElementAt(d->out, index); }
  int ElementIndex(const E* e) const {
    return static_cast<int>(reinterpret_cast<const unsigned char*>(e) - reinterpret_cast<const unsigned char*>(&d->out)) /
           static_cast<int>(sizeof(E));
  }

  CProp registry;
  std::unique_ptr<CElectricalSystem> system;
  ElectricalSystemData* d = nullptr;
};

TEST_F(ElectricalSystemTest, ReadBlocksAreCreatedInOrderAfterItsOwn) {
  const std::vector<std::string> expected = {
      "Electrical System Data", "States System data", "FADEC System data", "Antiice System data",
      "FDE System data",        "Fire System data",   "PSEU System data",  "Air System data",
      "Nav System data",        "Cabin System data",  "Sound System data"};
  std::vector<std::string> blocks;
  for (int32_t i = 0; i < registry.count(); ++i) {
    const std::string name = registry.nameAt(i);
    if (name.rfind("ICP ", 0) != 0) blocks.push_back(name);
  }
  EXPECT_EQ(blocks, expected);
}

TEST_F(ElectricalSystemTest, WiringAddsTheDcNodesInFlowOrder) {
  // node: element index, then successor element indices.
  const std::vector<std::vector<int>> dc = {
      {0, 9, 43}, {9},      {43, 34, 8}, {34, 13}, {1, 10, 24, 28}, {24, 41}, {41, 12}, {28, 14},
      {2, 11, 25, 29}, {25, 40}, {40, 13}, {29, 15}, {6, 30}, {30, 14}, {7}, {10, 20}, {20, 46},
      {46, 7}, {11, 21}, {21, 45}, {45, 7}, {8}, {47, 8}, {12, 37, 44}, {44, 7}, {13, 47}, {37, 13},
      {14, 39, 26, 31, 42}, {39, 12}, {26, 16}, {42, 35}, {35, 0}, {15, 38, 27}, {38, 13}, {27, 17},
      {16, 32}, {32, 48}, {48, 17}, {17}, {18, 16}, {19, 17}, {3, 22}, {22, 14}, {4, 23}, {23, 15},
      {5, 36}, {36, 15}, {15, 31}, {31, 15}};
  // Within a phase: element offsets from the phase base.
  const std::vector<std::vector<int>> ac = {{0},      {1},      {2},  {7, 0, 9}, {8, 1, 10}, {9, 2, 1},
                                            {10, 2, 0}, {11, 3}, {12, 4}, {13, 4},   {3, 7},     {4, 8},
                                            {5, 11},  {6, 12}};
  const NetworkGraph& g = system->graph();
  ASSERT_EQ(g.count, 91);
  auto check = [&](int node, const std::vector<int>& row, int base) {
    const NetworkNode& n = g.nodes[node];
    EXPECT_EQ(ElementIndex(n.element), base + row[0]) << "node " << node;
    ASSERT_EQ(n.successor_count, static_cast<int32_t>(row.size()) - 1) << "node " << node;
    for (size_t s = 1; s < row.size(); ++s)
      EXPECT_EQ(ElementIndex(n.successors[s - 1]), base + row[s]) << "node " << node << " successor " << s;
  };
  for (size_t i = 0; i < dc.size(); ++i) check(static_cast<int>(i), dc[i], 0);
  for (int phase_base : {49, 63, 77})
    for (size_t k = 0; k < ac.size(); ++k) check(phase_base + static_cast<int>(k), ac[k], phase_base);
}

TEST_F(ElectricalSystemTest, EveryWiredElementNamesItsLastNodeAndK23HasNone) {
  const NetworkGraph& g = system->graph();
  EXPECT_EQ(+d->out.RightMainBus.NodeIndex, 47);
  for (int32_t i = 0; i < g.count; ++i) {
    EXPECT_NE(g.nodes[i].element, &d->out.K23);
    EXPECT_EQ(g.nodes[i].enabled, 1);
  }
  for (int i = 0; i < electricTypeOutputs::kElementCount; ++i) {
    if (i == 33) continue;
    const E& e = Element(i);
    ASSERT_GE(+e.NodeIndex, 0) << i;
    ASSERT_LT(+e.NodeIndex, g.count) << i;
    EXPECT_EQ(g.nodes[e.NodeIndex].element, &e) << i;
    for (int32_t later = e.NodeIndex + 1; later < g.count; ++later)
      EXPECT_NE(g.nodes[later].element, &e) << "element " << i << " has a later node";
  }
}

TEST_F(ElectricalSystemTest, ConstructionSetsTheStartingSwitchesAndClearsWiredFailures) {
  const auto& c = d->control;
  for (uint8_t sw : {c.batMaster, c.dcExtPower, c.mainBat, c.auxBat, c.stbyBat, c.dcGen1, c.dcGen2, c.acGen1,
                     c.acGen2})
    EXPECT_EQ(sw, 1);
  EXPECT_EQ(+c.mainBusTie, 0);
  EXPECT_EQ(+c.acExtPower, 0);
  EXPECT_EQ(+d->gpuRequested, 1);
  EXPECT_EQ(+d->gpuTimer, 0);
  EXPECT_EQ(+d->out.advcau_bright, 255);
  for (int i = 0; i < electricTypeOutputs::kElementCount; ++i) {
    EXPECT_EQ(+Element(i).Voltage, 0.0) << i;
    EXPECT_EQ(+Element(i).extFailure, 0) << i;
  }
}

TEST_F(ElectricalSystemTest, AFailureSetBeforeConstructionIsClearedByTheWiring) {
  // A block fetched again by a second system object keeps its live values, but
  // wiring clears every wired element's failure word; K23 keeps its own.
  d->out.dcGen1.extFailure = 1;
  d->out.K23.extFailure = 1;
  CElectricalSystem second(&registry);
  EXPECT_EQ(second.block(), d);
  EXPECT_EQ(+d->out.dcGen1.extFailure, 0);
  EXPECT_EQ(+d->out.K23.extFailure, 1);
  // The first teardown frees the shared block; the second finds it gone.
}

TEST_F(ElectricalSystemTest, TheFullPassFirstComesOnTheFourthPass) {
  // The full pass copies the engine values; the other passes only solve.
  GetFADECSystemData(&registry)->FADEC_engines[0].sensors.Nh = 42.0;
  std::vector<uint16_t> phases;
  std::vector<double> copied;
  for (int i = 0; i < 9; ++i) {
    system->RunPass();
    phases.push_back(system->phase());
    copied.push_back(+d->sensors.eng1_Nh);
  }
  EXPECT_EQ(phases, (std::vector<uint16_t>{1, 2, 3, 0, 1, 2, 3, 0, 1}));
  EXPECT_EQ(copied, (std::vector<double>{0, 0, 0, 42, 42, 42, 42, 42, 42}));
}

TEST_F(ElectricalSystemTest, TruVoltagesFollowTheirInputBreakersOneSolveLate) {
  // AC generator 1 of phase B onto the left AC bus through K1A, generator 2
  // onto the right one through K2A.
  d->out.acB.K1a.State = 1;
  d->out.acB.K2a.State = 1;
  d->CBs.ACVAR_b[2][2].powered = 1;
  d->CBs.ACVAR_b[2][5].powered = 1;

  system->SolveNetwork();
  const double left_bus = d->out.acB.LeftACBus.Voltage;
  ASSERT_GT(left_bus, 100.0);
  EXPECT_NEAR(d->out.LeftTRU.SourceVoltage, left_bus / 4.067, 1e-9);
  EXPECT_NEAR(d->out.RightTRU.SourceVoltage, d->out.acB.RightACBus.Voltage / 4.067, 1e-9);
  EXPECT_LT(+d->out.LeftTRU.Voltage, 1.0) << "the TRU itself was solved with its old source voltage";

  for (int i = 0; i < 20; ++i) system->SolveNetwork();
  EXPECT_NEAR(d->out.LeftTRU.SourceVoltage, 135.0 / 4.067, 0.2);
  EXPECT_NEAR(d->out.LeftTRU.Voltage, d->out.LeftTRU.SourceVoltage, 0.5);

  // A phase whose breaker is out of power does not count; the best-fed one does.
  d->CBs.ACVAR_b[2][2].powered = 0;
  system->SolveNetwork();
  EXPECT_EQ(+d->out.LeftTRU.SourceVoltage, 0.0);
  d->out.acA.K1a.State = 1;
  d->CBs.ACVAR_a[2][2].powered = 1;
  for (int i = 0; i < 20; ++i) system->SolveNetwork();
  EXPECT_NEAR(d->out.LeftTRU.SourceVoltage, d->out.acA.LeftACBus.Voltage / 4.067, 1e-9);
  EXPECT_GT(+d->out.LeftTRU.SourceVoltage, 30.0);
}

// Contactor states a pilot's battery-only start gives: each battery onto its
// battery bus and main bus, the main buses onto the essential buses through
// their one-way relays, and the bus tie closed.
void SetBatteryOnlyContactors(electricTypeOutputs& o) {
  o.K7.State = 1;   // aux battery onto the left main bus
  o.K8.State = 1;   // main battery onto the right main bus
  o.K3.State = 1;   // aux battery toward the left essential bus
  o.K4.State = 1;   // main battery toward the right essential bus
  o.K21.State = 1;  // bus tie
}

TEST_F(ElectricalSystemTest, OnBatteriesTheDcBusesSettleNearBatteryVoltage) {
  SetBatteryOnlyContactors(d->out);
  for (int i = 0; i < 100; ++i) system->SolveNetwork();

  const electricTypeOutputs& o = d->out;
  for (const E* bus : {&o.LeftMainBus, &o.RightMainBus, &o.LeftEssentialBus, &o.RightEssentialBus,
                       &o.MainBatteryBus, &o.AuxBatteryBus, &o.SbyBatteryBus}) {
    EXPECT_GT(+bus->Voltage, 22.0) << bus->Name;
    EXPECT_LT(+bus->Voltage, 25.5) << bus->Name;
  }
  EXPECT_LT(+o.LeftSecondaryBus.Voltage, 1.0) << "K5 is open";
  EXPECT_LT(+o.mainBattery.Load, 0.0) << "discharging";
  EXPECT_LT(+o.auxBattery.Load, 0.0) << "discharging";
  EXPECT_GT(+o.LeftMainBus.Load, 0.0);
  EXPECT_EQ(+o.dcGen1.Load, 0.0);
  EXPECT_TRUE(NetworkIsFinite(system->graph()));
}

TEST_F(ElectricalSystemTest, GroundPowerCarriesTheDcNetworkAndChargesTheBatteries) {
  electricTypeOutputs& o = d->out;
  SetBatteryOnlyContactors(o);
  o.K9.State = 1;  // external power onto the left main bus
  o.acA.K3a.State = 1;  // AC ground power onto the cross-tie
  o.acA.K1a.State = 2;  // the left AC bus onto the cross-tie
  for (int i = 0; i < 200; ++i) system->SolveNetwork();

  // Between the ground unit's 28 V and the batteries it charges; the right
  // main bus, behind the tie, a little lower than the left.
  for (const E* bus : {&o.LeftMainBus, &o.RightMainBus, &o.LeftEssentialBus, &o.RightEssentialBus}) {
    EXPECT_GT(+bus->Voltage, 25.5) << bus->Name;
    EXPECT_LT(+bus->Voltage, 28.0) << bus->Name;
  }
  EXPECT_GT(+o.LeftMainBus.Voltage, +o.RightMainBus.Voltage);
  EXPECT_GT(+o.DCextPower.Load, 0.0) << "external power delivers";
  EXPECT_GT(+o.mainBattery.Load, 0.0) << "charging";
  EXPECT_GT(+o.auxBattery.Load, 0.0) << "charging";
  EXPECT_NEAR(o.acA.LeftACBus.Voltage, 135.0, 1.0);
  EXPECT_GT(+o.acA.ACExtPower.Load, 0.0);
  EXPECT_LT(+o.acA.RightACBus.Voltage, 1.0) << "K2A is open";
  EXPECT_EQ(+o.acC.LeftACBus.Load, 0.0) << "phase C buses compute no load";
}

TEST_F(ElectricalSystemTest, TeardownFreesTheBlockAndItsTables) {
  system.reset();
  EXPECT_EQ(registry.getObject("Electrical System Data"), nullptr);
  EXPECT_EQ(registry.getObject("ICP Electrical System main"), nullptr);
  EXPECT_EQ(registry.getObject("ICP Electrical System CB"), nullptr);
  EXPECT_NE(registry.getObject("FADEC System data"), nullptr) << "read blocks belong to their owners";
}

}  // namespace
