// The engine display's primary page: both engines' torque, NH, propeller,
// ITT and oil dials side by side, engine 1 on the left, with the readouts
// and messages around them.
#include <algorithm>
#include <cmath>
#include <optional>

#include "blocks/FADECSystemData.h"
#include "display/EnginePageSetup.h"
#include "display/EnginePages.h"
#include "display/EngineReadouts.h"
#include "display/GraphicalSubsystem.h"
#include "platform/graphics/GdiPlusTypes.h"

using namespace engine_colours;

namespace {

constexpr uint8_t kLeft = 0;
constexpr uint8_t kRight = 1;
constexpr uint8_t kCentre = 2;

using gdiplus::Point;

// Needles point up at rotation 0, around the pivot (0, 0).
constexpr Point kTorqueNeedle[] = {{-8, 6}, {-8, -95}, {-4, -120}, {4, -120}, {8, -95}, {8, 6}, {-8, 6}};
// Starts at radius 114 and widens to 142, so it straddles the torque arc of radius 124 and reaches
// past the needle's tip at 120.
constexpr Point kTorqueBug[] = {{-4, -114}, {-14, -142}, {14, -142}, {4, -114}, {-4, -114}};
constexpr Point kNhNeedle[] = {{-8, 6}, {-8, -55}, {-4, -75}, {4, -75}, {8, -55}, {8, 6}, {-8, 6}};
constexpr Point kNpNeedle[] = {{-8, 6}, {-8, -68}, {-4, -104}, {4, -104}, {8, -68}, {8, 6}, {-8, 6}};
constexpr Point kIttNeedle[] = {{-8, 6}, {-8, -69}, {-4, -105}, {4, -105}, {8, -69}, {8, 6}, {-8, 6}};
// Begins 13 units from the pivot, which leaves room for the small hub circle that Draw puts at
// each oil dial's centre.
constexpr Point kOilNeedle[] = {{-7, -13}, {-7, -50}, {-2, -69}, {2, -69}, {7, -50}, {7, -13}, {-7, -13}};

constexpr float kVcPenWidth = 12;
constexpr float kPanelPenWidth = 8;

// Scale ends the needles stop at; the readouts show the true values.
constexpr double kTorqueScaleEnd = 121;
// Applied to the value before it is scaled to degrees: 118.74 * 2.086 - 114 is about 133.7, the
// furthest the NH needle turns.
constexpr double kNhScaleEnd = 118.74;
constexpr int kNpScaleEnd = 1206;
constexpr double kIttScaleEnd = 1110;
constexpr double kOilTempScaleStart = -77;
constexpr double kOilPressScaleStart = 36;
constexpr double kOilPressScaleEnd = 85;
// Below these the oil needles and readouts turn red whatever the bands say.
constexpr double kOilTempRedBelow = -40;
// Also the value at which the pressure scale's red line stands, so the colour changes as the
// needle passes that line.
constexpr double kOilPressRedBelow = 44;
constexpr double kTorqueBugShownAbove = 5;

struct Dial {
  int32_t cx, cy, r;
};

// Draws one picture from the inputs it is given and keeps only references to them, so the inputs
// must outlive it. Each dial method works alike: arcs and red line first, then needle and readout
// on top. Without fresh readings the scale is still drawn, but the needle is left out and the
// readout shows no data.
class PrimaryPage {
 public:
  PrimaryPage(const EnginePageInputs& in) : in_(in), d_(in.drawing), g_(in.graphics) {}

