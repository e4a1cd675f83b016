// The lower strips of the multi-function displays, and their flap dial and
// hydraulic pieces: MFD2's analogue pressure and quantity gauges, and the
// digital hydraulic table of the combined strip.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "blocks/FlightControlsSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/GraphicalSubsystem.h"
#include "display/MfdPageParts.h"
#include "display/MfdSystemPages.h"
#include "framework/SaturatingCast.h"

using namespace mfd_colours;
using namespace mfd_fonts;

namespace {

constexpr double kFullFlap_dgr = 35;  // FlapsPos_cmd is a fraction of this

// Flap degrees to dial degrees; the dial is stretched below 15 degrees.
constexpr double kFlapCurveX[] = {0, 5, 10, 15, 35, 35, 35, 35};
constexpr double kFlapCurveY[] = {0, 30, 60, 90, 214, 214, 214, 214};

// The vertical scales are 180 units high; their tops at y 1126.
constexpr int32_t kScaleTop = 1126;
constexpr int32_t kScaleHeight = 180;
constexpr int32_t kFullScale_psi = 4000;

// Drawn pointing straight up from an origin at the dial centre, so the dial angle can be used as
// the rotation unchanged. Its blunt end at 18 units meets the hub circle of radius 18 that
// DrawFlapDial adds.
constexpr gdiplus::Point kFlapPointer[] = {{-8, -18}, {-8, -65}, {0, -89}, {8, -65}, {8, -18}};
// One unbroken stroke: down the spine, out 16 units to a tick and back again, at 0, 45, 90, 135
// and 180. The last tick must stay at kScaleHeight.
constexpr gdiplus::Point kScaleWithTicks[] = {{16, 0}, {0, 0},   {0, 45},   {16, 45}, {0, 45},  {0, 90},  {16, 90},
                                              {0, 90}, {0, 135}, {16, 135}, {0, 135}, {0, 180}, {16, 180}};
// Tip at the origin with the body to the left, so moving the shape to a reading puts the tip on
// it.
constexpr gdiplus::Point kPressurePointer[] = {{0, 0}, {-16, -9}, {-34, -9}, {-34, 9}, {-16, 9}};
constexpr gdiplus::Point kQuantityPointer[] = {{0, 0}, {-23, -20}, {-34, -20}, {-34, 0}};

void Line(const MfdDrawing& m, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour = kWhite) {
  m.d.DrawLine(m.g, x1, y1, x2, y2, colour);
}

// A scale with its five ticks, or only its bare line when what it shows is
// not available.
void Scale(const MfdDrawing& m, int32_t x, bool has_ticks) {
  m.d.Translate(m.g, static_cast<float>(x), kScaleTop);
  if (has_ticks)
    m.d.DrawPolyline(m.g, kScaleWithTicks, PointCount(kScaleWithTicks), kWhite);
  else
    Line(m, 0, 0, 0, kScaleHeight);
  m.d.Translate(m.g, 0, 0);
}

void Shape(const MfdDrawing& m, const gdiplus::Point* points, int32_t count, float x, float y) {
  m.d.Translate(m.g, x, y);
  m.d.FillPolygon(m.g, points, count, kWhite);
  m.d.Translate(m.g, 0, 0);
}

// Borrowed pointers for one picture. A strip tests the ones it uses for null before drawing.
struct StripDrawing {
  GraphicalSubsystem* drawing;
  const FontsSubsystem* fonts;
  const HydraulicalSystemData* hydraulics;
  const FlightControlsSystemData* flight_controls;
};

StripDrawing StripBlocks() {
  const DisplayBlockPointers& b = DisplayBlocks();
  return {LoadDisplayPointer(b.graphics), b.fonts, b.Hydraulical_, b.FlightControls_};
}

}  // namespace

