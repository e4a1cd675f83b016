// The ENGINE page: the engine values as digits only, each parameter's label
// in the middle between two chevrons, engine 1 to its left and engine 2 to
// its right, with the shared readouts and messages.
#include <optional>

#include "blocks/FADECSystemData.h"
#include "display/EnginePageSetup.h"
#include "display/EnginePages.h"
#include "display/EngineReadouts.h"
#include "display/GraphicalSubsystem.h"

using namespace engine_colours;

namespace {

// Alignment codes in the numbering TextSpot uses.
constexpr uint8_t kLeft = 0;
constexpr uint8_t kRight = 1;
constexpr uint8_t kCentre = 2;

constexpr float kVcPenWidth = 7.5f;
constexpr float kPanelPenWidth = 6;

// The longest 32-bit value, -2147483648, takes 12 bytes with its terminator and so fits
// ReadoutText. Callers use .text straight from the temporary, which lives until the drawing call
// returns; a pointer kept longer would dangle.
ReadoutText Integer(int32_t value) { return FormatReadout("%d", value); }

class EnginePage {
 public:
  explicit EnginePage(const EnginePageInputs& in) : in_(in) {}

  void Draw() const {
    // The frame spans x 408 to 594, the same edges the chevron tips touch, so its middle is 501,
    // where the parameter labels are centred.
    in_.drawing.DrawRect(in_.graphics, 408, 8, 186, 48, kWhite);
    in_.Text(TextSpot{506, 2, kCentre, 22}, "ENGINE", kWhite);
    DrawEngineUpperTexts(in_, kEnginePageReadouts);

    in_.Text(TextSpot{501, 128, kCentre, 20}, "TRQ", kWhite);
    in_.Text(TextSpot{501, 167, kCentre, 16}, "%", kBlue);
    Chevrons(175);
    for (int n = 0; n < 2; ++n) {
      const double torque = Engine(n).sensors.prop_trq;
      // Without fresh readings the dashes are white, so a stale value cannot colour them.
      // Otherwise the colour comes from the unrounded torque, not from the printed digits.
      if (!HasFreshReadings(Engine(n)))
        in_.Text(ValueSpot(n, 135), kNoReading, kWhite);
      else
        in_.Text(ValueSpot(n, 135), Integer(RoundedReadout(torque)).text, TorqueColour(torque));
    }

    in_.Text(TextSpot{75, 167, kLeft, 16}, "NH", kWhite);
    in_.Text(TextSpot{927, 167, kRight, 16}, "NH", kWhite);
    in_.Text(TextSpot{75, 206, kLeft, 14}, "%RPM", kBlue);
    in_.Text(TextSpot{927, 206, kRight, 14}, "%RPM", kBlue);
    for (int n = 0; n < 2; ++n) {
      const double nh = Engine(n).sensors.Nh;
      // The conditional yields an int, which brace initialisation refuses to narrow, hence the
      // cast. Without readings the dashes use this spot alone and the tenths spot stays empty.
      const TextSpot whole{static_cast<int16_t>(n == 0 ? 156 : 910), 236, kRight, 22};
      if (!HasFreshReadings(Engine(n)))
        in_.Text(whole, kNoReading, kWhite);
      else
        DrawTenthsReadout(in_, nh, whole, TextSpot{static_cast<int16_t>(n == 0 ? 140 : 894), 245, kLeft, 18},
                          NhColour(nh, Engine(n).limits.Nh_limit));
    }

    in_.Text(TextSpot{501, 286, kCentre, 20}, "PROP", kWhite);
    in_.Text(TextSpot{501, 325, kCentre, 16}, "RPM", kBlue);
    Chevrons(333);
    for (int n = 0; n < 2; ++n) {
      // The digits are cut to tens but the colour takes the uncut value: 1027 prints 1020 in
      // yellow, since 1027 is above 1025.
      const int32_t rpm = Engine(n).sensors.prop_rpm;
      if (!HasFreshReadings(Engine(n)))
        in_.Text(ValueSpot(n, 293), kNoReading, kWhite);
      else
        in_.Text(ValueSpot(n, 293), Integer(rpm / 10 * 10).text, PropColour(rpm));
    }

    in_.Text(TextSpot{501, 439, kCentre, 20}, "ITT", kWhite);
    in_.Text(TextSpot{501, 478, kCentre, 16}, u"\u00B0C", kBlue);
    Chevrons(486);
    for (int n = 0; n < 2; ++n) {
      // With a limit of 800, a reading of 784.3 prints 784 in yellow, being above 800 - 16.
      const double itt = Engine(n).sensors.ITT;
      if (!HasFreshReadings(Engine(n)))
        in_.Text(ValueSpot(n, 446), kNoReading, kWhite);
      else
        in_.Text(ValueSpot(n, 446), Integer(RoundedReadout(itt)).text, IttColour(itt, Engine(n).limits.ITT_limit));
    }

    DrawFuelFlowTexts(in_, kEnginePageReadouts);
    Oil();
    DrawEngineLowerTexts(in_, kEnginePageReadouts);
  }