  void Draw() {
    DrawEngineUpperTexts(in_, kEdPrimaryReadouts);
    Label({501, 108, kCentre, 20}, "TRQ", kWhite);
    Label({501, 147, kCentre, 18}, "%", kBlue);
    for (int n = 0; n < 2; ++n) Torque(n);
    Label({35, 262, kLeft, 20}, "NH", kWhite);
    Label({967, 262, kRight, 20}, "NH", kWhite);
    Label({35, 304, kLeft, 14}, "%RPM", kBlue);
    Label({967, 304, kRight, 14}, "%RPM", kBlue);
    for (int n = 0; n < 2; ++n) Nh(n);
    Label({501, 470, kCentre, 20}, "PROP", kWhite);
    Label({501, 512, kCentre, 18}, "RPM", kBlue);
    for (int n = 0; n < 2; ++n) Np(n);
    Label({501, 733, kCentre, 20}, "ITT", kWhite);
    in_.Text(TextSpot{501, 772, kCentre, 18}, u"\u00B0C", kBlue);
    for (int n = 0; n < 2; ++n) Itt(n);
    for (int n = 0; n < 2; ++n) {
      // 658 is the distance between the two oil dials' centres, 172 and 830, so one set of label
      // positions serves both engines.
      const int16_t dx = n == 0 ? 0 : 658;
      Label({static_cast<int16_t>(184 + dx), 1008, kCentre, 20}, "OIL", kWhite);
      in_.Text(TextSpot{static_cast<int16_t>(82 + dx), 1016, kCentre, 14}, u"\u00B0C", kBlue);
      Label({static_cast<int16_t>(278 + dx), 1016, kCentre, 14}, "PSI", kBlue);
    }
    for (int n = 0; n < 2; ++n) OilTemperature(n);
    for (int n = 0; n < 2; ++n) OilPressure(n);
    // A box of 26 at (159, 1135) is centred on (172, 1148), the left oil dial's centre; the next
    // one matches the right dial. Moving OilDial means moving these too.
    d_.DrawArc(g_, 159, 1135, 26, 26, 0, 356, kWhite);
    d_.DrawArc(g_, 817, 1135, 26, 26, 0, 356, kWhite);
    DrawFuelFlowTexts(in_, kEdPrimaryReadouts);
    DrawEngineLowerTexts(in_, kEdPrimaryReadouts);
  }

 private:
  // n is 0 for the left engine and 1 for the right; the index is not checked.
  const FADEC_engines_type& Engine(int n) const { return in_.fadec.FADEC_engines[n]; }
  // Without its FADEC's power an engine's needles are gone and its readouts
  // show no data.
  bool IsFresh(int n) const { return HasFreshReadings(Engine(n)); }
  void Label(const TextSpot& spot, const char* text, uint32_t colour) const { in_.Text(spot, text, colour); }

  // Arc angles count clockwise from three o'clock, while needle and red line rotations count from
  // straight up. An arc angle is therefore the rotation plus 270, or minus 90, which is the same
  // direction.
  void Arc(const Dial& dial, float start, float sweep, uint32_t colour) const {
    d_.DrawArc(g_, dial.cx - dial.r, dial.cy - dial.r, 2 * dial.r, 2 * dial.r, start, sweep, colour);
  }
  // The red line at a rotation about the dial's centre, between two radii.
  void RedLine(const Dial& dial, float rotation, int32_t r1, int32_t r2) const {
    // The line is laid out pointing straight up from the centre and turned into place by this
    // rotation, so the rotation must be set first.
    d_.SetRotation(g_, rotation, static_cast<float>(dial.cx), static_cast<float>(dial.cy), 0);
    d_.DrawLine(g_, dial.cx, dial.cy - r1, dial.cx, dial.cy - r2, kRed);
  }
  template <size_t N>
  void Needle(const Dial& dial, double rotation, const Point (&shape)[N], uint32_t colour, float pivot_y = 0) const {
    // The shape turns about (0, pivot_y) in its own coordinates and is then moved to the dial's
    // centre. The origin is put back at the end so that later absolute coordinates are not
    // shifted.
    d_.SetRotation(g_, static_cast<float>(rotation), 0, pivot_y, 0);
    d_.Translate(g_, static_cast<float>(dial.cx), static_cast<float>(dial.cy));
    d_.FillPolygon(g_, shape, static_cast<int32_t>(N), colour);
    d_.Translate(g_, 0, 0);
  }
  void Readout(const TextSpot& spot, const char* text, uint32_t colour) const { in_.Text(spot, text, colour); }

