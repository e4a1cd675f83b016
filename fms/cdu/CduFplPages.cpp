#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "blocks/PSEUSystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/PlanEntries.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduFormat.h"
#include "fms/cdu/CduKeys.h"
#include "fms/cdu/CduScreen.h"
#include "fms/cdu/FlightPlanEntries.h"
#include "fms/navdata/CNavDataSystem.h"

namespace {

constexpr uint16_t kPageAccept = 3;
constexpr uint16_t kPageWptInfo = 4;
constexpr uint16_t kPageFplMenu = 13;
constexpr uint16_t kPageRouteList = 17;

constexpr int kLinesPerSubPage = 5;
// Field ids of the FPL page: a line's ident field is the entry index, its
// altitude field this base + the index.
constexpr int kAltitudeFieldBase = 11500;
constexpr int kIdentFieldChars = 13;
constexpr double kClearPlanEntry = 99.0;
constexpr double kHighestFlightLevel = 250.0;
constexpr int32_t kDeletePasses = 5;
constexpr int32_t kTurnAuto = 0;
constexpr const char* kInvalidDelete = "INVALID DELETE";
constexpr uint8_t kEnRouteEntry = 4;
constexpr uint8_t kPilotAltitude = 6;

// FPL SUMMARY fields (ids and line-select indices).
constexpr uint16_t kEtdUtcId = 1010;
constexpr uint16_t kEtdOffsetId = 1011;
constexpr uint16_t kEtdLocalId = 1012;
constexpr uint16_t kTasId = 1013;
constexpr uint16_t kFuelFlowId = 1014;
constexpr uint16_t kEtaUtcId = 2010;
constexpr uint16_t kEtaOffsetId = 2011;
constexpr uint16_t kEtaLocalId = 2012;
constexpr uint16_t kReservesId = 2014;
constexpr uint8_t kOffsetNotEntered = 64;
constexpr double kLargestOffset_h = 12.5;  // 12 h once rounded
constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kSecondsPerHour = 3600;
// A time field gives hours x 60 + minutes, at most 99:99.
constexpr double kLargestTimeEntry_min = 99 * 60 + 99;
// Whole-number fields hold six digits.
constexpr double kLargestWholeEntry = 999999.0;

// The departure or arrival half of FPL SUMMARY: its fields and values.
struct SummaryTime {
  uint16_t utc_id, offset_id, local_id;
  uint8_t utc_field, offset_field, local_field;  // line-select indices
  uint8_t reference;                             // summary_reference when this time was entered
  uint8_t CduUnitState::*offset;
  uint8_t CduUnitState::*negative;
  int64_t CduUnitState::*time;
};
constexpr SummaryTime kDeparture{kEtdUtcId, kEtdOffsetId, kEtdLocalId, 2, 11, 3, 1,
                                 &CduUnitState::etd_offset, &CduUnitState::etd_offset_negative,
                                 &CduUnitState::etd_time};
constexpr SummaryTime kArrival{kEtaUtcId, kEtaOffsetId, kEtaLocalId, 7, 12, 8, 2,
                               &CduUnitState::eta_offset, &CduUnitState::eta_offset_negative,
                               &CduUnitState::eta_time};

uint8_t SubPageByte(uint16_t sub_page) { return static_cast<uint8_t>(std::min<uint16_t>(sub_page, 255)); }

// A typed value as a whole number of the field's range; false for what no
// field gives (non-finite, negative, too large).
bool WholeEntry(double v, int32_t& out) {
  if (!(v >= 0.0 && v <= kLargestWholeEntry)) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// Seconds since 1970 of minutes into the unit's current UTC day.
int64_t TimeOfDay(const FMCUnitType& unit, double minutes) {
  const int64_t now = FmsTimeToUnix(unit.sensorData.gmtSeconds);
  int64_t day = now / kSecondsPerDay;
  if (now % kSecondsPerDay < 0) --day;
  return day * kSecondsPerDay + static_cast<int64_t>(minutes) * 60;
}

bool TimeEntry(double v) { return v >= 0.0 && v <= kLargestTimeEntry_min; }

}  // namespace

// The TO waypoint deleted is no longer flown: the unit goes direct to the
// entry after it. With nothing to fly after it (the plan's end, a
// discontinuity) the delete is refused, the leg flown kept.
void CFMSSystem::DeleteFplEntry(FMCUnitType& unit, int index) {
  tFMS_flight_plan& plan = unit.mainFlightPlan;
  const FMCNavType& nav = unit.nav;
  const int count = PlanCount(plan);
  const bool active_to = index >= 0 && index < count && nav.active_to.entry_kind != 0 &&
                         plan.entries[index].id == nav.active_to.id;
  if (!active_to) {
    RemovePlanEntry(index, plan);
    return;
  }
  const int after = index + 1;
  NavSearchResult facility{};
  if (after < count && !LegCodeIs(plan.entries[after], "GP")) {
    const tFMS_waypoint& e = plan.entries[after];
    facility = e.fix.kind != 0 ? e.fix : e.navaid;
  }
  if (facility.kind == 0) {
    PostFmsMessage(unit, kInvalidDelete);
    return;
  }
  RemovePlanEntry(index, plan);
  FlyDirectToPlanEntry(unit, index, facility, kTurnAuto);
}

void CFMSSystem::HandleFplKeys(FMCUnitType& unit) {
  FMCEventStateType& e = unit.eventState;
  CduUnitState& s = cduState[UnitIndex(unit)];
  if (e.key_edge == cdu_key::kMenu) {
    s.fpl_saved_sub_page = SubPageByte(e.sub_page);  // the FPL page comes back to it
    e.page_call_request = kPageFplMenu;
    return;
  }
  // On the ground the last sub-page is FPL SUMMARY.
  const bool on_ground = pseuData && pseuData->outputs.WOW;
  if (on_ground && e.sub_page >= e.sub_page_count) {
    HandleFplSummaryKeys(unit);
  } else {
    EditFlightPlanPage(unit, unit.mainFlightPlan);
  }
}

void CFMSSystem::EditFlightPlanPage(FMCUnitType& unit, tFMS_flight_plan& plan) {
  const int u = UnitIndex(unit);
  CduUnitState& s = cduState[u];
  FMCEventStateType& e = unit.eventState;
  FMCCoursorsType& c = unit.coursors;
  CNavDataSystem* nav = NavData();

  if (e.entry_status == cdu_entry::kCompleted) {
    const double v = c.entry_value;
    const int id = c.entry_id;
    // 99 and line numbers act from a line's ident field only: beside a line
    // 99 is flight level 99.
    const bool on_line = id < kAltitudeFieldBase;
    if (on_line && v == kClearPlanEntry) ClearFlightPlan(unit);
    if (on_line && v > id + 1) {
      // The number of a later line pulls that entry up to this line. The
      // value is typed text, so the removals are held to the entries there.
      const int after = std::max(0, PlanCount(plan) - id);
      const double wanted = v - (id + 1);
      const int removals = wanted >= after ? after : static_cast<int>(wanted);
      for (int i = 0; i < removals; ++i) RemovePlanEntry(id, plan);
      plan.changed = 1;
      MarkPageChanged(unit);
    }
    // The typed text, held to the ident field's width.
    char text[kIdentFieldChars + 1] = {};
    for (int i = 0; i < kIdentFieldChars && c.edit_text[i] != '\0'; ++i) text[i] = c.edit_text[i];
    if (text[0] != '\0' && text[0] != ' ' && on_line) {
      // A number typed on a line is looked up as an ident too.
      if (nav) nav->SearchByIdent(static_cast<uint8_t>(u), text, unit.sensorData.latitude, unit.sensorData.longitude);
      s.fpl_insert_index = id;
      s.list_pick = -1;
      s.fpl_saved_sub_page = SubPageByte(e.sub_page);
      e.page_call_request = kPageAccept;
    }
    if (!on_line && !s.fpl_side_menu_shown && PlanCount(plan) > 0) {
      const int index = std::clamp(id - kAltitudeFieldBase, 0, PlanCount(plan) - 1);
      // Up to 250 is a flight level. A value the constraint cannot hold
      // (above 32767 ft) is refused.
      const bool level = v <= kHighestFlightLevel;
      const double feet = level ? v * 100.0 : v;
      if (feet >= 0.0 && feet <= INT16_MAX) {
        tFMS_waypoint& w = plan.entries[index];
        w.altitude = static_cast<int16_t>(feet);
        w.altitude_is_level = level ? 1 : 0;
        if (w.altitude_kind == 0) w.altitude_kind = kPilotAltitude;
        if (v == 0.0) {
          w.altitude_kind = 0;
          w.altitude_is_level = 0;
        }
        plan.changed = 1;  // the vertical path follows the constraints
        MarkPageChanged(unit);
      }
    }
  }

  // The pilot picked a result on ACCEPT.
  if (s.list_pick >= 0) {
    const int results = nav ? std::min<int>(nav->searchCount[u], CNavDataSystem::kSearchResultsMax) : 0;
    if (s.list_pick < results && s.fpl_insert_index >= 0) {
      NavSearchResult& picked = nav->searchResults[u][s.list_pick];
      tFMS_waypoint entry;
      if (picked.kind == 13) {
        MakeDiscontinuityEntry(entry, "*GAP*", kEnRouteEntry);
      } else {
        MakeFixLegEntry(picked, entry);
      }
      InsertPlanEntry(plan, s.fpl_insert_index, entry);
      // Put right after the TO waypoint, the new entry is the next one flown.
      FMCNavType& flown = unit.nav;
      const int to = &plan == &unit.mainFlightPlan ? FindPlanEntry(plan, flown.active_to.id) : -1;
      if (to >= 0 && to + 1 == s.fpl_insert_index && to + 1 < PlanCount(plan)) {
        flown.direct_to_entry_id = plan.entries[to + 1].id;
      }
      // After the fifth line the page goes on to the next sub-page.
      if (PlanCount(plan) > 0 && c.entry_id % kLinesPerSubPage == kLinesPerSubPage - 1) {
        ++e.sub_page;
        s.fpl_saved_sub_page = SubPageByte(e.sub_page);
      }
      c.active_field = static_cast<uint8_t>((s.fpl_insert_index + 1) % kLinesPerSubPage + 1);
      s.fpl_last_count = plan.count;
    }
    s.list_pick = -1;
    MarkPageChanged(unit);
  }

  // A line selected: the entry before it is where LIST and AIRWAYS start.
  if (e.entry_status == cdu_entry::kSelected) {
    if (c.active_field >= 1 && c.active_field <= kLinesPerSubPage) {
      const int k = (e.sub_page - 1) * kLinesPerSubPage + c.active_field - 2;
      const int count = PlanCount(plan);
      s.fpl_selected_entry = k + 1;
      if (k >= 0 && k < count) {
        const tFMS_waypoint& before = plan.entries[k];
        if (before.fix.kind != 0) {
          s.reference_fix = before.fix;
        } else if (before.navaid.kind != 0) {
          s.reference_fix = before.navaid;
        }
      }
      s.fpl_insert_index = k + 1;
      if (k + 1 >= 0 && k + 1 < count) plan.entries[k + 1].noLinkAccepted = 1;
    } else {
      s.fpl_selected_entry = -1;
    }
  }

  if (s.fpl_delete_countdown > 0) {
    MarkPageChanged(unit);
    --s.fpl_delete_countdown;
  }

  const uint8_t key = e.key_edge;
  if (cdu_key::IsLineSelect(key) && s.fpl_side_menu_shown) {
    const int count = PlanCount(plan);
    // DEL takes two presses, the second at least five passes after the first.
    bool deleted_or_armed = false;
    if (key == cdu_key::kR1 && s.fpl_delete_countdown == 0) {
      if (!c.fpl_delete_armed) {
        s.fpl_delete_countdown = kDeletePasses;
        c.fpl_delete_armed = 1;
        s.fpl_delete_index = c.entry_id;
      } else {
        DeleteFplEntry(unit, s.fpl_delete_index);
        s.fpl_last_count = plan.count;
        c.fpl_delete_armed = 0;
      }
      deleted_or_armed = true;
    }
    if (deleted_or_armed || c.fpl_delete_armed != s.fpl_previous_delete_armed) MarkPageChanged(unit);
    s.fpl_previous_delete_armed = c.fpl_delete_armed;

    // The side menu acts on the selected line's entry, when there is one.
    const bool on_entry = c.entry_id < count;
    if (key == cdu_key::kR2) {  // INFO
      s.facility_summary.table = 0;
      if (count > 0 && on_entry && nav) {
        const tFMS_waypoint& w = plan.entries[c.entry_id];
        nav->searchResults[u][0] = w.navaid.kind != 0 ? w.navaid : w.fix;
        nav->searchCount[u] = 1;
        if (nav->searchResults[u][0].kind != 0) {
          s.fpl_saved_sub_page = SubPageByte(e.sub_page);
          e.page_call_request = kPageWptInfo;
        }
      }
    } else if (key == cdu_key::kR4) {  // OVFLY
      if (on_entry && plan.entries[c.entry_id].entry_kind == kEnRouteEntry) {
        plan.entries[c.entry_id].fly_over ^= 1;
        plan.changed = 1;  // the path turns differently at the fix
      }
      MarkPageChanged(unit);
    }
  }

  if (key == cdu_key::kR3 && s.fpl_copy_route_shown) {
    e.page_call_request = kPageRouteList;
    s.fpl_copy_route_shown = 0;
  }
}

void CFMSSystem::HandleFplSummaryKeys(FMCUnitType& unit) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  FMCCoursorsType& c = unit.coursors;
  const bool completed = e.entry_status == cdu_entry::kCompleted;
  const double v = c.entry_value;
  const uint8_t key = e.key_edge;

