// VNAV of the FMS units: the chain of points built from the plan's altitude
// constraints, the distance to the active point, the path angle, the top of
// descent, the vertical deviation, the modes and the alerts.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "blocks/AFCSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/StatesSystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/PlanEntries.h"
#include "fms/VnavGuidance.h"
#include "fms/navdata/CNavDataSystem.h"
#include "fms/navdata/NavDataFields.h"
#include "framework/BinaryAngle.h"
#include "framework/GreatCircle.h"
#include "framework/SaturatingCast.h"
#include "framework/Scheduler.h"

namespace {

// One VNAV run is 64 ms; the dead-reckoned distance advances by this much of
// an hour at the ground speed.
constexpr double kRunHours = 1.7777777777777777e-05;
constexpr double kTopOfDescentAlertHours = 0.04833333333333333;  // 174 s
constexpr double kPathCaptureAlertHours = 0.004166666666666667;  // 15 s
constexpr float kTopOfDescentUnknownHours = 99.0f;               // not measured yet
constexpr double kVerticalToOffsetFt = 12152.23098;              // 2 nm

bool IsHoldingLeg(const tFMS_waypoint& entry) { return entry.leg_code[0] == 'H'; }

void ClearPoint(tFMS_vnav_point& p) { p.id = -1; }

// Removes further point k: the later points move up one place.
void DropFurtherPoint(tFMS_vnav_type& vnav, int k) {
  for (int i = k; i + 1 < tFMS_vnav_type::kFurtherPoints; ++i) vnav.points[i] = vnav.points[i + 1];
  ClearPoint(vnav.points[tFMS_vnav_type::kFurtherPoints - 1]);
}

// The float fields of the record take only finite values: a value that is
// not gives the field's previous one. (Fields of the packed record are
// assigned, never bound to references.)
float FiniteFloat(double value, float held) { return std::isfinite(value) ? ToFloat(value) : held; }

// The last of the chunks built from the same plan entry as the given one:
// the chunk that ends at the entry's fix.
int LastChunkOfPoint(const FMCNavType& nav, int chunk) {
  const int count = PathChunkCount(nav);
  while (chunk + 1 < count && nav.FMCPathChunks[chunk + 1].waypoint == nav.FMCPathChunks[chunk].waypoint) ++chunk;
  return chunk;
}

}  // namespace

const char* CFMSSystem::VnavMessageText(uint8_t code) {
  static constexpr const char* kTexts[] = {
      "NONE",          "ADC ALT INVAL",        "APPR ALT RESTR",     "CLEAR MAN ALT", "CLR SXTK",
      "CLR XFILL ALT", "FPA TOO STEEP",        "RESTRICTION",        "LINK NAV FPL",  "NO CLIMB VTO",
      "NO ENTRY APPR", "NO ENTRY HOLD",        "NO ENTRY VERT",      "NO VWPT ALT",   "TARGET VS HIGH",
      "TARGET VS LOW", "TOP OF DESCENT ALERT", "VERTICAL WPT ALERT", "VPATH CAPTURE", "XTK TOO GREAT",
  };
  return kTexts[std::min<int>(code, 19)];
}

void CFMSSystem::UpdateVnav(FMCUnitType& unit) {
  // A leg was just sequenced: the points follow on the next run. VNAV runs on
  // every second pass, both units on the same one.
  if (legChangePending[UnitIndex(unit)] || fmsPassCount % 2 == 0) return;
  UpdateVnavDistance(unit);
  UpdateVnavPoints(unit);
  RefreshVnavPoints(unit);
  ComputeVnavGuidance(unit);
  CheckVnavAlerter(unit);
}

double CFMSSystem::GetConstraintAltitude(const FMCUnitType& unit, const tFMS_vnav_point& point, uint8_t* flight_level,
                                         uint8_t* kind) const {
  uint8_t level = 0;
  uint8_t k = 0;
  double altitude = 1.0;  // a point whose entry is gone has no altitude
  const int i = FindPlanEntry(unit.mainFlightPlan, point.id);
  if (i >= 0) {
    const tFMS_waypoint& e = unit.mainFlightPlan.entries[i];
    altitude = 0.0;
    if (e.altitude_kind != 0) {
      altitude = e.altitude;
      k = e.altitude_kind;
      level = e.altitude_is_level;
    }
    // An altitude given to the point itself wins over the plan's constraint.
    if (point.altitude != 0) {
      altitude = point.altitude;
      level = point.flight_level;
      k = 6;
    }
  }
  if (flight_level) *flight_level = level;
  if (kind) *kind = k;
  return altitude;
}

