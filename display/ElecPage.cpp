// The ELECTRICAL page: battery loads and temperatures, the DC bus voltages,
// the AC generators' phase voltages and loads, the APU generator, DC
// generator and transformer-rectifier loads and the external power
// annunciations. It keeps nothing between pictures.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "blocks/ElectricalSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/GraphicalSubsystem.h"
#include "display/MfdPageParts.h"
#include "display/MfdSystemPages.h"
#include "framework/SaturatingCast.h"

using namespace mfd_colours;
using namespace mfd_fonts;

namespace {

// Above these source voltages a connected ground power unit is annunciated.
constexpr double kDcExtPowerMin_v = 15;
// The comparison is strict, so a source at exactly this voltage is not annunciated.
constexpr double kAcExtPowerMin_v = 102;
constexpr uint16_t kDeadCart = 1;

// The readouts hold their values to what their digits can show.
constexpr double kMaxLoad = 9.99;
// Together with the two-digit format this keeps the battery readout to two digits and a separate
// sign.
constexpr double kMaxBatteryTemperature_degc = 99.9;
constexpr double kBatteryHot_degc = 65;
constexpr int32_t kMaxAcVolts = 999;
constexpr double kMaxDcVolts = 99.9;

// Appends one piece and advances the count, so r must start zeroed. The array's end is not
// checked; the readouts here add at most four pieces. Text longer than the piece's buffer is cut
// by snprintf.
void Add(ReadoutPieces& r, const char* text, int x, int y, uint8_t cell, uint32_t colour) {
  ReadoutPiece& p = r.piece[r.count++];
  std::snprintf(p.text, sizeof p.text, "%s", text);
  p.x = static_cast<int16_t>(x);
  p.y = static_cast<int16_t>(y);
  p.cell = cell;
  p.colour = colour;
}

// Stands for a value that is invalid or not a number. Callers pass an x a little left of their
// digits' position.
ReadoutPieces Dashes(int x, int y) {
  ReadoutPieces r{};
  Add(r, "---", x, y, k32, kYellow);
  return r;
}

// A bus whose breaker has no feed reads as zero volts. That is different from an open breaker on
// the essential row, which turns the side's whole column into dashes.
double PoweredVolts(double volts, const electricsCBType& breaker) { return breaker.powered != 0 ? volts : 0; }
// The order of the arguments matters: max returns its first one when the comparison with NaN
// fails.
double NotNegative(double value) { return std::max(0.0, value); }  // also 0 for NaN

}  // namespace

// Splits the value into separately placed pieces, since the digits, point and sign each have a
// fixed position. -1.5 becomes ".", "50", "1" and "-"; 0.25 becomes only "." and "25".
ReadoutPieces LoadReadout(int16_t x, int16_t y, double value, bool is_valid) {
  if (!is_valid || std::isnan(value)) return Dashes(x - 5, y);
  // NaN has to be gone by here, because clamp would pass it through. The limit guarantees one
  // integer digit, so the fixed character positions used below hold.
  const double v = std::clamp(value, -kMaxLoad, kMaxLoad);
  char s[16];
  std::snprintf(s, sizeof s, "%3.2f", std::fabs(v));  // d.dd
  // The integer digit and the sign follow the rounded digits: 0.996 reads
  // 1.00, and -0.001 reads .00 without a sign.
  const bool has_integer_digit = s[0] != '0';
  // Looks at the printed digits, not the value, so that a tiny negative load gets no minus sign.
  const bool is_zero = !has_integer_digit && s[2] == '0' && s[3] == '0';
  ReadoutPieces r{};
  Add(r, ".", x - 60, y, k32, kWhite);
  const char decimals[3] = {s[2], s[3], 0};
  Add(r, decimals, x, y, k32, kWhite);
  if (has_integer_digit) {
    const char digit[2] = {s[0], 0};
    Add(r, digit, x - 77, y, k32, kWhite);
  }
  if (v < 0 && !is_zero) Add(r, "-", x - 112, y, k32, kWhite);
  return r;
}

