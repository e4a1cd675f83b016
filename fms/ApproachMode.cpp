#include <atomic>
#include <cmath>
#include <cstring>

#include "blocks/AFCSSystemData.h"
#include "blocks/NavSystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/PlanEntries.h"
#include "fms/cdu/FlightPlanEntries.h"
#include "framework/GreatCircle.h"

namespace {

// Approach requests (FMCNavType::approachRequest).
enum : uint8_t {
  kRequestNone = 0,
  kRequestArm = 1,
  kRequestActivate = 2,
  kRequestMissed = 3,
  kRequestCancel = 16,
};

bool IsGlidePathMarker(const tFMS_flight_plan& plan, int index) {
  return index >= 0 && index < PlanCount(plan) && plan.entries[index].leg_code[0] == 'G' &&
         plan.entries[index].leg_code[1] == 'P';
}

double DistanceNm(const FMCSensorDataType& s, const NavSearchResult& fix) {
  return GreatCircleDistanceNm(s.latitude, s.longitude, fix.lat, fix.lon);
}

// Two fixes this close are one place (an arrival ending at the approach's first fix).
constexpr double kSameFixNm = 0.05;

bool AtFixOf(const tFMS_waypoint& a, const tFMS_waypoint& b) {
  if (a.fix.kind == 0 || b.fix.kind == 0) return false;
  return GreatCircleDistanceNm(a.fix.lat, a.fix.lon, b.fix.lat, b.fix.lon) < kSameFixNm;
}

}  // namespace

