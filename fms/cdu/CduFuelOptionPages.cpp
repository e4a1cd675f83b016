// The small pages around FUEL: FUEL OPTIONS (page 34) converts a quantity
// between five units and sets the average passenger weight, FUEL ENTRY (36)
// chooses between fuel on board by tank or by total, FUEL ONBOARD (35) takes
// the two tanks and sets the fuel on board from their sum.
//
// What a key puts on the screen is written by the page's drawing, inside
// the writer's hand-over with the renderer; the handlers only keep what is
// to be shown. A first drawing finds the line-select fields already cleared
// (DrawCurrentPage).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "blocks/PSEUSystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduFuelFormat.h"
#include "fms/cdu/CduKeys.h"
#include "fms/cdu/CduScreen.h"
#include "framework/SaturatingCast.h"

namespace {

using namespace cdu_screen;

constexpr uint16_t kPageFuelEntry = 36;
constexpr uint16_t kForceFirstDrawing = 255;
constexpr int32_t kHighestAvgPaxWeight_lbs = 500;
constexpr int kTanks = 2;

// Amount of each unit per pound of fuel, in the order of the FUEL OPTIONS lines.
struct FuelUnit {
  const char* label;
  double per_lb;
};
constexpr FuelUnit kFuelUnits[] = {
    {"LBS", 1.0}, {"KGS", 0.45359237}, {"US GAL", 0.147275}, {"IMP GAL", 0.1226324}, {"LITERS", 0.567},
};
constexpr int kFuelUnitCount = sizeof kFuelUnits / sizeof kFuelUnits[0];

int32_t RoundedLbs(double value) { return SaturatingCast<int32_t>(std::floor(value + 0.5)); }

// Fuel on board marked as never set, its count of fuel used cleared.
void UnsetFuelOnboard(FMC_fuel_type& f, uint8_t wow) {
  f.fuel_onboard_confirmed = 0;
  f.initial_fuel = -1.0;
  for (int i = 0; i < FMC_fuel_type::kSources; ++i) f.fuel_used[i] = 0.0;
  f.entry_state = wow;
}

}  // namespace

void CFMSSystem::DrawFuelOptionsPage(FMCUnitType& unit, bool first_drawing) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCInterfaceType& screen = unit.interfce;
  unit.eventState.sub_page_count = 1;
  if (first_drawing) {
    s.fuel_conversion_entry = 0.0;
    ClearCduScreen(unit);
    WriteCduText(unit, "FUEL OPTIONS", 6, 0, kGreen, kLarge);
    for (int j = 0; j < kFuelUnitCount; ++j) {
      const uint8_t row = static_cast<uint8_t>(2 + 2 * j);
      WriteCduText(unit, kFuelUnits[j].label, 0, static_cast<uint8_t>(row - 1), kWhite, kSmall);
      WriteCduText(unit, "-----", 0, row, kGreen, kLarge);
      SetLineSelectField(unit, static_cast<uint8_t>(1 + j), cdu_field::kWhole, 0, row, 5,
                         static_cast<uint16_t>(10001 + j), -1);
    }
    WriteCduText(unit, "FUEL ENTRY", 14, 5, kWhite, kSmall);
    WriteCduText(unit, "AVG PAX WT", 14, 7, kWhite, kSmall);
    WriteCduText(unit, "RETURNw", 17, 10, kWhite, kLarge);
    SetLineSelectField(unit, 9, cdu_field::kWhole, 21, 8, 3, 10006, -1);
  }
  if (s.fuel_conversion_entry > 0.0) ShowFuelConversions(unit, s.fuel_conversion_factor);

  const FMC_fuel_type f = unit.fuel;
  if (f.entry_option) {
    WriteCduText(unit, "BY TANK", 17, 6, kGreen, kLarge);
  } else {
    WriteCduText(unit, "BY TOTAL", 16, 6, kGreen, kLarge);
  }
  char text[16];
  int32_t average = 0;
  if (f.pax_weight > 0 && DisplayWeight(f.pax_weight, weightUnitFactor, average)) {
    snprintf(text, sizeof text, "%3d", average);
    WriteCduTextEndingAt(screen, text, 23, 8, kGreen, kLarge);
  } else {
    // The dashes start a column left of the value; the blank after them
    // keeps a digit of a weight shown before from staying beside them.
    WriteCduText(unit, "--- ", 20, 8, kGreen, kLarge);
  }
}

