/*
 * Draws the airspeed scale of a primary flight display. DrawSpeedTape picks the failure letters or
 * DrawTape by AdcFail, then adds the two reference boxes below in either case. The airspeed sits
 * at y 460 and SpeedY places other speeds around it, faster ones higher up. DrawTape works from
 * back to front: scale, trend, bugs, red bands, then the black readout box with its rolling
 * digits, and the V-speed boxes. Clip and pen width are state of the shared drawing object, so the
 * order of these stages matters.
 */
#include "display/PfdSpeedTape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "blocks/AirdataSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/StallSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/GraphicalSubsystem.h"
#include "display/PfdFormat.h"
#include "display/PfdLook.h"
#include "platform/graphics/GdiPlusObjects.h"
#include "platform/graphics/Text.h"

namespace {

using gdiplus::Point;

// Ten knots span 62.3 units, so the 523 units of the tape show about 84 knots, 42 to either side
// of the current speed.
constexpr double kUnitsPerKnot = 6.2333333;
constexpr float kCurrentSpeedY = 460;
constexpr double kSlowestShown_kts = 30;  // the tape never runs below it
constexpr int32_t kBugTop = 199;          // bugs are held to the tape's inside
constexpr int32_t kBugBottom = 721;
constexpr int32_t kBugThreshold_kts = 79;  // a speed of 79 or less is not set
constexpr double kTrendShownFrom_kts = 3;
// 40 knots is 249 units, which puts the tip of a rising arrow at y 211, just inside the tape's top
// at 198.
constexpr double kTrendLimit_kts = 40;
constexpr double kBandReach_kts = 50;      // a band this far away is off the tape
constexpr float kLowBandRadioFloor_ft = 50;  // no stall band on the ground
constexpr double kReadoutMargin_kts = 2;
constexpr double kDrumPitch = 42.9582;
constexpr float kDrumBaseY = 429;

constexpr Point kTapeOutline[] = {{8, 198}, {153, 198}, {137, 198}, {137, 721}, {153, 721}, {8, 721}};
constexpr Point kTargetBug[] = {{138, -24}, {150, -24}, {150, -5}, {144, 0}, {150, 5}, {150, 24}, {138, 24}};
constexpr Point kRefBug1[] = {{135, 0}, {169, -17}, {169, 17}, {136, 0}};
constexpr Point kRefBug2[] = {{136, 0}, {166, -15}, {166, 15}, {136, 0}};
constexpr Point kReadoutBox[] = {{117, 460}, {100, 432}, {12, 432}, {12, 488}, {100, 488}, {117, 460}};
constexpr Point kReadoutOutline[] = {{118, 460}, {101, 430}, {11, 430}, {11, 489}, {101, 489}, {118, 460}};
constexpr Point kRefBoxFilled[] = {{16, 764}, {33, 731}, {50, 764}, {16, 764}};
constexpr Point kRefBoxOutline[] = {{33, 778}, {48, 808}, {18, 808}, {33, 778}};

template <size_t N>
constexpr int32_t CountOf(const Point (&)[N]) {
  return static_cast<int32_t>(N);
}

// A shape moved down by dy (the bugs are drawn about y 0).
template <size_t N>
void FillShifted(GraphicalSubsystem& d, gdiplus::Graphics* g, const Point (&shape)[N], int32_t dy, uint32_t colour,
                 bool is_outline = false) {
  Point moved[N];
  for (size_t i = 0; i < N; ++i) moved[i] = {shape[i].X, shape[i].Y + dy};
  if (is_outline)
    d.DrawPolyline(g, moved, static_cast<int32_t>(N), colour);
  else
    d.FillPolygon(g, moved, static_cast<int32_t>(N), colour);
}

void Text(GraphicalSubsystem& d, gdiplus::Graphics* g, int pair, const std::string& text, float x, float y,
          uint32_t colour, uint8_t alignment) {
  d.DrawTextN(g, PfdFont(pair), text.c_str(), static_cast<int32_t>(text.size()), x, y, colour, alignment, 0);
}

// y grows downward, so a higher speed gets a smaller y: at 120 knots, 130 lies at 460 - 10 *
// 6.2333 = 397.7.
double SpeedY(double v, const PfdSnapshot& s) { return kCurrentSpeedY - (v - s.IAS_kts) * kUnitsPerKnot; }

// y in the window's integer grid, held to the 32-bit range.
int32_t ToY(double y) { return static_cast<int32_t>(std::clamp(y, -1.0e6, 1.0e6)); }

bool IsOnTape(double y) { return y > kBugTop && y < kBugBottom; }

// Gives the last whole digit, so the caller divides first: 127 gives 7, and 127 / 10, truncated to
// 12, gives 2. Negative values give 0.
char Digit(double value) {
  const int64_t n = static_cast<int64_t>(std::clamp(value, 0.0, 1.0e9));
  return static_cast<char>('0' + n % 10);
}

// The rolling drum: each wheel shows its current digit leaving downward
// and, while it turns, the next digit entering from above.
void DrawDrum(GraphicalSubsystem& d, gdiplus::Graphics* g, double speed, uint32_t colour) {
  auto wheel = [&](float x, char current, double current_dy, bool has_next, char next, double next_dy,
                   bool hides_zero) {
    if (!(hides_zero && current == '0'))
      Text(d, g, kPfdFont32, std::string(1, current), x, kDrumBaseY + static_cast<float>(current_dy), colour,
           kAlignLeft);
    if (has_next && !(hides_zero && next == '0'))
      Text(d, g, kPfdFont32, std::string(1, next), x, kDrumBaseY + static_cast<float>(next_dy), colour, kAlignLeft);
  };
  // The hundreds wheel turns only during the last knot before a new hundred; until then the max
  // holds its offset at zero. At 199.5 the remainder is 99.5, so the 1 sits 0.5 * 42.96 = 21.5
  // units low and the 2 equally far above the base, while tens and units roll from 9 to 0 at the
  // same moment. A zero hundred is left blank, so 85 shows two digits.
  const double hundreds_f = std::fmod(speed, 100);
  wheel(15, Digit(std::trunc(speed / 100)), (std::max(hundreds_f, 99.0) - 99) * kDrumPitch, hundreds_f > 99,
        Digit(std::trunc((speed + 1) / 100)), (hundreds_f - 100) * kDrumPitch, true);
  const double tens_f = std::fmod(speed, 10);
  const char tens = Digit(std::trunc(speed / 10));
  wheel(43, tens, (std::max(tens_f, 9.0) - 9) * kDrumPitch, tens_f > 9, Digit(std::trunc(speed / 10) + 1),
        (tens_f - 10) * kDrumPitch, false);
  const double units_f = std::fmod(speed, 1);
  wheel(71, Digit(speed + 0.0001), units_f * kDrumPitch, units_f > 0, Digit(std::trunc(speed) + 1),
        (units_f - 1) * kDrumPitch, false);
}

void DrawTape(GraphicalSubsystem& d, gdiplus::Graphics* g, const PfdSnapshot& s, int slot) {
  const DisplayBlockPointers& blocks = DisplayBlocks();
  // The index can only be 0 or 1, and a missing record selects 0. Stall and air data are taken
  // with the same index.
  const int source = s.PfdRecord && s.PfdRecord->adcSource == 1 ? 1 : 0;
  const StallComputerType* stall = blocks.Stall_ ? &blocks.Stall_->SPM[source] : nullptr;
  const airdataDataADCType* adc = blocks.airData_ ? &blocks.airData_->ADC[source] : nullptr;
  const bool is_mismatch =
      blocks.airData_ && (blocks.airData_->ADC[0].outputs.IASdisagree || blocks.airData_->ADC[1].outputs.IASdisagree);
  const double speed = std::max<double>(s.IAS_kts, kSlowestShown_kts);

  d.FillRect(g, 7, 198, 132, 524, kPfdGrey);
  d.DrawPolyline(g, kTapeOutline, CountOf(kTapeOutline), kPfdWhite);
  // Ticks and band tiles may run past the ends of the tape and rely on this clip to cut them.
  ClipPfd(g, slot, ClipSpeedTape);

  const double q = speed / 20;
  const double mod20 = (q + 0.0000001 - std::trunc(q)) * 20;
  for (int i = 0; i < 12; ++i) {
    // The constant 834 is 460 plus 60 knots, so tick 6 carries the multiple of 20 at or below the
    // speed. At 127, mod20 is 7 and tick 6 has the value 120 at 834 - 53 * 6.2333 = 503.6, the
    // same place SpeedY gives. Even ticks are multiples of 20 and get the number.
    const float y = static_cast<float>(834 - (10.0 * i - mod20) * kUnitsPerKnot);
    const int64_t value = 10 * (i - 6) + 20 * static_cast<int64_t>(std::floor(q));
    if (value < 0) continue;
    d.DrawLineF(g, 122, y, 136, y, kPfdWhite);
    if (i % 2 == 0) Text(d, g, kPfdFont28, std::to_string(value), 115, y - 28, kPfdWhite, kAlignRight);
  }

  if (std::fabs(s.SpeedTrend_kts) >= kTrendShownFrom_kts) {
    const float tip = static_cast<float>(
        kCurrentSpeedY - std::clamp<double>(s.SpeedTrend_kts, -kTrendLimit_kts, kTrendLimit_kts) * kUnitsPerKnot);
    // The barbs run back towards the airspeed line: down from the tip for a rising trend, up for a
    // falling one.
    const float barb = s.SpeedTrend_kts > 0 ? 17.0f : -17.0f;
    d.DrawLineF(g, 122, kCurrentSpeedY, 122, tip, kPfdWhite);
    d.DrawLineF(g, 130, tip + barb, 122, tip, kPfdWhite);
    d.DrawLineF(g, 114, tip + barb, 122, tip, kPfdWhite);
  }

  // Zero means no target. A target beyond the scale stays visible at the edge, whereas the
  // reference and V bugs below vanish there.
  if (s.IasTarget_kts != 0)
    FillShifted(d, g, kTargetBug, ToY(std::clamp<double>(SpeedY(s.IasTarget_kts, s), kBugTop, kBugBottom)), kPfdCyan);
  if (s.Ref1_kts > kBugThreshold_kts && IsOnTape(SpeedY(s.Ref1_kts, s)))
    FillShifted(d, g, kRefBug1, ToY(SpeedY(s.Ref1_kts, s)), kPfdCyan);
  if (s.Ref2_kts > kBugThreshold_kts && IsOnTape(SpeedY(s.Ref2_kts, s)))
    FillShifted(d, g, kRefBug2, ToY(SpeedY(s.Ref2_kts, s)), kPfdCyan, true);
  const struct {
    int32_t speed;
    const char* label;
  } kVBugs[] = {{s.V1_kts, "1"}, {s.V2_kts, "2"}, {s.VR_kts, "R"}};
  for (const auto& bug : kVBugs) {
    const double y = SpeedY(bug.speed, s);
    if (bug.speed <= kBugThreshold_kts || !IsOnTape(y)) continue;
    d.DrawLineF(g, 136, static_cast<float>(y), 148, static_cast<float>(y), kPfdCyan);
    Text(d, g, kPfdFont24, bug.label, 150, static_cast<float>(y - 23), kPfdCyan, kAlignLeft);
  }

  const bool is_low_valid = stall && stall->valid != 0 && std::isfinite(stall->shaker_speed_out);
  const double low_kts = is_low_valid ? stall->shaker_speed_out : 0.0;
  // Without a valid radio height the aircraft is taken to be flying: the band stays.
  if (!s.RadioAltitudeValid || s.RadioAltitude_ft > kLowBandRadioFloor_ft) {
    if (is_low_valid) {
      const double dk = s.IAS_kts - low_kts;
      if (dk > -kBandReach_kts) {
        // The band hangs from the shaker speed downward: at 120 knots with a shaker speed of 100
        // it starts at 460 + 20 * 6.2333 = 584.7.
        const float y = static_cast<float>(kCurrentSpeedY + dk * kUnitsPerKnot);
        d.DrawLineF(g, 137, y, 137, 727, kPfdRed);
        d.DrawLineF(g, 151, y - 1, 151, 727, kPfdRed);
        for (float top = y - 2; top < 750; top += 34) d.FillRect(g, 137, static_cast<int32_t>(top), 14, 14, kPfdRed);
      }
    } else {
      const char* kLetters[] = {"Q", "U", "E"};
      for (int i = 0; i < 3; ++i) Text(d, g, kPfdFont24, kLetters[i], 146, 589.0f + 30 * i, kPfdYellow, kAlignLeft);
    }
  }
  // One million knots serves as no limit: it keeps the high band away and cannot turn the readout
  // red.
  const double high_kts = adc && std::isfinite(adc->outputs.VMO) ? adc->outputs.VMO : 1.0e6;
  const double dh = s.IAS_kts - high_kts;
  if (dh > -kBandReach_kts) {
    const float y = static_cast<float>(kCurrentSpeedY + dh * kUnitsPerKnot);
    d.DrawLineF(g, 137, y, 137, 198, kPfdRed);
    d.DrawLineF(g, 151, y + 1, 151, 198, kPfdRed);
    for (float top = y - 14; top > 198; top -= 34) d.FillRect(g, 137, static_cast<int32_t>(top), 14, 14, kPfdRed);
  }

  // With a shaker speed of 100 and a VMO of 300 the readout turns red below 98 and above 298. A
  // disagreement flagged by either ADC turns it red at any speed.
  const bool is_red = is_mismatch || (is_low_valid && s.IAS_kts < low_kts - kReadoutMargin_kts) ||
                      s.IAS_kts > high_kts - kReadoutMargin_kts;
  const uint32_t readout = is_red ? kPfdRed : kPfdWhite;
  d.FillPolygon(g, kReadoutBox, CountOf(kReadoutBox), kPfdBlack);
  d.DrawPolyline(g, kReadoutOutline, CountOf(kReadoutOutline), readout);
  // The pen is shared, so the width raised for the speed line is set to the normal one again right
  // after it.
  d.pen->SetWidth(std::max(2.0f, PfdWidePenWidth));
  d.DrawLine(g, 113, 460, 162, 460, kPfdWhite);
  d.pen->SetWidth(std::max(2.0f, PfdPenWidth));

  // Digits rolling in or out reach past their resting place and are cut by this clip. It has to be
  // lifted before the IAS text at y 380 and the boxes below are drawn.
  ClipPfd(g, slot, ClipSpeedDrum);
  DrawDrum(d, g, speed, readout);
  d.ResetClip(g);
  if (is_mismatch) Text(d, g, kPfdFont30, "IAS", 20, 380, kPfdRed, kAlignLeft);

  // The topmost box shown sets the height: V1 starts at y 586, and 718 - 139 = 579 leaves 7 units
  // above it. V1 is tested first because it lies above VR, and VR above V2.
  const int32_t box = s.V1Shown ? 139 : s.VRShown ? 95 : s.V2Shown ? 51 : 0;
  if (box > 0) {
    d.FillRect(g, 5, 718 - box, 129, box, kPfdBlack);
    d.DrawLine(g, 8, 718 - box, 135, 718 - box, kPfdWhite);
  }
  const struct {
    uint8_t shown;
    int32_t speed;
    int32_t selector;
    int32_t y;  // of the selection box
    const char* suffix;
    float suffix_x;
  } kVBoxes[] = {{s.V2Shown, s.V2_kts, 2, 674, "2", 19}, {s.VRShown, s.VR_kts, 1, 630, "R", 21},
                 {s.V1Shown, s.V1_kts, 0, 586, "1", 21}};
  for (const auto& v : kVBoxes) {
    if (!v.shown) continue;
    // The box being edited is inverted, black on cyan. When the speed is not set the number is
    // left out, but the V and its suffix stay.
    const bool is_selected = s.SpeedBugEdit != 0 && s.SpeedBugSelector == v.selector;
    const uint32_t colour = is_selected ? kPfdBlack : kPfdCyan;
    if (is_selected) d.FillRect(g, 6, v.y, 126, 43, kPfdCyan);
    const float text_y = static_cast<float>(v.y - 10);
    Text(d, g, kPfdFont28, "V", 1, text_y, colour, kAlignLeft);
    if (v.speed > kBugThreshold_kts) Text(d, g, kPfdFont28, std::to_string(v.speed), 130, text_y, colour, kAlignRight);
    Text(d, g, kPfdFont24, v.suffix, v.suffix_x, static_cast<float>(v.y + 3), colour, kAlignLeft);
  }
  d.Translate(g, 0, 0);
  d.ResetClip(g);
}

void DrawFailureLegend(GraphicalSubsystem& d, gdiplus::Graphics* g) {
  d.DrawPolyline(g, kTapeOutline, CountOf(kTapeOutline), kPfdWhite);
  const char* kLetters[] = {"I", "A", "S", "F", "A", "I", "L"};
  // Steps of 51, with a double step after the third letter to part the two words.
  const float kYs[] = {251, 302, 353, 455, 506, 557, 608};
  for (int i = 0; i < 7; ++i) Text(d, g, kPfdFont40, kLetters[i], 65, kYs[i], kPfdRed, kAlignCentre);
}

// A reference-speed box under the tape; drawn while its speed is set or
// being set.
template <size_t N>
void DrawReferenceBox(GraphicalSubsystem& d, gdiplus::Graphics* g, const PfdSnapshot& s, int32_t speed,
                      int32_t selector, int32_t y, const Point (&symbol)[N], bool is_outline) {
  // Selectors 0 to 2 belong to the V boxes in DrawTape, 3 and 4 to these; all are compared with
  // the same SpeedBugSelector.
  const bool is_selected = s.SpeedBugEdit != 0 && s.SpeedBugSelector == selector;
  if (speed <= kBugThreshold_kts && !is_selected) return;
  const uint32_t colour = is_selected ? kPfdBlack : kPfdCyan;
  if (is_selected) d.FillRect(g, 6, y, 126, 43, kPfdCyan);
  FillShifted(d, g, symbol, 0, colour, is_outline);
  if (speed > kBugThreshold_kts)
    Text(d, g, kPfdFont28, s.AdcFail ? "---" : std::to_string(speed), 130, static_cast<float>(y - 3), colour,
         kAlignRight);
}

}  // namespace

void DrawSpeedTape(gdi::HDC dc, gdiplus::Graphics* graphics, int slot) {
  GraphicalSubsystem* drawing = LoadDisplayPointer(DisplayBlocks().graphics);
  if (!drawing) return;
  GraphicalSubsystem& d = *drawing;
  const PfdSnapshot& s = PfdSnapshotData();
  d.Translate(graphics, 0, 0);
  if (s.AdcFail)
    DrawFailureLegend(d, graphics);
  else
    DrawTape(d, graphics, s, slot);
  gdi::SetTextAlign(dc, gdi::TA_RIGHT);
  // These come after DrawTape has lifted its clip, since they lie below the tape's lower edge at
  // 721.
  DrawReferenceBox(d, graphics, s, s.Ref1_kts, 3, 727, kRefBoxFilled, false);
  DrawReferenceBox(d, graphics, s, s.Ref2_kts, 4, 771, kRefBoxOutline, true);
  d.SetRotation(graphics, 0, 0, 0, 0);
  d.ResetClip(graphics);
}