void CFMSSystem::UpdateApproachMode(FMCUnitType& unit) {
  FMCNavType& nav = unit.nav;
  tFMS_flight_plan& plan = unit.mainFlightPlan;
  ProcedureRecord& approach = plan.approach;
  const int u = UnitIndex(unit);

  // Every 16th pass, the units 8 passes apart, or at once on a new request.
  if ((fmsPassCount + 8u * static_cast<uint32_t>(u)) % 16 != 0 && nav.approachRequest == lastApproachRequest[u]) {
    return;
  }
  lastApproachRequest[u] = nav.approachRequest;

  const int first = FindPlanEntry(plan, approach.approach_first_id);
  const int last = FindPlanEntry(plan, approach.approach_runway_id);
  if (first == -1 || last == -1) {
    nav.approach_state = 0;
    return;
  }
  const int count = PlanCount(plan);

  // Approach entries edited since insertion no longer make an approach.
  uint16_t sum = 0;
  if (approach.set) {
    for (int i = first; i <= last; ++i) sum = static_cast<uint16_t>(sum + static_cast<uint32_t>(plan.entries[i].id));
  }
  if (sum != approach.id_sum) {
    approach.set = 0;
    nav.approachStatus = 0;
  }

  nav.approachArmAllowed = 1;
  double d_first = 999.9;
  double d_last = 999.9;
  if (!approach.set) {
    nav.approachArmAllowed = 0;
  } else {
    d_first = DistanceNm(unit.sensorData, plan.entries[first].fix);
    d_last = DistanceNm(unit.sensorData, plan.entries[last].fix);
  }

  const uint16_t ils = approach.approach_frequency;
  if (ils >= 10800 && ils <= 11195) {
    const int source = u == 0 ? NavSystem_NAVSOURCE_NAV1 : NavSystem_NAVSOURCE_NAV2;
    nav.approachNavTuned = navData && navData->NavSources[source].freq == ils ? 1 : 0;
  } else {
    nav.approachNavTuned = 1;
  }

  const int to = FindPlanEntry(plan, nav.active_to.id);
  if (d_last > 50.0 || !approach.set || to > last || nav.positionUncertain) nav.approachArmAllowed = 0;

  nav.approachActivateAllowed = 1;
  if (d_first > 30.0 || nav.holdState != 0 || !nav.approachNavTuned || !nav.approachArmAllowed ||
      nav.approachCancelled || nav.missedApproach || nav.positionUncertain) {
    nav.approachActivateAllowed = 0;
  }
  if (!nav.approachArmAllowed) {
    nav.approachStatus = 0;
    nav.approachCancelled = 0;
  }

  if (nav.approachRequest == kRequestCancel) {
    nav.approach_state = 0;
    nav.approachCancelled = 1;
  }
  if (d_first < 30.0 && nav.approach_state == 0 && !nav.approachCancelled && !nav.missedApproach) {
    nav.approachRequest = kRequestArm;
  }
  if (nav.approachRequest == kRequestArm && nav.approachArmAllowed) {
    nav.approach_state = 1;
    nav.approachCancelled = 0;
    nav.missedApproach = 0;
  }

  if (nav.approach_state == 2) {
    if (nav.holdState > 0) {
      nav.approach_state = 1;
      nav.approachResumeAfterHold = 1;
      nav.missedApproach = 0;
    }
    if (nav.anpValue > 0.5) nav.approach_state = 1;
  }
  if (!nav.approachActivateAllowed && nav.approach_state == 2) {
    if (nav.approachArmAllowed) {
      nav.approach_state = 1;
      nav.missedApproach = 0;
    } else {
      nav.approach_state = 0;
    }
  }
  if (nav.holdState == 0 && nav.approachResumeAfterHold) {
    nav.approachResumeAfterHold = 0;
    nav.approachRequest = kRequestActivate;
  }

  // Established on the final legs: activate without being asked.
  if (nav.approach_state == 1 && first < to && to <= last) {
    const double delta = AngleDifference(nav.active_to.course, plan.entries[last].course);
    if (delta < 20.0 && std::fabs(nav.track_angle_error) < 35.0) {
      nav.approachRequest = kRequestActivate;
      nav.approachCaptured = 1;
    }
  }

  if (nav.approachRequest == kRequestActivate && nav.approach_state == 1 && nav.approachActivateAllowed) {
    nav.approach_state = 2;
    nav.navPhase = 3;
    // Activated by the pilot away from the final legs: the first approach
    // leg becomes active and is intercepted from the present heading. Flown
    // to the approach's first fix already (the arrival ending there), the
    // legs lead into the approach: they stay, for the first approach leg may
    // have no length there and then no heading meets it.
    const bool to_first_fix = nav.active_to.entry_kind != 3 && AtFixOf(nav.active_to, plan.entries[first]);
    if (!nav.approachCaptured && (nav.active_to.entry_kind != 3 || nav.active_to.leg_type == 'A') &&
        !to_first_fix && first + 1 < count) {
      nav.active_from = plan.entries[first];
      nav.active_to = plan.entries[first + 1];
      if (first + 2 < count) nav.direct_to_entry_id = plan.entries[first + 2].id;
      plan.changed = 1;
      const double heading_deg = unit.sensorData.magneticHeading * kDegreesPerRadian;
      nav.commandedHeading = std::isfinite(heading_deg) ? static_cast<int32_t>(std::fmod(heading_deg, 360.0)) : 0;
      nav.hdg_sel_mode = 1;
      nav.hdg_intercept = 1;
      approachHeadingSelect[u] = 1;
    }
    nav.approachCaptured = 0;
  }

  // The missed approach, asked for on the CDU or by a go-around.
  bool missed_available = false;
  for (int i = last + 1; i < count; ++i) missed_available |= plan.entries[i].entry_kind == 3;
  uint8_t* go_around = afcsData ? &afcsData->outputs.GA_pressed : nullptr;
  const bool go_around_pressed = go_around && std::atomic_ref<uint8_t>(*go_around).load() != 0;
  if ((nav.approachRequest == kRequestMissed || go_around_pressed) && missed_available && !nav.missedApproach) {
    if (IsGlidePathMarker(plan, last + 1)) RemovePlanEntry(last + 1, plan);
    const int joined = PlanCount(plan);
    for (int i = last; i < joined; ++i) {
      if (plan.entries[i].entry_kind == 3) plan.entries[i].missed_approach = 0;
    }
    // Still on the approach's legs (flying a heading to them, or short of the
    // runway): the missed approach begins now, at its first leg, rather than
    // after flying the rest of the approach abandoned.
    const int to_now = FindPlanEntry(plan, nav.active_to.id);
    if (to_now >= first && to_now <= last && last + 1 < joined) {
      nav.active_from = plan.entries[last];
      nav.active_to = plan.entries[last + 1];
      nav.direct_to_entry_id = last + 2 < joined ? plan.entries[last + 2].id : -1;
    }
    plan.changed = 1;
    nav.missedApproach = 1;
    nav.approach_state = 0;
    // The missed approach is flown on the path: a heading still selected
    // (an approach activated off its legs and never intercepted) would take
    // the aircraft away while the pages name the missed approach's fixes.
    nav.hdg_sel_mode = 0;
    nav.hdg_intercept = 0;
    approachHeadingSelect[u] = 0;
  }
  if (go_around) std::atomic_ref<uint8_t>(*go_around).store(0);

  uint8_t status = 0;
  if (nav.approach_state == 0 && nav.approachArmAllowed) status = 1;
  if (!nav.approachNavTuned && nav.approach_state == 1) status = 2;
  if (nav.approachActivateAllowed && nav.approach_state < 2) status = 3;
  if (nav.approach_state == 2 && !nav.missedApproach && missed_available) status = 4;
  if (nav.approach_state == 2 && (nav.missedApproach || !missed_available)) status = 5;
  nav.approachStatus = status;

  nav.approachRequest = kRequestNone;
  nav.approachCaptured = 0;

  if (first > 0 && nav.approach_state == 2 && IsGlidePathMarker(plan, first - 1)) RemovePlanEntry(first - 1, plan);
}
