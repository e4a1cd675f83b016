#include "fms/NavSourceOutput.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "blocks/AHRSSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/NavSystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/LegTypes.h"
#include "fms/PlanEntries.h"
#include "framework/GreatCircle.h"
#include "framework/SaturatingCast.h"
#include "framework/Units.h"

// The FMS sources share the receivers' record; these are the fields the FMS
// writes, by the meaning they have for an FMS source.
static_assert(offsetof(NavSourceType, ident) == 2);
static_assert(offsetof(NavSourceType, gs_angle) == 26);          // vertical path angle
static_assert(offsetof(NavSourceType, signal_valid) == 104);     // desired track valid
static_assert(offsetof(NavSourceType, bearing) == 105);          // desired track, magnetic
static_assert(offsetof(NavSourceType, cross_track) == 113);
static_assert(offsetof(NavSourceType, to_from) == 130);
static_assert(offsetof(NavSourceType, selected_course) == 131);  // course the deviation refers to
static_assert(offsetof(NavSourceType, pointer_valid) == 139);    // bearing to the end point valid
static_assert(offsetof(NavSourceType, pointer) == 140);
static_assert(offsetof(NavSourceType, pointer_filtered) == 148);
static_assert(offsetof(NavSourceType, dme_valid) == 156);        // remaining distance valid
static_assert(offsetof(NavSourceType, dme_distance) == 157);
static_assert(offsetof(NavSourceType, dme_time) == 165);         // remaining whole minutes
static_assert(offsetof(NavSourceType, gs_in_range) == 169);
static_assert(offsetof(NavSourceType, gs_signal) == 194);        // vertical deviation valid, 0.0 or 1.0
static_assert(offsetof(NavSourceType, turn_direction) == 214);

