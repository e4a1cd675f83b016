#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fms/CFMSSystem.h"
#include "fms/PlanEntries.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduKeys.h"
#include "fms/cdu/CduScreen.h"
#include "fms/navdata/CNavDataSystem.h"
#include "fms/navdata/NavDataFields.h"

// LIST (page 20): the facilities nearest to the aircraft, or the airways at
// the reference fix, to pick one by number for the page that opened LIST.
// AIRWAYS (page 21): the waypoints of the airway picked there; the exit
// waypoint puts the airway's waypoints from the reference fix up to it into
// the flight plan at the FPL page's insertion point.

namespace {

using namespace cdu_screen;

constexpr uint16_t kPageAirways = 21;

// List kinds, one bit each, so that a page can offer a set of them.
constexpr uint8_t kAirports = 1;
constexpr uint8_t kNdbs = 2;
constexpr uint8_t kIntersections = 4;
constexpr uint8_t kVors = 8;
constexpr uint8_t kAirways = 16;
constexpr uint8_t kGap = 32;
constexpr uint8_t kListKinds = 0x1F;  // the kinds that have a list
constexpr uint8_t kReloadList = 0xFF;

constexpr uint8_t kWaypointKind = 1;
constexpr uint8_t kNavaidKind = 2;
constexpr uint8_t kMarkerKind = 13;  // the GAP pick: the plan gets a route gap

// A navaid origin is replaced by the waypoint of its ident within this much
// in latitude and in longitude.
constexpr double kCollocated_rad = 0.01;

constexpr int kItemsPerSubPage = 7;
constexpr int kAirwaysPerSubPage = 6;
constexpr int kAirwayPointsPerSubPage = 12;
constexpr int kAirwayPointsPerColumn = 6;
constexpr size_t kShownIdentChars = 8;
constexpr size_t kShownNameChars = 11;

// The kind each of the kind keys lists.
struct KindKey {
  uint8_t key;
  uint8_t kind;
};
constexpr KindKey kKindKeys[] = {
    {cdu_key::kL1, kAirports}, {cdu_key::kL2, kNdbs},    {cdu_key::kL3, kIntersections},
    {cdu_key::kR1, kVors},     {cdu_key::kR2, kAirways},
};

// The prompts of the compact layout, and the plain-language one that stands
// in for the prompt of the kind listed.
struct Prompt {
  uint8_t kind;
  const char* text;
  uint8_t column, row;
  const char* below;  // on the row under it, null none
  const char* plain;  // the plain-language prompt, null none
  const char* plain_below;
};
constexpr Prompt kPrompts[] = {
    {kAirports, "qAPT", 0, 2, "    ", "qPLN", "LANG"},
    {kNdbs, "qNDB", 0, 4, "    ", "qPLN", "LANG"},
    {kIntersections, "qINT", 0, 6, "    ", "qPLN", "LANG"},
    {kVors, "VORw", 20, 2, "/PLT", "PLNw", "LANG"},
    {kAirways, "AIRw", 20, 4, "/WAYS", nullptr, nullptr},
    {kGap, "GAPw", 20, 6, nullptr, nullptr, nullptr},
};

// The heading of each kind: compact at column 6, plain language at column 2
// (none for airways, whose plain list goes under the FROM line).
struct Heading {
  uint8_t kind;
  const char* compact;
  const char* plain;
};
constexpr Heading kHeadings[] = {
    {kAirports, "AIRPORTS #", "AIRPORTS        #"},
    {kNdbs, "   NDBS  #", "NDBS            #"},
    {kIntersections, "INTERSECT#", "INTERSECT       #"},
    {kVors, " VOR/PLT #", "VOR/PLT         #"},
    {kAirways, " AIRWAYS #", nullptr},
};

int ListCount(const CNavDataSystem* nav, int u) {
  return nav ? std::min<int>(nav->searchCount[u], CNavDataSystem::kSearchResultsMax) : 0;
}

// The typed number as a list index, or -1 when the text is no number of an
// item: a value that is not finite never becomes an index.
int PickedIndex(double value, double rounding, int count) {
  const double n = std::floor(value + rounding) - 1.0;
  if (!(n >= 0.0 && n < count)) return -1;
  return static_cast<int>(n);
}

void CopyShown(char* out, size_t size, const char* text, size_t chars) {
  std::snprintf(out, size, "%.*s", static_cast<int>(chars), text);
}

}  // namespace

