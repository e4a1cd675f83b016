/*
 * Turns engine, fuel, air-data and icing values into coloured text for the engine pages. A page
 * passes its inputs and a layout table to the upper, fuel flow and lower passes; the layout gives
 * the positions and a flag that switches on the primary page's own texts. Numbers are rounded or
 * cut before formatting, and text goes through EnginePageInputs::Text to DrawCellText, which
 * relies on FontFaceSelector being set beforehand. Message counters sit in one static object, so
 * the result depends on earlier redraws, and calling a pass twice in one redraw would advance them
 * twice.
 */
#include "display/EngineReadouts.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "blocks/AirSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/StallSystemData.h"
#include "display/FontsSubsystem.h"
#include "display/GraphicalSubsystem.h"
#include "framework/SaturatingCast.h"

using namespace engine_colours;

namespace {

constexpr uint8_t kLeft = 0;
constexpr uint8_t kRight = 1;
constexpr uint8_t kCentre = 2;

// Fuel figures are taken as pounds and multiplied by this only when the KG setting is on.
constexpr double kKgPerLb = 0.45359237;
// Messages are shown inverse for this many redraws, then plain.
constexpr uint16_t kInverseRedraws = 79;
// A starting value counted down to zero, unlike kInverseRedraws, which is a limit counted up to.
constexpr uint16_t kIcingInverseRedraws = 40;
// The highest phase, not the number of phases: the counter runs 0 to 15, which is 16 redraws a
// cycle.
constexpr uint16_t kBalancePhases = 15;
// Phases 9 to 15 show the text, so it is visible for 7 redraws out of 16.
constexpr uint16_t kBalanceShownAbove = 8;
constexpr uint8_t kConditionLeverMax = 4;

// A message shown for a long time keeps its count instead of wrapping back
// into the inverse phase.
void Advance(uint16_t& counter) {
  if (counter < std::numeric_limits<uint16_t>::max()) ++counter;
}

// Cut toward zero, then down to a multiple of five the same way.
int32_t CutToFives(double value) { return SaturatingCast<int32_t>(value) / 5 * 5; }

bool IsKg(const EFISSystemData& efis) { return efis.FUEL_KG_UNITS != 0; }

}  // namespace

// The bounds are tested in rising order, so t1, t2 and t3 must not decrease or a band is never
// reached. NaN fails each comparison and gets c3. Callers give two neighbouring bands the same
// colour to merge them.
uint32_t PickBandColour(double value, double t1, double t2, double t3, uint32_t c0, uint32_t c1, uint32_t c2,
                        uint32_t c3) {
  if (value <= t1) return c0;
  if (value <= t2) return c1;
  if (value <= t3) return c2;
  return c3;
}

uint32_t TorqueColour(double prop_trq) {
  return BandColourToDraw(PickBandColour(prop_trq + 0.45, -1, 98.02, 106, kBandWhite, kWhite, kYellow, kRed));
}
// With a limit of 100, yellow starts above 98.39 and red above 100.3. At -1 or less the band gives
// kBandWhite, which has to be turned into plain white before drawing.
uint32_t NhColour(double nh, double nh_limit) {
  return BandColourToDraw(
      PickBandColour(nh, -1, nh_limit + 0.3 - 1.91, nh_limit + 0.3, kBandWhite, kWhite, kYellow, kRed));
}
// 1025 is still white, 1026 to 1071 yellow and 1072 red. The bound at 600 has no visible effect,
// as both bands beside it are white.
uint32_t PropColour(int32_t prop_rpm) {
  return PickBandColour(prop_rpm, 600, 1025, 1071, kWhite, kWhite, kYellow, kRed);
}
uint32_t IttColour(double itt, double itt_limit) {
  return PickBandColour(itt, -1, itt_limit - 16, itt_limit, kWhite, kWhite, kYellow, kRed);
}
// A temperature equal to green_from is still yellow. White runs from just above it to 107, yellow
// to 125, then red, so green_from must stay below 107 for white to appear.
uint32_t OilTemperatureColour(double oil_temp, double green_from) {
  return PickBandColour(oil_temp, green_from, 107, 125, kYellow, kWhite, kYellow, kRed);
}
// White only above 61 and up to 72, yellow on both sides. The last two bands share a colour, so
// passing 100 changes nothing.
uint32_t OilPressureColour(double oil_press) {
  return PickBandColour(oil_press, 61, 72, 100, kYellow, kWhite, kYellow, kYellow);
}

