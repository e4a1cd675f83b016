// Cost of the overhead panel on the host's thread. A quiet update (nothing
// changed, 151 detector calls and the element layer's dirty test); budget:
// under 50 us. And the first update after a post-install with every lamp,
// switch and light lit, so that every record is drawn; budget: under 30 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "bench/BenchBudget.h"
#include "blocks/AirSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDRSystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "blocks/StallSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/ModuleContext.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "host/gauges/layer/PanelLighting.h"
#include "panels/2d/OhdPanel.h"
#include "platform/gauge/Gauge.h"

namespace {

// The clock the panel code reads while a benchmark runs. It moves only where a benchmark adds to
// it, so elapsed time is the same in each run, and it keeps its value from one benchmark to the
// next.
uint32_t g_now = 1000;
uint32_t BenchClock() { return g_now; }

// Points the global module blocks at blocks owned here for one benchmark's lifetime. The members
// are initialised before the constructor body runs, so every get() already yields a live block.
struct Blocks {
  Blocks() {
    saved = ModuleBlocks();
    // Clears the pointers first, so that a block not set below is null rather than left over from
    // an earlier user.
    ModuleBlocks() = {};
    ModuleBlocks().electricsData_ = electrics.get();
    ModuleBlocks().Antiice_ = antiice.get();
    ModuleBlocks().Fire_ = fire.get();
    ModuleBlocks().FADEC_ = fadec.get();
    ModuleBlocks().Stall_ = stall.get();
    ModuleBlocks().Air_ = air.get();
    ModuleBlocks().FDR_ = fdr.get();
    ModuleBlocks().EFISdata_ = efis.get();
    ModuleBlocks().Audio_ = audio.get();
    ModuleBlocks().Fuel_ = fuel.get();
    ModuleBlocks().Hydraulical_ = hyd.get();
    SetPanelClock(BenchClock);
  }
  // The body runs before the members are destroyed, so the global pointers are put back while the
  // blocks still exist. The panel must have had its pre-kill by then.
  ~Blocks() {
    ForgetCurrentElementTable();
    SetPanelClock(nullptr);
    ModuleBlocks() = saved;
  }
  // Every lamp and light byte full, every switch on.
  void LightEverything() {
    // The fill is per byte: a one-byte lamp reads 255 and a one-byte switch 1, but a two-byte
    // field filled with 1 would read 0x0101, or 257. The blocks not named here stay as
    // constructed.
    std::memset(&electrics->lights, 255, sizeof electrics->lights);
    std::memset(&electrics->control, 1, sizeof electrics->control);
    std::memset(&antiice->outputs, 255, sizeof antiice->outputs);
    std::memset(&antiice->controls, 1, sizeof antiice->controls);
    std::memset(&fire->outputs, 255, sizeof fire->outputs);
    std::memset(&fire->controls, 1, sizeof fire->controls);
    std::memset(&fadec->outputs, 255, sizeof fadec->outputs);
    std::memset(&air->controls, 1, sizeof air->controls);
    PanelBrightnessLevel = 255;
  }
  ModuleBlockPointers saved{};
  std::unique_ptr<ElectricalSystemData> electrics = std::make_unique<ElectricalSystemData>();
  std::unique_ptr<AntiiceSystemData> antiice = std::make_unique<AntiiceSystemData>();
  std::unique_ptr<FireSystemData> fire = std::make_unique<FireSystemData>();
  std::unique_ptr<FADECSystemData> fadec = std::make_unique<FADECSystemData>();
  std::unique_ptr<StallSystemData> stall = std::make_unique<StallSystemData>();
  std::unique_ptr<AirSystemData> air = std::make_unique<AirSystemData>();
  std::unique_ptr<FDRSystemData> fdr = std::make_unique<FDRSystemData>();
  std::unique_ptr<EFISSystemData> efis = std::make_unique<EFISSystemData>();
  std::unique_ptr<AudioSystemData> audio = std::make_unique<AudioSystemData>();
  std::unique_ptr<FuelSystemData> fuel = std::make_unique<FuelSystemData>();
  std::unique_ptr<HydraulicalSystemData> hyd = std::make_unique<HydraulicalSystemData>();
};

// Steps the clock by 4 before the call, so that each pass is at a new time; three settling passes
// move it by 12.
void Update(gauge::GaugeHeader& g) {
  g_now += 4;
  g.gauge_callback(&g, gauge::PANEL_SERVICE_PRE_UPDATE, 0);
}

void BM_QuietOverheadPanelUpdate(benchmark::State& state) {
  Blocks blocks;
  gauge::GaugeHeader& g = OhdPanel_gauge;
  g.gauge_callback(&g, gauge::PANEL_SERVICE_POST_INSTALL, 0);
  // Settle: every indication set, the pictures rendered.
  for (int i = 0; i < 3; ++i) Update(g);
  benchbudget::CpuBudget budget(state, 50.0);
  // Calls the gauge directly instead of through Update, so the clock stands still and no pass is
  // made due by elapsed time.
  for (auto _ : state) g.gauge_callback(&g, gauge::PANEL_SERVICE_PRE_UPDATE, 0);
  budget.Check();
  g.gauge_callback(&g, gauge::PANEL_SERVICE_PRE_KILL, 0);
  ResetOhdPanelControls();
}
BENCHMARK(BM_QuietOverheadPanelUpdate)->Unit(benchmark::kMicrosecond);

void BM_FirstOverheadPanelUpdateAllLit(benchmark::State& state) {
  Blocks blocks;
  // Must come before the first update, which is the one measured.
  blocks.LightEverything();
  gauge::GaugeHeader& g = OhdPanel_gauge;
  benchbudget::CpuBudget budget(state, 30000.0);
  for (auto _ : state) {
    state.PauseTiming();
    // The install is repeated so that each measured update is a first one, and both the library's
    // timer and the budget stop for it. Pausing only one would charge the install to the other.
    budget.Pause();
    g.gauge_callback(&g, gauge::PANEL_SERVICE_POST_INSTALL, 0);
    budget.Resume();
    state.ResumeTiming();
    Update(g);
  }
  budget.Check();
  g.gauge_callback(&g, gauge::PANEL_SERVICE_PRE_KILL, 0);
  ResetOhdPanelControls();
}
BENCHMARK(BM_FirstOverheadPanelUpdateAllLit)->Unit(benchmark::kMillisecond);

}  // namespace