double CFMSSystem::GetDistanceToVnavPoint(FMCUnitType& unit, const tFMS_vnav_point& point, uint8_t* ok) {
  const FMCNavType& nav = unit.nav;
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  uint8_t is_ok = 1;
  double result = 0.0;
  if (point.id == nav.active_to.id) {
    const int active = ActiveChunk(nav);
    if (active >= 0) {
      const FMCPathChunk& c = nav.FMCPathChunks[active];
      result = GreatCircleDistanceNm(unit.sensorData.latitude, unit.sensorData.longitude, c.endLat, c.endLon);
    } else {
      is_ok = 0;
    }
  } else {
    const int first = FirstChunkOfEntry(nav, FindPlanEntry(plan, point.id));
    if (first < 0) {
      is_ok = 0;
    } else {
      // Along the path: every chunk up to the point's first one, the active
      // chunk by what is left of it.
      result = point.offset;
      for (int c = first; c >= 0; --c) {
        const FMCPathChunk& chunk = nav.FMCPathChunks[c];
        result += c == nav.FMCToChunk ? nav.leg_distance_to_go : chunk.length;
        const tFMS_waypoint* entry = PathChunkSource(chunk, unit);
        if (!entry || GetLegEndKind(*entry) != 2) is_ok = 0;
      }
    }
  }
  if (!std::isfinite(result)) {
    result = 0.0;
    is_ok = 0;
  }
  if (ok) *ok = is_ok;
  return result;
}

bool CFMSSystem::MakeVnavPoint(FMCUnitType& unit, tFMS_vnav_point& point, const tFMS_waypoint& entry) {
  if (GetLegEndKind(entry) == 0) return false;
  std::memset(&point, 0, sizeof point);
  point.id = entry.id;
  uint8_t ok = 0;
  point.distance = ToFloat(GetDistanceToVnavPoint(unit, point, &ok));
  return ok != 0;
}

bool CFMSSystem::CheckVnavPoint(FMCUnitType& unit, tFMS_vnav_point& point) {
  if (point.id == -1) return false;
  const int i = FindPlanEntry(unit.mainFlightPlan, point.id);
  if (i < 0) return true;
  if (&point != &unit.vnav.active_point) {
    const double leg_nm = unit.mainFlightPlan.entries[i].predictedDistance;
    point.distance = FiniteFloat(std::max(0.0, point.offset + leg_nm), point.distance);
  }
  return false;
}

void CFMSSystem::ComputeSegmentAngle(FMCUnitType& unit, const tFMS_vnav_point& from, tFMS_vnav_point& to) {
  to.angle_valid = 0;
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  const int fi = FindPlanEntry(plan, from.id);
  const int ti = FindPlanEntry(plan, to.id);
  if (fi < 0 || ti < 0) return;
  if (GetLegEndKind(plan.entries[fi]) == 0 || GetLegEndKind(plan.entries[ti]) == 0) return;
  uint8_t from_kind = 0;
  uint8_t to_kind = 0;
  const double from_alt = GetConstraintAltitude(unit, from, nullptr, &from_kind);
  const double to_alt = GetConstraintAltitude(unit, to, nullptr, &to_kind);
  if (from_kind == 0 || to_kind == 0) return;
  double angle = std::atan((to_alt - from_alt) / (to.distance * kFeetPerNm + 1e-5)) * kDegreesPerRadian;
  if (to.distance < 0.25 || IsHoldingLeg(plan.entries[ti])) angle = 0.0;
  to.angle = FiniteFloat(angle, to.angle);
  to.angle_valid = 1;
}