// The format must consume exactly one int. Output longer than 15 characters is cut, and the zeroed
// buffer keeps the text terminated.
ReadoutText FormatReadout(const char* format, int32_t value) {
  ReadoutText t{};
  std::snprintf(t.text, sizeof t.text, format, value);
  return t;
}

bool HasFreshReadings(const FADEC_engines_type& e) { return e.FADEC_electrical_power_available != 0; }

// Adding 0.5 before floor sends halves upwards: 2.5 gives 3 and -2.5 gives -2. The saturating cast
// then keeps huge values from overflowing.
int32_t RoundedReadout(double value) { return SaturatingCast<int32_t>(std::floor(value + 0.5)); }

void DrawTenthsReadout(const EnginePageInputs& in, double value, const TextSpot& whole, const TextSpot& tenths,
                       uint32_t colour) {
  char text[32];
  // Rounds halves upwards first, so printf only has to print the tenth. 95.26 becomes 95.3 and
  // prints as " 95.3", which is split into " 95." and "3"; the decimal point stays with the whole
  // part.
  const int length = std::snprintf(text, sizeof text, "%5.1f", std::floor(value * 10 + 0.5) / 10);
  // snprintf returns the length it needed, so a number too long for the buffer draws nothing
  // instead of a cut one. This also keeps the index length - 1 valid.
  if (length <= 0 || length >= static_cast<int>(sizeof text)) return;
  // The last digit must be copied before the next line overwrites it with the terminator.
  const char last[2] = {text[length - 1], 0};
  text[length - 1] = 0;
  in.Text(whole, text, colour);
  in.Text(tenths, last, colour);
}

// Created zeroed on the first call and kept for the life of the program. Callers get a reference,
// so their changes carry over to the next redraw and to the other page.
EngineMessageCounters& EngineMessages() {
  static EngineMessageCounters counters{};
  return counters;
}

// The entries follow the member order of EngineReadoutLayout, and each pair is engine 1 then
// engine 2. A member added or moved in the struct needs the same change in both tables, or later
// spots shift to the wrong text.
const EngineReadoutLayout kEdPrimaryReadouts{
    {{128, 44, kCentre, 24}, {876, 44, kCentre, 24}},
    {{128, 160, kCentre, 22}, {876, 160, kCentre, 22}},
    {{157, 102, kRight, 24}, {906, 102, kRight, 24}},
    {{143, 120, kLeft, 18}, {892, 120, kLeft, 18}},
    {501, 58, kCentre, 22},
    {418, 66, 160, 45},
    {501, 362, kCentre, 22},
    {405, 370, 184, 45},
    {{40, 631, kLeft, 22}, {962, 631, kRight, 22}},
    {{40, 673, kLeft, 18}, {962, 673, kRight, 18}},
    {{77, 701, kCentre, 24}, {925, 701, kCentre, 24}},
    {{40, 846, kLeft, 22}, {906, 846, kLeft, 22}},
    {{40, 888, kLeft, 18}, {868, 888, kLeft, 18}},
    {{40, 916, kLeft, 24}, {975, 916, kRight, 24}},
    {505, 1010, kCentre, 20},
    {504, 1065, kCentre, 18},
    {504, 1110, kCentre, 18},
    {597, 1170, kCentre, 18},
    {405, 1165, kLeft, 20},
    {497, 972, kCentre, 20},
    {{471, 1059, kRight, 22}, {535, 1059, kLeft, 22}},
    {{471, 1105, kRight, 22}, {535, 1105, kLeft, 22}},
    {581, 1164, kRight, 22},
    {499, 1209, kCentre, 22},
    {346, 1217, 300, 45},
    {498, 1255, kCentre, 18},
    true,
};

