// The FUEL page's keys: the weights, reserves and fuel on board of sub-page
// 1, the prediction entries of sub-pages 2 and 3 and the flows and fuel used
// by source of sub-page 5. Entries are typed in the display unit and stored
// in pounds; an entry below 1 clears its field.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "blocks/PSEUSystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/FuelRecords.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduKeys.h"
#include "fms/navdata/CNavDataSystem.h"
#include "framework/SaturatingCast.h"

namespace {

constexpr uint16_t kPageAccept = 3;
constexpr uint16_t kPageFuelOptions = 34;
constexpr uint16_t kPageFuelOnboard = 35;
constexpr uint16_t kFlowSubPage = 2;
constexpr double kHighestFlow_pph = 20000.0;
constexpr int32_t kNotSet = -1;

// An entry in display units as whole pounds, rounded to the nearest.
int32_t Converted(double entry, double lbs_per_unit) { return SaturatingCast<int32_t>(std::floor(entry * lbs_per_unit + 0.5)); }

// Converted, or -1 for an entry below 1 (a clear).
int32_t ConvertedOrClear(double entry, double lbs_per_unit) {
  return entry < 1.0 ? kNotSet : Converted(entry, lbs_per_unit);
}

}  // namespace

void CFMSSystem::HandleFuelKeys(FMCUnitType& unit) {
  FMCEventStateType& e = unit.eventState;
  if (e.key_edge == cdu_key::kMenu) {
    e.page_call_request = kPageFuelOptions;
    return;
  }
  switch (e.sub_page) {
    case 1: HandleFuelWeightsKeys(unit); break;
    case 2: HandleFuelFlowKeys(unit); break;
    case 3: HandleFuelStatusKeys(unit); break;
    case 5: HandleFuelEngineFlowKeys(unit); break;
    default: break;
  }
  UpdateGrossWeight(unit);
}

void CFMSSystem::HandleFuelWeightsKeys(FMCUnitType& unit) {
  FMCEventStateType& e = unit.eventState;
  FMCCoursorsType& c = unit.coursors;
  FMC_fuel_type& f = unit.fuel;
  const double k = weightUnitFactor;

  // By tank, FUEL ONBOARD takes the tanks.
  if (e.key_edge == cdu_key::kR5 && f.entry_option) {
    e.page_call_request = kPageFuelOnboard;
    return;
  }
  if (e.entry_status != cdu_entry::kCompleted) return;

  const double v = c.entry_value;
  const bool clear = v < 1.0;
  switch (c.entry_id) {
    case 10001:
      f.basic_weight = ConvertedOrClear(v, k);
      c.active_field = 2;
      break;
    case 10002:
      if (clear) {
        f.pax_count = kNotSet;
        f.pax_load = kNotSet;
      } else if (f.pax_weight >= 1) {
        // With an average passenger weight the line takes a head count.
        const double count = std::trunc(v);
        f.pax_count = SaturatingCast<int16_t>(count);
        f.pax_load = SaturatingCast<int32_t>(static_cast<double>(f.pax_weight) * count);
      } else {
        f.pax_load = Converted(v, k);
      }
      c.active_field = 3;
      break;
    case 10003:
      f.cargo = ConvertedOrClear(v, k);
      break;
    case 10004:
      // An entered zero-fuel weight replaces its parts.
      f.zero_fuel_weight = ConvertedOrClear(v, k);
      if (!clear) {
        f.basic_weight = kNotSet;
        f.pax_count = kNotSet;
        f.pax_load = kNotSet;
        f.cargo = kNotSet;
      }
      break;
    case 10006:
      f.alternate_fuel_lbs = ConvertedOrClear(v, k);
      if (!clear) c.active_field = 7;
      break;
    case 10007:
      f.hold_fuel_lbs = ConvertedOrClear(v, k);
      if (!clear) c.active_field = 8;
      break;
    case 10008:
      f.extra_fuel_lbs = ConvertedOrClear(v, k);
      if (!clear) c.active_field = 10;
      break;
    case 10009:
      // An entered total replaces its parts.
      f.total_reserves = ConvertedOrClear(v, k);
      if (!clear) {
        f.alternate_fuel_lbs = kNotSet;
        f.hold_fuel_lbs = kNotSet;
        f.extra_fuel_lbs = kNotSet;
      }
      c.active_field = 10;
      break;
    case 10010:
      if (f.entry_option) {
        // By tank the sum FUEL ONBOARD set is confirmed, whatever was typed.
        f.fuel_onboard_confirmed = 1;
        f.initial_fuel = f.fuel_onboard_lbs;
      } else if (clear) {
        f.fuel_onboard_lbs = -1.0;
        f.fuel_onboard_confirmed = 0;
        f.initial_fuel = -1.0;
      } else {
        f.fuel_onboard_lbs = Converted(v, k);
        f.fuel_onboard_confirmed = 1;
        f.initial_fuel = f.fuel_onboard_lbs;
      }
      // The count of fuel used starts again.
      for (int i = 0; i < FMC_fuel_type::kSources; ++i) f.fuel_used[i] = 0.0;
      f.entry_state = pseuData ? pseuData->outputs.WOW : 0;
      break;
    default:
      break;
  }
  unit.interfce.redraw = 1;
  UpdateZeroFuelWeight(f);
  UpdateTotalReserves(f);
}

