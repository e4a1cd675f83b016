/*
 * Draws the PFD's altitude column afresh for each picture from the snapshot, the air data block
 * and the EFIS block. DrawAltitudeTape limits the altitude and chooses between the failure
 * lettering and DrawTape, which paints from back to front: strip, ground band, graduations, bugs,
 * readout box, then the wheels of DrawDrum inside that box. Tape and wheels both work on the
 * altitude's magnitude plus a fixed offset and mirror their positions below sea level. Nothing is
 * kept between pictures, but the clip region, origin and pen width belong to the shared drawing
 * object, so the order in which they are set and put back matters.
 */
#include "display/PfdAltitudeTape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "blocks/AirdataSystemData.h"
#include "blocks/EFISSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/GraphicalSubsystem.h"
#include "display/PfdFormat.h"
#include "display/PfdLook.h"
#include "platform/graphics/GdiPlusObjects.h"

namespace {

using gdiplus::Point;

// Scales feet to screen units on the tape: 500 ft take 237 units, so the strip shows about 550 ft
// on either side of the current altitude.
constexpr double kUnitsPerFoot = 0.4744444;
constexpr float kCurrentAltitudeY = 460;
constexpr float kGroundBandRadioCeiling_ft = 552;  // the ground is below the tape's foot above it
// Measured from kCurrentAltitudeY down to the strip's lower edge at 722. The radio ceiling above
// matches it (552 ft x 0.4744444 = 261.9), so the two have to change together with the scale.
constexpr double kGroundBandDepth = 262;
constexpr double kBugReach_ft = 556;     // the selected-altitude bug stops at the tape's ends
// Larger than the tape's half height, 800 ft being 380 units, so this bug slides out under the
// clip before it stops being drawn.
constexpr double kMdaBugReach_ft = 800;
constexpr double kAlertNear_ft = 250;    // the altitude alert: within 1000 ft but not within 250 ft
constexpr double kAlertFar_ft = 1000;
constexpr double kFeetPerMetre = 3.2808399;
constexpr double kHpaPerInHg = 33.863;
// Altitudes are shown to five digits; the offset keeps the wheels' sums
// positive below sea level.
constexpr double kDrumOffset_ft = 100000;
constexpr double kShownLimit_ft = 99999;
constexpr float kDrumBaseY = 430;
constexpr char16_t kBlankTenThousands = 167;  // the font's hatched blank for a leading zero

// The path runs along the top edge and back again before going down, so one polyline gives the
// top, the left side and the bottom and leaves the right side open.
constexpr Point kTapeOutline[] = {{747, 197}, {874, 197}, {766, 197}, {766, 724}, {874, 724}, {747, 724}};
// Bug shapes are relative to the altitude they mark: y = 0 is placed on that altitude by a
// Translate before the fill.
constexpr Point kSelectedBug[] = {{7, -26}, {-9, -26}, {-9, -4}, {0, 0},  {-9, 4},  {-9, 26},
                                  {7, 26},  {7, 24},   {4, 24},  {4, -24}, {7, -24}, {7, -26}};
constexpr Point kMdaBug[] = {{-22, 14}, {1, 3}, {109, 3}, {109, -3}, {1, -3}, {-22, -14}, {-22, 14}};
constexpr Point kReadoutBox[] = {{769, 460}, {786, 434}, {874, 434}, {874, 401}, {927, 401},
                                 {927, 520}, {874, 520}, {874, 491}, {786, 491}, {769, 460}};
constexpr Point kReadoutOutline[] = {{767, 460}, {785, 431}, {873, 431}, {873, 399}, {929, 399},
                                     {929, 521}, {873, 521}, {873, 489}, {785, 489}, {767, 460}};
constexpr Point kAlertBox[] = {{759, 143}, {884, 143}, {884, 187}, {759, 187}, {759, 143}};
constexpr Point kMetricBox[] = {{878, 791}, {878, 785}, {744, 785}, {744, 830}, {878, 830}, {878, 827}};

template <size_t N>
constexpr int32_t CountOf(const Point (&)[N]) {
  return static_cast<int32_t>(N);
}

void Text(GraphicalSubsystem& d, gdiplus::Graphics* g, int pair, const std::string& text, float x, float y,
          uint32_t colour, uint8_t alignment) {
  d.DrawTextN(g, PfdFont(pair), text.c_str(), static_cast<int32_t>(text.size()), x, y, colour, alignment, 0);
}

std::string Formatted(const char* format, int64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, format, static_cast<long long>(value));
  return text;
}

