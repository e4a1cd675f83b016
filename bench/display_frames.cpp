// Cost of display frames against the 8 ms render slot a PFD frame has: the
// test pattern (white fill and green cross) through the PFD entry, on the
// popup's surface and on a full-size surface of one pixel per unit, and a
// frame of about a hundred short aligned strings in a display font cell on
// the popup's surface, and the engine display's primary page (a frame every
// second tick, so it has two slots) through the ED entry on the popup's
// surface; the text frame once more with every value changing in every
// frame. Each reports its share of the slot in percent
// ("slot_percent"). A full PFD frame (attitude, tapes, annunciator and
// flags of a banked climb) through the PFD entry on the same two surfaces,
// and the same PFD with the aircraft moving, so that the tapes, the sphere
// and their numbers are drawn at a new place in every frame.
// Budgets on the development machine are given beside each case; the rows
// with one check it in processor time (a row over it ends with an error).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/BenchBudget.h"
#include "blocks/AFCSSystemData.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/AirSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/StallSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/DisplayEntries.h"
#include "display/DisplayTestPattern.h"
#include "display/FontsSubsystem.h"
#include "display/GraphicalSubsystem.h"
#include "display/PfdFormat.h"
#include "host/gauges/SurfaceHandOver.h"
#include "platform/gauge/Gauge.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "resources/ModuleResources.h"

#include "bench/BenchBudget.h"

namespace {

constexpr double kRenderSlot_s = 0.008;

uint32_t g_ticks = 0;
uint32_t BenchClock() { return g_ticks += 16; }  // every call is a new, due frame

// A display place: the drawing object with anti-aliasing on, the font table,
// the blocks the engine pages read, and a surface over an element image of the given size.
class DisplayBench {
 public:
  DisplayBench(int32_t width, int32_t height) : efis_(std::make_unique<EFISSystemData>()) {
    drawing_.SetSmoothingQuality(1);
    fonts_.stringFormat = new gdiplus::StringFormat(0, 0);
    fonts_.instance = resources::ModuleInstance();
    LoadEmbeddedFonts(fonts_);
    const int32_t stride = static_cast<int32_t>(gdi::DibStride(width, 16));
    pixels_.assign(static_cast<size_t>(stride / 2) * height, 0);
    element_.image = {width, height, stride, pixels_.data()};
    DisplayBlocks().EFISdata_ = efis_.get();
    DisplayBlocks().FADEC_ = fadec_.get();
    DisplayBlocks().PCU_ = pcu_.get();
    DisplayBlocks().Fuel_ = fuel_.get();
    DisplayBlocks().Stall_ = stall_.get();
    DisplayBlocks().Air_ = air_.get();
    DisplayBlocks().airData_ = air_data_.get();
    DisplayBlocks().graphics = &drawing_;
    DisplayBlocks().fonts = &fonts_;
    SetDisplayTickSource(BenchClock);
    CreateDisplaySurface(&surface_, &element_, 1002, 1336);
  }
  ~DisplayBench() {
    FreeDisplaySurface(&surface_);
    SetDisplayTickSource(nullptr);
    DisplayBlocks() = {};
  }
  EFISSystemData& efis() { return *efis_; }
  FADECSystemData& fadec() { return *fadec_; }
  GraphicalSubsystem& drawing() { return drawing_; }
  FontsSubsystem& fonts() { return fonts_; }
  DisplaySurface& surface() { return surface_; }