ReadoutPieces BatteryTemperatureReadout(int16_t x, int16_t y, double value) {
  if (std::isnan(value)) return Dashes(x - 5, y);
  // Infinities end at the limits here, while NaN was already turned into dashes.
  const double v = std::clamp(value, -kMaxBatteryTemperature_degc, kMaxBatteryTemperature_degc);
  const uint32_t colour = v >= kBatteryHot_degc ? kRed : kWhite;
  char digits[16];
  // The digits carry no sign; it is added as its own piece below, so it does not shift the digits.
  std::snprintf(digits, sizeof digits, "%02d", std::abs(SaturatingCast<int32_t>(v)));
  ReadoutPieces r{};
  Add(r, digits, x, y, k32, colour);
  // The sign is placed by the clamped value, and the plus and minus have different offsets from
  // the digits.
  if (v >= 0)
    Add(r, "+", x - 51, y, k32, colour);
  else
    Add(r, "-", x - 58, y, k32, colour);
  return r;
}

ReadoutPieces AcVoltReadout(int16_t x, int16_t y, double value, bool is_valid) {
  if (!is_valid || std::isnan(value)) return Dashes(x - 5, y);
  char digits[16];
  // The limits keep the text within three characters, -99 to 999; %3d pads shorter numbers on the
  // left.
  std::snprintf(digits, sizeof digits, "%3d", std::clamp(SaturatingCast<int32_t>(value), -99, kMaxAcVolts));
  ReadoutPieces r{};
  Add(r, digits, x, y, k32, kWhite);
  return r;
}

ReadoutPieces DcVoltReadout(int16_t x, int16_t y, double value, bool is_valid) {
  if (!is_valid || std::isnan(value)) return Dashes(x - 12, y);
  char s[16];
  // The cap at 99.9 and the zero padding make this exactly four characters, so the tenths are
  // s[3]. 28.04 gives "28.0" and 5.3 gives "05.3". The sign is dropped, so -28 reads the same as
  // 28.
  std::snprintf(s, sizeof s, "%04.1f", std::min(std::fabs(value), kMaxDcVolts));  // dd.d
  const char tenths[2] = {s[3], 0};
  // Keeps the decimal point with the whole volts, so "28.0" is drawn as "28." and a smaller "0"
  // set 5 units lower.
  const char whole[4] = {s[0], s[1], s[2], 0};
  ReadoutPieces r{};
  Add(r, tenths, x, y + 5, k28, kWhite);
  Add(r, whole, x - 20, y, k32, kWhite);
  return r;
}

// Each x is a right edge, so pieces of different widths keep their right sides in line.
void DrawReadout(const MfdDrawing& m, const ReadoutPieces& pieces) {
  for (int i = 0; i < pieces.count; ++i) {
    const ReadoutPiece& p = pieces.piece[i];
    m.Text(p.x, p.y, kAlignRight, p.cell, p.text, p.colour);
  }
}

