// FUEL (page 33): weights and reserves, flow with times and range, the fuel
// summary, landing weight with economy, and flows by source. The labels and
// fields are built on a fresh drawing; the values are written on every one.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "blocks/AirdataSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FDESystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduFormat.h"
#include "fms/cdu/CduFuelFormat.h"
#include "fms/cdu/CduKeys.h"
#include "fms/cdu/CduScreen.h"
#include "framework/SaturatingCast.h"

namespace {

using namespace cdu_screen;

// The number of sub-pages bounds the sub-page test, sizes kLayouts and is printed after the slash
// in the title. A sub-page added here needs its own kLayouts row and a case in the switch of
// DrawCduFuelPage. An array element left without an initializer would be zeroed, and its
// unit_column of 0 would then put the weight unit at column 0.
constexpr uint16_t kFuelSubPages = 5;
constexpr uint8_t kListAirportsOnly = 1;  // a LIST opened from here offers airports
constexpr double kSecondsPerHour = 3600.0;
constexpr double kShortDistance_nm = 10.0;  // below it the distance shows hundredths
constexpr double kLowestEconomyTas_kt = 50.0;

struct Label {
  const char* text;
  uint8_t column;
  uint8_t row;
};
// One line-select field as SetLineSelectField takes it. The index picks the entry in
// coursors.fields, while the id tells the entered value's use. Ids are unique only within a
// sub-page: 10001 is the basic weight on sub-page 1 but a fuel flow on 2, 3 and 5, so an id has to
// be read together with the sub-page.
struct Field {
  uint8_t index;
  uint8_t kind;
  uint8_t column;
  uint8_t row;
  uint8_t length;
  uint16_t id;
};
constexpr uint8_t kWhole = cdu_field::kWhole;

// Sub-page 1 without the PAX line, which depends on the average passenger weight.
constexpr Label kWeightLabels[] = {
    {"BASIC WT", 0, 1}, {"CARGO", 0, 5},     {"ZFW", 0, 7},           {"GROSS WT", 0, 9},     {"ALTERNATE", 15, 1},
    {"HOLD", 20, 3},    {"EXTRA", 19, 5},    {"TOTAL RESRVS", 12, 7}, {"FUEL ONBOARD", 12, 9},
};
constexpr Field kWeightFields[] = {
    {1, kWhole, 2, 2, 5, 10001},   {3, kWhole, 2, 6, 5, 10003},   {4, kWhole, 2, 8, 5, 10004},
    {6, kWhole, 19, 2, 5, 10006},  {7, kWhole, 19, 4, 5, 10007},  {8, kWhole, 19, 6, 5, 10008},
    {9, kWhole, 19, 8, 5, 10009},  {10, kWhole, 19, 10, 5, 10010},
};
// The count goes between the brackets of "PAX(   )@", columns 4 to 6. It shares index 2 and id
// 10002 with kPaxWeightField, so only one of the two may be declared at a time, and the sign of
// pax_weight tells which one it was.
constexpr Field kPaxCountField{2, kWhole, 4, 3, 3, 10002};
constexpr Field kPaxWeightField{2, kWhole, 2, 4, 5, 10002};

constexpr Label kTimeLabels[] = {
    {"FUEL FLOW", 0, 1}, {"GS", 22, 1},  {"T/O", 0, 3},         {"ELAPSED", 11, 3},   {"TO", 0, 4},
    {"NM", 22, 4},       {"ETA UTC", 0, 5}, {"LCL", 4, 6},      {"NOW", 3, 7},        {"OVHD", 14, 7},
    {"FUEL ONBRD", 7, 8}, {"ENDURANCE", 7, 9}, {"RANGE", 7, 10},
};
// The local time offset field covers columns 1 and 2 of row 6 only; the sign at column 0 lies
// outside it.
constexpr Field kTimeFields[] = {
    {1, kWhole, 1, 2, 5, 10001},
    {2, cdu_field::kText, 3, 4, 5, 10002},
    {3, kWhole, 1, 6, 2, 10003},
    {6, kWhole, 20, 2, 4, 10006},
};

constexpr Label kSummaryLabels[] = {
    {"FUEL FLOW", 0, 1}, {"GS", 22, 1},      {"FUEL", 0, 3},     {"AT DEPARTURE", 2, 4}, {"USED", 2, 5},
    {"ONBOARD", 2, 6},   {"REQUIRED", 2, 7}, {"OVERHEAD", 2, 8}, {"RESERVES", 2, 9},     {"EXCESS", 2, 10},
};
constexpr Field kSummaryFields[] = {{1, kWhole, 1, 2, 5, 10001}, {6, kWhole, 20, 2, 4, 10006}};

// Row 8 has no label here because its word changes with the wind; WriteFuelEconomy writes it on
// every drawing.
constexpr Label kEconomyLabels[] = {
    {"GROSS WT", 0, 2},  {"FUEL ONBOARD", 0, 3}, {"LANDING WT", 0, 4}, {"OVERHEAD", 0, 5},
    {"GND NM/LB", 0, 6}, {"AIR NM/LB", 0, 7},    {"ESAD", 0, 9},       {"TEMP", 0, 10},
};

constexpr Label kSourceLabels[] = {{"FLOW", 9, 1}, {"USED", 19, 1}, {"ENG 1", 0, 2}, {"ENG 2", 0, 4}, {"APU", 0, 6}};
constexpr Field kSourceFields[] = {
    {1, kWhole, 9, 2, 5, 10001},  {2, kWhole, 9, 4, 5, 10002},  {3, kWhole, 9, 6, 5, 10003},
    {6, kWhole, 19, 2, 5, 10006}, {7, kWhole, 19, 4, 5, 10007}, {8, kWhole, 19, 6, 5, 10008},
};

// What a rebuild puts on a sub-page before any value is written. The spans own nothing and point
// at the constant tables above.
struct SubPageLayout {
  std::span<const Label> labels;
  std::span<const Field> fields;
  int unit_column;  // where the weight unit is named on row 1; -1 not named
};
// Indexed by sub-page minus 1, so the order of the rows is the order of the sub-pages. The economy
// row has an empty field list, which leaves that sub-page without anything to enter.
constexpr SubPageLayout kLayouts[kFuelSubPages] = {
    {kWeightLabels, kWeightFields, -1},
    {kTimeLabels, kTimeFields, 10},
    {kSummaryLabels, kSummaryFields, 10},
    {kEconomyLabels, {}, 10},
    {kSourceLabels, kSourceFields, 15},
};

// The destination ident after eight blanks, or "-----   ".
void WriteDestination(FMCInterfaceType& screen, const char* ident, int column, int row) {
  // The blanks go first because an ident shorter than the one before would leave its last letters
  // standing. They also wipe whatever follows within eight columns, so text placed there has to be
  // written after this call.
  WriteValue(screen, ident[0] != '\0' ? "        " : "-----   ", column, row);
  if (ident[0] != '\0') WriteValue(screen, ident, column, row);
}

}  // namespace

