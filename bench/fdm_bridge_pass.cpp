// Cost of one full pass of the flight-dynamics bridge on the project's
// aircraft: inputs, the 8 ms step, the outputs with their filters, and the
// magnetic-variation and sun keys; once parked, once flying.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "blocks/FDESystemData.h"
#include "blocks/StatesSystemData.h"
#include "fdm/CFDESystem.h"
#include "framework/CProp.h"
#include "framework/Random.h"
#include "tests/fdm/KVZ2R9Aircraft.h"

namespace {

// Both rows share this body; the flag changes only the starting altitude and speeds, so their
// times differ by flight state alone.
void Run(benchmark::State& state, bool flying) {
  CProp registry;
  StatesSystemData* states = GetStatesSystemData(&registry);
  // Product id and folder go in before the bridge is constructed, because modelLoaded is tested
  // straight after construction.
  std::snprintf(states->productId, sizeof states->productId, "%s", "KVZ2R9");
  std::snprintf(states->installFolder, sizeof states->installFolder, "%s", InstallFolder().string().c_str());
  states->time_GMT = {0, 0, 12, 15, 6, 2026, 0.0, 0};
  states->time_LOCAL = states->time_GMT;
  // The fixed seed repeats the same sequence in every run; declared before the bridge, the
  // generator is destroyed after it.
  Random15 random(7);
  auto bridge = std::make_unique<CFDESystem>(&registry);
  bridge->SetRandom(random);
  FDESystemData* d = bridge->block();
  if (!d || d->modelLoaded == 0) {
    state.SkipWithError("the aircraft did not load");
    return;
  }
  FDESystemPositionType& host = d->position_loopback;
  host.latitude_rad = 0.83;
  host.longitude_rad = 0.22;
  host.altitude_m = flying ? 3000.0 : 503.0;
  host.heading_rad = 1.0;
  host.u_fps = flying ? 300.0 : 0.0;
  d->position.altitude_m = host.altitude_m;
  d->reportedAGL_m = 500.0;
  // These are knots while u_fps is feet per second: 300 ft/s is about 178 kt, so 180 roughly
  // agrees.
  d->vision_GS = d->flightInstrumentData.TAS_kt = flying ? 180.0 : 0.0;
  // The reposition request is up for one pass only, after the host position is filled in.
  d->commendReposition = 1;
  bridge->Run(1);
  d->commendReposition = 0;
  // At the 8 ms step this is 2.4 s of untimed flight.
  for (int i = 0; i < 300; ++i) bridge->Run(1);  // settled
  for (auto _ : state) {
    bridge->Run(1);
    benchmark::DoNotOptimize(d->position.latitude_rad);
  }
}

void BM_BridgePassParked(benchmark::State& state) { Run(state, false); }
void BM_BridgePassFlying(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_BridgePassParked);
BENCHMARK(BM_BridgePassFlying);

}  // namespace
