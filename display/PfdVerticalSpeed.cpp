/*
 * Paints the vertical speed column from one snapshot: a valid speed gets the scale, an invalid one
 * the failure letters, and the TCAS legend follows in both cases. Ticks, needle and target bug
 * take their heights from one piecewise-linear curve, which turns ft/min into scale units and then
 * into an offset from the zero line at y 464. The advisory bands use a table of the same curve at
 * steps of 500 ft/min. Later parts paint over earlier ones, so the order of drawing matters.
 */
#include "display/PfdVerticalSpeed.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "display/DisplayBlockPointers.h"
#include "display/GraphicalSubsystem.h"
#include "display/PfdFormat.h"
#include "display/PfdLook.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "platform/graphics/GdiPlusObjects.h"

namespace {

using gdiplus::Point;

constexpr float kZeroY = 464;
constexpr float kPxPerUnit = 25.666667f;  // 77 / 3
constexpr double kPointerLimit_fpm = 4950;
constexpr int32_t kNoVsTarget = 99999;
// 208 px is about 8.1 units, or 4104 ft/min; beyond that the bug is left out, not held at the end.
constexpr float kBugLimitPx = 208;  // the bug is kept on the scale's straight part
constexpr uint8_t kResolutionAdvisory = 2;
constexpr uint8_t kRedBand = 2;
// The needle converges on a point right of the scale: at x 1001 it is at
// 168/215 of its height at x 950; at x 980, where the connector drops to the
// zero line, at this share.
constexpr float kNeedleEndShare = 168.0f / 215.0f;
// Linear along the needle: x 980 is 30/51 of the way from 950 to 1001, and 1 - 30/51 * (1 -
// 168/215) = 0.8714.
constexpr float kConnectorShare = 0.8714090287277702f;
constexpr double kReadoutThreshold_fpm = 100;
constexpr double kReadoutLimit = 9.9;  // thousands of ft/min

// Paired by index with kCurveUnits. The speeds must rise strictly, because the interpolation
// divides by their steps.
constexpr double kCurveFpm[] = {0, 500, 1000, 1500, 2000, 3000, 4000, 5000};
constexpr double kCurveUnits[] = {0, 2, 4, 5, 6, 7, 8, 9};
// The band's edges in scale units, top down: every 500 ft/min from +5000 to
// -5000 ft/min.
constexpr float kBandEdges[21] = {9, 8.5f, 8, 7.5f, 7, 6.5f, 6, 5, 4, 2, 0, -2, -4, -5, -6, -6.5f, -7, -7.5f, -8, -8.5f, -9};
constexpr float kBandX = 951;
constexpr float kBandWidth = 12.3f;

constexpr Point kBackground[] = {{949, 230}, {973, 230}, {1001, 291}, {1001, 637},
                                 {973, 698}, {949, 698}, {949, 230}};
constexpr Point kFrame[] = {{972, 232}, {949, 232}, {949, 696}, {972, 696}};
constexpr Point kBug[] = {{947, -24}, {938, -24}, {938, -5}, {942, 0}, {938, 5}, {938, 24}, {947, 24}};

template <size_t N>
int32_t CountOf(const Point (&)[N]) {
  return static_cast<int32_t>(N);
}

void Text(GraphicalSubsystem& d, gdiplus::Graphics* g, int pair, const char* text, int32_t n, float x, float y,
          uint32_t colour, uint8_t alignment) {
  d.DrawTextN(g, PfdFont(pair), text, n, x, y, colour, alignment, 0);
}

// Upward offset in logical units of a signed vertical speed.
float Offset(double fpm) {
  // The curve takes magnitudes, so the sign is put back afterwards: 750 ft/min is 3 units, +77 px,
  // and -750 is -77 px.
  const float units = VerticalSpeedScaleUnits(std::fabs(fpm));
  return fpm > 0 ? kPxPerUnit * units : -kPxPerUnit * units;
}

void FillBandRect(GraphicalSubsystem& d, gdiplus::Graphics* g, float top, float height, uint32_t colour) {
  if (!g) return;
  d.textBrush->SetColor(d.ScaleColour(colour));
  g->FillRectangle(d.textBrush.get(), kBandX, top, kBandWidth, height);
}

void FillSegment(GraphicalSubsystem& d, gdiplus::Graphics* g, int segment, uint32_t colour) {
  // Segment 7 lies between edges 7 and 8, 5 and 4 units, which is 1500 down to 1000 ft/min or y
  // 335.7 to 361.3.
  const float top = kZeroY - kPxPerUnit * kBandEdges[segment];
  const float bottom = kZeroY - kPxPerUnit * kBandEdges[segment + 1];
  FillBandRect(d, g, top, bottom - top, colour);
}

void DrawScale(GraphicalSubsystem& d, gdiplus::Graphics* g, const PfdSnapshot& s) {
  d.FillPolygon(g, kBackground, CountOf(kBackground), kPfdGrey);

  if (s.TcasAdvisoryState == kResolutionAdvisory) {
    for (int segment = 0; segment < 20; ++segment) {
      // Colours are stored from -5000 ft/min upwards while segments count from the top down.
      // Colour 0 leaves the grey background.
      const uint8_t band = s.TcasVsColors[19 - segment];
      if (band != 0) FillSegment(d, g, segment, band == 1 ? kPfdGreen : kPfdRed);
    }
  }
  if (s.TcasTestActive != 0) {
    for (int segment = 0; segment <= 7; ++segment) FillSegment(d, g, segment, kPfdRed);
    // One unit above the zero line, 0 to 250 ft/min. Segments 8 and 9 get no test colour, so the
    // part from there to 1000 ft/min keeps what lies beneath.
    FillBandRect(d, g, 438.333f, 25.667f, kPfdGreen);
    for (int segment = 10; segment <= 19; ++segment) FillSegment(d, g, segment, kPfdRed);
  }

  for (double fpm : {500.0, 1500.0}) {
    for (float y : {kZeroY - Offset(fpm), kZeroY + Offset(fpm)}) d.DrawLineF(g, 950, y, 961, y, kPfdWhite);
  }
  for (double fpm : {1000.0, 2000.0, 3000.0, 4000.0}) {
    for (float y : {kZeroY - Offset(fpm), kZeroY + Offset(fpm)}) d.DrawLineF(g, 950, y, 972, y, kPfdWhite);
  }
  const struct {
    const char* text;
    float y;
  } kLabels[] = {{"4", 235}, {"2", 286}, {"1", 338}, {"1", 539}, {"2", 590}, {"4", 641}};
  for (const auto& label : kLabels) Text(d, g, kPfdFont22, label.text, 1, 942, label.y, kPfdWhite, kAlignRight);
  d.DrawLineF(g, 950, kZeroY, 1001, kZeroY, kPfdWhite);

  // 4950 ft/min is 8.95 units, so the needle stops at y 234.3, just inside the frame's top at 232.
  const double v = std::clamp(static_cast<double>(s.VSpeed), -kPointerLimit_fpm, kPointerLimit_fpm);
  const float p = v == 0 ? 0.0f : Offset(v);
  uint32_t colour = kPfdWhite;
  if (s.TcasAdvisoryState == kResolutionAdvisory) {
    // 1200 ft/min gives 12.4, so row 12, the band from 1000 to 1500 that is drawn as segment 7.
    const int row = std::clamp(static_cast<int>(std::trunc((v + 5000) / 500)), 0, 19);
    if (s.TcasVsColors[row] == kRedBand) colour = kPfdRed;
  }

  d.DrawPolyline(g, kFrame, CountOf(kFrame), kPfdWhite);
  d.DrawLineF(g, 950, kZeroY - p, 1001, kZeroY - p * kNeedleEndShare, colour);
  d.DrawLineF(g, 980, kZeroY - p * kConnectorShare, 980, v > 0 ? kZeroY - 1 : kZeroY + 1, colour);

  // Taken from the unclamped speed, so the digits go on after the needle has stopped: 6200 shows
  // 6.2.
  const double magnitude = std::fabs(static_cast<double>(s.VSpeed));
  if (magnitude >= kReadoutThreshold_fpm) {
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%1.1f", std::min(magnitude / 1000, kReadoutLimit));
    Text(d, g, kPfdFont26, text, n, 936, s.VSpeed > 0 ? 183.0f : 697.0f, colour, kAlignLeft);
  }

  if (s.VsTarget != kNoVsTarget) {
    // In 64 bits: the magnitude of the lowest 32-bit value does not fit 32.
    const double target = static_cast<double>(s.VsTarget);
    float l = kPxPerUnit * VerticalSpeedScaleUnits(std::fabs(target));
    if (target > 0) l = -l;
    if (std::fabs(l) < kBugLimitPx) {
      // kBug is laid out around y 0, so the origin moves to the target's height and must go back
      // afterwards.
      d.Translate(g, 0, kZeroY + l);
      d.FillPolygon(g, kBug, CountOf(kBug), kPfdCyan);
      d.Translate(g, 0, 0);
    }
  }
}

void DrawFailure(GraphicalSubsystem& d, gdiplus::Graphics* g) {
  d.DrawPolyline(g, kFrame, CountOf(kFrame), kPfdWhite);
  static constexpr char kLetters[] = "IVSIFAIL";
  for (int i = 0; i < 8; ++i) {
    const float y = static_cast<float>(i < 4 ? 264 + 40 * i : 464 + 40 * (i - 4));
    Text(d, g, kPfdFont32, &kLetters[i], 1, 975, y, kPfdRed, kAlignCentre);
  }
}

void DrawTcasLegend(GraphicalSubsystem& d, gdiplus::Graphics* g, const PfdSnapshot& s) {
  const auto legend = [&](const char* text, float x, float y, uint32_t colour) {
    Text(d, g, kPfdFont26, text, static_cast<int32_t>(std::char_traits<char>::length(text)), x, y, colour,
         kAlignLeft);
  };
  // Test states come first, so the mode shows only while TcasTestActive is 0; a mode above 2 shows
  // nothing.
  if (s.TcasTestActive > 2) {
    legend("TEST", 902, 747, kPfdYellow);
  } else if (s.TcasTestActive != 0) {
    legend("TEST", 902, 747, kPfdWhite);
    legend("OK", 902, 787, kPfdWhite);
  } else if (s.TcasMode == 1) {
    legend("  TA", 902, 747, kPfdYellow);
  } else if (s.TcasMode == 2) {
    legend("TA/RA", 880, 747, kPfdWhite);
  } else if (s.TcasMode == 0) {
    legend("TCAS", 902, 747, kPfdWhite);
    legend("STBY", 902, 787, kPfdWhite);
  }
}

}  // namespace

