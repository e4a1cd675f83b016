// Cost of the two main panels on the host's thread, one frame each: the
// pre-update (every indication through its change detector, the element
// layer due) and the pre-draw with every screen's picture ready, so that all
// six pictures of each panel are copied into their elements and records.
// Budget: under 0.5 ms a frame for both panels together (0.23 to 0.36 ms measured on a shared machine).
// With the second hands moving as well, which they do once a second, both
// rotated hands are relit: about 1.3 ms on that frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/BenchBudget.h"
#include "blocks/AFCSSystemData.h"
#include "blocks/ClocksSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/gauges/SurfaceHandOver.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "panels/2d/CptPanel.h"
#include "panels/2d/FoPanel.h"
#include "platform/gauge/Gauge.h"

namespace {

uint32_t g_now = 1000;
uint32_t BenchClock() { return g_now; }

struct Blocks {
  Blocks() {
    saved = ModuleBlocks();
    ModuleBlocks() = {};
    auto& b = ModuleBlocks();
    b.electricsData_ = electrics.get();
    b.FlightControls_ = fc.get();
    b.Hydraulical_ = hyd.get();
    b.EGPWS_ = gpws.get();
    b.AFCS_ = afcs.get();
    b.EFISdata_ = efis.get();
    b.Clocks_ = clocks.get();
    b.HGS_ = hgs.get();
    SetPanelClock(BenchClock);
  }
  ~Blocks() {
    ForgetCurrentElementTable();
    SetPanelClock(nullptr);
    ModuleBlocks() = saved;
  }
  ModuleBlockPointers saved{};
  std::unique_ptr<ElectricalSystemData> electrics = std::make_unique<ElectricalSystemData>();
  std::unique_ptr<FlightControlsSystemData> fc = std::make_unique<FlightControlsSystemData>();
  std::unique_ptr<HydraulicalSystemData> hyd = std::make_unique<HydraulicalSystemData>();
  std::unique_ptr<EGPWSSystemData> gpws = std::make_unique<EGPWSSystemData>();
  std::unique_ptr<AFCSSystemData> afcs = std::make_unique<AFCSSystemData>();
  std::unique_ptr<EFISSystemData> efis = std::make_unique<EFISSystemData>();
  std::unique_ptr<ClocksSystemData> clocks = std::make_unique<ClocksSystemData>();
  std::unique_ptr<HGSSystemData> hgs = std::make_unique<HGSSystemData>();
};

// Every valid screen with a finished picture, as the render thread leaves it.
void PicturesReady(PanelScreens& screens) {
  for (PanelScreen& s : screens.screens) {
    if (!AtomicLoad(s.surface.valid)) continue;
    AtomicStore(s.surface.ready, 1);
    AtomicStore(s.surface.shown, 0);
  }
}

void BM_MainPanelsFrame(benchmark::State& state) {
  Blocks blocks;
  gauge::GaugeHeader* panels[2] = {&CptPanel_gauge, &FoPanel_gauge};
  for (gauge::GaugeHeader* g : panels) g->gauge_callback(g, gauge::PANEL_SERVICE_POST_INSTALL, 0);
  for (int i = 0; i < 3; ++i) {
    g_now += 4;
    for (gauge::GaugeHeader* g : panels) g->gauge_callback(g, gauge::PANEL_SERVICE_PRE_UPDATE, 0);
  }
  uint8_t seconds = 0;
  benchbudget::CpuBudget budget(state, 500.0);
  for (auto _ : state) {
    // Arg 1: the second hands move too, as they do once a second.
    g_now += 4;
    if (state.range(0)) seconds = static_cast<uint8_t>((seconds + 1) % 60);
    blocks.clocks->clock[0].outputs_.arrow_output_sec = seconds;
    blocks.clocks->clock[1].outputs_.arrow_output_sec = seconds;
    PicturesReady(CptPanelScreens());
    PicturesReady(FoPanelScreens());
    for (gauge::GaugeHeader* g : panels) {
      g->gauge_callback(g, gauge::PANEL_SERVICE_PRE_UPDATE, 0);
      g->gauge_callback(g, gauge::PANEL_SERVICE_PRE_DRAW, 0);
    }
  }
  // The frame with the second hands moving as well has no budget of its own.
  if (state.range(0) == 0) budget.Check();
  for (gauge::GaugeHeader* g : panels) g->gauge_callback(g, gauge::PANEL_SERVICE_PRE_KILL, 0);
  ResetCptPanel();
  ResetFoPanel();
}
BENCHMARK(BM_MainPanelsFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
