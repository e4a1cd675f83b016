#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "fms/CFMSSystem.h"
#include "fms/PlanEntries.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduFormat.h"
#include "fms/cdu/CduScreen.h"
#include "fms/cdu/FlightPlanEntries.h"
#include "fms/navdata/NavDataFields.h"
#include "framework/SaturatingCast.h"

// The builders of the direct-to (22), HOLD FIX (23) and PVOR (25) pages:
// each shows the flight plan eight entries a sub-page beside its own lines.
// Their keys are the pages' handlers'.

namespace {

using namespace cdu_screen;

constexpr int kPlanLinesPerSubPage = 8;
constexpr int kFirstPlanRow = 2;
constexpr uint8_t kEnRouteEntry = 4;

// Field ids of the PVOR lines.
constexpr uint16_t kPvorWaypointId = 10001;
constexpr uint16_t kPvorDesiredTrackId = 10002;
constexpr uint16_t kPvorInboundId = 10003;
constexpr uint16_t kPvorOutboundId = 10004;

// Sub-pages of n items, k a sub-page; an empty list has one.
uint16_t SubPages(int n, int k) { return static_cast<uint16_t>((n > 1 ? n - 1 : 0) / k + 1); }

// "%03d" and the degree sign of whole degrees, "---" while none is defined.
void FormatCourse(char* out, size_t size, bool defined, double degrees) {
  if (!defined) {
    snprintf(out, size, "---");
    return;
  }
  snprintf(out, size, "%03d%c", SaturatingCast<int>(degrees), cdu_format::kDegreeSign);
}

}  // namespace

void CFMSSystem::DrawPlanEntryList(FMCUnitType& unit, const PlanListLayout& layout) {
  const FMCEventStateType& e = unit.eventState;
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  const int count = PlanCount(plan);
  const tFMS_waypoint& to = unit.nav.active_to;
  const int active = to.entry_kind != 0 ? FindPlanEntryById(unit, to.id) : -1;
  // A sub-page of 0 (a restored record) lists from the first entry.
  const int first = (e.sub_page > 1 ? e.sub_page - 1 : 0) * kPlanLinesPerSubPage;
  char text[16];
  for (int i = first; i < first + kPlanLinesPerSubPage && i < count; ++i) {
    const int row = i - first + kFirstPlanRow;
    // The number right-aligned in two columns.
    snprintf(text, sizeof text, "%d", i + 1);
    WriteCduTextAt(unit, text, i + 1 >= 10 ? layout.number_column : layout.number_column + 1, row, kWhite, kSmall);
    if (i == active) WriteCduTextAt(unit, layout.active_mark, layout.number_column + 2, row, kWhite, kSmall);
    WritePlanEntryIdent(unit, plan.entries[i], layout.ident_column, row, layout.ident_colour, kSmall);
  }
}

void CFMSSystem::DrawDirectToPage(FMCUnitType& unit, bool first_drawing) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  // A facility picked on ACCEPT comes back to this page with its turn kept.
  if (first_drawing && s.list_pick < 0) s.dto_turn_direction = 0;

  ClearCduScreen(unit);
  WriteCduText(unit, "DTO", 7, 0, kGreen, kLarge);
  WriteCduText(unit, "HOLDINGw", 16, 8, kWhite, kLarge);
  WriteCduText(unit, "RTNw", 20, 10, kWhite, kLarge);
  WriteCduText(unit, "qPVOR", 0, 10, kWhite, kLarge);
  WriteCduText(unit, "DIRECT", 6, 1, kWhite, kSmall);

  if (first_drawing) {
    e.sub_page = 1;
    e.sub_page_count = SubPages(PlanCount(unit.mainFlightPlan), kPlanLinesPerSubPage);
  }
  WriteSubPageCount(unit, 12, 2);

  SetLineSelectField(unit, 1, cdu_field::kText, 14, 1, 5, 0, -1);
  unit.coursors.active_field = 1;

  // The chosen turn is a green label, the others white keys.
  const int32_t turn = s.dto_turn_direction;
  if (turn == 1) {
    WriteCduText(unit, "LEFT", 19, 2, kGreen, kSmall);
  } else {
    WriteCduText(unit, "LEFTw", 19, 2, kWhite, kLarge);
  }
  if (turn == 2) {
    WriteCduText(unit, "RIGHT", 18, 4, kGreen, kSmall);
  } else {
    WriteCduText(unit, "RIGHTw", 18, 4, kWhite, kLarge);
  }
  if (turn == 0) {
    WriteCduText(unit, "AUTO", 19, 6, kGreen, kSmall);
  } else {
    WriteCduText(unit, "AUTOw", 19, 6, kWhite, kLarge);
  }

  DrawPlanEntryList(unit, {0, 3, ">", kWhite});
}