// Settles which sub-page is shown and whether entered estimates survive, then refreshes the
// predictions, builds the fixed parts if needed and hands over to one writer. The order matters:
// the writers read the flow, speed and destination values from the unit's state, and a rebuild
// clears the screen they write on.
void CFMSSystem::DrawCduFuelPage(FMCUnitType& unit, bool first_drawing) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  e.sub_page_count = kFuelSubPages;
  if (s.fuel_page_mode >= 1 && s.fuel_page_mode <= kFuelSubPages) {
    // A requested sub-page opens as though it had been on show already, so
    // a ground speed or flow the pilot entered stays.
    e.sub_page = s.fuel_page_mode;
    // The request is good for one drawing. Left set, it would force the same sub-page on every
    // drawing and the pilot could not leave it.
    s.fuel_page_mode = 0;
    s.sub_page_redraw = 0;
    s.last_drawn_sub_page = e.sub_page;
  } else if (s.sub_page_redraw || first_drawing) {
    // On any other fresh drawing the marks for an entered speed and flow are dropped, and this
    // must come before UpdateFuelPredictions runs.
    s.fuel_ground_speed_manual = 0;
    s.fuel_flow_estimate_manual = 0;
  }

  // Taken after the branch above, which may have cleared sub_page_redraw: a requested sub-page is
  // built only when first_drawing is set.
  const bool rebuild = s.sub_page_redraw || first_drawing;
  UpdateFuelPredictions(unit, rebuild);
  const int sub_page = e.sub_page;
  const bool known_sub_page = sub_page >= 1 && sub_page <= kFuelSubPages;

  if (rebuild) {
    ClearCduScreen(unit);
    // Every key field goes, R5 (index 10) too: sub-page 1 declares it and no
    // other sub-page may keep it.
    for (int i = 0; i <= cdu_key::kLastLineSelect; ++i) unit.coursors.fields[i].kind = 0;
    unit.coursors.active_field = 0;
    unit.coursors.editing = 0;
    char text[8];
    WriteCduText(unit, "FUEL", 7, 0, kGreen, kLarge);
    snprintf(text, sizeof text, "%1d", sub_page);
    WriteCduText(unit, text, 14, 0, kGreen, kLarge);
    WriteCduText(unit, "/", 15, 0, kGreen, kLarge);
    snprintf(text, sizeof text, "%1d", kFuelSubPages);
    WriteCduText(unit, text, 16, 0, kGreen, kLarge);
    WriteCduText(unit, "m", 18, 0, kGreen, kLarge);

    // Guards the index into kLayouts. With a sub-page outside 1 to 5 only the title is drawn, and
    // the switch below writes no values.
    if (known_sub_page) {
      const SubPageLayout& layout = kLayouts[sub_page - 1];
      for (const Label& l : layout.labels) WriteCduText(unit, l.text, l.column, l.row, kWhite, kSmall);
      for (const Field& f : layout.fields) SetLineSelectField(unit, f.index, f.kind, f.column, f.row, f.length, f.id, -1);
      if (layout.unit_column >= 0) {
        const bool kilograms = efisData && efisData->FUEL_KG_UNITS;
        WriteCduText(unit, kilograms ? "KGS" : "LBS", static_cast<uint8_t>(layout.unit_column), 1, kGreen, kSmall);
      }
      if (sub_page == 1) {
        // With an average passenger weight the line takes a head count, without one it takes the
        // passenger load itself as a weight on row 4. The choice is made on a rebuild only, so the
        // label and the field stay matched.
        const bool counted = unit.fuel.pax_weight > 0;
        WriteCduText(unit, counted ? "PAX(   )@" : "PAX", 0, 3, kWhite, kSmall);
        const Field& f = counted ? kPaxCountField : kPaxWeightField;
        SetLineSelectField(unit, f.index, f.kind, f.column, f.row, f.length, f.id, -1);
      }
      if (sub_page == 5) WriteCduText(unit, "TOTAL", 0, 10, kWhite, kLarge);
    }
  }

  switch (sub_page) {
    case 1: WriteFuelWeights(unit); break;
    case 2: WriteFuelTimes(unit, rebuild); break;
    case 3: WriteFuelSummary(unit, rebuild); break;
    case 4: WriteFuelEconomy(unit, rebuild); break;
    case 5: WriteFuelBySource(unit, rebuild); break;
    default: break;
  }
  s.list_available_kinds = kListAirportsOnly;
}