// Same order as the table above. The final false turns off the primary page's texts and lets BLEED
// appear without a bleed mode.
const EngineReadoutLayout kEnginePageReadouts{
    {{128, -6, kCentre, 24}, {876, -6, kCentre, 24}},
    {{128, 95, kCentre, 20}, {876, 95, kCentre, 20}},
    {{157, 49, kRight, 22}, {906, 49, kRight, 22}},
    {{143, 59, kLeft, 18}, {892, 59, kLeft, 18}},
    {501, 71, kCentre, 22},
    {418, 79, 160, 45},
    {501, 220, kCentre, 22},
    {405, 228, 184, 45},
    {{75, 318, kLeft, 16}, {927, 318, kRight, 16}},
    {{75, 357, kLeft, 14}, {927, 357, kRight, 14}},
    {{75, 387, kLeft, 22}, {927, 387, kRight, 22}},
    {{75, 474, kLeft, 16}, {927, 474, kRight, 16}},
    {{75, 513, kLeft, 14}, {927, 513, kRight, 14}},
    {{75, 543, kLeft, 22}, {927, 543, kRight, 22}},
    {500, 601, kCentre, 20},
    {504, 652, kCentre, 18},
    {504, 705, kCentre, 18},
    {597, 765, kCentre, 18},
    {405, 761, kLeft, 20},
    {497, 558, kCentre, 20},
    {{471, 640, kRight, 22}, {535, 640, kLeft, 22}},
    {{471, 696, kRight, 22}, {535, 696, kLeft, 22}},
    {581, 759, kRight, 22},
    {499, 805, kCentre, 22},
    {346, 813, 300, 45},
    {498, 851, kCentre, 18},
    false,
};

void DrawCellText(GraphicalSubsystem& drawing, const FontsSubsystem& fonts, gdiplus::Graphics* graphics,
                  const TextSpot& spot, const char* text, uint32_t colour) {
  // The text must be zero-terminated, as strlen supplies the count.
  drawing.DrawTextN(graphics, fonts.Font(spot.cell + FontFaceSelector), text, static_cast<int32_t>(std::strlen(text)),
                    spot.x, spot.y, colour, spot.alignment, 0);
}

void DrawCellText(GraphicalSubsystem& drawing, const FontsSubsystem& fonts, gdiplus::Graphics* graphics,
                  const TextSpot& spot, const char16_t* text, uint32_t colour) {
  // The wide overload serves the degree unit, which is outside ASCII, and passes -1 instead of a
  // counted length.
  drawing.DrawText(graphics, fonts.Font(spot.cell + FontFaceSelector), text, -1, spot.x, spot.y, colour, spot.alignment,
                   0);
}

void EnginePageInputs::Text(const TextSpot& spot, const char* text, uint32_t colour) const {
  DrawCellText(drawing, fonts, graphics, spot, text, colour);
}

void EnginePageInputs::Text(const TextSpot& spot, const char16_t* text, uint32_t colour) const {
  DrawCellText(drawing, fonts, graphics, spot, text, colour);
}

void EnginePageInputs::Box(const BoxSpot& box, uint32_t colour) const {
  drawing.FillRect(graphics, box.x, box.y, box.width, box.height, colour);
}

