#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "fms/CFMSSystem.h"
#include "fms/CNavDataSystem.h"
#include "fms/NavDataFields.h"
#include "fms/PlanEntries.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduKeys.h"
#include "fms/cdu/CduScreen.h"
#include "fms/cdu/FlightPlanEntries.h"

namespace {

constexpr uint16_t kPageAccept = 3;
constexpr uint16_t kPageHolding = 24;
constexpr uint16_t kPagePvor = 25;
constexpr uint16_t kForceFirstDrawing = 255;  // the next drawing of the page is a first one
constexpr uint8_t kEnRouteEntry = 4;
constexpr uint8_t kEnRouteCategory = 5;
constexpr int kIdentCompareChars = 5;
constexpr double kEntryNumberRounding = 0.00001;

// Plan entries whose fix or navaid is a facility of the database: a
// waypoint, a navaid or an airport.
bool IsFacility(const NavSearchResult& r) { return r.kind >= 1 && r.kind <= 3; }

}  // namespace

int CFMSSystem::LookUpPlanFacility(FMCUnitType& unit, NavSearchResult& found) {
  const int u = UnitIndex(unit);
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  const FMCCoursorsType& c = unit.coursors;
  const int count = PlanCount(plan);
  CNavDataSystem* navdata = NavData();

  // One item a plan entry, its fix before its navaid; the unit's search list
  // holds them afterwards, as the list pages show it.
  NavSearchResult items[tFMS_flight_plan::kMaxEntries] = {};
  for (int i = 0; i < count; ++i) {
    const tFMS_waypoint& entry = plan.entries[i];
    if (IsFacility(entry.navaid)) items[i] = entry.navaid;
    if (IsFacility(entry.fix)) items[i] = entry.fix;
  }
  if (navdata) {
    std::copy(items, items + count, navdata->searchResults[u]);
    navdata->searchCount[u] = static_cast<uint16_t>(count);
  }

  int index = -1;
  for (int i = 0; i < count; ++i) {
    if (items[i].kind != 0 && std::strncmp(items[i].ident, c.edit_text, kIdentCompareChars) == 0) index = i;
  }
  const double v = c.entry_value + kEntryNumberRounding;
  if (index < 0 && v >= 1.0 && v < count + 1.0) {
    const int n = static_cast<int>(v);
    if (n >= 1 && n <= count && items[n - 1].kind != 0) index = n - 1;
  }
  if (index >= 0) {
    found = items[index];
    return index;
  }

  // Not in the plan: the database's facilities of that ident are offered on
  // ACCEPT, which hands the pick back in list_pick (none found: an empty list).
  if (navdata) navdata->SearchByIdent(static_cast<uint8_t>(u), c.edit_text, unit.sensorData.latitude,
                                      unit.sensorData.longitude);
  cduState[u].list_pick = -1;
  unit.eventState.page_call_request = kPageAccept;
  return -1;
}

const NavSearchResult* CFMSSystem::SearchResult(const FMCUnitType& unit, int index) {
  CNavDataSystem* navdata = NavData();
  if (!navdata || index < 0) return nullptr;
  const int u = UnitIndex(unit);
  const int results = std::min<int>(navdata->searchCount[u], CNavDataSystem::kSearchResultsMax);
  return index < results ? &navdata->searchResults[u][index] : nullptr;
}

void CFMSSystem::CallPageAsModeKey(FMCUnitType& unit, uint16_t page) {
  unit.eventState.return_depth = 0;
  unit.eventState.page_call_request = page;
  cduState[UnitIndex(unit)].last_drawn_page = kForceFirstDrawing;
}

void CFMSSystem::GivePathEntryId(FMCUnitType& unit, tFMS_waypoint& entry, int32_t other_id) {
  do {
    if (entry.id == other_id) entry.id = -1;
    GiveUniqueEntryId(unit.mainFlightPlan, entry, *random_);
  } while (entry.id == other_id);
}

void CFMSSystem::MakeDirectToEntry(FMCUnitType& unit, NavSearchResult& facility, tFMS_waypoint& entry, bool new_id) {
  const uint8_t kind = entry.entry_kind;
  const uint8_t leg_type = entry.leg_type;
  const int32_t a = random_->Next();
  const int32_t b = random_->Next();
  const int32_t id = new_id ? a + b + kPlanEntryIdBase : entry.id;

  std::memset(&entry, 0, sizeof entry);
  if (facility.magVar == 0.0) facility.magVar = GetMagneticVariationAt(facility.lat, facility.lon);
  entry.entry_kind = kind != 0 ? kind : kEnRouteEntry;
  entry.leg_type = leg_type;
  entry.fly_over = 0;
  entry.id = id;
  // A new id is none the plan holds: the path would take the TO for that entry.
  if (new_id) GiveUniqueEntryId(unit.mainFlightPlan, entry, *random_);
  CopyText(entry.leg_code, sizeof entry.leg_code, "DF");
  entry.fix = facility;
  entry.leg_category = kEnRouteCategory;
}

void CFMSSystem::HandleManeuverKeys(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  CduUnitState& s = cduState[u];
  FMCNavType& nav = unit.nav;
  FMCEventStateType& e = unit.eventState;
  const uint8_t key = e.key_edge;

  switch (key) {
    case cdu_key::kL1: e.page_call_request = kPageHolding; break;
    case cdu_key::kL2:
      if (s.mnvr_dto_hold_shown) {
        DirectToHold(unit);
        PopPage(unit);
      }
      break;
    case cdu_key::kL3:
      if (s.mnvr_proceed_shown && nav.holdState == 2) nav.holdExitRequest = 1;
      break;
    case cdu_key::kL4:
      if (s.mnvr_disarm_shown && nav.holdState == 1) nav.holdState = 0;
      break;
    case cdu_key::kL5:
      if (s.mnvr_continue_shown) nav.holdExitRequest = 0;
      break;
    case cdu_key::kR1:
      approachHeadingSelect[u] = 1;  // NAV opens in its heading-select layout
      PopPage(unit);
      break;
    case cdu_key::kR2:
      if (nav.pvorModeActive) {
        // The PVOR leg is dropped; neither end names a plan entry.
        nav.pvorModeActive = 0;
        for (tFMS_waypoint* end : {&nav.active_to, &nav.active_from}) {
          end->entry_kind = 0;
          CopyText(end->leg_code, sizeof end->leg_code, "XX");
          end->id = -1;
        }
        GivePathEntryId(unit, nav.active_to, -1);
        GivePathEntryId(unit, nav.active_from, nav.active_to.id);
      } else {
        e.page_call_request = kPagePvor;
      }
      break;
    case cdu_key::kR3:
      if (nav.sxtk != 0.0) {
        nav.sxtk = 0.0;
      } else {
        s.sxtk_request = 1;  // NAV selects its SXTK field
      }
      PopPage(unit);
      break;
    case cdu_key::kR4: ApplyApproachAction(unit); break;
    case cdu_key::kR5: PopPage(unit); break;
    default: break;
  }
  if (key != 0 || nav.approachRequest != 0) MarkPageChanged(unit);
}
