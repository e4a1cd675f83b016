#include <cmath>

#include "fms/LegPathLegs.h"

namespace legpath {

// Arc legs: "AF" (a DME arc about the recommended navaid) and "RF" (a
// constant-radius arc about the entry's arc centre). Both run on the circle
// about the centre through the entry's fix, from the radial where the path
// reaches the circle to the fix's radial, in the entry's turn direction.
void BuildArcLeg(LegBuild& b) {
  FMCPathChunk& c = b.chunk;
  const tFMS_waypoint& e = b.entry;
  c.type = kChunkArc;
  SetFixIdent(c, e.fix);

  const bool is_dme_arc = e.leg_code[0] == 'A';
  const GeoPosition centre = PositionOf(is_dme_arc ? e.navaid : e.arc_centre);
  const GeoPosition fix = PositionOf(e.fix);
  const GreatCircleLeg to_fix = GreatCircleCourse(centre, fix);
  const double radius_nm = std::fabs(to_fix.distance_rad * kNmPerRadian);
  const double end_radial_deg = to_fix.course_rad * kDegreesPerRadian;

  // Where the path reaches the circle. After an intercept leg the arc starts
  // where that leg's course meets the circle; after a leg with a known end it
  // starts on that end's radial; without either, from the start point
  // northward.
  const bool after_intercept = b.previous && b.previous->leg_code[1] == 'I';
  const bool from_previous_end = !after_intercept && b.previous_end_valid;
  GeoPosition on_circle;
  if (from_previous_end) {
    on_circle = EndOf(b.previous_chunk);
  } else {
    double k_deg = 0.0;
    if (after_intercept) {
      k_deg = WrapOnce360(b.previous->course + b.mag_var_deg);
      if (k_deg >= 360.0) k_deg -= 360.0;
    }
    const GeoPosition ahead = ProjectPosition(b.from_point, k_deg, 250.0);
    const double line_rad = GreatCircleCourse(b.from_point, ahead).course_rad;
    const CourseCircleCrossing x = IntersectCourseCircle(b.from_point, line_rad, centre, radius_nm);
    if (x.found) {
      // The first crossing ahead of the start: the near one, unless the start
      // lies inside the circle and the near one is behind it.
      on_circle = x.near_along_nm >= 0.0 ? x.near_point : x.far_point;
    } else {
      // The line misses the circle: start at the point of the circle nearest
      // the start point, on its radial.
      on_circle = ProjectPosition(centre, BearingDeg(centre, b.from_point), radius_nm);
    }
  }
  // Onto the circle exactly.
  const double start_radial_deg = BearingDeg(centre, on_circle);
  on_circle = ProjectPosition(centre, start_radial_deg, radius_nm);
  if (from_previous_end) {
    // The leg before ends on the circle; the arc starts where it was.
    SetEnd(b.previous_chunk, on_circle);
  } else {
    SetStart(c, on_circle);
    SetEnd(b.previous_chunk, on_circle);
    b.previous_end_valid = true;
  }
  SetEnd(c, fix);

  // The mid point for drawing: halfway round in the flying direction, the
  // long way when the radials run against the turn.
  const double sweep_deg = AngleDifference(end_radial_deg, start_radial_deg);
  const bool left = e.turn_direction == 1;
  const bool right = e.turn_direction == 2;
  double mid_radial_deg = start_radial_deg + sweep_deg / 2.0;
  if ((sweep_deg > 0.0 && left) || (sweep_deg < 0.0 && right)) mid_radial_deg += 180.0;
  if (mid_radial_deg >= 360.0) mid_radial_deg -= 360.0;
  SetMid(c, ProjectPosition(centre, mid_radial_deg, radius_nm));

  c.centreLat = centre.lat_rad;
  c.centreLon = centre.lon_rad;
  c.radius = radius_nm;
  b.start_valid = b.end_valid = true;
}

}  // namespace legpath
