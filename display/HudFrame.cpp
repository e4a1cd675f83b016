/*
 * Draws one HUD picture per RenderHud call and holds the state, visibility rule and drawing
 * helpers that the symbol groups share. AttachHudCanvas must first supply a canvas and a drawn
 * byte; RenderHud then goes ahead only while that byte is clear, takes a snapshot of the data
 * blocks, runs the groups in a fixed order and sets the byte to hand the picture over. The groups
 * reach canvas, colour, snapshot and carried-over values through Hud(), one shared object without
 * a lock. Some of those values are read a frame after they were written, so they have to survive
 * between frames.
 */
#include "display/HudFrame.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

#include "blocks/AFCSSystemData.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/DisplayEntries.h"
#include "display/HgsPanelDisplay.h"
#include "display/HudAltitudeScale.h"
#include "display/HudAnnunciations.h"
#include "display/HudAttitude.h"
#include "display/HudFlightPath.h"
#include "display/HudSpeedScale.h"
#include "display/VectorCanvas.h"
#include "framework/SaturatingCast.h"
#include "platform/win32/PerformanceCounter.h"

namespace hud {

namespace {
constexpr int kRolloutCautionLamp = 4;
}  // namespace

bool HUDOn(const HUDOutputType& out) { return out.hudOn != 0; }
bool TOActive(const HUDOutputType& out) { return hgs_panel::TOActive(out); }
bool UnusualAttitudeRoll(const HUDOutputType& out) { return out.excessiveBank != 0; }
// Approach guidance lost: either NO AIII annunciator.
bool HUDApproachWarning(const HUDOutputType& out) { return hgs_panel::HUDNoAIII(out); }
bool HUDTOWarning(const HUDOutputType& out) { return hgs_panel::HUDTOWarning(out); }
bool RolloutArmed(const HUDOutputType& out) { return out.aiiiAirborne != 0; }
bool RolloutActive(const HUDOutputType& out) { return out.aiiiRollout != 0; }
bool HUDRolloutCaution(const HUDOutputType& out) { return out.annunciators[kRolloutCautionLamp] != 0; }

HudFrameState& Hud() {
  static HudFrameState state;
  return state;
}

// Assigning a fresh HudFrameState also puts the font indices back to -1, so the next AddHudFonts
// adds both faces again. The two pointers are saved first because the assignment nulls them, and
// RenderHud returns at once without them.
void ResetHudState() {
  HudFrameState& h = Hud();
  VectorCanvas* canvas = h.canvas;
  uint8_t* drawn = h.drawn;
  h = HudFrameState{};
  h.canvas = canvas;
  h.drawn = drawn;
}

// A symbol shows when at least one of its selectors matches the mode, regime and AIII state. In
// regime 1 or 2, PRI answers to s3, while IMC answers to s4 with AIII active and to s6 without it.
// CLR matches no selector, and neither does PRI in regime 3. s1 is the narrower form of s2, as it
// also needs take-off active.
bool HudVisible(const HUDOutputType& out, bool s1, bool s2, bool s3, bool s4, bool s5, bool s6, bool s7) {
  const uint8_t mode = out.HUDActiveMode;
  const uint8_t regime = out.HUDFlightRegime;
  const bool aiii = out.HUDCATIIIActive != 0;
  const bool pri = mode == kModePri;
  const bool imc = mode == kModeImc;
  return (s1 && pri && regime == 0 && TOActive(out)) || (s2 && pri && regime == 0) ||
         (s3 && pri && (regime == 1 || regime == 2)) || (s4 && imc && (regime == 1 || regime == 2) && aiii) ||
         (s5 && imc && regime == 3 && aiii) || (s6 && imc && !aiii) || (s7 && mode == kModeVmc);
}

bool HudVisibleIn(const HUDOutputType& out, std::initializer_list<int> selectors) {
  bool s[8] = {};
  for (int n : selectors)
    if (n >= 1 && n <= 7) s[n] = true;
  return HudVisible(out, s[1], s[2], s[3], s[4], s[5], s[6], s[7]);
}

bool HudVisibleIn(std::initializer_list<int> selectors) {
  const HGSSystemData* hgs = DisplayBlocks().HGS_;
  return hgs != nullptr && HudVisibleIn(hgs->HUDOutput, selectors);
}

void AddClipRectangle(double x1, double y1, double x2, double y2) {
  const double points[] = {x1, y1, x2, y1, x2, y2, x1, y2};
  Hud().canvas->SetClipPolygon(points, static_cast<int32_t>(sizeof points));
}

void AddPolyline(std::initializer_list<double> xy) {
  VectorCanvas& c = *Hud().canvas;
  const std::vector<double> p(xy);
  if (p.size() < 4) return;
  c.AddLine(p[0], p[1], p[2], p[3], 0);
  // Each further point extends the line from its last end; kContinueLine in the third argument
  // marks the first two as the next point.
  for (size_t i = 4; i + 1 < p.size(); i += 2) c.AddLine(p[i], p[i + 1], VectorCanvas::kContinueLine, 0, 0);
}

// Replaces the current transform and leaves its own set, so a caller must reset it before drawing
// anything unturned. The reference point is moved to the origin before the turn, since rotating
// first would swing symbols about the picture's centre, 58 units lower.
void RotateAboutReference(double degrees) {
  VectorCanvas& c = *Hud().canvas;
  c.ResetTransform();
  c.Translate(-kRefX, -kRefY);
  c.Rotate(degrees);
  c.Translate(kRefX, kRefY);
}

// With y down, positive degrees turn clockwise: (10, -58) turned by 90 has dx 10 and dy 0 and
// lands at (0, -48), straight below the reference point.
void TurnAboutReference(double degrees, double& x, double& y) {
  const double a = degrees / kDegPerRad;
  const double dx = x - kRefX, dy = y - kRefY;
  x = kRefX + dx * std::cos(a) - dy * std::sin(a);
  y = kRefY + dx * std::sin(a) + dy * std::cos(a);
}

// Inputs of 360 and 0 count as the same heading. For 350 and 10 the raw 340 becomes -20; exactly
// 180 or -180 keeps its sign.
double WrappedDifference(double a, double b) {
  auto reduce = [](double v) {
    if (v >= 360) v -= 360;
    if (v < 0) v += 360;
    return v;
  };
  double d = std::fmod(reduce(a) - reduce(b), 360.0);
  if (d > 180) d -= 360;
  // fmod keeps the sign: a difference below -180 is the short way round too
  // (heading 10, bug 310 is 60 degrees left, not 300 right).
  if (d < -180) d += 360;
  return d;
}

void SelectNormalFont() { Hud().canvas->fontIndex = Hud().normal_font; }
void SelectLargeFont() { Hud().canvas->fontIndex = Hud().large_font; }

void HudText(double x, double y, const char* text, int alignment) {
  Hud().canvas->DrawText(x, y, text, Hud().colour, alignment);
}

void HudIntText(double x, double y, double value, int alignment) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", SaturatingCast<int>(value));
  HudText(x, y, text, alignment);
}