// Gathers all that the page shows into one plain struct, so the drawing code does not touch the
// electrical block. The first index is the side or generator, 0 for left or 1, and the second is
// the bus or phase.
ElecPageValues TakeElecPageValues(const ElectricalSystemData& e) {
  const electricTypeOutputs& out = e.out;
  const electricsCBsType& cb = e.CBs;
  ElecPageValues v{};
  // Battery loads and temperatures are copied without a lower limit, because their readouts can
  // show a minus sign.
  v.battery_load[0] = out.mainBatteryChargeInd;
  v.battery_load[1] = out.auxBatteryChargeInd;
  v.battery_load[2] = out.stbyBatteryChargeInd;
  v.battery_temperature[0] = out.mainBattery.Temperature;
  v.battery_temperature[1] = out.auxBattery.Temperature;
  v.battery_temperature[2] = out.stbyBattery.Temperature;

  // Each bus voltage counts only while its breaker is fed; a side's column is
  // valid while the display's own breaker on the essential row is in.
  v.dc_volts[0][0] = PoweredVolts(out.LeftEssentialBus.Voltage, cb.LeftDC[10][7]);
  v.dc_volts[0][1] = PoweredVolts(out.LeftMainBus.Voltage, cb.LeftDC[8][4]);
  v.dc_volts[0][2] = PoweredVolts(out.LeftSecondaryBus.Voltage, cb.LeftDC[9][13]);
  // Validity looks at closed while the voltages above look at powered: a closed breaker without
  // feed shows 00.0, an open one shows dashes.
  v.is_dc_valid[0] = cb.LeftDC[10][7].closed != 0;
  v.dc_volts[1][0] = PoweredVolts(out.RightEssentialBus.Voltage, cb.RightDC[10][8]);
  v.dc_volts[1][1] = PoweredVolts(out.RightMainBus.Voltage, cb.RightDC[8][14]);
  v.dc_volts[1][2] = PoweredVolts(out.RightSecondaryBus.Voltage, cb.RightDC[9][4]);
  v.is_dc_valid[1] = cb.RightDC[10][8].closed != 0;

  const electricTypeACPhase* phases[3] = {&out.acA, &out.acB, &out.acC};
  for (int p = 0; p < 3; ++p) {
    // Since NotNegative also turns NaN into 0, the AC, APU, DC generator and TRU readouts show
    // zero rather than dashes for such a value.
    v.ac_volts[0][p] = NotNegative(phases[p]->LeftACBus.Voltage);
    v.ac_volts[1][p] = NotNegative(phases[p]->RightACBus.Voltage);
    v.ac_load[0][p] = NotNegative(phases[p]->acGen1.Load);
    v.ac_load[1][p] = NotNegative(phases[p]->acGen2.Load);
  }
  v.apu_load = NotNegative(out.APU.Load);
  v.dc_gen_load[0] = NotNegative(out.dcGen1.Load);
  v.dc_gen_load[1] = NotNegative(out.dcGen2.Load);
  v.tru_load[0] = NotNegative(out.LeftTRU.Load);
  v.tru_load[1] = NotNegative(out.RightTRU.Load);

  // A cart failed dead (failure bit 1) gives nothing, whatever its source
  // voltage says.
  v.is_dc_ext_power_on = e.control.dcExtPower != 0 && out.DCextPower.SourceVoltage > kDcExtPowerMin_v &&
                         !(out.DCextPower.extFailure & kDeadCart);
  // Phase A alone decides this annunciation. Source voltage, the external power control and the
  // failure bit must all agree.
  v.is_ac_ext_power_on = out.acA.ACExtPower.SourceVoltage > kAcExtPowerMin_v && e.control.acExtPower != 0 &&
                         !(out.acA.ACExtPower.extFailure & kDeadCart);
  return v;
}

