// Cost of the FMS key logs at their cap: key-replication passes on a seat
// that shows another page than the sender, so that every pass writes the two
// wrong-page lines to the first unit's log ("CKVZ27FMS1.log"), which starts below
// its 256 KiB cap and so is kept and begun anew during the run.
// Budget: under 5 ms for 1,000 logged passes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchBudget.h"
#include "blocks/FMCSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "fms/CFMSSystem.h"
#include "framework/CProp.h"
#include "framework/ErrorLog.h"

namespace {

class KeyLogFms : public CFMSSystem {
 public:
  using CFMSSystem::CFMSSystem;
  using CFMSSystem::SyncSharedCockpitKeys;
  using CFMSSystem::WriteFmsLog;
};

void BM_FmsKeyLogPassesAtTheCap(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path previous = fs::current_path();
  const fs::path folder = fs::temp_directory_path() / "kvz27_bench_fms_key_log";
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::current_path(folder);
  {
    CProp registry;
    auto fms = std::make_unique<KeyLogFms>(&registry);
    SharedCockpitSystemData* sc = GetSharedCockpitSystemData(&registry);
    FMCUnitType& unit = GetFMCSystemData(&registry)->FMC[0];
    // The other seat's newest key was pressed on another page.
    sc->connected = 1;
    fmsQueueDataType& q = sc->fmsQueue[0];
    q.page_codes[0] = static_cast<uint8_t>(unit.eventState.page_id * 3 + unit.eventState.sub_page % 3 + 1);
    q.keys[0] = 35;  // NEXT
    q.signatures[0] = 4321;
    q.sequence = 1;
    // Fill the log to just below its cap.
    const std::string filler(200, 'f');
    for (size_t bytes = 0; bytes + 400 < 256 * 1024; bytes += filler.size() + 2)
      fms->WriteFmsLog(0, filler, kLogValueAbsent, kLogValueAbsent, kLogValueAbsent, kLogValueAbsent);

    benchbudget::CpuBudget budget(state, 5000.0);
    for (auto _ : state) {
      for (int pass = 0; pass < 1000; ++pass) benchmark::DoNotOptimize(fms->SyncSharedCockpitKeys(unit));
    }
    budget.Check();
    state.SetItemsProcessed(state.iterations() * 1000);
  }
  fs::current_path(previous);
  fs::remove_all(folder);
}
BENCHMARK(BM_FmsKeyLogPassesAtTheCap)->Unit(benchmark::kMillisecond);

}  // namespace
