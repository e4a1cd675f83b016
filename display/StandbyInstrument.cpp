/*
 * Draws the standby instrument: attitude, airspeed, altitude and pressure setting in a 200 x 196
 * picture. The render entry tests the variant's redraw cell and opens the picture; with power on,
 * the draw routine refreshes one set of derived values, shared by the variants, and the painting
 * functions work from these, apart from the pressure digits. A countdown chooses between start
 * page, alignment picture and full picture. Clip regions are kept per variant and rebuilt when the
 * viewport changes. Later parts cover earlier ones, so the painting order matters.
 */
#include "display/StandbyInstrument.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

#include "blocks/AirdataSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FDESystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/DisplayEntries.h"
#include "display/DisplaySurface.h"
#include "display/DrawingRoutines.h"
#include "display/FontsSubsystem.h"
#include "display/GraphicalSubsystem.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/GdiObjects.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "platform/graphics/GdiPlusObjects.h"
#include "platform/graphics/Region.h"

namespace {

constexpr int32_t kWindowWidth = 200;
constexpr int32_t kWindowHeight = 196;
constexpr uint32_t kOpaque = 0xFF000000;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kSky = 0x0FAAFF;
constexpr uint32_t kGround = 0xC29800;
constexpr uint32_t kRed = 0xFD334E;
constexpr uint32_t kAmber = 0xFFD745;
constexpr uint32_t kCyan = 0x8BFDED;

constexpr int kSmallFontCell = 29;  // Arial 15 bold
constexpr int kLargeFontCell = 30;  // Arial 17 bold
constexpr int kMarkFontCell = 31;   // the below-10,000-ft mark
constexpr char16_t kBelowTenThousandMark = u'\u00A7';

constexpr double kRadToDeg = 57.295779;
constexpr double kMetresToFeet = 3.2808399;
constexpr double kHpaPerInHg = 33.8639;

// Counts above this show the start page; below it down to 1 the alignment.
constexpr uint8_t kLastAlignCount = 79;

// Scales of the picture: sphere units per degree of pitch, tape units per
// knot and per foot, the slip indicator's travel.
constexpr float kUnitsPerPitchDegree = 3.0f;
// These scales also fix the spacing of the marks: 20 kt are 32 units, and 500 ft on the altitude
// tape are 64.
constexpr float kUnitsPerKnot = 1.6f;
constexpr float kUnitsPerFoot = 0.128f;
constexpr float kSlipScale = 12.37f;
constexpr float kMinimumAirspeed_kt = 30.0f;
// The tapes put their values 100000 ft above zero, so that floor() sorts
// negative altitudes into the same 500-ft steps as positive ones.
constexpr float kTapeBias_ft = 100000.0f;
// The readout has five digits; a value past them (or a broken input) is
// held at the edge rather than converted into an integer it does not fit.
constexpr float kAltitudeLimit_ft = 99999.0f;
constexpr float kAirspeedLimit_kt = 999.0f;

// The values index StbyClipSet::regions, so the builder and Clip must agree on them.
enum Region : int { kAttitude = 0, kPitchScale = 1, kAltitudeReadout = 2, kAltitudeTape = 3 };

// Shapes that repeat their first point come out closed when drawn as a polyline; the two boxes do
// not, and stay open on the side towards the window's edge.
constexpr gdiplus::Point kAirspeedPointer[] = {{30, 100}, {38, 93}, {40, 93}, {40, 107}, {38, 107}, {30, 100}};
constexpr gdiplus::Point kAirspeedBox[] = {{32, 86}, {42, 86}, {42, 114}, {32, 114}};
constexpr gdiplus::Point kCentreDot[] = {{97, 100}, {103, 100}, {103, 106}, {97, 106}, {97, 100}};
constexpr gdiplus::Point kLeftWing[] = {{86, 100}, {65, 100}, {65, 107}, {79, 107}, {80, 110}, {86, 110}, {86, 100}};
constexpr gdiplus::Point kRightWing[] = {{114, 100}, {135, 100}, {135, 107}, {121, 107},
                                         {120, 110}, {114, 110}, {114, 100}};
constexpr gdiplus::Point kBankPointer[] = {{100, 34}, {95, 42}, {105, 42}, {100, 34}};
constexpr gdiplus::Point kSlipIndicator[] = {{95, 42}, {93, 45}, {107, 45}, {105, 42}, {95, 42}};
constexpr gdiplus::Point kZeroBankIndex[] = {{100, 34}, {95, 25}, {105, 25}, {100, 34}};
constexpr gdiplus::Point kFortyFiveIndex[] = {{100, 34}, {94, 27}, {106, 27}, {100, 34}};
constexpr gdiplus::Point kAltitudeBox[] = {{197, 88}, {144, 88}, {144, 112}, {197, 112}};

struct StartPageText {
  const char* text;
  int32_t x, y;
};
constexpr StartPageText kStartPage[] = {
    {"P/N : D15983KZ01", 10, 8},
    {"S/N : D15983001087", 10, 23},
    {"A/C : KVZ27-1016A ", 10, 38},
    {"hPa   in.Hg", 10, 53},
    {"SLIP", 57, 95},
    {"FUNCTIONAL TIME 01712h", -1, 118},
    {"ISI CHECK : OK", -1, 135},
};

// Each set owns its region handles, which FreeStbyClipRegions releases.
StbyClipSet g_clip_sets[kDisplayVariantCount] = {};

// Fetched anew for each call. drawing and efis are checked before the instrument is painted;
// fonts, fde, antiice and air may be null and are tested where they are used.
struct StbyContext {
  GraphicalSubsystem* drawing;
  const FontsSubsystem* fonts;
  EFISSystemData* efis;
  const FDESystemData* fde;
  const AntiiceSystemData* antiice;
  const AirdataSystemData* air;
};

StbyContext Context() {
  const DisplayBlockPointers& b = DisplayBlocks();
  return {LoadDisplayPointer(b.graphics), b.fonts, b.EFISdata_, LoadDisplayPointer(b.fdeData_), b.Antiice_,
          b.airData_};
}

DisplayRedrawRow StbyRow(EFISSystemData& efis) {
  auto* table = reinterpret_cast<unsigned char*>(&efis.DisplayRedrawTable);
  return {table + offsetof(DisplayRedrawTableType, STBY_interval), table + offsetof(DisplayRedrawTableType, STBY_lastDraw)};
}

// A value from another block that is not a finite number keeps the fallback,
// so one bad pass cannot poison a filter for good.
double Finite(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// Converting a double outside the range of int32_t is undefined in C++, so the value is clamped
// first; NaN and infinity give 0. The fraction is cut towards zero: 1013.9 becomes 1013.
int32_t TruncateToInt(double value) {
  if (!std::isfinite(value)) return 0;
  value = std::clamp(value, static_cast<double>(std::numeric_limits<int32_t>::min()),
                     static_cast<double>(std::numeric_limits<int32_t>::max()));
  return static_cast<int32_t>(value);
}

// Without flight data, attitude, airspeed, altitude and slip keep their last values. The pressure
// setting has to be smoothed before the altitude is worked out, because the altitude correction
// depends on it.
void RefreshInputs(const StbyContext& c, StbyDerivedValues& v) {
  const EFISSystemData& efis = *c.efis;
  // The smoothed values step by the time since the last step, counted in
  // pictures of the instrument's own rate (one every kStbyRedrawInterval), so
  // they follow at the same rate however often the instrument is drawn.
  const uint32_t now = DisplayTickCount();
  // Unsigned subtraction stays right when the tick counter wraps. The first call counts as one
  // picture. A second variant drawn in the same tick counts as none, and as any factor to the
  // power 0 is 1, the iced airspeed and the setting then stay where they are.
  const uint32_t ticks = v.baro_setting_stepped ? now - v.baro_setting_tick : kStbyRedrawInterval;
  const double pictures = std::min(static_cast<double>(ticks) / kStbyRedrawInterval, 1000.0);
  v.baro_setting_tick = now;
  v.baro_setting_stepped = true;
  if (c.fde) {
    const FDESystemData& fde = *c.fde;
    // The block holds nose-down and right-wing-down angles positive.
    v.pitch_dgr = static_cast<float>(-Finite(fde.position.pitch_rad, 0) * kRadToDeg);
    v.bank_dgr = static_cast<float>(-Finite(fde.position.bank_rad, 0) * kRadToDeg);

    // An iced standby pitot lags the indicated airspeed: the heavier the
    // icing, the slower the shown speed follows.
    const double ias = std::clamp(Finite(fde.flightInstrumentData.IAS_kt, v.airspeed_kt), 0.0,
                                  static_cast<double>(kAirspeedLimit_kt));
    const double icing = c.antiice ? Finite(c.antiice->outputs.icingLevelPitotTubeSby, 0) : 0;
    if (icing != 0) {
      // The share of the old speed kept per picture is weight / (weight + 1): icing 0.1 gives
      // weight 5 and keeps 5/6, icing 1 gives 50 and keeps 50/51. The floor of 1 keeps at least
      // half and rules out a zero or negative divisor.
      const double weight = std::max(icing * 50.0, 1.0);
      const double kept = std::pow(weight / (weight + 1.0), pictures);
      v.airspeed_kt = static_cast<float>(v.airspeed_kt * kept + ias * (1.0 - kept));
    } else {
      v.airspeed_kt = static_cast<float>(ias);
    }
    // Applied to the stored value, so 30 kt is also the point from which an iced speed starts to
    // climb.
    if (!(v.airspeed_kt > kMinimumAirspeed_kt)) v.airspeed_kt = kMinimumAirspeed_kt;
  }

  // The needle of the setting knob moves smoothly to a new value: a tenth
  // of the way at each picture of the instrument's own rate.
  const float setting = efis.STBY_QNH;
  if (std::isfinite(setting) && v.baro_setting_hpa != setting) {
    // From 1013 to 1003 the first picture gives 1012 and the second 1011.1.
    const double kept = std::pow(0.9, pictures);
    v.baro_setting_hpa = static_cast<float>(v.baro_setting_hpa * kept + setting * (1.0 - kept));
    // The steps shrink as the value comes closer, so the last bit is jumped, after about 51
    // pictures for a change of 10 hPa. Until the value rests, the correction below is recomputed
    // at each refresh.
    if (std::fabs(v.baro_setting_hpa - setting) < 0.05f) v.baro_setting_hpa = setting;
  }

  if (c.fde) {
    const FDESystemData& fde = *c.fde;
    // The power function is costly, so the correction waits for a change.
    if (static_cast<double>(v.baro_setting_hpa) != v.correction_setting_hpa) {
      const double sea_level_hpa = Finite(fde.environmentalData.QNH_hPa, 1013.25);
      // The pressure altitude formula, applied to the setting's distance from the sea-level
      // pressure. Equal pressures give ratio 1 and no correction. A setting 10 hPa lower gives
      // 0.99013 and about 274 ft, which is subtracted, so the altitude reads lower. A negative
      // ratio makes std::pow return NaN, which then becomes 0.
      const double ratio = (v.baro_setting_hpa - sea_level_hpa + 1013.25) / 1013.25;
      const double correction = (1.0 - std::pow(ratio, 0.190261)) * 145442.2;
      v.baro_correction_ft = Finite(correction, 0);
      v.correction_setting_hpa = v.baro_setting_hpa;
    }
    const double altitude_ft = Finite(fde.position.altitude_m, 0) * kMetresToFeet - v.baro_correction_ft;
    v.altitude_ft = static_cast<float>(std::clamp(Finite(altitude_ft, 0), -static_cast<double>(kAltitudeLimit_ft),
                                                  static_cast<double>(kAltitudeLimit_ft)));
    // Keeps 30/31 of the old value at each call; under a steady acceleration the result settles at
    // -0.25 times that acceleration.
    const double slip = (v.slip * 30.0 - Finite(fde.pilot_acceleration_Y, 0) * 0.25) / 31.0;
    v.slip = static_cast<float>(Finite(slip, 0));
  }
  if (c.air) v.max_speed_kt = TruncateToInt(c.air->ADC[0].outputs.VMO);
  v.align_count = static_cast<uint8_t>(efis.STBY_.selfTestCountdown & 0xFF);
}

// Pen and transform belong to the shared drawing object, so what another display left in them is
// replaced before the first stroke.
void SetUpDrawing(GraphicalSubsystem& drawing, DisplayGraphics* graphics) {
  gdiplus::Pen& pen = *drawing.pen;
  pen.SetWidth(2.5f);
  // Smoothed grid-fitted text; near alignment and full contrast are the
  // string format's and the graphics' own defaults here.
  if (graphics) graphics->SetTextRenderingHint(4);
  UseRoundedPen(pen);
  drawing.Translate(graphics, 0, 0);
}

// Builds the regions at the first drawing and again when the viewport's size changes. If the size
// cannot be read, the recorded one is used, so regions already built are kept.
void PrepareClipRegions(uint8_t variant, gdi::HDC dc) {
  StbyClipSet* set = StbyClipSetOf(variant);
  if (!set) return;
  gdi::SIZE viewport{};
  if (!gdi::GetViewportExtEx(dc, &viewport)) viewport = set->viewport;
  if (set->built != kStbyRegionsBuilt) {
    BuildStbyClipRegions(variant, viewport);
  } else if (!(viewport == set->viewport)) {
    // Freed first, because building overwrites the handles and the old regions would leak.
    FreeStbyClipRegions(variant);
    BuildStbyClipRegions(variant, viewport);
  }
}

// The regions are in device units, so the clip stays fixed in the window whatever rotation is set
// for drawing. Without a region, the clip already in force remains.
void Clip(DisplayGraphics* graphics, uint8_t variant, Region region) {
  StbyClipSet* set = StbyClipSetOf(variant);
  if (graphics && set && set->regions[region]) graphics->SetClip(set->regions[region]);
}

template <size_t N>
void FillAndOutline(GraphicalSubsystem& d, DisplayGraphics* g, const gdiplus::Point (&shape)[N]) {
  d.FillPolygon(g, shape, static_cast<int32_t>(N), kBlack);
  d.DrawPolyline(g, shape, static_cast<int32_t>(N), kWhite);
}

template <size_t N>
void Outline(GraphicalSubsystem& d, DisplayGraphics* g, const gdiplus::Point (&shape)[N], uint32_t colour) {
  d.DrawPolyline(g, shape, static_cast<int32_t>(N), colour);
}

struct Painter {
  GraphicalSubsystem& d;
  DisplayGraphics* g;
  const FontsSubsystem* fonts;

  const gdiplus::Font* Font(int cell) const { return fonts ? fonts->Font(cell) : nullptr; }
  void Text(int cell, const char* text, float x, float y, uint32_t colour, uint8_t alignment) const {
    d.DrawTextN(g, Font(cell), text, static_cast<int32_t>(std::strlen(text)), x, y, colour, alignment, 0);
  }
  void Char(int cell, char ch, float x, float y, uint32_t colour, uint8_t alignment) const {
    // A single character has no terminator, hence the explicit length of 1.
    d.DrawTextN(g, Font(cell), &ch, 1, x, y, colour, alignment, 0);
  }
};

// Sky, ground, horizon and ladder share one shifted and turned frame with the horizon at y 100. A
// pitch of 10 degrees shifts it by 30 units, which is also the distance from the horizon to the
// 10-degree line.
void DrawSphereAndLadder(const Painter& p, uint8_t variant, const StbyDerivedValues& v) {
  GraphicalSubsystem& d = p.d;
  const float shift = kUnitsPerPitchDegree * v.pitch_dgr;
  d.pen->SetWidth(2.5f);
  Clip(p.g, variant, kAttitude);
  d.SetRotation(p.g, -v.bank_dgr, 100, 100 - shift, -shift);
  // Sky and ground are far larger than the window, so that turning and shifting them leaves no
  // bare corner; 250 units are about 83 degrees of pitch.
  d.FillRect(p.g, -100, -150, 400, 250, kSky);
  d.FillRect(p.g, -100, 100, 400, 250, kGround);
  d.DrawLine(p.g, -100, 100, 200, 100, kWhite);

  // Only the clip changes here; the transform set above stays, so the ladder moves with the
  // sphere.
  Clip(p.g, variant, kPitchScale);
  for (int g = 10; g <= 60; g += 10)
    for (int sign : {1, -1}) d.DrawLine(p.g, 80, 100 + 3 * g * sign, 120, 100 + 3 * g * sign, kWhite);
  for (int g = 5; g <= 55; g += 10)
    for (int sign : {1, -1}) d.DrawLine(p.g, 90, 100 + 3 * g * sign, 110, 100 + 3 * g * sign, kWhite);
  for (int k = 10; k <= 60; k += 10) {
    char label[12];  // room for any int, so the formatting can never be cut
    std::snprintf(label, sizeof label, "%d", k);
    // Labels start 7 units above their line to stand level with it: the lines for 20 degrees are
    // at y 160 and 40, the labels at 153 and 33.
    const float below = static_cast<float>(3 * k + 93), above = static_cast<float>(93 - 3 * k);
    p.Text(kSmallFontCell, label, 119, below, kWhite, 0);
    p.Text(kSmallFontCell, label, 84, below, kWhite, 1);
    p.Text(kSmallFontCell, label, 119, above, kWhite, 0);
    p.Text(kSmallFontCell, label, 84, above, kWhite, 1);
  }
}

// Pointer and marks meet at radius 66 around (100, 100): the tip is at y 34, and the marks start
// there and run outwards. A bank of +30 in the data block is -30 in bank_dgr and turns the pointer
// by 30, onto the mark drawn with b = 30. Transform and clip are reset at the end, as the parts
// drawn next need the plain window.
void DrawBankScaleAndSlip(const Painter& p, uint8_t variant, const StbyDerivedValues& v) {
  GraphicalSubsystem& d = p.d;
  d.pen->SetWidth(1.5f);
  Clip(p.g, variant, kAttitude);
  d.SetRotation(p.g, 0, 0, 0, 0);
  d.SetRotation(p.g, -v.bank_dgr, 100, 100, 0);
  FillAndOutline(d, p.g, kBankPointer);

  // The scale stays put; only the pointer and the slip indicator turn.
  for (float b : {-20.0f, -10.0f, 10.0f, 20.0f}) {
    d.SetRotation(p.g, b, 100, 100, 0);
    d.DrawLine(p.g, 100, 34, 100, 28, kWhite);
  }
  d.pen->SetWidth(2.5f);
  for (float b : {-60.0f, -30.0f, 30.0f, 60.0f}) {
    d.SetRotation(p.g, b, 100, 100, 0);
    d.DrawLine(p.g, 100, 34, 100, 24, kWhite);
  }
  d.pen->SetWidth(1.5f);

  d.SetRotation(p.g, 0, 0, 0, 0);
  FillAndOutline(d, p.g, kZeroBankIndex);
  for (float b : {-45.0f, 45.0f}) {
    d.SetRotation(p.g, b, 100, 100, 0);
    FillAndOutline(d, p.g, kFortyFiveIndex);
  }

  // Shifted sideways first, then turned with the pointer it hangs under.
  const float s = std::clamp(v.slip * kSlipScale, -kSlipScale, kSlipScale);
  d.SetRotation(p.g, -v.bank_dgr, 100, 100, 0);
  // Prepending makes the shift act before the rotation, so the indicator slides along the
  // pointer's base and not along the window's horizontal. The changed matrix must be given to the
  // graphics again.
  d.matrix->Translate(s, 0, gdiplus::MatrixOrderPrepend);
  if (p.g) p.g->SetTransform(d.matrix.get());
  FillAndOutline(d, p.g, kSlipIndicator);

  d.Translate(p.g, 0, 0);
  d.ResetClip(p.g);
}

// Drawn without rotation, so it stays fixed in the window; it must follow the sphere, which would
// cover it.
void DrawAircraftSymbol(const Painter& p) {
  GraphicalSubsystem& d = p.d;
  d.FillRect(p.g, 97, 100, 6, 6, kBlack);
  Outline(d, p.g, kCentreDot, kWhite);
  FillAndOutline(d, p.g, kLeftWing);
  FillAndOutline(d, p.g, kRightWing);
}

// A speed h lies 1.6 units per knot from the centre at y 100: at 120 kt the 100 mark is at y 132.
// Each pass draws the marks of h, h + 5, h + 10 and h + 15.
void DrawAirspeedTape(const Painter& p, gdi::HDC dc, const StbyDerivedValues& v) {
  GraphicalSubsystem& d = p.d;
  const float speed = v.airspeed_kt;
  for (int h = 20; h <= 320; h += 20) {
    const float y = (speed - static_cast<float>(h)) * kUnitsPerKnot + 100;
    // 80 kt are 128 units, more than the distance from the centre to the window's edge, so no
    // visible mark is skipped.
    if (speed - 80 <= static_cast<float>(h) && static_cast<float>(h) <= speed + 80) {
      // The pass for 20 is there for its upper half: 30 and 35 kt are the marks at y - 16 and y -
      // 24. Its own mark and label lie below the scale's start at 30.
      if (h >= 30) {
        d.DrawLineF(p.g, 23, y, 30, y, kWhite);
        d.DrawLineF(p.g, 28, y - 8, 30, y - 8, kWhite);
      }
      d.DrawLineF(p.g, 23, y - 16, 30, y - 16, kWhite);
      d.DrawLineF(p.g, 28, y - 24, 30, y - 24, kWhite);
    }
    if (h == 20) continue;
    char label[8];
    std::snprintf(label, sizeof label, h < 100 ? "%2d" : "%3d", h);
    p.Text(kSmallFontCell, label, 28, y - 8, kWhite, 1);
  }

  const float max_speed = static_cast<float>(v.max_speed_kt);
  d.pen->SetWidth(2.0f);
  // The red line runs from the limit upwards: at 300 kt with a limit of 340 it goes from y 36 to
  // -824, far past the top.
  d.DrawLineF(p.g, 30, (speed - max_speed) * kUnitsPerKnot + 100, 30, 200 - (speed + max_speed) * kUnitsPerKnot, kRed);
  d.pen->SetWidth(1.5f);

  // The tape ends under the box's top and bottom masks.
  d.ClearRect(dc, 0, 0, 34, 23);
  d.ClearRect(dc, 0, 163, 34, 37);

  // A limit of 100 kt or less is ignored, so one that is still 0 does not turn the readout red.
  const bool overspeed = speed > max_speed && v.max_speed_kt > 100;
  d.FillRect(p.g, 31, 86, 12, 28, overspeed ? kRed : kBlack);
  Outline(d, p.g, kAirspeedBox, kWhite);
  d.FillPolygon(p.g, kAirspeedPointer, static_cast<int32_t>(std::size(kAirspeedPointer)), kWhite);
  d.Translate(p.g, 0, 0);
}

// An amber N for a line below zero. The box is centred 31.5 units above the line, about half of
// the 64 units to the next numbered one.
void DrawBelowZeroMark(const Painter& p, float line_y) {
  p.d.FillRect(p.g, 179, static_cast<int32_t>(line_y - 38), 10, 13, kAmber);
  p.Text(kSmallFontCell, "N", 193, line_y - 39, kBlack, 1);
}

// Splits the altitude into a 500-ft base and a remainder r. At 1230 ft base_ft is 1000 and r is
// 230, so the 1000 line is 29.4 units below the centre, at y 129.4, and the 1500 line is at 65.4.
// Below zero the magnitude is split and the offset changes sign: at -230 ft the zero line is above
// the centre, at y 70.6.
void DrawAltitudeTape(const Painter& p, uint8_t variant, const StbyDerivedValues& v) {
  GraphicalSubsystem& d = p.d;
  const float altitude = v.altitude_ft;
  const bool positive = altitude >= 0;
  const float a = std::fabs(altitude) + kTapeBias_ft;
  const float b = std::floor(a / 500) * 500;
  const float r = a - b;
  // Whole feet: a is held to 5 digits around the bias, so b fits.
  const int32_t base_ft = static_cast<int32_t>(b) - static_cast<int32_t>(kTapeBias_ft);
  Clip(p.g, variant, kAltitudeTape);
  // 1000 ft each way is enough: with r near 500 the topmost line is at y 36, and a tick 100 ft
  // further would be at 23, just outside the region's top at 24.
  for (int k = -1000; k <= 1000; k += 100) {
    const float offset = (static_cast<float>(k) - r) * kUnitsPerFoot;
    const float y = positive ? 100 - offset : 100 + offset;
    if (k % 500 != 0) {
      d.DrawLineF(p.g, 169, y, 175, y, kWhite);
      continue;
    }
    d.pen->SetWidth(2.5f);
    d.DrawLineF(p.g, 169, y, 172, y, kWhite);
    d.pen->SetWidth(1.5f);
    const int32_t line_ft = k + base_ft;
    char label[16];
    std::snprintf(label, sizeof label, "%5d", std::abs(line_ft / 100));
    p.Text(kSmallFontCell, label, 202, y - 8, kWhite, 1);
    if (positive) {
      // At 200 ft base_ft is 0, so the pass k = -500 draws the line for -500 ft, labelled 5 and
      // marked.
      if (line_ft < 0) DrawBelowZeroMark(p, y);
    } else if (k < base_ft) {
      // A negative altitude runs on a tape turned upside down; the pass of
      // k marks the mirrored line -k.
      DrawBelowZeroMark(p, 100 - (static_cast<float>(k) + r) * kUnitsPerFoot);
    }
  }
  d.ResetClip(p.g);
}

// The five characters "%05d" of |value|; the value is within the readout's
// range, so it never needs more.
struct Digits {
  char text[16];
};
// Zero padding gives each digit a fixed place: text[0] is the ten-thousands, text[2] the hundreds.
// The sign is dropped, as the readout shows it by the amber N.
Digits DigitsOf(int32_t value) {
  Digits digits{};
  std::snprintf(digits.text, sizeof digits.text, "%05d", std::abs(value));
  return digits;
}

// Each drum is drawn at the current step and its two neighbours, and the clip region cuts out the
// visible part. Neighbours are 20 units apart on every drum: 20 * 1, 100 * 0.2, 1000 * 0.02 and
// 10000 * 0.002. The bias is a multiple of all four steps, so it does not disturb the rounding.
void DrawAltitudeReadout(const Painter& p, uint8_t variant, const StbyDerivedValues& v) {
  GraphicalSubsystem& d = p.d;
  const float altitude = v.altitude_ft;
  const bool positive = altitude >= 0;
  const float a = std::fabs(altitude) + kTapeBias_ft;
  const int32_t bias = static_cast<int32_t>(kTapeBias_ft);
  // Above zero the next larger value comes down from the top; below zero the drum is mirrored and
  // larger magnitudes come up from the bottom.
  auto drum_y = [positive](float j, float q, float f) { return positive ? 100 - (j - q) * f : 100 + (j - q) * f; };

  d.FillRect(p.g, 145, 89, 56, 22, kBlack);
  Clip(p.g, variant, kAltitudeReadout);

  // Tens and units step by 20 ft and scroll with every foot.
  for (int j : {-20, 0, 20}) {
    // At 1234 ft the pass j = 0 gives 1220 and q = 14, so 20 stands at y 114, and the pass j = 20
    // puts 40 at y 94.
    const float value = std::floor((a + static_cast<float>(j)) / 20) * 20;
    const float q = a + static_cast<float>(j) - value;
    const Digits digits = DigitsOf(static_cast<int32_t>(value) - bias);
    const float y = drum_y(static_cast<float>(j), q, 1.0f);
    p.d.DrawTextN(p.g, p.Font(kSmallFontCell), digits.text + 3, 2, 202, y - 7.5f, kWhite, 1, 0);
  }
  // The larger drums roll only during the last feet before they change.
  for (int j : {-100, 0, 100}) {
    const float value = std::floor((a + static_cast<float>(j)) / 100) * 100;
    float q = a + static_cast<float>(j) - value;
    // Stretches the last 10 ft to a whole step: at 1296 ft q is 6 * 10 = 60, so the 2 has moved
    // down to y 112 and the 3 has come to y 92. Up to 90 the drum rests.
    q = q > 90 ? (q - 90) * 10 : 0;
    const Digits digits = DigitsOf(static_cast<int32_t>(value) - bias);
    p.Char(kLargeFontCell, digits.text[2], 183, drum_y(static_cast<float>(j), q, 0.2f) - 9, kWhite, 1);
  }
  {
    const float c = std::floor(a / 1000) * 1000;
    float q = a - c;
    // Also the last 10 ft, stretched by 100, so that this drum rolls together with the hundreds.
    q = q > 990 ? (q - 990) * 100 : 0;
    for (int j : {-1000, 0, 1000}) {
      const int32_t value = j + static_cast<int32_t>(c) - bias;
      // Suppresses the leading zero: the place stays empty below 1000 ft until the 1 rolls in.
      if (value < 1000) continue;
      const Digits digits = DigitsOf(value);
      p.Char(kLargeFontCell, digits.text[1], 172, drum_y(static_cast<float>(j), q, 0.02f) - 9, kWhite, 1);
    }
  }
  // The N takes the place of the ten-thousands, so that drum is drawn only from zero upwards.
  if (positive) {
    const float dd = std::floor(a / 10000) * 10000;
    float q = a - dd;
    q = q > 9990 ? (q - 9990) * 1000 : 0;
    for (int j : {-10000, 0, 10000}) {
      const Digits digits = DigitsOf(j + static_cast<int32_t>(dd) - bias);
      const float y = drum_y(static_cast<float>(j), q, 0.002f);
      // The mark stands in for the zero and rolls like a digit: at 9995 ft it is at y 110 and the
      // 1 at y 90.
      if (digits.text[0] == '0') {
        d.DrawText(p.g, p.Font(kMarkFontCell), &kBelowTenThousandMark, 1, 159, y - 12, kWhite, 1, 0);
      } else {
        p.Char(kLargeFontCell, digits.text[0], 161, y - 9, kWhite, 1);
      }
    }
  } else {
    d.FillRect(p.g, 145, 92, 12, 16, kAmber);
    p.Text(kLargeFontCell, "N", 160, 91, kBlack, 1);
  }
  // The frame lies one unit outside the clip region, so the clip has to go before it is drawn.
  d.ResetClip(p.g);
  Outline(d, p.g, kAltitudeBox, kWhite);
}

// Receives the setting itself, not the smoothed value, so the digits change at once while the
// altitude follows over the next pictures.
void DrawBaroSetting(const Painter& p, float setting_hpa) {
  char text[32];
  p.Text(kSmallFontCell, "hPa", 136, 3, kWhite, 0);
  std::snprintf(text, sizeof text, "%d", TruncateToInt(setting_hpa));
  p.Text(kSmallFontCell, text, 138, 3, kCyan, 1);
  p.Text(kSmallFontCell, "In", 139, 171, kWhite, 0);
  // 1013.25 hPa gives 29.92. The limits bound the length of the text, and a setting that is not
  // finite shows 0.00.
  const double inches = std::isfinite(setting_hpa) ? std::clamp(setting_hpa / kHpaPerInHg, -999.0, 999.0) : 0.0;
  std::snprintf(text, sizeof text, "%2.2f", inches);
  p.Text(kSmallFontCell, text, 139, 171, kCyan, 1);
}

// Shows one less than the count: 79 reads 078 and 1 reads 000.
void DrawAlignmentBox(const Painter& p, uint8_t count) {
  GraphicalSubsystem& d = p.d;
  d.pen->SetWidth(1.5f);
  d.DrawRect(p.g, 56, 62, 88, 22, kWhite);
  p.Text(kLargeFontCell, "ALIGNING", 100, 64, kWhite, 2);
  d.DrawRect(p.g, 80, 126, 40, 22, kWhite);
  char text[8];
  std::snprintf(text, sizeof text, "%03d", count > 0 ? count - 1 : 0);
  p.Text(kLargeFontCell, text, 78, 128, kWhite, 0);
  p.Text(kLargeFontCell, "s", 108, 128, kWhite, 0);
}

}  // namespace

StbyDerivedValues& StbyDerived() {
  static StbyDerivedValues values;
  return values;
}

StbyClipSet* StbyClipSetOf(uint8_t variant) {
  return variant < kDisplayVariantCount ? &g_clip_sets[variant] : nullptr;
}

// Scales the logical limits to the viewport: at 400 x 392 the attitude region starts at (64, 48).
// Any regions the set still holds must be freed beforehand.
void BuildStbyClipRegions(uint8_t variant, gdi::SIZE viewport) {
  StbyClipSet* set = StbyClipSetOf(variant);
  if (!set) return;
  const int32_t w = viewport.cx, h = viewport.cy;
  auto x = [w](int32_t logical) { return logical * w / kWindowWidth; };
  auto y = [h](int32_t logical) { return logical * h / kWindowHeight; };
  set->regions[kAttitude] = gdi::CreateRectRgn(x(32), y(24), x(168), y(165));
  set->regions[kPitchScale] = gdi::CreateRectRgn(x(26), y(95), x(174), y(157));
  if (const gdi::HRGN ellipse = gdi::CreateEllipticRgn(x(43), y(43), x(157), y(157))) {
    // The pitch scale region joins the ellipse to a wider band across the middle. Combining copies
    // the shape, so the ellipse can be deleted straight away.
    if (set->regions[kPitchScale]) gdi::CombineRgn(set->regions[kPitchScale], set->regions[kPitchScale], ellipse, gdi::RGN_OR);
    gdi::DeleteObject(ellipse);
  }
  set->regions[kAltitudeReadout] = gdi::CreateRectRgn(x(145), y(89), x(201), y(111));
  set->regions[kAltitudeTape] = gdi::CreateRectRgn(x(169), y(24), x(200), y(165));
  // Recorded at the first build too, so that an unchanged viewport is not
  // taken for a new one at the next redraw.
  set->viewport = viewport;
  set->built = kStbyRegionsBuilt;
}

// Does nothing for a set that is not built, so a second call is harmless. Clearing built makes the
// next drawing create the regions again.
void FreeStbyClipRegions(uint8_t variant) {
  StbyClipSet* set = StbyClipSetOf(variant);
  if (!set || set->built != kStbyRegionsBuilt) return;
  for (gdi::HRGN& region : set->regions) {
    if (region) gdi::DeleteObject(region);
    region = {};
  }
  set->built = 0;
}

bool IsStbyRedrawDue(uint8_t variant) {
  const StbyContext c = Context();
  if (!c.drawing || !c.efis || variant >= kDisplayVariantCount) return false;
  const DisplayRedrawRow row = StbyRow(*c.efis);
  return IsRedrawDue(*c.drawing, DisplayRedrawRow::Cell(row.interval, variant),
                     DisplayRedrawRow::Cell(row.lastDraw, variant), DisplayTickCount());
}

// True means that the redraw was due. Without power the picture is still opened and the tick
// recorded; only the painting and the new interval are left out.
bool RenderStandbyInstrument(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t variant) {
  if (!IsStbyRedrawDue(variant)) return false;
  const StbyContext c = Context();
  // Taken before painting, so the time spent drawing does not lengthen the interval.
  const uint32_t now = DisplayTickCount();
  BeginScreenPicture(*c.drawing, dc, surface, variant, kWindowWidth, kWindowHeight);

  const DisplayRedrawRow row = StbyRow(*c.efis);
  if (c.efis->STBY_.powered != 0) {
    c.drawing->brightness = c.efis->STBY_.brightness;
    c.drawing->alphaMask = kOpaque;
    DisplayRedrawRow::SetCell(row.interval, variant, DrawStbyInstrument(dc, graphics, variant));
  }
  DisplayRedrawRow::SetCell(row.lastDraw, variant, now);
  StoreDisplayDrawBusy(0);
  return true;
}

uint32_t DrawStbyInstrument(gdi::HDC dc, DisplayGraphics* graphics, uint8_t variant) {
  const StbyContext c = Context();
  if (!c.drawing || !c.efis || variant >= kDisplayVariantCount) return kStbyRedrawInterval;
  StbyDerivedValues& v = StbyDerived();
  // Also runs for the start page and during alignment, so the smoothed values keep following their
  // inputs while they are not shown.
  RefreshInputs(c, v);

  GraphicalSubsystem& drawing = *c.drawing;
  SetUpDrawing(drawing, graphics);
  PrepareClipRegions(variant, dc);

  const Painter painter{drawing, graphics, c.fonts};
  const uint8_t count = v.align_count;
  if (count > kLastAlignCount) {
    DrawStbyStartPage(graphics);
    return kStbyRedrawInterval;
  }
  // Attitude is left out until the countdown ends; the tapes and the pressure setting are already
  // shown during alignment.
  if (count == 0) {
    DrawSphereAndLadder(painter, variant, v);
    DrawBankScaleAndSlip(painter, variant, v);
  }
  DrawAircraftSymbol(painter);
  DrawAirspeedTape(painter, dc, v);
  DrawAltitudeTape(painter, variant, v);
  DrawAltitudeReadout(painter, variant, v);
  DrawBaroSetting(painter, c.efis->STBY_QNH);
  if (count != 0) DrawAlignmentBox(painter, count);
  return kStbyRedrawInterval;
}

// Sets neither pen nor transform, but relies on the caller having prepared the drawing object.
void DrawStbyStartPage(DisplayGraphics* graphics) {
  const StbyContext c = Context();
  if (!c.drawing) return;
  const Painter painter{*c.drawing, graphics, c.fonts};
  for (const StartPageText& line : kStartPage)
    painter.Text(kSmallFontCell, line.text, static_cast<float>(line.x), static_cast<float>(line.y), kWhite, 0);
}