// The typed quantity, read in the unit of its line, in all five units.
// Nothing is stored in the fuel record.
void CFMSSystem::ShowFuelConversions(FMCUnitType& unit, double factor) {
  const CduUnitState& s = cduState[UnitIndex(unit)];
  char text[16];
  for (int j = 0; j < kFuelUnitCount; ++j) {
    // Divided by the ratio, so the entry's own line shows it exactly as typed.
    const double amount = s.fuel_conversion_entry * (kFuelUnits[j].per_lb / factor);
    snprintf(text, sizeof text, "%5d", SaturatingCast<int32_t>(amount));
    WriteCduText(unit, text, 0, static_cast<uint8_t>(2 + 2 * j), kGreen, kLarge);
  }
}

void CFMSSystem::HandleFuelOptionsKeys(FMCUnitType& unit) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  const FMCCoursorsType& c = unit.coursors;
  if (e.key_edge == cdu_key::kR5) {
    PopPage(unit);
    return;
  }
  if (e.key_edge == cdu_key::kR3) {
    e.page_call_request = kPageFuelEntry;
    return;
  }
  if (e.entry_status != cdu_entry::kCompleted) return;
  const double v = c.entry_value;
  if (c.entry_id >= 10001 && c.entry_id <= 10005) {
    if (v > 0.0) {
      s.fuel_conversion_entry = v;
      s.fuel_conversion_factor = kFuelUnits[c.entry_id - 10001].per_lb;
    } else {
      s.last_drawn_page = kForceFirstDrawing;  // drawn afresh: the dashes come back
    }
  } else if (c.entry_id == 10006) {
    unit.fuel.pax_weight = v < 1.0 ? -1 : std::min(RoundedLbs(v * weightUnitFactor), kHighestAvgPaxWeight_lbs);
  }
  unit.interfce.redraw = 1;
}

void CFMSSystem::DrawFuelEntryPage(FMCUnitType& unit, bool first_drawing) {
  unit.eventState.sub_page_count = 1;
  if (!first_drawing) return;
  ClearCduScreen(unit);
  WriteCduText(unit, "FUEL ENTRY   1/1", 6, 0, kGreen, kLarge);
  WriteCduText(unit, "1", 6, 3, kWhite, kSmall);
  WriteCduText(unit, "BY TANK", 8, 3, kGreen, kSmall);
  WriteCduText(unit, "2", 6, 4, kWhite, kSmall);
  WriteCduText(unit, "BY TOTAL", 8, 4, kGreen, kSmall);
  WriteCduText(unit, "SELECT", 18, 1, kWhite, kLarge);
  WriteCduText(unit, "#", 22, 2, kWhite, kLarge);
  WriteCduText(unit, "-", 23, 2, kWhite, kLarge);
  WriteCduText(unit, "RETURNw", 17, 10, kWhite, kLarge);
  SetLineSelectField(unit, 6, cdu_field::kWhole, 23, 2, 1, 10001, -1);
  unit.coursors.active_field = 6;
}

void CFMSSystem::HandleFuelEntryKeys(FMCUnitType& unit) {
  FMCEventStateType& e = unit.eventState;
  const FMCCoursorsType& c = unit.coursors;
  if (e.key_edge == cdu_key::kR5) {
    PopPage(unit);
    return;
  }
  if (e.entry_status != cdu_entry::kCompleted || c.entry_id != 10001) return;
  if (c.entry_value == 1.0 || c.entry_value == 2.0) {
    unit.fuel.entry_option = c.entry_value == 1.0 ? 1 : 0;
    PopPage(unit);
  } else {
    // Refused: drawn afresh, the SELECT field active again.
    cduState[UnitIndex(unit)].last_drawn_page = kForceFirstDrawing;
    unit.interfce.redraw = 1;
  }
}

