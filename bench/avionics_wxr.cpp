// Costs of one weather-radar picture of each kind for one side at 80 NM: from
// 60 stations with weather, from the outside engine's image, and the ground
// map through the EGPWS look-up. A side is built at most twice per sweep;
// each build has to stay under 2 ms (the station picture checks it in
// processor time).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "avionics/CEGPWSSystem.h"
#include "avionics/CWXRSystem.h"
#include "blocks/ASNSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "tools/TerrainFileWriter.h"

#include "bench/BenchBudget.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kRow = 15000;
constexpr int32_t kRowCells = 30000;

struct Bed {
  Bed() : folder(fs::temp_directory_path() / ("kvz27-bench-wxr-" + std::to_string(::getpid()))) {
    fs::create_directories(folder / "terrain" / "EGPWS");
    TerrainRows rows(kTerrainFileRows);
    for (int32_t r = kRow - 50; r < kRow + 50; ++r) {
      rows[r].resize(kRowCells);
      for (int32_t c = 0; c < kRowCells; ++c) rows[r][c] = static_cast<uint8_t>((r * 7 + c / 13) % 60 + 1);
    }
    std::string error;
    if (!WriteTerrainFile((folder / "terrain" / "EGPWS" / "KVZGEO.ELV").string(), TerrainFileImage(rows), &error))
      std::fprintf(stderr, "%s\n", error.c_str());
    StatesSystemData& states = *GetStatesSystemData(&registry);
    std::snprintf(states.installFolder, sizeof states.installFolder, "%s", folder.c_str());
    FDESystemData& fde = *GetFDESystemData(&registry);
    fde.position.altitude_m = 1500.0;
    EFISSystemData& efis = *GetEFISSystemData(&registry);
    efis.MFD1_.range = 80;
    efis.MFD2_.range = 80;
    egpws = std::make_unique<CEGPWSSystem>(&registry);
    egpws->aircraftRow = kRow;
    egpws->aircraftColumn = kRowCells / 2;
    for (int i = 0; i < CWXRSystem::kRows; ++i)
      for (int j = 0; j < CWXRSystem::kColumns; ++j) {
        egpws->sampleRowOffsets[0][i][j] = static_cast<int16_t>(i / 2);
        egpws->sampleColumnOffsets[0][i][j] = static_cast<int16_t>((j - 52) * 3);
      }
    wxr = std::make_unique<CWXRSystem>(&registry);
    wxr->egpws = egpws.get();
    for (int k = 0; k < 60; ++k) {
      WxMappingRecord& r = records[k];
      r.flags = 1;
      r.distance = static_cast<float>(10 + k * 4);
      r.relBearing = static_cast<float>(std::sin(k * 1.7) * 1.2);
      r.cellIntensity[0] = static_cast<uint8_t>(40 + k * 3);
      r.cellTop[0] = 30000;
      r.cellIntensity[1] = 90;
      r.cellBase[1] = 5000;
      r.cellTop[1] = 12000;
      wxr->nearby[k] = &r;
    }
    wxr->nearbyCount = 60;
    wxr->UpdateBeamHeights();
    ASNSystemData& asn = *GetASNSystemData(&registry);
    for (int i = 0; i < CWXRSystem::kRows; ++i)
      for (int j = 0; j < CWXRSystem::kColumns; ++j) asn.radarPictures[0][i][j] = static_cast<uint8_t>((i * j) % 251);
  }
  ~Bed() {
    wxr.reset();
    egpws.reset();
    fs::remove_all(folder);
  }
  fs::path folder;
  CProp registry;
  std::unique_ptr<CEGPWSSystem> egpws;
  std::unique_ptr<CWXRSystem> wxr;
  WxMappingRecord records[60] = {};
};

void BM_WXRStationPicture(benchmark::State& state) {
  Bed bed;
  benchbudget::CpuBudget budget(state, 2000);
  for (auto _ : state) bed.wxr->BuildRadarPicture(0);
  budget.Check();
}
// Budget: 2 ms.
BENCHMARK(BM_WXRStationPicture)->Unit(benchmark::kMicrosecond);

void BM_WXRExternalPicture(benchmark::State& state) {
  Bed bed;
  for (auto _ : state) bed.wxr->BuildExternalPicture(0);
}
BENCHMARK(BM_WXRExternalPicture)->Unit(benchmark::kMicrosecond);

void BM_WXRGroundMapPicture(benchmark::State& state) {
  Bed bed;
  for (auto _ : state) bed.wxr->BuildGroundMapPicture(0);
}
BENCHMARK(BM_WXRGroundMapPicture)->Unit(benchmark::kMicrosecond);

}  // namespace