void CFMSSystem::WriteFuelWeights(FMCUnitType& unit) {
  FMCInterfaceType& screen = unit.interfce;
  const FMC_fuel_type f = unit.fuel;  // a copy: the record is packed
  const double k = weightUnitFactor;
  // Left and right value of each line, all in pounds, for screen rows 2, 4, 6, 8 and 10. The
  // values end at columns 6 and 23, the last columns of the five-wide fields in kWeightFields.
  // Zero or less counts as not known.
  const double rows[5][2] = {
      {static_cast<double>(f.basic_weight), static_cast<double>(f.alternate_fuel_lbs)},
      {static_cast<double>(f.pax_load), static_cast<double>(f.hold_fuel_lbs)},
      {static_cast<double>(f.cargo), static_cast<double>(f.extra_fuel_lbs)},
      {static_cast<double>(f.zero_fuel_weight), static_cast<double>(f.total_reserves)},
      {static_cast<double>(f.gross_weight), f.fuel_onboard_lbs},
  };
  char text[16];
  for (int i = 0; i < 5; ++i) {
    const int row = 2 + 2 * i;
    FormatWeight(text, sizeof text, rows[i][0] > 0.0, rows[i][0], k, 5);
    WriteValueEndingAt(screen, text, 6, row);
    FormatWeight(text, sizeof text, rows[i][1] > 0.0, rows[i][1], k, 5);
    WriteValueEndingAt(screen, text, 23, row);
  }
  // PAX(count)@weight, with an average passenger weight only.
  if (f.pax_weight > 0) {
    // A count of zero is turned into -1 so that it shows as dashes. The text is three wide and
    // ends at column 6, inside the brackets drawn by the rebuild.
    FormatValueOrDashes(text, sizeof text, f.pax_count > 0 ? f.pax_count : -1, 3);
    WriteCduTextEndingAt(screen, text, 6, 3, kGreen, kSmall);
    FormatWeight(text, sizeof text, true, f.pax_weight, k, 3);
    ::WriteCduText(screen, text, 9, 3, kGreen, kSmall, 0);
  }
}

