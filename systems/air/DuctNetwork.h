#pragma once
#include <array>
#include <cstdint>

#include "blocks/AirSystemData.h"
#include "systems/air/TransferAir.h"

// One link of the duct network: air moves from the upstream node to the
// downstream node (or back) through the upstream node's opening.
struct AirLink {
  uint8_t downstream;
  uint8_t upstream;
};

inline constexpr int kAirLinkCount = 46;
// Links in the order a sub-step runs them, from the compressor intakes to the
// cabin: each transfer sees what the transfers before it left.
extern const std::array<AirLink, kAirLinkCount> kAirLinks;

// The two cross-connections between the deice boots, run only while boot air
// is selected, and the link into the reheater, after which it cools.
inline constexpr int kBootCrossLinkFirst = 16;
inline constexpr int kBootCrossLinkLast = 17;
inline constexpr int kReheaterLink = 23;

// Conversions of the network's units.
inline constexpr double kFeetPerMetre = 3.2808399;
// Mass a node of unit volume holds per psi (mass = volume x psi x 0.01).
inline constexpr double kMassPerVolumePsi = 0.01;

// The air along the link, then the downstream node's leak to the atmosphere.
void RunAirLink(AirSystemComponents& network, const AirLink& link, const AirTransferConditions& conditions);

// Sets the atmosphere to the ambient pressure, and the ram-air ports and the
// compressors to what they offer on top of it, from their nominal heads in
// the default table.
void SetAtmosphereAndSources(AirSystemComponents& network, const AirSystemComponents& defaults,
                             double ambient_psi, float outside_air_temperature_degc);

// Moves the reheater's temperature toward 2.4 degC, the faster the more air
// left it during the previous network step.
void CoolReheater(AirNode& reheater, float previous_reheater_flow);

// One sub-step's 46 links (44 without boot air) with the reheater cooling in
// its place; the cabin steps that follow each sub-step are the caller's.
void RunAirSubStepLinks(AirSystemComponents& network, bool is_boot_air_selected, float previous_reheater_flow,
                        const AirTransferConditions& conditions);

// Mass, pressure and temperature of every node are finite numbers: the
// invariant every network step keeps.
bool IsAirNetworkFinite(const AirSystemComponents& network);
