/*
 * Draws the altitude side of the head-up display: tape, bugs, rolling-digit readout, selected
 * altitude, pressure setting, minimums, vertical speed and air-data source. DrawHudAltitudeGroup
 * first stores altitude, selected altitude, MDA and DH in Hud().values, then calls the drawing
 * functions whose modes are visible. Those take the four values from there, so they must not run
 * before it; pressure setting, vertical speed and source come straight from the system blocks.
 * Screen y grows downwards, and bugs and readout share kAltitudeY as the line of the present
 * altitude.
 */
#include "display/HudAltitudeScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "blocks/AFCSSystemData.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/HGSSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/HudFrame.h"
#include "display/HudSpeedScale.h"
#include "display/VectorCanvas.h"
#include "framework/SaturatingCast.h"

namespace hud {
namespace {

constexpr double kUnitsPerFoot = 0.2525;
constexpr double kAltitudeY = 11.5;  // where the altitude itself sits
constexpr double kBugLimit_ft = 550;
constexpr uint32_t kDhShowTicks = 625;
constexpr double kHpaPerInchHg = 33.863;

// x, y pairs: ten points, the last repeating the first to close the outline. The left tip lies on
// kAltitudeY, and the taller part from x 335 to 360 surrounds the tens drum.
constexpr double kReadoutBox[] = {280, 11.5, 287, -0.5, 335, -0.5, 335, -9.5, 360, -9.5,
                                  360, 32.5, 335, 32.5, 335, 23.5, 287, 23.5, 280, 11.5};

void Text(double x, double y, const char* text, int alignment) { HudText(x, y, text, alignment); }
void IntText(double x, double y, double value, int alignment) { HudIntText(x, y, value, alignment); }

// The digit at index of "%05d" of |value|, as a one-character text.
void DrumDigit(double x, double y, double value, int index, bool blank_zero) {
  char digits[24];
  // Zero padding fixes the places: index 0 is the ten-thousands, 1 the thousands, 2 the hundreds.
  std::snprintf(digits, sizeof digits, "%05d", SaturatingCast<int>(std::fabs(value)));
  char text[2] = {digits[index], 0};
  if (blank_zero && text[0] == '0') text[0] = '@';
  Text(x, y, text, 2);
}

// A bug above the altitude gets a smaller y. The clamp parks a distant bug at the tape's end: 1000
// ft above gives 11.5 - 0.2525 * 550 = -127.375, right at the clip edge, so about half the symbol
// stays in view.
double BugY(double altitude, double bug) {
  return kAltitudeY + kUnitsPerFoot * std::clamp(altitude - bug, -kBugLimit_ft, kBugLimit_ft);
}

// Needed before std::clamp, which lets a NaN through.
double Finite(double v) { return std::isfinite(v) ? v : 0; }

}  // namespace

void DrawHudAltitudeGroup() {
  const DisplayBlockPointers& b = DisplayBlocks();
  HudGroupValues& v = Hud().values;
  const airdataDataOutputType& adc1 = b.airData_->ADC[0].outputs;
  const airdataDataOutputType& adc2 = b.airData_->ADC[1].outputs;
  // ADC 1 is preferred, ADC 2 stands in when 1 is invalid, and with both invalid the altitude
  // reads 0.
  const double altitude = adc1.invalid == 0 ? adc1.altitude : (adc2.invalid == 0 ? adc2.altitude : 0);
  v.altitude = std::clamp(Finite(altitude), -9999.0, 99999.0);
  v.selected_altitude = b.AFCS_->inputs.selected_altitude;
  v.mda = b.EFISdata_->bugs.mda_L;
  v.dh = b.EFISdata_->bugs.dh_L;

  if (HudVisibleIn({1, 2, 3})) DrawHudAltitudeTape();
  if (HudVisibleIn({1, 2, 3})) DrawHudSelectedAltitude();
  if (HudVisibleIn({2, 3, 4})) DrawHudBaroSetting();
  if (HudVisibleIn({3, 4, 6, 7})) DrawHudMdaValue();
  const bool all = HudVisibleIn({1, 2, 3, 4, 5, 6, 7});
  if (all) DrawHudVerticalSpeed();
  const bool dh_drawn = all && DrawHudDhValue();
  if (all) {
    // The source takes the font of what was drawn just before it.
    if (dh_drawn) SelectNormalFont();
    else SelectLargeFont();
    DrawHudAdcSource();
  }
}

void DrawHudAltitudeTape() {
  DrawHudTapeFrame(264, 353, 273, -128, 152);
  DrawHudAltitudeScale();
  DrawHudAltitudeReadout();
}

void DrawHudAltitudeScale() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  const double a = h.values.altitude;
  SelectNormalFont();
  c.SetClipBox(273, -126, 354, 150);
  c.BeginPath();
  const double offset = HudScaleFmod(a, 200);
  const int base = SaturatingCast<int>(a) / 200 * 200;
  for (int i = 1; i <= 12; ++i) {
    // Ticks are 100 ft (25.25 units) apart and slide down as offset grows.
    const double y = 188 - kUnitsPerFoot * (100 * i - offset);
    c.AddLine(273, y, 281, y, 0);
    // Lifting the label by 19 sets it beside the next tick up. With offset 0, the base label (i =
    // 6) is at y 17.5 and tick 7 at 11.25, level with kAltitudeY.
    if (i % 2 == 0) IntText(335, y - 19, (i - 6) * 100 + base, 2);
  }
  c.RenderPath(h.colour, 0);
  c.ResetClipBox();