// Turns the block's availability flags into the snapshot's -1 marker, so the drawing steps need
// one number per pressure. The parking-brake pressure is copied without such a flag. A flap
// command of 0.5 gives 17.5 degrees.
HydraulicSnapshot TakeHydraulicSnapshot(const HydraulicalSystemData& hydraulics, const FlightControlsSystemData& fc) {
  const HydraulicalSystemOuts& o = hydraulics.outs_;
  HydraulicSnapshot s{};
  s.FlapAngle_dgr = double{fc.out.FlapsPos_cmd} * kFullFlap_dgr;
  s.PkBrkPress_psi = o.PKBRK_ACC_PRESS_PSI;
  // An available reading of 0 stays 0 and so differs from -1: the gauges draw ticks and a pointer
  // for it, while the table prints a dash for both.
  s.StbyPress_psi = o.N1_STBY_HYD_PRESS_avail != 0 ? o.N1_STBY_HYD_PRESS_PSI : -1;
  s.Sys1Press_psi = o.N1_MAIN_HYD_PRESS_avail != 0 ? o.N1_MAIN_HYD_PRESS_PSI : -1;
  s.Sys2Press_psi = o.N2_MAIN_HYD_PRESS_avail != 0 ? o.N2_MAIN_HYD_PRESS_PSI : -1;
  s.Sys3Press_psi = o.N3_MAIN_HYD_PRESS_avail != 0 ? o.N3_MAIN_HYD_PRESS_PSI : -1;
  s.Sys1Qty_pct = o.N1_HYD_QTY_PROC;
  s.Sys2Qty_pct = o.N2_HYD_QTY_PROC;
  s.Sys3Qty_pct = o.N3_HYD_QTY_PROC;
  s.is_qty1_valid = o.N1_HYD_QTY_avail != 0;
  s.is_qty2_valid = o.N2_HYD_QTY_avail != 0;
  return s;
}

// Finds the first table step whose upper end is not below the value and interpolates within it: 12
// degrees falls between 10 and 15 and gives 60 + 2 / 5 x 30 = 72. The result stays within 0 to
// 214, whatever the input.
double FlapDialAngle(double flap_dgr) {
  constexpr size_t n = std::size(kFlapCurveX);
  if (!(flap_dgr > kFlapCurveX[0])) return kFlapCurveY[0];  // also for NaN
  for (size_t i = 1; i < n; ++i) {
    if (flap_dgr > kFlapCurveX[i]) continue;
    const double span = kFlapCurveX[i] - kFlapCurveX[i - 1];
    if (span <= 0) return kFlapCurveY[i];
    return kFlapCurveY[i - 1] + (flap_dgr - kFlapCurveX[i - 1]) / span * (kFlapCurveY[i] - kFlapCurveY[i - 1]);
  }
  return kFlapCurveY[n - 1];
}

// Wide arithmetic: a pressure from outside may be any 32-bit value.
float PressurePointerY(int32_t pressure_psi) {
  // Multiplies before dividing, so 3000 psi gives 135 units and y 1171; 0 gives 1306. In 32 bits
  // the product would overflow above about 11.9 million psi.
  return static_cast<float>(kScaleTop + kScaleHeight - int64_t{pressure_psi} * kScaleHeight / kFullScale_psi);
}

float QuantityPointerY(int32_t quantity_pct) {
  constexpr int32_t kQuantityBase = 1308;  // the pointer's tip sits two units below the scale's foot
  return static_cast<float>(kQuantityBase - int64_t{quantity_pct} * kScaleHeight / 100);
}

// 2992 gives 2990 and 2993 gives 2995. The saturating cast matters at the bottom of the range,
// where -2147483648 would round to -2147483650, outside int32_t.
int32_t RoundedToFives(int32_t value) { return SaturatingCast<int32_t>(5 * std::floor(value / 5.0 + 0.5)); }

void DrawFlapDial(const MfdDrawing& m, const HydraulicSnapshot& s) {
  constexpr float kCentreX = 122, kCentreY = 1096;
  m.Text(18, 1044, kAlignLeft, k28, "FLAP", kWhite);
  m.Text(18, 1082, kAlignLeft, k24, "DEG", kBlue);
  m.d.DrawArc(m.g, 12, 986, 220, 220, -90, 214, kWhite);
  // The mark is drawn at the top of the dial and turned about its centre. These angles are the
  // kFlapCurveY values for 0, 5, 10 and 15 flap degrees, so a change to the curve needs one here
  // and in the numerals below.
  for (float angle : {0.0f, 30.0f, 60.0f, 90.0f}) {
    m.d.SetRotation(m.g, angle, kCentreX, kCentreY, 0);
    Line(m, 122, 986, 122, 1002);
    Line(m, 113, 1003, 131, 1003);
  }
  // The 35 mark stands short of the pointer's full travel (214).
  m.d.SetRotation(m.g, 210, kCentreX, kCentreY, 0);
  Line(m, 122, 986, 122, 1000);
  m.d.SetRotation(m.g, 0, 0, 0, 0);
  // Arc angles start at three o'clock, so 106 to 136 is 196 to 226 on the dial, a short band
  // around the 35 mark.
  m.d.DrawArc(m.g, 27, 1001, 190, 190, 106, 30, kWhite);
  m.Text(123, 1002, kAlignCentre, k22, "0", kWhite);
  m.Text(157, 1010, kAlignCentre, k22, "5", kWhite);
  m.Text(178, 1038, kAlignCentre, k22, "10", kWhite);
  m.Text(189, 1071, kAlignCentre, k22, "15", kWhite);
  m.Text(97, 1138, kAlignCentre, k22, "35", kWhite);
  DrawPointer(m, kFlapPointer, PointCount(kFlapPointer), static_cast<float>(FlapDialAngle(s.FlapAngle_dgr)), kCentreX,
              kCentreY);
  m.d.DrawEllipse(m.g, 104, 1078, 36, 36, kWhite);
}

