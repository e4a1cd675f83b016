/*
 * Draws the HUD's airspeed tape with its rolling readout, speed bugs and lists, trend arrow,
 * overspeed and stall bands, and the ground speed. DrawHudSpeedGroup picks the parts by visibility
 * selector, and those on the tape are placed from the snapshot's airspeed, so they move together
 * as it changes. Reference speeds, V speeds and the tape's lower limit pass between parts through
 * Hud().values. Parts that set a clip box reset it before they return, so that it does not cut off
 * the next one.
 */
#include "display/HudSpeedScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "blocks/AFCSSystemData.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/StallSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/HudFrame.h"
#include "display/VectorCanvas.h"
#include "framework/SaturatingCast.h"

namespace hud {
namespace {

constexpr double kUnitsPerKnot = 3.2;
constexpr double kSpeedY = 11.5;  // where the airspeed itself sits
// A speed bug value at or below this is not set.
constexpr int32_t kUnsetSpeed_kt = 79;
constexpr uint8_t kVertModeIas = 4;
constexpr double kAccelToKnots = 3.333 * 1.6877777777777778;
constexpr double kDigitRoll = 22;  // units a readout digit moves per full step

constexpr double kBugTriangle[] = {0, 0, 10, -6, 10, 6, 0, 0};
constexpr double kListTriangleA[] = {-354, 162, -348, 150, -342, 162, -354, 162};
constexpr double kListTriangleB[] = {-354, 182, -348, 170, -342, 182, -354, 182};
constexpr double kReadoutBox[] = {-305, 11, -312, 0, -361, 0, -361, 23, -312, 23, -305, 12, -305, 11};

// Faster speeds sit higher on the picture: 150 kt at an airspeed of 140 gives 11.5 - 32 = -20.5.
double SpeedY(double v, double a) { return kSpeedY - kUnitsPerKnot * (v - a); }

// Turns an unset speed into -1, which the drawing code rejects with its tests against 0: 79 gives
// -1, 80 stays 80.
double Shown(int32_t v) { return v <= kUnsetSpeed_kt ? -1 : v; }

void Text(double x, double y, const char* text, int alignment) { HudText(x, y, text, alignment); }
void IntText(double x, double y, double value, int alignment) { HudIntText(x, y, value, alignment); }

void Digit(double x, double shift, int code) {
  // Brings a code past '9' back to its digit, both for the successor of 9 and for a remainder that
  // rounds up to a full 10.
  if (code > '9') code -= 10;
  const char text[] = {static_cast<char>(code), 0};
  Text(x, 16 + shift, text, 0);
}

void TakeVSpeeds() {
  const EFISBugsPositionsType& bugs = DisplayBlocks().EFISdata_->bugs;
  HudGroupValues& v = Hud().values;
  v.v1 = bugs.V1BugShown != 0 ? Shown(bugs.debug_IAS_V1_bug) : -1;
  v.vr = bugs.VRBugShown != 0 ? Shown(bugs.debug_IAS_VR_bug) : -1;
  v.v2 = bugs.V2BugShown != 0 ? Shown(bugs.debug_IAS_V2_bug) : -1;
}

void Polygon(const double* points, int32_t bytes) { Hud().canvas->AddPolygon(points, bytes, 0, 0); }

}  // namespace

// Remainder of a / m with a small nudge, returned at float precision. In doubles 137 / 10 leaves
// 6.999999999999993, which would truncate to the digit 6; here it comes out just above 7. The
// price is that an exact multiple gives slightly more than 0, and a value just under a multiple
// can give m or a hair more, which callers must tolerate.
double HudScaleFmod(double a, double m) {
  const double q = a / m;
  return static_cast<float>((q + 0.0000001 - std::trunc(q)) * m);
}

// The order matters for values handed on: the reference bugs use ref1 and ref2 as the list left
// them on an earlier frame, and the tape does the same with list_top_y. The trend arrow comes
// after the V-speed list and sees this frame's limit.
void DrawHudSpeedGroup() {
  if (HudVisibleIn({1, 2, 3})) {
    DrawHudSpeedTapeFrame();
    DrawHudSpeedTape();
    DrawHudSpeedReadout();
  }
  if (HudVisibleIn({2, 3})) DrawHudRefSpeedBugs();
  if (HudVisibleIn({1, 2, 3, 4, 6, 7})) DrawHudRefSpeedList();
  if (HudVisibleIn({1, 2, 3})) DrawHudVSpeedBugs();
  if (HudVisibleIn({1, 2, 3})) DrawHudVSpeedList();
  if (HudVisibleIn({1, 2, 3})) DrawHudSpeedTargetBug();
  if (HudVisibleIn({1, 2, 3})) DrawHudSpeedTrend();
  if (HudVisibleIn({3})) DrawHudOverspeedBand();
  if (HudVisibleIn({1, 2, 3, 4, 5, 6, 7})) DrawHudGroundSpeed();
  if (HudVisibleIn({1, 2, 3})) DrawHudStallBand();
}

void DrawHudSpeedTapeFrame() { DrawHudTapeFrame(-355, -287, -296, -121, 145); }

void DrawHudSpeedTape() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  const double a = h.snapshot.airspeed;
  SelectNormalFont();
  c.SetClipBox(-355, -120, -297, h.values.list_top_y);
  c.BeginPath();
  const double offset = HudScaleFmod(a, 20);
  const int base = SaturatingCast<int>(a) / 20 * 20 - 60;
  for (int i = 1; i <= 12; ++i) {
    // The tick at y stands for v - 10, while label v is raised 25.5 units and so belongs to the
    // next tick up. At 140 kt base is 80: i = 6 prints 140 at y 18, beside the i = 7 tick at 11.5,
    // where the airspeed sits. Changing 235.5, 60 or 25.5 alone would set labels against the wrong
    // ticks.
    const double y = 235.5 - kUnitsPerKnot * (10 * i - offset);
    const int v = 10 * i + base;
    if (v < 0) continue;
    c.AddLine(-305, y, -297, y, 0);
    if (i % 2 == 0) IntText(-307, y - 25.5, v, 2);
  }
  c.RenderPath(h.colour, 0);
  c.ResetClipBox();
}

