// Pilot routes: PLT RTE stores the unit's plan under a typed name, route
// LIST copies a stored one back into the unit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "blocks/StatesSystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/FlightPlanFile.h"
#include "fms/PlanEntries.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduKeys.h"
#include "fms/cdu/CduScreen.h"
#include "framework/ErrorLog.h"

namespace {

using namespace cdu_screen;

constexpr uint16_t kPageFpl = 6;
constexpr uint16_t kForceFirstDrawing = 255;
constexpr int kEntriesPerSubPage = 5;
constexpr int kRoutesPerSubPage = 8;
constexpr int kEntryRowCells = 20;  // what each list row blanks before it is written
constexpr uint8_t kPageFields = 10;  // fields 0..9 belong to the page's rebuild
constexpr uint16_t kRouteFieldId = 10001;
constexpr uint8_t kRouteNameFieldChars = 8;
constexpr uint8_t kRouteNumberFieldChars = 2;
constexpr uint8_t kStorePasses = 2;  // FPL follows on the second pass after a store
constexpr size_t kFilterChars = 5;

bool IsAsciiLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The route name of the completed entry: what the name field can hold, 1 to
// 8 letters or digits once trailing blanks are dropped. The edit text also
// comes back with a saved situation, so anything else (a '/', "..") names no
// route and stores nothing.
bool RouteNameFromEntry(const FMCCoursorsType& c, char (&name)[kRouteNameFieldChars + 1]) {
  size_t length = strnlen(c.edit_text, sizeof c.edit_text);
  while (length > 0 && c.edit_text[length - 1] == ' ') --length;
  if (length == 0 || length > kRouteNameFieldChars) return false;
  for (size_t i = 0; i < length; ++i)
    if (!IsAsciiLetterOrDigit(c.edit_text[i])) return false;
  std::memcpy(name, c.edit_text, length);
  name[length] = '\0';
  return true;
}

// The rebuild of both route pages starts from an empty screen without fields.
void ForgetRouteFields(FMCCoursorsType& c) {
  for (uint8_t f = 0; f < kPageFields; ++f) c.fields[f].kind = cdu_field::kNone;
  c.active_field = 0;
  c.editing = 0;
}

}  // namespace

std::string CFMSSystem::InstallFolder() const {
  if (!statesData) return {};
  return std::string(statesData->installFolder, strnlen(statesData->installFolder, sizeof statesData->installFolder));
}

// The filter of route LIST: the reference fix's ident, when there is one and
// the plan has entries to start from it.
std::string CFMSSystem::RouteListFilter(const FMCUnitType& unit) const {
  const NavSearchResult& fix = cduState[UnitIndex(unit)].reference_fix;
  if (fix.kind == 0 || PlanCount(unit.mainFlightPlan) == 0) return {};
  return std::string(fix.ident, strnlen(fix.ident, std::min(sizeof fix.ident, kFilterChars)));
}

void CFMSSystem::WriteRoutePageNumbers(FMCUnitType& unit) {
  char text[12];
  snprintf(text, sizeof text, "%2d", unit.eventState.sub_page);
  WriteCduText(unit, text, 13, 0, kGreen, kLarge);
  WriteCduText(unit, "/", 15, 0, kGreen, kLarge);
  snprintf(text, sizeof text, "%2d", unit.eventState.sub_page_count);
  WriteCduText(unit, text, 16, 0, kGreen, kLarge);
}

// PLT RTE: the plan five entries a sub-page under the route name field. The
// screen is kept until the page, its sub-page or the plan changes.
void CFMSSystem::DrawPilotRoutePage(FMCUnitType& unit, bool first_drawing) {
  const CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  if (!first_drawing && !s.sub_page_redraw && !plan.changed) return;

  ForgetRouteFields(unit.coursors);
  ClearCduScreen(unit);
  const int count = PlanCount(plan);
  // The unit record is packed (CDU 2's fields lie misaligned): std::clamp
  // takes references, so it works on copies.
  const uint16_t pages = static_cast<uint16_t>(count / kEntriesPerSubPage + 1);
  e.sub_page_count = pages;
  const uint16_t shown = e.sub_page;
  const uint16_t sub_page = std::clamp<uint16_t>(shown, 1, pages);

  WriteCduText(unit, "PLT RTE", 5, 0, kGreen, kLarge);
  WriteRoutePageNumbers(unit);

  char text[12];
  const int first = (sub_page - 1) * kEntriesPerSubPage;
  for (int i = first; i < count && i < first + kEntriesPerSubPage; ++i) {
    const tFMS_waypoint& w = plan.entries[i];
    const int path_row = (i % kEntriesPerSubPage) * 2 + 1;
    const int fix_row = path_row + 1;
    BlankCduArea(unit, 0, static_cast<uint8_t>(path_row), kEntryRowCells, 2);
    snprintf(text, sizeof text, "%2d", i + 1);
    WriteCduTextAt(unit, text, 0, fix_row, kWhite, kLarge);
    if (i > 0) WriteLegPathText(unit, w, 1, path_row, kGreen, false);
    WriteLegLabel(unit, w, 3, fix_row, kGreen, kLarge);
    FormatEta(unit, w, 11, fix_row, kGreen, kSmall);
    FormatAltitude(unit, w, 17, fix_row, kGreen, kLarge);
  }

  SetLineSelectField(unit, 1, cdu_field::kText, 7, 1, kRouteNameFieldChars, kRouteFieldId, -1);
  unit.coursors.active_field = 1;  // the pilot types the name at once
}

