#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "blocks/PSEUSystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/PlanEntries.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduFormat.h"
#include "fms/cdu/CduScreen.h"
#include "framework/SaturatingCast.h"

namespace {

using namespace cdu_screen;

constexpr int kLinesPerSubPage = 5;
constexpr uint16_t kAltitudeFieldBase = 11500;
constexpr uint8_t kIdentFieldChars = 13;
constexpr uint8_t kFreeLineChars = 10;
constexpr uint8_t kAltitudeFieldChars = 5;
constexpr uint8_t kAllListKinds = 255;
constexpr uint8_t kAirportTable = 3;
constexpr uint8_t kEnRouteEntry = 4;
constexpr uint8_t kOffsetNotEntered = 64;
constexpr int64_t kSecondsPerHour = 3600;
// The summary's two extra fields, reached only by the cursor moving on from
// the UTC times; the plan sub-pages drop them.
constexpr uint8_t kEtdOffsetField = 11;
constexpr uint8_t kEtaOffsetField = 12;

bool OnGround(const PSEUSystemData* pseu) { return pseu && pseu->outputs.WOW; }

// The first five characters of a time text: "HH:MM" of "HH:MM:SS".
void CutClock(char* text) { text[5] = '\0'; }

// The ident of a facility, at most four characters, when it is set.
bool TakeIdent(char* out, size_t size, const char* ident) {
  if (ident[0] == '\0') return false;
  snprintf(out, size, "%.4s", ident);
  return true;
}

}  // namespace

// FPL: the main plan five entries per sub-page; on the ground one more
// sub-page, FPL SUMMARY.
void CFMSSystem::DrawFplPage(FMCUnitType& unit, bool first_drawing) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  s.list_available_kinds = kAllListKinds;
  ClearCduScreen(unit);

  const int count = PlanCount(unit.mainFlightPlan);
  const uint16_t plan_pages = static_cast<uint16_t>(count / kLinesPerSubPage + 1);
  e.sub_page_count = plan_pages;
  if (s.fpl_saved_sub_page != 0) {
    e.sub_page = std::min<uint16_t>(s.fpl_saved_sub_page, plan_pages);
    s.fpl_saved_sub_page = 0;
  }
  if (OnGround(pseuData)) ++e.sub_page_count;
  // A plan that shrank (or a saved sub-page) can leave the sub-page past the
  // end. The packed fields are read by value.
  const uint16_t pages = e.sub_page_count;
  const uint16_t sub_page = e.sub_page;
  e.sub_page = std::clamp<uint16_t>(sub_page, 1, pages);
  if (OnGround(pseuData) && e.sub_page >= e.sub_page_count) {
    DrawFplSummary(unit, first_drawing || s.sub_page_redraw);
    return;
  }

  DrawFplLines(unit, unit.mainFlightPlan, (e.sub_page - 1) * kLinesPerSubPage);

  char text[12];
  WriteCduText(unit, "FPL", 7, 0, kGreen, kLarge);
  WriteCduText(unit, "m", 19, 0, kGreen, kLarge);
  snprintf(text, sizeof text, "%2d", e.sub_page);
  WriteCduText(unit, text, 13, 0, kGreen, kLarge);
  WriteCduText(unit, "/", 15, 0, kGreen, kLarge);
  snprintf(text, sizeof text, "%2d", plan_pages);
  WriteCduText(unit, text, 16, 0, kGreen, kLarge);
}

