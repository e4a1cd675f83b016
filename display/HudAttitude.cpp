/*
 * Draws the picture that moves with pitch, bank and heading, and the fixed aircraft reference over
 * it. DrawHudHorizonAndLadder does most of the work: it sets the clipping, turns the canvas by the
 * bank, draws horizon, marks and ladder, then calls the glidepath, deviation and pitch-limit
 * functions inside the same transform and clip before restoring both. It leaves horizon_y for the
 * compass rose and course_offset for the deviation lines in Hud().values, and takes its lower clip
 * edge from the value the rose last stored there.
 */
#include "display/HudAttitude.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "blocks/AHRSSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/HudCompassRose.h"
#include "display/HudFrame.h"
#include "display/VectorCanvas.h"
#include "framework/SaturatingCast.h"

namespace hud {
namespace {

// The marks on the horizon stop this many degrees from the aircraft heading.
constexpr double kMarkLimit_deg = 15;
// Roll scale radius from the reference point: ticks from 204 to 218 units.
constexpr double kRollTickInner = -262;
constexpr double kRollTickOuter = -276;
// Used for both the clip ellipse and the drawn circle, so the outline lies on the edge of the
// clipped picture.
constexpr double kRollCircleRadius = 204;

constexpr double kReferenceShape[] = {0,  0, -6, -6, -48, -6, -48, 1, -6, 1, 0, 8,
                                      6,  1, 48, 1,  48,  -6, 6,   -6, 0, 0};

// Falls back to source 0 when PFD1's source number lies outside the array.
const NavSourceType& Pfd1Source() {
  const DisplayBlockPointers& b = DisplayBlocks();
  const uint8_t slot = b.EFISdata_->PFD1_.NAVSource;
  return b.Nav_->NavSources[slot < NavSystemData::kSourceCount ? slot : 0];
}

double RadioAltitude() { return DisplayBlocks().Nav_->RadioAltimeters[0].altitude; }

void Text(double x, double y, const char* text, int alignment) {
  Hud().canvas->DrawText(x, y, text, Hud().colour, alignment);
}

void IntText(double x, double y, int value, int alignment) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  Text(x, y, text, alignment);
}

}  // namespace

// Order matters: the reference symbol blanks what lies beneath it, so it follows the ladder, and
// the rose needs the horizon_y that the ladder function stores.
void DrawHudAttitudeGroup() {
  DrawHudRollScale();
  DrawHudHorizonAndLadder();
  DrawHudAircraftReference();
  if (HudVisibleIn({3})) {
    DrawHudSelectedHeading();
    DrawHudCompassRose();
  }
}

void DrawHudRollScale() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  const HUDOutputType& out = DisplayBlocks().HGS_->HUDOutput;

  c.BeginPath();
  AddPolyline({0, -262, -6, -273, 6, -273, 0, -262});
  c.RenderPath(h.colour, 0);

  for (double angle : {-30.0, -20.0, -10.0, 10.0, 20.0, 30.0}) {
    RotateAboutReference(angle);
    // Outside a path AddLine is given the colour; between BeginPath and RenderPath the calls pass
    // 0 and the colour comes with RenderPath.
    c.AddLine(0, kRollTickInner, 0, kRollTickOuter, h.colour);
    c.ResetTransform();
  }
  // In the unusual roll attitude, narrow boxes at 90 degrees left and right extend the scale.
  if (UnusualAttitudeRoll(out)) {
    for (double angle : {-90.0, 90.0}) {
      RotateAboutReference(angle);
      c.BeginPath();
      AddPolyline({-2.5, -262, -2.5, -276, 2.5, -276, 2.5, -262, -2.5, -262});
      c.RenderPath(h.colour, 0);
      c.ResetTransform();
    }
  }

  // Ten units sideways per unit of slip, the same scale as in DrawHudFpvSlip. A slip of 0.5 shifts
  // the lower block by 5 units while the triangle above it stays on the bank angle.
  const double s = 10 * DisplayBlocks().HGS_->slipIndication;
  RotateAboutReference(h.snapshot.bank);
  c.BeginPath();
  AddPolyline({0, -256, -6, -246, 6, -246, 0, -256});
  AddPolyline({s - 8, -243, s - 15, -231, s + 15, -231, s + 8, -243, s - 8, -243});
  c.RenderPath(h.colour, 0);
  c.ResetTransform();
}

