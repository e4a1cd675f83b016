#include <algorithm>
#include <cmath>

#include "fms/LegPathLegs.h"

namespace legpath {

// Course legs fly the entry's magnetic course; heading legs fly its heading,
// drawn as the track the present drift angle makes of it. Each is one
// straight chunk from the start point the frame prepared, ended by an
// altitude, a DME distance, a radial, a fix, the next leg (intercepts, closed
// when the next entry is built) or the pilot.

namespace {

double ToRad(double deg) { return deg / kDegreesPerRadian; }

// The end of a leg on the entry's DME distance from the recommended navaid:
// the first crossing of the circle ahead of the start; the start itself when
// the line never reaches the circle ahead.
GeoPosition DmeCircleEnd(GeoPosition start, double course_deg, const tFMS_waypoint& e) {
  const GeoPosition ahead = ProjectPosition(start, course_deg, 200.0);
  const double line_rad = GreatCircleCourse(start, ahead).course_rad;
  const CourseCircleCrossing x = IntersectCourseCircle(start, line_rad, PositionOf(e.navaid), e.distance);
  if (!x.found) return start;
  if (x.near_along_nm >= 0.0) return x.near_point;
  if (x.far_along_nm >= 0.0) return x.far_point;
  return start;
}

void SetActiveStart(LegBuild& b) {
  if (b.IsActiveLeg()) SetStart(b.chunk, b.in.present_position);
}

// A leg ending on a radial of the recommended navaid, from from_point on the
// given true course; the reciprocal radial is tried when asked. Without a
// crossing the end stays where it was.
void EndOnRadial(LegBuild& b, double track_deg, bool try_reciprocal) {
  const tFMS_waypoint& e = b.entry;
  const GeoPosition navaid = PositionOf(e.navaid);
  std::optional<GeoPosition> end =
      IntersectRadials(b.from_point, ToRad(track_deg), navaid, ToRad(WrapOnce360(e.radial + b.mag_var_deg)));
  if (!end && try_reciprocal) {
    end = IntersectRadials(b.from_point, ToRad(track_deg), navaid,
                           ToRad(WrapOnce360(e.radial + 180.0 + b.mag_var_deg)));
  }
  if (end) SetEnd(b.chunk, *end);
}

void OpenIntercept(LegBuild& b) {
  b.start_valid = true;
  b.end_valid = false;
  b.chunk.midLat = 0.0;
  b.chunk.midLon = 0.0;
  SetChunkIdent(b.chunk, "INCPT");
}

}  // namespace

void BuildCourseLeg(LegBuild& b, LegTermination termination) {
  FMCPathChunk& c = b.chunk;
  tFMS_waypoint& e = b.entry;
  const double t_deg = b.TrueCourse_deg();
  switch (termination) {
    case LegTermination::Altitude: {
      c.flags |= ChunkNoAnticipation;
      SetActiveStart(b);
      const double distance_nm = std::clamp(ClimbDistanceNm(b, 750.0, true), 0.2, 10.0);
      const GeoPosition end = ProjectPosition(StartOf(c), t_deg, distance_nm);
      SetEnd(c, end);
      // The next leg starts at the computed point as at a fix.
      e.fix.lat = end.lat_rad;
      e.fix.lon = end.lon_rad;
      SetAltitudeIdent(c, e.altitude);
      b.start_valid = b.end_valid = true;
      break;
    }
    case LegTermination::DmeDistance:
      SetActiveStart(b);
      SetEnd(c, DmeCircleEnd(StartOf(c), t_deg, e));
      b.start_valid = b.end_valid = true;
      SetDistanceIdent(c, "D-", e.distance);
      c.flags |= ChunkNoAnticipation;
      break;
    case LegTermination::Intercept:
      OpenIntercept(b);
      break;
    case LegTermination::Radial:
      if (b.IsActiveLeg()) {
        b.from_point = b.in.present_position;
        SetStart(c, b.from_point);
      }
      EndOnRadial(b, t_deg, true);
      b.start_valid = b.end_valid = true;
      SetRadialIdent(c, e.radial);
      break;
    case LegTermination::Fix: {
      b.end_valid = true;
      if (e.fix.lat != 0.0) {
        SetEnd(c, PositionOf(e.fix));
        SetFixIdent(c, e.fix);
      } else if (e.navaid.lat != 0.0) {
        SetEnd(c, PositionOf(e.navaid));
        SetFixIdent(c, e.navaid);
      }
      const GeoPosition end = EndOf(c);
      const FMCNavType& nav = b.unit.nav;
      const bool being_flown = nav.FMCToChunk >= 0 && nav.FMCToChunk < FMCNavType::kMaxChunks && c.waypoint != 0 &&
                               nav.FMCPathChunks[nav.FMCToChunk].waypoint == c.waypoint;
      const bool start_is_fix = c.startLat == e.fix.lat && c.startLon == e.fix.lon;
      if (being_flown) {
        // Flown on its inbound course from wherever the aircraft joins it.
        SetStart(c, ProjectPosition(end, t_deg + 180.0, kCourseLineReach_nm));
      } else if (!(b.previous_end_valid && !start_is_fix)) {
        SetStart(c, ProjectPosition(end, t_deg + 180.0, kDirectionStub_nm));
      }
      if (nav.pvorModeActive) {
        // The course line through the fix, drawn on both sides.
        SetStart(c, ProjectPosition(end, t_deg + 180.0, kCourseLineReach_nm));
        SetMid(c, ProjectPosition(end, t_deg, kCourseLineReach_nm));
        b.start_valid = true;
      }
      break;
    }
    default:
      break;
  }
}

void BuildHeadingLeg(LegBuild& b, LegTermination termination) {
  FMCPathChunk& c = b.chunk;
  tFMS_waypoint& e = b.entry;
  // The heading is magnetic; the track over the ground is the true heading
  // turned by the drift angle (ground track minus true heading).
  const double track_deg = WrapOnce360(e.course + b.in.drift_angle_rad * kDegreesPerRadian + b.mag_var_deg);
  switch (termination) {
    case LegTermination::Altitude: {
      SetActiveStart(b);
      c.flags |= ChunkNoAnticipation;
      const double distance_nm = std::min(ClimbDistanceNm(b, 500.0, false), 10.0);
      const GeoPosition end = ProjectPosition(StartOf(c), track_deg, distance_nm);
      SetEnd(c, end);
      e.fix.lat = end.lat_rad;
      e.fix.lon = end.lon_rad;
      SetAltitudeIdent(c, e.altitude);
      b.start_valid = b.end_valid = true;
      break;
    }
    case LegTermination::DmeDistance: {
      // Taken as flown along the navaid's radial: the distance still to go
      // to the DME circle.
      const GeoPosition navaid = PositionOf(e.navaid);
      const double from_navaid_nm = std::fabs(GreatCircleDistanceNm(c.startLat, c.startLon, navaid.lat_rad, navaid.lon_rad));
      const double distance_nm = std::fabs(from_navaid_nm - e.distance);
      SetEnd(c, ProjectPosition(StartOf(c), track_deg, distance_nm));
      b.start_valid = b.end_valid = true;
      SetDistanceIdent(c, "D-", e.distance);
      c.flags |= ChunkNoAnticipation;
      break;
    }
    case LegTermination::Intercept:
      OpenIntercept(b);
      break;
    case LegTermination::Manual:
      b.start_valid = true;
      b.end_valid = false;
      SetEnd(c, ProjectPosition(StartOf(c), track_deg, 0.05));
      c.flags |= ChunkManual;
      SetChunkIdent(c, "MANUAL");
      break;
    case LegTermination::Radial:
      if (b.IsActiveLeg()) b.from_point = b.in.present_position;
      EndOnRadial(b, track_deg, false);
      b.start_valid = b.end_valid = true;
      SetRadialIdent(c, e.radial);
      break;
    default:
      break;
  }
}

}  // namespace legpath