void DrawHudSpeedReadout() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  const double a = h.snapshot.airspeed;
  DrawHudReadoutBox(kReadoutBox, static_cast<int32_t>(sizeof kReadoutBox), -305, -286);

  SelectLargeFont();
  c.SetClipBox(-359, 2, -313, 22);
  // Airspeeds are held to 9999 kt so that each column stays one digit code.
  const double s = std::min(a, 9999.0);
  // Hundreds and tens roll only during the last knot before they change, while the units roll all
  // the time. At 199.5 kt f is 99.5, so the 1 has slid down 11 units and the 2 enters from 11
  // above; tens and units roll from 9 to 0 by the same amounts. The clip box hides the parts of
  // digits outside the window.
  const double f = HudScaleFmod(s, 100);
  const int hundreds = '0' + SaturatingCast<int>(s / 100) % 10;
  // Suppresses a leading zero below 100 kt; the 1 still rolls in above 99.
  if (hundreds != '0') Digit(-357, kDigitRoll * (std::max(f, 99.0) - 99), hundreds);
  if (f > 99) Digit(-357, kDigitRoll * (f - 100), '0' + SaturatingCast<int>((s + 1) / 100) % 10);

  const double g = HudScaleFmod(s, 10);
  const int tens = '0' + SaturatingCast<int>(HudScaleFmod(s, 100) / 10);
  Digit(-341, kDigitRoll * (std::max(g, 9.0) - 9), tens);
  if (g > 9) Digit(-341, kDigitRoll * (g - 10), tens + 1);

  const double w = HudScaleFmod(s, 1);
  Digit(-325, kDigitRoll * w, '0' + SaturatingCast<int>(HudScaleFmod(s + 0.0001, 10)));
  if (w > 0) Digit(-325, kDigitRoll * (w - 1), '0' + SaturatingCast<int>(HudScaleFmod(s, 10)) + 1);
  c.ResetClipBox();
  SelectNormalFont();
}

