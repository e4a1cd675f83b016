// Cost of one duct-network step of the air system: two sub-steps of the 46
// links with their leaks (up to 184 transfers) and the cabin steps twice. It
// runs up to 64 times per 8 ms tick at the highest simulation rate.
#include <benchmark/benchmark.h>

#include "framework/CProp.h"
#include "systems/air/AirNode.h"
#include "systems/air/CAirSystem.h"

namespace {

void BM_AirStepNetwork(benchmark::State& state) {
  CProp registry;
  CAirSystem air(&registry);
  AirSystemData& block = *air.block();
  // Both engines' compressors running, so every path carries air.
  for (int compressor : {kEngine1HpCompressorNode, kEngine1LpCompressorNode, kEngine2HpCompressorNode,
                         kEngine2LpCompressorNode})
    block.airSystem.nodes[compressor].drive = 100;
  block.logic.flightDeckDoorOpening = 1;
  for (int i = 0; i < 1000; ++i) air.StepNetwork();
  for (auto _ : state) {
    air.StepNetwork();
    benchmark::DoNotOptimize(block.airSystem.nodes[kCabinNode].mass);
  }
}
BENCHMARK(BM_AirStepNetwork);

}  // namespace
