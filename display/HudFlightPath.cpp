/*
 * Places the flight path symbol and draws what hangs on it: guidance cues, speed and acceleration
 * marks, slip, flare and localizer symbols, warnings and the altitude alerts. PlaceHudFlightPath
 * runs first and stores the anchor that the other functions read through Xp() and Yp(); the
 * take-off symbol and the acceleration caret may overwrite it, so the order of calls decides where
 * later symbols appear. Hysteresis flags, alert latches, the filter value and the flash stamps
 * stay in Hud().values between frames.
 */
#include "display/HudFlightPath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "blocks/AFCSSystemData.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/HudFrame.h"
#include "display/VectorCanvas.h"
#include "framework/SaturatingCast.h"

namespace hud {
namespace {

constexpr double kFpsPerKnot = 1.68780986;
// accel_Long (g-less, ft/s^2 scale of the AHRS) to knots per second of trend.
constexpr double kAccelToKnots = 3.333 * 1.6877777777777778;
constexpr double kFeetPerNm = 6076.11549;
constexpr double kHighestRadioAltitude_ft = 2505;
constexpr uint16_t kLocalizerSource = 0x10;
constexpr uint32_t kAlertFlashTicks = 256;

const HUDOutputType& Out() { return DisplayBlocks().HGS_->HUDOutput; }
double RadioAltitude() { return DisplayBlocks().Nav_->RadioAltimeters[0].altitude; }
// Xp and Yp return references into the shared values, so assigning to them moves the anchor for
// whatever is drawn afterwards.
double& Xp() { return Hud().values.path_x; }
double& Yp() { return Hud().values.path_y; }

void Text(double x, double y, const char* text, int alignment) {
  Hud().canvas->DrawText(x, y, text, Hud().colour, alignment);
}

void Cross(double cx, double cy) {
  VectorCanvas& c = *Hud().canvas;
  c.AddLine(cx - 9, cy, cx + 9, cy, 0);
  c.AddLine(cx, cy - 9, cx, cy + 9, 0);
}

// A circle over a black disc, so that nothing shows through the cue.
void BlankedCircle(double cx, double cy, double r) {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  c.BeginPath();
  c.AddEllipse(cx, cy, r, r, 0);
  c.FillPath(kBlanking);
  c.BeginPath();
  c.AddEllipse(cx, cy, r, r, 0);
  c.RenderPath(h.colour, 0);
}

// The alerts' latch, stamp and flashing: shown steady once 256 ticks have
// passed since the latch was set, before that hidden while bit 6 of the
// elapsed ticks is set. Whether to draw now.
bool AlertShown(double above_ft, double minimum_ft, bool& latched, uint32_t& stamp) {
  // The latch sets below the minimum and lets go only more than 250 ft above it, or when the
  // minimum is 0. With a minimum of 500, 499 sets it, 700 keeps it and 751 clears it; a height
  // that is NaN clears it too.
  if (minimum_ft == 0 || !(above_ft - minimum_ft <= 250)) {
    latched = false;
  } else if (above_ft - minimum_ft < 0) {
    latched = true;
  }
  if (!latched) {
    stamp = 0;
    return false;
  }
  const uint32_t tick = Hud().tick;
  // Stamped once per latch, so the flashing is not repeated until the latch has been cleared and
  // set again.
  if (stamp == 0) stamp = tick;
  const uint32_t elapsed = tick - stamp;
  return !(elapsed < kAlertFlashTicks && (elapsed & 0x40) != 0);
}

}  // namespace

void DrawHudPathGroup() {
  // Must stay first: it sets both the anchor and the clip that the rest of the group draws in.
  PlaceHudFlightPath();
  if (HudVisibleIn({3, 4, 6, 7})) DrawHudFlightPathSymbol();
  if (HudVisibleIn({1, 5})) DrawHudTakeoffPathSymbol();
  if (HudVisibleIn({1, 2, 3, 4, 5, 6, 7})) DrawHudAccelerationCaret();
  if (HudVisibleIn({3, 4, 6, 7})) DrawHudSpeedErrorTape();
  if (HudVisibleIn({3, 4, 6, 7})) DrawHudFpvSlip();
  if (HudVisibleIn({4, 5, 6, 7})) DrawHudPathAirspeed();
  if (HudVisibleIn({4, 6, 7})) DrawHudPathAltitude();
  if (HudVisibleIn({4})) DrawHudFlareCue();
  if (HudVisibleIn({3, 6, 7})) DrawHudFlareCrosses();
  if (HudVisibleIn({1, 5})) DrawHudLateralDeviationArrow();
  if (HudVisibleIn({1, 2, 5, 6})) DrawHudExpandedLocalizer();
  DrawHudWarnings();
  if (HudVisibleIn({3, 4, 6, 7})) DrawHudRadioAltitudeDigits();
  if (HudVisibleIn({3, 4, 6, 7})) DrawHudMdaAlert();
  if (HudVisibleIn({3, 4, 6})) DrawHudDhAlert();

  // Removes the clip set by PlaceHudFlightPath, so it does not cut symbols drawn after this group.
  VectorCanvas& c = *Hud().canvas;
  c.ClearClipPath();
  c.clipRule = VectorCanvas::kClipSubtract;
  c.ResetClipBox();
}

void PlaceHudFlightPath() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  const DisplayBlockPointers& b = DisplayBlocks();
  const HUDOutputType& out = Out();
  const double k = h.pitch_scale;
  // The drift angle in degrees, on the same scale as the horizon's heading marks.
  double x = b.fdeData_->flightInstrumentData.WDA_rad * kDegPerRad * kHeadingScale;
  double g = 0;
  const double gs = b.fdeData_->GS;
  // The descent angle from vertical and ground speed, turned into units. At 120 kt and 10 ft/s
  // down it is about 2.83 degrees, so the symbol sits 2.83k below the horizon. At 50 kt or less
  // the angle stays 0, which avoids dividing by a very small speed.
  if (gs > 50) g = std::atan(b.fdeData_->position.vDown_fps / (gs * kFpsPerKnot)) * kDegPerRad * k;
  double y = (kRefY - h.snapshot.pitch * k) + g - 13.5;
  // The point is turned by hand instead of rotating the canvas, so the symbol follows the banked
  // horizon but stays upright itself.
  TurnAboutReference(h.snapshot.bank, x, y);
  // A position that is not a number would stay in the compass rose's
  // placement: the previous one is kept.
  if (std::isfinite(x) && std::isfinite(y)) {
    Xp() = x;
    Yp() = y;
  }
  // The radio altitude digits are drawn 77 below the anchor, so this is their height for the
  // compass rose. It is taken here, before the take-off functions can change the anchor.
  h.values.path_y_77 = Yp() + 77;