void DrawHudHorizonAndLadder() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  const DisplayBlockPointers& b = DisplayBlocks();
  const HUDOutputType& out = b.HGS_->HUDOutput;
  const double k = h.pitch_scale;
  const double pitch = h.snapshot.pitch;
  const bool roll_mode = UnusualAttitudeRoll(out);
  const uint32_t colour = h.colour;

  SelectNormalFont();
  // Both branches need an empty clip path to start from. The roll picture is kept inside a circle
  // (intersect); the normal one leaves out rectangles (subtract).
  c.ClearClipPath();
  if (roll_mode) {
    c.SetClipBox(kRefX - 210, kRefY - 210, kRefX + 210, kRefY + 210);
    c.clipRule = VectorCanvas::kClipIntersect;
    c.SetClipEllipse(kRefX, kRefY, kRollCircleRadius, kRollCircleRadius);
  } else {
    c.clipRule = VectorCanvas::kClipSubtract;
    AddClipRectangle(-117, -285, 117, -184);
    // The same rectangles are cut out in PlaceHudFlightPath; keep the numbers equal so that ladder
    // and path symbol stop at the same edges.
    if (out.HUDActiveMode == kModePri) {
      AddClipRectangle(-364, -149, -273, 182);
      AddClipRectangle(229, -155, 364, 171);
    }
    c.SetClipBox(-486, -307, 486, h.values.attitude_clip_bottom);
  }

  double heading = h.snapshot.heading;
  // Keeps the heading below 360 for the mark arithmetic that follows.
  if (heading >= 360) heading -= 360;

  c.BeginPath();
  RotateAboutReference(h.snapshot.bank);
  // The snapshot's pitch is positive nose down and y grows downwards. With pitch -5 the horizon
  // lies 5k below the reference, and the ladder line for 5, drawn at yh - 5k, falls exactly on the
  // reference.
  const double yh = kRefY - pitch * k;
  c.AddLine(-729.75, yh, 729.75, yh, 0);

  for (int n = -5; n <= 4; ++n) {
    // Ten marks, 5 degrees apart, starting from the multiple of 5 at or below the heading: heading
    // 123 gives 95 to 140.
    const double m = std::floor(heading / 5) * 5 + 5 * n;
    const double x = (m - heading) * kHeadingScale;
    c.AddLine(x, yh, x, yh - 8, 0);
    int v = SaturatingCast<int>(std::floor(m + 0.5));
    // Brings marks on either side of north back into 0 to 359: on heading 3 the mark at -20
    // becomes 340 and is labelled "34".
    if (v < 0) v += 360;
    if (v >= 360) v -= 360;
    if (v % 10 == 0) {
      // Tens and hundreds digits only, so 120 reads "12" and 0 reads "00".
      const char label[] = {static_cast<char>('0' + v / 100 % 10), static_cast<char>('0' + v % 100 / 10), 0};
      Text(x - 11, yh - 15, label, 0);
    }
  }
  // Kept as the value before the bank rotation.
  h.values.horizon_y = yh;
  c.RenderPath(colour, 0);

  // Selected heading on the horizon.
  {
    // A positive difference puts the mark to the left. Beyond 15 degrees it waits at the edge.
    const double e = std::clamp(WrappedDifference(heading, b.EFISdata_->bugs.HDG_L_bug), -kMarkLimit_deg, kMarkLimit_deg);
    const double x = -kHeadingScale * e;
    c.BeginPath();
    AddPolyline({x - 12, yh, x - 12, yh - 6, x - 4, yh - 6, x, yh, x + 4, yh - 6, x + 12, yh - 6, x + 12, yh, x - 12, yh});
    // The clamp returns the limit itself, so a mark held at the edge meets this test and is drawn
    // in style 4 instead of 0.
    c.RenderPath(colour, std::fabs(kHeadingScale * e) >= kHeadingScale * kMarkLimit_deg ? 4 : 0);
  }

  // Course on the horizon, over a black patch so that the ladder does not show through.
  {
    const double e = std::clamp(WrappedDifference(heading, Pfd1Source().selected_course), -kMarkLimit_deg, kMarkLimit_deg);
    const double o = kHeadingScale * e;
    // DrawHudDeviationLines, called further down, centres its lines on this mark, so it must be
    // stored first.
    h.values.course_offset = o;
    const double x = -o;
    const double blank[] = {x - 38, yh - 2, x + 38, yh - 2, x + 38, yh + 21, x - 38, yh + 21};
    c.BeginPath();
    c.AddPolygon(blank, static_cast<int32_t>(sizeof blank), 0, 1);
    c.FillPath(kBlanking);
    c.BeginPath();
    c.AddLine(x, yh + 19, x, yh + 11, 0);
    AddPolyline({x, yh, x - 5, yh + 11, x + 5, yh + 11, x, yh});
    c.RenderPath(colour, std::fabs(o) >= kHeadingScale * kMarkLimit_deg ? 4 : 0);
  }

  // At 80 or below the horizon and its marks stay, but the ladder, chevrons and ground lines are
  // left out.
  if (h.snapshot.airspeed > 80) {
    const bool compressed = out.unusualAttitude != 0;
    const int step = compressed ? 10 : 5;
    // The limit itself is not drawn: lines run from 5 to 40 in steps of 5, or from 10 to 70 in
    // steps of 10 when compressed.
    const int limit = compressed ? 80 : 45;
    if (!roll_mode) {
      for (int v = step; v < limit; v += step) {
        const double y = yh + v * k;
        // The end ticks, which point towards the horizon, are drawn directly so that style 12
        // applies to the rung alone.
        c.AddLine(-90, y - 11, -90, y, colour);
        c.AddLine(90, y, 90, y - 11, colour);
        c.BeginPath();
        c.AddLine(-90, y, 90, y, 0);
        c.RenderPath(colour, 12);
        IntText(-95, y + 2, -v, 2);
        IntText(95, y + 2, -v, 0);
      }
    }
    c.BeginPath();
    for (int v = step; v < limit; v += step) {
      const double y = yh - v * k;
      c.AddLine(-90, y + 11, -90, y, 0);
      c.AddLine(90, y, 90, y + 11, 0);
      c.AddLine(-90, y, 90, y, 0);
      IntText(-95, y + 12, v, 2);
      IntText(95, y + 12, v, 0);
    }
    // Nose down past 10 degrees puts a chevron 20 degrees below the horizon, nose up past 15 puts
    // one 30 degrees above; both have their tip towards the horizon.
    if (pitch > 10) {
      const double y0 = yh + 20 * k;
      AddPolyline({0, y0, -136, y0 + 236, -124, y0 + 236, 0, y0 + 21, 124, y0 + 236, 136, y0 + 236, 0, y0});
    } else if (pitch < -15) {
      const double y0 = yh - 30 * k;
      AddPolyline({0, y0, -136, y0 - 236, -124, y0 - 236, 0, y0 - 21, 124, y0 - 236, 136, y0 - 236, 0, y0});
    }
    // In the roll picture three lines spreading from the horizon take the place of the rungs below
    // it.
    if (roll_mode) {
      c.AddLine(0, yh, 0, yh + 650, 0);
      c.AddLine(50, yh, 505, yh + 650, 0);
      c.AddLine(-50, yh, -505, yh + 650, 0);
    }
    c.RenderPath(colour, 0);
  }

  const double pitch_offset = pitch * k;
  // These three must be called before the resets below, since they rely on the bank rotation and
  // the clip still being in force.
  DrawHudGlidepathLine(kRefY, pitch_offset);
  // The fraction is dropped, so the two following symbols move in whole units: an offset of -37.8
  // becomes -37.
  const int whole_offset = SaturatingCast<int>(pitch_offset);
  DrawHudDeviationLines(static_cast<int>(kRefY), whole_offset);
  DrawHudPitchLimitBar(static_cast<int>(kRefY), whole_offset);

  c.ResetClipBox();
  c.ResetTransform();
  c.ClearClipPath();
  // Puts back the subtract rule, so the roll picture's intersect rule does not reach later
  // symbols.
  c.clipRule = VectorCanvas::kClipSubtract;

  if (roll_mode) c.AddEllipse(kRefX, kRefY, kRollCircleRadius, kRollCircleRadius, colour);
  SelectLargeFont();
  if (out.unusualAttitude != 0) Text(-239, -221, "PITCH", 0);
  if (roll_mode) Text(154, -221, "ROLL", 0);
}