// "%05d" of |n|, the digits the drum's wheels pick from.
std::string FiveDigits(double n) {
  // The limit keeps the conversion to an integer in range. Because the sign is dropped, a wheel
  // position just below zero reads as its mirror image: -20 gives "00020".
  return Formatted("%05lld", static_cast<int64_t>(std::min(std::fabs(n), 1.0e9)));
}

bool IsAlerting(double difference_ft) {
  const double a = std::fabs(difference_ft);
  // Both limits are exclusive: a difference of exactly 250 ft or 1000 ft raises no alert.
  return a > kAlertNear_ft && a < kAlertFar_ft;
}

// Each wheel finds the multiple of its step at or below the altitude and places neighbouring
// digits 40 units apart around kDrumBaseY. The tens wheel moves continuously; the others stand
// still until the last 20 ft before their digit changes, then roll one full place.
void DrawDrum(GraphicalSubsystem& d, gdiplus::Graphics* g, double altitude) {
  const double a = std::fabs(altitude) + kDrumOffset_ft;
  const bool is_negative = altitude < 0;
  // The wheels turn the other way below sea level.
  auto y_of = [&](double offset) { return static_cast<float>(is_negative ? kDrumBaseY + offset : kDrumBaseY - offset); };
  auto put = [&](int pair, const std::u16string& text, float x, float y) {
    d.DrawText(g, PfdFont(pair), text.c_str(), static_cast<int32_t>(text.size()), x, y, kPfdWhite, kAlignRight, 0);
  };
  auto chars = [](const std::string& digits, size_t first, size_t count) {
    std::u16string out;
    for (size_t i = first; i < first + count && i < digits.size(); ++i) out += static_cast<char16_t>(digits[i]);
    return out;
  };

  // At 1234 ft the remainder is 14, so "20" stands at 430 + 28 = 458 and "40" at 430 - 12 = 418.
  for (int k = -40; k <= 40; k += 20) {
    const double b = std::floor((k + a) / 20) * 20;
    const double r = k + a - b;
    put(kPfdFont30, chars(FiveDigits(b - kDrumOffset_ft), 3, 2), 936, y_of((k - r) * 2));
  }
  for (int k = -100; k <= 100; k += 100) {
    const double b = std::floor((k + a) / 100) * 100;
    const double r = k + a - b;
    // Stretches the last 20 ft over the whole step of 100: at 1290 ft the remainder 90 gives a
    // roll of 50, with "2" and "3" each 20 units from the base line. The factors 50 and 500 below
    // do the same for steps of 1000 and 10000.
    const double roll = r > 80 ? (r - 80) * 5 : 0;
    put(kPfdFont30, chars(FiveDigits(b - kDrumOffset_ft), 2, 1), 886, y_of((k - roll) * 0.4));
  }
  {
    const double base = std::floor(a / 1000) * 1000;
    const double r = a - base;
    const double roll = r > 980 ? (r - 980) * 50 : 0;
    for (int k = -1000; k <= 1000; k += 1000) {
      // Leaves the thousands place empty below 1000 ft instead of showing a leading zero.
      if (k + base - kDrumOffset_ft < 1000) continue;
      put(kPfdFont32, chars(FiveDigits(k + base - kDrumOffset_ft), 1, 1), 859, y_of((k - roll) * 0.04) - 2);
    }
  }
  // Below sea level this wheel is left out, and its place is used for the NEG letters that
  // DrawTape writes.
  if (!is_negative) {
    const double base = std::floor(a / 10000) * 10000;
    const double r = a - base;
    const double roll = r > 9980 ? (r - 9980) * 500 : 0;
    for (int k = -10000; k <= 10000; k += 10000) {
      std::u16string digit = chars(FiveDigits(k + base - kDrumOffset_ft), 0, 1);
      if (digit == u"0") digit = std::u16string(1, kBlankTenThousands);
      put(kPfdFont32, digit, 830, y_of((k - roll) * 0.004) - 2);
    }
  }
}