 private:
  // The index is not checked: n must be 0 or 1.
  const FADEC_engines_type& Engine(int n) const { return in_.fadec.FADEC_engines[n]; }
  // Engine 1 ends at x 397 and engine 2 starts at 625, so longer numbers grow outwards and leave
  // the label free.
  static TextSpot ValueSpot(int n, int16_t y) {
    return n == 0 ? TextSpot{397, y, kRight, 24} : TextSpot{625, y, kLeft, 24};
  }

  // Two chevrons pointing outwards, towards the values, opening to the label.
  void Chevrons(int32_t y) const {
    // Each tip lies at height y, with arms running 30 inwards and 25 up and down: y 175 reaches
    // 150 and 200.
    GraphicalSubsystem& d = in_.drawing;
    d.DrawLine(in_.graphics, 408, y, 438, y - 25, kWhite);
    d.DrawLine(in_.graphics, 408, y, 438, y + 25, kWhite);
    d.DrawLine(in_.graphics, 594, y, 564, y - 25, kWhite);
    d.DrawLine(in_.graphics, 594, y, 564, y + 25, kWhite);
  }

  // Unlike the dials of the primary page, the digits take the bands alone.
  void Oil() const {
    for (int n = 0; n < 2; ++n) {
      // Shifts the labels for engine 2, such as 149 to 853. The pressure digits do not follow this
      // shift: they are left-aligned at 196 but right-aligned at 960.
      const int16_t dx = n == 0 ? 0 : 704;
      in_.Text(TextSpot{static_cast<int16_t>(149 + dx), 695, kCentre, 16}, "OIL", kWhite);
      in_.Text(TextSpot{static_cast<int16_t>(69 + dx), 736, kCentre, 18}, u"\u00B0C", kBlue);
      in_.Text(TextSpot{static_cast<int16_t>(218 + dx), 736, kCentre, 18}, "PSI", kBlue);
    }
    for (int n = 0; n < 2; ++n) {
      const double t = Engine(n).sensors.oil_temp;
      const double p = Engine(n).sensors.oil_press;
      const TextSpot temperature{static_cast<int16_t>(n == 0 ? 94 : 798), 771, kRight, 16};
      const TextSpot pressure = n == 0 ? TextSpot{196, 771, kLeft, 16} : TextSpot{960, 771, kRight, 16};
      // One check covers both values, and the labels are already drawn by the first loop.
      if (!HasFreshReadings(Engine(n))) {
        in_.Text(temperature, kNoReading, kWhite);
        in_.Text(pressure, kNoReading, kWhite);
        continue;
      }
      in_.Text(temperature, Integer(RoundedReadout(t)).text, OilTemperatureColour(t, Engine(n).limits.oil_temp_min));
      in_.Text(pressure, Integer(RoundedReadout(p)).text, OilPressureColour(p));
    }
  }

  // Held by reference, so the inputs must outlive the page; the local optional in DrawEnginePage
  // does.
  const EnginePageInputs& in_;
};

}  // namespace

uint32_t DrawEnginePage(gdi::HDC, gdiplus::Graphics* graphics, uint8_t variant) {
  const std::optional<EnginePageInputs> in = EnginePageInputsFor(graphics);
  if (!in) return kEnginePageInterval;
  // Must come before Draw, because every text picks its font through the FontFaceSelector set
  // here.
  SetUpEnginePage(in->drawing, graphics, variant, variant == 0 ? kVcPenWidth : kPanelPenWidth);
  EnginePage(*in).Draw();
  return kEnginePageInterval;
}