// Row 2 of sub-pages 2 and 3: the flow and the ground speed the predictions use.
void CFMSSystem::WriteFuelFlowAndSpeed(FMCUnitType& unit) {
  FMCInterfaceType& screen = unit.interfce;
  const CduUnitState& s = cduState[UnitIndex(unit)];
  char text[16];
  int32_t flow = 0;
  // A negative estimate means none, while zero is a real flow and is shown. Each branch fills
  // columns 1 to 10 completely, so neither an old number nor an old "(EST)" can stay behind.
  if (s.fuel_flow_estimate >= 0.0 && DisplayWeight(s.fuel_flow_estimate, weightUnitFactor, flow)) {
    snprintf(text, sizeof text, "%5d", flow);
    WriteValueEndingAt(screen, text, 5, 2);
    WriteValue(screen, s.fuel_flow_estimate_manual ? "(EST)" : "     ", 6, 2);
  } else {
    WriteValue(screen, "-----     ", 1, 2);
  }
  if (s.fuel_ground_speed >= 0.0) {
    snprintf(text, sizeof text, "%4d", SaturatingCast<int32_t>(s.fuel_ground_speed));
    WriteValueEndingAt(screen, text, 23, 2);
    WriteValue(screen, s.fuel_ground_speed_manual ? "(EST)" : "     ", 15, 2);
  } else {
    WriteValue(screen, "     ----", 15, 2);
  }
}