  for (const SummaryTime& t : {kDeparture, kArrival}) {
    uint8_t& offset = s.*t.offset;
    uint8_t& negative = s.*t.negative;
    int64_t& time = s.*t.time;
    if (completed && c.entry_id == t.utc_id && s.route_distance != 0.0 && TimeEntry(v)) {
      time = TimeOfDay(unit, v);
      s.summary_reference = t.reference;
      MarkPageChanged(unit);
      c.active_field = t.offset_field;
    }
    // Backing out the whole UTC time drops it as the reference.
    if (key == cdu_key::kBack && c.active_field == t.utc_field && c.edit_text[4] == ' ' &&
        s.summary_reference == t.reference)
      s.summary_reference = 0;
    if (completed && c.entry_id == t.offset_id) {
      if (v >= 0.0 && v < kLargestOffset_h) {
        offset = static_cast<uint8_t>(v);
        c.active_field = t.local_field;
      } else {
        c.active_field = t.offset_field;  // refused: the cursor stays on the offset
      }
      MarkPageChanged(unit);
    }
    if (key == cdu_key::kPlusMinus && c.active_field == t.offset_field) {
      negative ^= 1;
      MarkPageChanged(unit);
    }
    if (completed && c.entry_id == t.local_id && s.route_distance != 0.0 && offset != kOffsetNotEntered &&
        TimeEntry(v)) {
      // Local time back to UTC.
      const int64_t shift = static_cast<int64_t>(offset) * kSecondsPerHour;
      time = TimeOfDay(unit, v) + (negative ? shift : -shift);
      s.summary_reference = t.reference;
      MarkPageChanged(unit);
    }
    if (key == cdu_key::kEnter && !completed) {
      if (c.active_field == t.utc_field) {
        c.active_field = t.offset_field;
        MarkPageChanged(unit);
      } else if (c.active_field == t.offset_field) {
        c.active_field = t.local_field;
        MarkPageChanged(unit);
      }
    }
  }

