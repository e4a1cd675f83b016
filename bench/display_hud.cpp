// Cost of the head-up display's own frame (RenderHud on its 1022 x 613
// canvas, with the module's HUD faces) in the primary mode in flight: the
// aircraft held in a climbing turn, so every frame draws the picture before
// it, and the aircraft moving (pitch, bank, heading, speed, altitude,
// vertical speed, ground speed and radio height changing every frame, as in
// flight), so that the ladder, the scales and their numbers are drawn at a
// new place in every frame.
// Budget: the moving frame under 2 ms of processor time, checked by the row.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "blocks/AFCSSystemData.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/StallSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/DisplayEntries.h"
#include "display/FontsSubsystem.h"
#include "display/HudFrame.h"
#include "display/VectorCanvas.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "resources/ModuleResources.h"

#include "bench/BenchBudget.h"

namespace {

constexpr int32_t kWidth = 1022;
constexpr int32_t kHeight = 613;
constexpr double kRad = 57.29577951308232;
constexpr double kMovingBudget_us = 2000;

uint32_t g_ticks = 0;
uint32_t BenchClock() { return g_ticks += 16; }

// The blocks the HUD reads, set to a powered HUD in the primary mode in
// flight with the flight director, over a canvas of the HUD's picture.
class HudBench {
 public:
  HudBench() {
    fonts_.stringFormat = new gdiplus::StringFormat(0, 0);
    fonts_.instance = resources::ModuleInstance();
    LoadEmbeddedFonts(fonts_);  // registers the HUD faces
    DisplayBlockPointers& b = DisplayBlocks();
    b.HGS_ = hgs_.get();
    b.EFISdata_ = efis_.get();
    b.fdeData_ = fde_.get();
    b.airData_ = air_.get();
    b.Nav_ = nav_.get();
    b.AFCS_ = afcs_.get();
    b.AHRS_ = ahrs_.get();
    b.PSEU_ = pseu_.get();
    b.Stall_ = stall_.get();
    HUDOutputType& out = hgs_->HUDOutput;
    out.hudOn = 1;
    out.HUDActiveMode = hud::kModePri;
    out.HUDFlightRegime = 2;
    out.fdValid = 1;
    efis_->HUD_brightness = 255;
    efis_->PFD1_.NAVSource = 1;
    efis_->bugs.HDG_L_bug = 90;
    nav_->NavSources[1].selected_course = 90;
    afcs_->inputs.selected_altitude = 5000;
    stall_->SPM[0].valid = 1;
    stall_->SPM[0].shaker_speed_out = 110;
    Fly(0);
    SetDisplayTickSource(BenchClock);
    hud::ResetHudState();
    AttachHudCanvas(&canvas_, &drawn_);
  }
  ~HudBench() {
    AttachHudCanvas(nullptr, nullptr);
    hud::ResetHudState();
    SetDisplayTickSource(nullptr);
    DisplayBlocks() = DisplayBlockPointers{};
  }

  // The aircraft t seconds into a slow wander about a climbing right turn.
  void Fly(double t) {
    fde_->position.pitch_rad = (-4 + 1.5 * std::sin(t)) / kRad;
    fde_->position.bank_rad = (18 + 6 * std::cos(0.7 * t)) / kRad;
    fde_->flightInstrumentData.magHeading_rad = (90 + 3 * t) / kRad;
    fde_->flightInstrumentData.WDA_rad = (2 + std::sin(0.3 * t)) / kRad;
    fde_->GS = 172 + 4 * std::sin(0.5 * t);
    fde_->position.vDown_fps = -25 - 5 * std::sin(t);
    for (airdataDataADCType& adc : air_->ADC) {
      adc.outputs.IAS = 160 + 6 * std::sin(t);
      adc.outputs.altitude = 4500 + 20 * t;
    }
    for (AHRSUnitType& unit : ahrs_->AHRS) {
      unit.outputs.vSpeed = 1500 + 300 * std::sin(t);
      unit.outputs.accel_Long = 0.5 * std::cos(t);
    }
    nav_->RadioAltimeters[0].altitude = 3300 + 20 * t;
    hgs_->HUDOutput.fdLateralCue = 0.3 * std::sin(t);
    hgs_->HUDOutput.fdVerticalCue = 0.2 * std::cos(t);
  }

  void Frame() {
    drawn_ = 0;
    RenderHud();
  }
  const uint16_t* pixels() const { return pixels_.data(); }

 private:
  FontsSubsystem fonts_;
  std::unique_ptr<HGSSystemData> hgs_ = std::make_unique<HGSSystemData>();
  std::unique_ptr<EFISSystemData> efis_ = std::make_unique<EFISSystemData>();
  std::unique_ptr<FDESystemData> fde_ = std::make_unique<FDESystemData>();
  std::unique_ptr<AirdataSystemData> air_ = std::make_unique<AirdataSystemData>();
  std::unique_ptr<NavSystemData> nav_ = std::make_unique<NavSystemData>();
  std::unique_ptr<AFCSSystemData> afcs_ = std::make_unique<AFCSSystemData>();
  std::unique_ptr<AHRSSystemData> ahrs_ = std::make_unique<AHRSSystemData>();
  std::unique_ptr<PSEUSystemData> pseu_ = std::make_unique<PSEUSystemData>();
  std::unique_ptr<StallSystemData> stall_ = std::make_unique<StallSystemData>();
  std::vector<uint16_t> pixels_ = std::vector<uint16_t>(static_cast<size_t>(kWidth) * kHeight, 0);
  VectorCanvas canvas_{pixels_.data(), kWidth, kHeight, kWidth, kHeight};
  uint8_t drawn_ = 0;
};

void BM_HudFrame(benchmark::State& state) {
  HudBench bench;
  for (auto _ : state) {
    bench.Frame();
    benchmark::DoNotOptimize(bench.pixels());
  }
}
// No budget: the picture before it again, mostly from the canvas's memo.
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

void BM_HudMovingFrame(benchmark::State& state) {
  HudBench bench;
  int frame = 0;
  benchbudget::CpuBudget budget(state, kMovingBudget_us);
  for (auto _ : state) {
    // Frames of a 60 Hz picture, the wander repeating every 4,000 frames.
    bench.Fly((frame++ % 4000) / 60.0);
    bench.Frame();
    benchmark::DoNotOptimize(bench.pixels());
  }
  budget.Check();
}
// Budget: 2 ms.
BENCHMARK(BM_HudMovingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
