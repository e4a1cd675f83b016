// Cost of the two-dimensional panels on the host's thread. A repaint of the
// avionics breaker panel (550 x 639 pixels) with every fitted breaker
// pulled, the pushed picture copied whole and each pulled cell copied over
// it; budget: under 1 ms. And a quiet update of the caution and warning lamp
// panel (98 lamps, no output changed, the element layer not due); budget:
// under 20 us. And an update of the lever quadrant with the levers still
// (the pictures set on every pass, nothing due); budget: under 20 us.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/BenchBudget.h"
#include "blocks/CautionWarningSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/ModuleContext.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "panels/2d/BreakerPanels.h"
#include "panels/2d/CLPanel.h"
#include "panels/2d/CntMidPanel.h"
#include "platform/gauge/Gauge.h"

namespace {

uint32_t g_now = 1000;
uint32_t BenchClock() { return g_now; }

struct Blocks {
  Blocks() {
    saved = ModuleBlocks();
    ModuleBlocks() = {};
    ModuleBlocks().electricsData_ = electrics.get();
    ModuleBlocks().CautionWarning_ = cw.get();
    SetPanelClock(BenchClock);
  }
  ~Blocks() {
    ForgetCurrentElementTable();
    SetPanelClock(nullptr);
    ModuleBlocks() = saved;
  }
  ModuleBlockPointers saved{};
  std::unique_ptr<ElectricalSystemData> electrics = std::make_unique<ElectricalSystemData>();
  std::unique_ptr<CautionWarningSystemData> cw = std::make_unique<CautionWarningSystemData>();
};

void BM_BreakerPanelRepaint(benchmark::State& state) {
  Blocks blocks;
  auto& grid = blocks.electrics->CBs.Avionics;
  for (int r = 1; r <= 11; ++r)
    for (int c = 1; c <= 15; ++c) grid[r][c] = {5, 0, 0, 0};
  gauge::GaugeHeader& g = CBAvionicsPanel_gauge;
  g.gauge_callback(&g, gauge::PANEL_SERVICE_POST_INSTALL, 0);
  benchbudget::CpuBudget budget(state, 1000.0);
  for (auto _ : state) {
    RequestBreakerRedraw(kBreakerGridAvionics);
    benchmark::DoNotOptimize(BreakerPanelRedraw(kBreakerGridAvionics));
  }
  budget.Check();
  g.gauge_callback(&g, gauge::PANEL_SERVICE_PRE_KILL, 0);
  ResetBreakerPanels();
}
BENCHMARK(BM_BreakerPanelRepaint)->Unit(benchmark::kMicrosecond);

void BM_QuietCLPanelUpdate(benchmark::State& state) {
  Blocks blocks;
  gauge::GaugeHeader& g = CLPanel_gauge;
  g.gauge_callback(&g, gauge::PANEL_SERVICE_POST_INSTALL, 0);
  // Settle: every lamp applied, the level seen, the pictures rendered.
  for (int i = 0; i < 3; ++i) {
    g_now += 4;
    g.gauge_callback(&g, gauge::PANEL_SERVICE_PRE_UPDATE, 0);
  }
  benchbudget::CpuBudget budget(state, 20.0);
  for (auto _ : state) g.gauge_callback(&g, gauge::PANEL_SERVICE_PRE_UPDATE, 0);
  budget.Check();
  g.gauge_callback(&g, gauge::PANEL_SERVICE_PRE_KILL, 0);
  ResetCLPanel();
}
BENCHMARK(BM_QuietCLPanelUpdate)->Unit(benchmark::kMicrosecond);

void BM_QuietLeverQuadrantUpdate(benchmark::State& state) {
  Blocks blocks;
  auto fadec = std::make_unique<FADECSystemData>();
  auto fc = std::make_unique<FlightControlsSystemData>();
  ModuleBlocks().FADEC_ = fadec.get();
  ModuleBlocks().FlightControls_ = fc.get();
  gauge::GaugeHeader& g = CntMidPanel_gauge;
  g.gauge_callback(&g, gauge::PANEL_SERVICE_POST_INSTALL, 0);
  // Settle: the brake handle at its end frame, the pictures rendered.
  for (int i = 0; i < 4; ++i) {
    g_now += 13;
    g.gauge_callback(&g, gauge::PANEL_SERVICE_PRE_UPDATE, 0);
  }
  benchbudget::CpuBudget budget(state, 20.0);
  for (auto _ : state) g.gauge_callback(&g, gauge::PANEL_SERVICE_PRE_UPDATE, 0);
  budget.Check();
  g.gauge_callback(&g, gauge::PANEL_SERVICE_PRE_KILL, 0);
  ResetCntMidPanel();
}
BENCHMARK(BM_QuietLeverQuadrantUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
