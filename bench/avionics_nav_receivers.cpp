// Cost of one station search of the radio-navigation receivers with both
// in-range lists full (1023 navaids and 1023 localizers, six slots tuned),
// and of one receiver step over the six computed slots.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "avionics/CNavSystem.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/NavDataSystemData.h"
#include "blocks/StallSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"

namespace {

constexpr uint32_t kFull = 1023;

// The blocks the receivers read, powered, with facility arrays spread around
// the aircraft and every one of them listed in range; freed in reverse.
struct Blocks {
  Blocks() : navaids(kFull), ils(kFull) {
    GetStatesSystemData(&registry);
    fde = GetFDESystemData(&registry);
    electrics = GetElectricalSystemData(&registry);
    GetEFISSystemData(&registry);
    GetStallSystemData(&registry);
    nav_data = GetNavDataSystemData(&registry);
    electricsCBsType& cb = electrics->CBs;
    for (electricsCBType* c : {&cb.LeftDC[2][6], &cb.Avionics[3][8], &cb.Avionics[5][4], &cb.Avionics[4][8],
                               &cb.Avionics[3][7], &cb.Avionics[4][7]})
      c->powered = 1;
    fde->position.latitude_rad = 0.8;
    fde->position.longitude_rad = 0.1;
    fde->position.altitude_m = 3000.0;
    fde->GS = 200.0;
    for (uint32_t k = 0; k < kFull; ++k) {
      const double dlat = 0.01 * static_cast<double>(k % 41) - 0.2;
      const double dlon = 0.01 * static_cast<double>(k / 41) - 0.12;
      NavDataNavaidType& n = navaids[k];
      std::snprintf(n.ident, sizeof n.ident, "N%u", k);
      n.latitude = static_cast<float>(0.8 + dlat);
      n.longitude = static_cast<float>(0.1 + dlon);
      n.frequency = static_cast<uint16_t>(10800 + 5 * (k % 200));
      n.kind_flags = (k % 3 == 0) ? 0x08 : 0x41;
      NavDataIlsType& l = ils[k];
      std::snprintf(l.ident, sizeof l.ident, "I%u", k);
      l.latitude = 0.8 - dlat;
      l.longitude = 0.1 - dlon;
      l.frequency = static_cast<uint16_t>(10810 + 10 * (k % 40));
      l.course = static_cast<float>(k % 360);
      l.glideslope = 300;
      l.flags = 0x10;
      l.runway_index = -1;
      nav_data->InRange_navaids[k] = static_cast<int32_t>(k);
      nav_data->InRange_navaids_dist[k] = static_cast<float>(std::abs(dlat) + std::abs(dlon));
      nav_data->InRange_ils[k] = static_cast<int32_t>(k);
      nav_data->InRange_ils_dist[k] = static_cast<float>(std::abs(dlat) + std::abs(dlon));
    }
    nav_data->Navaids = NavDataNavaidHandles::Register(navaids.data());
    nav_data->NavaidsCount = kFull;
    nav_data->ILSes = NavDataIlsHandles::Register(ils.data());
    nav_data->ILSesCount = kFull;
    nav_data->InRange_navaids_count = kFull;
    nav_data->InRange_ils_count = kFull;
    nav_data->InRange_data_stable = 1;
  }
  ~Blocks() {
    NavDataNavaidHandles::Release(nav_data->Navaids);
    NavDataIlsHandles::Release(nav_data->ILSes);
    ReleaseNavDataSystemData(&registry);
    ReleaseStallSystemData(&registry);
    ReleaseEFISSystemData(&registry);
    ReleaseElectricalSystemData(&registry);
    ReleaseFDESystemData(&registry);
    ReleaseStatesSystemData(&registry);
  }

  CProp registry;
  FDESystemData* fde;
  ElectricalSystemData* electrics;
  NavDataSystemData* nav_data;
  std::vector<NavDataNavaidType> navaids;
  std::vector<NavDataIlsType> ils;
};

// NAV on a localizer and a VOR channel, the ADFs on NDB channels, the DME
// channels following their NAV receivers.
void Tune(CNavSystem& nav) {
  NavSourceType* s = nav.block()->NavSources;
  s[1].freq = 10830;
  s[3].freq = 11000;
  s[2].freq = 10805;
  s[4].freq = 10900;
  s[5].freq = 10830;
  s[6].freq = 11000;
}

void StationSearch(benchmark::State& state) {
  Blocks blocks;
  auto nav = std::make_unique<CNavSystem>(&blocks.registry);
  Tune(*nav);
  for (auto _ : state) {
    nav->UpdateStations();
    benchmark::ClobberMemory();
  }
  nav.reset();
}

void ReceiverStep(benchmark::State& state) {
  Blocks blocks;
  auto nav = std::make_unique<CNavSystem>(&blocks.registry);
  Tune(*nav);
  nav->UpdateStations();
  long pass = 0;
  for (auto _ : state) {
    blocks.fde->position.latitude_rad = 0.8 + 1e-7 * static_cast<double>(pass++ % 1000);
    for (uint8_t slot : {1, 3, 2, 4, 5, 6}) nav->ComputeReceiver(slot);
    benchmark::ClobberMemory();
  }
  nav.reset();
}

}  // namespace

BENCHMARK(StationSearch);
BENCHMARK(ReceiverStep);