  const double s = h.values.selected_altitude;
  if (s > 0) {
    c.SetClipBox(262, -127, 273, 151);
    const double y = BugY(a, s);
    c.BeginPath();
    AddPolyline({273, y - 18, 264, y - 18, 264, y - 5, 269, y, 264, y + 5, 264, y + 18, 273, y + 18});
    c.RenderPath(h.colour, 0);
    c.ResetClipBox();
  }
  const double m = h.values.mda;
  if (m > 0) {
    // Reaches across to x 354, unlike the selected-altitude clip, because the MDA symbol carries a
    // line over the whole tape.
    c.SetClipBox(261, -127, 354, 151);
    const double y = BugY(a, m);
    c.BeginPath();
    AddPolyline({273, y, 264, y - 10, 264, y + 10, 273, y, 354, y});
    c.RenderPath(h.colour, 0);
    c.ResetClipBox();
  }
}

void DrawHudAltitudeReadout() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  const double a = h.values.altitude;
  DrawHudReadoutBox(kReadoutBox, static_cast<int32_t>(sizeof kReadoutBox), 264, 280);

  // The added 100000 keeps the floor arguments positive for the drum rows below the current one;
  // it is taken off again before the digits are printed.
  const double A = std::fabs(a) + 100000;
  // Below zero the drums turn the other way: positions mirror about the centre line.
  const double sign = a < 0 ? -1 : 1;
  auto at = [sign](double offset) { return kAltitudeY - sign * offset; };

  SelectNormalFont();
  c.SetClipBox(336, -8.5, 359, 31.5);
  for (int k = -40; k <= 40; k += 20) {
    // Tens roll continuously in steps of 20 ft. At 1234 ft, k = 0 gives "20" 9.8 units below the
    // centre line and k = 20 gives "40" 4.2 units above it.
    const double g = std::floor((k + A) / 20) * 20;
    char digits[24];
    std::snprintf(digits, sizeof digits, "%05d", SaturatingCast<int>(std::fabs(g - 100000)));
    const size_t n = std::strlen(digits);
    Text(357, at(0.7 * (g - A)) + 6, digits + n - 2, 2);
  }
  c.ResetClipBox();

  SelectLargeFont();
  c.SetClipBox(316, 0.5, 335, 22.5);
  for (int k = -100; k <= 100; k += 100) {
    const double g = std::floor((k + A) / 100) * 100;
    const double u = k + A - g;
    // The hundreds stand still until the last 20 ft, then roll one full step. At 1290 ft, u is 90
    // and shift 50, so 2 and 3 sit 10.5 units either side of the centre.
    const double shift = u > 80 ? 5 * (u - 80) : 0;
    DrumDigit(332, at(0.21 * (k - shift)) + 5, g - 100000, 2, false);
  }
  c.ResetClipBox();

  c.SetClipBox(301, 0.5, 320, 22.5);
  {
    const double G = std::floor(A / 1000) * 1000;
    const double u = A - G;
    const double shift = u > 980 ? 50 * (u - 980) : 0;
    for (int k = -1000; k <= 1000; k += 1000) {
      const double w = k + G - 100000;
      // Leaves the thousands place empty below 1000 ft, while the 0 of 10000 is still drawn.
      if (w >= 1000) DrumDigit(317, at(0.021 * (k - shift)) + 5, w, 1, false);
    }
  }
  c.ResetClipBox();

  // Negative altitudes are clamped at -9999, so they need no ten-thousands drum.
  if (a >= 0) {
    c.SetClipBox(288, 0.5, 309, 22.5);
    const double G = std::floor(A / 10000) * 10000;
    const double u = A - G;
    const double shift = u > 9980 ? 500 * (u - 9980) : 0;
    for (int k = -10000; k <= 10000; k += 10000)
      DrumDigit(302, at(0.0021 * (k - shift)) + 5, k + G - 100000, 0, true);
    c.ResetClipBox();
  }
}

