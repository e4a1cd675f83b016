// Costs of the EGPWS terrain look-up and of one terrain picture: a look-up
// the one-row memo answers, one found by searching a full cache, one that
// reads its row from the file, and a whole 75 x 104 fill at 80 NM on a
// diagonal heading (the memo then rarely helps). One fill has to fit in the
// 1/145 s a run may spend on pictures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "avionics/CEGPWSSystem.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "tools/TerrainFileWriter.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kFirstRow = 15000;  // about 45 N
constexpr int32_t kRows = CEGPWSSystem::kCacheSlots + 10;
constexpr int32_t kRowCells = 30000;

int64_t StillAtTickStart() { return 0; }

// A terrain file of full-length rows with varied cells, in a folder of its own.
class Terrain {
 public:
  Terrain() : folder_(fs::temp_directory_path() / ("kvz27-bench-egpws-" + std::to_string(::getpid()))) {
    fs::create_directories(folder_ / "terrain" / "EGPWS");
    TerrainRows rows(kTerrainFileRows);
    for (int32_t r = kFirstRow; r < kFirstRow + kRows; ++r) {
      rows[r].resize(kRowCells);
      for (int32_t c = 0; c < kRowCells; ++c) rows[r][c] = static_cast<uint8_t>((r * 7 + c / 13) % 200 + 1);
    }
    std::string error;
    if (!WriteTerrainFile((folder_ / "terrain" / "EGPWS" / "KVZGEO.ELV").string(), TerrainFileImage(rows), &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
    }
  }
  ~Terrain() { fs::remove_all(folder_); }
  std::string folder() const { return folder_.string(); }

 private:
  fs::path folder_;
};

struct Bed {
  Bed() {
    StatesSystemData& states = *GetStatesSystemData(&registry);
    std::snprintf(states.installFolder, sizeof states.installFolder, "%s", terrain.folder().c_str());
    states.counterFrequency = 1'000'000'000;
    egpws = std::make_unique<CEGPWSSystem>(&registry);
    egpws->read_counter = StillAtTickStart;
    egpws->aircraftRow = kFirstRow + kRows / 2;
    egpws->aircraftColumn = kRowCells / 2;
  }
  Terrain terrain;
  CProp registry;
  std::unique_ptr<CEGPWSSystem> egpws;
};

void BM_EGPWSLookupMemoHit(benchmark::State& state) {
  Bed bed;
  int32_t column = 0;
  for (auto _ : state) benchmark::DoNotOptimize(bed.egpws->GetTerrainElevationCode(kFirstRow, column++));
}
BENCHMARK(BM_EGPWSLookupMemoHit);

void BM_EGPWSLookupCacheHitFullCache(benchmark::State& state) {
  Bed bed;
  for (int32_t r = 0; r < CEGPWSSystem::kCacheSlots; ++r) bed.egpws->LoadTerrainRow(kFirstRow + r);
  // The two rows in the last slots: every look-up searches the whole cache.
  const int32_t rows[2] = {kFirstRow + CEGPWSSystem::kCacheSlots - 2, kFirstRow + CEGPWSSystem::kCacheSlots - 1};
  int32_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bed.egpws->GetTerrainElevationCode(rows[i & 1], i));
    ++i;
  }
}
BENCHMARK(BM_EGPWSLookupCacheHitFullCache);

void BM_EGPWSLookupMiss(benchmark::State& state) {
  Bed bed;
  // Cycling through more rows than the cache holds, every look-up loads; each
  // load is stamped later than the one before, as passes go by in a run.
  uint32_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bed.egpws->GetTerrainElevationCode(kFirstRow + static_cast<int32_t>(i % kRows), 7));
    bed.egpws->tile_load_stamp_[bed.egpws->memo_slot_] = ++i;
  }
}
BENCHMARK(BM_EGPWSLookupMiss);

void BM_EGPWSOverlayFill(benchmark::State& state) {
  Bed bed;
  EFISSystemData& efis = *GetEFISSystemData(&bed.registry);
  GetFDESystemData(&bed.registry)->position.heading_rad = 0.7854;
  efis.MFD1_.range = 80;
  EGPWSSystemData& block = *bed.egpws->block();
  block.EGPWS_overlay_rebuild[0] = 1;
  bed.egpws->BuildOverlaySampleGrid(0, 80);
  bed.egpws->FillTerrainOverlay(0);  // rows into the cache
  for (auto _ : state) {
    bed.egpws->FillTerrainOverlay(0);
    benchmark::DoNotOptimize(block.EGPWS_MFD_Overlays[0].terrainPicture[74][103]);
  }
  state.counters["max_indication"] = block.EGPWS_MFD_Overlays[0].terrainMaxIndication;
}
BENCHMARK(BM_EGPWSOverlayFill)->Unit(benchmark::kMicrosecond);

}  // namespace