  void Torque(int n) {
    const Dial dial{n == 0 ? 332 : 670, 252, 124};
    Arc(dial, 154, 189, kGreen);
    Arc(dial, 343, 15, kYellow);
    Arc(dial, 358, 25, kWhite);
    // Rotation 88 is arc angle 358, the place where the yellow band ends and the white one begins.
    RedLine(dial, 88, 116, 140);
    const TextSpot readout{static_cast<int16_t>(n == 0 ? 337 : 675), 270, kCentre, 24};
    const double torque = Engine(n).sensors.prop_trq;
    const uint32_t colour = TorqueColour(torque);
    if (!IsFresh(n)) {
      Readout(readout, kNoReading, kWhite);
    } else {
      // The scale's zero is rotation -116, arc angle 154, where the green band starts. A torque of
      // 100 becomes 100.45 * 1.9245 - 116, about 77.3 degrees. The stop at 121 applies after the
      // 0.45 is added.
      Needle(dial, std::min(torque + 0.45, kTorqueScaleEnd) * 1.9245 - 116, kTorqueNeedle, colour);
      Readout(readout, FormatReadout("%d", RoundedReadout(torque)).text, colour);
    }
    // The bug does not depend on fresh readings, so it stays on the dial while the needle is gone.
    // It uses the same scaling as the needle, so the two line up at equal values.
    const double bug = Engine(n).trq_bug;
    if (bug > kTorqueBugShownAbove) {
      Needle(dial, std::min(bug + 0.45, kTorqueScaleEnd) * 1.9245 - 116, kTorqueBug, kCyan);
      d_.SetRotation(g_, 0, 0, 0, 0);
      d_.Translate(g_, 0, 0);
    }
  }

  void Nh(int n) {
    const Dial dial{n == 0 ? 122 : 880, 430, 78};
    const double limit = Engine(n).limits.Nh_limit;
    // The limit's arc angle, from which the bands are laid out. A limit of 100 gives 364.6: green
    // runs from 285 to 360.6, yellow from 359.6 to 364.6, and white from there to 383.4. The one
    // degree of overlap leaves no gap between green and yellow.
    const float g = static_cast<float>(limit * 2.086 - 114 + 270);
    Arc(dial, 156, 129, kWhite);
    Arc(dial, 285, g - 289, kGreen);
    Arc(dial, g - 5, 5, kYellow);
    Arc(dial, g, 383.4f - g, kWhite);
    RedLine(dial, static_cast<float>(std::min(limit, kNhScaleEnd) * 2.086 - 114), 70, 94);
    const double nh = Engine(n).sensors.Nh;
    const uint32_t colour = NhColour(nh, limit);
    const TextSpot whole{static_cast<int16_t>(n == 0 ? 173 : 931), 442, kRight, 24};
    if (!IsFresh(n)) {
      Readout(whole, kNoReading, kWhite);
      return;
    }
    // Only the needle is held to the scale's end; the readout gets the unclamped value.
    Needle(dial, std::min(nh, kNhScaleEnd) * 2.086 - 114, kNhNeedle, colour);
    DrawTenthsReadout(in_, nh, whole, {static_cast<int16_t>(n == 0 ? 154 : 912), 463, kLeft, 18}, colour);
  }

  void Np(int n) {
    const Dial dial{n == 0 ? 333 : 669, 600, 108};
    // White is laid down over the whole scale, then green and yellow are painted over parts of it,
    // so the order matters. Yellow ends at 356.3, which is the red line's rotation of 86.3.
    Arc(dial, 156, 228, kWhite);
    Arc(dial, 280, 67.7f, kGreen);
    Arc(dial, 347.7f, 8.6f, kYellow);
    RedLine(dial, 86.3f, 99, 123);
    const int rpm = Engine(n).sensors.prop_rpm;
    const uint32_t colour = PropColour(rpm);
    const TextSpot readout{static_cast<int16_t>(n == 0 ? 417 : 753), 624, kRight, 24};
    if (!IsFresh(n)) {
      Readout(readout, kNoReading, kWhite);
      return;
    }
    Needle(dial, std::min(rpm, kNpScaleEnd) * 0.187059 - 114, kNpNeedle, colour);
    // Integer division drops the last digit: 1017 reads 1010.
    Readout(readout, FormatReadout("%d", rpm / 10 * 10).text, colour);
  }

  void Itt(int n) {
    const Dial dial{n == 0 ? 334 : 668, 858, 109};
    const double limit = Engine(n).limits.ITT_limit;
    // The limit's arc angle: 800 gives about 334.7. Green then ends and yellow starts 3.5 degrees
    // before it, near 331.2, and the red line stands on it at rotation 64.7.
    const float g = static_cast<float>(limit * 0.223329 - 114 + 270);
    Arc(dial, 156, 248.5f, kWhite);
    Arc(dial, 211, g - 214.5f, kGreen);
    Arc(dial, g - 3.5f, 3.5f, kYellow);
    RedLine(dial, g - 270, 98, 122);
    const double itt = Engine(n).sensors.ITT;
    const uint32_t colour = IttColour(itt, limit);
    const TextSpot readout{static_cast<int16_t>(n == 0 ? 398 : 732), 888, kRight, 24};
    if (!IsFresh(n)) {
      Readout(readout, kNoReading, kWhite);
      return;
    }
    Needle(dial, std::min(itt, kIttScaleEnd) * 0.223329 - 114, kIttNeedle, colour);
    Readout(readout, FormatReadout("%d", RoundedReadout(itt)).text, colour);
  }