void DrawHudRefSpeedBugs() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  const double a = h.snapshot.airspeed;
  SelectNormalFont();
  c.SetClipBox(-296, -120, -269, 143);
  if (h.values.ref1 > 0) {
    c.ResetTransform();
    c.Translate(-296, SpeedY(h.values.ref1, a));
    c.BeginPath();
    c.AddPolygon(kBugTriangle, static_cast<int32_t>(sizeof kBugTriangle), 0, 1);
    c.FillPath(h.colour);
  }
  if (h.values.ref2 > 0) {
    c.ResetTransform();
    c.Translate(-296, SpeedY(h.values.ref2, a));
    c.BeginPath();
    Polygon(kBugTriangle, static_cast<int32_t>(sizeof kBugTriangle));
    c.RenderPath(h.colour, 0);
  }
  // The bugs are placed by translation, which would otherwise shift whatever is drawn next.
  c.ResetTransform();
  c.ResetClipBox();
}

void DrawHudRefSpeedList() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  const EFISBugsPositionsType& bugs = DisplayBlocks().EFISdata_->bugs;
  HudGroupValues& v = h.values;
  SelectNormalFont();
  v.ref1 = Shown(bugs.ref_bug_L_1_kts);
  v.ref2 = Shown(bugs.ref_bug_L_2_kts);
  const bool first = v.ref1 > 0;
  if (first) {
    c.BeginPath();
    c.AddPolygon(kListTriangleA, static_cast<int32_t>(sizeof kListTriangleA), 0, 1);
    c.FillPath(h.colour);
    IntText(-297, 162, v.ref1, 2);
  }
  if (v.ref2 > 0) {
    c.BeginPath();
    // Without a first reference speed the second moves up to the first row, but keeps its outlined
    // triangle.
    if (first) Polygon(kListTriangleB, static_cast<int32_t>(sizeof kListTriangleB));
    else Polygon(kListTriangleA, static_cast<int32_t>(sizeof kListTriangleA));
    c.RenderPath(h.colour, 0);
    IntText(-297, first ? 182 : 162, v.ref2, 2);
  }
}

void DrawHudVSpeedBugs() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  TakeVSpeeds();
  const double a = h.snapshot.airspeed;
  c.SetClipBox(-296, -120, -269, 143);
  const struct {
    double v;
    const char* label;
  } bugs[] = {{h.values.v1, "1"}, {h.values.vr, "R"}, {h.values.v2, "2"}};
  for (const auto& bug : bugs) {
    if (bug.v <= 0) continue;
    const double y = SpeedY(bug.v, a);
    c.AddLine(-296, y, -288, y, h.colour);
    Text(-285, y + 6, bug.label, 0);
  }
  c.ResetClipBox();
}

void DrawHudVSpeedList() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  HudGroupValues& v = h.values;
  SelectNormalFont();
  TakeVSpeeds();
  // The tape is cut off at the top of the highest row in use. Rows keep their fixed places, so
  // with V1 unset and VR set the limit is 93 and the tape gains the V1 row's space.
  v.list_top_y = v.v1 > 0 ? 74 : v.vr > 0 ? 93 : v.v2 > 0 ? 112 : 143;
  if (v.v1 > 0 || v.vr > 0 || v.v2 > 0) c.AddLine(-355, v.list_top_y, -296, v.list_top_y, h.colour);
  const struct {
    double v;
    const char* label;
    double y;
  } rows[] = {{v.v1, "V1", 92}, {v.vr, "VR", 111}, {v.v2, "V2", 130}};
  for (const auto& row : rows) {
    if (row.v <= 0) continue;
    Text(-354, row.y, row.label, 0);
    IntText(-297, row.y, row.v, 2);
  }
}

void DrawHudSpeedTargetBug() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  const FGMType& fgm = DisplayBlocks().AFCS_->FGM[0];
  if (fgm.current_vert_mode != kVertModeIas) return;
  // 41.25 kt is 132 units, so a target far off the tape parks the bug at y -120.5 or 143.5, where
  // the clip box leaves about half of it in view.
  const double b = std::clamp(fgm.ias_to_maintain - h.snapshot.airspeed, -41.25, 41.25);
  const double y = kSpeedY - kUnitsPerKnot * b;
  c.SetClipBox(-296, -120, -284, 143);
  c.BeginPath();
  AddPolyline({-296, y - 12, -287, y - 12, -287, y - 6, -296, y, -287, y + 6, -287, y + 12, -296, y + 12});
  c.RenderPath(h.colour, 0);
  c.ResetClipBox();
}