void CFMSSystem::WriteFuelTimes(FMCUnitType& unit, bool) {
  FMCInterfaceType& screen = unit.interfce;
  const CduUnitState& s = cduState[UnitIndex(unit)];
  const FMC_fuel_type f = unit.fuel;
  const bool confirmed = f.fuel_onboard_confirmed != 0;
  const double airborne_s = fdeData ? fdeData->airborneTime_s : 0.0;
  const int64_t now = UtcNow(unit);
  char text[cdu_format::kTextSize];

  WriteFuelFlowAndSpeed(unit);
  // The takeoff time is not stored but worked back from now: at 14:30 with 5400 s airborne it is
  // 13:00. Under one second airborne there is no takeoff to show.
  WriteClock(screen, airborne_s >= 1.0, TimeAhead(now, -airborne_s), 4, 3);
  WriteDuration(screen, airborne_s >= 1.0, airborne_s, 19, 3);

  WriteDestination(screen, s.to_waypoint_ident, 3, 4);
  // Has to follow WriteDestination, whose eight blanks from column 3 reach column 10 and so remove
  // an "(A)" from an earlier drawing.
  if (s.to_waypoint_ident[0] != '\0' && s.to_waypoint_lat + s.to_waypoint_lon != 0.0) WriteValue(screen, "(A)", 8, 4);
  WriteDuration(screen, s.to_ete > 0.0, s.to_ete, 11, 4);
  // Needed because the short form is only four wide: 9.25 fills columns 18 to 21 and would leave
  // an old digit at column 17. A distance of 9.996 rounds to "10.00", which still fits the five
  // columns.
  WriteValue(screen, "     ", 17, 4);
  if (s.to_distance > 0.0) {
    if (s.to_distance >= kShortDistance_nm) {
      snprintf(text, sizeof text, "%5d", SaturatingCast<int32_t>(s.to_distance));
    } else {
      snprintf(text, sizeof text, "%4.2f", s.to_distance);
    }
    WriteValueEndingAt(screen, text, 21, 4);
  } else {
    WriteValue(screen, "-----", 17, 4);
  }
  WriteClock(screen, s.to_eta > 0, s.to_eta, 11, 5);

  WriteValue(screen, s.local_time_offset_negative ? "-" : "+", 0, 6);
  // The offset holds the hours without a sign, which has its own flag, and that leaves -1 free to
  // mean not set. An offset of 5 with the flag set reads "- 5".
  if (s.local_time_offset != -1) {
    snprintf(text, sizeof text, "%2d", s.local_time_offset);
    WriteValueEndingAt(screen, text, 2, 6);
  } else {
    WriteValue(screen, "--", 1, 6);
  }
  WriteValue(screen, s.to_eta_local > 0 ? FormatTimeHm(s.to_eta_local) : "--:--", 11, 6);

  WriteValue(screen, "     ", 19, 7);
  if (s.to_waypoint_ident[0] != '\0') {
    WriteValueEndingAt(screen, s.to_waypoint_ident, 23, 7);
  } else {
    WriteValue(screen, "-----", 19, 7);
  }

  // NOW: what is on board at the present flow and speed.
  const double fob = f.fuel_onboard_lbs;
  const double flow = s.fuel_flow_estimate;
  // Zero seconds ahead gives endurance and range from the present fuel. The OVHD column makes the
  // same call with the time to the destination, so both columns rest on the same flow and speed.
  const FuelPrediction now_p = PredictFuelAt(unit, 0.0, s.fuel_ground_speed, flow, fob);
  WriteFuelQuantity(screen, confirmed && fob > 0.0, fob, weightUnitFactor, 5, 8);
  WriteDuration(screen, confirmed && now_p.endurance_s > 0.0, now_p.endurance_s, 1, 9);
  WriteMiles(screen, confirmed && now_p.range_nm > 0.0, now_p.range_nm, 5, 5, 10);

  // OVHD: what is left over the destination.
  const bool ahead = s.to_ete > 0.0;
  const FuelPrediction over =
      ahead ? PredictFuelAt(unit, s.to_ete, s.fuel_ground_speed, flow, fob) : FuelPrediction{};
  // The last argument is true at zero as well as below it, and also for a value that is not a
  // number. On the summary the same argument is true only below zero.
  WriteFuelQuantity(screen, confirmed && ahead && flow > 0.0, ClampWeight(over.fuel_after_lbs, weightUnitFactor),
                    weightUnitFactor, 23, 8, !(over.fuel_after_lbs > 0.0));
  WriteDuration(screen, confirmed && ahead && over.endurance_s > 0.0, over.endurance_s, 19, 9);
  WriteMiles(screen, confirmed && ahead && flow > 0.0 && over.range_nm > 0.0, over.range_nm, 5, 23, 10);
}