namespace {

void Line(const MfdDrawing& m, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  m.d.DrawLine(m.g, x1, y1, x2, y2, kWhite);
}
void Box(const MfdDrawing& m, int32_t x, int32_t y, int32_t w, int32_t h) { m.d.DrawRect(m.g, x, y, w, h, kWhite); }

// Rows of the three-row boxes, 54 units apart.
constexpr int16_t kRowStep = 54;

// Labels and values step by the same row height, so the three rows stay in line with each other:
// labels at 214, 268 and 322, values at 210, 264 and 318.
void Batteries(const MfdDrawing& m, const ElecPageValues& v) {
  Box(m, 104, 217, 240, 156);
  Line(m, 253, 218, 253, 372);
  static constexpr const char* kRows[3] = {"MAIN", "AUX", "STBY"};
  for (int r = 0; r < 3; ++r) m.Text(106, 214 + r * kRowStep, kAlignRight, k28, kRows[r], kWhite);
  m.Text(173, 126, kAlignLeft, k32, "BATT", kWhite);
  m.Text(142, 170, kAlignLeft, k24, "LOAD", kBlue);
  m.Wide(277, 170, kAlignLeft, k24, u"\u00B0C", kBlue);
  for (int r = 0; r < 3; ++r) {
    const int16_t y = static_cast<int16_t>(210 + r * kRowStep);
    // Always passed as valid, so dashes appear here only when the load is NaN.
    DrawReadout(m, LoadReadout(258, y, v.battery_load[r], true));
    DrawReadout(m, BatteryTemperatureReadout(351, y, v.battery_temperature[r]));
  }
}

void DcBuses(const MfdDrawing& m, const ElecPageValues& v) {
  Box(m, 104, 503, 230, 156);
  Line(m, 219, 504, 219, 658);
  static constexpr const char* kRows[3] = {"ESS", "MAIN", "SEC"};
  for (int r = 0; r < 3; ++r) m.Text(106, 500 + r * kRowStep, kAlignRight, k28, kRows[r], kWhite);
  m.Text(220, 412, kAlignCentre, k32, "DC BUS", kWhite);
  m.Text(134, 456, kAlignCentre, k26, "L", kWhite);
  m.Text(308, 456, kAlignCentre, k26, "R", kWhite);
  m.Text(218, 457, kAlignCentre, k24, "VOLT", kBlue);
  // Right edges of the two columns: 213 is just left of the dividing line at 219, and 320 just
  // inside the box's right side at 334.
  static constexpr int16_t kColumnX[2] = {213, 320};
  for (int side = 0; side < 2; ++side)
    for (int r = 0; r < 3; ++r)
      DrawReadout(m, DcVoltReadout(kColumnX[side], static_cast<int16_t>(497 + r * kRowStep), v.dc_volts[side][r],
                                   v.is_dc_valid[side]));
}

// One AC generator's box; box_y its top, value_y its first row of values.
void AcGenerator(const MfdDrawing& m, const ElecPageValues& v, int n, int32_t box_y, int16_t value_y) {
  // Titles, labels and frame hang off box_y, and only the readouts use value_y. Both calls pass a
  // value_y 7 units above box_y, which a moved box has to keep.
  Box(m, 720, box_y, 262, 156);
  Line(m, 825, box_y + 1, 825, box_y + 155);
  static constexpr const char* kPhases[3] = {"A", "B", "C"};
  for (int p = 0; p < 3; ++p)
    m.Text(722, static_cast<float>(box_y - 3 + p * kRowStep), kAlignRight, k30, kPhases[p], kWhite);
  m.Text(755, static_cast<float>(box_y - 91), kAlignLeft, k32, n == 0 ? "AC GEN 1" : "AC GEN 2", kWhite);
  m.Text(734, static_cast<float>(box_y - 47), kAlignLeft, k24, "VOLT", kBlue);
  m.Text(867, static_cast<float>(box_y - 47), kAlignLeft, k24, "LOAD", kBlue);
  for (int p = 0; p < 3; ++p) {
    const int16_t y = static_cast<int16_t>(value_y + p * kRowStep);
    DrawReadout(m, AcVoltReadout(828, y, v.ac_volts[n][p], true));
    DrawReadout(m, LoadReadout(974, y, v.ac_load[n][p], true));
  }
}

// A two-column load box (DC GEN, TRU) with its title and column numbers.
void PairedLoads(const MfdDrawing& m, const char* title, int32_t box_y, const double (&loads)[2]) {
  // Everything is placed relative to box_y, so the DC GEN and TRU boxes differ only in height on
  // the page, title and loads.
  Box(m, 375, box_y, 283, 56);
  Line(m, 512, box_y + 1, 512, box_y + 55);
  m.Text(519, static_cast<float>(box_y - 91), kAlignCentre, k32, title, kWhite);
  m.Text(443, static_cast<float>(box_y - 47), kAlignCentre, k26, "1", kWhite);
  m.Text(599, static_cast<float>(box_y - 47), kAlignCentre, k26, "2", kWhite);
  m.Text(519, static_cast<float>(box_y - 46), kAlignCentre, k24, "LOAD", kBlue);
  const int16_t y = static_cast<int16_t>(box_y - 3);
  DrawReadout(m, LoadReadout(517, y, loads[0], true));
  DrawReadout(m, LoadReadout(664, y, loads[1], true));
}

// "PWR ON" stands 44 units under its source's name, a line of the face's
// capitals and a gap: 38 units would put their ink on each other.
constexpr float kExtPowerOnY = 65;

// Each source is annunciated on its own, and nothing is drawn for one that is off.
void ExternalPower(const MfdDrawing& m, const ElecPageValues& v) {
  if (v.is_dc_ext_power_on) {
    m.Text(96, 21, kAlignLeft, k32, "DC EXT", kGreen);
    m.Text(96, kExtPowerOnY, kAlignLeft, k32, "PWR ON", kGreen);
  }
  if (v.is_ac_ext_power_on) {
    m.Text(771, 21, kAlignLeft, k32, "AC EXT", kGreen);
    m.Text(771, kExtPowerOnY, kAlignLeft, k32, "PWR ON", kGreen);
  }
}

}  // namespace