void DrawHudTapeFrame(double x_left, double x_right, double x_line, double top, double bottom) {
  VectorCanvas& c = *Hud().canvas;
  c.BeginPath();
  c.AddLine(x_left, top, x_right, top, 0);
  c.AddLine(x_line, top, x_line, bottom, 0);
  c.AddLine(x_left, bottom, x_right, bottom, 0);
  c.RenderPath(Hud().colour, 0);
}

// The fill blanks whatever is already under the box, so tape marks must be drawn before this call
// and the readout's digits after it.
void DrawHudReadoutBox(const double* box, int32_t box_bytes, double x1, double x2) {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  c.BeginPath();
  c.AddPolygon(box, box_bytes, 0, 1);
  c.FillPath(kBlanking);
  c.BeginPath();
  c.AddPolygon(box, box_bytes, 0, 0);
  c.RenderPath(h.colour, 0);
  c.BeginPath();
  c.AddLine(x1, 11, x2, 11, 0);
  c.AddLine(x1, 12, x2, 12, 0);
  c.RenderPath(h.colour, 0);
}

void AddHudFonts() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  c.SetWorldWindow(0, 0, 1, 1);
  c.lineWidth = kLineWidth;
  if (h.normal_font == -1) h.normal_font = c.AddFont(kNormalFace);
  if (h.large_font == -1) h.large_font = c.AddFont(kLargeFace);
  c.textHeight = kTextHeight;
}

// Reads the blocks without null checks, so RenderHud calls it only once has_blocks holds.
void TakeHudSnapshot() {
  HudFrameState& h = Hud();
  const DisplayBlockPointers& b = DisplayBlocks();
  HudFrameSnapshot& s = h.snapshot;
  s.pitch = b.fdeData_->position.pitch_rad * kDegPerRad;
  s.bank = b.fdeData_->position.bank_rad * kDegPerRad;
  s.heading = b.fdeData_->flightInstrumentData.magHeading_rad * kDegPerRad;
  const airdataDataOutputType& adc1 = b.airData_->ADC[0].outputs;
  const airdataDataOutputType& adc2 = b.airData_->ADC[1].outputs;
  // The first computer is used while valid, then the second; with both invalid the 0 is raised to
  // 30 by the floor below.
  double airspeed = adc1.invalid == 0 ? adc1.IAS : (adc2.invalid == 0 ? adc2.IAS : 0);
  // A speed that is not a number would slip past the lower limit into every scale.
  if (!std::isfinite(airspeed)) airspeed = 0;
  s.airspeed = std::max(airspeed, 30.0);
  const uint8_t slot = b.AFCS_->FGM[0].side == 0 ? b.EFISdata_->PFD1_.NAVSource : b.EFISdata_->PFD2_.NAVSource;
  s.nav_source = &b.Nav_->NavSources[slot < NavSystemData::kSourceCount ? slot : 0];

  const HUDOutputType& out = b.HGS_->HUDOutput;
  // Fewer units per degree bring more pitch into view: the 613-unit picture height spans about 19
  // degrees at 31.5, 68 at 9 and 117 at 5.25. The bank flag counts only while unusualAttitude is
  // set.
  h.pitch_scale = out.unusualAttitude == 0 ? 31.5 : (!UnusualAttitudeRoll(out) ? 9.0 : 5.25);
  h.tick = DisplayTickCount();
}

