#pragma once
#include <cstdint>

struct TCASTrafficRecord;

// Own aircraft as the traffic computer sees it, gathered once per pass.
struct TCASOwnAircraft {
  double lat_rad = 0.0;
  double lon_rad = 0.0;  // east positive
  double alt_ft = 0.0;
  double heading_rad = 0.0;  // true
  double down_velocity_fps = 0.0;  // positive descending
  double gs_kt = 0.0;
  double vs_fpm = 0.0;  // the attitude reference's filtered vertical speed
  double terrain_ft = 0.0;  // ground elevation under the aircraft
};

struct TCASRangeBearing {
  double range_nm;
  double bearing_rad;  // true, 0..2 pi
};

// Range and true bearing from own position to a point on a sphere.
TCASRangeBearing RangeAndBearing(double lat0_rad, double lon0_rad, double lat1_rad, double lon1_rad);

// Great-circle distance by the law of cosines.
double GreatCircleDistance_nm(double lat0_rad, double lon0_rad, double lat1_rad, double lon1_rad);

struct TCASLatLon {
  double lat_rad;
  double lon_rad;  // -pi..+pi
};
// The point reached from a position along a true course over a distance
// (negative: backwards along the course).
TCASLatLon GreatCircleDestination(double lat_rad, double lon_rad, double course_rad, double distance_nm);

// Straight-line extrapolation of both aircraft on a locally flat earth, own
// aircraft at the trial vertical speed. The closest approach's time is in
// seconds; a diverging or relatively static pair gives 9999.9 hours.
double TimeToClosest_s(const TCASOwnAircraft& own, const TCASTrafficRecord& intruder, double trial_vs_fpm);
// The separation at that time, in nautical miles, with the vertical
// separation counted in nautical miles too.
double ClosestApproach_nm(const TCASOwnAircraft& own, const TCASTrafficRecord& intruder, double trial_vs_fpm);

// An angle as a 16-bit binary angle (65536 = 360 degrees), truncated and kept
// to its low 16 bits; a non-finite angle gives 0.
uint16_t BinaryAngle16(double angle_rad);
