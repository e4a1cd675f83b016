#include "fms/cdu/FuelPredictions.h"

#include <cmath>
#include <cstdio>

#include "fms/CFMSSystem.h"
#include "fms/LegTypes.h"
#include "fms/PlanEntries.h"
#include "fms/cdu/CduFormat.h"
#include "framework/GreatCircle.h"
#include "framework/SaturatingCast.h"

namespace {

constexpr double kSecondsPerHour = 3600.0;

}  // namespace

FuelPrediction PredictFuel(bool fuel_confirmed, double t_s, double ground_speed_kt, double fuel_flow_pph,
                           double fuel_onboard_lbs) {
  FuelPrediction p;
  if (!fuel_confirmed || !(fuel_flow_pph >= 1.0)) return p;
  p.fuel_after_lbs = fuel_onboard_lbs - fuel_flow_pph / kSecondsPerHour * t_s;
  p.endurance_s = p.fuel_after_lbs / fuel_flow_pph * kSecondsPerHour;
  if (p.endurance_s < 0.0) p.endurance_s = 0.0;
  if (ground_speed_kt > 0.0) p.range_nm = p.endurance_s / kSecondsPerHour * ground_speed_kt;
  return p;
}

double PredictionGroundSpeed(double sensor_ground_speed_kt) {
  return sensor_ground_speed_kt >= kLowestPredictionSpeed_kt ? sensor_ground_speed_kt : -1.0;
}

int64_t TimeAhead(int64_t now_s, double ahead_s) {
  return SaturatingCast<int64_t>(static_cast<double>(now_s) + std::trunc(ahead_s));
}

void CFMSSystem::UpdateFuelPredictions(FMCUnitType& unit, bool redraw) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  const FMCSensorDataType& sensors = unit.sensorData;

  if (!s.fuel_ground_speed_manual) s.fuel_ground_speed = PredictionGroundSpeed(sensors.groundSpeed);
  if (!s.fuel_flow_estimate_manual) s.fuel_flow_estimate = unit.fuel.total_fuel_flow;

  // A fresh drawing takes the plan's destination again, as does a
  // destination without a picked position.
  if (redraw || s.sub_page_redraw || s.to_waypoint_lat + s.to_waypoint_lon == 0.0) s.to_waypoint_ident[0] = '\0';

  // The plan's destination is the entry of the last path chunk; its distance
  // and time are summed along the path up to it, both over the plan's own
  // chunks only: a missed approach after the runway is not flown to get there.
  bool plan_destination = false;
  double plan_time_h = 0.0;
  if (s.to_waypoint_ident[0] == '\0') {
    s.to_eta = -1;
    s.to_ete = -1.0;
    s.to_distance = -1.0;
    const int chunks = PathChunkCount(unit.nav);
    const tFMS_waypoint* destination = chunks > 0 ? PathChunkSource(unit.nav.FMCPathChunks[chunks - 1], unit) : nullptr;
    if (destination) {
      snprintf(s.to_waypoint_ident, sizeof s.to_waypoint_ident, "%.*s", NavSearchResult::kIdentChars - 1,
               destination->fix.ident);
      if (redraw) s.local_time_offset_negative = destination->fix.lon < 0.0 ? 1 : 0;
      double distance_nm = 0.0;
      bool reached = false;
      for (int i = 0; i < chunks && !reached; ++i) {
        const FMCPathChunk& chunk = unit.nav.FMCPathChunks[i];
        const tFMS_waypoint* entry = PathChunkSource(chunk, unit);
        if (entry == destination) reached = true;
        if (i == 0) {
          // The leg being flown counts from the aircraft.
          distance_nm += FiniteOr(unit.nav.active_to.predictedDistance, 0.0);
          plan_time_h += FiniteOr(unit.nav.active_to.predictedTime, 0.0);
        } else {
          if (chunk.flags & ChunkInPlan) distance_nm += FiniteOr(chunk.length, 0.0);
          if ((chunk.flags & ChunkInPlan) && entry) plan_time_h += FiniteOr(entry->predictedTime, 0.0);
        }
      }
      s.to_distance = reached ? distance_nm : -1.0;
      s.to_waypoint_lat = 0.0;
      s.to_waypoint_lon = 0.0;
      plan_destination = reached;
    }
  }

  // A picked destination: the distance from here, once there is a speed.
  const bool picked = s.to_waypoint_lat != 0.0 && s.to_waypoint_lon != 0.0;
  if (picked) {
    if (s.fuel_ground_speed > 0.0) {
      s.to_distance =
          GreatCircleDistanceNm(sensors.latitude, sensors.longitude, s.to_waypoint_lat, s.to_waypoint_lon);
      if (redraw) s.local_time_offset_negative = s.to_waypoint_lon < 0.0 ? 1 : 0;
    } else {
      s.to_distance = -1.0;
    }
  }

  const int64_t now = UtcNow(unit);
  if (s.to_distance > 0.0 && s.fuel_ground_speed > 0.0) {
    s.to_ete = s.to_distance / s.fuel_ground_speed * kSecondsPerHour;
    s.to_eta = TimeAhead(now, s.to_ete);
  } else {
    s.to_ete = -1.0;
    s.to_eta = -1;
  }
  // The plan's own leg times win over distance and speed, an entered speed too.
  if (!picked && plan_destination) {
    s.to_ete = plan_time_h * kSecondsPerHour;
    s.to_eta = TimeAhead(now, s.to_ete);
  }

  if (s.to_eta >= 0 && s.local_time_offset >= 0) {
    const double offset_s = s.local_time_offset * kSecondsPerHour;
    s.to_eta_local = TimeAhead(s.to_eta, s.local_time_offset_negative ? -offset_s : offset_s);
  } else {
    s.to_eta_local = -1;
  }
}

FuelPrediction CFMSSystem::PredictFuelAt(const FMCUnitType& unit, double t_s, double ground_speed_kt,
                                         double fuel_flow_pph, double fuel_onboard_lbs) const {
  return PredictFuel(unit.fuel.fuel_onboard_confirmed != 0, t_s, ground_speed_kt, fuel_flow_pph, fuel_onboard_lbs);
}

// A time the calendar cannot hold shows dashes rather than whatever the
// buffer held last.
const char* CFMSSystem::FormatTimeHm(int64_t unix_seconds) {
  if (!FormatUtcTime(cduTextBuffer, sizeof cduTextBuffer, unix_seconds, "%H:%M"))
    snprintf(cduTextBuffer, sizeof cduTextBuffer, "--:--");
  return cduTextBuffer;
}