  static Dial OilDial(int n) { return {n == 0 ? 172 : 830, 1148, 73}; }

  void OilTemperature(int n) {
    const Dial dial = OilDial(n);
    const double limit = Engine(n).limits.oil_temp_min;
    // Arc angle of the minimum temperature, where yellow turns to green. -40 falls on 127.4, the
    // start of the yellow band; a minimum of 0 gives about 151.1.
    const float g = static_cast<float>((limit + 40) * 0.5915 + 127.4);
    Arc(dial, 105.4f, 22, kWhite);
    Arc(dial, 127.4f, g - 127.4f, kYellow);
    Arc(dial, g, 217 - g, kGreen);
    Arc(dial, 217, 8, kYellow);
    Arc(dial, 225, 29.6f, kWhite);
    RedLine(dial, 217.4f, 62, 86);
    RedLine(dial, 315, 62, 86);
    const double t = Engine(n).sensors.oil_temp;
    uint32_t colour = OilTemperatureColour(t, limit);
    if (t < kOilTempRedBelow) colour = kRed;
    const TextSpot readout{static_cast<int16_t>(n == 0 ? 107 : 765), 1044, kRight, 20};
    if (!IsFresh(n)) {
      Readout(readout, kNoReading, kWhite);
      return;
    }
    // The added 90 turns an arc angle into a needle rotation. At the low stop of -77 the needle is
    // at arc angle 105.5, the beginning of the white band.
    Needle(dial, (std::max(t, kOilTempScaleStart) + 40) * 0.5915 + 127.4 + 90, kOilNeedle, colour);
    Readout(readout, FormatReadout("%d", RoundedReadout(t)).text, colour);
  }

  void OilPressure(int n) {
    const Dial dial = OilDial(n);
    // The bands overlap and later ones cover earlier ones, so keep the order. What stays visible
    // is yellow for 85 down to about 72, green down to about 61, yellow down to 44 and white below
    // that.
    Arc(dial, 285.4f, 62.4f, kYellow);
    Arc(dial, 324.97f, 48.2f, kGreen);
    Arc(dial, 358.45f, 53.2f, kYellow);
    Arc(dial, 50.2f, 24.4f, kWhite);
    RedLine(dial, 140.2f, 62, 86);
    // Needle angles follow from 44 at 50.2: a pressure of 85 gives 50.2 - 41 * 3.044 = -74.6,
    // which is the first arc's start at 285.4.
    const double p = Engine(n).sensors.oil_press;
    uint32_t colour = OilPressureColour(p);
    if (p < kOilPressRedBelow) colour = kRed;
    const TextSpot readout{static_cast<int16_t>(n == 0 ? 315 : 973), 1044, kRight, 20};
    if (!IsFresh(n)) {
      Readout(readout, kNoReading, kWhite);
      return;
    }
    // The pressure scale runs anticlockwise; the needle turns about (0, 2).
    Needle(dial, 50.2 - (std::clamp(p, kOilPressScaleStart, kOilPressScaleEnd) - 44) * 3.044 + 90, kOilNeedle, colour,
           2);
    Readout(readout, FormatReadout("%d", RoundedReadout(p)).text, colour);
  }

  const EnginePageInputs& in_;
  GraphicalSubsystem& d_;
  gdiplus::Graphics* g_;
};

}  // namespace

uint32_t DrawEdPrimaryPage(gdiplus::Graphics* graphics, uint8_t variant) {
  // Without its inputs the page draws nothing and still returns its normal interval.
  const std::optional<EnginePageInputs> in = EnginePageInputsFor(graphics);
  if (!in) return kEdPrimaryPageInterval;
  // The pen's width is the thickness of the dial bands, so it has to be set before the page draws.
  SetUpEnginePage(in->drawing, graphics, variant, variant == 0 ? kVcPenWidth : kPanelPenWidth);
  PrimaryPage(*in).Draw();
  return kEdPrimaryPageInterval;
}
