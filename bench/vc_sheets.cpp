// Cost of one frame of the first virtual-cockpit sheet on the host's thread:
// the pre-update's visibility step and re-tint of its 30 night records,
// then the pre-draw copying all ten surfaces ready at once (five screens of
// 350 x 466 or 237 x 316, the standby instrument and four clock windows,
// every pixel made opaque on the way); budget: under 1 ms. The fourth
// sheet's breaker layer redrawn with every breaker pulled; budget: under 2 ms.
// One frame of the third sheet: its render pass drawing all six screens
// (both CDUs, both ARCDUs, the standby VHF display and the HGS panel on its
// canvas) with the module's renderers, every one due and the consoles' own
// windows hidden (else they draw those screens and the sheet leaves them),
// then the pre-draw copying the six pictures; budget: under 10 ms. The row
// ends with an error when a screen was not drawn in every frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchBudget.h"
#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "display/ChangeDetector.h"
#include "blocks/FMCSystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/TCASSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/DisplayEntries.h"
#include "display/FontsSubsystem.h"
#include "display/GraphicalSubsystem.h"
#include "display/DisplaySurface.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/gauges/PanelWindows.h"
#include "host/gauges/SurfaceHandOver.h"
#include "panels/vc/BreakerRedrawFlags.h"
#include "panels/vc/NightSurfaces3D.h"
#include "panels/vc/Sheet1Gauge.h"
#include "panels/vc/Sheet4Breakers.h"
#include "panels/vc/Sheet2Gauge.h"
#include "panels/vc/Sheet3Gauge.h"
#include "platform/gauge/Gauge.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "resources/ModuleResources.h"

