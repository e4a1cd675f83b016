#include "framework/GreatCircle.h"

#include <numbers>
#include "framework/Units.h"

namespace {

using units::kPi;
using units::kTwoPi;

double Clamp1(double v) { return std::clamp(v, -1.0, 1.0); }

// Into (-pi, pi].
double WrapPi(double a) {
  a = std::fmod(a, kTwoPi);
  if (a > kPi) a -= kTwoPi;
  if (a <= -kPi) a += kTwoPi;
  return a;
}

}  // namespace

GreatCircleLeg GreatCircleCourse(GeoPosition p1, GeoPosition p2) { return GreatCircleCourse(GreatCircleOrigin(p1), p2); }

GreatCircleLeg GreatCircleCourse(const GreatCircleOrigin& from, GeoPosition p2) {
  const GeoPosition& p1 = from.position;
  const double s_lat = std::sin((p1.lat_rad - p2.lat_rad) / 2.0);
  const double s_lon = std::sin((p2.lon_rad - p1.lon_rad) / 2.0);
  // Rounding can take the sine and cosine arguments a hair past 1 for nearly
  // equal or antipodal points; they are held to -1..1 so no NaN comes out.
  const double d =
      2.0 * std::asin(std::min(1.0, std::sqrt(s_lat * s_lat + from.cos_lat * std::cos(p2.lat_rad) * s_lon * s_lon)));
  // The small term keeps identical points from dividing by zero.
  const double x = (std::sin(p2.lat_rad) - from.sin_lat * std::cos(d)) / (std::sin(d) * from.cos_lat + 1e-15);
  const double q = std::acos(Clamp1(x));
  double course = std::sin(p2.lon_rad - p1.lon_rad) > 0.0 ? q : kTwoPi - q;
  if (course < 0.0) course += kTwoPi;
  return {course, d};
}

GeoPosition ProjectPosition(GeoPosition start, double bearing_deg, double distance_nm) {
  // Without a distance the triangle below degenerates into 0 / 0.
  if (distance_nm == 0.0) return start;
  // Courses arrive with variations and reciprocals added, from files and
  // pages: into 0..360 first, so that a whole number of turns takes the
  // meridian form instead of dividing by a tangent of nearly 0.
  bearing_deg = std::fmod(bearing_deg, 360.0);
  if (bearing_deg < 0.0) bearing_deg += 360.0;
  const double lat1_deg = start.lat_rad * kDegreesPerRadian;
  double lat_deg;
  double lon_deg = start.lon_rad * kDegreesPerRadian;
  if (bearing_deg == 0.0 || bearing_deg == 180.0 || bearing_deg == 360.0) {
    // Along the meridian the latitude simply moves.
    lat_deg = lat1_deg + (bearing_deg == 180.0 ? -distance_nm : distance_nm) / 60.0;
  } else {
    // The triangle pole, start, end by Napier's analogies: sides a (start
    // colatitude) and b (distance) with the angle C between them give the
    // angle at the pole, the longitude change.
    const double a = (90.0 - lat1_deg) / kDegreesPerRadian;
    const double b = distance_nm / 10800.0 * kPi;
    const double c = bearing_deg / kDegreesPerRadian;
    const double t = std::tan(c / 2.0);
    const double x = 2.0 * std::atan(std::cos((a - b) / 2.0) / (t * std::cos((a + b) / 2.0)));
    const double y = 2.0 * std::atan(std::sin((a - b) / 2.0) / (t * std::sin((a + b) / 2.0)));
    const double dlon = (x - y) / 2.0;
    // The sine rule gives the end colatitude; its arc sine cannot tell the
    // hemispheres apart, so the end keeps the start's.
    const double v = std::asin(Clamp1(std::sin(b) * std::sin(c) / std::sin(dlon))) * kDegreesPerRadian - 90.0;
    lat_deg = lat1_deg < 0.0 ? v : std::fabs(v);
    lon_deg += dlon * kDegreesPerRadian;
    if (lon_deg > 180.0) {
      lon_deg -= 360.0;
    } else if (lon_deg < -180.0) {
      lon_deg += 360.0;
    }
  }
  if (lat_deg > 90.0) {
    lat_deg = 180.0 - lat_deg;
  } else if (lat_deg < -90.0) {
    lat_deg = -180.0 - lat_deg;
  }
  return {lat_deg / kDegreesPerRadian, lon_deg / kDegreesPerRadian};
}

GeoPosition ProjectAlongGreatCircle(GeoPosition start, double course_rad, double distance_rad) {
  const double lat1 = start.lat_rad;
  const double lat2 =
      std::asin(Clamp1(std::sin(lat1) * std::cos(distance_rad) + std::cos(lat1) * std::sin(distance_rad) * std::cos(course_rad)));
  const double lon2 = start.lon_rad + std::atan2(std::sin(course_rad) * std::sin(distance_rad) * std::cos(lat1),
                                                 std::cos(distance_rad) - std::sin(lat1) * std::sin(lat2));
  return {lat2, WrapPi(lon2)};
}

std::optional<GeoPosition> IntersectRadials(GeoPosition p1, double c1_rad, GeoPosition p2, double c2_rad) {
  // 5000 nm of arc.
  constexpr double kMaxReach_rad = 1.454441043328608;
  const GreatCircleLeg l12 = GreatCircleCourse(p1, p2);
  const GreatCircleLeg l21 = GreatCircleCourse(p2, p1);
  const double d12 = l12.distance_rad;
  double a1 = WrapPi(c1_rad - l12.course_rad);
  double a2 = WrapPi(l21.course_rad - c2_rad);
  const double s1 = std::sin(a1), s2 = std::sin(a2);
  if ((s1 == 0.0 && s2 == 0.0) || s1 * s2 < 0.0) return std::nullopt;
  a1 = std::fabs(a1);
  a2 = std::fabs(a2);
  const double a3 = std::acos(Clamp1(-std::cos(a1) * std::cos(a2) + std::sin(a1) * std::sin(a2) * std::cos(d12)));
  const double d13 = std::atan2(std::sin(d12) * std::sin(a1) * std::sin(a2), std::cos(a2) + std::cos(a1) * std::cos(a3));
  if (std::fabs(d13) > kMaxReach_rad) return std::nullopt;
  return ProjectAlongGreatCircle(p1, c1_rad, d13);
}
