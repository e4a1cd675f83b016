/*
 * Shows one unit's pilot waypoints as a numbered CDU list, and a second page where the picked
 * waypoint can be deleted. A pick copies the waypoint into waypointDefinition and makes it the
 * unit's only search result, then requests the second page. The draw methods write the screen and
 * declare fields, while the key handlers change the navigation data and request pages. Deletion
 * takes its ID from waypointDefinition, so a pick has to come before it.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "fms/CFMSSystem.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduKeys.h"
#include "fms/cdu/CduScreen.h"
#include "fms/navdata/CNavDataSystem.h"

namespace {

using namespace cdu_screen;

constexpr uint16_t kPageDefineWpt = 5;
constexpr uint16_t kPageModify = 45;
constexpr int kLinesPerSubPage = 8;
constexpr uint8_t kIdentField = cdu_key::kR1;
constexpr uint8_t kWaypointKind = 1;

// The unit's pilot waypoints: a count without a list is an empty list.
int PilotWaypointCount(const CNavDataSystem* nav, int unit) {
  return nav && nav->pilotWaypoints[unit] ? nav->pilotWaypointCount[unit] : 0;
}

// An ident that fills its whole array has no terminator, so the length is bounded by the array
// size.
std::string_view IdentOf(const char* text, size_t size) { return {text, strnlen(text, size)}; }

}  // namespace

// PLT WPTS: the unit's pilot waypoints, eight a sub-page, picked by number or
// by ident in the R1 field.
void CFMSSystem::DrawPilotWptsPage(FMCUnitType& unit, bool first_drawing) {
  const int u = UnitIndex(unit);
  FMCEventStateType& e = unit.eventState;
  CNavDataSystem* nav = NavData();
  const int n = PilotWaypointCount(nav, u);
  if (first_drawing) {
    e.sub_page = 1;
    // There is at least one sub-page: 0 to 8 waypoints give 1, and 9 give (9 - 1) / 8 + 1 = 2.
    e.sub_page_count = static_cast<uint16_t>(std::max(n - 1, 0) / kLinesPerSubPage + 1);
    if (nav) nav->ResetWaypointDefinition();
  }

  ClearCduScreen(unit);
  char text[12];
  WriteCduText(unit, "PLT WPTS", 4, 0, kGreen, kLarge);
  WriteSubPageCount(unit, 14, 2);
  WriteCduText(unit, "RETURNw", 17, 10, kWhite, kLarge);
  WriteCduText(unit, "WPT", 21, 1, kWhite, kSmall);

  SetLineSelectField(unit, kIdentField, cdu_field::kText, 19, 2, 5, 0, -1);
  const char* picked = nav ? nav->waypointDefinition.ident : "";
  if (picked[0] != '\0' && picked[0] != ' ') {
    snprintf(text, sizeof text, "%.5s", picked);
    WriteCduText(unit, text, 19, 2, kGreen, kLarge);
  } else {
    WriteCduText(unit, "-----", 19, 2, kGreen, kLarge);
  }
  unit.coursors.active_field = kIdentField;  // typing goes straight into the ident field

  // Sub-page 2 starts at index 8 and shows numbers 9 to 16 on rows 2 to 9; a sub_page of 0 counts
  // as 1. A non-zero n already implies that nav and its list exist.
  const int first = (std::max<int>(e.sub_page, 1) - 1) * kLinesPerSubPage;
  for (int i = first; i < n && i < first + kLinesPerSubPage; ++i) {
    const uint8_t row = static_cast<uint8_t>(2 + i - first);
    snprintf(text, sizeof text, "%d", i + 1);
    WriteCduText(unit, text, 0, row, kWhite, kSmall);
    snprintf(text, sizeof text, "%.5s", nav->pilotWaypoints[u][i].ident);
    WriteCduText(unit, text, 2, row, kGreen, kLarge);
  }
}

void CFMSSystem::HandlePilotWptsKeys(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  FMCEventStateType& e = unit.eventState;
  const FMCCoursorsType& c = unit.coursors;
  if (e.key_edge == cdu_key::kR5) PopPage(unit);
  CNavDataSystem* nav = NavData();
  if (e.entry_status != cdu_entry::kCompleted || !nav) return;

  const int n = PilotWaypointCount(nav, u);
  int taken = -1;
  // A positive number takes precedence over text and is rounded to the nearest line. With three
  // waypoints, 2.6 gives floor(3.1) - 1 = index 2, 3.5 is refused, and 0.3 gives -1, which the
  // range check below drops.
  const double number = c.entry_value;
  if (number > 0.0) {
    // Held to the list before it becomes an index.
    if (number < n + 0.5) taken = static_cast<int>(std::floor(number + 0.5)) - 1;
  } else if (c.edit_text[0] != ' ' && c.edit_text[0] != '-' && c.edit_text[0] != '\0') {
    // The later of two equal idents is the one taken.
    const std::string_view typed = IdentOf(c.edit_text, sizeof c.edit_text);
    for (int i = 0; i < n; ++i) {
      const PilotWaypointType& w = nav->pilotWaypoints[u][i];
      if (IdentOf(w.ident, sizeof w.ident) == typed) taken = i;
    }
  }
  if (taken < 0 || taken >= n) return;

  const PilotWaypointType& w = nav->pilotWaypoints[u][taken];
  nav->waypointDefinition = w;
  // Assigning an empty result first removes whatever an earlier search left in this slot.
  NavSearchResult& r = nav->searchResults[u][0];
  r = NavSearchResult{};
  snprintf(r.ident, sizeof r.ident, "%.5s", w.ident);
  r.lat = w.latitude;
  r.lon = w.longitude;
  r.kind = kWaypointKind;
  r.rowId = w.ID;
  nav->searchCount[u] = 1;
  e.page_call_request = kPageModify;
}

// MODIFY: the picked waypoint's definition, DELETE in two presses.
void CFMSSystem::DrawModifyWptPage(FMCUnitType& unit, bool first_drawing) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  unit.eventState.sub_page_count = 1;
  if (first_drawing || s.sub_page_redraw) {
    ClearCduScreen(unit);
    ForgetLineSelectFields(unit.coursors);
    // A new visit starts disarmed.
    s.modify_delete_armed = 0;
    DrawFacilityInfo(unit, first_drawing, 0);
    unit.eventState.sub_page_count = 1;  // the facility block counts the search results
    WriteCduText(unit, "1/1", 15, 0, kGreen, kLarge);
    WriteCduText(unit, "MODIFYw", 17, 8, kWhite, kLarge);
    WriteCduText(unit, "RETURNw", 17, 10, kWhite, kLarge);
  }
  // DELETE is drawn on every call, outside the block above, so the arming press shows in reverse
  // without that block running again. The reverse flag has to return to 0, or later text would
  // inherit it.
  cduWriteReverse = s.modify_delete_armed;
  WriteCduText(unit, "qDELETE", 0, 10, kWhite, kLarge);
  cduWriteReverse = 0;
}

void CFMSSystem::HandleModifyWptKeys(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  CduUnitState& s = cduState[u];
  FMCEventStateType& e = unit.eventState;
  if (e.key_edge == cdu_key::kR5) PopPage(unit);
  if (e.key_edge == cdu_key::kL5) {
    if (s.modify_delete_armed) {
      // Without navigation data nothing is deleted, but the page still closes and the prompt is
      // disarmed.
      if (CNavDataSystem* nav = NavData())
        nav->DeletePilotWaypoint(static_cast<uint8_t>(u), nav->waypointDefinition.ID);
      PopPage(unit);
      s.modify_delete_armed = 0;
    } else {
      s.modify_delete_armed = 1;
    }
    MarkPageChanged(unit);
  }
  if (e.key_edge == cdu_key::kR4) e.page_call_request = kPageDefineWpt;
}