void CFMSSystem::DrawFuelOnboardPage(FMCUnitType& unit, bool first_drawing) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCInterfaceType& screen = unit.interfce;
  unit.eventState.sub_page_count = 1;
  if (first_drawing) {
    // Every opening starts a new sum.
    s.tank_entry_index = 0;
    s.tank_entry_total = 0;
    for (int32_t& shown : s.tank_entry_shown) shown = -1;
    ClearCduScreen(unit);
    WriteCduText(unit, "FUEL ONBOARD", 6, 0, kGreen, kLarge);
    WriteCduText(unit, "TOTAL", 6, 8, kWhite, kLarge);
    WriteCduText(unit, "RETURNw", 17, 10, kWhite, kLarge);
    AddCduLine(unit, 4, 1, 19, 1, kWhite);
    AddCduLine(unit, 19, 1, 19, 9, kWhite);
    AddCduLine(unit, 19, 9, 4, 9, kWhite);
    AddCduLine(unit, 4, 9, 4, 1, kWhite);
  }
  if (s.tank_entry_index < kTanks) {
    const uint8_t row = static_cast<uint8_t>(s.tank_entry_index + 2);
    SetLineSelectField(unit, 1, cdu_field::kWhole, 14, row, 5, 10001, -1);
    unit.coursors.active_field = 1;
    char label[12];
    snprintf(label, sizeof label, "TANK %d", s.tank_entry_index + 1);
    WriteCduText(unit, label, 6, row, kWhite, kSmall);
  }
  char text[16];
  for (int i = 0; i <= kTanks; ++i) {
    if (s.tank_entry_shown[i] < 0) continue;
    snprintf(text, sizeof text, "%5d", s.tank_entry_shown[i]);
    WriteCduTextEndingAt(screen, text, 18, 2 + i, kGreen, kLarge);
  }

  if (s.tank_entry_total > 0) {
    FormatWeight(text, sizeof text, true, s.tank_entry_total, weightUnitFactor, 5);
    WriteCduTextEndingAt(screen, text, 18, 8, kGreen, kLarge);
    // Kept as the unit has it: while the page shows a sum, every drawing sets
    // the fuel on board to it again and starts the count of fuel used anew.
    FMC_fuel_type& f = unit.fuel;
    f.fuel_onboard_lbs = s.tank_entry_total;
    f.fuel_onboard_confirmed = 1;
    f.initial_fuel = s.tank_entry_total;
    for (int i = 0; i < FMC_fuel_type::kSources; ++i) f.fuel_used[i] = 0.0;
    f.entry_state = pseuData ? pseuData->outputs.WOW : 0;
  } else {
    WriteCduText(unit, "-----", 14, 8, kGreen, kLarge);
  }
}

void CFMSSystem::HandleFuelOnboardKeys(FMCUnitType& unit) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  const FMCCoursorsType& c = unit.coursors;
  const uint8_t key = e.key_edge;
  if (key == cdu_key::kR5 || (key == cdu_key::kEnter && s.tank_entry_index >= kTanks)) {
    // A fuel on board of exactly 0 is taken as never set.
    if (unit.fuel.fuel_onboard_lbs == 0.0) UnsetFuelOnboard(unit.fuel, pseuData ? pseuData->outputs.WOW : 0);
    PopPage(unit);
    return;
  }
  if (e.entry_status != cdu_entry::kCompleted) return;
  const double v = c.entry_value;
  const int row_index = std::min<int>(s.tank_entry_index, kTanks);
  s.tank_entry_shown[row_index] = SaturatingCast<int32_t>(v);
  const int64_t total = int64_t{std::max(s.tank_entry_total, 0)} + RoundedLbs(v * weightUnitFactor);
  s.tank_entry_total = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
  if (s.tank_entry_index < kTanks) ++s.tank_entry_index;
  unit.interfce.redraw = 1;
}