namespace {

// Black on a white box while inverse, else white.
void InverseOrPlain(const EnginePageInputs& in, const TextSpot& spot, const BoxSpot& box, const char* text,
                    bool is_inverse) {
  if (is_inverse) {
    // The box has to be filled before the text, or it would cover it.
    in.Box(box, kWhite);
    in.Text(spot, text, kBlack);
  } else {
    in.Text(spot, text, kWhite);
  }
}

void DrawRatingTexts(const EnginePageInputs& in, const EngineReadoutLayout& layout, int n) {
  const FADEC_engines_type& e = in.fadec.FADEC_engines[n];
  const uint8_t mode = e.engine_rating_mode;
  // The mode indexes rating_names, so the range check must come first; a mode outside the table
  // draws nothing.
  if (mode < FADECSystemData::kRatingNames) {
    // The names are zero-padded to their cell, not always terminated.
    char name[FADECSystemData::kRatingNameChars + 1] = {};
    // The buffer is one character longer than a name and starts zeroed, so a name that fills its
    // whole cell still ends properly.
    std::memcpy(name, in.fadec.rating_names[mode], FADECSystemData::kRatingNameChars);
    if (name[0] != 0) in.Text(layout.rating[n], name, mode != 0 ? kGreen : kWhite);
  }
}

void DrawBleed(const EnginePageInputs& in, const EngineReadoutLayout& layout, int n) {
  const FADEC_engines_type& e = in.fadec.FADEC_engines[n];
  if (e.CL_in_pos < kConditionLeverMax) return;
  // The ENGINE page skips this test, so there BLEED depends on the lever position alone.
  if (layout.is_primary_page && e.bleed_mode == 0) return;
  // Yellow needs rating mode 2 or 3 together with a bleed mode above 1: mode 2 with bleed mode 1
  // stays white.
  const bool is_high = (e.engine_rating_mode == 2 || e.engine_rating_mode == 3) && e.bleed_mode > 1;
  in.Text(layout.bleed[n], "BLEED", is_high ? kYellow : kWhite);
}

void DrawRatingPercent(const EnginePageInputs& in, const EngineReadoutLayout& layout, int n) {
  // A negative value shows dashes, while the percent sign is drawn in both cases. The width of 3
  // pads 85 to " 85".
  const int8_t percent = in.fadec.FADEC_engines[n].engine_rating_procent;
  if (percent < 0)
    in.Text(layout.percent[n], "---", kWhite);
  else
    in.Text(layout.percent[n], FormatReadout("%3d", int{percent}).text, kCyan);
  in.Text(layout.percent_sign[n], "%", kCyan);
}

}  // namespace

void DrawEngineUpperTexts(const EnginePageInputs& in, const EngineReadoutLayout& layout) {
  EngineMessageCounters& counters = EngineMessages();
  for (int n = 0; n < 2; ++n) DrawRatingTexts(in, layout, n);
  for (int n = 0; n < 2; ++n) DrawBleed(in, layout, n);
  for (int n = 0; n < 2; ++n) DrawRatingPercent(in, layout, n);

  // Either unit is enough to show the message.
  if (in.pcu.PCUs[0].outs_.uptrim != 0 || in.pcu.PCUs[1].outs_.uptrim != 0) {
    // Counted before the test, so the first redraw is number 1: redraws 1 to 79 are inverse and
    // the 80th is plain.
    Advance(counters.uptrim);
    InverseOrPlain(in, layout.uptrim, layout.uptrim_box, "UPTRIM", counters.uptrim <= kInverseRedraws);
  } else {
    // Clearing the count makes the message start inverse again the next time it appears.
    counters.uptrim = 0;
  }

  if (layout.is_primary_page &&
      (in.fadec.FADEC_engines[0].reduced_Np_landing != 0 || in.fadec.FADEC_engines[1].reduced_Np_landing != 0))
    in.Text(TextSpot{501, 0, kCentre, 22}, "REDUCED NP LANDING", kWhite);

  if (in.pcu.PCUs[0].Autofeather_armed != 0 || in.pcu.PCUs[1].Autofeather_armed != 0) {
    Advance(counters.autofeather);
    InverseOrPlain(in, layout.autofeather, layout.autofeather_box, "A/F ARM", counters.autofeather <= kInverseRedraws);
  } else {
    counters.autofeather = 0;
    // Shares its spot with A/F ARM and is reached only when neither unit is armed, so the two
    // never overlap.
    if (in.pcu.AutofeatherSelectLight != 0) in.Text(layout.autofeather, "A/F SELECT", kWhite);
  }
}

void DrawFuelFlowTexts(const EnginePageInputs& in, const EngineReadoutLayout& layout) {
  const bool is_kg = IsKg(in.efis);
  for (int n = 0; n < 2; ++n) {
    // Both units are cut to fives after any conversion. 1234 shows as 1230 PPH; in KG it is 559.7,
    // cut to 559 and then to 555.
    const double ff_lb = in.fadec.FADEC_engines[n].sensors.FF;
    in.Text(layout.ff_label[n], "FF", kWhite);
    in.Text(layout.ff_unit[n], is_kg ? "KG" : "PPH", kBlue);
    if (!HasFreshReadings(in.fadec.FADEC_engines[n]))
      in.Text(layout.ff_value[n], kNoReading, kWhite);
    else
      in.Text(layout.ff_value[n], FormatReadout("%d", CutToFives(is_kg ? ff_lb * kKgPerLb : ff_lb)).text, kWhite);
  }
}

