#include "systems/air/DuctNetwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>

#include "systems/air/AirNode.h"

namespace {

double TotalMass(const AirSystemComponents& network) {
  double total = 0;
  for (const AirNode& node : network.nodes) total += node.mass;
  return total;
}

// The default network with both engines' compressors running, settled for a
// few sub-steps so that air moves along every path.
AirSystemComponents RunningNetwork() {
  AirSystemComponents network = AirNodeDefaults();
  SetAtmosphereAndSources(network, AirNodeDefaults(), 14.128, 15.0f);
  for (int compressor : {kEngine1HpCompressorNode, kEngine1LpCompressorNode, kEngine2HpCompressorNode,
                         kEngine2LpCompressorNode})
    network.nodes[compressor].drive = 100;
  for (int i = 0; i < 50; ++i) RunAirSubStepLinks(network, false, 0, AirTransferConditions{15.0f, 1.0f});
  return network;
}

}  // namespace

TEST(DuctNetwork, LinksRunFromTheIntakesToTheCabinInTheirOrder) {
  const char* const kLinkNames[][2] = {
      {"engine1_HP_compressor", "Atmosphere"},
      {"engine1_LP_compressor", "Atmosphere"},
      {"engine1_HP_valve", "engine1_HP_compressor"},
      {"engine1_deice_boot", "engine1_LP_compressor"},
      {"engine1_deice_boot", "engine1_HP_valve"},
      {"engine1_nacelle_flowcntrl_valve", "engine1_LP_compressor"},
      {"engine1_nacelle_flowcntrl_valve", "engine1_HP_valve"},
      {"engine1_wing_isolation_checkvalve", "engine1_nacelle_flowcntrl_valve"},
      {"engine2_HP_compressor", "Atmosphere"},
      {"engine2_LP_compressor", "Atmosphere"},
      {"engine2_HP_valve", "engine2_HP_compressor"},
      {"engine2_deice_boot", "engine2_LP_compressor"},
      {"engine2_deice_boot", "engine2_HP_valve"},
      {"engine2_nacelle_flowcntrl_valve", "engine2_LP_compressor"},
      {"engine2_nacelle_flowcntrl_valve", "engine2_HP_valve"},
      {"engine2_wing_isolation_checkvalve", "engine2_nacelle_flowcntrl_valve"},
      {"engine2_deice_boot", "engine1_deice_boot"},
      {"engine1_deice_boot", "engine2_deice_boot"},
      {"APU_bleed_compressor", "Atmosphere"},
      {"APU_isolation_valve", "APU_bleed_compressor"},
      {"packflow_cntrl_shutoff_valve", "APU_isolation_valve"},
      {"packflow_cntrl_shutoff_valve", "engine1_wing_isolation_checkvalve"},
      {"packflow_cntrl_shutoff_valve", "engine2_wing_isolation_checkvalve"},
      {"reheater", "packflow_cntrl_shutoff_valve"},
      {"left_pack_bypass_valve", "packflow_cntrl_shutoff_valve"},
      {"left_air_cycle_machine", "left_pack_bypass_valve"},
      {"left_turbine_shutoff_valve", "reheater"},
      {"left_air_cycle_machine", "left_turbine_shutoff_valve"},
      {"right_pack_bypass_valve", "packflow_cntrl_shutoff_valve"},
      {"right_air_cycle_machine", "right_pack_bypass_valve"},
      {"right_turbine_shutoff_valve", "reheater"},
      {"right_air_cycle_machine", "right_turbine_shutoff_valve"},
      {"left_mixer", "left_air_cycle_machine"},
      {"cabin", "left_mixer"},
      {"left_RAM_check_valve", "left_RAM_air_port"},
      {"cabin", "left_RAM_check_valve"},
      {"right_mixer", "right_air_cycle_machine"},
      {"flight_deck", "right_mixer"},
      {"right_RAM_check_valve", "right_RAM_air_port"},
      {"flight_deck", "right_RAM_check_valve"},
      {"recirculation_fan", "cabin"},
      {"left_recycle_check_valve", "recirculation_fan"},
      {"left_mixer", "left_recycle_check_valve"},
      {"right_recycle_check_valve", "recirculation_fan"},
      {"right_mixer", "right_recycle_check_valve"},
      {"cabin", "flight_deck"},
  };
  static_assert(std::size(kLinkNames) == kAirLinkCount);
  const AirSystemComponents& nodes = AirNodeDefaults();
  for (int i = 0; i < kAirLinkCount; ++i) {
    EXPECT_EQ(std::string(nodes.nodes[kAirLinks[i].downstream].name), kLinkNames[i][0]) << "link " << i;
    EXPECT_EQ(std::string(nodes.nodes[kAirLinks[i].upstream].name), kLinkNames[i][1]) << "link " << i;
  }
}