namespace {

void BM_Sheet1FrameWithTenReadySurfaces(benchmark::State& state) {
  auto electrics = std::make_unique<ElectricalSystemData>();
  ModuleBlocks().electricsData_ = electrics.get();
  NightSurfaces3DReset();
  VCSheet1Callback(&VC_sheet1_gauges, gauge::PANEL_SERVICE_POST_INSTALL, 0);
  DisplaySurface* surfaces = VCSheet1Surfaces();
  benchbudget::CpuBudget budget(state, 1000.0);
  for (auto _ : state) {
    // What a render pass leaves: every picture drawn, none taken yet.
    state.PauseTiming();
    budget.Pause();
    for (int i = 0; i < kVCSheet1SurfaceCount; ++i) {
      AtomicStore(surfaces[i].ready, 1);
      AtomicStore(surfaces[i].shown, 0);
    }
    budget.Resume();
    state.ResumeTiming();
    VCSheet1Callback(&VC_sheet1_gauges, gauge::PANEL_SERVICE_PRE_UPDATE, 0);
    VCSheet1Callback(&VC_sheet1_gauges, gauge::PANEL_SERVICE_PRE_DRAW, 0);
    benchmark::ClobberMemory();
  }
  budget.Check();
  VCSheet1Callback(&VC_sheet1_gauges, gauge::PANEL_SERVICE_PRE_KILL, 0);
  NightSurfaces3DReset();
  ModuleBlocks().electricsData_ = nullptr;
}
BENCHMARK(BM_Sheet1FrameWithTenReadySurfaces)->Unit(benchmark::kMicrosecond);

// The fourth sheet's breaker layer redrawn with every breaker of the four
// grids pulled: the 1024 x 1024 layer cleared and 394 sprites copied from
// the sprite sheet; budget: under 2 ms.
void BM_Sheet4BreakerLayerAllPulled(benchmark::State& state) {
  struct Element {
    int32_t width, height;
    std::vector<uint16_t> pixels;
  };
  std::vector<Element> images = {{1024, 1024, {}}, {4, 4, {}}, {120, 300, {}}};
  std::vector<gauge::ElementHeader> elements(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    images[i].pixels.assign(static_cast<size_t>(images[i].width) * images[i].height, 0x8000 | static_cast<uint16_t>(i));
    elements[i].type = i == 0 ? gauge::ELEMENT_TYPE_STATIC_IMAGE : gauge::ELEMENT_TYPE_ICON;
    elements[i].image = {images[i].width, images[i].height, images[i].width * 2, images[i].pixels.data()};
    elements[i].next = i + 1 < elements.size() ? &elements[i + 1] : nullptr;
  }
  auto electrics = std::make_unique<ElectricalSystemData>();
  FillBreakerRatings(electrics.get());
  electricsCBsType& cb = electrics->CBs;
  const auto pull_all = [](auto& grid) {
    for (auto& row : grid)
      for (electricsCBType& cell : row) cell.closed = 0;
  };
  pull_all(cb.Avionics);
  pull_all(cb.LeftDC);
  pull_all(cb.RightDC);
  pull_all(cb.ACVAR_a);
  pull_all(cb.ACVAR_b);
  pull_all(cb.ACVAR_c);
  benchbudget::CpuBudget budget(state, 2000.0);
  for (auto _ : state) {
    SheetBreakerRedraw(kBreakerGridAvionics) = 1;  // as a click on the grid asks
    benchmark::DoNotOptimize(DrawBreakerLayer(&elements[0], cb));
    benchmark::ClobberMemory();
  }
  budget.Check();
  for (uint8_t& b : BreakerRedrawFlags) b = 0;
}
BENCHMARK(BM_Sheet4BreakerLayerAllPulled)->Unit(benchmark::kMicrosecond);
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
uint32_t g_ticks = 0;
uint32_t BenchClock() { return g_ticks += 64; }  // every call is a new, due frame

void BM_Sheet3FrameWithSixScreensDrawn(benchmark::State& state) {
  auto electrics = std::make_unique<ElectricalSystemData>();
  auto efis = std::make_unique<EFISSystemData>();
  auto fmc = std::make_unique<FMCSystemData>();
  auto hgs = std::make_unique<HGSSystemData>();
  auto audio = std::make_unique<AudioSystemData>();
  auto nav = std::make_unique<NavSystemData>();
  auto tcas = std::make_unique<TCASSystemData>();
  GraphicalSubsystem drawing;
  FontsSubsystem fonts;
  drawing.SetSmoothingQuality(1);
  fonts.stringFormat = new gdiplus::StringFormat(0, 0);
  fonts.instance = resources::ModuleInstance();
  LoadEmbeddedFonts(fonts);
  hgs->computerPowerB = 1;
  efis->HGSPanel_brightness = 255;
  for (ARCDU_type& a : efis->ARCDUs) {
    a.powered = 1;
    a.mode = 1;
    a.page = 1;
  }
  // Both CDU screens full of large characters, the standby VHF head on: each
  // screen has its whole picture to draw.
  efis->CDU1_.brightness = efis->CDU2_.brightness = 255;
  for (FMCUnitType& unit : fmc->FMC) {
    unit.eventState.POWER_avail = 1;
    for (int r = 0; r < FMCInterfaceType::kRows; ++r)
      for (int col = 0; col < FMCInterfaceType::kColumns; ++col) {
        unit.interfce.screen_text[r][col] = static_cast<char>('A' + (r + col) % 26);
        unit.interfce.screen_attr[r][col] = 0x20 | static_cast<uint8_t>(col % 7);
      }
  }
  audio->SBYVHF_Mode = 1;
  audio->controls.SBYVHF_Control = 1;
  ModuleBlocks().electricsData_ = electrics.get();
  DisplayBlocks().electricsData_ = electrics.get();
  DisplayBlocks().EFISdata_ = efis.get();
  DisplayBlocks().FMC_ = fmc.get();
  DisplayBlocks().HGS_ = hgs.get();
  DisplayBlocks().Audio_ = audio.get();
  DisplayBlocks().Nav_ = nav.get();
  DisplayBlocks().TCAS_ = tcas.get();
  DisplayBlocks().graphics = &drawing;
  DisplayBlocks().fonts = &fonts;
  SetDisplayTickSource(BenchClock);
  NightSurfaces3DReset();
  VCSheet3Callback(&VC_sheet3_gauges, gauge::PANEL_SERVICE_POST_INSTALL, 0);
  DisplaySurface* surfaces = VCSheet3Surfaces();
  int64_t drawn[kVCSheet3SurfaceCount] = {};
  // The consoles' own windows hidden, as in the cockpit: the sheet draws
  // their screens.
  WindowVisibleFlags[kWindow30Flag] = WindowVisibleFlags[kWindow40Flag] = 0;
  benchbudget::CpuBudget budget(state, 10000.0);
  for (auto _ : state) {
    // The host has taken every picture: all six are free to draw.
    state.PauseTiming();
    budget.Pause();
    for (int i = 0; i < kVCSheet3SurfaceCount; ++i) {
      AtomicStore(surfaces[i].ready, 0);
      AtomicStore(surfaces[i].shown, 1);
    }
    hgs->panelRedraw = 1;
    // The standby VHF display redraws only on a change.
    uint16_t& standby = efis->ARCDUs[0].stby_freq_com[0];
    standby = static_cast<uint16_t>(18000 + (standby + 25) % 1000);
    budget.Resume();
    state.ResumeTiming();
    VCSheet3Render();
    state.PauseTiming();
    budget.Pause();
    for (int i = 0; i < kVCSheet3SurfaceCount; ++i) drawn[i] += AtomicLoad(surfaces[i].ready);
    budget.Resume();
    state.ResumeTiming();
    VCSheet3Callback(&VC_sheet3_gauges, gauge::PANEL_SERVICE_PRE_DRAW, 0);
    benchmark::ClobberMemory();
  }
  budget.Check();
  ResetPanelWindowValues();
  // The share of frames each screen drew in (CDU 2, CDU 1, ARCDU 2, ARCDU 1,
  // standby VHF, HGS panel).
  for (int i = 0; i < kVCSheet3SurfaceCount && state.iterations() > 0; ++i)
    state.counters["drawn_" + std::to_string(i)] = static_cast<double>(drawn[i]) / state.iterations();
  // A frame in which a screen was left undrawn times less than the row names.
  for (int i = 0; i < kVCSheet3SurfaceCount; ++i)
    if (drawn[i] != static_cast<int64_t>(state.iterations())) {
      state.SkipWithError("a screen was not drawn in every frame");
      break;
    }
  VCSheet3Callback(&VC_sheet3_gauges, gauge::PANEL_SERVICE_PRE_KILL, 0);
  NightSurfaces3DReset();
  SetDisplayTickSource(nullptr);
  DisplayBlocks() = {};
  ModuleBlocks().electricsData_ = nullptr;
}
BENCHMARK(BM_Sheet3FrameWithSixScreensDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace
