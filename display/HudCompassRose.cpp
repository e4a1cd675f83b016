/*
 * Draws the selected-heading readout and a compass rose that slides down as the horizon or the
 * flight path symbol comes low. DrawHudCompassRose first fixes the rose centre from horizon_y and
 * path_y_77 in Hud().values and stores the matching clip edge, then places each part around that
 * centre, either by sine and cosine or through RoseTransform. Parts drawn under a transform or
 * clip box must be followed by the matching reset, because both act on the shared canvas.
 */
#include "display/HudCompassRose.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "blocks/EFISSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/NavSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/HudFrame.h"
#include "display/VectorCanvas.h"
#include "framework/SaturatingCast.h"

namespace hud {
namespace {

// Rose centre limits (y) and the distance from the lower of horizon and
// flight path to the rose centre.
constexpr double kRoseTop = 284;
constexpr double kRoseBottom = 325;
constexpr double kRoseDrop = 134;
// The attitude symbols stop this far above the rose centre.
constexpr double kClipAboveRose = 128;

constexpr const char* kLabels[] = {"N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33", "N"};

// A source number outside the array selects source 0.
const NavSourceType& Pfd1Source() {
  const DisplayBlockPointers& b = DisplayBlocks();
  const uint8_t slot = b.EFISdata_->PFD1_.NAVSource;
  return b.Nav_->NavSources[slot < NavSystemData::kSourceCount ? slot : 0];
}

// Transform: rotate by degrees, then move to the rose centre.
void RoseTransform(double degrees, double centre_y) {
  // The rotation comes first, so shapes given around the origin turn about the rose centre.
  VectorCanvas& c = *Hud().canvas;
  c.ResetTransform();
  c.Rotate(degrees);
  c.Translate(0, centre_y);
}

}  // namespace

void DrawHudSelectedHeading() {
  HudFrameState& h = Hud();
  SelectNormalFont();
  char text[16];
  // Rounds half up without wrapping: 359.6 reads "360" and 0.2 reads "000".
  std::snprintf(text, sizeof text, "%03d", SaturatingCast<int>(std::floor(DisplayBlocks().EFISdata_->bugs.HDG_L_bug + 0.5)));
  h.canvas->DrawText(-183, 261, "HDG", h.colour, 0);
  h.canvas->DrawText(-150, 261, text, h.colour, 0);
}

void DrawHudCompassRose() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  const DisplayBlockPointers& b = DisplayBlocks();
  const uint32_t colour = h.colour;
  const double heading = h.snapshot.heading;

  // The greater y is the lower one on screen. A value of 160 puts the centre at 294; 100 would
  // give 234 and is held at 284, and 200 would give 334 and is held at 325.
  const double low = std::max(h.values.horizon_y, h.values.path_y_77);
  // A non-finite position (a flight model fault) keeps the rose at the top.
  const double C = std::isfinite(low) ? std::clamp(low + kRoseDrop, kRoseTop, kRoseBottom) : kRoseTop;
  // Between 156 and 197, given the centre's limits.
  h.values.attitude_clip_bottom = C - kClipAboveRose;

  SelectNormalFont();
  // Ticks more than 70 units below the centre are cut off.
  c.SetClipBox(-96, C - 96, 96, C + 70);
  c.ResetTransform();
  c.BeginPath();
  for (int i = 0; i < 36; ++i) {
    // A tick's angle is its bearing minus the heading, with 0 at the top: on heading 90 tick 9 is
    // uppermost.
    const double a = (-heading + 10 * i) / kDegPerRad;
    const double sa = std::sin(a), ca = std::cos(a);
    c.AddLine(96 * sa, C - 96 * ca, 84 * sa, C - 84 * ca, 0);
  }
  c.RenderPath(colour, 0);
  c.ResetClipBox();

  for (int j = 0; j < 12; ++j) {
    RoseTransform(-heading + 30 * j, C);
    c.DrawText(0, -69, kLabels[j], colour, 1);
  }
  c.ResetTransform();

  c.BeginPath();
  c.AddLine(-108, C, -99, C, 0);
  c.AddLine(108, C, 99, C, 0);
  c.AddLine(-18, C, 18, C, 0);
  c.AddLine(0, C - 7, 0, C + 23, 0);
  c.AddLine(-5, C + 20, 5, C + 20, 0);
  AddPolyline({0, C - 102, -5, C - 111, 5, C - 111, 0, C - 102});
  c.RenderPath(colour, 0);

  if (h.snapshot.airspeed > 50) {
    RoseTransform(b.fdeData_->flightInstrumentData.WDA_rad * kDegPerRad, C);
    c.BeginPath();
    AddPolyline({0, -87, -6, -96, 6, -96, 0, -87});
    c.RenderPath(colour, 0);
    c.ResetTransform();
  }

  // Bug 120 on heading 90 stands 30 degrees right of the lubber mark.
  RoseTransform(b.EFISdata_->bugs.HDG_L_bug - heading, C);
  c.BeginPath();
  AddPolyline({0, -102, -3, -108, -11, -108, -11, -102, 11, -102, 11, -108, 3, -108, 0, -102});
  c.RenderPath(colour, 0);
  c.ResetTransform();

  const NavSourceType& nav = Pfd1Source();
  c.SetClipBox(-96, C - 96, 96, C + 70);
  // Until the reset, everything is drawn in the arrow's own frame, so the bar and dots turn with
  // the course.
  RoseTransform(nav.selected_course - heading, C);
  c.BeginPath();
  AddPolyline({0, -81, -7, -63, 7, -63, 0, -81});
  c.AddLine(0, -63, 0, -50, 0);
  c.AddLine(0, 63, 0, 50, 0);
  for (double x : {22.0, 44.0, -22.0, -44.0}) c.AddEllipse(x, 0, 3, 3, 0);
  if (nav.needle_avail != 0) {
    // Full deflection reaches the outer dot at 44, half the inner one at 22.
    const double d = 44 * nav.needle;
    c.AddLine(d, -50, d, 50, 0);
    // Value 1 points the triangle to the arrow's head, 2 to its tail; other values draw none.
    if (nav.to_from == 1) AddPolyline({0, -31, -6, -21, 6, -21, 0, -31});
    else if (nav.to_from == 2) AddPolyline({0, -21, -6, -31, 6, -31, 0, -21});
  }
  c.RenderPath(colour, 0);
  c.ResetClipBox();
  c.ResetTransform();
}

}  // namespace hud