void DrawTape(GraphicalSubsystem& d, gdiplus::Graphics* g, const PfdSnapshot& s, double altitude, int slot,
              bool is_mismatch, bool is_hpa) {
  d.FillRect(g, 768, 199, 107, 523, kPfdGrey);
  // The ground band comes from the radio height, so a failed radio altimeter draws none.
  if (s.RadioAltitudeValid && s.RadioAltitude_ft < kGroundBandRadioCeiling_ft) {
    // The band's top moves down as the radio height grows while its foot stays put: at 100 ft, h
    // is 47, so it starts at 507. A negative height is held at the current-altitude line.
    const double h = std::clamp(s.RadioAltitude_ft * kUnitsPerFoot, 0.0, kGroundBandDepth);
    d.FillRect(g, 767, static_cast<int32_t>(kCurrentAltitudeY + h), 107, static_cast<int32_t>(kGroundBandDepth - h),
               kPfdGround);
  }
  d.DrawPolyline(g, kTapeOutline, CountOf(kTapeOutline), kPfdWhite);
  ClipPfd(g, slot, ClipAltitudeTape);

  const bool is_negative = altitude < 0;
  const double a = std::fabs(altitude) + kDrumOffset_ft;
  // At 1234 ft the base stands for 1000 and r is 234, so the graduation v = 0 lies 111 units below
  // the centre with the label "10", and v = 500 lies 126 units above it with "15". Labels count
  // hundreds of feet.
  const double base = std::floor(a / 500) * 500;
  const double r = a - base;
  const double sign = altitude > 0 ? 1 : is_negative ? -1 : 0;
  for (int v = -1000; v <= 1000; v += 100) {
    const float y = static_cast<float>(is_negative ? kCurrentAltitudeY + (v - r) * kUnitsPerFoot
                                                   : kCurrentAltitudeY - (v - r) * kUnitsPerFoot);
    if (v % 500 != 0) {
      d.DrawLineF(g, 768, y, 778, y, kPfdWhite);
      continue;
    }
    d.DrawLineF(g, 768, y, 788, y, kPfdWhite);
    const int64_t label = static_cast<int64_t>(std::trunc(std::fabs(v + base - kDrumOffset_ft) / 100));
    Text(d, g, kPfdFont28, Formatted("%5lld", label), 876, y - 25, kPfdWhite, kAlignRight);
    // True for labelled graduations at zero feet or lower; NEG is then spelled downwards beneath
    // them.
    if (sign * (base - kDrumOffset_ft) + v < 500) {
      // Below sea level v counts away from zero for the ticks, but here it has to count upwards in
      // real altitude, hence the plus sign before r.
      const float y0 = is_negative ? static_cast<float>(kCurrentAltitudeY - (v + r) * kUnitsPerFoot) : y;
      const char* kLetters[] = {"N", "E", "G"};
      for (int i = 0; i < 3; ++i) Text(d, g, kPfdFont28, kLetters[i], 794, y0 + 62 + 34.0f * i, kPfdWhite, kAlignLeft);
    }
  }

  if (s.SelectedAltitude_ft != 0) {
    // Zero means no altitude is selected. The clamp affects the position alone; the colour uses
    // the full difference, so a bug held at the edge for 900 ft is still yellow.
    const double dsel = std::clamp(s.SelectedAltitude_ft - altitude, -kBugReach_ft, kBugReach_ft);
    d.Translate(g, 762, static_cast<float>(kCurrentAltitudeY - dsel * kUnitsPerFoot));
    d.FillPolygon(g, kSelectedBug, CountOf(kSelectedBug),
                  IsAlerting(s.SelectedAltitude_ft - altitude) ? kPfdYellow : kPfdCyan);
    d.Translate(g, 0, 0);
  }
  if (s.MDA_ft != 0) {
    const double dm = s.MDA_ft - altitude;
    if (dm > -kMdaBugReach_ft && dm < kMdaBugReach_ft) {
      d.Translate(g, 766, static_cast<float>(kCurrentAltitudeY - dm * kUnitsPerFoot));
      d.FillPolygon(g, kMdaBug, CountOf(kMdaBug), s.MdaAlert ? kPfdYellow : kPfdCyan);
      d.Translate(g, 0, 0);
    }
  }

  // The readout box reaches outside the tape's clip region and has to cover the graduations
  // already drawn beneath it.
  d.ResetClip(g);
  d.FillPolygon(g, kReadoutBox, CountOf(kReadoutBox), kPfdBlack);
  d.pen->SetWidth(std::max(2.0f, PfdWidePenWidth));
  d.DrawLine(g, 744, 460, 766, 460, kPfdWhite);
  d.pen->SetWidth(std::max(2.0f, PfdPenWidth));
  d.DrawPolyline(g, kReadoutOutline, CountOf(kReadoutOutline), is_mismatch ? kPfdRed : kPfdWhite);

  ClipPfd(g, slot, ClipAltitudeDrum);
  d.Translate(g, 0, 0);
  DrawDrum(d, g, altitude);
  // Stops at -980 ft, where the thousands wheel begins to roll its first digit in.
  if (altitude > -980 && altitude < 0) {
    Text(d, g, kPfdFont28, "N", 777, 433, kPfdWhite, kAlignLeft);
    Text(d, g, kPfdFont28, "E", 797, 433, kPfdWhite, kAlignLeft);
    Text(d, g, kPfdFont28, "G", 817, 433, kPfdWhite, kAlignLeft);
  }

  ClipPfd(g, slot, ClipAltitudeTape);
  if (is_mismatch) Text(d, g, kPfdFont30, "ALT", 790, 380, kPfdRed, kAlignLeft);
  d.Translate(g, 0, 0);
  d.ResetClip(g);

  if (is_hpa) {
    Text(d, g, kPfdFont24, "HPA", 879, 735, kPfdWhite, kAlignRight);
    // Adding 0.5 before the floor rounds to the nearest whole value, 1013.25 to 1013; the clamp
    // keeps the conversion to an integer in range.
    Text(d, g, kPfdFont26, Formatted("%lld", static_cast<int64_t>(std::floor(std::clamp(s.BaroCorrection + 0.5, -1.0e6, 1.0e6)))),
         810, 732, kPfdCyan, kAlignRight);
  } else {
    char inches[32];
    std::snprintf(inches, sizeof inches, "%4.2f", s.BaroCorrection / kHpaPerInHg);
    Text(d, g, kPfdFont24, "IN", 865, 735, kPfdWhite, kAlignRight);
    Text(d, g, kPfdFont24, inches, 810, 733, kPfdCyan, kAlignRight);
  }
}

}  // namespace