void DrawHudSelectedAltitude() {
  const double s = Hud().values.selected_altitude;
  if (!(s > 0)) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", SaturatingCast<int>(s));
  text[5] = 0;
  const size_t n = std::strlen(text);
  SelectNormalFont();
  // The last three digits go first, because the cut below overwrites the first of them. 12500
  // becomes a small "500" and a large "12"; under four digits, the whole number is small.
  Text(310, -131, text + (n < 4 ? 0 : n - 3), 0);
  if (n >= 4) {
    text[n - 3] = 0;
    SelectLargeFont();
    Text(305, -135, text, 2);
  }
}

void DrawHudBaroSetting() {
  const DisplayBlockPointers& b = DisplayBlocks();
  const double setting = Finite(b.airData_->ADC[0].outputs.barometric_correction);
  char text[32];
  // The setting is held in hPa and divided for inches: 1013.25 shows as "1013" or "29.92".
  if (b.EFISdata_->QNH_HPA_UNITS != 0)
    std::snprintf(text, sizeof text, "%d", SaturatingCast<int>(std::floor(setting + 0.5)));
  else
    std::snprintf(text, sizeof text, "%4.2f", setting / kHpaPerInchHg);
  SelectNormalFont();
  Text(279, 167, text, 0);
}

void DrawHudMdaValue() {
  const double m = Hud().values.mda;
  if (!(m > 0)) return;
  SelectNormalFont();
  Text(208, 139, "MDA", 0);
  IntText(196, 139, m, 2);
}

void DrawHudVerticalSpeed() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  const double v = std::clamp(Finite(DisplayBlocks().AHRS_->AHRS[0].outputs.vSpeed), -9999.0, 9999.0);
  char text[16];
  std::snprintf(text, sizeof text, "%1.1f", std::fabs(v) / 1000);
  SelectLargeFont();
  Text(242, 227, text, 2);
  // The text has no sign, so the arrow alone gives the direction: -1800 shows "1.8" with a down
  // arrow. Within 25 either way there is no arrow.
  if (v > 25) {
    c.BeginPath();
    c.AddLine(262, 230, 262, 213, 0);
    c.AddLine(262, 213, 258, 222, 0);
    c.AddLine(262, 213, 266, 222, 0);
    c.RenderPath(h.colour, 0);
  } else if (v < -25) {
    c.BeginPath();
    c.AddLine(262, 213, 262, 230, 0);
    c.AddLine(262, 230, 258, 221, 0);
    c.AddLine(262, 230, 266, 221, 0);
    c.RenderPath(h.colour, 0);
  }
}

// Returns whether the value was drawn, which decides the font the caller selects for the source
// text.
bool DrawHudDhValue() {
  HudFrameState& h = Hud();
  HudGroupValues& v = h.values;
  const double dh = v.dh;
  if (!(dh > 0)) return false;
  bool shown = true;
  if (HudVisibleIn({1, 5, 7})) {
    // In these modes the value shows for a while after it changes or the mode is entered.
    if (dh != v.dh_value_last) v.dh_value_stamp = h.tick == 0 ? 1 : h.tick;
    v.dh_value_last = dh;
    // Stamp 0 means hidden, which is why a change at tick 0 is stamped 1. Once expired, the value
    // stays hidden until it changes, as dh_value_last still matches.
    if (v.dh_value_stamp != 0 && h.tick - v.dh_value_stamp > kDhShowTicks) v.dh_value_stamp = 0;
    shown = v.dh_value_stamp != 0;
  } else {
    v.dh_value_stamp = 0;
    // No drawn DH equals -1, so the next entry into modes 1, 5 or 7 counts as a change and starts
    // the timer.
    v.dh_value_last = -1;
  }
  if (!shown) return false;
  SelectNormalFont();
  Text(-220, 139, "DH", 0);
  IntText(-231, 139, dh, 2);
  return true;
}

// Uses whichever font is selected on entry. Selector 0 draws nothing, 1 gives ADC1 and other
// values ADC2.
void DrawHudAdcSource() {
  const uint8_t selector = DisplayBlocks().EFISdata_->ESCP_controls.EFIS_adc_source_selector;
  if (selector == 0) return;
  Text(237, -111, selector == 1 ? "ADC1" : "ADC2", 2);
}

}  // namespace hud
