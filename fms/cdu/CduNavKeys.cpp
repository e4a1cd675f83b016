#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "fms/CFMSSystem.h"
#include "fms/PlanEntries.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduKeys.h"
#include "fms/cdu/CduNavFormat.h"
#include "fms/navdata/CNavDataSystem.h"

namespace {

using namespace cdu_nav;

constexpr uint16_t kPageAccept = 3;
constexpr uint16_t kPageNavLeg = 19;
constexpr uint16_t kPageManeuver = 26;
constexpr uint8_t kApproachEntry = 3;
constexpr uint8_t kKeyL = cdu_key::kLetterA + ('L' - 'A');
constexpr uint8_t kKeyR = cdu_key::kLetterA + ('R' - 'A');
constexpr uint8_t kTurnLeft = 1;
constexpr uint8_t kTurnRight = 2;

// Requests to the approach logic, by the action it offers (index).
constexpr uint8_t kApproachActionTune = 2;
constexpr uint8_t kApproachCommands[] = {0, 1, 0, 2, 3, 16};

// NAV LEG: the FROM, TO and NEXT fields' ids and line keys; 99 clears the plan.
constexpr uint16_t kFromId = 0;
constexpr uint16_t kToId = 1;
constexpr uint16_t kNextId = 2;
constexpr uint8_t kToField = 2;
constexpr uint8_t kNextField = 3;
constexpr double kClearPlanEntry = 99.0;
constexpr int kLegFieldChars = 10;

// The page is built again on this pass's refresh.
void MarkPageChanged(FMCUnitType& unit) {
  unit.interfce.page_changed = 1;
  unit.interfce.redraw = 1;
}

// A heading folded into 0..359 whole degrees, however many turns it holds.
int32_t FoldHeading(double degrees) {
  double v = std::fmod(degrees, 360.0);
  if (v < 0.0) v += 360.0;
  const auto whole = static_cast<int32_t>(v);
  return whole >= 360 ? whole - 360 : whole;  // -1e-14 + 360 rounds to 360
}

bool IsMarker(const tFMS_waypoint& entry) { return entry.leg_code[0] == 'G' && entry.leg_code[1] == 'P'; }

}  // namespace

void CFMSSystem::HandleNavKeys(FMCUnitType& unit) {
  FMCEventStateType& e = unit.eventState;
  e.sub_page_count = NavSubPageCount(unit.nav);
  const bool approach_layout = e.sub_page_count == kNavApprSubPages;
  // The position sub-page (NAV 3, NAV APPR 4) takes no page keys.
  const uint16_t sub_page = e.sub_page;
  if (approach_layout) {
    if (sub_page == 1) HandleNavApprPage1Keys(unit);
    if (sub_page == 2) HandleNavApprPage2Keys(unit);
    if (sub_page == 3) HandleNavPage2Keys(unit);
  } else {
    if (sub_page == 1) HandleNavPage1Keys(unit);
    if (sub_page == 2) HandleNavPage2Keys(unit);
  }
}

void CFMSSystem::HandleNavPage1Keys(FMCUnitType& unit) { HandleNavSubPageKeys(unit, true, true); }
void CFMSSystem::HandleNavPage2Keys(FMCUnitType& unit) { HandleNavSubPageKeys(unit, false, true); }
void CFMSSystem::HandleNavApprPage1Keys(FMCUnitType& unit) { HandleNavSubPageKeys(unit, true, false); }
void CFMSSystem::HandleNavApprPage2Keys(FMCUnitType& unit) { HandleNavSubPageKeys(unit, false, false); }