namespace {

void DrawAirDataAndAvionicFlags(const EnginePageInputs& in) {
  const airdataDataOutputType& adc1 = in.air_data.ADC[0].outputs;
  const airdataDataOutputType& adc2 = in.air_data.ADC[1].outputs;
  // The weight-and-temperature test flag is the computer's self-test byte.
  const TextSpot flags{3, 1292, kLeft, 18};
  // The case of both must be tested first, or the first computer's text would hide that the second
  // is testing too.
  if (adc1.testActive != 0 && adc2.testActive != 0)
    in.Text(flags, "WTGS FAIL", kWhite);
  else if (adc1.testActive != 0)
    in.Text(flags, "WTG1 FAIL", kWhite);
  else if (adc2.testActive != 0)
    in.Text(flags, "WTG2 FAIL", kWhite);

  const EFISSystemData& efis = in.efis;
  const bool is_display_failed = efis.PFD1_.blank != 0 || efis.MFD1_.blank != 0 || efis.ED_.blank != 0 ||
                                 efis.MFD2_.blank != 0 || efis.PFD2_.blank != 0;
  // One text stands for several causes, and any one of them is enough: the brightness flag, a
  // blank display or an invalid air-data computer.
  if (in.air.logic.toEFISreducebrightness != 0 || is_display_failed || adc1.invalid != 0 || adc2.invalid != 0)
    in.Text(TextSpot{999, 1292, kRight, 18}, "AVIONIC", kWhite);
}

// Both tests share the two spots on each side; a later one covers an earlier.
void DrawTestResult(const EnginePageInputs& in, const char* title, const char* state, uint32_t state_colour) {
  // The element type is int16_t so that x can go into the TextSpot braces without a narrowing
  // conversion.
  for (int16_t x : {int16_t{111}, int16_t{891}}) {
    in.Text(TextSpot{x, 526, kCentre, 18}, title, kWhite);
    in.Text(TextSpot{x, 572, kCentre, 18}, state, state_colour);
  }
}

void DrawGroundTests(const EnginePageInputs& in) {
  const PCUSystemData& pcu = in.pcu;
  // Once performed is set, the result replaces the progress text even if the counter is still
  // running.
  if (pcu.AF_test_counter != 0 && pcu.AF_test_performed == 0)
    DrawTestResult(in, "A/F TEST", "IN PROG", kWhite);
  else if (pcu.AF_test_performed != 0)
    DrawTestResult(in, "A/F TEST", pcu.AF_test_result != 0 ? "PASSED" : "FAIL",
                   pcu.AF_test_result != 0 ? kGreen : kRed);

  if (pcu.OSG1MinuteTimer != 0 && pcu.OSG_test_performed == 0) {
    DrawTestResult(in, "OSG TEST", "IN PROG", kWhite);
  } else if (pcu.OSG_test_performed != 0) {
    // Result 1 is a pass and 2 a failure; any other value, including 0, shows ABORT.
    if (pcu.OSG_test_result == 1)
      DrawTestResult(in, "OSG TEST", "PASSED", kGreen);
    else if (pcu.OSG_test_result == 2)
      DrawTestResult(in, "OSG TEST", "FAIL", kRed);
    else
      DrawTestResult(in, "OSG TEST", "ABORT", kWhite);
  }
}

}  // namespace