float VerticalSpeedScaleUnits(double magnitude_fpm) {
  // The negated comparison also catches NaN, which would otherwise fail each test below and return
  // full scale.
  if (!(magnitude_fpm > kCurveFpm[0])) return static_cast<float>(kCurveUnits[0]);
  const size_t last = std::size(kCurveFpm) - 1;
  for (size_t i = 1; i <= last; ++i) {
    if (magnitude_fpm <= kCurveFpm[i]) {
      // 2500 lies halfway between 2000 and 3000, so it gives 6 + 0.5 * 1 = 6.5 units.
      const double t = (magnitude_fpm - kCurveFpm[i - 1]) / (kCurveFpm[i] - kCurveFpm[i - 1]);
      return static_cast<float>(kCurveUnits[i - 1] + t * (kCurveUnits[i] - kCurveUnits[i - 1]));
    }
  }
  return static_cast<float>(kCurveUnits[last]);
}

void DrawVerticalSpeedIndicator(gdi::HDC, gdiplus::Graphics* graphics) {
  GraphicalSubsystem* drawing = LoadDisplayPointer(DisplayBlocks().graphics);
  if (!drawing) return;
  GraphicalSubsystem& d = *drawing;
  const PfdSnapshot& s = PfdSnapshotData();
  d.Translate(graphics, 0, 0);
  d.ResetClip(graphics);
  if (s.VSpeedValid)
    DrawScale(d, graphics, s);
  else
    DrawFailure(d, graphics);
  DrawTcasLegend(d, graphics, s);
}
