// Cost of one frame of the first virtual-cockpit sheet on the host's thread:
// the pre-update's visibility step and re-tint of its 30 night records,
// then the pre-draw copying all ten surfaces ready at once (five screens of
// 350 x 466 or 237 x 316, the standby instrument and four clock windows,
// every pixel made opaque on the way); budget: under 1 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "blocks/ElectricalSystemData.h"
#include "display/ChangeDetector.h"
#include "display/DisplaySurface.h"
#include "framework/ModuleContext.h"
#include "host/gauges/DisplaySurface.h"
#include "panels/vc/NightSurfaces3D.h"
#include "panels/vc/Sheet1Gauge.h"
#include "panels/vc/Sheet2Gauge.h"
#include "platform/gauge/Gauge.h"

namespace {

void BM_Sheet1FrameWithTenReadySurfaces(benchmark::State& state) {
  auto electrics = std::make_unique<ElectricalSystemData>();
  ModuleBlocks().electricsData_ = electrics.get();
  NightSurfaces3DReset();
  VCSheet1Callback(&VC_sheet1_gauges, gauge::PANEL_SERVICE_POST_INSTALL, 0);
  DisplaySurface* surfaces = VCSheet1Surfaces();
  for (auto _ : state) {
    // What a render pass leaves: every picture drawn, none taken yet.
    state.PauseTiming();
    for (int i = 0; i < kVCSheet1SurfaceCount; ++i) {
      SetSurfaceByte(surfaces[i].ready, 1);
      SetSurfaceByte(surfaces[i].shown, 0);
    }
    state.ResumeTiming();
    VCSheet1Callback(&VC_sheet1_gauges, gauge::PANEL_SERVICE_PRE_UPDATE, 0);
    VCSheet1Callback(&VC_sheet1_gauges, gauge::PANEL_SERVICE_PRE_DRAW, 0);
    benchmark::ClobberMemory();
  }
  VCSheet1Callback(&VC_sheet1_gauges, gauge::PANEL_SERVICE_PRE_KILL, 0);
  NightSurfaces3DReset();
  ModuleBlocks().electricsData_ = nullptr;
}
BENCHMARK(BM_Sheet1FrameWithTenReadySurfaces)->Unit(benchmark::kMicrosecond);

// The second sheet's pre-update at its worst: every one of the 107 lamp
// entries reported changed (the detector cleared, as after an install), so
// each writes its flag, then the re-tint of its 274 night records.
void BM_Sheet2PreUpdateWritingEveryLamp(benchmark::State& state) {
  auto electrics = std::make_unique<ElectricalSystemData>();
  ModuleBlocks().electricsData_ = electrics.get();
  NightSurfaces3DReset();
  VCSheet2Callback(&VC_sheet2_gauges, gauge::PANEL_SERVICE_POST_INSTALL, 0);
  for (auto _ : state) {
    Sheet2ChangeDetector.Clear();
    VCSheet2Callback(&VC_sheet2_gauges, gauge::PANEL_SERVICE_PRE_UPDATE, 0);
    benchmark::ClobberMemory();
  }
  VCSheet2Callback(&VC_sheet2_gauges, gauge::PANEL_SERVICE_PRE_KILL, 0);
  NightSurfaces3DReset();
  ModuleBlocks().electricsData_ = nullptr;
}
BENCHMARK(BM_Sheet2PreUpdateWritingEveryLamp)->Unit(benchmark::kMicrosecond);

}  // namespace