  int32_t whole = 0;
  if (completed && (c.entry_id == kTasId || c.entry_id == kFuelFlowId || c.entry_id == kReservesId) &&
      WholeEntry(v, whole)) {
    if (c.entry_id == kTasId) s.manual_tas = whole;
    if (c.entry_id == kFuelFlowId) s.manual_fuel_flow = whole;
    if (c.entry_id == kReservesId) s.reserves = whole;
    MarkPageChanged(unit);
  }
}

// ACCEPT: L5 (or ENTER) takes the facility of the sub-page shown, R5 returns
// without one.
void CFMSSystem::HandleAcceptKeys(FMCUnitType& unit) {
  FMCEventStateType& e = unit.eventState;
  CduUnitState& s = cduState[UnitIndex(unit)];
  const uint8_t key = e.key_edge;
  if (key == cdu_key::kEnter || key == cdu_key::kL5) {
    CNavDataSystem* nav = NavData();
    const int results =
        nav ? std::min<int>(nav->searchCount[UnitIndex(unit)], CNavDataSystem::kSearchResultsMax) : 0;
    if (e.sub_page != 0 && e.sub_page <= results) s.list_pick = e.sub_page - 1;
    PopPage(unit);
  } else if (key == cdu_key::kR5) {
    PopPage(unit);
  }
}
