// Cost of one computing drawing of the ETP/PNR results: the fuel overheads
// to both coast airports, the ETP search and the PNR search with the
// present-position part, on a 2,000 nm leg with different winds at its ends
// and at present position.
// Budget: under 100 us for one drawing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/BenchBudget.h"
#include "blocks/FMCSystemData.h"
#include "fms/CFMSSystem.h"
#include "framework/CProp.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

class EtpFms : public CFMSSystem {
 public:
  using CFMSSystem::CFMSSystem;
  using CFMSSystem::cduState;
  using CFMSSystem::DrawEtpPnrResultSubPage;
};

void BM_EtpPnrResultsDrawing(benchmark::State& state) {
  CProp registry;
  auto fms = std::make_unique<EtpFms>(&registry);
  FMCUnitType& unit = GetFMCSystemData(&registry)->FMC[0];
  unit.sensorData.latitude = 52.0 * kDeg;
  unit.sensorData.longitude = -8.0 * kDeg;
  unit.fuel.fuel_onboard_lbs = 20000.0;
  unit.fuel.fuel_onboard_confirmed = 1;
  unit.fuel.total_reserves = 2000;
  CduUnitState& s = fms->cduState[0];
  // 2,000 nm west along 53N from the coast-out airport.
  std::snprintf(s.altn_idents[0], sizeof s.altn_idents[0], "AAAA");
  s.altn_lat[0] = 53.0 * kDeg;
  s.altn_lon[0] = -10.0 * kDeg;
  std::snprintf(s.altn_idents[1], sizeof s.altn_idents[1], "BBBB");
  s.altn_lat[1] = 53.0 * kDeg;
  s.altn_lon[1] = -65.0 * kDeg;
  s.coast_out_index = 0;
  s.coast_in_index = 1;
  s.etp_type = 0;
  s.fpl_wind_dir = 250;
  s.fpl_wind_speed = 40;
  s.wind_out_dir[0] = 270;
  s.wind_out_speed[0] = 60;
  s.wind_in_dir[0] = 300;
  s.wind_in_speed[0] = 30;
  s.etp_fuel_flow[0] = 1200;
  s.etp_tas[0] = 280;
  s.etp_fob = 20000;
  benchbudget::CpuBudget budget(state, 100.0);
  for (auto _ : state) {
    fms->DrawEtpPnrResultSubPage(unit, true);
    benchmark::DoNotOptimize(unit.interfce.screen_text[9][13]);
  }
  budget.Check();
}
BENCHMARK(BM_EtpPnrResultsDrawing)->Unit(benchmark::kMicrosecond);

}  // namespace