void CFMSSystem::DrawFplLines(FMCUnitType& unit, const tFMS_flight_plan& plan, int first_entry) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  FMCCoursorsType& c = unit.coursors;
  const int count = PlanCount(plan);

  // A plan that changed length shows its last plan sub-page (never the
  // summary after it), where the new free line is.
  if (count != s.fpl_last_count) {
    e.sub_page = static_cast<uint16_t>(count / kLinesPerSubPage + 1);
    first_entry = (e.sub_page - 1) * kLinesPerSubPage;
  }
  const int active = unit.nav.active_to.entry_kind != 0 ? FindPlanEntry(plan, unit.nav.active_to.id) : -1;

  for (uint8_t f = 1; f <= 2 * kLinesPerSubPage; ++f) c.fields[f].kind = cdu_field::kNone;
  // The summary's offset fields mean nothing here.
  c.fields[kEtdOffsetField].kind = cdu_field::kNone;
  c.fields[kEtaOffsetField].kind = cdu_field::kNone;
  if (c.active_field == kEtdOffsetField || c.active_field == kEtaOffsetField) c.active_field = 0;

  // A line of the plan selected with nothing typed (or DEL armed) turns the
  // right-hand keys into the side menu.
  auto line_selected = [&] {
    return (!c.editing && c.active_field >= 1 && c.active_field <= kLinesPerSubPage && c.entry_id < count) ||
           c.fpl_delete_armed;
  };
  const bool menu = line_selected();

  char text[12];
  int drawn = 0;
  for (int i = first_entry; i < count && drawn < kLinesPerSubPage; ++i, ++drawn) {
    const tFMS_waypoint& w = plan.entries[i];
    const int k = i % kLinesPerSubPage;
    const uint8_t path_row = static_cast<uint8_t>(2 * k + 1);
    const uint8_t fix_row = static_cast<uint8_t>(2 * k + 2);
    const uint8_t colour = i == active ? kMagenta : kGreen;
    BlankCduArea(unit, 0, path_row, FMCInterfaceType::kColumns, 2);
    snprintf(text, sizeof text, "%2d", i + 1);
    WriteCduText(unit, text, 0, fix_row, kWhite, kLarge);
    if (i > 0) WriteLegPathText(unit, w, 1, path_row, colour, false);
    WriteLegLabel(unit, w, 3, fix_row, colour, kLarge);
    FormatEta(unit, w, 11, fix_row, colour, kSmall);
    FormatAltitude(unit, w, 17, fix_row, colour, kLarge);
    SetLineSelectField(unit, static_cast<uint8_t>(k + 1), cdu_field::kText, 3, fix_row, kIdentFieldChars,
                       static_cast<uint16_t>(i), -1);
    if (!menu)
      SetLineSelectField(unit, static_cast<uint8_t>(k + 6), cdu_field::kWhole, 19, fix_row, kAltitudeFieldChars,
                         static_cast<uint16_t>(kAltitudeFieldBase + i), -1);
  }

  if (drawn < kLinesPerSubPage) {
    // The free line after the last entry: what is typed there is appended.
    const int k = drawn;
    const uint8_t row = static_cast<uint8_t>(2 * k + 2);
    SetLineSelectField(unit, static_cast<uint8_t>(k + 1), cdu_field::kText, 3, row, kFreeLineChars,
                       static_cast<uint16_t>(first_entry + k), -1);
    if (c.active_field < 6 && c.active_field > k + 1) c.active_field = static_cast<uint8_t>(count % kLinesPerSubPage + 1);
    snprintf(text, sizeof text, "%2d", first_entry + k + 1);
    WriteCduText(unit, text, 0, row, kWhite, kLarge);
  }

  if (count == 0 || count != s.fpl_last_count) {
    c.active_field = static_cast<uint8_t>(count % kLinesPerSubPage + 1);
    s.fpl_last_count = count;
  }

  if (line_selected()) {
    for (int r = 0; r < FMCInterfaceType::kRows; ++r)
      for (int col = 17; col < FMCInterfaceType::kColumns; ++col) unit.interfce.screen_text[r][col] = ' ';
    AddCduLine(unit, 17, 2, 17, 10, kWhite);
    cduWriteBlink = c.fpl_delete_armed ? 1 : 0;
    WriteCduText(unit, "DELw", 20, 2, kWhite, kLarge);
    cduWriteBlink = 0;
    WriteCduText(unit, "INFOw", 19, 4, kWhite, kLarge);
    WriteCduText(unit, "OVFLYw", 18, 8, kWhite, kLarge);
    if (s.fpl_selected_entry >= 0 && s.fpl_selected_entry < count && plan.entries[s.fpl_selected_entry].fly_over)
      WriteCduText(unit, "CNCL", 19, 7, kWhite, kLarge);
    s.fpl_side_menu_shown = 1;
  } else {
    s.fpl_side_menu_shown = 0;
  }

  if (c.entry_id == count && !c.editing && count <= 1) {
    WriteCduText(unit, "COPY", 16, 5, kWhite, kSmall);
    WriteCduText(unit, "PLT RTEw", 16, 6, kWhite, kLarge);
    s.fpl_copy_route_shown = 1;
  } else {
    s.fpl_copy_route_shown = 0;
  }
  WriteCduText(unit, "ALT/FL", 18, 1, kWhite, kSmall);
}

