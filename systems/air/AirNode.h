#pragma once
#include <cstdint>

#include "blocks/AirSystemData.h"

// The network step runs this many sub-steps on each air pass, 125 passes a
// second at the normal rate; the indications and the outflow valve are
// worked out at the end of each sub-step.
inline constexpr int kAirSubStepsPerPass = 2;
inline constexpr double kAirPassesPerSecond = 125.0;
inline constexpr double kCabinStepsPerSecond = kAirPassesPerSecond * kAirSubStepsPerPass;

// Node kinds. Only a source behaves differently in a transfer: it adds its
// head to what it offers and passes almost nothing while it stands still.
inline constexpr uint8_t kAirNodePlenum = 1;
inline constexpr uint8_t kAirNodeDuct = 2;
inline constexpr uint8_t kAirNodeSource = 3;

// Indices of the nodes the network step, the cabin steps and the controllers
// address by name.
enum AirNodeIndex : int {
  kAtmosphereNode = 0,
  kEngine1HpCompressorNode = 1,
  kEngine1LpCompressorNode = 2,
  kEngine1HpValveNode = 3,
  kEngine1DeiceBootNode = 4,
  kEngine1NacelleValveNode = 5,
  kEngine1WingIsolationNode = 6,
  kEngine2HpCompressorNode = 7,
  kEngine2LpCompressorNode = 8,
  kEngine2HpValveNode = 9,
  kEngine2DeiceBootNode = 10,
  kEngine2NacelleValveNode = 11,
  kEngine2WingIsolationNode = 12,
  kApuCompressorNode = 13,
  kApuIsolationValveNode = 14,
  kPackflowValveNode = 15,
  kReheaterNode = 16,
  kLeftPackBypassValveNode = 17,
  kLeftAirCycleMachineNode = 18,
  kLeftTurbineShutoffValveNode = 19,
  kLeftMixerNode = 20,
  kLeftRecycleCheckValveNode = 21,
  kLeftRamAirPortNode = 22,
  kLeftRamCheckValveNode = 23,
  kFlightDeckNode = 24,
  kRightPackBypassValveNode = 25,
  kRightAirCycleMachineNode = 26,
  kRightTurbineShutoffValveNode = 27,
  kRightMixerNode = 28,
  kRightRecycleCheckValveNode = 29,
  kRightRamAirPortNode = 30,
  kRightRamCheckValveNode = 31,
  kCabinNode = 32,
  kRecirculationFanNode = 33,
};

// What a source adds to its outflow at its present drive [0.1 psi]; 0 for
// nodes whose source pressure is 0.
inline double SourceHead(const AirNode& node) {
  return static_cast<double>(node.sourcePressure) * node.drive / 100.0;
}
