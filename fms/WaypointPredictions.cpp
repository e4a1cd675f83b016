#include <cmath>
#include <cstdint>

#include "blocks/FDESystemData.h"
#include "blocks/PSEUSystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/LegTypes.h"
#include "fms/PlanEntries.h"
#include "framework/GreatCircle.h"
#include "framework/Units.h"

namespace {

using units::kPi;
using units::kDegPerRad;
constexpr int64_t kSecondsYear1To1970 = 62135596800LL;

double FiniteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

// One turn at most out of 0..360.
double NormaliseOnce(double deg) {
  if (deg < 0.0) return deg + 360.0;
  if (deg > 360.0) return deg - 360.0;
  return deg;
}

// The whole part of a value, held to what an int64 holds (no number gives 0).
int64_t WholePart(double v) {
  if (!std::isfinite(v)) return 0;
  if (v >= 9.0e18) return INT64_C(9000000000000000000);
  if (v <= -9.0e18) return -INT64_C(9000000000000000000);
  return static_cast<int64_t>(v);
}

// Seconds since 1970 at a time ahead of now, or 0 for no time.
int64_t ArrivalTime(int64_t now, double hours) { return hours == 0.0 ? 0 : WholePart(static_cast<double>(now) + hours * 3600.0); }

uint16_t WholeDegrees(double deg) { return static_cast<uint16_t>(WholePart(deg) & 0xFFFF); }
uint8_t WholeKnots(double kt) { return static_cast<uint8_t>(WholePart(kt) & 0xFF); }

bool IsTrackToFix(const tFMS_waypoint& e) { return e.leg_code[0] == 'T' && e.leg_code[1] == 'F'; }

void CopyWind(const tFMS_waypoint& from, tFMS_waypoint& to) {
  to.windSource = from.windSource;
  to.windDirection = from.windDirection;
  to.windSpeed = from.windSpeed;
}

}  // namespace

double CFMSSystem::GroundSpeedFromWind(double wind_direction_deg, double wind_speed_kt, double true_airspeed_kt,
                                       double true_course_deg) {
  if (!(true_airspeed_kt >= 50.0)) return 0.0;
  const double a = (wind_direction_deg - true_course_deg) * kPi / 180.0;
  const double e = wind_speed_kt / true_airspeed_kt * std::sin(a);
  const double g = true_airspeed_kt * std::sqrt(std::fabs(1.0 - e * e)) - wind_speed_kt * std::cos(a);
  // A wind as strong as the airspeed from ahead still gives a finite time.
  return std::fabs(g) > 0.00001 ? std::fabs(g) : 0.00001;
}