// FPL SUMMARY: departure to arrival with the pilot's TAS, fuel flow and
// reserves; the times not entered are derived from the one entered last.
void CFMSSystem::DrawFplSummary(FMCUnitType& unit, bool rebuild) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCCoursorsType& c = unit.coursors;
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  const int count = PlanCount(plan);
  if (rebuild) {
    for (int f = 0; f < 10; ++f) c.fields[f].kind = cdu_field::kNone;
    c.active_field = 0;
    c.editing = 0;
  }
  // Fields shown only while their value can be entered are declared afresh on every drawing.
  for (uint8_t f : {uint8_t(2), uint8_t(3), uint8_t(7), uint8_t(8), kEtdOffsetField, kEtaOffsetField})
    c.fields[f].kind = cdu_field::kNone;

  struct Label {
    const char* text;
    uint8_t row, column;
  };
  static constexpr Label kLabels[] = {
      {"DEPART", 1, 0}, {"ETD UTC", 3, 0},  {"LCL", 5, 5},       {"TAS (MAN)", 7, 0}, {"FF (MAN)", 9, 0},
      {"NM", 2, 13},    {"ARRIVE", 1, 18},  {"ETA UTC", 3, 17},  {"LCL", 5, 20},      {"RESERVES", 7, 16},
      {"MIN FUEL", 9, 16},
  };
  WriteCduText(unit, "FPL SUMMARY", 7, 0, kGreen, kLarge);
  WriteCduText(unit, "m", 19, 0, kGreen, kLarge);
  for (const Label& l : kLabels) WriteCduText(unit, l.text, l.column, l.row, kWhite, kSmall);

  // Departure: the procedure's airport, else a first entry that is an airport.
  snprintf(s.summary_departure, sizeof s.summary_departure, "----");
  if (!(plan.departure.set && TakeIdent(s.summary_departure, sizeof s.summary_departure, plan.departure.airport)) &&
      count > 0 && plan.entries[0].fix.kind == kAirportTable)
    TakeIdent(s.summary_departure, sizeof s.summary_departure, plan.entries[0].fix.ident);
  WriteCduText(unit, "      ", 1, 2, kGreen, kLarge);
  WriteCduText(unit, s.summary_departure, 1, 2, kGreen, kLarge);

  // Arrival: the approach's airport, else the arrival's, else a last entry that is an airport.
  snprintf(s.summary_arrival, sizeof s.summary_arrival, "----");
  if (!(plan.approach.set && TakeIdent(s.summary_arrival, sizeof s.summary_arrival, plan.approach.airport)) &&
      !(plan.arrival.set && TakeIdent(s.summary_arrival, sizeof s.summary_arrival, plan.arrival.airport)) &&
      count > 0 && plan.entries[count - 1].fix.kind == kAirportTable)
    TakeIdent(s.summary_arrival, sizeof s.summary_arrival, plan.entries[count - 1].fix.ident);
  WriteCduText(unit, "      ", 19, 2, kGreen, kLarge);
  WriteCduText(unit, s.summary_arrival, 19, 2, kGreen, kLarge);

  double distance = 0.0;
  if (s.summary_departure[0] != '-' && s.summary_arrival[0] != '-') {
    for (int i = 0; i < count; ++i) {
      const double leg = plan.entries[i].predictedDistance;
      if (std::isfinite(leg)) distance += leg;
    }
  }
  s.route_distance = distance;

  // The fuel record's reserves stand in until the pilot enters some. They are
  // taken before the time en route, which needs them, so the first drawing
  // already shows it.
  // A fuel record without reserves (-1) gives none.
  if (s.reserves == 0 && unit.fuel.total_reserves > 0 && weightUnitFactor > 0.0)
    s.reserves = SaturatingCast<int32_t>(std::lround(unit.fuel.total_reserves / weightUnitFactor));

  char text[cdu_format::kTextSize];
  if (distance == 0.0) {
    WriteCduText(unit, "---", 10, 2, kGreen, kLarge);
    s.summary_ete = 0.0;
  } else {
    s.summary_ete = s.manual_tas != 0 && s.manual_fuel_flow != 0 && s.reserves != 0
                        ? distance / s.manual_tas * kSecondsPerHour
                        : 0.0;
    if (distance >= 100.0) {
      snprintf(text, sizeof text, "%3d", SaturatingCast<int>(distance));
    } else {
      snprintf(text, sizeof text, "%3.1f", distance);
    }
    WriteCduTextAt(unit, text, 13 - static_cast<int>(strlen(text)), 2, kGreen, kLarge);
  }

  if (s.summary_ete > 0.0 && s.manual_tas > 0 && s.manual_fuel_flow > 0 && s.reserves > 0) {
    s.summary_min_fuel =
        SaturatingCast<int32_t>(std::floor(s.manual_fuel_flow * s.summary_ete / kSecondsPerHour + s.reserves));
  } else {
    s.summary_min_fuel = -1;
  }

  const int64_t ete_s = SaturatingCast<int64_t>(std::llround(s.summary_ete));
  if (s.summary_ete != 0.0 && FormatUtcTime(text, sizeof text, ete_s, "%H:%M:%S")) {
    CutClock(text);
    text[2] = '+';
  } else {
    snprintf(text, sizeof text, "--+--");
  }
  WriteCduText(unit, text, 9, 4, kGreen, kLarge);

  if (s.summary_reference == 2) {
    s.etd_time = s.eta_time != 0 ? s.eta_time - ete_s : 0;
  } else if (s.summary_reference == 0 && s.summary_ete == 0.0) {
    s.etd_time = 0;
  }
  if (s.summary_reference != 2) s.eta_time = s.etd_time != 0 && ete_s != 0 ? s.etd_time + ete_s : 0;

  const bool has_route = distance != 0.0;
  auto write_clock = [&](int64_t time, uint8_t column, uint8_t row) {
    char clock[cdu_format::kTextSize];
    if (time != 0 && has_route && FormatUtcTime(clock, sizeof clock, time, "%H:%M:%S")) {
      CutClock(clock);
    } else {
      snprintf(clock, sizeof clock, "--:--");
    }
    WriteCduText(unit, clock, column, row, kGreen, kLarge);
  };
  // The local time of a UTC time: the offset's sign column, its figure and the clock.
  struct LocalTime {
    int64_t time;
    uint8_t offset, negative;
    uint8_t sign_column, dashes_column, offset_column, clock_column;
    uint8_t offset_field, clock_field;
    uint16_t offset_id, clock_id;
  };
  auto write_local = [&](const LocalTime& t) {
    if (t.offset == kOffsetNotEntered || !has_route) {
      WriteCduText(unit, "+--", t.dashes_column, 5, kGreen, kLarge);
      WriteCduText(unit, "--:--", t.clock_column, 6, kGreen, kLarge);
    } else {
      snprintf(text, sizeof text, "% 2d", t.offset);
      WriteCduText(unit, text, t.offset_column, 5, kGreen, kLarge);
      WriteCduText(unit, t.negative ? "-" : "+", t.sign_column, 5, kGreen, kLarge);
      const int64_t shift = static_cast<int64_t>(t.offset) * kSecondsPerHour;
      // Without a UTC time there is no local one either.
      write_clock(t.time != 0 ? t.time + (t.negative ? -shift : shift) : 0, t.clock_column, 6);
    }
    if (has_route) {
      SetLineSelectField(unit, t.offset_field, cdu_field::kWhole, t.offset_column, 5, 2, t.offset_id, -1);
      if (t.offset != kOffsetNotEntered)
        SetLineSelectField(unit, t.clock_field, cdu_field::kTime, t.clock_column, 6, 5, t.clock_id, -1);
    }
  };

  write_clock(s.etd_time, 1, 4);
  if (has_route) SetLineSelectField(unit, 2, cdu_field::kTime, 1, 4, 5, 1010, -1);
  write_local({s.etd_time, s.etd_offset, s.etd_offset_negative, 1, 1, 2, 1, kEtdOffsetField, 3, 1011, 1012});

  snprintf(text, sizeof text, "% 6d", s.manual_tas);
  WriteCduText(unit, text, 0, 8, kGreen, kLarge);
  SetLineSelectField(unit, 4, cdu_field::kWhole, 0, 8, 6, 1013, -1);
  snprintf(text, sizeof text, "% 6d", s.manual_fuel_flow);
  WriteCduText(unit, text, 0, 10, kGreen, kLarge);
  SetLineSelectField(unit, 5, cdu_field::kWhole, 0, 10, 6, 1014, -1);

  write_clock(s.eta_time, 18, 4);
  if (s.summary_arrival[0] != '-') SetLineSelectField(unit, 7, cdu_field::kTime, 18, 4, 5, 2010, -1);
  write_local({s.eta_time, s.eta_offset, s.eta_offset_negative, 15, 16, 17, 18, kEtaOffsetField, 8, 2011, 2012});

  snprintf(text, sizeof text, "% 6d", s.reserves);
  WriteCduText(unit, text, 18, 8, kGreen, kLarge);
  SetLineSelectField(unit, 9, cdu_field::kWhole, 18, 8, 6, 2014, -1);
  if (s.summary_min_fuel >= 1) {
    snprintf(text, sizeof text, "% 6d", s.summary_min_fuel);
  } else {
    snprintf(text, sizeof text, "------");
  }
  WriteCduText(unit, text, 18, 10, kGreen, kLarge);
}
