/*
 * Checks the ELECTRICAL page and the lower strips at two levels. The first tests call the rule
 * functions directly with tables of inputs: readout layout, scale geometry and the snapshots taken
 * from the data blocks. The fixture tests then fill those blocks, choose pages with PowerAll,
 * redraw through a display's renderer, and examine either the recorded draw calls or the pixels of
 * the picture. Many numbers appear at both levels, so 3000 psi is checked first as y 1171 and
 * later as the place of a drawn pointer. Queries on the recorder see only the latest Record call,
 * because each one discards the calls before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "display/MfdPageParts.h"
#include "display/MfdSystemPages.h"
#include "display/NavFormat.h"
#include "platform/graphics/CallRecorder.h"
#include "tests/display/EngineDisplayFixture.h"
#include "tests/display/TextOverlap.h"

namespace {

using namespace mfd_colours;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The pieces of one readout as "text@x,y" in drawing order, the colour of
// the first.
std::string Layout(const ReadoutPieces& r) {
  // Only text and position go into the string, so a test that cares about colour or font cell has
  // to check the pieces separately. Drawing order counts as well: the same pieces in another order
  // give a different string.
  std::string s;
  for (int i = 0; i < r.count; ++i) {
    const ReadoutPiece& p = r.piece[i];
    if (i) s += ' ';
    s += std::string(p.text) + '@' + std::to_string(p.x) + ',' + std::to_string(p.y);
  }
  return s;
}

TEST(ElecReadouts, LoadsShowPointAndDecimalsWithTheDigitOnlyFromOne) {
  const struct {
    double value;
    bool is_valid;
    const char* layout;  // anchored at (258, 210)
    const char* note;
  } kRows[] = {
      {0.45, true, ".@198,210 45@258,210", "no integer digit below one"},
      {1.2, true, ".@198,210 20@258,210 1@181,210", "digit, point and 20"},
      {12.5, true, ".@198,210 99@258,210 9@181,210", "held to 9.99"},
      {-1.2, true, ".@198,210 20@258,210 1@181,210 -@146,210", "a negative load keeps its sign"},
      {-12.5, true, ".@198,210 99@258,210 9@181,210 -@146,210", "held to -9.99, not garbled digits"},
      {0.996, true, ".@198,210 00@258,210 1@181,210", "rounds up to 1.00 with its digit"},
      {-0.001, true, ".@198,210 00@258,210", "rounds to zero: no sign"},
      {0.45, false, "---@253,210", "not valid"},
      {kNaN, true, "---@253,210", "not a number"},
  };
  for (const auto& row : kRows) {
    const ReadoutPieces r = LoadReadout(258, 210, row.value, row.is_valid);
    EXPECT_EQ(Layout(r), row.layout) << row.note;
    // Dashes are the only yellow form; even a load held at its limit stays white.
    const bool is_dashes = std::string(row.layout).starts_with("---");
    for (int i = 0; i < r.count; ++i) {
      EXPECT_EQ(r.piece[i].colour, is_dashes ? kYellow : kWhite) << row.note;
      EXPECT_EQ(r.piece[i].cell, mfd_fonts::k32) << row.note;
    }
  }
}

// Decimals are cut off, not rounded: 64.9 reads 64 and is still white, so a white 65 cannot
// appear. The sign is a piece of its own, 51 left of the anchor for plus and 58 for minus, and
// one-digit values are padded, -5.5 giving 05.
TEST(ElecReadouts, BatteryTemperaturesTurnRedFromSixtyFiveAndKeepTwoDigits) {
  const struct {
    double value;
    const char* layout;  // anchored at (351, 264)
    uint32_t colour;
    const char* note;
  } kRows[] = {
      {64.9, "64@351,264 +@300,264", kWhite, "white below 65"},
      {65, "65@351,264 +@300,264", kRed, "red from 65"},
      {-5.5, "05@351,264 -@293,264", kWhite, "minus sign further left"},
      {120, "99@351,264 +@300,264", kRed, "held to 99.9"},
      {-150, "99@351,264 -@293,264", kWhite, "held to -99.9"},
      {kNaN, "---@346,264", kYellow, "not a number"},
  };
  for (const auto& row : kRows) {
    const ReadoutPieces r = BatteryTemperatureReadout(351, 264, row.value);
    EXPECT_EQ(Layout(r), row.layout) << row.note;
    EXPECT_EQ(r.piece[0].colour, row.colour) << row.note;
    // The last piece is the sign, which must change colour together with the digits. For the
    // dashes it is the same piece as the first.
    EXPECT_EQ(r.piece[r.count - 1].colour, row.colour) << row.note;
  }
}

TEST(ElecReadouts, VoltagesShowWholeVoltsOrTensAndUnitsWithASmallTenthsDigit) {
  // The tenths digit is drawn first, 5 below the anchor line, and the padded whole volts with
  // their point stand 20 to the left. 28.04 therefore gives 0 and "28.", and the sign of a
  // negative voltage is dropped.
  const ReadoutPieces dc = DcVoltReadout(213, 497, 28.04, true);
  EXPECT_EQ(Layout(dc), "0@213,502 28.@193,497");
  EXPECT_EQ(dc.piece[0].cell, mfd_fonts::k28) << "the tenths digit is smaller";
  EXPECT_EQ(dc.piece[1].cell, mfd_fonts::k32);
  EXPECT_EQ(Layout(DcVoltReadout(213, 497, 5.3, true)), "3@213,502 05.@193,497");
  EXPECT_EQ(Layout(DcVoltReadout(213, 497, -27.5, true)), "5@213,502 27.@193,497") << "the magnitude";
  EXPECT_EQ(Layout(DcVoltReadout(213, 497, 150, true)), "9@213,502 99.@193,497") << "held to 99.9";
  EXPECT_EQ(Layout(DcVoltReadout(213, 497, 28, false)), "---@201,497");
  EXPECT_EQ(DcVoltReadout(213, 497, 28, false).piece[0].colour, kYellow);

  // AC volts are cut to whole volts, 115.7 reading 115, and padded with blanks to three
  // characters, so a single 0 keeps its place in the units column.
  EXPECT_EQ(Layout(AcVoltReadout(828, 210, 115.7, true)), "115@828,210");
  EXPECT_EQ(Layout(AcVoltReadout(828, 210, 0, true)), "  0@828,210");
  EXPECT_EQ(Layout(AcVoltReadout(828, 210, 1e12, true)), "999@828,210") << "three digits at most";
  EXPECT_EQ(Layout(AcVoltReadout(828, 210, 115, false)), "---@823,210");
}

// The first index of dc_volts is the side, left then right; the second is the bus: essential,
// main, secondary. A bus breaker must be both closed and fed for its voltage to count, otherwise
// the bus reads 0. The display breaker of a side decides only is_dc_valid for that side.
TEST(ElecPageValuesRule, BreakersGateTheDcColumnsAndExternalPowerNeedsItsVoltage) {
  auto e = std::make_unique<ElectricalSystemData>();
  e->out.LeftEssentialBus.Voltage = 28.1;
  e->out.LeftMainBus.Voltage = 27.9;
  e->out.LeftSecondaryBus.Voltage = 27.5;
  e->out.RightEssentialBus.Voltage = 28.2;
  e->out.RightMainBus.Voltage = 28.3;
  e->out.RightSecondaryBus.Voltage = 28.4;
  e->CBs.LeftDC[10][7] = {5, 1, 1, 0};
  e->CBs.LeftDC[8][4] = {5, 1, 0, 0};  // closed but not fed
  e->CBs.LeftDC[9][13] = {5, 1, 1, 0};
  // With this breaker out the right side is invalid, yet dc_volts[1][1] below still carries 28.3.
  // Validity is a separate flag, and the code that draws has to look at it.
  e->CBs.RightDC[10][8] = {5, 0, 1, 0};  // the right display breaker pulled
  e->CBs.RightDC[8][14] = {5, 1, 1, 0};
  e->CBs.RightDC[9][4] = {5, 1, 1, 0};
  e->out.acB.LeftACBus.Voltage = -3;
  // Index [1][2] of ac_load is generator 2 on phase C. Negative loads and a NaN both come out as
  // 0, so neither reaches the readouts.
  e->out.acC.acGen2.Load = -0.2;
  e->out.APU.Load = kNaN;
  e->control.dcExtPower = 1;
  e->out.DCextPower.SourceVoltage = 15;
  e->control.acExtPower = 1;
  e->out.acA.ACExtPower.SourceVoltage = 102.5;

  ElecPageValues v = TakeElecPageValues(*e);
  EXPECT_TRUE(v.is_dc_valid[0]);
  EXPECT_FALSE(v.is_dc_valid[1]);
  EXPECT_DOUBLE_EQ(v.dc_volts[0][0], 28.1);
  EXPECT_DOUBLE_EQ(v.dc_volts[0][1], 0) << "an unpowered bus breaker reads 0 V";
  EXPECT_DOUBLE_EQ(v.dc_volts[0][2], 27.5);
  EXPECT_DOUBLE_EQ(v.dc_volts[1][1], 28.3);
  EXPECT_DOUBLE_EQ(v.ac_volts[0][1], 0) << "negative AC volts show 0";
  EXPECT_DOUBLE_EQ(v.ac_load[1][2], 0);
  EXPECT_DOUBLE_EQ(v.apu_load, 0);
  EXPECT_FALSE(v.is_dc_ext_power_on) << "exactly 15 V is not enough";
  EXPECT_TRUE(v.is_ac_ext_power_on);

  e->out.DCextPower.SourceVoltage = 15.5;
  e->out.acA.ACExtPower.SourceVoltage = 102;
  v = TakeElecPageValues(*e);
  EXPECT_TRUE(v.is_dc_ext_power_on);
  EXPECT_FALSE(v.is_ac_ext_power_on) << "AC needs more than 102 V";
  // The voltage is raised well above the limit first, so the switch alone can explain the false
  // result.
  e->out.acA.ACExtPower.SourceVoltage = 115;
  e->control.acExtPower = 0;
  EXPECT_FALSE(TakeElecPageValues(*e).is_ac_ext_power_on) << "switched off";
  e->control.acExtPower = 1;
  // Both switches are on and both voltages, 15.5 and 115, exceed their limits here, which leaves
  // the failure flags as the only reason for the result.
  e->out.DCextPower.extFailure = e->out.acA.ACExtPower.extFailure = 1;
  v = TakeElecPageValues(*e);
  EXPECT_FALSE(v.is_dc_ext_power_on) << "a dead cart gives nothing";
  EXPECT_FALSE(v.is_ac_ext_power_on) << "a dead cart gives nothing";
}

// The value is held to 0 to 1000 and spread over 850 units from x 100, with the fraction dropped:
// 500 gives 100 + 425 = 525, and 999 gives 849.15, so 949. The int32_t extremes show that the
// multiplication does not overflow.
TEST(BarRowRule, BarsRunFromOneHundredAndStopAtNineHundredFifty) {
  const struct {
    int32_t value;
    int32_t end_x;
  } kRows[] = {
      {0, 100},
      {1, 100},
      {500, 525},
      {999, 949},
      {1000, 950},
      {5000, 950},
      {-40, 100},
      {std::numeric_limits<int32_t>::max(), 950},
      {std::numeric_limits<int32_t>::min(), 100},
  };
  for (const auto& row : kRows) EXPECT_EQ(BarEndX(row.value), row.end_x) << row.value;
}

// The curve is linear between the points 0/0, 5/30, 15/90 and 35/214. Up to 15 degrees it turns 6
// for each degree of flap and after that 6.2, so 25 gives 90 + 10 * 6.2 = 152. Outside the points
// the end values hold.
TEST(FlapDialRule, FlapDegreesFollowTheDialCurve) {
  const struct {
    double flap_dgr;
    double dial_dgr;
    const char* note;
  } kRows[] = {
      {-3, 0, "below the first point"},
      {0, 0, "up"},
      {2.5, 15, "midway"},
      {5, 30, "breakpoint"},
      {15, 90, "breakpoint"},
      {25, 152, "on the long segment"},
      {35, 214, "full, past the 35 tick at 210"},
      {40, 214, "beyond"},
      {kNaN, 0, "not a number"},
  };
  for (const auto& row : kRows) EXPECT_NEAR(FlapDialAngle(row.flap_dgr), row.dial_dgr, 1e-9) << row.note;
}

// Pressure y is 1306 minus psi * 180 / 4000 in whole numbers: 4100 gives 184.5, cut to 184, hence
// 1122. The product needs 64 bits for large inputs. Quantities move 1.8 per percent, so 50 and 100
// percent lie 90 apart.
TEST(HydraulicScaleRule, PointersSitOnTheScaleAndTableValuesRoundToFives) {
  EXPECT_FLOAT_EQ(PressurePointerY(3000), 1171);
  EXPECT_FLOAT_EQ(PressurePointerY(4000), 1126) << "the top of the scale";
  EXPECT_FLOAT_EQ(PressurePointerY(4100), 1122) << "no clamping";
  EXPECT_FLOAT_EQ(PressurePointerY(0), 1306);
  EXPECT_FLOAT_EQ(PressurePointerY(std::numeric_limits<int32_t>::max()),
                  1306.0f - static_cast<float>(int64_t{std::numeric_limits<int32_t>::max()} * 180 / 4000))
      << "no overflow";
  EXPECT_FLOAT_EQ(QuantityPointerY(50), 1218);
  EXPECT_FLOAT_EQ(QuantityPointerY(100), 1128);

  // The value is rounded to the nearest multiple of five: 2997 / 5 is 599.4 and goes down to 2995,
  // 2998 / 5 is 599.6 and goes up to 3000. At the int32_t maximum, adding the rounding term in 32
  // bits would overflow.
  EXPECT_EQ(RoundedToFives(2997), 2995);
  EXPECT_EQ(RoundedToFives(2998), 3000);
  EXPECT_EQ(RoundedToFives(2992), 2990);
  EXPECT_EQ(RoundedToFives(2993), 2995) << "halves up: 598.6";
  EXPECT_EQ(RoundedToFives(std::numeric_limits<int32_t>::max()), 2147483645) << "no overflow";
}

// Rudder and elevator angles have the opposite sign to their bytes. With these scales the rudder
// moves 86/128 degree per count, so -128 gives 86 before the limit. The elevator has a different
// factor on each side: 125/128 for positive bytes, so 10 gives -9.765625, and 82.5/128 for
// negative ones, so -32 gives 20.625. Spoiler bytes are unsigned at 0.625 per count.
TEST(SurfaceSnapshotRule, IndicationBytesBecomeAnglesHeldToTheScales) {
  auto fc = std::make_unique<FlightControlsSystemData>();
  fc->ini_params.ElevatorIndScale = 2.5;
  fc->ini_params.AileronIndScale = 2;
  fc->ini_params.RudderIndScale = 2;
  const struct {
    int8_t rudder, elevator0, elevator1;
    uint8_t spoiler_lo, spoiler_ri;
    double rudder_dgr, elevator0_dgr, elevator1_dgr, spoiler_lo_dgr, spoiler_ri_dgr;
    const char* note;
  } kRows[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "all neutral"},
      {-128, 64, -32, 255, 64, 42.5, -50, 20.625, 80, 40, "86 held to 42.5, -62.5 to -50, 159.4 to 80"},
      {64, -128, 10, 128, 1, -42.5, 33, -9.765625, 80, 0.625, "-43 held, 82.5 held to 33"},
  };
  for (const auto& row : kRows) {
    fc->FCECU.Rudder_ind = row.rudder;
    fc->FCECU.Elevator0_ind = row.elevator0;
    fc->FCECU.Elevator1_ind = row.elevator1;
    fc->FCECU.SpoilerLO_ind = row.spoiler_lo;
    fc->FCECU.SpoilerRI_ind = row.spoiler_ri;
    const SurfaceSnapshot s = TakeSurfaceSnapshot(*fc);
    EXPECT_NEAR(s.RudderAngle_dgr, row.rudder_dgr, 1e-9) << row.note;
    EXPECT_NEAR(s.ElevatorLeft_dgr, row.elevator0_dgr, 1e-9) << row.note;
    EXPECT_NEAR(s.ElevatorRight_dgr, row.elevator1_dgr, 1e-9) << row.note;
    EXPECT_NEAR(s.SpoilerLO_dgr, row.spoiler_lo_dgr, 1e-9) << row.note;
    EXPECT_NEAR(s.SpoilerRI_dgr, row.spoiler_ri_dgr, 1e-9) << row.note;
  }
  // A NaN scale must not get through the limits to the drawing, so the angle falls back to 0.
  fc->ini_params.RudderIndScale = kNaN;
  // The negative scale turns the usual sign round: byte 20 gives a huge positive angle, which ends
  // at the upper limit of 33 and not at -50.
  fc->ini_params.ElevatorIndScale = -1e9;  // a scale no builder would set
  fc->FCECU.Rudder_ind = 20;
  fc->FCECU.Elevator0_ind = 20;
  const SurfaceSnapshot s = TakeSurfaceSnapshot(*fc);
  EXPECT_EQ(s.RudderAngle_dgr, 0);
  EXPECT_EQ(s.ElevatorLeft_dgr, 33) << "still on the scale";
}

// A value of 0 is a real pressure, so -1 marks one that is not available. The standby and system 2
// pressures hold plausible numbers here without their flags, which proves that the flag decides
// and not the value.
TEST(HydraulicSnapshotRule, UnavailablePressuresBecomeMinusOne) {
  auto h = std::make_unique<HydraulicalSystemData>();
  auto fc = std::make_unique<FlightControlsSystemData>();
  HydraulicalSystemOuts& o = h->outs_;
  o.PKBRK_ACC_PRESS_PSI = 0;
  o.N1_STBY_HYD_PRESS_PSI = 2900;
  o.N1_MAIN_HYD_PRESS_PSI = 3000;
  o.N1_MAIN_HYD_PRESS_avail = 1;
  o.N2_MAIN_HYD_PRESS_PSI = 3010;
  o.N3_MAIN_HYD_PRESS_PSI = 3020;
  o.N3_MAIN_HYD_PRESS_avail = 1;
  o.N2_HYD_QTY_PROC = 70;
  o.N2_HYD_QTY_avail = 1;
  // The flap command is a fraction of the full 35 degrees, so 0.5 becomes 17.5.
  fc->out.FlapsPos_cmd = 0.5f;
  const HydraulicSnapshot s = TakeHydraulicSnapshot(*h, *fc);
  EXPECT_DOUBLE_EQ(s.FlapAngle_dgr, 17.5);
  EXPECT_EQ(s.PkBrkPress_psi, 0);
  EXPECT_EQ(s.StbyPress_psi, -1);
  EXPECT_EQ(s.Sys1Press_psi, 3000);
  EXPECT_EQ(s.Sys2Press_psi, -1);
  EXPECT_EQ(s.Sys3Press_psi, 3020);
  EXPECT_EQ(s.Sys2Qty_pct, 70);
  EXPECT_FALSE(s.is_qty1_valid);
  EXPECT_TRUE(s.is_qty2_valid);
}

// The ELECTRICAL page and the strips drawn by the display entries, with the
// electrical, hydraulic and flight-control blocks.
class MfdSystemPagesTest : public EngineDisplayFixture {
 protected:
  void SetUp() override {
    EngineDisplayFixture::SetUp();
    DisplayBlockPointers& b = DisplayBlocks();
    // The renderers reach the blocks through these raw pointers, while the fixture keeps
    // ownership. A test can therefore change a block between redraws, or set a pointer to null
    // without losing the block.
    b.electricsData_ = electrics_.get();
    b.Hydraulical_ = hydraulics_.get();
    b.FlightControls_ = flight_controls_.get();
    // What the block's builder puts in the indication scales.
    flight_controls_->ini_params.ElevatorIndScale = 2.5;
    flight_controls_->ini_params.AileronIndScale = 2;
    flight_controls_->ini_params.RudderIndScale = 2;
  }

  // The electrical page's readings, one of them out of its band.
  void SetElectricalReadings() {
    // The values are chosen so that their printed pieces differ, letting a test count each text on
    // its own. The auxiliary battery at 65 is the red one, and only the left display breaker is
    // set, so the right DC column has to show dashes.
    electrics_->out.mainBatteryChargeInd = 0.45f;
    electrics_->out.auxBatteryChargeInd = -1.2f;
    electrics_->out.mainBattery.Temperature = 64.9;
    electrics_->out.auxBattery.Temperature = 65;
    electrics_->out.LeftEssentialBus.Voltage = 28.04;
    electrics_->CBs.LeftDC[10][7] = {5, 1, 1, 0};
    electrics_->out.acA.RightACBus.Voltage = 115.4;
    electrics_->out.LeftTRU.Load = 0.62;
  }
  // MFD 2's strip: pressures below, on and above their scales, some not available.
  void SetPressuresAcrossTheScales() {
    HydraulicalSystemOuts& o = hydraulics_->outs_;
    // By the pressure rule these land at y 1261, 1171 and 1122, the last one above the scale's top
    // at 1126.
    o.PKBRK_ACC_PRESS_PSI = 1000;
    o.N1_MAIN_HYD_PRESS_PSI = 3000;
    o.N1_MAIN_HYD_PRESS_avail = 1;
    o.N2_MAIN_HYD_PRESS_PSI = 3000;  // not available
    o.N3_MAIN_HYD_PRESS_PSI = 4100;
    o.N3_MAIN_HYD_PRESS_avail = 1;
    o.N1_HYD_QTY_PROC = 50;
    o.N2_HYD_QTY_PROC = 80;  // not available
    o.N3_HYD_QTY_PROC = 100;
    // 25 of 35 degrees puts the flap on the dial curve's long segment, at 152.
    flight_controls_->out.FlapsPos_cmd = 25.0f / 35;
  }
  // The combined strip's table: values rounded to fives, some not available.
  void SetPressuresForTheTable() {
    // The fields are only set and no flag is cleared, so "not available" holds when no earlier
    // call in the same test has set that flag.
    HydraulicalSystemOuts& o = hydraulics_->outs_;
    o.PKBRK_ACC_PRESS_PSI = 0;
    o.N1_STBY_HYD_PRESS_PSI = 0;
    o.N1_STBY_HYD_PRESS_avail = 1;
    o.N1_MAIN_HYD_PRESS_PSI = 2997;
    o.N1_MAIN_HYD_PRESS_avail = 1;
    o.N2_MAIN_HYD_PRESS_PSI = 2998;
    o.N2_MAIN_HYD_PRESS_avail = 1;
    // This is the same number that system 2 shows after rounding, so the test's count of one
    // "3000" would fail if the unavailable value were drawn too.
    o.N3_MAIN_HYD_PRESS_PSI = 3000;  // not available
    o.N1_HYD_QTY_PROC = 97;          // not available
    o.N2_HYD_QTY_PROC = 52;
    o.N2_HYD_QTY_avail = 1;
    o.N3_HYD_QTY_PROC = 88;
  }

  // One redraw of a display with the calls recorded.
  void Record(DisplayRenderer renderer, uint8_t variant = kDisplayVariantPopupWindow) {
    // Clearing the records and the display table first means that the calls and intervals read
    // afterwards come from this redraw. The recorder is attached for the renderer call alone, so a
    // later DrawThrough adds nothing to the records.
    recorder_.records.clear();
    Table() = {};
    surface_.graphics->AttachRecorder(&recorder_);
    EXPECT_TRUE(renderer(surface_.memory_dc, surface_.graphics, &surface_, variant));
    surface_.graphics->AttachRecorder(nullptr);
  }
  // The match is on the whole text, so "0" does not count "00.". The colour goes through the same
  // scaling as the drawing's brushes, because the recorded brush colour is the scaled one.
  int Shown(const std::string& text, uint32_t colour) const {
    int count = 0;
    for (const gdi::CallRecord& r : recorder_.records)
      count += r.has_text && r.text.text == text && r.brush_colour == drawing_.ScaleColour(colour);
    return count;
  }
  // The filled shapes moved to a pivot.
  std::vector<const gdi::CallRecord*> ShapesAt(double x, double y) const {
    // Elements 4 and 5 of the world transform are its translation, which for a pointer is its
    // pivot. The tolerance absorbs float rounding.
    std::vector<const gdi::CallRecord*> found;
    for (const gdi::CallRecord* r : recorder_.Of("FillPolygon"))
      if (std::abs(r->world[4] - x) < 1e-3 && std::abs(r->world[5] - y) < 1e-3) found.push_back(r);
    return found;
  }
  // The angle is that of the transformed x axis, between -180 and 180 degrees. A dial angle above
  // 180 would come back negative, for example 214 as -146.
  static double Rotation(const gdi::CallRecord& r) { return std::atan2(r.world[1], r.world[0]) * 180 / M_PI; }

  // Whether a pixel near a logical point of the picture (half size) is lit
  // in the colour's dominant channels.
  static bool IsLitNear(const RgbPicture& p, int x, int y, uint32_t colour) {
    // Halving turns logical units into pixels, and the 3 by 3 search allows for rounding and edge
    // smoothing. A channel above 0x80 in the wanted colour must exceed 0xC0 in the pixel and the
    // others must not, so white text does not pass as green.
    const int px = x / 2, py = y / 2;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const uint8_t* c = p.At(px + dx, py + dy);
        const bool r = (colour >> 16 & 0xFF) > 0x80, g = (colour >> 8 & 0xFF) > 0x80, b = (colour & 0xFF) > 0x80;
        if ((c[0] > 0xC0) == r && (c[1] > 0xC0) == g && (c[2] > 0xC0) == b) return true;
      }
    return false;
  }

  std::unique_ptr<ElectricalSystemData> electrics_ = std::make_unique<ElectricalSystemData>();
  std::unique_ptr<HydraulicalSystemData> hydraulics_ = std::make_unique<HydraulicalSystemData>();
  std::unique_ptr<FlightControlsSystemData> flight_controls_ = std::make_unique<FlightControlsSystemData>();
  gdi::CallRecorder recorder_;
};

constexpr uint8_t kOtherPage = 7;  // no renderer: the page area stays black under line and strip

TEST_F(MfdSystemPagesTest, TheElectricalPageShowsTheNetworkAndAsksForFourTicks) {
  SetElectricalReadings();
  // The three arguments are the pages of the ED, MFD 1 and MFD 2, and page 0 is the ELECTRICAL
  // page.
  PowerAll(4, 0, 6);
  Record(RenderMfd1);
  EXPECT_EQ(uint32_t{Table().MFD1_interval[kDisplayVariantPopupWindow]}, 4u);
  EXPECT_EQ(Shown("ELECTRICAL", kWhite), 1);
  EXPECT_EQ(Shown("45", kWhite), 1) << "main battery load";
  EXPECT_EQ(Shown("20", kWhite), 1) << "aux battery load 1.20";
  EXPECT_EQ(Shown("62", kWhite), 1) << "left TRU load";
  EXPECT_EQ(Shown("64", kWhite), 1);
  EXPECT_EQ(Shown("65", kRed), 1);
  EXPECT_EQ(Shown("+", kRed), 1);
  EXPECT_EQ(Shown("28.", kWhite), 1);
  EXPECT_EQ(Shown("115", kWhite), 1);
  EXPECT_EQ(Shown("---", kYellow), 3) << "the right display breaker is out";
  // An unfed bus reads 0 V, drawn as "00." and a separate small 0. That differs from the dashes of
  // the right side, whose validity flag is off.
  EXPECT_EQ(Shown("00.", kWhite), 2) << "the unfed left main and secondary buses";
  EXPECT_EQ(Shown("PWR ON", kGreen), 0);
  EXPECT_EQ(Shown("°C", kBlue), 1);
  // Under the page its MFD draws the separator line and its own strip.
  EXPECT_EQ(Shown("PFCS", kWhite), 1);
}

// Generator 1's box is the upper one (values from y 210), generator 2's the
// lower one (from y 496): each shows its own generator's phase loads.
TEST_F(MfdSystemPagesTest, EachAcGeneratorsLoadsAreShownInItsOwnBox) {
  electricTypeACPhase* phases[3] = {&electrics_->out.acA, &electrics_->out.acB, &electrics_->out.acC};
  for (electricTypeACPhase* phase : phases) {
    phase->acGen1.Load = 0.31;
    phase->acGen2.Load = 0.72;
  }
  PowerAll(4, 0, 6);
  Record(RenderMfd1);
  // A load below one is drawn as a point and its decimals, so 0.31 leaves the text "31" and 0.72
  // leaves "72". The y of those texts shows which box each generator's load went to.
  auto ys_of = [&](const std::string& text) {
    std::vector<double> ys;
    for (const gdi::CallRecord& r : recorder_.records)
      if (r.has_text && r.text.text == text) ys.push_back(r.text.y);
    return ys;
  };
  const std::vector<double> gen1 = ys_of("31"), gen2 = ys_of("72");
  ASSERT_EQ(gen1.size(), 3u);
  ASSERT_EQ(gen2.size(), 3u);
  for (double y : gen1) EXPECT_LT(y, 400) << "generator 1's load in the upper box";
  for (double y : gen2) EXPECT_GT(y, 450) << "generator 2's load in the lower box";
}

TEST_F(MfdSystemPagesTest, GroundPowerIsAnnouncedInGreenAboveTheBoxes) {
  PowerAll(0, 0, 0);
  const RgbPicture dark = DrawThrough(RenderEd);
  EXPECT_FALSE(IsLitNear(dark, 110, 40, kGreen));
  EXPECT_FALSE(IsLitNear(dark, 785, 40, kGreen));
  EXPECT_TRUE(IsLitNear(dark, 373, 23, kWhite)) << "the title box's corner";
  EXPECT_TRUE(IsLitNear(dark, 720, 300, kWhite)) << "AC GEN 1 box's left side";

  electrics_->control.dcExtPower = 1;
  electrics_->out.DCextPower.SourceVoltage = 28;
  electrics_->control.acExtPower = 1;
  electrics_->out.acA.ACExtPower.SourceVoltage = 115;
  Table() = {};
  const RgbPicture lit = DrawThrough(RenderEd);
  int green_dc = 0, green_ac = 0;
  // Steps of 2 visit each pixel of the half-size picture once. The AC announcement is sampled in
  // the same area shifted by 675, just as the points 110 and 785 above are.
  for (int y = 21; y < 100; y += 2)
    for (int x = 96; x < 300; x += 2) {
      green_dc += IsLitNear(lit, x, y, kGreen);
      green_ac += IsLitNear(lit, x + 675, y, kGreen);
    }
  EXPECT_GT(green_dc, 20);
  EXPECT_GT(green_ac, 20);
}

TEST_F(MfdSystemPagesTest, MfdTwosStripPutsThePointersOnTheirScales) {
  SetPressuresAcrossTheScales();
  PowerAll(4, kOtherPage, kOtherPage);
  Record(RenderMfd2);

  EXPECT_EQ(ShapesAt(302, 1261).size(), 1u) << "parking brake 1000 psi";
  EXPECT_EQ(ShapesAt(467, 1171).size(), 1u) << "system 1 3000 psi";
  EXPECT_EQ(ShapesAt(634, 1122).size(), 1u) << "system 3 above the scale";
  EXPECT_EQ(ShapesAt(384, 1306).size(), 0u) << "standby not available";
  EXPECT_EQ(ShapesAt(742, 1218).size(), 1u) << "quantity 1 at 50 percent";
  EXPECT_EQ(ShapesAt(941, 1128).size(), 1u);
  // The total guards against pointers drawn at places that the checks above do not look at.
  EXPECT_EQ(recorder_.Of("FillPolygon").size(), 6u) << "flap pointer, three pressures, two quantities";
  const std::vector<const gdi::CallRecord*> flap = ShapesAt(122, 1096);
  ASSERT_EQ(flap.size(), 1u);
  EXPECT_NEAR(Rotation(*flap[0]), 152, 1e-3) << "25 degrees of flap";

  // Scales with ticks are polylines; unavailable ones bare lines.
  int ticked = 0, bare = 0;
  for (const gdi::CallRecord& r : recorder_.records) {
    // The scales are moved to their top at y 1126, which separates them from the other lines of
    // the strip. All eight scales are counted, as ticked or as bare.
    if (r.world[5] != 1126) continue;
    ticked += r.operation == "DrawLines";
    bare += r.operation == "DrawLine";
  }
  EXPECT_EQ(ticked, 5) << "parking brake, systems 1 and 3, quantities 1 and 3";
  EXPECT_EQ(bare, 3) << "standby, system 2, quantity 2";

  const RgbPicture picture = DrawThrough(RenderMfd2);
  // The pointer's body lies to the left of its pivot, hence the 24. The second point, at the
  // height for 1000 psi, shows that the light comes from the pointer and not from the scale.
  EXPECT_TRUE(IsLitNear(picture, 467 - 24, 1171, kWhite)) << "system 1's pointer";
  EXPECT_FALSE(IsLitNear(picture, 467 - 24, 1261, kWhite));
  EXPECT_TRUE(IsLitNear(picture, 13, 969, kWhite) || IsLitNear(picture, 20, 969, kWhite)) << "separator line";
}

TEST_F(MfdSystemPagesTest, TheCombinedStripTabulatesTheHydraulicsBesideAFullHeightPage) {
  SetPressuresForTheTable();
  // With a full-height page on MFD 2, MFD 1's strip carries the hydraulics as a table as well as
  // the compact surface picture.
  PowerAll(4, kOtherPage, 4);  // MFD2 on the engine primary page
  Record(RenderMfd1);

  EXPECT_EQ(Shown("0", kWhite), 2) << "the flap dial's label, and a parking-brake pressure of 0 reads 0";
  EXPECT_EQ(Shown("2995", kWhite), 1);
  EXPECT_EQ(Shown("3000", kWhite), 1);
  // A standby pressure of 0 becomes a dash even though its flag is set, unlike the parking brake,
  // whose 0 is printed.
  EXPECT_EQ(Shown("-", kWhite), 3) << "standby at 0, system 3 and quantity 1 not available";
  EXPECT_EQ(Shown("50", kWhite), 1);
  EXPECT_EQ(Shown("90", kWhite), 1);
  EXPECT_EQ(Shown("PFCS", kWhite), 0) << "the compact picture has no title";
  EXPECT_EQ(Shown("SPOILERS", kWhite), 1);
  EXPECT_EQ(Shown("FLAP", kWhite), 1);
  EXPECT_EQ(Shown("HYD QTY", kWhite), 1);
  int grey_lines = 0;
  for (const gdi::CallRecord* r : recorder_.Of("DrawLine")) grey_lines += r->pen.colour == drawing_.ScaleColour(kGrey);
  EXPECT_EQ(grey_lines, 9);
  EXPECT_EQ(ShapesAt(578, 1121).size(), 1u) << "left elevator of the compact picture";
}

TEST_F(MfdSystemPagesTest, NoTwoTextsOverlapOnTheElectricalPageOrTheLowerStrips) {
  SetElectricalReadings();
  PowerAll(4, 0, 6);
  // Overlaps from all the screens are gathered and asserted once at the end, so one run lists
  // every colliding pair.
  std::vector<std::string> overlaps = OverlappingTexts("ELEC", TextsOf([&] { DrawThrough(RenderMfd1); }));
  // External power on both sides, as on the ground before start.
  electrics_->control.dcExtPower = 1;
  electrics_->out.DCextPower.SourceVoltage = 28;
  electrics_->control.acExtPower = 1;
  electrics_->out.acA.ACExtPower.SourceVoltage = 115;
  Table() = {};
  for (const std::string& pair : OverlappingTexts("ELEC, external power", TextsOf([&] { DrawThrough(RenderMfd1); })))
    overlaps.push_back(pair);
  const auto add = [&](const char* screen, DisplayRenderer renderer) {
    Table() = {};
    for (const std::string& pair : OverlappingTexts(screen, TextsOf([&] { DrawThrough(renderer); })))
      overlaps.push_back(pair);
  };
  SetPressuresAcrossTheScales();
  PowerAll(4, kOtherPage, kOtherPage);
  add("MFD 2 strip", RenderMfd2);
  SetPressuresForTheTable();
  PowerAll(4, kOtherPage, 4);
  add("combined strip", RenderMfd1);
  EXPECT_TRUE(overlaps.empty()) << OneToALine(overlaps);
}

TEST_F(MfdSystemPagesTest, SurfacePointersTurnAboutTheirPivots) {
  const struct {
    int8_t rudder, elevator;
    uint8_t spoiler;
    double rudder_dgr, left_elevator_dgr, right_elevator_dgr, left_spoiler_dgr, right_spoiler_dgr;
    const char* note;
  } kRows[] = {
      {0, 0, 0, 0, 90, -90, 90, -90, "neutral: rudder down, the others outboard"},
      {-128, 64, 255, 42.5, 140, -140, 170, -170, "full travel"},
  };
  for (const auto& row : kRows) {
    FCECU_data_type& ind = flight_controls_->FCECU;
    ind.Rudder_ind = row.rudder;
    ind.Elevator0_ind = ind.Elevator1_ind = row.elevator;
    ind.SpoilerLO_ind = ind.SpoilerLI_ind = ind.SpoilerRO_ind = ind.SpoilerRI_ind = row.spoiler;
    PowerAll(4, kOtherPage, kOtherPage);
    Record(RenderMfd1);
    const struct {
      double x, y, angle;
    } kPointers[] = {{498, 1218, row.rudder_dgr},         {442, 1218, row.left_elevator_dgr},
                     {554, 1218, row.right_elevator_dgr}, {304, 1159, row.left_spoiler_dgr},
                     {205, 1159, row.left_spoiler_dgr},   {692, 1159, row.right_spoiler_dgr},
                     {791, 1159, row.right_spoiler_dgr}};
    for (const auto& p : kPointers) {
      const std::vector<const gdi::CallRecord*> shapes = ShapesAt(p.x, p.y);
      ASSERT_EQ(shapes.size(), 1u) << row.note << " at " << p.x;
      EXPECT_NEAR(Rotation(*shapes[0]), p.angle, 1e-3) << row.note << " at " << p.x;
    }
    // One rudder, two elevators and four spoilers make seven, so no other filled shape may appear
    // on this strip.
    EXPECT_EQ(recorder_.Of("FillPolygon").size(), 7u) << row.note;
  }
}

TEST_F(MfdSystemPagesTest, PenWidthsFollowThePlace) {
  PowerAll(4, kOtherPage, kOtherPage);
  const struct {
    uint8_t variant;
    float width;
  } kRows[] = {{0, 7.5f}, {1, 6}, {2, 6}};
  for (const auto& row : kRows) {
    Record(RenderMfd2, row.variant);
    const std::vector<const gdi::CallRecord*> arcs = recorder_.Of("DrawArc");
    ASSERT_FALSE(arcs.empty());
    EXPECT_FLOAT_EQ(arcs[0]->pen.width, row.width) << int{row.variant};
    // These widths are shared by the drawing code and are read after the redraw, so they show what
    // the variant just drawn left in them. In variants 1 and 2 the arc's 6 is wider than the
    // general pen's 5.
    EXPECT_FLOAT_EQ(MfdPenWidth, row.variant == 0 ? 7.5f : 5.0f);
    EXPECT_FLOAT_EQ(MfdWidePenWidth, row.variant == 0 ? 12.0f : 8.0f);
  }
}

TEST_F(MfdSystemPagesTest, WithoutTheirBlocksThePageAndStripsDrawNothingAndKeepTheirInterval) {
  DisplayBlocks().electricsData_ = nullptr;
  DisplayBlocks().Hydraulical_ = nullptr;
  DisplayBlocks().FlightControls_ = nullptr;
  PowerAll(4, 0, 0);
  Record(RenderMfd1);
  EXPECT_EQ(uint32_t{Table().MFD1_interval[kDisplayVariantPopupWindow]}, 4u);
  // The next Record discards these calls, so this redraw is checked only for returning true
  // without its blocks. The text and line counts at the end belong to the last redraw of MFD 1.
  Record(RenderMfd2);
  PowerAll(4, 0, 4);
  Record(RenderMfd1);
  int texts = 0;
  for (const gdi::CallRecord& r : recorder_.records) texts += r.has_text;
  EXPECT_EQ(texts, 0);
  EXPECT_EQ(recorder_.Of("DrawLine").size(), 1u) << "only the separator line";
}

}  // namespace