void DrawHudSpeedTrend() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  const double t = DisplayBlocks().AHRS_->AHRS[0].outputs.accel_Long * kAccelToKnots;
  // Leaves before the latch is touched, because a NaN fails both comparisons below and would be
  // drawn with the old state.
  if (!std::isfinite(t)) return;
  bool& shown = h.values.is_trend_shown;
  // Hysteresis stops flicker: the arrow appears at 4 and goes below 3, so 3.5 keeps whatever was
  // shown before.
  if (std::fabs(t) >= 4) shown = true;
  else if (std::fabs(t) < 3) shown = false;
  if (!shown) return;
  // The arrow ends 2 units short of the trend speed. For t = 5 the length is 16 - 2 = 14, the tip
  // is at -2.5 and the head's strokes run back to 4.5.
  double length = kUnitsPerKnot * t;
  length += length > 0 ? -2 : (length < 0 ? 2 : 0);
  const double e = kSpeedY - length;
  const double f = t > 0 ? e + 7 : e - 7;
  c.SetClipBox(-355, -120, -297, h.values.list_top_y);
  c.BeginPath();
  c.AddLine(-304, kSpeedY, -304, e, 0);
  c.AddLine(-308, f, VectorCanvas::kContinueLine, 0, 0);
  c.AddLine(-304, e, -300, f, 0);
  c.RenderPath(h.colour, 0);
  c.ResetClipBox();
}

void DrawHudOverspeedBand() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  const airdataDataOutputType& adc = DisplayBlocks().airData_->ADC[0].outputs;
  c.SetClipBox(-296, -120, -284, 145);
  // The band runs from VMO up to the tape's top; an invalid computer gives -121, which draws
  // nothing. The hatching starts at VMO and so moves with the tape: VMO 340 at 320 kt starts it at
  // -52.5.
  double y = adc.invalid == 0 ? SpeedY(adc.VMO, h.snapshot.airspeed) : -121;
  if (y > -121) {
    y = std::min(y, 145.0);
    c.BeginPath();
    c.AddLine(-287, -121, -287, y + 1, 0);
    for (; y > -121; y -= 23) {
      c.AddLine(-296, y, -287, y, 0);
      c.AddLine(-296, y - 5, -287, y - 5, 0);
      c.AddLine(-296, y - 10, -287, y - 10, 0);
      c.AddLine(-291.5, y, -291.5, y - 10, 0);
    }
    c.RenderPath(h.colour, 0);
  }
  c.ResetClipBox();
}

void DrawHudStallBand() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  const DisplayBlockPointers& b = DisplayBlocks();
  const StallComputerType& spm = b.Stall_->SPM[0];
  c.SetClipBox(-296, -120, -284, 145);
  if (b.Nav_->RadioAltimeters[0].altitude > 50 && spm.valid != 0) {
    double y = SpeedY(spm.shaker_speed_out, h.snapshot.airspeed);
    if (y < 145) {
      // The band runs downward from the shaker speed. Holding the start to -122 keeps the loop
      // short when the shaker speed is far above the airspeed, and the band then fills the whole
      // tape.
      y = std::max(y, -122.0);
      c.BeginPath();
      c.AddLine(-287, 145, -287, y - 1, 0);
      for (; y < 145; y += 23) {
        c.AddLine(-296, y, -287, y, 0);
        c.AddLine(-296, y + 5, -287, y + 5, 0);
        c.AddLine(-296, y + 10, -287, y + 10, 0);
        c.AddLine(-291.5, y, -291.5, y + 10, 0);
      }
      c.RenderPath(h.colour, 0);
    }
  }
  c.ResetClipBox();
}

void DrawHudGroundSpeed() {
  SelectNormalFont();
  Text(-183, 241, "GS", 0);
  IntText(-130, 241, DisplayBlocks().fdeData_->GS, 2);
}

}  // namespace hud