void DrawEngineLowerTexts(const EnginePageInputs& in, const EngineReadoutLayout& layout) {
  EngineMessageCounters& counters = EngineMessages();
  const bool is_kg = IsKg(in.efis);
  for (int n = 0; n < 2; ++n) {
    in.Text(layout.nl_label[n], "NL", kWhite);
    in.Text(layout.nl_unit[n], "%RPM", kBlue);
    // NL is cut toward zero, not rounded: 87.9 shows 87.
    if (!HasFreshReadings(in.fadec.FADEC_engines[n]))
      in.Text(layout.nl_value[n], kNoReading, kWhite);
    else
      in.Text(layout.nl_value[n],
              FormatReadout("%d", SaturatingCast<int32_t>(in.fadec.FADEC_engines[n].sensors.NL)).text, kWhite);
  }

  in.Text(layout.fuel_label, "FUEL", kWhite);
  in.Text(layout.quantity_unit, is_kg ? "KG" : "LBS", kBlue);
  in.Text(layout.fuel_temperature_unit, u"\u00B0C", kBlue);
  in.Text(layout.air_temperature_unit, u"\u00B0C", kBlue);
  in.Text(layout.sat_label, "SAT", kWhite);

  const bool is_imbalanced = in.fuel.fuel_disbalance != 0;
  if (is_imbalanced) {
    // Stepping past 15 wraps to 0. The phase is kept when the imbalance ends, so the next one
    // resumes the cycle where it stopped; from 0 the text first appears on the ninth redraw.
    if (++counters.balance > kBalancePhases) counters.balance = 0;
    if (counters.balance > kBalanceShownAbove) in.Text(layout.balance, "[BALANCE]", kYellow);
  }

  for (int n = 0; n < 2; ++n) {
    // 2503 pounds shows as 2500, or as 1135 in KG. An imbalance turns both quantities yellow,
    // including during the phases when the message is hidden.
    const double quantity_lb = in.fadec.FADEC_engines[n].sensors.fuel_quantity;
    in.Text(layout.quantity[n], FormatReadout("%d", CutToFives(is_kg ? quantity_lb * kKgPerLb : quantity_lb)).text,
            is_imbalanced ? kYellow : kWhite);
  }
  for (int n = 0; n < 2; ++n) {
    // The plus sign is forced, so 5 prints "+5". The colour uses the uncut value: yellow up to and
    // including 0, white to 71, red above.
    const double t = in.fadec.FADEC_engines[n].sensors.engine_base_temp;
    in.Text(layout.fuel_temperature[n], FormatReadout("%+2d", SaturatingCast<int32_t>(t)).text,
            PickBandColour(t, 0, 71, 100, kYellow, kWhite, kRed, kRed));
  }

  // A source index outside the two computers shows no value.
  const int32_t source = in.efis.ED_ADC_source;
  // The source is used as an index into ADC, so the check must stay ahead of the read.
  if (source == 0 || source == 1)
    in.Text(layout.air_temperature,
            FormatReadout("%+2d", SaturatingCast<int32_t>(in.air_data.ADC[source].outputs.SAT)).text, kWhite);

  if (in.stall.ice_detected != 0) {
    // With the switch on, the message is inverse while the count lasts, then white; with it off,
    // it is yellow.
    if (in.stall.REF_SPEED_switch != 0)
      InverseOrPlain(in, layout.ice, layout.ice_box, "ICE DETECTED", counters.icing > 0);
    else
      in.Text(layout.ice, "ICE DETECTED", kYellow);
    // Counts down in both switch positions, after the test above, so a full count gives 40 inverse
    // redraws. If the switch goes on after 30 redraws of ice, only 10 remain.
    if (counters.icing > 0) --counters.icing;
  } else {
    // Reloaded on each redraw without ice, so every new detection starts with the full count.
    counters.icing = kIcingInverseRedraws;
  }
  if (in.stall.REF_SPEED_switch != 0) in.Text(layout.ref_speed, "[INCR REF SPEED]", kWhite);

  // What follows uses fixed positions near the foot and sides of the primary page, not layout
  // entries, so the ENGINE page must leave here.
  if (!layout.is_primary_page) return;
  if (in.fadec.FADEC_engines[0].FADEC_failure != 0 || in.fadec.FADEC_engines[1].FADEC_failure != 0)
    in.Text(TextSpot{498, 1292, kCentre, 18}, "POWERPLANT", kWhite);
  DrawAirDataAndAvionicFlags(in);
  DrawGroundTests(in);
}