void DrawHudGlidepathLine(double ref_y, double pitch_offset) {
  if (!HudVisibleIn({3, 4, 6, 7})) return;
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  const HUDOutputType& out = DisplayBlocks().HGS_->HUDOutput;
  const double g = out.RWYAttDegrees;
  // An angle of 0 counts as none. The negated comparison also refuses a NaN radio altitude.
  if (!(RadioAltitude() >= 70) || out.unusualAttitude != 0 || g == 0 || !std::isfinite(g)) return;
  // Same formula as a ladder line: -3 lies 3k below the horizon and is labelled "-3.00".
  const double y = ref_y - pitch_offset - g * h.pitch_scale;
  c.BeginPath();
  c.AddLine(-155, y, 135, y, 0);
  c.RenderPath(h.colour, 20);
  char text[32];
  std::snprintf(text, sizeof text, "%-1.2f", g);
  Text(-170, y + 6, text, 2);
  Text(170, y + 6, text, 0);
}

void DrawHudDeviationLines(int ref_y, int pitch_offset) {
  if (!HudVisibleIn({4, 6})) return;
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  const DisplayBlockPointers& b = DisplayBlocks();
  const HUDOutputType& out = b.HGS_->HUDOutput;
  // DrawHudExpandedLocalizer shows its symbol under exactly the opposite condition, so in a mode
  // that allows both just one of them passes. Keep the two tests equal.
  const bool low_early = (out.HUDFlightRegime == 0 || out.HUDFlightRegime == 1) && RadioAltitude() < 35;
  if (b.PSEU_->outputs.WOW != 0 || low_early) return;
  const double yt = static_cast<double>(ref_y) - pitch_offset;
  const double yg = yt - out.RWYAttDegrees * h.pitch_scale;
  const double o = h.values.course_offset;
  const NavSourceType& nav = *h.snapshot.nav_source;
  c.BeginPath();
  if (nav.needle_avail != 0) {
    // Full needle deflection is 63 units from the course mark. The two segments leave a gap of 24
    // units on each side of the glidepath height.
    const double x = 63 * nav.needle - o;
    c.AddLine(x, yg - 63, x, yg - 24, 0);
    c.AddLine(x, yg + 63, x, yg + 24, 0);
  }
  if (nav.gs_avail != 0) {
    const double y = yg + 63 * nav.gs_needle;
    c.AddLine(-o - 63, y, -o - 24, y, 0);
    c.AddLine(-o + 63, y, -o + 24, y, 0);
  }
  c.RenderPath(h.colour, 0);
}

