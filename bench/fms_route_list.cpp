// Cost of listing the pilot routes for the route LIST page with a reference
// fix: 70 stored routes, each file read to see where its plan starts. The
// listing runs inside the FMS pass that draws the page or takes its number.
// Budget: under 10 ms, well within one 32 ms FMS pass.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchBudget.h"
#include "fms/FlightPlanFile.h"

namespace {

void BM_ListRouteFilesWithAReferenceFix(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path install = fs::temp_directory_path() / "kvz27_bench_fms_route_list";
  fs::remove_all(install);
  fs::create_directories(install / "nav" / "routes");
  auto plan = std::make_unique<tFMS_flight_plan>();
  plan->count = 12;
  for (int i = 0; i < 70; ++i) {
    // Every other route starts at the fix, so half the files count.
    std::snprintf(plan->entries[0].fix.ident, sizeof plan->entries[0].fix.ident, "%s", i % 2 ? "KPT" : "OTH");
    plan->entries[0].fix.kind = 1;
    char name[16];
    std::snprintf(name, sizeof name, "R%02d", i);
    WriteRouteFile(RouteFilePath(install.string(), name).value_or(""), *plan);
  }

  RouteNameSlots names;
  benchbudget::CpuBudget budget(state, 10000.0);
  for (auto _ : state) benchmark::DoNotOptimize(ListRouteFiles(install.string(), names, "KPT"));
  budget.Check();
  state.counters["routes"] = ListRouteFiles(install.string(), names, "KPT");
  fs::remove_all(install);
}
BENCHMARK(BM_ListRouteFilesWithAReferenceFix)->Unit(benchmark::kMillisecond);

}  // namespace