void DrawAltitudeTape(gdi::HDC, gdiplus::Graphics* graphics, int slot) {
  GraphicalSubsystem* drawing = LoadDisplayPointer(DisplayBlocks().graphics);
  if (!drawing) return;
  GraphicalSubsystem& d = *drawing;
  const PfdSnapshot& s = PfdSnapshotData();
  const AirdataSystemData* air = DisplayBlocks().airData_;
  const EFISSystemData* efis = DisplayBlocks().EFISdata_;
  // A disagreement reported by either ADC turns the readout red; without the air data block none
  // is shown.
  const bool is_mismatch = air && (air->ADC[0].outputs.ALTdisagree || air->ADC[1].outputs.ALTdisagree);
  const double altitude = std::clamp<double>(s.Altitude_ft, -kShownLimit_ft, kShownLimit_ft);

  if (s.AdcFail) {
    d.DrawPolyline(graphics, kTapeOutline, CountOf(kTapeOutline), kPfdWhite);
    const char* kLetters[] = {"A", "L", "T", "F", "A", "I", "L"};
    // The steps are 51 units, with one place left out after the third letter to separate the two
    // words.
    const float kYs[] = {251, 302, 353, 455, 506, 557, 608};
    for (int i = 0; i < 7; ++i) Text(d, graphics, kPfdFont40, kLetters[i], 822, kYs[i], kPfdRed, kAlignCentre);
  } else {
    DrawTape(d, graphics, s, altitude, slot, is_mismatch, efis && efis->QNH_HPA_UNITS);
  }

  // The labels below use absolute positions outside the tape, so they need the origin and clip put
  // back whichever branch ran.
  d.Translate(graphics, 0, 0);
  d.ResetClip(graphics);
  if (!s.AdcFail && IsAlerting(s.SelectedAltitude_ft - altitude))
    d.DrawPolyline(graphics, kAlertBox, CountOf(kAlertBox), kPfdYellow);
  const double selected = std::clamp<double>(s.SelectedAltitude_ft, -kShownLimit_ft, kShownLimit_ft);
  Text(d, graphics, kPfdFont28, s.AdcFail ? "-----" : Formatted("%lld", static_cast<int64_t>(std::trunc(selected))),
       889, 137, kPfdCyan, kAlignRight);
  if (efis && efis->PFD_Units_SW) {
    Text(d, graphics, kPfdFont24, "M", 898, 786, kPfdWhite, kAlignRight);
    Text(d, graphics, kPfdFont26, "M", 750, 170, kPfdWhite, kAlignRight);
    d.DrawPolyline(graphics, kMetricBox, CountOf(kMetricBox), kPfdWhite);
    if (!s.AdcFail) {
      // Metres are cut off, not rounded: 1000 ft reads 304.
      Text(d, graphics, kPfdFont24, Formatted("%lld", static_cast<int64_t>(std::trunc(altitude / kFeetPerMetre))), 866,
           786, kPfdWhite, kAlignRight);
      Text(d, graphics, kPfdFont24, Formatted("%lld", static_cast<int64_t>(std::trunc(selected / kFeetPerMetre))), 720,
           172, kPfdCyan, kAlignRight);
    }
  }
}