void StartHudFrameTimer() { win32::QueryPerformanceCounter(&Hud().timer_start); }

double HudFrameSeconds() {
  int64_t now = 0, frequency = 0;
  win32::QueryPerformanceCounter(&now);
  win32::QueryPerformanceFrequency(&frequency);
  return frequency > 0 ? static_cast<double>(now - Hud().timer_start) / static_cast<double>(frequency) : 0;
}

void DrawHudFrameTime(double seconds) {
  HudFrameState& h = Hud();
  // The first sample is taken whole so the average does not climb from zero. Later ones count for
  // a tenth: 2 ms held and 12 ms measured show as 3.0000.
  h.smoothed_frame_s = h.has_frame_time ? 0.9 * h.smoothed_frame_s + 0.1 * seconds : seconds;
  h.has_frame_time = true;
  char text[32];
  std::snprintf(text, sizeof text, "%6.4f", h.smoothed_frame_s * 1000);
  h.canvas->DrawText(-370, -180, text, kDiagnosticRed, 0);
}

void DrawHudTestGrid() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  c.BeginPath();
  for (double x = 0; x < 486.5; x += 50) {
    c.AddLine(x, -306.75, x, 306.75, 0);
    if (x != 0) c.AddLine(-x, -306.75, -x, 306.75, 0);
  }
  for (double y = 0; y < 306.75; y += 50) {
    c.AddLine(486.5, y, -486.5, y, 0);
    if (y != 0) c.AddLine(486.5, -y, -486.5, -y, 0);
  }
  c.RenderPath(h.colour, 0);
  c.BeginPath();
  AddPolyline({-486.5, -303.75, 486.5, -303.75, 486.5, 303.75, -486.5, 303.75, -486.5, -303.75});
  c.AddLine(-486.5, -303.75, 486.5, 303.75, 0);
  c.AddLine(-486.5, 303.75, 486.5, -303.75, 0);
  c.RenderPath(kDiagnosticRed, 0);
  c.BeginPath();
  c.AddEllipse(0, 0, 100, 100, 0);
  c.AddEllipse(0, 0, 250, 250, 0);
  c.RenderPath(kDiagnosticBlue, 0);
}

}  // namespace hud

void AttachHudCanvas(VectorCanvas* canvas, uint8_t* drawn) {
  hud::HudFrameState& h = hud::Hud();
  h.canvas = canvas;
  h.drawn = drawn;
  // Font indices belong to the canvas they were added to.
  h.normal_font = -1;
  h.large_font = -1;
}

void RenderHud() {
  using namespace hud;
  HudFrameState& h = Hud();
  if (h.canvas == nullptr || h.drawn == nullptr) return;
  // A nonzero byte means the last picture has not been taken yet, so the canvas must not be
  // touched.
  if (std::atomic_ref<uint8_t>(*h.drawn).load() != 0) return;
  const DisplayBlockPointers& b = DisplayBlocks();
  VectorCanvas& c = *h.canvas;
  // This runs before the has_blocks test and so needs its own null check.
  h.colour = VectorCanvas::ScaleColour(kHudGreen, b.EFISdata_ ? b.EFISdata_->HUD_brightness : 0);
  c.Clear();
  AddHudFonts();
  StartHudFrameTimer();
  // Without every block the HUD reads (a module that has not started), the
  // picture stays black.
  const bool has_blocks = b.HGS_ && b.EFISdata_ && b.fdeData_ && b.airData_ && b.Nav_ && b.AFCS_ && b.AHRS_ && b.PSEU_ && b.Stall_;
  if (has_blocks) {
    TakeHudSnapshot();
    const HUDOutputType& out = b.HGS_->HUDOutput;
    // With the HUD off or in CLR the cleared picture is still handed over, so old symbols do not
    // linger.
    if (out.HUDActiveMode != kModeClr && HUDOn(out)) {
      DrawHudAttitudeGroup();
      DrawHudSpeedGroup();
      DrawHudAltitudeGroup();
      DrawHudModeGroup();
      DrawHudPathGroup();
    }
  }
  c.ClearClipPath();
  c.clipRule = VectorCanvas::kClipSubtract;
  // Stored last, so that a thread which atomically loads the 1 also sees the finished drawing.
  std::atomic_ref<uint8_t>(*h.drawn).store(1);
}
