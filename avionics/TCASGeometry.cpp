#include "avionics/TCASGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "blocks/TCASSystemData.h"
#include "framework/GreatCircle.h"
#include "framework/Units.h"

namespace {

using units::kPi;
using units::kTwoPi;
constexpr double kNmPerRad = 60.0 * 180.0 / std::numbers::pi;
using units::kFeetPerNm;
constexpr double kNotClosing_h = 9999.9;

double WrapPlusMinusPi(double angle_rad) {
  double a = std::fmod(angle_rad + kPi, kTwoPi);
  if (a < 0.0) a += kTwoPi;
  return a - kPi;
}

struct Vec3 {
  double x, y, z;
};
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Both aircraft in nautical miles and knots. The east axis scales the
// longitudes by one latitude's cosine: the intruder's for the time, own for
// the miss distance.
struct Encounter {
  Vec3 p0, v0, p1, v1;
};

Encounter MakeEncounter(const TCASOwnAircraft& own, const TCASTrafficRecord& r, double trial_vs_fpm,
                        double east_scale) {
  Encounter e;
  e.p0 = {own.lon_rad * kNmPerRad * std::cos(own.lat_rad), own.lat_rad * kNmPerRad, own.alt_ft / kFeetPerNm};
  e.v0 = {std::sin(own.heading_rad) * own.gs_kt, std::cos(own.heading_rad) * own.gs_kt,
          trial_vs_fpm * 60.0 / kFeetPerNm};
  e.p1 = {r.lon * kNmPerRad * east_scale, r.lat * kNmPerRad, r.alt / kFeetPerNm};
  e.v1 = {r.gs * std::sin(r.heading), r.gs * std::cos(r.heading), r.vs * 60.0 / kFeetPerNm};
  return e;
}

// Hours to the closest approach. The small term in the divisor only keeps a
// nearly zero closing speed from dividing by zero.
double ClosestTime_h(const Encounter& e) {
  const Vec3 v = e.v0 - e.v1;
  const Vec3 p = e.p0 - e.p1;
  const double v2 = Dot(v, v);
  if (v2 < 8e-13) return kNotClosing_h;
  const double t = -Dot(p, v) / (v2 + 9e-13);
  return t < 0.0 ? kNotClosing_h : t;
}

}  // namespace

TCASRangeBearing RangeAndBearing(double lat0, double lon0, double lat1, double lon1) {
  const GreatCircleLeg leg = GreatCircleCourse({lat0, lon0}, {lat1, lon1});
  return {leg.distance_rad * kNmPerRad, leg.course_rad};
}

double GreatCircleDistance_nm(double lat0, double lon0, double lat1, double lon1) {
  return GreatCircleDistanceNm(lat0, lon0, lat1, lon1);
}

TCASLatLon GreatCircleDestination(double lat, double lon, double course, double distance_nm) {
  const double delta = distance_nm / kNmPerRad;
  // Due north or south the general formula's atan2 is degenerate at a pole;
  // the latitude simply moves.
  if (course == 0.0 || course == kTwoPi) return {lat + delta, WrapPlusMinusPi(lon)};
  if (course == kPi) return {lat - delta, WrapPlusMinusPi(lon)};
  const GeoPosition p = ProjectAlongGreatCircle({lat, lon}, course, delta);
  return {p.lat_rad, WrapPlusMinusPi(p.lon_rad)};
}

double TimeToClosest_s(const TCASOwnAircraft& own, const TCASTrafficRecord& r, double trial_vs_fpm) {
  const double east_scale = std::cos(static_cast<float>(r.lat));
  return std::fabs(ClosestTime_h(MakeEncounter(own, r, trial_vs_fpm, east_scale)) * 3600.0);
}

double ClosestApproach_nm(const TCASOwnAircraft& own, const TCASTrafficRecord& r, double trial_vs_fpm) {
  const Encounter e = MakeEncounter(own, r, trial_vs_fpm, std::cos(own.lat_rad));
  const double t = std::fabs(ClosestTime_h(e));
  const Vec3 gap = (e.p0 + e.v0 * t) - (e.p1 + e.v1 * t);
  return std::sqrt(Dot(gap, gap));
}

uint16_t BinaryAngle16(double angle_rad) {
  const double units = std::trunc(angle_rad * 65536.0 / kTwoPi);
  if (!std::isfinite(units)) return 0;
  double low = std::fmod(units, 65536.0);
  if (low < 0.0) low += 65536.0;
  return static_cast<uint16_t>(low);
}