// Draws scales and legends first and the pointers last, so the pointers lie on top. A pressure of
// -1 gets a bare line and no pointer; a value from 0 up gets both ticks and pointer.
void DrawHydraulicGauges(const MfdDrawing& m, const HydraulicSnapshot& s) {
  struct Gauge {
    int32_t x;
    int32_t pressure_psi;
  };
  const Gauge pressures[] = {
      {302, s.PkBrkPress_psi}, {384, s.StbyPress_psi}, {467, s.Sys1Press_psi},
      {549, s.Sys2Press_psi},  {634, s.Sys3Press_psi},
  };
  for (const Gauge& gauge : pressures) Scale(m, gauge.x, gauge.pressure_psi >= 0);
  // Nothing marks system 3's quantity as unavailable, nor system 1's here.
  Scale(m, 740, true);
  Scale(m, 839, s.is_qty2_valid);
  Scale(m, 939, true);

  Line(m, 271, 1049, 271, 1012);
  Line(m, 271, 1012, 364, 1012);
  Line(m, 582, 1012, 674, 1012);
  Line(m, 674, 1012, 674, 1049);
  Line(m, 725, 1049, 725, 1012);
  Line(m, 725, 1012, 766, 1012);
  Line(m, 937, 1012, 969, 1012);
  Line(m, 969, 1012, 969, 1049);

  m.Text(368, 985, kAlignLeft, k30, "HYD PRESS", kWhite);
  m.Text(767, 985, kAlignLeft, k30, "HYD QTY", kWhite);
  m.Text(394, 1026, kAlignLeft, k24, "PSIx1000", kBlue);
  m.Text(801, 1026, kAlignLeft, k24, "%x100", kBlue);
  m.Text(263, 1047, kAlignLeft, k26, "PK", kWhite);
  m.Text(263, 1078, kAlignLeft, k26, "BRK", kWhite);
  m.Text(353, 1078, kAlignLeft, k26, "STBY", kWhite);
  static constexpr struct {
    int16_t x;
    const char* text;
  } kNumbers[] = {{456, "1"}, {537, "2"}, {616, "3"}, {736, "1"}, {822, "2"}, {914, "3"}};
  for (const auto& n : kNumbers) m.Text(n.x, 1074, kAlignLeft, k28, n.text, kWhite);
  m.Text(958, 1107, kAlignLeft, k24, "1", kWhite);
  m.Text(958, 1280, kAlignLeft, k24, "0", kWhite);

  // No clamping: a pressure above 4000 psi draws above the scale.
  for (const Gauge& gauge : pressures)
    if (gauge.pressure_psi >= 0)
      Shape(m, kPressurePointer, PointCount(kPressurePointer), static_cast<float>(gauge.x),
            PressurePointerY(gauge.pressure_psi));
  // The quantity tips stand two units right of their scales (742 against 740), besides the two
  // units QuantityPointerY adds downward.
  Shape(m, kQuantityPointer, PointCount(kQuantityPointer), 742, QuantityPointerY(s.Sys1Qty_pct));
  if (s.is_qty2_valid) Shape(m, kQuantityPointer, PointCount(kQuantityPointer), 841, QuantityPointerY(s.Sys2Qty_pct));
  Shape(m, kQuantityPointer, PointCount(kQuantityPointer), 941, QuantityPointerY(s.Sys3Qty_pct));
}

