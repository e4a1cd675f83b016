#include "systems/air/DuctNetwork.h"

#include <cmath>
#include <initializer_list>

#include "systems/air/AirNode.h"

const std::array<AirLink, kAirLinkCount> kAirLinks = {{
    // Engine 1: intakes, HP valve, deice boot and nacelle valve, wing isolation.
    {kEngine1HpCompressorNode, kAtmosphereNode},
    {kEngine1LpCompressorNode, kAtmosphereNode},
    {kEngine1HpValveNode, kEngine1HpCompressorNode},
    {kEngine1DeiceBootNode, kEngine1LpCompressorNode},
    {kEngine1DeiceBootNode, kEngine1HpValveNode},
    {kEngine1NacelleValveNode, kEngine1LpCompressorNode},
    {kEngine1NacelleValveNode, kEngine1HpValveNode},
    {kEngine1WingIsolationNode, kEngine1NacelleValveNode},
    // Engine 2, alike.
    {kEngine2HpCompressorNode, kAtmosphereNode},
    {kEngine2LpCompressorNode, kAtmosphereNode},
    {kEngine2HpValveNode, kEngine2HpCompressorNode},
    {kEngine2DeiceBootNode, kEngine2LpCompressorNode},
    {kEngine2DeiceBootNode, kEngine2HpValveNode},
    {kEngine2NacelleValveNode, kEngine2LpCompressorNode},
    {kEngine2NacelleValveNode, kEngine2HpValveNode},
    {kEngine2WingIsolationNode, kEngine2NacelleValveNode},
    // Boot air cross-connection.
    {kEngine2DeiceBootNode, kEngine1DeiceBootNode},
    {kEngine1DeiceBootNode, kEngine2DeiceBootNode},
    // APU, then everything into the packflow valve and on into the reheater.
    {kApuCompressorNode, kAtmosphereNode},
    {kApuIsolationValveNode, kApuCompressorNode},
    {kPackflowValveNode, kApuIsolationValveNode},
    {kPackflowValveNode, kEngine1WingIsolationNode},
    {kPackflowValveNode, kEngine2WingIsolationNode},
    {kReheaterNode, kPackflowValveNode},
    // The two packs: bypass valve and turbine path into each air cycle machine.
    {kLeftPackBypassValveNode, kPackflowValveNode},
    {kLeftAirCycleMachineNode, kLeftPackBypassValveNode},
    {kLeftTurbineShutoffValveNode, kReheaterNode},
    {kLeftAirCycleMachineNode, kLeftTurbineShutoffValveNode},
    {kRightPackBypassValveNode, kPackflowValveNode},
    {kRightAirCycleMachineNode, kRightPackBypassValveNode},
    {kRightTurbineShutoffValveNode, kReheaterNode},
    {kRightAirCycleMachineNode, kRightTurbineShutoffValveNode},
    // Left pack and ram air to the cabin, right pack and ram air to the flight deck.
    {kLeftMixerNode, kLeftAirCycleMachineNode},
    {kCabinNode, kLeftMixerNode},
    {kLeftRamCheckValveNode, kLeftRamAirPortNode},
    {kCabinNode, kLeftRamCheckValveNode},
    {kRightMixerNode, kRightAirCycleMachineNode},
    {kFlightDeckNode, kRightMixerNode},
    {kRightRamCheckValveNode, kRightRamAirPortNode},
    {kFlightDeckNode, kRightRamCheckValveNode},
    // Recirculation back into both mixers, and the flight deck into the cabin.
    {kRecirculationFanNode, kCabinNode},
    {kLeftRecycleCheckValveNode, kRecirculationFanNode},
    {kLeftMixerNode, kLeftRecycleCheckValveNode},
    {kRightRecycleCheckValveNode, kRecirculationFanNode},
    {kRightMixerNode, kRightRecycleCheckValveNode},
    {kCabinNode, kFlightDeckNode},
}};

namespace {

// Ram air reaches the ports at 1.5 times the ambient pressure.
constexpr double kRamPressureRatio = 1.5;
// The reheater cools toward this [degC]; its flow is scaled by this factor.
constexpr float kReheaterCoolTemperature_degc = 2.4f;
constexpr float kReheaterFlowScale = 7500.0f / 10.0f;

constexpr int kCompressorNodes[] = {kEngine1HpCompressorNode, kEngine1LpCompressorNode, kEngine2HpCompressorNode,
                                    kEngine2LpCompressorNode, kApuCompressorNode};

void RunLinks(AirSystemComponents& network, int first, int last, const AirTransferConditions& conditions) {
  for (int i = first; i <= last; ++i) RunAirLink(network, kAirLinks[i], conditions);
}

}  // namespace

void RunAirLink(AirSystemComponents& network, const AirLink& link, const AirTransferConditions& conditions) {
  AirNode& downstream = network.nodes[link.downstream];
  AirNode& upstream = network.nodes[link.upstream];
  TransferAir(downstream, upstream, upstream.opening, conditions);
  TransferAir(network.nodes[kAtmosphereNode], downstream, downstream.leak, conditions);
}

void SetAtmosphereAndSources(AirSystemComponents& network, const AirSystemComponents& defaults, double ambient_psi,
                             float outside_air_temperature_degc) {
  AirNode& atmosphere = network.nodes[kAtmosphereNode];
  atmosphere.mass = atmosphere.volume * ambient_psi * kMassPerVolumePsi;

  const double ambient_pressure = ambient_psi * 10.0;
  for (int port : {kLeftRamAirPortNode, kRightRamAirPortNode}) {
    network.nodes[port].sourcePressure = static_cast<float>(ambient_pressure * kRamPressureRatio);
    network.nodes[port].temperature = outside_air_temperature_degc;
  }
  for (int compressor : kCompressorNodes)
    network.nodes[compressor].sourcePressure =
        static_cast<float>(ambient_pressure + defaults.nodes[compressor].sourcePressure);
}

void CoolReheater(AirNode& reheater, float previous_reheater_flow) {
  const float w = previous_reheater_flow * kReheaterFlowScale;
  reheater.temperature = (reheater.temperature + kReheaterCoolTemperature_degc * w) / (w + 1.0f);
}

void RunAirSubStepLinks(AirSystemComponents& network, bool is_boot_air_selected, float previous_reheater_flow,
                        const AirTransferConditions& conditions) {
  RunLinks(network, 0, kBootCrossLinkFirst - 1, conditions);
  if (is_boot_air_selected) RunLinks(network, kBootCrossLinkFirst, kBootCrossLinkLast, conditions);
  RunLinks(network, kBootCrossLinkLast + 1, kReheaterLink, conditions);
  CoolReheater(network.nodes[kReheaterNode], previous_reheater_flow);
  RunLinks(network, kReheaterLink + 1, kAirLinkCount - 1, conditions);
}

bool IsAirNetworkFinite(const AirSystemComponents& network) {
  for (const AirNode& node : network.nodes)
    if (!std::isfinite(node.mass) || !std::isfinite(node.pressure) || !std::isfinite(node.temperature))
      return false;
  return true;
}