void CFMSSystem::DrawListPage(FMCUnitType& unit, bool first_drawing) {
  const int u = UnitIndex(unit);
  CduUnitState& s = cduState[u];
  FMCEventStateType& e = unit.eventState;
  CNavDataSystem* nav = NavData();
  NavSearchResult& origin = s.reference_fix;

  if (first_drawing) {
    s.list_plain_language = 0;
    s.list_last_kind = kReloadList;
    s.list_available_kinds &= static_cast<uint8_t>(~kAirways);
    // Airways are stored by waypoint: a navaid origin gives way to the
    // waypoint of its ident at its place, or loses its kind.
    if (origin.kind == kNavaidKind && nav) {
      nav->SearchByIdent(static_cast<uint8_t>(u), origin.ident, origin.lat, origin.lon);
      origin.kind = 0;
      const NavSearchResult* results = nav->searchResults[u];
      for (int i = 0; i < ListCount(nav, u); ++i) {
        const NavSearchResult& r = results[i];
        if (r.kind == kWaypointKind && std::fabs(r.lat - origin.lat) < kCollocated_rad &&
            std::fabs(r.lon - origin.lon) < kCollocated_rad)
          origin = r;
      }
    } else if (origin.kind == kNavaidKind) {
      origin.kind = 0;
    }
    if (origin.kind == kWaypointKind) s.list_available_kinds |= kAirways;
  }

  const bool plain = s.list_plain_language != 0;
  ClearCduScreen(unit);
  WriteCduText(unit, "LIST", 8, 0, kGreen, kLarge);
  WriteCduText(unit, "RTNw", 20, 10, kWhite, kLarge);
  SetLineSelectField(unit, 1, cdu_field::kText, plain ? 19 : 16, 2, 2, 0, -1);
  unit.coursors.active_field = 1;

  if (s.list_kind == 0) s.list_kind = kAirports;
  if (s.list_kind != s.list_last_kind) {
    if (nav) {
      nav->searchCount[u] = 0;
      if (s.list_kind & kListKinds)
        nav->ListNearestFacilities(static_cast<uint8_t>(u), s.list_kind, unit.sensorData.latitude,
                                   unit.sensorData.longitude, origin.rowId);
    }
    s.list_last_kind = s.list_kind;
    e.sub_page = 1;
  }

  const bool airways = s.list_kind == kAirways;
  const int per_page = airways ? kAirwaysPerSubPage : kItemsPerSubPage;
  const int count = ListCount(nav, u);
  e.sub_page_count = static_cast<uint16_t>(std::max(1, (count - 1) / per_page + 1));
  WriteSubPageCount(unit, 13, 2);

  if (!plain) {
    AddCduLine(unit, 5, 1, 18, 1, kAmber);
    AddCduLine(unit, 18, 1, 18, 10, kAmber);
    AddCduLine(unit, 18, 10, 5, 10, kAmber);
    AddCduLine(unit, 5, 10, 5, 1, kAmber);
    for (const Prompt& p : kPrompts) {
      if (!(s.list_available_kinds & p.kind)) continue;
      WriteCduText(unit, p.text, p.column, p.row, kWhite, kLarge);
      if (p.below) WriteCduText(unit, p.below, p.column, p.row + 1, kWhite, kSmall);
    }
    for (const Prompt& p : kPrompts) {
      if (p.kind != s.list_kind || !p.plain) continue;
      WriteCduText(unit, p.plain, p.column, p.row, kWhite, kLarge);
      WriteCduText(unit, p.plain_below, p.column, p.row + 1, kWhite, kSmall);
    }
  }

  for (const Heading& h : kHeadings) {
    if (h.kind != s.list_kind) continue;
    if (!plain) {
      WriteCduText(unit, h.compact, 6, 2, kWhite, kLarge);
    } else if (h.plain) {
      WriteCduText(unit, h.plain, 2, 2, kWhite, kLarge);
    }
  }

  if (airways) {
    WriteCduText(unit, "FROM", 6, 3, kWhite, kSmall);
    if (origin.kind == kWaypointKind) WriteCduText(unit, origin.ident, 11, 3, kGreen, kLarge);
  }

  if (count == 0) {
    WriteCduText(unit, "(NONE)", 7, 5, kGreen, kLarge);
    return;
  }

  const int first = (std::max<int>(e.sub_page, 1) - 1) * per_page;
  const int last = std::min(first + per_page - 1, count - 1);
  char text[16];
  for (int i = first; i <= last; ++i) {
    const NavSearchResult& r = nav->searchResults[u][i];
    const int row = i - first + 3 + (airways ? 1 : 0);
    std::snprintf(text, sizeof text, "%d", i + 1);
    WriteCduTextAt(unit, text, plain ? 0 : 6, row, kWhite, kSmall);
    CopyShown(text, sizeof text, r.ident, kShownIdentChars);
    WriteCduTextAt(unit, text, plain ? 3 : 9, row, kGreen, kSmall);
    if (plain) {
      CopyShown(text, sizeof text, r.name, kShownNameChars);
      WriteCduTextAt(unit, text, 9, row, kGreen, kSmall);
    }
  }
}

