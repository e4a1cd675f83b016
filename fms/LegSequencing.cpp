#include <algorithm>
#include <cmath>

#include "fms/CFMSSystem.h"
#include "fms/LateralSteering.h"
#include "fms/LegTypes.h"
#include "fms/PlanEntries.h"
#include "framework/GreatCircle.h"
#include "framework/Units.h"

namespace {

using units::kPi;
using units::kTwoPi;

// Turn radius (nm) of a rate-limited turn by the speed flown (kt), and the
// divisor that turns the radius into the distance before the fix at which a
// turn through a course change (degrees) begins.
constexpr int kTablePoints = 16;
constexpr double kTurnSpeed_kt[kTablePoints] = {40, 80, 110, 120, 130, 140, 150, 160,
                                                170, 180, 200, 220, 260, 300, 350, 400};
constexpr double kTurnRadius_nm[kTablePoints] = {
    0.234376512, 0.464061172, 0.630389583, 0.684299303, 0.7373144,  0.789356913, 0.840348033, 0.890208034,
    0.938856191, 1.018497633, 1.257404485, 1.521459427, 2.12501358, 2.829160092, 3.850801236, 5.029617941};
constexpr double kTurnAngle_deg[kTablePoints] = {0, 5, 10, 15, 20, 30, 45, 60, 75, 90, 105, 120, 135, 150, 165, 180};
constexpr double kTurnAngleDivisor[kTablePoints] = {
    3374.652539, 22.75334018, 11.39332675, 7.579843317, 5.662559547, 3.728367846, 2.412696792, 1.731260873,
    1.30275904,  0.999703717, 0.767130839, 0.577218576, 0.414126773, 0.267896259, 0.267896259, 0.267896259};

// The end values outside the table, linear between its points; a value that
// is no number reads as the first point.
double Interpolate(const double (&x)[kTablePoints], const double (&y)[kTablePoints], double v) {
  if (!(v > x[0])) return y[0];
  if (v >= x[kTablePoints - 1]) return y[kTablePoints - 1];
  int i = 1;
  while (x[i] <= v) ++i;
  return y[i - 1] + (y[i] - y[i - 1]) * (v - x[i - 1]) / (x[i] - x[i - 1]);
}

// Once into [0, 2 pi).
double WrapOnce2Pi(double r) {
  if (r < 0.0) return r + kTwoPi;
  if (r >= kTwoPi) return r - kTwoPi;
  return r;
}

// True course along an arc where it is left (at its end) or joined (at its
// start): the radial to that point turned a quarter turn the way the arc goes.
double ArcTangentCourse(const FMCPathChunk& arc, GeoPosition at) {
  const double radial = GreatCircleCourse({arc.centreLat, arc.centreLon}, at).course_rad;
  return WrapOnce2Pi((arc.flags & ChunkTurnLeft) ? radial - kPi / 2.0 : radial + kPi / 2.0);
}

// A fly-over point, and the fix at the end of a holding circuit's inbound
// leg: circling, the turn outbound begins at the fix on the inbound course;
// leaving, the hold is left over the fix. The turn onto the leg after the
// hold is no measure of where either begins.
bool FlownOver(const FMCPathChunk& chunk) { return (chunk.flags & (ChunkNoAnticipation | ChunkHoldLoop)) != 0; }

}  // namespace

double CFMSSystem::ComputeTurnAnticipation(FMCUnitType& unit, double nextCourse, double inboundCourse,
                                           double minChange, const FMCPathChunk* following) {
  double theta = std::fabs(AngleDifference(nextCourse, inboundCourse));
  if (theta < minChange) theta = minChange;
  if (theta < 0.1) return 0.1;
  const double gs = unit.sensorData.groundSpeed;
  const double tas = unit.sensorData.trueAirspeed;
  const double speed = std::max(std::isfinite(gs) ? gs : 0.0, std::isfinite(tas) ? tas : 0.0);
  if (speed < 50.0) return 0.1;
  if (following && following->length <= 0.5 && theta >= 90.0) theta = 90.0;

  const double divisor = std::max(Interpolate(kTurnAngle_deg, kTurnAngleDivisor, theta), 0.000001);
  double t = Interpolate(kTurnSpeed_kt, kTurnRadius_nm, speed) * 1.33 / divisor;
  // A turn that would cut away most of a short following leg is not anticipated.
  if (following && following->length > 0.5) {
    const double length = following->length;
    if (length > 5.0 && t > length * 2.0 / 3.0) t = 0.0;
    if ((length <= 5.0 || theta > 120.0) && t > length * 0.5) t = 0.0;
  }
  t = std::max(t, 0.001);
  t = t * (((t + 1.25) / t - 1.0) / 1.75 + 1.0);  // t + 1.25 / 1.75 nm of roll-in margin
  t = std::min(t, 12.0);
  if (unit.nav.navPhase == 2) t = std::min(t, 5.0);
  if (unit.nav.navPhase == 3) t = std::min(t, 2.5);
  return t;
}