void CFMSSystem::UpdateVnavDistance(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  FMCNavType& nav = unit.nav;
  tFMS_vnav_type& vnav = unit.vnav;
  const tFMS_vnav_point& active = vnav.active_point;
  vnavPointPassed[u] = 0;
  const int active_chunk = ActiveChunk(nav);
  if (active.id < 0 || active_chunk < 0) {
    vnavDistanceHeld[u] = 0;
    return;
  }
  const int chunk = active.id == nav.active_to.id
                        ? active_chunk
                        : FirstChunkOfEntry(nav, FindPlanEntry(unit.mainFlightPlan, active.id));
  // The navigation step restarted the leg towards a point further on: the
  // path to it is not measured until the hold below ends, so the distance is
  // dead-reckoned meanwhile.
  if (nav.vnav_leg_restart) {
    if (vnav.glidepath_mode == 0 && chunk != active_chunk) {
      vnavDistanceHeld[u] = 1;
      // Sequenced: the point is reached, whatever was left of the path.
      vnavTurnLead[u] = std::max(vnavTurnLead[u], vnavDistance[u]);
    }
    nav.vnav_leg_restart = 0;
  }

  double q = 0.0;
  uint8_t ok = 1;
  if (!vnavDistanceHeld[u]) q = GetDistanceToVnavPoint(unit, active, &ok);
  if (q == 0.0) q = vnavDistance[u];
  // A fly-by point is reached where its leg is sequenced, at the start of
  // the turn: the path ends there. Kept while the distance is dead-reckoned
  // past the sequencing, so that the path stays ended through the turn.
  if (!vnavDistanceHeld[u]) vnavTurnLead[u] = chunk < 0 ? 0.0 : FlyByTurnLead(unit, LastChunkOfPoint(nav, chunk));

  double track_factor = 1.0;
  if (vnav.path_state != 0) {
    const double d_deg = BinaryAngleDifference_deg(FiniteOr(nav.desired_track, 0.0),
                                                   FiniteOr(unit.sensorData.track, 0.0) * kDegreesPerRadian);
    track_factor = std::max(0.0, std::cos(d_deg / kDegreesPerRadian));
  }
  vnav.track_factor = static_cast<float>(track_factor);

  // Flying away from the leg: the path distance no longer tells how far the
  // point is, so it is dead-reckoned.
  const double tae = std::fabs(FiniteOr(nav.track_angle_error, 0.0));
  if (vnav.glidepath_mode == 0 && vnav.VNAV_mode != 0 && !vnavDistanceHeld[u]) {
    if (tae >= 90.0) vnavDistanceHeld[u] = 1;
    if (nav.active_from.entry_kind != 3 && tae >= 60.0 && std::fabs(q) < 2.5) vnavDistanceHeld[u] = 1;
  }

  if (!vnavDistanceHeld[u] && !ok) {
    vnav.path_state = std::min<uint8_t>(vnav.path_state, 1);
    return;
  }

  if (!vnavDistanceHeld[u]) {
    vnavDistance[u] = q;
  } else if (!IsRepositioning()) {
    const double gs = FiniteOr(unit.sensorData.groundSpeed, 0.0);
    const int32_t n = ClampRateMultiplier(statesData ? statesData->N : 1);
    vnavDistance[u] -= gs * kRunHours * track_factor * n;
  }

  // The dead reckoning ends, the point counting as reached, when there is
  // no path to follow, when it meets the leg's own distance, when the point
  // is behind, or when the steering flies its own vertical command.
  if (vnavDistanceHeld[u]) {
    const bool ends = vnav.glidepath_mode != 0 || vnav.VNAV_mode == 0 ||
                      std::fabs(vnavDistance[u] - FiniteOr(nav.leg_distance_to_go, 0.0)) < 2.0 ||
                      vnavDistance[u] < 0.0 || steeringOwnVertical[u] != 0;
    if (ends) {
      vnavDistanceHeld[u] = 0;
      vnavPointPassed[u] = 1;
    }
  }
  vnavDistance[u] = std::max(0.0, vnavDistance[u]);

  if (vnavPointPassed[u] && vnav.path_state != 0) {
    const int next = FindPlanEntry(unit.mainFlightPlan, vnav.next_point.id);
    if (next >= 0 && GetLegEndKind(unit.mainFlightPlan.entries[next]) == 0) PostFmsMessage(unit, kNextVnavLegInvalid);
  }
}