  c.ClearClipPath();
  c.clipRule = VectorCanvas::kClipSubtract;
  AddClipRectangle(-117, -285, 117, -184);
  // The same cut-outs as for the ladder, whose comment-free twin is in DrawHudHorizonAndLadder.
  // Outside this branch the clip box is left as it was.
  if (out.HUDActiveMode == kModePri && !UnusualAttitudeRoll(out)) {
    AddClipRectangle(-364, -149, -273, 182);
    AddClipRectangle(229, -155, 364, 171);
    c.SetClipBox(-486, -307, 486, h.values.attitude_clip_bottom);
  }
}

void DrawHudFlightPathSymbol() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  const HUDOutputType& out = Out();
  const double xp = Xp(), yp = Yp();
  c.BeginPath();
  c.AddEllipse(xp, yp, 13, 13, 0);
  AddPolyline({xp - 12, yp + 7, xp - 25, yp + 13, xp - 46, yp + 13});
  AddPolyline({xp + 12, yp + 7, xp + 25, yp + 13, xp + 46, yp + 13});
  c.RenderPath(h.colour, out.unusualAttitude != 0 ? 5 : 0);
  // The guidance circle is hidden while TCS is active.
  if (out.fdValid != 0 && DisplayBlocks().AFCS_->outputs.TCS_active == 0) {
    const double k = h.pitch_scale;
    // A cue of 10 moves the circle by k, one degree on the ladder.
    BlankedCircle(xp - 0.1 * k * out.fdLateralCue, yp + 0.1 * k * out.fdVerticalCue, 9);
  }
}