// Route LIST: the stored routes eight a sub-page, only those starting at the
// reference fix when there is one, and the number field to copy one.
void CFMSSystem::DrawRouteListPage(FMCUnitType& unit, bool first_drawing) {
  const CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  if (!first_drawing && !s.sub_page_redraw && !unit.mainFlightPlan.changed) return;

  ForgetRouteFields(unit.coursors);
  ClearCduScreen(unit);

  RouteNameSlots names;
  const int n = ListRouteFiles(InstallFolder(), names, RouteListFilter(unit));
  const uint16_t pages = static_cast<uint16_t>(std::max(n - 1, 0) / kRoutesPerSubPage + 1);
  e.sub_page_count = pages;
  const uint16_t shown = e.sub_page;  // copies of the packed fields, as above
  const uint16_t sub_page = std::clamp<uint16_t>(shown, 1, pages);

  const int first = (sub_page - 1) * kRoutesPerSubPage;
  char text[16];
  for (int j = first; j < n && j < first + kRoutesPerSubPage; ++j) {
    const uint8_t row = static_cast<uint8_t>(j % kRoutesPerSubPage + 3);
    BlankCduArea(unit, 0, row, kEntryRowCells, 1);
    snprintf(text, sizeof text, "%2d", j + 1);
    WriteCduText(unit, text, 0, row, kWhite, kLarge);
    // Two halves of four characters; a shorter name leaves blanks.
    char halves[] = "         ";
    const size_t length = strnlen(names[j], kRouteNameChars);
    for (size_t k = 0; k < 8 && k < length; ++k) halves[k < 4 ? k : k + 1] = names[j][k];
    WriteCduText(unit, halves, 3, row, kGreen, kLarge);
  }

  WriteCduText(unit, "LIST", 7, 0, kGreen, kLarge);
  WriteCduText(unit, "COPY PLT ROUTE", 0, 2, kGreen, kLarge);
  WriteCduText(unit, "SELECT", 18, 2, kGreen, kSmall);
  WriteCduText(unit, "ROUTE", 18, 3, kGreen, kSmall);
  WriteCduText(unit, "#--", 19, 4, kWhite, kSmall);
  WriteCduText(unit, "REF FIX", 17, 5, kGreen, kSmall);
  const NavSearchResult& fix = s.reference_fix;
  if (fix.kind != 0) {
    snprintf(text, sizeof text, "%.5s", fix.ident);
  } else {
    snprintf(text, sizeof text, "-----");
  }
  WriteCduText(unit, text, 19, 6, kGreen, kLarge);
  WriteCduText(unit, "RETURNw", 17, 10, kWhite, kLarge);
  WriteRoutePageNumbers(unit);

  SetLineSelectField(unit, 1, cdu_field::kWhole, 20, 4, kRouteNumberFieldChars, kRouteFieldId, -1);
  unit.coursors.active_field = 1;
}

// A completed name stores the plan; FPL follows on the second pass, with a
// return stack holding only PLT RTE. R5 does nothing here.
void CFMSSystem::HandlePilotRouteKeys(FMCUnitType& unit) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  if (s.route_store_countdown == 1) {
    e.page_call_request = kPageFpl;
    e.return_depth = 0;
    s.last_drawn_page = kForceFirstDrawing;
    s.route_store_countdown = 0;
  }
  if (s.route_store_countdown != 0) --s.route_store_countdown;

  if (e.entry_status != cdu_entry::kCompleted) return;
  char name[kRouteNameFieldChars + 1];
  if (RouteNameFromEntry(unit.coursors, name) && SavePilotRoute(unit, unit.mainFlightPlan, name)) {
    s.route_store_countdown = kStorePasses;
    return;
  }
  // Not stored: the page stays, ready for the name again.
  unit.coursors.active_field = 1;
  unit.interfce.redraw = 1;
}

// A completed number copies that route into the plan and opens FPL, with a
// return stack holding only route LIST; R5 returns.
void CFMSSystem::HandleRouteListKeys(FMCUnitType& unit) {
  FMCEventStateType& e = unit.eventState;
  if (e.entry_status == cdu_entry::kCompleted) {
    // The list the page shows, read again: the folder may have changed since.
    RouteNameSlots names;
    const int n = ListRouteFiles(InstallFolder(), names, RouteListFilter(unit));
    const double v = unit.coursors.entry_value;
    if (v >= 1.0 && v <= n) {
      const int pick = std::min(static_cast<int>(std::floor(v + 0.00001)), n);
      if (LoadPilotRoute(unit, unit.mainFlightPlan, names[pick - 1])) {
        e.page_call_request = kPageFpl;
        e.return_depth = 0;
        cduState[UnitIndex(unit)].last_drawn_page = kForceFirstDrawing;
      }
    }
  }
  if (e.key_edge == cdu_key::kR5) PopPage(unit);
}

// The store creates a missing routes folder; a store that fails (the folder
// cannot be made, the write fails) is logged and reported.
bool CFMSSystem::SavePilotRoute(FMCUnitType&, const tFMS_flight_plan& plan, const char* name) {
  const std::string install = InstallFolder();
  const std::string folder = RouteFolder(install);
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      LogBaseError(("FMS: could not create the route folder " + folder + ": " + ec.message()).c_str());
      return false;
    }
  }
  const std::optional<std::string> path = RouteFilePath(install, name);
  return path && WriteRouteFile(*path, plan);
}

// A file the file layer refuses (missing, another size) changes nothing.
bool CFMSSystem::LoadPilotRoute(FMCUnitType& unit, tFMS_flight_plan& plan, const char* name) {
  const std::optional<std::string> path = RouteFilePath(InstallFolder(), name);
  if (!path || !ReadRouteFile(*path, plan)) return false;
  unit.nav.direct_to_entry_id = -1;
  plan.changed = 1;
  return true;
}