void DrawHudPitchLimitBar(int ref_y, int pitch_offset) {
  if (!HudVisibleIn({1, 2})) return;
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  const DisplayBlockPointers& b = DisplayBlocks();
  const AHRSOutputsType& ahrs = b.AHRS_->AHRS[0].outputs;
  if (b.PSEU_->sensors.WOW_C != 0 || !(RadioAltitude() <= 100) || !(-kDegPerRad * ahrs.Pitch_rad >= 4.25) ||
      !(ahrs.vSpeed <= -50))
    return;
  // The bar lies at 4.25 degrees on the ladder, the same angle the test above requires.
  const double y = static_cast<double>(ref_y) - pitch_offset - 4.25 * h.pitch_scale;
  c.BeginPath();
  c.AddLine(-35, y, 35, y, 0);
  c.AddEllipse(-35, y, 4, 4, 0);
  c.AddEllipse(35, y, 4, 4, 0);
  c.RenderPath(h.colour, 0);
}

void DrawHudAircraftReference() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  c.ResetTransform();
  c.Translate(kRefX, kRefY);
  c.BeginPath();
  // The length passed is the array's size in bytes, not its number of points. The shape is filled
  // with the blanking colour first and outlined afterwards, so the ladder does not show through.
  c.AddPolygon(kReferenceShape, static_cast<int32_t>(sizeof kReferenceShape), 0, 1);
  c.FillPath(kBlanking);
  c.BeginPath();
  c.AddPolygon(kReferenceShape, static_cast<int32_t>(sizeof kReferenceShape), 0, 0);
  c.RenderPath(h.colour, 0);
  c.ResetTransform();
}

}  // namespace hud