 private:
  std::unique_ptr<EFISSystemData> efis_;
  std::unique_ptr<FADECSystemData> fadec_ = std::make_unique<FADECSystemData>();
  std::unique_ptr<PCUSystemData> pcu_ = std::make_unique<PCUSystemData>();
  std::unique_ptr<FuelSystemData> fuel_ = std::make_unique<FuelSystemData>();
  std::unique_ptr<StallSystemData> stall_ = std::make_unique<StallSystemData>();
  std::unique_ptr<AirSystemData> air_ = std::make_unique<AirSystemData>();
  std::unique_ptr<AirdataSystemData> air_data_ = std::make_unique<AirdataSystemData>();
  GraphicalSubsystem drawing_;
  FontsSubsystem fonts_;
  std::vector<uint16_t> pixels_;
  gauge::ElementHeader element_{};
  DisplaySurface surface_{};
};

// Wall time per frame as a share of the slot, in percent.
void ReportSlotShare(benchmark::State& state, std::chrono::steady_clock::time_point start) {
  const double elapsed_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (state.iterations() > 0)
    state.counters["slot_percent"] = elapsed_s / static_cast<double>(state.iterations()) / kRenderSlot_s * 100;
}

// Draws one screen entry's frame per iteration on the popup surface; a
// budget above 0 (microseconds of processor time a frame) is checked.
using ScreenEntry = bool (*)(gdi::HDC, DisplayGraphics*, DisplaySurface*, uint8_t);
void RunScreenFrames(benchmark::State& state, DisplaySurface& surface, ScreenEntry entry, double budget_us = 0) {
  const auto start = std::chrono::steady_clock::now();
  benchbudget::CpuBudget budget(state, budget_us);
  for (auto _ : state) {
    const bool drawn = entry(surface.memory_dc, surface.graphics, &surface, kDisplayVariantPopupWindow);
    benchmark::DoNotOptimize(drawn);
  }
  if (budget_us > 0) budget.Check();
  ReportSlotShare(state, start);
}

constexpr double kTestPatternBudget_us = 1000;
constexpr double kPfdBudget_us = 2000;

void BM_TestPatternFrame(benchmark::State& state) {
  DisplayBench bench(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  EFIS_PFD_DataType& pfd = bench.efis().PFD1_;
  pfd.powered = 1;
  pfd.brightness = 255;
  pfd.formatFlags = kTestPatternWhite | kTestPatternCross;
  RunScreenFrames(state, bench.surface(), RenderPfd1, kTestPatternBudget_us);
}
// The popup's element, then one pixel per logical unit. Budget: under 1 ms
// at full size (checked at both sizes).
BENCHMARK(BM_TestPatternFrame)->Args({245, 309})->Args({1002, 1336})->UseRealTime()->Unit(benchmark::kMicrosecond);

// The text frames' budget, still and changing, in processor time.
constexpr double kTextFrameBudget_us = 500;

void BM_TextFrame(benchmark::State& state) {
  DisplayBench bench(245, 309);
  GraphicalSubsystem& drawing = bench.drawing();
  drawing.alphaMask = 0xFF000000;
  DisplaySurface& surface = bench.surface();
  const gdiplus::Font* font = bench.fonts().Font(14 + 1);  // the size-24 pair, popup member
  // Ten columns of ten rows of readouts, each column with its own alignment.
  char texts[100][8];
  for (int i = 0; i < 100; ++i) std::snprintf(texts[i], sizeof texts[i], "%03d.%d", (i * 37) % 1000, i % 10);
  benchbudget::CpuBudget budget(state, kTextFrameBudget_us);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      const float x = 50.0f + 100.0f * static_cast<float>(i % 10);
      const float y = 40.0f + 120.0f * static_cast<float>(i / 10);
      drawing.DrawTextN(surface.graphics, font, texts[i], 5, x, y, 0x00FF00, static_cast<uint8_t>(i % 3), 0);
    }
    benchmark::ClobberMemory();
  }
  budget.Check();
  ReportSlotShare(state, start);
}
// Budget: 0.5 ms.
BENCHMARK(BM_TextFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same hundred readouts with their values changing in every frame, as
// readouts in flight do: each a new string at its place.
void BM_TextChangingFrame(benchmark::State& state) {
  DisplayBench bench(245, 309);
  GraphicalSubsystem& drawing = bench.drawing();
  drawing.alphaMask = 0xFF000000;
  DisplaySurface& surface = bench.surface();
  const gdiplus::Font* font = bench.fonts().Font(14 + 1);
  char text[16];
  int frame = 0;
  benchbudget::CpuBudget budget(state, kTextFrameBudget_us);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    ++frame;
    // A screen frame starts on a cleared picture (BeginScreenPicture): drawn
    // over the last frame, a readout whose value did not change would leave
    // the pixels as they were.
    std::memset(surface.pixels, 0, static_cast<size_t>(surface.image_bytes));
    for (int i = 0; i < 100; ++i) {
      const float x = 50.0f + 100.0f * static_cast<float>(i % 10);
      const float y = 40.0f + 120.0f * static_cast<float>(i / 10);
      // Each readout moves by its own step (0.1 to 1.0 a frame).
      const int tenths = ((i * 37) * 10 + i % 10 + frame * (1 + i % 10)) % 10000;
      std::snprintf(text, sizeof text, "%03d.%d", tenths / 10, tenths % 10);
      drawing.DrawTextN(surface.graphics, font, text, 5, x, y, 0x00FF00, static_cast<uint8_t>(i % 3), 0);
    }
    benchmark::ClobberMemory();
  }
  budget.Check();
  ReportSlotShare(state, start);
}
// Budget: 0.5 ms.
BENCHMARK(BM_TextChangingFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_EdPrimaryPageFrame(benchmark::State& state) {
  DisplayBench bench(245, 309);
  EFIS_ED_DataType& ed = bench.efis().ED_;
  ed.powered = 1;
  ed.brightness = 255;
  ed.formatFlags = 0x01;
  ed.system_page = 4;
  for (FADEC_engines_type& e : bench.fadec().FADEC_engines) {
    e.sensors.prop_trq = 72;
    e.trq_bug = 80;
    e.sensors.Nh = 86.3;
    e.limits.Nh_limit = 101.5;
    e.sensors.prop_rpm = 900;
    e.sensors.ITT = 655;
    e.limits.ITT_limit = 800;
    e.sensors.oil_temp = 75;
    e.sensors.oil_press = 62;
  }
  RunScreenFrames(state, bench.surface(), RenderEd);
}
BENCHMARK(BM_EdPrimaryPageFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The blocks a PFD frame reads, in a climbing right turn with the flight
// director, a selected altitude alert and a few flags showing.
struct PfdBlocks {
  std::unique_ptr<AirdataSystemData> air = std::make_unique<AirdataSystemData>();
  std::unique_ptr<AHRSSystemData> ahrs = std::make_unique<AHRSSystemData>();
  std::unique_ptr<NavSystemData> nav = std::make_unique<NavSystemData>();
  std::unique_ptr<AFCSSystemData> afcs = std::make_unique<AFCSSystemData>();
  std::unique_ptr<FMCSystemData> fmc = std::make_unique<FMCSystemData>();
  std::unique_ptr<FDESystemData> fde = std::make_unique<FDESystemData>();
  std::unique_ptr<StallSystemData> stall = std::make_unique<StallSystemData>();

  PfdBlocks() {
    for (airdataDataADCType& adc : air->ADC) {
      adc.outputs.IAS = 160;
      adc.outputs.altitude = 4500;
      adc.outputs.barometric_correction = 1013.25;
      adc.outputs.VMO = 250;
    }
    for (AHRSUnitType& unit : ahrs->AHRS) {
      unit.outputs.att_Valid = 1;
      unit.outputs.hdg_Valid = 1;
      unit.outputs.Pitch_rad = -0.14;
      unit.outputs.Bank_rad = -0.35;
      unit.outputs.accel_Long = 1.5;
    }
    nav->RadioAltimeters[0].altitude = 1187;
    nav->RadioAltimeters[0].valid = 1;
    afcs->inputs.selected_altitude = 5000;
    afcs->outputs.AP_engaged = 1;
    FGMType& fgm = afcs->FGM[0];
    fgm.valid = 1;
    fgm.current_lat_mode = 4;
    fgm.current_vert_mode = 3;
    fgm.current_vertcmd_vspeed = 1500;
    fgm.FD_lat_cmd = -0.3;
    fgm.FD_vert_cmd = 0.2;
    for (StallComputerType& spm : stall->SPM) {
      spm.valid = 1;
      spm.shaker_speed_out = 110;
    }
    DisplayBlockPointers& blocks = DisplayBlocks();
    blocks.airData_ = air.get();
    blocks.AHRS_ = ahrs.get();
    blocks.Nav_ = nav.get();
    blocks.AFCS_ = afcs.get();
    blocks.FMC_ = fmc.get();
    blocks.fdeData_ = fde.get();
    blocks.Stall_ = stall.get();
  }
};

void ShowPfd1(DisplayBench& bench) {
  EFIS_PFD_DataType& pfd = bench.efis().PFD1_;
  pfd.powered = 1;
  pfd.brightness = 255;
  pfd.formatFlags = 1;
  bench.efis().bugs.dh_L = 200;
  bench.efis().bugs.ref_bug_L_1_kts = 150;
}

void BM_PfdFrame(benchmark::State& state) {
  DisplayBench bench(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  PfdBlocks blocks;
  ShowPfd1(bench);
  RunScreenFrames(state, bench.surface(), RenderPfd1, kPfdBudget_us);
  FreeDisplayClipRegions();
}
// Budget: 2 ms at full size (a quarter of the slot; checked at both sizes).
BENCHMARK(BM_PfdFrame)->Args({245, 309})->Args({1002, 1336})->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_PfdMovingFrame(benchmark::State& state) {
  DisplayBench bench(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  PfdBlocks blocks;
  ShowPfd1(bench);
  DisplaySurface& surface = bench.surface();
  int frame = 0;
  const auto start = std::chrono::steady_clock::now();
  benchbudget::CpuBudget budget(state, kPfdBudget_us);
  for (auto _ : state) {
    // A slow wander about the climbing turn, repeating every 400 frames.
    const double t = (frame++ % 400) * 0.0157;
    for (airdataDataADCType& adc : blocks.air->ADC) {
      adc.outputs.IAS = 160 + 6 * std::sin(t);
      adc.outputs.altitude = 4500 + 300 * std::sin(0.5 * t);
    }
    for (AHRSUnitType& unit : blocks.ahrs->AHRS) {
      unit.outputs.Pitch_rad = -0.14 + 0.03 * std::sin(t);
      unit.outputs.Bank_rad = -0.35 + 0.1 * std::cos(t);
      unit.outputs.MHDG_rad = 1.2 + 0.2 * t;
    }
    const bool drawn = RenderPfd1(surface.memory_dc, surface.graphics, &surface, kDisplayVariantPopupWindow);
    benchmark::DoNotOptimize(drawn);
  }
  budget.Check();
  ReportSlotShare(state, start);
  FreeDisplayClipRegions();
}
// Budget: 2 ms, as the still frame: in flight little is as it was.
BENCHMARK(BM_PfdMovingFrame)->Args({1002, 1336})->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