void CFMSSystem::DrawHoldFixPage(FMCUnitType& unit, bool first_drawing) {
  FMCEventStateType& e = unit.eventState;
  if (first_drawing) {
    e.sub_page = 1;
    e.sub_page_count = SubPages(PlanCount(unit.mainFlightPlan), kPlanLinesPerSubPage);
  }

  ClearCduScreen(unit);
  WriteCduText(unit, "HOLD FIX", 5, 0, kGreen, kLarge);
  WriteCduText(unit, "FR", 0, 2, kWhite, kSmall);
  WriteCduText(unit, "HOLD FIX", 0, 3, kWhite, kSmall);
  WriteCduText(unit, "RTNw", 20, 10, kWhite, kLarge);
  WriteSubPageCount(unit, 14, 2);

  const tFMS_waypoint& from = unit.nav.active_from;
  if (from.entry_kind != 0) {
    WriteLegLabel(unit, from, 3, 2, kGreen, kLarge);
  } else {
    WriteCduText(unit, "--------", 3, 2, kGreen, kLarge);
  }

  SetLineSelectField(unit, 2, cdu_field::kText, 0, 4, 5, 0, -1);
  unit.coursors.active_field = 2;

  DrawPlanEntryList(unit, {13, 16, ">", kGreen});
}

void CFMSSystem::DrawPvorPage(FMCUnitType& unit, bool first_drawing) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  FMCCoursorsType& c = unit.coursors;
  tFMS_waypoint& w = s.pvor_entry;

  if (first_drawing) {
    // Every visit starts without a leg: a pseudo-entry with an id of its own.
    std::memset(&w, 0, sizeof w);
    CopyText(w.leg_code, sizeof w.leg_code, "GP");
    w.entry_kind = kEnRouteEntry;
    w.fly_over = 0;
    w.id = -1;
    GiveUniqueEntryId(unit.mainFlightPlan, w, *random_);

    ForgetLineSelectFields(c);
    c.editing = 0;
    SetLineSelectField(unit, 6, cdu_field::kText, 19, 2, 5, kPvorWaypointId, -1);
    SetLineSelectField(unit, 7, cdu_field::kWhole, 20, 4, 3, kPvorDesiredTrackId, -1);
    SetLineSelectField(unit, 8, cdu_field::kWhole, 20, 6, 3, kPvorInboundId, -1);
    SetLineSelectField(unit, 9, cdu_field::kWhole, 20, 8, 3, kPvorOutboundId, -1);
    e.sub_page = 1;
    e.sub_page_count = SubPages(PlanCount(unit.mainFlightPlan), kPlanLinesPerSubPage);
  }

  // Cleared on every drawing, so a sub-page with fewer entries than the one
  // before shows none of the earlier ones.
  ClearCduScreen(unit);
  WriteCduText(unit, "PVOR", 6, 0, kGreen, kLarge);
  WriteSubPageCount(unit, 12, 2);

  WriteCduText(unit, "DIRECT", 6, 1, kWhite, kSmall);
  WriteCduText(unit, "WPT", 21, 1, kWhite, kSmall);
  WriteCduText(unit, "DESIRED TRK", 13, 3, kWhite, kSmall);
  WriteCduText(unit, "RADIAL", 18, 5, kWhite, kSmall);
  WriteCduText(unit, "INBOUND", 12, 6, kWhite, kSmall);
  WriteCduText(unit, "OUTBOUND", 11, 8, kWhite, kSmall);
  const char degree[] = {cdu_format::kDegreeSign, '\0'};
  for (int row : {4, 6, 8}) WriteCduTextAt(unit, degree, 23, row, kGreen, kLarge);
  WriteCduText(unit, "RTNw", 20, 10, kWhite, kLarge);

  // "GP" until the keys define a leg: "CF" to the waypoint, "FM" from it.
  const bool defined = w.leg_code[0] != 'G';
  if (defined) WriteCduText(unit, "qACCEPT", 0, 10, kWhite, kLarge);

  WriteCduText(unit, "     ", 19, 2, kGreen, kLarge);
  WriteCduText(unit, w.fix.kind != 0 ? w.fix.ident : "-----", 19, 2, kGreen, kLarge);

  char text[cdu_format::kTextSize];
  const double course = w.course;
  FormatCourse(text, sizeof text, defined, course);
  WriteCduText(unit, text, 20, 4, kGreen, kLarge);
  // The inbound radial is the reciprocal of the course to the waypoint.
  int inbound = SaturatingCast<int>(course + 180.0);
  if (inbound >= 360) inbound -= 360;
  FormatCourse(text, sizeof text, std::strcmp(w.leg_code, "CF") == 0, inbound);
  WriteCduText(unit, text, 20, 6, kGreen, kLarge);
  FormatCourse(text, sizeof text, std::strcmp(w.leg_code, "FM") == 0, course);
  WriteCduText(unit, text, 20, 8, kGreen, kLarge);

  DrawPlanEntryList(unit, {0, 3, ")", kWhite});
}
