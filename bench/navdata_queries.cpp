#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchBudget.h"
#include "blocks/FDESystemData.h"
#include "blocks/StatesSystemData.h"
#include "fms/navdata/CNavDataSystem.h"
#include "framework/CProp.h"
#include "tests/support/BlockCleanup.h"
#include "tests/support/NavDbFixtures.h"

namespace {

// The navigation data system after its first pass on a database in a temp
// folder of its own, which `write` makes at the path (giving the writer's
// error), the aircraft over central Europe.
class BenchNavData {
 public:
  template <class Write>
  BenchNavData(const char* folder_name, Write write) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / folder_name;
    fs::create_directories(folder / "nav");
    error_ = write((folder / "nav" / "nd.mdb").string());
    StatesSystemData* states = GetStatesSystemData(&registry_);
    std::snprintf(states->installFolder, sizeof states->installFolder, "%s", folder.c_str());
    FDESystemData* fde = GetFDESystemData(&registry_);
    // While repositioning every completed scan is followed by the next one,
    // so every pass of the scan benchmarks is a scanning pass.
    fde->commendReposition = 2;
    fde->position.latitude_rad = 0.84;
    fde->position.longitude_rad = 0.19;
    system_ = std::make_unique<CNavDataSystem>(&registry_);
    system_->Update();
  }
  ~BenchNavData() {
    system_.reset();
    ReleaseAllBlocks(registry_);
  }
  CNavDataSystem& system() { return *system_; }
  const std::string& error() const { return error_; }

 private:
  CProp registry_;
  std::unique_ptr<CNavDataSystem> system_;
  std::string error_;
};

// A world-size database with procedures and airways (their segments too),
// written once and kept.
BenchNavData& World() {
  static BenchNavData world("kvz27_bench_navqueries_20240602_airwaylegs", [](const std::string& path) {
    if (std::filesystem::exists(path)) return std::string();
    WorldNavDbSize size;
    size.terminals = 20000;
    size.airways = 8000;
    return WriteWorldNavDb(path, 20240602, size);
  });
  return world;
}

// One scan pass: at most 20 entries tested. Budget: under 2 us per pass.
void BM_InRangeScanStep(benchmark::State& state) {
  CNavDataSystem& s = World().system();
  benchbudget::CpuBudget budget(state, 2.0);
  for (auto _ : state) {
    s.ScanInRangeFacilities();
    benchmark::DoNotOptimize(s.block()->InRange_navaids_count);
  }
  budget.Check();
  state.counters["navaids"] = s.block()->NavaidsCount;
}

// A complete scan over the navaids and ILSes, pass by pass.
void BM_InRangeCompleteScan(benchmark::State& state) {
  CNavDataSystem& s = World().system();
  NavDataSystemData* d = s.block();
  int passes = 0;
  for (auto _ : state) {
    passes = 0;
    do {
      s.ScanInRangeFacilities();
      ++passes;
    } while (d->InRange_data_stable == 0);
  }
  state.counters["passes"] = passes;
  state.counters["in_range"] = d->InRange_navaids_count;
}

// One fetch by ID per table on SQLite. Budget: under 100 us each.
void BM_FetchRecordById(benchmark::State& state) {
  CNavDataSystem& s = World().system();
  if (!World().error().empty()) {
    state.SkipWithError(World().error().c_str());
    return;
  }
  const auto table = static_cast<uint8_t>(state.range(0));
  int32_t id = 1;
  NavRecordSummary summary;
  benchbudget::CpuBudget budget(state, 100.0);
  for (auto _ : state) {
    s.FetchRecordById(table, id, &summary);
    benchmark::DoNotOptimize(summary);
    id = id % 5000 + 1;
  }
  budget.Check();
  state.SetLabel(summary.ID != 0 ? "found" : "not found");
}

// The shipped database (aircraft/nav), written again for every run.
BenchNavData& Shipped() {
  static BenchNavData shipped("kvz27_bench_navqueries_shipped", [](const std::string& path) {
    std::filesystem::remove(path);
    NavDbWriter writer(path);
    writer.ExecFile(NavDbSchemaFile());
    writer.ExecFile(NavDbDataFile());
    writer.Commit();
    return writer.error();
  });
  return shipped;
}

// False, the benchmark skipped, when the database could not be written.
bool Usable(benchmark::State& state, const BenchNavData& data) {
  if (data.error().empty()) return true;
  state.SkipWithError(data.error().c_str());
  return false;
}

constexpr double kCentralEuropeLat_rad = 0.84;  // about 48 N 11 E
constexpr double kCentralEuropeLon_rad = 0.19;

// One LIST list (range 0: the shipped database, 1: the world-size one;
// range 1: the list kind, 16 the airways at waypoint 2 MIRSA, respectively
// waypoint 1 where the world's airway 1 starts). Budgets: on the shipped
// database under 2 ms each; on the world-size one (20,000 navaids, 60,000
// waypoints) the waypoint list under 50 ms, the others under 30 ms.
void BM_ListNearestFacilities(benchmark::State& state) {
  const bool world = state.range(0) != 0;
  if (!Usable(state, world ? World() : Shipped())) return;
  CNavDataSystem& s = world ? World().system() : Shipped().system();
  const auto kind = static_cast<uint8_t>(state.range(1));
  const int32_t waypoint = world ? 1 : 2;
  constexpr uint8_t kWaypointList = 4;
  benchbudget::CpuBudget budget(state, !world ? 2000.0 : kind == kWaypointList ? 50000.0 : 30000.0);
  for (auto _ : state) {
    s.ListNearestFacilities(0, kind, kCentralEuropeLat_rad, kCentralEuropeLon_rad, waypoint);
    benchmark::DoNotOptimize(s.searchCount[0]);
  }
  budget.Check();
  state.counters["items"] = s.searchCount[0];
}

// The waypoints of one airway: K17 from MIRSA on the shipped database (under
// 2 ms), the world's 100-segment airway 1 from its first waypoint (under 5 ms).
void BM_ListAirwayWaypoints(benchmark::State& state) {
  const bool world = state.range(0) != 0;
  if (!Usable(state, world ? World() : Shipped())) return;
  CNavDataSystem& s = world ? World().system() : Shipped().system();
  const int32_t start = world ? 1 : 2;
  benchbudget::CpuBudget budget(state, world ? 5000.0 : 2000.0);
  for (auto _ : state) {
    s.ListAirwayWaypoints(0, 1, start);
    benchmark::DoNotOptimize(s.searchCount[0]);
  }
  budget.Check();
  state.counters["items"] = s.searchCount[0];
}

}  // namespace

BENCHMARK(BM_ListNearestFacilities)
    ->ArgsProduct({{0, 1}, {1, 2, 4, 8, 16}})
    ->ArgNames({"world", "kind"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListAirwayWaypoints)->Arg(0)->Arg(1)->ArgName("world")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InRangeScanStep);
BENCHMARK(BM_InRangeCompleteScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FetchRecordById)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(5)->Arg(6)->Arg(12)->Arg(20)->Unit(benchmark::kMicrosecond);