// Draws the whole page from the values alone. The pen and page set-up must already be done, as
// DrawElecPage does through SetUpMfdSystemPage.
void DrawElecPageBody(const MfdDrawing& m, const ElecPageValues& v) {
  Box(m, 373, 23, 266, 48);
  m.Text(506, 17, kAlignCentre, k32, "ELECTRICAL", kWhite);
  Batteries(m, v);
  DcBuses(m, v);
  AcGenerator(m, v, 0, 217, 210);
  AcGenerator(m, v, 1, 503, 496);

  Box(m, 447, 217, 146, 56);
  m.Text(519, 126, kAlignCentre, k32, "APU GEN", kWhite);
  m.Text(519, 170, kAlignCentre, k24, "LOAD", kBlue);
  // An x of 598 is 5 units past the box's right side at 593; the load boxes for the generators and
  // TRUs use similar offsets.
  DrawReadout(m, LoadReadout(598, 214, v.apu_load, true));

  PairedLoads(m, "DC GEN", 412, v.dc_gen_load);
  PairedLoads(m, "TRU", 603, v.tru_load);
  ExternalPower(m, v);
}

uint32_t DrawElecPage(gdi::HDC, gdiplus::Graphics* graphics, uint8_t variant) {
  const DisplayBlockPointers& b = DisplayBlocks();
  GraphicalSubsystem* drawing = LoadDisplayPointer(b.graphics);
  // Checked before anything is drawn, so a missing block leaves the picture untouched and the page
  // is tried again after the usual interval.
  if (!drawing || !b.fonts || !b.electricsData_) return kElecPageInterval;
  // The values are read once, before drawing starts, and the page is drawn from that copy.
  const ElecPageValues values = TakeElecPageValues(*b.electricsData_);
  SetUpMfdSystemPage(*drawing, graphics, variant);
  DrawElecPageBody(MfdDrawing{*drawing, *b.fonts, graphics}, values);
  return kElecPageInterval;
}

// Maps 0..1000 onto x from 100 to 950: 500 gives 425 units and ends at 525. Negative values end at
// the start, and values above 1000 stop at 950.
int32_t BarEndX(int32_t value) {
  constexpr int32_t kBarStart = 100;
  constexpr int64_t kFullLength = 850;
  // Widened to 64 bits because value * 850 would overflow 32 bits beyond about 2.5 million. The
  // clamp then brings the length back into range before the narrowing cast.
  const int64_t length = int64_t{value} * kFullLength / 1000;
  return kBarStart + static_cast<int32_t>(std::clamp<int64_t>(length, 0, kFullLength));
}

void DrawBarRow(const MfdDrawing& m, const char* label, int row, int32_t value_a, int32_t value_b) {
  // Rows are 30 units apart: row 2 has top 60, its label at 96 and its bars at 120 and 128.
  const int32_t top = 30 * row;
  m.Text(0, static_cast<float>(top + 36), kAlignLeft, k28, label, kWhite);
  m.d.DrawLine(m.g, 100, top + 60, BarEndX(value_a), top + 60, kGreen);
  m.d.DrawLine(m.g, 100, top + 68, BarEndX(value_b), top + 68, kYellow);
}

void DrawRecordBarRow(const MfdDrawing& m, const char* label, int row, const BarRowRecord* record) {
  // A null record leaves its row empty. The other rows do not move up, since each position comes
  // from the row number.
  if (!record) return;
  DrawBarRow(m, label, row, record->counter_a, record->counter_b);
}