namespace {

using units::kPi;
using units::kRadPerDeg;
constexpr double kFpmPerKnot = 101.2685915;
constexpr double kHoldMinGroundSpeed_kt = 120.0;

// Whole minutes for the record's unsigned field: a remaining time below 0,
// beyond the field or of no value shows as 0 or the largest time, never as
// the wrapped bits of a negative count.
uint16_t WholeMinutes(double minutes) {
  return static_cast<uint16_t>(std::max<int16_t>(0, SaturatingCast<int16_t>(minutes)));
}

// The first characters of a text up to the field's width, the rest zero: a
// text as long as the field fills it without a terminator.
template <size_t N>
void CopyIdent(char (&field)[N], const char* text, size_t text_capacity) {
  size_t i = 0;
  for (; i < N && i < text_capacity && text[i] != 0; ++i) field[i] = text[i];
  for (; i < N; ++i) field[i] = 0;
}

bool LegCodeStartsWith(const tFMS_waypoint* entry, char letter) { return entry && entry->leg_code[0] == letter; }

// Full-scale cross-track (nm) by the navigation phase.
double DeviationFullScale(uint8_t nav_phase) {
  switch (nav_phase) {
    case 1: return 2.0;
    case 2: return 1.0;
    case 3: return 0.5;
    default: return 5.0;
  }
}

// The lateral part of a steered chunk.
void FillLateral(FMCUnitType& unit, NavSourceType& r, const FMCPathChunk& chunk, const NavSourceInputs& in) {
  FMCNavType& nav = unit.nav;
  const FMCSensorDataType& s = unit.sensorData;
  const tFMS_waypoint* entry = PathChunkSource(chunk, unit);
  const bool is_arc = chunk.type == kChunkArc;

  // In the approach the angular deviation (2 degrees full scale) takes over
  // when it is the smaller, so the needle does not sharpen without end near
  // the end point.
  double deviation = std::clamp(nav.cross_track / DeviationFullScale(nav.navPhase), -1.0, 1.0);
  if (nav.navPhase == 3) {
    const double angular = std::clamp(nav.track_angle_error / 2.0, -1.0, 1.0);
    if (std::fabs(deviation) > std::fabs(angular)) deviation = angular;
  }
  nav.lateralDeviation = FiniteOr(deviation, 0.0);
  nav.steeringUpdated = 1;
  nav.steeringValid = 1.0;

  r.signal_valid = 1;
  r.bearing = nav.desiredTrackMagnetic;
  r.needle_avail = 1;
  r.needle = nav.lateralDeviation;
  r.cross_track = nav.cross_track;
  r.to_from = SaturatingCast<uint8_t>(nav.toFromIndicator);
  r.selected_course = nav.desiredTrackMagnetic;
  if (LegCodeStartsWith(entry, 'V')) r.selected_course = entry->course;  // heading legs show the heading flown
  if (is_arc) r.selected_course = nav.bearingToGo;

  r.pointer_valid = 1;
  r.pointer = AngleDifference(nav.bearingToGo, Deg(FiniteOr(s.magneticHeading, 0.0)));
  if (!std::isfinite(r.pointer_filtered)) r.pointer_filtered = r.pointer;
  r.pointer_filtered += std::clamp(AngleDifference(r.pointer, r.pointer_filtered), -5.0, 5.0);

  r.dme_valid = 1;
  r.dme_distance = nav.leg_distance_to_go;
  r.dme_time = WholeMinutes(static_cast<double>(nav.active_to.predictedTime) * 60.0);

  r.turn_direction = 0;
  if (!is_arc) {
    if (chunk.flags & ChunkTurnLeft) r.turn_direction = 1;
    else if (chunk.flags & ChunkTurnRight) r.turn_direction = 2;
  }

  CopyIdent(r.ident, chunk.ident, sizeof chunk.ident);

  const GeoPosition here{FiniteOr(s.latitude, 0.0), FiniteOr(s.longitude, 0.0)};
  const double v = std::max(in.fde_ground_speed_kt, kHoldMinGroundSpeed_kt);
  if (LegCodeStartsWith(entry, 'H')) {
    CopyIdent(r.ident, "HOLD", 5);
    if (nav.FMCToChunk > 0) {
      // Past the entry the hold shows the bearing to its fix against the inbound course.
      const tFMS_waypoint& to = nav.active_to;
      const GreatCircleLeg leg = GreatCircleCourse(here, {to.fix.lat, to.fix.lon});
      const double d = leg.distance_rad * kNmPerRadian;
      const double bearing_mag = WrapOnce360(Deg(leg.course_rad) - Deg(in.mag_var_rad));
      const double off = AngleDifference(bearing_mag, to.course);
      r.needle = std::clamp(off / 10.0, -1.0, 1.0);
      r.to_from = std::fabs(off) < 90.0 ? 1 : 2;
      r.dme_distance = d;
      r.dme_time = WholeMinutes(d / v * 60.0);
      r.selected_course = to.course;
    }
  }
  if (entry && std::strncmp(entry->leg_code, "PI", 2) == 0) {
    CopyIdent(r.ident, "PRTRN", 6);
    if (nav.FMCToChunk >= 0) {
      const double d = GreatCircleCourse(here, {chunk.endLat, chunk.endLon}).distance_rad * kNmPerRadian;
      r.dme_distance = d;
      r.dme_time = WholeMinutes(d / v * 60.0);
      r.selected_course = WrapOnce360(Deg(chunk.course) - Deg(in.mag_var_rad));
    }
  }
}

// The vertical part; true when the deviation was computed here.
bool FillVertical(const FMCUnitType& unit, NavSourceType& r, const NavSourceInputs& in) {
  const tFMS_vnav_type& vnav = unit.vnav;
  const double h = FiniteOr(unit.sensorData.altitude, 0.0) - in.vnav_target_altitude_ft;
  bool computed = false;

  bool is_hold_point = false;
  if (vnav.VNAV_mode != 0 && vnav.active_point.id >= 0) {
    const int i = FindPlanEntry(unit.mainFlightPlan, vnav.active_point.id);
    is_hold_point = i >= 0 && unit.mainFlightPlan.entries[i].leg_code[0] == 'H';
  }

  if (vnav.VNAV_mode != 0) {
    const double rate = VnavRateCurve.Evaluate(std::fabs(h));
    double t = h < 0.0 ? rate : -rate;  // climb positive
    if (is_hold_point) t = std::max(t, -650.0);
    const double a = std::trunc(in.next_point_altitude_ft);
    const float path_angle = FiniteOr(vnav.path_angle, 0.0);
    const bool use_vnav =
        ((std::fabs(h) > 500.0 ||
          (in.next_point_constrained && a != in.vnav_target_altitude_ft && path_angle < -0.25f)) &&
         !is_hold_point) ||
        vnav.glidepath_mode != 0;
    if (use_vnav) {
      r.gs_angle = path_angle;
      r.gs_needle = FiniteOr(vnav.deviation_scale, 0.0);
    } else {
      const double w = in.ahrs_vertical_speed_fpm;
      if (std::fabs(h) > 100.0 && std::fabs(h) < 500.0 && !is_hold_point && w < -200.0 && w > t) t = w;
      // At rest the path is as steep as the field allows.
      const double angle = Deg(std::atan(t / (FiniteOr(unit.sensorData.groundSpeed, 0.0) * kFpmPerKnot)));
      r.gs_angle = std::isnan(angle) ? 0.0 : std::clamp(angle, -10.0, 10.0);
      r.gs_needle = std::clamp(-0.0002 * (t + 60.0 * in.fde_vertical_velocity_fps), -0.5, 0.5);
      computed = true;
    }
  }

  const uint8_t avail = vnav.VNAV_mode != 0 && vnav.path_state == 2;
  r.gs_avail = avail;
  r.gs_in_range = avail && r.gs_needle > -1.0 && r.gs_needle < 1.0;
  if (!avail) r.gs_needle = 0.0;
  r.gs_signal = avail;
  return computed;
}

}  // namespace

