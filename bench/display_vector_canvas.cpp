// Cost of drawing on the vector canvas: the HGS control panel's redraw, and
// a head-up-display-sized frame of a hundred texts and a few dozen strokes,
// still and with its texts changing in every frame. The HUD-sized frames
// check their budget in processor time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchBudget.h"
#include "blocks/EFISSystemData.h"
#include "blocks/HGSSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/HgsPanelDisplay.h"
#include "display/VectorCanvas.h"

namespace {

// The HUD-sized frames' budget, still and changing, in processor time.
constexpr double kHudSizedFrameBudget_us = 1000;

// One redraw of the HGS control panel on a canvas of its window's size,
// keying a runway length (four texts and the cursor). The panel's face is not
// registered here, so it draws in the fallback face, the same file.
void BM_HgsPanelFrame(benchmark::State& state) {
  auto hgs = std::make_unique<HGSSystemData>();
  auto efis = std::make_unique<EFISSystemData>();
  hgs->computerPowerB = 1;
  hgs->HUDOutput.HUDActiveMode = 1;
  hgs->HUDOutput.aiiiAvailable = 1;
  hgs->HUDOutput.RWYAttDegrees = -3.0f;
  hgs->HUDOutput.editingMode = 1;
  hgs->HUDOutput.editLine = 1;
  hgs->editBuffer[0] = '1';
  efis->HGSPanel_brightness = 255;
  DisplayBlocks().HGS_ = hgs.get();
  DisplayBlocks().EFISdata_ = efis.get();
  std::vector<uint16_t> pixels(132 * 113);
  VectorCanvas canvas(pixels.data(), 132, 113, 132, 113);
  RenderHgsPanel(&canvas, 0, 0);  // adds the font and fills the glyph cache
  for (auto _ : state) {
    hgs->panelRedraw = 8;
    RenderHgsPanel(&canvas, 0, 0);
    benchmark::DoNotOptimize(pixels.data());
  }
  DisplayBlocks().HGS_ = nullptr;
  DisplayBlocks().EFISdata_ = nullptr;
}
BENCHMARK(BM_HgsPanelFrame)->Unit(benchmark::kMicrosecond);

// A head-up-display-sized frame: a hundred short texts in two heights and
// a few dozen strokes, cleared first, as the head-up display draws.
void BM_HudSizedCanvasFrame(benchmark::State& state) {
  constexpr int32_t kWidth = 1022;
  constexpr int32_t kHeight = 613;
  std::vector<uint16_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  VectorCanvas canvas(pixels.data(), kWidth, kHeight);
  canvas.AddFont("DejaVu Sans");
  canvas.lineWidth = 2;
  char text[16];
  int32_t glyphs = 0;
  benchbudget::CpuBudget budget(state, kHudSizedFrameBudget_us);
  for (auto _ : state) {
    canvas.Clear();
    canvas.SetWorldWindow(0, 0, 1, 1);
    for (int i = 0; i < 40; ++i) canvas.AddLine(-400 + i * 20, -200, -400 + i * 20, -180, 0x00FF00);
    for (int i = 0; i < 100; ++i) {
      canvas.textHeight = i % 2 == 0 ? 20 : 28;
      std::snprintf(text, sizeof text, "%d", 1000 + i * 37);
      glyphs += canvas.DrawText(-480 + (i % 10) * 95, -250 + (i / 10) * 50, text, 0x00FF00, i % 3);
    }
  }
  budget.Check();
  benchmark::DoNotOptimize(glyphs);
  state.counters["texts"] = benchmark::Counter(100, benchmark::Counter::kDefaults);
}
// Budget: 1 ms.
BENCHMARK(BM_HudSizedCanvasFrame)->Unit(benchmark::kMicrosecond);

// The same frame with its texts changing in every frame, as the head-up
// display's numbers do in flight: each text a new string, and every tenth
// one at a new place as well (a scale's moving numbers).
void BM_HudSizedCanvasChangingFrame(benchmark::State& state) {
  constexpr int32_t kWidth = 1022;
  constexpr int32_t kHeight = 613;
  std::vector<uint16_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  VectorCanvas canvas(pixels.data(), kWidth, kHeight);
  canvas.AddFont("DejaVu Sans");
  canvas.lineWidth = 2;
  char text[16];
  int32_t glyphs = 0;
  int frame = 0;
  benchbudget::CpuBudget budget(state, kHudSizedFrameBudget_us);
  for (auto _ : state) {
    ++frame;
    canvas.Clear();
    canvas.SetWorldWindow(0, 0, 1, 1);
    for (int i = 0; i < 40; ++i) canvas.AddLine(-400 + i * 20, -200, -400 + i * 20, -180, 0x00FF00);
    for (int i = 0; i < 100; ++i) {
      canvas.textHeight = i % 2 == 0 ? 20 : 28;
      std::snprintf(text, sizeof text, "%d", 1000 + i * 37 + frame * (1 + i % 7));
      const double drift = i % 10 == 0 ? 0.37 * (frame % 100) : 0;
      glyphs += canvas.DrawText(-480 + (i % 10) * 95, -250 + (i / 10) * 50 + drift, text, 0x00FF00, i % 3);
    }
  }
  budget.Check();
  benchmark::DoNotOptimize(glyphs);
  state.counters["texts"] = benchmark::Counter(100, benchmark::Counter::kDefaults);
}
// Budget: 1 ms.
BENCHMARK(BM_HudSizedCanvasChangingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