void DrawHudTakeoffPathSymbol() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  const HUDOutputType& out = Out();
  // Later symbols of this frame hang on this point, 13 units above the drawn symbol, instead of
  // the computed flight path.
  Xp() = 0;
  Yp() = kRefY + 52 - 13;
  c.BeginPath();
  c.AddLine(-47, -6, 47, -6, 0);
  c.AddEllipse(0, -6, 13, 13, 0);
  c.RenderPath(h.colour, 0);
  // During take-off the circle moves sideways only, 40 units per unit of cue.
  if (out.fdValid != 0) BlankedCircle(40 * out.fdLateralCue, -6, 9);
}

void DrawHudAccelerationCaret() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  // On the ground, in modes without the flight path symbol, the anchor moves again; because this
  // runs after the take-off symbol, its position is the one that later symbols use.
  if (DisplayBlocks().PSEU_->outputs.WOW != 0 && !HudVisibleIn({3, 4, 6, 7})) {
    Xp() = 0;
    Yp() = kRefY - 13;
  }
  const double accel = DisplayBlocks().AHRS_->AHRS[0].outputs.accel_Long;
  double& s = h.values.accel_smoothed;
  // One non-finite sample would stay in the filter for good.
  if (std::isfinite(accel)) s = (0.3 * accel + s) / 1.3;
  const double xp = Xp();
  // Gaining speed raises the caret. With no acceleration its tip, 13 below the anchor, is level
  // with the symbol's wings.
  const double caret = Yp() - s * kAccelToKnots * 1.5;
  c.BeginPath();
  AddPolyline({xp - 77, caret + 5, xp - 57, caret + 13, xp - 77, caret + 21});
  c.RenderPath(h.colour, 0);
}

void DrawHudSpeedErrorTape() {
  HudFrameState& h = Hud();
  const HUDOutputType& out = Out();
  if (out.speedReference == 0) return;
  // Five units per knot, limited at 15 knots. With a reference of 130, an airspeed of 120 gives 50
  // units downwards and 140 gives 50 upwards.
  double b = std::clamp(5 * (out.speedReference - h.snapshot.airspeed), -75.0, 75.0);
  // In regimes 0 and 1 the downward, too-slow side is left out.
  if ((out.HUDFlightRegime == 0 || out.HUDFlightRegime == 1) && b > 0) b = 0;
  const double xp = Xp(), yp = Yp();
  h.canvas->BeginPath();
  AddPolyline({xp - 41, yp + 13, xp - 41, yp + 13 + b, xp - 35, yp + 13 + b, xp - 35, yp + 13});
  h.canvas->RenderPath(h.colour, 0);
}

void DrawHudFpvSlip() {
  HudFrameState& h = Hud();
  const HUDOutputType& out = Out();
  const double slip = DisplayBlocks().HGS_->slipIndication;
  bool& shown = h.values.is_slip_shown;
  // Two limits keep the symbol from flickering: it appears above 0.2 and goes at 0.1 or less, so
  // 0.15 leaves it as it was.
  if (shown && std::fabs(slip) <= 0.1) shown = false;
  else if (!shown && std::fabs(slip) > 0.2) shown = true;
  // In regime 1 below 1500 ft it is shown whatever the size of the slip.
  if (!((out.HUDFlightRegime == 1 && RadioAltitude() < 1500) || shown)) return;
  const double b = Xp() + 10 * slip;
  const double yp = Yp();
  h.canvas->BeginPath();
  AddPolyline({b - 7, yp + 21, b - 14, yp + 34, b + 14, yp + 34, b + 7, yp + 21, b - 7, yp + 21});
  h.canvas->RenderPath(h.colour, 0);
}

