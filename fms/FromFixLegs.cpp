/*
 * Fills one path chunk for a leg that is defined by a fix and a course. The start and the
 * ChunkFromFix flag are set first, then the termination decides the end point, the ident and which
 * flags stay. Results go into the LegBuild passed in, where start_valid and end_valid are left as
 * they were for a termination not handled here.
 */
#include <algorithm>

#include "fms/LegPathLegs.h"

namespace legpath {

// From-fix legs ("FA", "FC", "FD", "FM"): one straight chunk that leaves the
// entry's fix on the entry's course.

void BuildFromFixLeg(LegBuild& b, LegTermination termination) {
  FMCPathChunk& c = b.chunk;
  const tFMS_waypoint& e = b.entry;
  const GeoPosition fix = PositionOf(e.fix);
  const double t_deg = b.TrueCourse_deg();
  SetStart(c, fix);
  c.flags |= ChunkFromFix;
  switch (termination) {
    case LegTermination::Altitude: {
      c.flags &= ~ChunkFromFix;
      c.flags |= ChunkNoAnticipation;
      // The climb starts when the aircraft reaches the fix.
      const double to_fix_nm = DistanceNm(b.in.present_position, fix);
      // The limits give the leg some length even when the sum is zero or less, and a sum of 60 nm
      // is cut to 50.
      const double distance_nm = std::clamp(ClimbDistanceNm(b, 1000.0, false) + to_fix_nm, 0.1, 50.0);
      SetEnd(c, ProjectPosition(fix, t_deg, distance_nm));
      SetAltitudeIdent(c, e.altitude);
      b.start_valid = b.end_valid = true;
      break;
    }
    case LegTermination::DistanceFromFix:
      c.flags &= ~ChunkFromFix;
      SetEnd(c, ProjectPosition(fix, t_deg, e.distance));
      SetDistanceIdent(c, "+", e.distance);
      c.flags |= ChunkNoAnticipation;
      b.start_valid = b.end_valid = true;
      break;
    case LegTermination::DmeDistance:
      SetEnd(c, ProjectPosition(fix, t_deg, e.distance));
      SetDistanceIdent(c, "D-", e.distance);
      c.flags |= ChunkNoAnticipation;
      b.start_valid = b.end_valid = true;
      break;
    case LegTermination::Manual:
      SetMid(c, ProjectPosition(fix, t_deg, kCourseLineReach_nm));
      // In this mode the centre fields of a straight chunk hold a point on the reciprocal course,
      // so mid and centre span the course line on both sides of the fix.
      if (b.unit.nav.pvorModeActive) {
        const GeoPosition behind = ProjectPosition(fix, t_deg + 180.0, kCourseLineReach_nm);
        c.centreLat = behind.lat_rad;
        c.centreLon = behind.lon_rad;
      }
      SetEnd(c, ProjectPosition(fix, t_deg, kDirectionStub_nm));
      b.start_valid = true;
      // An end point is written but marked not valid, because a manual leg has no fixed end.
      b.end_valid = false;
      SetFixIdent(c, e.fix);
      break;
    default:
      break;
  }
}

}  // namespace legpath
