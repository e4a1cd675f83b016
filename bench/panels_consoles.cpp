// Cost of the centre consoles' pre-draw on the host's thread: every screen
// of the forward console (two CDUs masked by their elements' 0x8421
// windows, the standby radio display) and of the aft console (both ARCDUs,
// and the HGS panel's screen of the aft 2 panel below them, made opaque)
// holding a finished picture, copied into its element in one pass of the
// three gauges; budget: under 0.3 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/BenchBudget.h"
#include "blocks/ElectricalSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/gauges/SurfaceHandOver.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "panels/2d/CntAft2Panel.h"
#include "panels/2d/CntAftPanel.h"
#include "panels/2d/CntFwdPanel.h"
#include "platform/gauge/Gauge.h"

namespace {

uint32_t g_now = 1000;
uint32_t BenchClock() { return g_now; }

void Ready(DisplaySurface* s) {
  AtomicStore(s->ready, 1);
  AtomicStore(s->shown, 0);
}

void BM_ConsolesPreDraw(benchmark::State& state) {
  const ModuleBlockPointers saved = ModuleBlocks();
  ModuleBlocks() = {};
  auto electrics = std::make_unique<ElectricalSystemData>();
  ModuleBlocks().electricsData_ = electrics.get();
  SetPanelClock(BenchClock);
  gauge::GaugeHeader fwd = CntFwdPanel_gauge, aft = CntAftPanel_gauge, aft2 = CntAft2Panel_gauge;
  fwd.gauge_callback(&fwd, gauge::PANEL_SERVICE_POST_INSTALL, 0);
  aft.gauge_callback(&aft, gauge::PANEL_SERVICE_POST_INSTALL, 0);
  aft2.gauge_callback(&aft2, gauge::PANEL_SERVICE_POST_INSTALL, 0);
  for (int k = 0; k < 3; ++k)
    for (int32_t p = 0; p < CntFwdScreenSurface(0, k)->image_bytes / 2; ++p) CntFwdScreenSurface(0, k)->pixels[p] = 0x1234;
  benchbudget::CpuBudget budget(state, 300.0);
  for (auto _ : state) {
    for (int k = 0; k < 3; ++k) Ready(CntFwdScreenSurface(0, k));
    for (int k = 0; k < 2; ++k) Ready(CntAftScreenSurface(0, k));
    Ready(CntAft2ScreenSurface());
    fwd.gauge_callback(&fwd, gauge::PANEL_SERVICE_PRE_DRAW, 0);
    aft.gauge_callback(&aft, gauge::PANEL_SERVICE_PRE_DRAW, 0);
    aft2.gauge_callback(&aft2, gauge::PANEL_SERVICE_PRE_DRAW, 0);
  }
  budget.Check();
  fwd.gauge_callback(&fwd, gauge::PANEL_SERVICE_PRE_KILL, 0);
  aft.gauge_callback(&aft, gauge::PANEL_SERVICE_PRE_KILL, 0);
  aft2.gauge_callback(&aft2, gauge::PANEL_SERVICE_PRE_KILL, 0);
  ResetCntFwdPanel();
  ResetCntAftPanel();
  ResetCntAft2Panel();
  ForgetCurrentElementTable();
  SetPanelClock(nullptr);
  ModuleBlocks() = saved;
}
BENCHMARK(BM_ConsolesPreDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