// Distances, courses, leg times and arrival times of the plan entries on the
// path, and the winds along it. The TF legs' great-circle figures are worked
// out only when the plan, the path or the leg changed; the per-chunk figures
// and the winds then too, and otherwise every eighth call.
void CFMSSystem::UpdateWaypointPredictions(FMCUnitType& unit) {
  FMCNavType& nav = unit.nav;
  tFMS_flight_plan& plan = unit.mainFlightPlan;
  const int u = UnitIndex(unit);
  tFMS_waypoint& to = nav.active_to;

  // Lateral steering runs on the odd counts.
  predictionCycle[u] = static_cast<uint16_t>((predictionCycle[u] + 1) % 8);

  const double tas = FiniteOrZero(unit.sensorData.trueAirspeed);
  double speed = tas >= 50.0 ? tas : 0.0;
  if (cduState[u].manual_tas > 50) speed = cduState[u].manual_tas;
  const double magVar = fdeData ? NormaliseOnce(FiniteOrZero(fdeData->flightInstrumentData.magVar_rad) * kDegPerRad) : 0.0;
  const double trueHeading = fdeData ? FiniteOrZero(fdeData->position.heading_rad) * kDegPerRad : 0.0;
  // The wind-corrected time for a distance on a true course with an entry's wind.
  auto windTime = [speed](const tFMS_waypoint& e, double distance, double course_deg) {
    return distance / GroundSpeedFromWind(e.windDirection, e.windSpeed, speed, course_deg);
  };

  const int count = PlanCount(plan);
  const int toIndex = FindPlanEntry(plan, to.id);
  const bool recompute = plan.changed != 0 || legSequenced[u] != 0 || pathState[u].pathRebuilt != 0;

  if (recompute) {
    for (int i = 1; i < count; ++i) {
      to.predictedCourse = 0.0f;
      const tFMS_waypoint& prev = plan.entries[i - 1];
      tFMS_waypoint& e = plan.entries[i];
      if (prev.fix.lat != 0.0 && IsTrackToFix(e)) {
        const GreatCircleLeg leg = GreatCircleCourse({prev.fix.lat, prev.fix.lon}, {e.fix.lat, e.fix.lon});
        e.predictedDistance = static_cast<float>(leg.distance_rad * 60.0 * kDegPerRad);
        e.predictedCourse = static_cast<float>(NormaliseOnce(leg.course_rad * kDegPerRad - e.fix.magVar * kDegPerRad));
      }
      double t = speed == 0.0 ? 0.0 : to.predictedDistance / (speed + 0.000001);
      if (speed != 0.0 && t != 0.0) t = windTime(to, to.predictedDistance, trueHeading);
      to.predictedTime = static_cast<float>(t);
    }
  }

  const int64_t now = unit.sensorData.gmtSeconds - kSecondsYear1To1970;
  const bool refresh = recompute || predictionCycle[u] == 0;
  const int chunks = PathChunkCount(nav);
  // The entry a chunk was built from (plan or path entry), writable.
  auto entryOf = [&](int k) { return const_cast<tFMS_waypoint*>(PathChunkSource(nav.FMCPathChunks[k], unit)); };

  double total = 0.0;
  if (refresh && to.entry_kind != 0) {
    for (int k = 0; k < chunks; ++k) {
      tFMS_waypoint* e = entryOf(k);
      if (!e) continue;
      const FMCPathChunk& c = nav.FMCPathChunks[k];
      const double course = c.course * kDegPerRad;
      if (e == &to) {
        const double distance = FiniteOrZero(nav.leg_distance_to_go);
        double t = speed == 0.0 ? 0.0 : distance / std::max(speed, 50.0);
        if (e->windSource != 0 && speed != 0.0 && t != 0.0) t = windTime(*e, distance, course);
        e->predictedDistance = static_cast<float>(distance);
        e->predictedCourse = static_cast<float>(NormaliseOnce(course - magVar));
        e->predictedTime = static_cast<float>(t);
        e->predictedEta = ArrivalTime(now, t);
        total = t;
        if (toIndex >= 0) {
          tFMS_waypoint& p = plan.entries[toIndex];
          p.predictedDistance = e->predictedDistance;
          p.predictedCourse = e->predictedCourse;
          p.predictedTime = e->predictedTime;
          p.predictedEta = e->predictedEta;
        }
      } else {
        double t = speed == 0.0 ? 0.0 : c.length / (speed + 0.000001);
        if (e->windSource != 0 && speed != 0.0 && t != 0.0) t = windTime(*e, c.length, course);
        e->predictedDistance = static_cast<float>(c.length);
        e->predictedCourse = static_cast<float>(NormaliseOnce(course - magVar));
        e->predictedTime = static_cast<float>(t);
      }
    }
  }

  if (refresh) {
    // Arrival times: the running total grows once per displayed chunk.
    for (int k = 0; k < chunks; ++k) {
      tFMS_waypoint* e = entryOf(k);
      if (!e || (nav.FMCPathChunks[k].flags & ChunkInPlan) == 0) continue;
      if (total == 0.0) {
        e->predictedEta = 0;
      } else if (e != &to) {
        total += e->predictedTime;
        e->predictedEta = total == 0.0 ? 0 : ArrivalTime(now, total);
      }
    }

    // Winds: the measured wind at the aircraft on the first chunk's entry,
    // the pilot's winds, and between two of them a wind turned and scaled
    // by the distance flown from the earlier one.
    int last = 0;
    int current = 0;
    for (int k = 0; k < chunks; ++k) {
      tFMS_waypoint* e = entryOf(k);
      if (!e) continue;
      if (k == 0 && tas > 100.0 && fdeData) {
        const FDEEnvironmentalData& env = fdeData->environmentalData;
        e->windSource = 2;
        e->windDirection = WholeDegrees(NormaliseOnce(magVar + FiniteOrZero(env.windDirection_dgr)));
        e->windSpeed = WholeKnots(FiniteOrZero(env.windSpeed_kt));
        const int i = FindPlanEntry(plan, e->id);
        if (i >= 0) CopyWind(*e, plan.entries[i]);
      }
      if (e->windSource != 1) continue;
      current = k;
      double sum = 0.0;
      for (int j = last; j <= current; ++j) {
        if (const tFMS_waypoint* f = entryOf(j)) sum += f->predictedDistance;
      }
      const tFMS_waypoint* a = entryOf(last);
      if (sum != 0.0 && a) {
        double partial = 0.0;
        for (int j = last + 1; j < current; ++j) {
          tFMS_waypoint* f = entryOf(j);
          if (!f) continue;
          partial += f->predictedDistance;
          const double t = std::min(partial / sum, 1.0);
          const double dir = WholePart(AngleDifference(a->windDirection, AngleDifference(a->windDirection, e->windDirection) * t));
          f->windDirection = WholeDegrees(dir < 0.0 ? dir + 360.0 : dir);
          f->windSpeed = WholeKnots(a->windSpeed + (static_cast<double>(e->windSpeed) - a->windSpeed) * t);
          f->windSource = 2;
        }
      }
      last = k;
    }
    // After the last known wind every entry keeps it.
    if (chunks != 0 && last == current) {
      const tFMS_waypoint* w = entryOf(last);
      if (w && w->windSource != 0) {
        const tFMS_waypoint held = *w;
        for (int k = last + 1; k < chunks; ++k) {
          tFMS_waypoint* e = entryOf(k);
          if (!e) continue;
          CopyWind(held, *e);
          e->windSource = 2;
        }
      }
    }
  }

  if (pseuData && pseuData->outputs.WOW && toIndex >= 0) CopyWind(plan.entries[toIndex], to);
  pathState[u].pathRebuilt = 0;
}