void CFMSSystem::WriteFuelSummary(FMCUnitType& unit, bool) {
  FMCInterfaceType& screen = unit.interfce;
  const CduUnitState& s = cduState[UnitIndex(unit)];
  const FMC_fuel_type f = unit.fuel;
  const double k = weightUnitFactor;
  const bool confirmed = f.fuel_onboard_confirmed != 0;
  const double fob = f.fuel_onboard_lbs;
  const double flow = s.fuel_flow_estimate;

  WriteFuelFlowAndSpeed(unit);
  // The FUEL ONBOARD page stores the WOW output in entry_state when it sets the fuel. Fuel entered
  // while WOW was 0 is therefore not shown as the amount at departure.
  WriteFuelQuantity(screen, confirmed && f.entry_state, f.initial_fuel, k, 23, 4);
  const double used = f.fuel_used[0] + f.fuel_used[1] + f.fuel_used[2];
  WriteFuelQuantity(screen, confirmed && used > 0.0, used, k, 23, 5);
  WriteFuelQuantity(screen, confirmed && fob > 0.0, fob, k, 23, 6);

  const bool required_shown = confirmed && fob > 0.0 && s.to_ete > 0.0 && flow > 0.0;
  // Flow is in pounds per hour and the time in seconds: 5000 lb/h for 5400 s needs 7500 lb. The -1
  // stands for no figure and also keeps the overhead below from being shown.
  const double required = required_shown ? flow * s.to_ete / kSecondsPerHour : -1.0;
  WriteFuelQuantity(screen, required_shown, required, k, 23, 7);

  WriteDestination(screen, s.to_waypoint_ident, 11, 8);
  const bool overhead_shown = confirmed && required > 0.0 && fob > 0.0;
  const double overhead = overhead_shown ? ClampWeight(fob - required, k) : -1.0;
  WriteFuelQuantity(screen, overhead_shown, overhead, k, 23, 8, overhead < 0.0);

  const double reserves = f.total_reserves;
  WriteFuelQuantity(screen, reserves > 0.0, reserves, k, 23, 9);
  // Kept as the unit has it: an overhead of exactly -1 lb reads as "no
  // overhead", so the excess then shows dashes.
  const bool excess_shown = overhead > -1.0 && confirmed;
  // Reserves under one pound count as none, so a negative mark for unset reserves cannot add to
  // the excess. With 12500 lb overhead and 4000 lb reserves the excess is 8500 lb; with 2000 lb
  // overhead it is -2000 lb.
  const double excess = excess_shown ? ClampWeight(overhead - (reserves < 1.0 ? 0.0 : reserves), k) : 0.0;
  WriteFuelQuantity(screen, excess_shown, excess, k, 23, 10, excess < 0.0);
}

