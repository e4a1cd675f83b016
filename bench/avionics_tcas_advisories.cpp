// Cost of one advisory cycle of the traffic computer with a full table of 30
// converging aircraft, so that every band is searched and scored: it runs once
// per 128 passes (about once a second) and should stay under 200 us.
#include <benchmark/benchmark.h>

#include <numbers>

#include "bench/BenchBudget.h"
#include "avionics/CTCASSystem.h"
#include "avionics/TCASGeometry.h"
#include "blocks/FDESystemData.h"
#include "framework/CProp.h"

namespace {

void BM_TCASAdvisoryCycle(benchmark::State& state) {
  CProp registry;
  Random15 random(1);
  CTCASSystem tcas(&registry, random);
  FDESystemData& fde = *GetFDESystemData(&registry);
  fde.position.latitude_rad = 0.8;
  fde.position.longitude_rad = 0.2;
  fde.position.altitude_m = 3000.0;
  fde.GS = 250.0;
  TCASSystemData& b = *tcas.block();
  const double own_alt_ft = 3000.0 * 3.2808399;
  for (int i = 0; i < TCASSystemData::kTraffic; ++i) {
    // Spread ahead within 4 nm, heading back towards own aircraft.
    const double bearing_rad = (i - 15) * 2.0 * std::numbers::pi / 180.0;
    const TCASLatLon p = GreatCircleDestination(0.8, 0.2, bearing_rad, 1.5 + 0.08 * i);
    TCASTrafficRecord& r = b.tcasTraffic[i];
    r.lat = static_cast<float>(p.lat_rad);
    r.lon = static_cast<float>(p.lon_rad);
    r.alt = static_cast<float>(own_alt_ft + (i % 7 - 3) * 200.0);
    r.id = 1000u + static_cast<uint32_t>(i);
    r.heading = static_cast<float>(bearing_rad + std::numbers::pi);
    r.gs = 220;
    r.vs = static_cast<int16_t>((i % 5 - 2) * 500);
    b.tcasVisionPlaneIndex[i] = r.id;
  }
  b.tcasTrafficCount = TCASSystemData::kTraffic;
  b.tcasVisionPlaneCount = TCASSystemData::kVisionPlanes;
  tcas.GatherInputs();
  benchbudget::CpuBudget budget(state, 200.0);
  for (auto _ : state) {
    tcas.RunAdvisoryCycle();
    benchmark::DoNotOptimize(b.tcasVSColors[0]);
  }
  budget.Check();
  state.counters["state"] = b.TCAS_advisory_state;
}
BENCHMARK(BM_TCASAdvisoryCycle)->Unit(benchmark::kMicrosecond);

}  // namespace