void CFMSSystem::UpdateVnavPoints(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  const FMCNavType& nav = unit.nav;
  tFMS_vnav_type& vnav = unit.vnav;
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  const int count = PlanCount(plan);
  tFMS_vnav_point& active = vnav.active_point;
  tFMS_vnav_point& next = vnav.next_point;
  auto index_of = [&](int32_t id) { return FindPlanEntry(plan, id); };

  if (vnav.glidepath_mode) vnavPointPassed[u] = 0;

  if (active.id == -1 && nav.active_to.entry_kind != 0 && GetLegEndKind(nav.active_to) != 0 &&
      index_of(nav.active_to.id) > 0) {
    MakeVnavPoint(unit, active, nav.active_to);
  }

  // A next point behind the lateral "to" entry has been passed.
  {
    const int ni = index_of(next.id);
    const int ti = index_of(nav.active_to.id);
    if (ni >= 0 && ti >= 0 && ni < ti) ClearPoint(next);
  }

  if (active.id != -1 && next.id == -1) {
    const int ai = index_of(active.id);
    if (ai >= 0 && ai < count - 1) MakeVnavPoint(unit, next, plan.entries[ai + 1]);
  }

  if (next.id == -1) {
    for (tFMS_vnav_point& p : vnav.points) ClearPoint(p);
  } else {
    int p = index_of(next.id);
    for (tFMS_vnav_point& further : vnav.points) {
      if (further.id != -1) {
        p = index_of(further.id);
      } else if (p < count - 1) {
        ++p;
        if (GetLegEndKind(plan.entries[p]) == 0) break;
        MakeVnavPoint(unit, further, plan.entries[p]);
      }
    }
  }

  // A descent or level segment continues at the last constraint.
  if (vnav.path_state != 0 && next.id != -1) {
    uint8_t next_kind = 0;
    GetConstraintAltitude(unit, next, nullptr, &next_kind);
    if (next_kind == 0) {
      uint8_t level = 0;
      next.altitude = SaturatingCast<int16_t>(GetConstraintAltitude(unit, active, &level));
      next.flight_level = level;
    }
  }

  // The points move up as the lateral "to" entry passes them.
  auto behind_to = [&] {
    const int ai = index_of(active.id);
    const int ti = index_of(nav.active_to.id);
    return ai >= 0 && ti >= 0 && ai < ti;
  };
  bool advance = behind_to();
  if (vnavDistanceHeld[u]) advance = false;
  if (vnavPointPassed[u]) advance = true;
  for (int i = 0; advance && i < 100; ++i) {
    active = next;
    next = vnav.points[0];
    DropFurtherPoint(vnav, 0);
    advance = behind_to();
  }

  // The further points stay in plan order: the first one out of order goes
  // with all after it.
  int previous = index_of(next.id);
  if (previous >= 0) {
    for (int k = 0; k < tFMS_vnav_type::kFurtherPoints; ++k) {
      const int i = index_of(vnav.points[k].id);
      if (i < 0) continue;
      if (i <= previous) {
        for (int j = k; j < tFMS_vnav_type::kFurtherPoints; ++j) ClearPoint(vnav.points[j]);
        break;
      }
      previous = i;
    }
  }

  // Engaged on the path: a new active point or lateral leg re-anchors the distance.
  if (vnav.VNAV_mode == 2 && (active.id != vnavLastPointId[u] || nav.active_to.id != vnavLastToId[u])) {
    if (!vnavDistanceHeld[u]) {
      const double d = GetDistanceToVnavPoint(unit, active);
      if (d != 0.0) {
        vnavDistance[u] = d;
        active.distance = ToFloat(d);
      }
    }
    vnavLastPointId[u] = active.id;
    vnavLastToId[u] = nav.active_to.id;
    vnav.recompute = 1;
  }
}

void CFMSSystem::RefreshVnavPoints(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  tFMS_vnav_type& vnav = unit.vnav;
  // The active point stays although its entry is gone; the chain after it
  // cannot be rebuilt without it.
  if (CheckVnavPoint(unit, vnav.active_point)) ClearPoint(vnav.next_point);
  CheckVnavPoint(unit, vnav.next_point);
  for (int k = 0; k < tFMS_vnav_type::kFurtherPoints;) {
    if (vnav.points[k].id != -1 && CheckVnavPoint(unit, vnav.points[k])) {
      DropFurtherPoint(vnav, k);  // the point moved up into k is checked next
    } else {
      ++k;
    }
  }

  ++vnavRefreshCount[u];
  if (vnavRefreshCount[u] <= 7 && vnav.next_point.angle_valid) return;
  ComputeSegmentAngle(unit, vnav.active_point, vnav.next_point);
  ComputeSegmentAngle(unit, vnav.next_point, vnav.points[0]);
  for (int k = 0; k + 1 < tFMS_vnav_type::kFurtherPoints; ++k)
    ComputeSegmentAngle(unit, vnav.points[k], vnav.points[k + 1]);
  vnavRefreshCount[u] = 0;
}