CFMSSystem::TurnAtChunkEnd CFMSSystem::TurnAfterChunk(const FMCUnitType& unit, int index) const {
  const FMCNavType& nav = unit.nav;
  const int chunks = PathChunkCount(nav);
  const FMCPathChunk& a = nav.FMCPathChunks[index];
  TurnAtChunkEnd turn{0.0, &a};
  if (index + 1 >= chunks) return turn;
  // An initial-fix chunk is passed over: the turn is onto the leg after it.
  const FMCPathChunk& f = nav.FMCPathChunks[index + 1];
  if (f.type == kChunkStraight) {
    turn.next_rad = a.course + 30.0 / kDegreesPerRadian;
    if (turn.next_rad >= kTwoPi) turn.next_rad -= kTwoPi;
    if (const tFMS_waypoint* fe = f.waypoint ? PathChunkSource(f, unit) : nullptr) {
      if (fe->leg_code[0] != 'I') {
        turn = {f.course, &f};
      } else if (index + 2 < chunks) {
        const FMCPathChunk& after = nav.FMCPathChunks[index + 2];
        const tFMS_waypoint* ae = after.waypoint ? PathChunkSource(after, unit) : nullptr;
        if (ae && ae->leg_code[0] != 'I') turn = {after.course, &after};
      }
    }
  }
  return turn;
}

double CFMSSystem::FlyByTurnLead(FMCUnitType& unit, int index) {
  const FMCNavType& nav = unit.nav;
  if (index < 0 || index + 1 >= PathChunkCount(nav)) return 0.0;
  const FMCPathChunk& a = nav.FMCPathChunks[index];
  if (a.type != kChunkStraight && a.type != kChunkArc) return 0.0;
  if (FlownOver(a) || (a.flags & ChunkManual)) return 0.0;
  auto [next_rad, guide] = TurnAfterChunk(unit, index);
  const bool straight = a.type == kChunkStraight;
  // Onto an arc: its tangent where it is joined.
  const FMCPathChunk& f = nav.FMCPathChunks[index + 1];
  if (f.type == kChunkArc) {
    next_rad = ArcTangentCourse(f, {f.startLat, f.startLon});
    if (straight) guide = &f;
  }
  const double inbound_rad = straight ? a.course : ArcTangentCourse(a, {a.endLat, a.endLon});
  // No turn: the point is flown over.
  if (std::fabs(AngleDifference_rad(next_rad, inbound_rad)) * kDegreesPerRadian < 1.0) return 0.0;
  return ComputeTurnAnticipation(unit, next_rad * kDegreesPerRadian, inbound_rad * kDegreesPerRadian,
                                 straight ? 0.0 : 10.0, guide);
}