// None of the parts set leaves the weight as it is, so an entered zero-fuel
// weight stays; some but not all make it unknown.
void CFMSSystem::UpdateZeroFuelWeight(FMC_fuel_type& f) {
  const int32_t parts[] = {f.basic_weight, f.pax_load, f.cargo};
  int set = 0;
  int64_t sum = 0;
  for (int32_t p : parts) {
    if (p > 0) {
      ++set;
      sum += p;
    }
  }
  if (set == 0) return;
  f.zero_fuel_weight = set == 3 ? static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX)) : kNotSet;
}

// Without any part set an entered total stays.
void CFMSSystem::UpdateTotalReserves(FMC_fuel_type& f) {
  const int32_t parts[] = {f.alternate_fuel_lbs, f.hold_fuel_lbs, f.extra_fuel_lbs};
  int64_t sum = 0;
  bool any = false;
  for (int32_t p : parts) {
    if (p > 0) {
      any = true;
      sum += p;
    }
  }
  if (any) f.total_reserves = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

bool CFMSSystem::TakePredictionEntry(FMCUnitType& unit) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  const FMCCoursorsType& c = unit.coursors;
  const double v = c.entry_value;
  if (c.entry_id == 10001) {
    s.fuel_flow_estimate = v < 1.0 ? -1.0 : Converted(v, weightUnitFactor);
    s.fuel_flow_estimate_manual = v < 1.0 ? 0 : 1;
    return true;
  }
  if (c.entry_id == 10006) {
    s.fuel_ground_speed = v < 1.0 ? -1.0 : v;  // knots as typed
    s.fuel_ground_speed_manual = v < 1.0 ? 0 : 1;
    return true;
  }
  return false;
}

void CFMSSystem::HandleFuelFlowKeys(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  CduUnitState& s = cduState[u];
  FMCEventStateType& e = unit.eventState;
  FMCCoursorsType& c = unit.coursors;

  // Back from ACCEPT with the picked destination.
  if (s.list_pick >= 0) {
    CNavDataSystem* nav = NavData();
    if (nav && s.list_pick < SearchResultCount(unit)) {
      const NavSearchResult& picked = nav->searchResults[u][s.list_pick];
      snprintf(s.to_waypoint_ident, sizeof s.to_waypoint_ident, "%.*s", NavSearchResult::kIdentChars - 1,
               picked.ident);
      s.to_eta = 0;
      s.to_waypoint_lat = picked.lat;
      s.to_waypoint_lon = picked.lon;
      unit.interfce.redraw = 1;
    }
    s.list_pick = -1;
    return;
  }

  if (e.entry_status == cdu_entry::kCompleted) {
    if (!TakePredictionEntry(unit)) {
      if (c.entry_id == 10002) {
        char ident[FMCCoursorsType::kEditChars + 1] = {};
        snprintf(ident, sizeof ident, "%.*s", FMCCoursorsType::kEditChars, c.edit_text);
        if (ident[0] != '\0') {
          CNavDataSystem* nav = NavData();
          if (nav) nav->SearchByIdent(static_cast<uint8_t>(u), ident, unit.sensorData.latitude, unit.sensorData.longitude);
          s.list_pick = -1;
          if (SearchResultCount(unit) > 0) e.page_call_request = kPageAccept;
          s.fuel_page_mode = kFlowSubPage;  // FUEL comes back on this sub-page
        } else {
          s.to_waypoint_ident[0] = '\0';
        }
      } else if (c.entry_id == 10003 && c.entry_value <= 13.0) {
        s.local_time_offset = SaturatingCast<int16_t>(c.entry_value);
      }
    }
    unit.interfce.redraw = 1;
  } else {
    // A LIST or ACCEPT detour from the TO line returns to this sub-page.
    s.fuel_page_mode = c.active_field == 2 ? kFlowSubPage : 0;
  }

  if (e.key_edge == cdu_key::kPlusMinus && c.active_field == 3) {
    s.local_time_offset_negative ^= 1;
    unit.interfce.redraw = 1;
  }
}

void CFMSSystem::HandleFuelStatusKeys(FMCUnitType& unit) {
  if (unit.eventState.entry_status != cdu_entry::kCompleted) return;
  TakePredictionEntry(unit);
  unit.interfce.redraw = 1;
}

void CFMSSystem::HandleFuelEngineFlowKeys(FMCUnitType& unit) {
  if (unit.eventState.entry_status != cdu_entry::kCompleted) return;
  const int u = UnitIndex(unit);
  const FMCCoursorsType& c = unit.coursors;
  FMC_fuel_type& f = unit.fuel;
  const double v = c.entry_value;
  const int id = c.entry_id;
  if (id >= 10001 && id <= 10003) {
    const int source = id - 10001;
    if (v < 1.0) {
      // The measured flow is shown again, held for a full hold first.
      fuelFlowHold[u][source] = kFuelFlowHoldUpdates;
      f.flow_manual[source] = 0;
    } else {
      f.fuel_flow[source] = SaturatingCast<int16_t>(std::floor(std::min(v * weightUnitFactor, kHighestFlow_pph) + 0.5));
      f.flow_manual[source] = 1;
    }
  } else if (id >= 10006 && id <= 10008 && v >= 0.0) {
    f.fuel_used[id - 10006] = v * weightUnitFactor;
  }
  UpdateFuelFlows(unit);
  unit.interfce.redraw = 1;
}