// The keys of the data sub-pages: heading select with its turn direction and
// intercept, SXTK and RNP entries, the approach action, NAV LEG and MANEUVER.
void CFMSSystem::HandleNavSubPageKeys(FMCUnitType& unit, bool rnp_entry, bool sxtk_entry) {
  const int u = UnitIndex(unit);
  CduUnitState& s = cduState[u];
  FMCNavType& nav = unit.nav;
  FMCEventStateType& e = unit.eventState;
  FMCCoursorsType& c = unit.coursors;
  uint8_t& heading_page_mode = approachHeadingSelect[u];
  const uint8_t key = e.key_edge;

  // Heading select ended elsewhere (an intercept captured, another page)
  // drops the heading-select layout.
  if (s.last_heading_select != nav.hdg_sel_mode) {
    if (nav.hdg_sel_mode == 0) heading_page_mode = 0;
    s.last_heading_select = nav.hdg_sel_mode;
  }

  if (key >= cdu_key::kL1 && key <= cdu_key::kL1 + 2) {
    s.nav_leg_selector = static_cast<uint8_t>(key - cdu_key::kL1);
    e.page_call_request = kPageNavLeg;
  }
  if (key == cdu_key::kR1 && !heading_page_mode) heading_page_mode = 1;
  if ((key == cdu_key::kR3 && heading_page_mode) || (key == cdu_key::kR2 && !heading_page_mode))
    e.page_call_request = kPageManeuver;

  if (c.active_field != s.last_nav_active_field) {
    if (c.active_field == kHeadingField) nav.turn_direction = 0;
    s.last_nav_active_field = c.active_field;
  }

  if (e.entry_status == cdu_entry::kCompleted) {
    const double v = c.entry_value;
    // The editor gives finite numbers; a restored record might not.
    const bool number = std::isfinite(v);
    if (number && c.entry_id == kHeadingId) {
      double heading = v;
      if (s.heading_relative) {
        heading = nav.turn_direction == kTurnLeft ? nav.commandedHeading - v : nav.commandedHeading + v;
      }
      nav.commandedHeading = FoldHeading(heading);
      s.heading_relative = 0;
      s.heading_entered = 1;
      nav.hdg_sel_mode = 1;
    } else if (number && c.entry_id == kRnpId && rnp_entry) {
      // 0 goes back to the computed RNP; the last value stays until it comes.
      if (v != 0.0) {
        nav.rnpManual = 1;
        nav.rnpValue = v;
      } else {
        nav.rnpManual = 0;
      }
    } else if (number && c.entry_id == kSxtkId && sxtk_entry) {
      nav.sxtk = v == 0.0 ? 0.0 : s.sxtk_direction == kTurnRight ? v : -v;
      s.sxtk_request = 0;
    }
    MarkPageChanged(unit);
  }

  // PLUSMINUS (or BACK) on the selected heading field before typing makes the
  // entry a turn from the commanded heading. The editor has seen the key
  // already: a key that starts typing has set editing.
  if (!s.heading_relative && c.active_field == kHeadingField && !c.editing &&
      (key == cdu_key::kPlusMinus || key == cdu_key::kBack))
    s.heading_relative = 1;
  if (c.active_field == kHeadingField) {
    if (key == cdu_key::kPlusMinus) nav.turn_direction = nav.turn_direction == kTurnLeft ? kTurnRight : kTurnLeft;
    if (key == kKeyL) nav.turn_direction = kTurnLeft;
    if (key == kKeyR) nav.turn_direction = kTurnRight;
  }
  if (sxtk_entry && c.active_field == kSxtkField) {
    if (key == cdu_key::kPlusMinus) s.sxtk_direction = s.sxtk_direction == kTurnLeft ? kTurnRight : kTurnLeft;
    if (key == kKeyL) s.sxtk_direction = kTurnLeft;
    if (key == kKeyR) s.sxtk_direction = kTurnRight;
  }
  if (s.heading_relative && c.active_field == 0) {
    s.heading_relative = 0;
    MarkPageChanged(unit);
  }
  if (s.heading_relative && nav.turn_direction == 0) nav.turn_direction = kTurnLeft;

  if (key == cdu_key::kR2 && heading_page_mode) {
    if (!nav.hdg_intercept && nav.interceptValid) {
      nav.hdg_intercept = 1;
    } else if (nav.hdg_intercept) {
      nav.hdg_intercept = 0;
    }
  }
  if (key == cdu_key::kR5 && heading_page_mode) {
    nav.hdg_sel_mode = 0;
    heading_page_mode = 0;
    s.heading_entered = 0;
    s.heading_relative = 0;
    c.active_field = 0;
  }

  // The approach prompt stands at R3, and at R4 beside the CMD HDG panel.
  if (key == cdu_key::kR3 || (key == cdu_key::kR4 && heading_page_mode)) ApplyApproachAction(unit);

  // The copy tells the display that this pass changed something: while the
  // CMD HDG panel shows, the page is asked for on every pass, and the
  // display draws it on every eighth unless the copy is set.
  s.nav_redraw_copy = unit.interfce.page_changed;
  if (heading_page_mode || key != 0 || nav.approachRequest != 0) MarkPageChanged(unit);
  if (sxtk_entry && c.active_field != kSxtkField) s.sxtk_request = 0;
}