bool FillFmsNavSource(FMCUnitType& unit, NavSourceType& r, const FMCPathChunk* chunk, const NavSourceInputs& in) {
  FMCNavType& nav = unit.nav;
  bool computed = false;
  if (!chunk) {
    r.ident[0] = 0;
    r.signal_valid = 0;
    r.needle_avail = 0;
    r.gs_avail = 0;
    r.pointer_valid = 0;
    r.dme_valid = 0;
    r.turn_direction = 0;
    r.gs_in_range = 0;
    r.gs_needle = 0.0;
    nav.steeringValid = 0.0;
  } else if (chunk->type == kChunkStraight || chunk->type == kChunkArc) {
    FillLateral(unit, r, *chunk, in);
    computed = FillVertical(unit, r, in);
  }
  // An empty chunk leaves the record as it was, but for heading mode below.
  if (nav.hdg_sel_mode) {
    nav.lateralDeviation = 0.0;
    nav.steeringValid = 0.0;
    r.needle_avail = 1;
    if (!chunk) r.needle = 0.0;
  }
  return computed;
}

void CFMSSystem::WriteNavSourceOutput(int u, const FMCPathChunk* chunk) {
  if (!navData || !block_) return;
  FMCUnitType& unit = block_->FMC[u];
  NavSourceInputs in;
  if (fdeData) {
    in.fde_ground_speed_kt = FiniteOr(fdeData->GS, 0.0);
    in.mag_var_rad = FiniteOr(fdeData->flightInstrumentData.magVar_rad, 0.0);
    in.fde_vertical_velocity_fps = FiniteOr(fdeData->position.vDown_fps, 0.0);
  }
  if (ahrsRecord[u]) in.ahrs_vertical_speed_fpm = FiniteOr(ahrsRecord[u]->outputs.vSpeed, 0.0);
  in.vnav_target_altitude_ft = FiniteOr(vnavTargetAltitude[u], 0.0);
  uint8_t kind = 0;
  in.next_point_altitude_ft = FiniteOr(GetConstraintAltitude(unit, unit.vnav.next_point, nullptr, &kind), 0.0);
  in.next_point_constrained = kind != 0;
  NavSourceType& source = navData->NavSources[u == 0 ? NavSystem_NAVSOURCE_FMS1 : NavSystem_NAVSOURCE_FMS2];
  if (FillFmsNavSource(unit, source, chunk, in)) steeringOwnVertical[u] = 1;
}