void CFMSSystem::ComputeVnavGuidance(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  const FMCNavType& nav = unit.nav;
  tFMS_vnav_type& vnav = unit.vnav;
  tFMS_flight_plan& plan = unit.mainFlightPlan;
  const ProcedureRecord& approach = plan.approach;
  tFMS_vnav_point& active = vnav.active_point;
  // Values from other steps and other threads: a non-number is taken as 0.
  const double gs = FiniteOr(unit.sensorData.groundSpeed, 0.0);
  const double altitude = FiniteOr(unit.sensorData.altitude, 0.0);
  const double desired_track = FiniteOr(nav.desired_track, 0.0);
  const double final_course = FiniteOr(approach.approach_runway_heading, 0.0) * kDegreesPerRadian;

  if (nav.approach_state == 2 && vnav.path_state == 0) vnavEngageRequest[u] = 1;

  if (vnavEngageRequest[u]) {
    vnavEngageRequest[u] = 0;
    // A target that is not a number is as unusable as one too shallow.
    if (!(vnav.target_VS <= -150.0f)) {
      vnavMessage[u] = kVnavTargetVsLow;
      return;
    }
    if (vnav.target_VS < -7000.0f) {
      vnavMessage[u] = kVnavTargetVsHigh;
      return;
    }
    vnav.VNAV_mode = 1;
    vnav.recompute = 1;
    vnavPointPassed[u] = 0;
    // The time to the top of descent is measured below, after the path state
    // is decided: until then it is unknown, not the last engagement's (or 0),
    // so the path is not offered for a run while it lies far below.
    vnav.time_to_tod = kTopOfDescentUnknownHours;
  }

  // Glide-path capture on the approach's final course.
  if (nav.approach_state == 2 && active.angle < -1.0f && approach.approach_glide_angle < -1.0f &&
      approach.approach_runway_id == nav.active_to.id && IsAlignedWithFinalCourse(desired_track, final_course)) {
    vnav.glidepath_mode = 2;
    vnav.glidepath_angle = approach.approach_glide_angle;
    ClearPoint(vnav.next_point);
    const int ti = FindPlanEntry(plan, approach.approach_runway_id);
    if (ti >= 0) {
      MakeVnavPoint(unit, active, plan.entries[ti]);
      uint8_t ok = 0;
      const double d = GetDistanceToVnavPoint(unit, active, &ok);
      if (ok) vnavDistance[u] = d;
    }
  }

  const uint8_t p0 = vnav.path_state;
  if (vnav.glidepath_mode && nav.approach_state == 0) {
    vnav.glidepath_mode = 0;
    ClearPoint(active);
    ClearPoint(vnav.next_point);
  }

  const bool has_active = active.id != -1;
  const int to_index = FindPlanEntry(plan, nav.active_to.id);
  const tFMS_waypoint* to_entry = to_index >= 0 ? &plan.entries[to_index] : nullptr;

  uint8_t mode = vnav.VNAV_mode;
  auto reject = [&](uint8_t code) {
    mode = 0;
    vnavMessage[u] = code;
  };
  vnavHoldAtFix[u] = has_active && to_entry && IsHoldingLeg(*to_entry);
  if (vnavHoldAtFix[u] && mode == 1) mode = 2;
  if (vnav.glidepath_mode && mode == 1) mode = 2;
  if (!unit.eventState.POWER_avail || !has_active) mode = 0;
  uint8_t kind = 0;
  vnavConstraintAltitude[u] = SaturatingCast<int32_t>(GetConstraintAltitude(unit, active, nullptr, &kind));
  if (mode != 0 && kind == 0) reject(kVnavNoVwptAlt);
  if (mode != 0 && airData && airData->ADC[u].outputs.invalid) reject(kVnavAdcAltInval);
  if (mode != 0 && pseuData && pseuData->outputs.WOW) reject(kVnavRestriction);

  // Whether the path may be coupled, from the best case down.
  uint8_t ps = 2;
  auto limit_to_leg = [&](bool to_missing_drops) {
    if (!has_active) {
      ps = 0;
    } else if (to_entry) {
      ps = std::min(ps, GetLegEndKind(*to_entry));
    } else if (to_missing_drops) {
      ps = 0;
    }
  };
  limit_to_leg(false);
  if (ps == 2 && mode == 1 && vnav.time_to_tod > kTopOfDescentAlertHours) ps = 1;
  if (ps == 2 && active.vertical_speed > 250.0f && active.distance > 1.5f) ps = 1;
  if (mode == 0) ps = 0;
  if (ps == 2 && nav.sxtk != 0.0) {
    ps = 1;
    vnavMessage[u] = kVnavClrSxtk;
  }
  if (ps == 2 && std::fabs(nav.cross_track) > 12.5) {
    ps = 1;
    vnavMessage[u] = kVnavXtkTooGreat;
  }
  limit_to_leg(true);
  if (ps == 2 && active.angle > 0.25f && active.distance > 1.5f) ps = 1;
  if (ps == 2 && active.angle < -9.0f) {
    ps = 0;
    vnavMessage[u] = kVnavFpaTooSteep;
  }
  if (ps == 2 && active.vertical_speed < -5000.0f) ps = 1;
  if (p0 == 2 && ps < 2) PostFmsMessage(unit, kVnavDisconnect);

  // The distance to where the path ends: at a fly-by point, its sequencing.
  active.distance = ToFloat(std::max(0.0, vnavDistance[u] - vnavTurnLead[u]));
  if (mode != 0) {
    if (vnavPointPassed[u]) vnav.recompute = 1;
    const double dh = static_cast<double>(vnavConstraintAltitude[u]) - altitude;
    vnavTargetAltitude[u] = vnavConstraintAltitude[u];
    double d_ft = active.distance * kFeetPerNm;
    if (mode == 2 && active.angle == 0.0f) vnav.recompute = 1;

    if (vnav.recompute || mode == 1) {
      if (vnav.vto_offset) d_ft -= kVerticalToOffsetFt;
      const double angle = VnavPathAngle_deg(dh, d_ft, vnavHoldAtFix[u]);
      active.angle = static_cast<float>(angle);
      vnav.path_angle = static_cast<float>(angle);
      if (angle > 0.25 || angle < -9.0) {
        if (ps == 2) vnavMessage[u] = kVnavFpaTooSteep;
        ps = std::min<uint8_t>(ps, 1);
      }
      vnav.recompute = 0;
    }

    // At a holding fix the descent is flown at a fixed rate down to the constraint.
    double vs = PathVerticalSpeed_fpm(active.angle, gs);
    if (vnavHoldAtFix[u]) vs = std::fabs(dh) > 250.0 ? -1200.0 : 0.0;
    active.vertical_speed = ToFloat(vs);

    if (mode == 1) {
      const double theta = TargetVsPathAngle_deg(vnav.target_VS, gs);
      if (vnavHoldAtFix[u]) active.angle = 0.0f;
      if (vnav.path_angle > theta) {
        // The path to the constraint is shallower than the target: descend
        // at the target from the top of descent on.
        const double w = TopOfDescentDistance_nm(theta, dh);
        vnav.tod_distance = FiniteFloat(w, vnav.tod_distance);
        if (w > 0.12) {
          vnav.path_angle = static_cast<float>(theta);
          vnav.target_FPA = static_cast<float>(theta);
        } else {
          vnav.tod_distance = 0.0f;
          mode = 2;
        }
      } else {
        vnav.tod_distance = 0.0f;
        if (theta - vnav.path_angle < 0.5) {
          mode = 2;
        } else {
          vnavMessage[u] = kVnavTargetVsLow;
          ps = 0;
          mode = 0;
        }
      }
      const double to_tod = double{active.distance} - vnav.tod_distance;
      const double x = std::max(0.0, to_tod);
      if (x == 0.0 && to_tod < -5.0) {
        vnavMessage[u] = kVnavTargetVsLow;
        ps = 0;
      }
      vnav.time_to_tod = FiniteFloat(x / std::max(gs, 100.0), vnav.time_to_tod);
    }

    if (vnav.glidepath_mode && IsAlignedWithFinalCourse(desired_track, final_course)) {
      vnav.path_angle = vnav.glidepath_angle;
      active.angle = vnav.glidepath_angle;
    }

    const double h = PathHeightAboveConstraint_ft(vnav.path_angle, active.distance);
    // On an ILS approach the glide path is flown against the true altitude.
    const bool on_ils =
        vnav.glidepath_mode && approach.approach_frequency >= 10800 && approach.approach_frequency <= 11195;
    const double measured = on_ils && fdeData ? FiniteOr(fdeData->position.altitude_m, 0.0) * 3.2808399 : altitude;
    const VerticalDeviation dev = ComputeVerticalDeviation(measured, vnavConstraintAltitude[u], h);
    vnav.vertical_deviation = FiniteFloat(dev.deviation_ft, vnav.vertical_deviation);
    vnav.deviation_scale = FiniteFloat(dev.scale, vnav.deviation_scale);

    // Path capture while armed: at or above the path's lower edge, or near the constraint.
    if (mode == 1 && (vnav.deviation_scale > -0.35f || std::fabs(dh) < 300.0)) {
      vnav.tod_distance = 0.0f;
      mode = 2;
    }
    active.angle_valid = ps == 2;
  }
  // Off (also when the steps above just rejected it): no angles, and the
  // next engagement starts with a fresh angle.
  if (mode == 0) {
    for (tFMS_vnav_point* p : {&active, &vnav.next_point}) {
      p->angle = 0.0f;
      p->vertical_speed = 0.0f;
      p->angle_valid = 0;
    }
    for (tFMS_vnav_point& p : vnav.points) {
      p.angle = 0.0f;
      p.vertical_speed = 0.0f;
      p.angle_valid = 0;
    }
    vnav.recompute = 1;
    vnav.vto_offset = 0;
  }
  vnav.VNAV_mode = mode;
  vnav.path_state = ps;
}

