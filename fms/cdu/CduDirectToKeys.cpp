/*
 * Turns the keys, completed entries and database picks of three pages into the active FROM/TO pair
 * in unit.nav. A typed ident or line number is looked up in the flight plan first; a miss starts a
 * database search, opens ACCEPT and is answered on a later pass through list_pick. Both routes
 * fill active_to, fill active_from and call the next page. The two ends need ids that differ from
 * each other, so one end must have its id before the other is chosen against it.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "fms/CFMSSystem.h"
#include "fms/PlanEntries.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduKeys.h"
#include "fms/cdu/CduScreen.h"
#include "fms/cdu/FlightPlanEntries.h"
#include "fms/navdata/CNavDataSystem.h"
#include "fms/navdata/NavDataFields.h"

namespace {

constexpr uint16_t kPageAccept = 3;
constexpr uint16_t kPageNav = 18;
constexpr uint16_t kPageNavLeg = 19;
constexpr uint16_t kPageHolding = 24;
constexpr uint16_t kPagePvor = 25;
constexpr uint16_t kForceFirstDrawing = 255;  // the next drawing of the page is a first one
constexpr uint8_t kEnRouteEntry = 4;
constexpr uint8_t kEnRouteCategory = 5;
// At most five characters are compared; strncmp stops earlier where both texts end.
constexpr int kIdentCompareChars = 5;
constexpr uint8_t kNavLegNextField = 2;  // NAV LEG's field selected on opening
// Turns of the direct-to: automatic (the shorter), left, right.
constexpr int32_t kTurnAuto = 0;
constexpr int32_t kTurnLeft = 1;
constexpr int32_t kTurnRight = 2;
// PVOR's fields: the waypoint, the desired track, the inbound and the outbound radial.
constexpr uint16_t kPvorWaypointId = 10001;
constexpr uint16_t kPvorTrackId = 10002;
constexpr uint16_t kPvorInboundId = 10003;
constexpr uint16_t kPvorOutboundId = 10004;
// Added before truncation, so a whole number held a hair low still gives itself: 2.999999 becomes
// 3.000009 and truncates to 3.
constexpr double kEntryNumberRounding = 0.00001;

// Plan entries whose fix or navaid is a facility of the database: a
// waypoint, a navaid or an airport.
bool IsFacility(const NavSearchResult& r) { return r.kind >= 1 && r.kind <= 3; }

}  // namespace

// Returns the index of the plan entry the typed text names and copies its facility to found. On -1
// found is left as the caller passed it and the answer comes on a later pass in list_pick, so
// callers need code for both.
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
    // Positions in the search list match the plan's; an entry without a facility stays as a hole
    // of kind 0, so the numbers typed against the list still fit.
    std::copy(items, items + count, navdata->searchResults[u]);
    navdata->searchCount[u] = static_cast<uint16_t>(count);
  }

  int index = -1;
  for (int i = 0; i < count; ++i) {
    // The loop runs on after a match: when an ident stands twice in the plan, the later entry
    // wins.
    if (items[i].kind != 0 && std::strncmp(items[i].ident, c.edit_text, kIdentCompareChars) == 0) index = i;
  }
  const double v = c.entry_value + kEntryNumberRounding;
  // A number counts only when no ident matched. With 4 entries, a typed 3 gives v = 3.00001, n = 3
  // and index 2; 4 still passes v < 5, while 5 does not.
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
  // An older pick is wiped before ACCEPT opens, or the callers' list_pick test would take it for
  // the answer to this search.
  cduState[u].list_pick = -1;
  unit.eventState.page_call_request = kPageAccept;
  return -1;
}

// Null covers a missing database as well as an index outside the list. The pointer looks into the
// unit's own search list, which the next lookup overwrites, so callers copy the result.
const NavSearchResult* CFMSSystem::SearchResult(const FMCUnitType& unit, int index) {
  CNavDataSystem* navdata = NavData();
  if (!navdata || index < 0) return nullptr;
  const int u = UnitIndex(unit);
  const int results = std::min<int>(navdata->searchCount[u], CNavDataSystem::kSearchResultsMax);
  return index < results ? &navdata->searchResults[u][index] : nullptr;
}

// A depth of 0 forgets the pages to return to. The forced first drawing makes the requested page
// draw in full even if it was the last one drawn.
void CFMSSystem::CallPageAsModeKey(FMCUnitType& unit, uint16_t page) {
  unit.eventState.return_depth = 0;
  unit.eventState.page_call_request = page;
  cduState[UnitIndex(unit)].last_drawn_page = kForceFirstDrawing;
}

// Repeats until the id also differs from other_id. A clashing id is set to -1, meaning none,
// before each new try.
void CFMSSystem::GivePathEntryId(FMCUnitType& unit, tFMS_waypoint& entry, int32_t other_id) {
  do {
    if (entry.id == other_id) entry.id = -1;
    GiveUniqueEntryId(unit.mainFlightPlan, entry, *random_);
  } while (entry.id == other_id);
}

// Rebuilds entry as a DF leg to facility. Across the memset only entry_kind, leg_type and, without
// new_id, the id are kept, so callers set course, distance and turn_direction afterwards. facility
// must not refer into entry, as it would be wiped before being copied; a magVar of 0 is filled in
// on facility itself.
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

// L2 to L5 act only while the flag of their prompt is set. L3 and L4 also need the matching
// holdState: 2 to request the exit, 1 to disarm.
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
        // TO is given its id first, barring only -1; FROM then gets one that differs from TO's.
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
  // A pending approachRequest marks the page changed on passes without a key too.
  if (key != 0 || nav.approachRequest != 0) MarkPageChanged(unit);
}

// facility is taken by value because MakeDirectToEntry may write its magVar. That call also clears
// the course and distance copied from the plan, so they are restored after it. The turn is set
// before FROM is made, because FROM starts as a copy of TO.
void CFMSSystem::FlyDirectToPlanEntry(FMCUnitType& unit, int index, NavSearchResult facility, int32_t turn_direction) {
  FMCNavType& nav = unit.nav;
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  const tFMS_waypoint& target = plan.entries[index];
  nav.active_to = target;
  MakeDirectToEntry(unit, facility, nav.active_to, false);
  nav.active_to.id = target.id;
  nav.active_to.course = target.course;
  nav.active_to.distance = target.distance;
  nav.active_to.turn_direction = static_cast<uint8_t>(turn_direction);
  FlyDirectFromPresentPosition(unit);
  // Names the entry after the target: with 6 entries, index 3 gives the id of entries[4], and
  // index 5, the last, gives -1.
  nav.direct_to_entry_id = index + 1 < PlanCount(plan) ? plan.entries[index + 1].id : -1;
}

// active_to must be complete before this call, since FROM is copied from it.
void CFMSSystem::MakePposFromEntry(FMCUnitType& unit) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  unit.nav.active_to.turn_direction = static_cast<uint8_t>(s.dto_turn_direction);
  FlyDirectFromPresentPosition(unit);
}

void CFMSSystem::FlyDirectFromPresentPosition(FMCUnitType& unit) {
  FMCNavType& nav = unit.nav;
  nav.active_from = nav.active_to;
  // The copy would otherwise share TO's id.
  nav.active_from.id = -1;
  GivePathEntryId(unit, nav.active_from, nav.active_to.id);
  // The path builder flies "(PPOS)" from the present position; its fix stays the target's.
  CopyText(nav.active_from.fix.ident, sizeof nav.active_from.fix.ident, "(PPOS)");
}

void CFMSSystem::HandleDirectToKeys(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  CduUnitState& s = cduState[u];
  FMCNavType& nav = unit.nav;
  FMCEventStateType& e = unit.eventState;
  const uint8_t key = e.key_edge;

  switch (key) {
    case cdu_key::kR5: PopPage(unit); break;
    case cdu_key::kL5: e.page_call_request = kPagePvor; break;
    case cdu_key::kR1: s.dto_turn_direction = kTurnLeft; break;
    case cdu_key::kR2: s.dto_turn_direction = kTurnRight; break;
    case cdu_key::kR3: s.dto_turn_direction = kTurnAuto; break;
    case cdu_key::kR4: e.page_call_request = kPageHolding; break;
    default: break;
  }
  if (key != 0) MarkPageChanged(unit);

  if (e.entry_status == cdu_entry::kCompleted) {
    NavSearchResult found{};
    const int b = LookUpPlanFacility(unit, found);
    if (b >= 0) {
      // The plan continues after its waypoint: TO keeps the entry's id, course and distance.
      FlyDirectToPlanEntry(unit, b, found, s.dto_turn_direction);
      CallPageAsModeKey(unit, kPageNav);
    }
  }

  // A facility of the database: a lone leg, whose NEXT is defined on NAV LEG.
  if (s.list_pick >= 0) {
    const NavSearchResult* picked = SearchResult(unit, s.list_pick);
    if (picked) {
      // A copy, because MakeDirectToEntry may fill in magVar and the search list is to stay as
      // found.
      NavSearchResult facility = *picked;
      MakeDirectToEntry(unit, facility, nav.active_to, true);
      MakePposFromEntry(unit);
      CallPageAsModeKey(unit, kPageNavLeg);
      s.nav_leg_selector = kNavLegNextField;
      if (nav.approach_state != 0) nav.approach_state = 1;
    }
    // Cleared even if the pick led to nothing; left standing, it would build the leg again on the
    // next pass.
    s.list_pick = -1;
  }
}

// pvor_entry is a draft kept between passes: the waypoint comes from the plan or a pick, leg_code
// and course from whichever course field was entered last. L5 or ENTER copies it to active_to once
// it has a fix and a CF or FM leg.
void CFMSSystem::HandlePvorKeys(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  CduUnitState& s = cduState[u];
  FMCNavType& nav = unit.nav;
  FMCEventStateType& e = unit.eventState;
  const FMCCoursorsType& c = unit.coursors;
  tFMS_waypoint& pvor = s.pvor_entry;
  const uint8_t key = e.key_edge;

  if (key == cdu_key::kR5) PopPage(unit);

  const bool course_to = std::strcmp(pvor.leg_code, "CF") == 0;
  const bool course_from = std::strcmp(pvor.leg_code, "FM") == 0;
  if ((key == cdu_key::kL5 || key == cdu_key::kEnter) && pvor.fix.kind != 0 && (course_to || course_from)) {
    if (pvor.fix.magVar == 0.0) pvor.fix.magVar = GetMagneticVariationAt(pvor.fix.lat, pvor.fix.lon);
    // FROM is the present position, the rest of the previous FROM kept.
    tFMS_waypoint& from = nav.active_from;
    from.entry_kind = kEnRouteEntry;
    CopyText(from.leg_code, sizeof from.leg_code, "TF");
    from.fix.lat = unit.sensorData.latitude;
    from.fix.lon = unit.sensorData.longitude;
    from.id = -1;
    GivePathEntryId(unit, from, -1);
    CopyText(from.fix.ident, sizeof from.fix.ident, "(PVOR)");
    nav.active_to = pvor;
    nav.active_to.id = -1;
    GivePathEntryId(unit, nav.active_to, from.id);
    nav.FMCToChunk = -1;
    nav.direct_to_entry_id = -1;
    nav.approach_state = 0;
    nav.pvorModeActive = 1;
    // An FM leg leads away from its waypoint, so NAV LEG opens on its next field; a CF leg goes
    // straight to NAV.
    if (course_from) {
      CallPageAsModeKey(unit, kPageNavLeg);
      s.nav_leg_selector = kNavLegNextField;
    } else {
      CallPageAsModeKey(unit, kPageNav);
    }
  }

  if (e.entry_status == cdu_entry::kCompleted) {
    const double v = c.entry_value;
    const bool course = v >= 0.0 && v <= 360.0;
    if (c.entry_id == kPvorWaypointId) {
      // Only the index is used here; found merely satisfies the call.
      NavSearchResult found{};
      const int b = LookUpPlanFacility(unit, found);
      if (b >= 0) {
        const tFMS_waypoint& entry = unit.mainFlightPlan.entries[b];
        pvor.fix = entry.fix.kind != 0 ? entry.fix : entry.navaid;
        pvor.navaid = pvor.fix;
      }
    } else if (c.entry_id == kPvorTrackId && course) {
      CopyText(pvor.leg_code, sizeof pvor.leg_code, "CF");
      pvor.course = v == 360.0 ? 0.0f : static_cast<float>(v);
    } else if (c.entry_id == kPvorInboundId && course) {
      CopyText(pvor.leg_code, sizeof pvor.leg_code, "CF");
      // An inbound radial is flown on its reciprocal: 090 gives 270, 200 gives 380 - 360 = 20, and
      // 180 gives 0, so the course stays below 360.
      pvor.course = static_cast<float>(v + 180.0 >= 360.0 ? v + 180.0 - 360.0 : v + 180.0);
    } else if (c.entry_id == kPvorOutboundId && course) {
      CopyText(pvor.leg_code, sizeof pvor.leg_code, "FM");
      pvor.course = v == 360.0 ? 0.0f : static_cast<float>(v);
    }
    MarkPageChanged(unit);
  }

  if (s.list_pick >= 0) {
    const NavSearchResult* picked = SearchResult(unit, s.list_pick);
    if (picked) {
      pvor.fix = *picked;
      pvor.navaid = *picked;
    }
    s.list_pick = -1;
    MarkPageChanged(unit);
  }
}