TEST(DuctNetwork, ASubStepMovesAirButKeepsTheNetworksMass) {
  // The atmosphere is a node like the others within a sub-step, so every
  // transfer and every leak only moves mass between nodes.
  AirSystemComponents network = RunningNetwork();
  const double total = TotalMass(network);
  const double cabin_mass = network.nodes[kCabinNode].mass;
  network.nodes[kCabinNode].leak = 0.2f;
  RunAirSubStepLinks(network, true, 0.01f, AirTransferConditions{15.0f, 1.0f});
  EXPECT_NEAR(TotalMass(network), total, 1e-12 * total);
  EXPECT_NE(+network.nodes[kCabinNode].mass, cabin_mass);
  EXPECT_TRUE(IsAirNetworkFinite(network));
}

TEST(DuctNetwork, BootAirAddsTheCrossLinksAndTheirLeaks) {
  // GIVEN the same running network twice
  const AirSystemComponents start = RunningNetwork();
  AirSystemComponents without = start;
  AirSystemComponents with = start;
  for (AirNode& node : without.nodes) node.flow = 0;
  for (AirNode& node : with.nodes) node.flow = 0;
  // WHEN one sub-step runs without and one with boot air
  RunAirSubStepLinks(without, false, 0, AirTransferConditions{15.0f, 1.0f});
  RunAirSubStepLinks(with, true, 0, AirTransferConditions{15.0f, 1.0f});
  // THEN each boot leaks once more to the atmosphere, and nothing else changes
  // ahead of the boots
  for (int boot : {kEngine1DeiceBootNode, kEngine2DeiceBootNode})
    EXPECT_GT(+with.nodes[boot].flow, +without.nodes[boot].flow) << boot;
  EXPECT_EQ(+with.nodes[kEngine1HpValveNode].mass, +without.nodes[kEngine1HpValveNode].mass);
}

TEST(DuctNetwork, TheReheaterCoolsByTheAirThatLeftItBefore) {
  struct Row {
    float flow;
    float expected_degc;
    const char* note;
  };
  const Row rows[] = {
      {0, 80.0f, "no flow, no cooling"},
      {1.0f / 750, 41.2f, "w = 1: halfway to 2.4 degC"},
      {3.0f / 750, 21.8f, "w = 3: three quarters of the way"},
      {1000, 2.4f, "a large flow: at 2.4 degC"},
  };
  for (const Row& row : rows) {
    AirNode reheater = AirNodeDefaults().nodes[kReheaterNode];
    reheater.temperature = 80;
    CoolReheater(reheater, row.flow);
    EXPECT_NEAR(reheater.temperature, row.expected_degc, 1e-3) << row.note;
  }
}

TEST(DuctNetwork, SourcesOfferTheAmbientPressurePlusTheirHeads) {
  struct Row {
    double ambient_psi;
    const char* note;
  };
  for (const Row& row : {Row{14.128, "sea level"}, Row{10.91, "8000 ft"}, Row{5.46, "25000 ft and above"}}) {
    SCOPED_TRACE(row.note);
    AirSystemComponents network = AirNodeDefaults();
    // Heads come from the default table, not from the value the last call set.
    network.nodes[kEngine1HpCompressorNode].sourcePressure = 9999;
    SetAtmosphereAndSources(network, AirNodeDefaults(), row.ambient_psi, -20.0f);
    const double p = row.ambient_psi * 10;
    EXPECT_NEAR(network.nodes[kAtmosphereNode].mass, 1e7 * row.ambient_psi * 0.01, 1e-6);
    EXPECT_EQ(+network.nodes[kAtmosphereNode].pressure, 0) << "left for the transfers";
    for (int port : {kLeftRamAirPortNode, kRightRamAirPortNode}) {
      EXPECT_NEAR(network.nodes[port].sourcePressure, p * 1.5, 1e-4);
      EXPECT_EQ(+network.nodes[port].temperature, -20.0f);
    }
    EXPECT_NEAR(network.nodes[kEngine1HpCompressorNode].sourcePressure, p + 350, 1e-4);
    EXPECT_NEAR(network.nodes[kEngine2LpCompressorNode].sourcePressure, p + 250, 1e-4);
    EXPECT_NEAR(network.nodes[kApuCompressorNode].sourcePressure, p + 150, 1e-4);
    EXPECT_EQ(+network.nodes[kRecirculationFanNode].sourcePressure, 7.0f) << "the fan keeps its own head";
  }
}

TEST(DuctNetwork, TheInvariantCatchesANonFiniteNode) {
  AirSystemComponents network = AirNodeDefaults();
  EXPECT_TRUE(IsAirNetworkFinite(network));
  network.nodes[kLeftMixerNode].temperature = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(IsAirNetworkFinite(network));
  network = AirNodeDefaults();
  network.nodes[kCabinNode].pressure = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(IsAirNetworkFinite(network));
}