void CFMSSystem::CheckVnavAlerter(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  const tFMS_vnav_type& vnav = unit.vnav;
  if (vnav.VNAV_mode == 0) return;

  if (vnav.VNAV_mode == 1) {
    if (vnav.time_to_tod < kTopOfDescentAlertHours && !vnavTodAlerted[u]) {
      vnavTodAlerted[u] = 1;
      vnavMessage[u] = kVnavTopOfDescentAlert;
    }
    if (vnav.time_to_tod < kPathCaptureAlertHours && !vnavCaptureAlerted[u]) {
      vnavCaptureAlerted[u] = 1;
      vnavMessage[u] = kVnavVpathCapture;
    }
  } else {
    vnavTodAlerted[u] = 0;
    vnavCaptureAlerted[u] = 0;
  }
  if (vnavPointPassed[u] && vnavMessage[u] == 0) vnavMessage[u] = kVnavVerticalWptAlert;

  if (vnav.active_point.id != -1) {
    const double to_tod = std::max(0.0, double{vnav.active_point.distance} - vnav.tod_distance);
    vnavVerticalAlert[u] = vnavPageMessage[u] == kVnavVerticalWptAlert || vnavPageMessage[u] == kVnavVpathCapture ||
                           (to_tod > 0.0 && to_tod < 1.5);
  } else {
    vnavVerticalAlert[u] = 0;
  }

  const bool above = vnav.VNAV_mode == 2 && afcsData && afcsData->inputs.selected_altitude > vnavConstraintAltitude[u];
  if (above && !vnavAlerterPosted[u]) PostFmsMessage(unit, kAlerterAboveVnavAlt);
  if (!above) ClearFmsMessage(unit, kAlerterAboveVnavAlt);
  vnavAlerterPosted[u] = above;

  // Keep the CDU redrawing for a while after a message code, so the page shows it.
  if (vnavMessage[u] != 0) vnavAlertTimer[u] = 15;
  if (vnavAlertTimer[u] != 0) {
    --vnavAlertTimer[u];
    unit.interfce.redraw = 1;
  }
}