void CFMSSystem::HandleListKeys(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  CduUnitState& s = cduState[u];
  FMCEventStateType& e = unit.eventState;
  FMCCoursorsType& c = unit.coursors;
  CNavDataSystem* nav = NavData();
  const uint8_t key = e.key_edge;

  // The key of the kind listed switches to the plain-language list.
  for (const KindKey& k : kKindKeys) {
    if (s.list_plain_language == 0 && key == k.key && s.list_kind == k.kind) {
      s.list_plain_language = 1;
      MarkPageChanged(unit);
    }
  }
  for (const KindKey& k : kKindKeys) {
    if (key == k.key && (s.list_available_kinds & k.kind)) {
      s.list_kind = k.kind;
      MarkPageChanged(unit);
    }
  }

  // GAP: a route gap for the page that opened LIST.
  if (key == cdu_key::kR3 && (s.list_available_kinds & kGap) && e.return_depth > 0 && nav) {
    s.list_kind = 0;
    nav->searchResults[u][0] = NavSearchResult{};
    nav->searchResults[u][0].kind = kMarkerKind;
    nav->searchCount[u] = 1;
    s.list_pick = 0;
    PopPage(unit);
  }

  const int count = ListCount(nav, u);
  if (e.entry_status == cdu_entry::kCompleted && count > 0 && cdu_key::IsLineSelect(c.entry_field)) {
    const int n = PickedIndex(c.entry_value, 0.001, count);
    if (n >= 0 && s.list_kind != kAirways) {
      s.list_pick = n;
      s.list_kind = 0;
      PopPage(unit);
    } else if (n >= 0 && s.reference_fix.ident[0] != '\0') {
      NavSearchResult* results = nav->searchResults[u];
      const NavSearchResult airway = results[n];
      CopyText(s.airway_name, sizeof s.airway_name, airway.ident);
      // The plan entries hold the row ID + 1 in 16 bits.
      s.airway_ref = static_cast<uint16_t>(static_cast<uint32_t>(airway.rowId) + 1u);
      nav->ListAirwayWaypoints(static_cast<uint8_t>(u), airway.rowId, s.reference_fix.rowId);
      // The origin itself is no exit: the last item of its row ID leaves the list.
      uint16_t& points = nav->searchCount[u];
      for (int i = std::min<int>(points, CNavDataSystem::kSearchResultsMax) - 1; i >= 0; --i) {
        if (results[i].rowId != s.reference_fix.rowId) continue;
        std::memmove(&results[i], &results[i + 1], static_cast<size_t>(points - i - 1) * sizeof *results);
        --points;
        break;
      }
      nav->SortSearchResultsByDistance(static_cast<uint8_t>(u), s.reference_fix.lat, s.reference_fix.lon);
      e.page_call_request = kPageAirways;
    }
  }

  if (key == cdu_key::kR5) {
    if (s.list_plain_language) {
      s.list_plain_language = 0;
      MarkPageChanged(unit);
    } else if (e.return_depth > 0) {
      s.list_kind = 0;
      s.list_available_kinds = 0;
      PopPage(unit);
      s.reference_fix.kind = 0;
      s.list_pick = -1;
    }
  }
}

