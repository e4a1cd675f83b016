#pragma once
#include <algorithm>
#include <cmath>
#include <optional>

#include "framework/BinaryAngle.h"

// Positions and courses on a spherical earth of 60 NM to the degree.
// Latitudes and longitudes are radians, north and east positive; courses are
// true. These are the one place for these computations: the navigation
// computer, the radios, the radar and the traffic system all use them.

inline constexpr double kNmPerRadian = 60.0 * kDegreesPerRadian;  // 10800 / pi

struct GeoPosition {
  double lat_rad;
  double lon_rad;
};

// Great-circle distance in nautical miles between two positions (radians),
// by the spherical law of cosines on a sphere of 60 NM to the degree. The
// cosine is held to -1..1 so rounding never makes the arc cosine a NaN.
inline double GreatCircleDistanceNm(double lat1_rad, double lon1_rad, double lat2_rad, double lon2_rad) {
  const double c = std::sin(lat1_rad) * std::sin(lat2_rad) +
                   std::cos(lat1_rad) * std::cos(lat2_rad) * std::cos(lon1_rad - lon2_rad);
  return std::fabs(std::acos(std::clamp(c, -1.0, 1.0))) * 60.0 * 57.29577951308232;
}

struct GreatCircleLeg {
  double course_rad;    // initial true course, (0, 2 pi]
  double distance_rad;  // angular distance; times kNmPerRadian gives nm
};

// Initial course and distance from p1 to p2 (haversine distance). A
// destination due north on the same meridian gives 2 pi; identical points give
// distance 0 and course 3 pi / 2.
GreatCircleLeg GreatCircleCourse(GeoPosition p1, GeoPosition p2);

// A start point with its latitude's sine and cosine taken once, for the many
// legs a receiver or a list works out from one aircraft position each pass.
struct GreatCircleOrigin {
  explicit GreatCircleOrigin(GeoPosition p) : position(p), sin_lat(std::sin(p.lat_rad)), cos_lat(std::cos(p.lat_rad)) {}
  GeoPosition position;
  double sin_lat;
  double cos_lat;
};

// The same as GreatCircleCourse(from.position, p2), to the last bit.
GreatCircleLeg GreatCircleCourse(const GreatCircleOrigin& from, GeoPosition p2);

// The point reached from start along a true bearing (degrees, need not be
// normalised) over a signed distance in nm; a negative distance goes along the
// reciprocal bearing. The result stays in the start point's hemisphere, and a
// due north or south run past a pole is reflected back with its longitude kept.
// A non-finite bearing gives a non-finite position: callers refuse such a
// course where it comes in.
GeoPosition ProjectPosition(GeoPosition start, double bearing_deg, double distance_nm);

// a - b in degrees, in (-180, 180], through binary-angle counts (so a
// negative plain difference comes out 0.0088 degrees larger), and the same in
// radians.
inline double AngleDifference(double a_deg, double b_deg) { return BinaryAngleDifference_deg(a_deg, b_deg); }
inline double AngleDifference_rad(double a_rad, double b_rad) { return BinaryAngleDifference_rad(a_rad, b_rad); }

// One wrap into 0..360, enough for a course at most one turn out (a true
// course less a variation, a bearing formed from a magnetic course).
inline double WrapOnce360(double deg) {
  if (deg < 0.0) return deg + 360.0;
  if (deg > 360.0) return deg - 360.0;
  return deg;
}

// Where the great circle leaving p1 on true course c1 meets the one leaving
// p2 on c2 (radians): none when both run along the line joining them, when
// the crossing lies behind either point, or when it lies more than 5000 nm
// away.
std::optional<GeoPosition> IntersectRadials(GeoPosition p1, double c1_rad, GeoPosition p2, double c2_rad);

// The general great-circle destination formula (radians; longitude wrapped
// into (-pi, pi]). It has no meridian special case: callers that can run due
// north or south through a pole handle that themselves.
GeoPosition ProjectAlongGreatCircle(GeoPosition start, double course_rad, double distance_rad);