void CFMSSystem::ApplyApproachAction(FMCUnitType& unit) {
  FMCNavType& nav = unit.nav;
  const uint8_t action = nav.approachStatus;
  if (action == kApproachActionTune) {
    const uint16_t frequency = unit.mainFlightPlan.approach.approach_frequency;
    if (frequency <= INT16_MAX) unit.interfce.toARCDU_request_remote_tune = static_cast<int16_t>(frequency);
  } else if (action < std::size(kApproachCommands) && kApproachCommands[action] != 0) {
    nav.approachRequest = kApproachCommands[action];
  }
}

// NAV LEG: a plan entry number or an ident on FROM or TO, a number on NEXT;
// 99 empties the plan.
void CFMSSystem::HandleNavLegKeys(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  CduUnitState& s = cduState[u];
  FMCNavType& nav = unit.nav;
  FMCEventStateType& e = unit.eventState;
  FMCCoursorsType& c = unit.coursors;
  tFMS_flight_plan& plan = unit.mainFlightPlan;

  if (e.entry_status == cdu_entry::kCompleted) {
    const double v = c.entry_value;
    if (v == kClearPlanEntry) {
      // As on the FPL page: the procedures and the path go with the entries,
      // so nothing keeps flying a plan that is gone.
      ClearFlightPlan(unit);
      PopPage(unit);
    }
    const int count = PlanCount(plan);
    if (v >= 1.0 && v <= count) {
      const int n = static_cast<int>(v) - 1;
      const tFMS_waypoint& entry = plan.entries[n];
      // A marker is no waypoint: it never becomes TO or NEXT, and the leg stays.
      const bool refused = (c.entry_id == kToId || c.entry_id == kNextId) && IsMarker(entry);
      if (!refused) {
        if (c.entry_id == kFromId) {
          nav.active_from = entry;
          if (n + 1 < count) {
            nav.active_to = plan.entries[n + 1];
            nav.direct_to_entry_id = -1;
            c.active_field = kToField;
          }
        } else if (c.entry_id == kToId) {
          nav.active_to = entry;
          if (n + 1 < count && plan.entries[n + 1].entry_kind != 0) nav.direct_to_entry_id = plan.entries[n + 1].id;
        } else if (c.entry_id == kNextId) {
          nav.direct_to_entry_id = entry.id;
        }
        if (entry.entry_kind != kApproachEntry) nav.approach_state = 0;
      }
    } else if (v == 0.0 && (c.entry_id == kFromId || c.entry_id == kToId)) {
      // An ident: the facilities found are offered on ACCEPT.
      s.nav_leg_search_target = static_cast<uint8_t>(c.entry_id);
      char ident[kLegFieldChars + 1] = {};
      for (int i = 0; i < kLegFieldChars && c.edit_text[i] != '\0'; ++i) ident[i] = c.edit_text[i];
      CNavDataSystem* navdata = NavData();
      if (navdata && ident[0] != '\0' && ident[0] != ' ') {
        navdata->SearchByIdent(static_cast<uint8_t>(u), ident, unit.sensorData.latitude, unit.sensorData.longitude);
        s.list_pick = -1;
        e.page_call_request = kPageAccept;
      }
    }
    MarkPageChanged(unit);
  }

  // ACCEPT gave back a facility: a TF leg to it.
  if (s.list_pick >= 0) {
    CNavDataSystem* navdata = NavData();
    const int results = navdata ? std::min<int>(navdata->searchCount[u], CNavDataSystem::kSearchResultsMax) : 0;
    if (s.list_pick < results) {
      tFMS_waypoint entry;
      MakeFixLegEntry(navdata->searchResults[u][s.list_pick], entry);
      if (s.nav_leg_search_target == kFromId) {
        nav.active_from = entry;
        c.active_field = kToField;
      } else {
        nav.active_to = entry;
        c.active_field = kNextField;
      }
      nav.approach_state = 0;
    }
    MarkPageChanged(unit);
    s.list_pick = -1;
  }
}
