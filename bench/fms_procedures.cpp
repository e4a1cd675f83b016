// The procedure look-ups of the DEPARTURE and ARRIVAL pages on a world-size
// database: the SID list of an airport of 200 SIDs that name no runway (each
// then needs a look at its legs), and the reading and insertion of a 30-leg
// approach into a plan.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchBudget.h"
#include "blocks/FMCSystemData.h"
#include "blocks/StatesSystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/navdata/CNavDataSystem.h"
#include "framework/CProp.h"
#include "tests/support/BlockCleanup.h"
#include "tests/support/NavDbFixtures.h"

namespace {

class ProcedureFms : public CFMSSystem {
 public:
  using CFMSSystem::CFMSSystem;
  using CFMSSystem::InsertChosenProcedure;
  using CFMSSystem::InsertPlanEntry;
  using CFMSSystem::MakeFixLegEntry;
};

class World {
 public:
  World() {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "kvz27_bench_procedures_20261216";
    fs::create_directories(folder / "nav");
    const std::string path = (folder / "nav" / "nd.mdb").string();
    if (!fs::exists(path)) {
      WorldNavDbSize size;
      size.terminals = 3000;  // every third an approach
      size.legs_per_terminal = 30;
      size.busy_airport_sids = 200;
      error_ = WriteWorldNavDb(path, 20261216, size);
    }
    StatesSystemData* states = GetStatesSystemData(&registry_);
    std::snprintf(states->installFolder, sizeof states->installFolder, "%s", folder.c_str());
    fms_ = std::make_unique<ProcedureFms>(&registry_);
    nav_ = std::make_unique<CNavDataSystem>(&registry_);
    nav_->Update();
    NavRecordSummary airport;
    nav_->FetchRecordById(3, 1, &airport);
    icao_ = airport.ident;
    nav_->QueryAirportRunways(0, icao_.c_str());
    if (nav_->searchCount[0] > 0) runway_ = nav_->searchResults[0][0].ident;
  }
  ~World() {
    fms_.reset();
    nav_.reset();
    ReleaseAllBlocks(registry_);
  }

  CProp registry_;
  std::unique_ptr<ProcedureFms> fms_;
  std::unique_ptr<CNavDataSystem> nav_;
  std::string error_, icao_, runway_;
};

World& TheWorld() {
  static World world;
  return world;
}

// Budget: under 10 ms.
void BM_QueryProceduresOfABusyAirport(benchmark::State& state) {
  World& w = TheWorld();
  if (!w.error_.empty() || w.runway_.empty()) {
    state.SkipWithError(w.error_.empty() ? "the busy airport has no runway" : w.error_.c_str());
    return;
  }
  benchbudget::CpuBudget budget(state, 10000.0);
  for (auto _ : state) {
    w.nav_->QueryProcedures(0, w.icao_.c_str(), w.runway_.c_str(), 2);
    benchmark::DoNotOptimize(w.nav_->searchCount[0]);
  }
  budget.Check();
  state.counters["offered"] = w.nav_->searchCount[0];
}

// Procedure 2 is an approach of 30 legs. Budget: under 2 ms.
void BM_ReadAndInsertA30LegApproach(benchmark::State& state) {
  World& w = TheWorld();
  if (!w.error_.empty()) {
    state.SkipWithError(w.error_.c_str());
    return;
  }
  FMCUnitType& unit = GetFMCSystemData(&w.registry_)->FMC[0];
  tFMS_flight_plan& plan = unit.mainFlightPlan;
  // The en-route part the approach is added to.
  plan.count = 0;
  for (int i = 0; i < 3; ++i) {
    NavSearchResult r{};
    std::snprintf(r.ident, sizeof r.ident, "WPT%d", i);
    r.lat = 0.8 + 0.01 * i;
    r.lon = 0.2;
    r.kind = 1;
    r.magVar = 0.05;
    tFMS_waypoint e;
    w.fms_->MakeFixLegEntry(r, e);
    w.fms_->InsertPlanEntry(plan, i, e);
  }
  benchbudget::CpuBudget budget(state, 2000.0);
  for (auto _ : state) {
    w.fms_->InsertChosenProcedure(unit, 2, "-----", "---");
    benchmark::DoNotOptimize(plan.count);
  }
  budget.Check();
  state.counters["entries"] = plan.count;
}

}  // namespace

BENCHMARK(BM_QueryProceduresOfABusyAirport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndInsertA30LegApproach)->Unit(benchmark::kMicrosecond);