void CFMSSystem::SequenceLegs(FMCUnitType& unit) {
  FMCNavType& nav = unit.nav;
  const FMCSensorDataType& sensors = unit.sensorData;
  const int u = UnitIndex(unit);
  uint8_t& due = legSequenced[u];

  const int chunks = PathChunkCount(nav);
  const int active = ActiveChunk(nav);
  if (active < 0 || chunks == 0) return;
  const FMCPathChunk& a = nav.FMCPathChunks[active];
  if (a.waypoint == 0) return;
  if (a.type == kChunkEmpty) {
    due = 0;
    return;
  }
  // Once a second per unit, the two units half a cycle apart.
  sequenceCounter[u] = static_cast<uint16_t>((sequenceCounter[u] + 1) % 32);
  if (sequenceCounter[u] != 15 * u) return;
  // The decisions read the guidance of the active chunk: it must be fresh.
  if (!nav.steeringUpdated) return;
  nav.steeringUpdated = 0;
  if (nav.active_to.entry_kind == 0) return;
  due = 0;
  const auto path_kind = static_cast<LegPathKind>(GetLegPathKind(nav.active_to.leg_code));

  const double track_rad = sensors.track;
  const double track_deg = track_rad * kDegreesPerRadian;

  // Heading mode with the intercept armed: the path takes over once the
  // track error is more than the path steering would command here.
  if (nav.hdg_sel_mode && nav.hdg_intercept) {
    const double e = std::fabs(AngleDifference_rad(a.course, track_rad)) * kDegreesPerRadian;
    const double g = std::fabs(ComputeSteeringGain(sensors.trueAirspeed, nav.cross_track));
    if (e > g && std::fabs(nav.track_angle_error) < 20.0) interceptCaptureDue[u] = 1;
  }

  // The last chunk ends once its end point is abeam or behind.
  if (active >= chunks - 1) {
    due = std::fabs(AngleDifference(nav.bearingToGo, sensors.magneticHeading * kDegreesPerRadian)) >= 90.0;
    return;
  }

  // The arc courses are computed on every run: a cache keyed by the sum of
  // an arc's latitudes would hand a mirror-image arc (a left turn after a
  // right one about the same centre) the other's courses, and one run in 32
  // costs little.
  const FMCPathChunk& f = nav.FMCPathChunks[active + 1];
  const double arc_exit_rad = a.type == kChunkArc ? ArcTangentCourse(a, {a.endLat, a.endLon}) : 0.0;
  const double next_arc_entry_rad = f.type == kChunkArc ? ArcTangentCourse(f, {f.startLat, f.startLon}) : 0.0;

  // The course after the turn and the chunk that limits the anticipation.
  auto [next_rad, guide] = TurnAfterChunk(unit, active);

  const GeoPosition here{sensors.latitude, sensors.longitude};
  if (a.type == kChunkStraight) {
    double remaining = nav.leg_distance_to_go;
    // Near the end, a track that meets the next leg sooner than the end
    // point shortens the distance left (a shortcut through the turn).
    if (nav.leg_distance_to_go < 30.0) {
      const bool joined = guide->startLat == a.endLat && guide->startLon == a.endLon;
      if (!(joined && std::fabs(nav.relativeBearingToGo) <= 2.0 && nav.cross_track <= 0.5)) {
        const GeoPosition guide_end{guide->endLat, guide->endLon};
        auto x = IntersectRadials(here, track_rad, guide_end, guide->course);
        if (!x) x = IntersectRadials(here, track_rad, guide_end, guide->course + kPi);
        if (x) {
          const double d = GreatCircleDistanceNm(here.lat_rad, here.lon_rad, x->lat_rad, x->lon_rad);
          if (d > 0.0 && d - remaining < -0.1) {
            const double m = GreatCircleCourse({a.endLat, a.endLon}, *x).course_rad;
            if (std::fabs(AngleDifference_rad(guide->course, m)) < kPi / 4.0) remaining = std::min(remaining, d);
          }
        }
      }
    }
    if (f.type == kChunkArc) {
      guide = &f;
      next_rad = next_arc_entry_rad;
    }
    const double track_error = AngleDifference(track_deg, a.course * kDegreesPerRadian);
    const double inbound_deg = track_error < 84.0 ? track_deg : a.course * kDegreesPerRadian;
    const double t = ComputeTurnAnticipation(unit, next_rad * kDegreesPerRadian, inbound_deg, 0.0, guide);
    if (t > remaining) due = 1;
    if (FlownOver(a) && nav.leg_distance_to_go > 0.1) due = 0;
    // Abeam the end point: passed, unless well off the path on another track.
    if (std::fabs(nav.relativeBearingToGo) >= 90.0 && path_kind != LegPathKind::DirectToFix) {
      if (std::fabs(nav.cross_track) < 3.0 || std::fabs(AngleDifference(nav.desired_track, track_deg)) < 45.0) {
        due = 1;
      }
    }
  } else {
    if (f.type == kChunkArc) next_rad = next_arc_entry_rad;
    const double t = ComputeTurnAnticipation(unit, next_rad * kDegreesPerRadian,
                                             arc_exit_rad * kDegreesPerRadian, 10.0, guide);
    if (t > nav.leg_distance_to_go) due = 1;
    if (FlownOver(a) && nav.leg_distance_to_go > 0.1) due = 0;
    // Past the end radial, within 50 degrees of it (not half a circle away).
    const GeoPosition centre{a.centreLat, a.centreLon};
    double end_radial = GreatCircleCourse(centre, {a.endLat, a.endLon}).course_rad;
    if (end_radial < 0.0) end_radial += kTwoPi;
    const double delta = AngleDifference_rad(GreatCircleCourse(centre, here).course_rad, end_radial);
    if (std::fabs(delta) < 50.0 / kDegreesPerRadian &&
        (((a.flags & ChunkTurnRight) && delta > 0.0) || ((a.flags & ChunkTurnLeft) && delta < 0.0))) {
      due = 1;
    }
  }

  // What ends the leg itself.
  if (const tFMS_waypoint* entry = PathChunkSource(a, unit)) {
    const auto termination = static_cast<LegTermination>(GetLegTerminationKind(entry->leg_code));
    const auto kind = static_cast<LegPathKind>(GetLegPathKind(entry->leg_code));
    const double altitude = sensors.altitude;
    const double constraint = entry->altitude;
    if (termination == LegTermination::Altitude && entry->altitude_kind != 0 && kind != LegPathKind::Hold) {
      switch (entry->altitude_kind) {
        case 1: due = altitude >= constraint; break;
        case 2: due = altitude <= constraint; break;
        case 3: due = std::fabs(altitude - constraint) <= 75.0; break;
        default: break;
      }
    }
    if ((termination == LegTermination::DmeDistance || termination == LegTermination::DistanceFromFix) &&
        nav.toFromIndicator == 2.0) {
      due = 1;
    }
  }
  // A leg to a manual termination ends only by the pilot.
  if (a.flags & ChunkManual) due = 0;
}