void DrawHudPathAirspeed() {
  const double ias = DisplayBlocks().airData_->ADC[0].outputs.IAS;
  if (!(ias >= 30)) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", SaturatingCast<int>(ias));
  SelectLargeFont();
  Text(Xp() - 100, Yp() + 39, text, 2);
}

void DrawHudPathAltitude() {
  const double altitude = DisplayBlocks().airData_->ADC[0].outputs.altitude;
  // An altitude of exactly 0 is taken as no value.
  if (altitude == 0 || !std::isfinite(altitude)) return;
  char text[24];
  std::snprintf(text, sizeof text, "%d B", SaturatingCast<int>(altitude));
  SelectLargeFont();
  Text(Xp() + 100, Yp() + 39, text, 0);
}

void DrawHudFlareCue() {
  HudFrameState& h = Hud();
  const HUDOutputType& out = Out();
  if (out.HUDFlightRegime != 2 || out.flareActive == 0) return;
  const double k = h.pitch_scale;
  h.canvas->BeginPath();
  // Shares the lateral cue and scale of the guidance circle but takes its height from flareCue;
  // its arms equal the circle's radius.
  Cross(Xp() - 0.1 * k * out.fdLateralCue, Yp() + 0.1 * k * out.flareCue);
  h.canvas->RenderPath(h.colour, 0);
}

void DrawHudFlareCrosses() {
  HudFrameState& h = Hud();
  const double ra = RadioAltitude();
  // Bit 4 of the tick makes the crosses blink, 16 ticks on and 16 off, between 10 and 55 ft.
  if (!(ra >= 10 && ra <= 55) || Out().HUDFlightRegime != 2 || (h.tick & 16) != 0) return;
  h.canvas->BeginPath();
  Cross(Xp() - 45, Yp() - 11);
  Cross(Xp() + 45, Yp() - 11);
  h.canvas->RenderPath(h.colour, 0);
}

void DrawHudLateralDeviationArrow() {
  HudFrameState& h = Hud();
  // Converted to feet, so the 27 ft limit is about 0.0044 of the source's unit.
  const double d = h.snapshot.nav_source->cross_track * kFeetPerNm;
  bool& shown = h.values.is_lateral_arrow_shown;
  // Appears at 27 ft and goes at 22 ft, so a deviation of 25 ft keeps the present state.
  if (!shown && std::fabs(d) >= 27) shown = true;
  else if (shown && std::fabs(d) <= 22) shown = false;
  if (!shown || !(d != 0) || !std::isfinite(d)) return;
  const double xp = Xp(), yp = Yp();
  h.canvas->BeginPath();
  if (d < 0) AddPolyline({xp - 79, yp, xp - 96, yp - 15, xp - 96, yp + 15, xp - 79, yp});
  else AddPolyline({xp + 79, yp, xp + 96, yp - 15, xp + 96, yp + 15, xp + 79, yp});
  h.canvas->RenderPath(h.colour, 0);
}

