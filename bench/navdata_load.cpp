#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchBudget.h"
#include "blocks/StatesSystemData.h"
#include "fms/navdata/CNavDataSystem.h"
#include "framework/CProp.h"
#include "tests/support/BlockCleanup.h"
#include "tests/support/NavDbFixtures.h"

namespace {

// The first pass of the navigation data system on a world-size database:
// open, version check and the four facility tables. Budget: under 1 s.
void BM_NavDataFirstPassWorldSize(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "kvz27_bench_navdata_20240601";
  fs::create_directories(folder / "nav");
  const std::string path = (folder / "nav" / "nd.mdb").string();
  if (!fs::exists(path)) {
    const std::string error = WriteWorldNavDb(path, 20240601);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  uint32_t navaids = 0;
  benchbudget::CpuBudget budget(state, 1e6);
  for (auto _ : state) {
    CProp registry;
    StatesSystemData* states = GetStatesSystemData(&registry);
    std::snprintf(states->installFolder, sizeof states->installFolder, "%s", folder.c_str());
    auto system = std::make_unique<CNavDataSystem>(&registry);
    system->Update();
    navaids = system->block()->NavaidsCount;
    state.PauseTiming();
    budget.Pause();
    system.reset();
    ReleaseAllBlocks(registry);
    budget.Resume();
    state.ResumeTiming();
  }
  budget.Check();
  state.counters["navaids"] = navaids;
}
BENCHMARK(BM_NavDataFirstPassWorldSize)->Unit(benchmark::kMillisecond);

}  // namespace