void DrawHydraulicTable(const MfdDrawing& m, const HydraulicSnapshot& s) {
  Line(m, 13, 1216, 987, 1216, kGrey);
  Line(m, 13, 1287, 987, 1287, kGrey);
  for (int32_t x : {142, 265, 389, 514, 754, 872}) Line(m, x, 1271, x, 1329, kGrey);
  Line(m, 636, 1216, 636, 1332, kGrey);

  m.Text(328, 1209, kAlignCentre, k28, "HYD PRESS", kWhite);
  m.Text(467, 1209, kAlignCentre, k28, "PSI", kBlue);
  m.Text(803, 1209, kAlignCentre, k28, "HYD QTY", kWhite);
  m.Text(909, 1209, kAlignCentre, k28, "%", kBlue);
  static constexpr struct {
    int16_t x;
    const char* text;
  } kColumns[] = {{81, "PK BRK"}, {206, "STBY"}, {330, "1"}, {456, "2"},
                  {579, "3"},     {694, "1"},    {816, "2"}, {933, "3"}};
  for (const auto& c : kColumns) m.Text(c.x, 1244, kAlignCentre, k24, c.text, kWhite);

  // Prints the dash unless the value is shown. Sixteen characters hold the longest int32_t, eleven
  // with its sign, and the terminator.
  const auto value = [&](int16_t x, bool is_shown, int32_t v) {
    char text[16] = "-";
    if (is_shown) std::snprintf(text, sizeof text, "%d", RoundedToFives(v));
    m.Text(x, 1288, kAlignRight, k28, text, kWhite);
  };
  // A parking-brake pressure of 0 is a reading; the other pressures show 0
  // and not available alike as "-".
  value(128, s.PkBrkPress_psi >= 0, s.PkBrkPress_psi);
  value(253, s.StbyPress_psi > 0, s.StbyPress_psi);
  value(377, s.Sys1Press_psi > 0, s.Sys1Press_psi);
  value(503, s.Sys2Press_psi > 0, s.Sys2Press_psi);
  value(626, s.Sys3Press_psi > 0, s.Sys3Press_psi);
  // Unlike the gauges, the table honours system 1's quantity flag; system 3 has none and is
  // printed regardless.
  value(734, s.is_qty1_valid, s.Sys1Qty_pct);
  value(856, s.is_qty2_valid, s.Sys2Qty_pct);
  value(973, true, s.Sys3Qty_pct);
}

// Checks the four block pointers before touching the drawing state. The setup must come before the
// first text, since it selects the font face, and one snapshot feeds both halves so they agree
// within a picture.
void DrawMfd2LowerStrip(gdi::HDC, gdiplus::Graphics* graphics, uint8_t variant) {
  const StripDrawing b = StripBlocks();
  if (!b.drawing || !b.fonts || !b.hydraulics || !b.flight_controls) return;
  SetUpMfdSystemPage(*b.drawing, graphics, variant);
  const MfdDrawing m{*b.drawing, *b.fonts, graphics};
  const HydraulicSnapshot s = TakeHydraulicSnapshot(*b.hydraulics, *b.flight_controls);
  DrawFlapDial(m, s);
  DrawHydraulicGauges(m, s);
  b.drawing->Translate(graphics, 0, 0);
}

// Needs no hydraulic block, so this strip still draws when that pointer is null.
void DrawMfd1LowerStrip(gdi::HDC, gdiplus::Graphics* graphics, uint8_t variant) {
  const StripDrawing b = StripBlocks();
  if (!b.drawing || !b.fonts || !b.flight_controls) return;
  SetUpMfdSystemPage(*b.drawing, graphics, variant);
  DrawPfcsStrip(MfdDrawing{*b.drawing, *b.fonts, graphics}, TakeSurfaceSnapshot(*b.flight_controls));
}

void DrawCombinedLowerStrip(gdi::HDC, gdiplus::Graphics* graphics, uint8_t variant) {
  const StripDrawing b = StripBlocks();
  if (!b.drawing || !b.fonts || !b.hydraulics || !b.flight_controls) return;
  SetUpMfdSystemPage(*b.drawing, graphics, variant);
  const MfdDrawing m{*b.drawing, *b.fonts, graphics};
  const SurfaceSnapshot surfaces = TakeSurfaceSnapshot(*b.flight_controls);
  const HydraulicSnapshot hydraulics = TakeHydraulicSnapshot(*b.hydraulics, *b.flight_controls);
  DrawPfcsStripCompact(m, surfaces);
  DrawFlapDial(m, hydraulics);
  DrawHydraulicTable(m, hydraulics);
}