void DrawHudExpandedLocalizer() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  const HUDOutputType& out = Out();
  const NavSourceType& nav = *h.snapshot.nav_source;
  // The counterpart of the test in DrawHudDeviationLines: this symbol is for the ground and the
  // first 35 ft, those lines for later.
  const bool low_early = (out.HUDFlightRegime == 0 || out.HUDFlightRegime == 1) && RadioAltitude() < 35;
  if (!(DisplayBlocks().PSEU_->outputs.WOW != 0 || low_early)) return;
  if (nav.needle_avail == 0 || (nav.navsource_type & kLocalizerSource) == 0) return;
  const double xp = Xp(), yp = Yp();
  c.BeginPath();
  AddPolyline({xp - 3, yp + 79, xp + 3, yp + 79, xp + 3, yp + 89, xp - 3, yp + 89, xp - 3, yp + 79});
  c.AddEllipse(xp - 33, yp + 84, 4, 4, 0);
  c.AddEllipse(xp + 33, yp + 84, 4, 4, 0);
  // Full deflection is 37 units, a little beyond the dots at 33.
  const double w = xp + 37 * nav.needle;
  AddPolyline({w - 2, yp + 77, w - 4, yp + 65, w + 4, yp + 65, w + 2, yp + 77, w - 2, yp + 77});
  c.RenderPath(h.colour, 0);
}

void DrawHudWarnings() {
  HudFrameState& h = Hud();
  const HUDOutputType& out = Out();
  const bool approach = HUDApproachWarning(out);
  uint32_t& stamp = h.values.warning_stamp;
  // Clearing the stamp here makes the next warning start with its blinking period again.
  if (!approach && !HUDTOWarning(out)) {
    stamp = 0;
    return;
  }
  if (stamp == 0) stamp = h.tick;
  // Blinks 4 ticks on and 4 off for the first 625 ticks, then stays steady.
  if (h.tick - stamp < 625 && (h.tick & 4) != 0) return;
  SelectLargeFont();
  // The approach warning wins when both are present and moves with the flight path symbol; the
  // take-off one has a fixed place.
  if (approach) Text(Xp(), Yp() - 25, "APCH WARN", 1);
  else Text(0, -25, "TO WARN", 1);
}

double HudRadioAltitudeShown(double radio_altitude_ft) {
  const float a = static_cast<float>(radio_altitude_ft + 0.001);
  // Heights step by 5 up to 200 and by 10 above, always cut towards zero: 187 shows 185, 1234
  // shows 1230 and -3 shows 0.
  const double step = a > 200 ? 10 : 5;
  const double q = a / step;
  // The tiny addition keeps a quotient just short of a whole number from losing a full step; the
  // final rounding removes what it leaves behind.
  const double remainder = (q + 0.0000001 - std::trunc(q)) * step;
  return std::floor(a - remainder + 0.5);
}

void DrawHudRadioAltitudeDigits() {
  const HUDOutputType& out = Out();
  if (UnusualAttitudeRoll(out) || out.unusualAttitude != 0) return;
  const double ra = RadioAltitude();
  if (!std::isfinite(ra) || static_cast<float>(ra + 0.001) > kHighestRadioAltitude_ft) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", SaturatingCast<int>(HudRadioAltitudeShown(ra)));
  SelectLargeFont();
  Text(Xp(), Yp() + 77, text, 1);
}

void DrawHudMdaAlert() {
  HudGroupValues& v = Hud().values;
  // AlertShown also updates the latch, so it has to be called even when nothing is drawn.
  if (AlertShown(v.altitude, v.mda, v.is_mda_latched, v.mda_stamp)) Text(Xp() + 37, Yp() - 8, "MDA", 0);
}

void DrawHudDhAlert() {
  HudGroupValues& v = Hud().values;
  const double ra = RadioAltitude();
  if (!std::isfinite(ra)) return;
  // Rounded to whole feet before the comparison: with a DH of 200, 199.6 counts as 200 and does
  // not latch, 199.4 counts as 199 and does.
  const double r = std::floor(ra + 0.001 + 0.5);
  // Returning here, as for a height that is not finite, leaves latch and stamp unchanged.
  if (r > kHighestRadioAltitude_ft) return;
  if (AlertShown(r, v.dh, v.is_dh_latched, v.dh_stamp)) Text(Xp() - 48, Yp() - 8, "DH", 2);
}

}  // namespace hud