void CFMSSystem::WriteFuelEconomy(FMCUnitType& unit, bool) {
  FMCInterfaceType& screen = unit.interfce;
  const int u = UnitIndex(unit);
  const CduUnitState& s = cduState[u];
  const FMC_fuel_type f = unit.fuel;
  const double k = weightUnitFactor;
  const bool confirmed = f.fuel_onboard_confirmed != 0;
  const double fob = f.fuel_onboard_lbs;
  const double total_flow = f.total_fuel_flow;
  const double tas = unit.sensorData.trueAirspeed;
  char text[cdu_format::kTextSize];

  WriteFuelQuantity(screen, confirmed && f.gross_weight >= 0, f.gross_weight, k, 23, 2);
  WriteFuelQuantity(screen, confirmed && fob > 0.0, fob, k, 23, 3);
  // Burn to the destination at the measured total flow.
  double burn = -1.0;
  // Uses total_fuel_flow, where the summary uses the flow estimate, so the overhead figures of the
  // two sub-pages can differ, for instance after a flow was entered by hand.
  if (confirmed && fob > 0.0 && s.to_ete > 0.0 && total_flow > 0.0) burn = total_flow * s.to_ete / kSecondsPerHour;
  // The fuel left is held at zero or more, since a landing weight cannot fall below the zero fuel
  // weight. With a zero fuel weight of 100000 lb, 20000 lb on board and 7500 lb burned it is
  // 112500 lb; with 25000 lb to burn it stays 100000 lb, while the overhead below goes to -5000
  // lb.
  WriteFuelQuantity(screen, f.zero_fuel_weight >= 1 && confirmed && burn > 0.0,
                    f.zero_fuel_weight + std::max(fob - burn, 0.0), k, 23, 4);
  WriteDestination(screen, s.to_waypoint_ident, 9, 5);
  // Without a burn this would come out one pound above the fuel on board, because burn is then -1;
  // the burn test in the next call keeps that from being shown.
  const double overhead = ClampWeight(fob - burn, k);
  WriteFuelQuantity(screen, confirmed && burn > 0.0, overhead, k, 23, 5, overhead < 0.0);

  // Miles per display unit of fuel over the ground and through the air. The
  // air figure asks for a flow estimate but divides by the total flow, as
  // the ground figure does; without a total flow both show ".---".
  const double flow_units = total_flow / k;
  // 450 kt over 5000 lb/h is 0.090 NM per pound. Asking for at least 1 lb/h keeps the division
  // away from zero, and -1 tells FormatSpecificRange that there is no figure.
  const double ground = total_flow >= 1.0 && s.fuel_ground_speed > 0.0 ? s.fuel_ground_speed / flow_units : -1.0;
  const double air = s.fuel_flow_estimate > 0.0 && tas >= kLowestEconomyTas_kt && total_flow >= 1.0
                         ? tas / flow_units
                         : -1.0;
  FormatSpecificRange(text, sizeof text, ground);
  WriteValue(screen, text, 20, 6);
  FormatSpecificRange(text, sizeof text, air);
  WriteValue(screen, text, 20, 7);

  // The word carries the sign, so the number beside it is the absolute value. Calm air, or no
  // flight data, reads as TAILWIND 0. Both words are eight letters long and overwrite each other
  // fully.
  const double headwind = fdeData ? fdeData->environmentalData.headwind_kt : 0.0;
  ::WriteCduText(screen, headwind > 0.0 ? "HEADWIND" : "TAILWIND", 0, 8, kWhite, kSmall, 0);
  FormatValueOrDashes(text, sizeof text, std::isfinite(headwind) ? SaturatingCast<int32_t>(std::fabs(headwind)) : -1,
                      3);
  WriteValueEndingAt(screen, text, 23, 8);

  const double airborne_s = fdeData ? fdeData->airborneTime_s : 0.0;
  const bool esad_shown = tas > kLowestEconomyTas_kt && airborne_s > 0.0;
  // The present airspeed is applied to the whole time airborne: 7200 s at 450 kt gives 900 NM. The
  // figure is not summed along the flight, so a change of speed alters it at once for the part
  // already flown.
  WriteMiles(screen, esad_shown, airborne_s / kSecondsPerHour * tas, 6, 23, 9);

  const airdataDataADCType* adc = airData ? &airData->ADC[u] : nullptr;
  // Without air data the pointer is null, so the invalid argument is true and the zeros only fill
  // the places. Each unit reads the ADC with its own index.
  FormatIsaDeviation(text, sizeof text, !adc || adc->outputs.invalid, adc ? adc->outputs.SAT : 0.0,
                     adc ? adc->sensors.pressureAltitude : 0.0);
  WriteValue(screen, text, 18, 10);
}

void CFMSSystem::WriteFuelBySource(FMCUnitType& unit, bool) {
  FMCInterfaceType& screen = unit.interfce;
  const int u = UnitIndex(unit);
  const FMC_fuel_type f = unit.fuel;
  const double k = weightUnitFactor;
  char text[16];
  double total_used = 0.0;
  for (int i = 0; i < FMC_fuel_type::kSources; ++i) {
    const int row = 2 + 2 * i;
    const int16_t flow = f.fuel_flow[i];
    // Only a negative flow means none; a source that burns nothing shows 0.
    if (flow < 0) {
      WriteValue(screen, "-----", 9, row);
    } else {
      FormatWeight(text, sizeof text, true, flow, k, 5);
      WriteValueEndingAt(screen, text, 13, row);
      WriteValue(screen, f.flow_manual[i] ? cdu_format::kManualMark : "   ", 14, row);
    }
    // Written after the flow because it replaces it: the five characters cover columns 9 to 13,
    // where the number or the dashes were just put.
    if (fuelFlowHold[u][i] == 0) ::WriteCduText(screen, " FAIL", 9, static_cast<uint8_t>(row), kYellow, kLarge, 0);
    const double used = f.fuel_used[i];
    FormatWeight(text, sizeof text, used >= 0.0, used, k, 5);
    WriteValueEndingAt(screen, text, 23, row);
    total_used += used;
  }
  // The sum is kept in pounds and converted once, so in kilograms it can differ by a unit from the
  // sum of the rounded rows above.
  FormatWeight(text, sizeof text, total_used >= 0.0, total_used, k, 5);
  WriteValueEndingAt(screen, text, 23, 10);
}