void CFMSSystem::DrawAirwaysPage(FMCUnitType& unit, bool first_drawing) {
  const int u = UnitIndex(unit);
  CduUnitState& s = cduState[u];
  FMCEventStateType& e = unit.eventState;
  CNavDataSystem* nav = NavData();
  const int count = ListCount(nav, u);

  ClearCduScreen(unit);
  WriteCduText(unit, "AIRWAYS", 6, 0, kGreen, kLarge);
  WriteCduText(unit, "RTNw", 20, 10, kWhite, kLarge);
  WriteCduText(unit, "FRM", 1, 1, kWhite, kSmall);
  WriteCduText(unit, "VIA", 1, 2, kWhite, kSmall);
  WriteCduText(unit, "TO -----", 14, 2, kWhite, kSmall);
  if (first_drawing) {
    e.sub_page = 1;
    e.sub_page_count = static_cast<uint16_t>((count > 1 ? count - 1 : 0) / kAirwayPointsPerSubPage + 1);
  }
  WriteSubPageCount(unit, 14, 2);
  WriteCduText(unit, s.reference_fix.ident, 5, 1, kGreen, kLarge);
  WriteCduText(unit, s.airway_name, 5, 2, kGreen, kLarge);

  SetLineSelectField(unit, 1, cdu_field::kText, 17, 2, 5, 0, -1);
  unit.coursors.active_field = 1;

  const int first = (std::max<int>(e.sub_page, 1) - 1) * kAirwayPointsPerSubPage;
  const int end = std::min(first + kAirwayPointsPerSubPage, count);
  char text[16];
  for (int i = first; i < end; ++i) {
    NavSearchResult& r = nav->searchResults[u][i];
    r.ident[kShownIdentChars] = '\0';  // cut in the list itself
    const int j = i - first;
    const bool left = j < kAirwayPointsPerColumn;
    const int row = left ? j + 3 : j - 3;
    std::snprintf(text, sizeof text, "%d", i + 1);
    WriteCduTextAt(unit, text, left ? 1 : 12, row, kWhite, kSmall);
    WriteCduTextAt(unit, r.ident, left ? 4 : 15, row, kGreen, kSmall);
  }
}

void CFMSSystem::HandleAirwaysKeys(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  CduUnitState& s = cduState[u];
  FMCEventStateType& e = unit.eventState;
  FMCCoursorsType& c = unit.coursors;
  CNavDataSystem* nav = NavData();

  if (e.key_edge == cdu_key::kR5) {
    PopPage(unit);
    return;
  }
  const int count = ListCount(nav, u);
  if (e.entry_status != cdu_entry::kCompleted || count == 0) return;

  // The exit: the last waypoint of the typed ident (five characters
  // compared), else the waypoint of the typed number.
  NavSearchResult* results = nav->searchResults[u];
  int exit = -1;
  for (int i = 0; i < count; ++i) {
    if (c.edit_text[0] != '\0' && std::strncmp(results[i].ident, c.edit_text, 5) == 0) exit = i;
  }
  if (exit < 0) exit = PickedIndex(c.entry_value, 0.00001, count);
  if (exit < 0) return;
  const int32_t exit_id = results[exit].rowId;

  tFMS_flight_plan& plan = unit.mainFlightPlan;
  // A stale insertion index (the plan shortened since) is held to the plan.
  const int k = std::clamp(s.fpl_insert_index, 0, PlanCount(plan));
  if (k > 0) plan.entries[k - 1].airwayRef = s.airway_ref;

  nav->ListAirwayWaypoints(static_cast<uint8_t>(u), s.airway_ref - 1, s.reference_fix.rowId);
  const int points = ListCount(nav, u);
  int origin = -1, target = -1;
  for (int i = 0; i < points; ++i) {
    if (results[i].rowId == s.reference_fix.rowId) origin = i;
    if (results[i].rowId == exit_id) target = i;
  }

  int inserted = 0;
  if (origin >= 0 && target >= 0 && origin != target) {
    // Each goes in at k: the waypoints are offered from the exit back to the
    // origin, so the plan reads from the origin to the exit.
    const int step = target < origin ? 1 : -1;
    for (int i = target; i != origin; i += step) {
      tFMS_waypoint entry;
      MakeFixLegEntry(results[i], entry);
      const uint16_t before = plan.count;
      InsertPlanEntry(plan, k, entry);
      if (plan.count == before) continue;  // a full plan takes no more
      plan.entries[k].airwayRef = s.airway_ref;
      ++inserted;
    }
  }

  s.fpl_insert_index = k + inserted;
  // A further airway goes on from the last entry before the insertion point.
  if (PlanCount(plan) > 0) {
    const int before = std::max(s.fpl_insert_index - 1, 0);
    s.reference_fix = plan.entries[before].fix;
  }

  if (e.return_depth > 0) --e.return_depth;
  PopPage(unit);
}
