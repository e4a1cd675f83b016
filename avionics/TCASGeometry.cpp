#include "avionics/TCASGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "blocks/TCASSystemData.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kNmPerRad = 60.0 * 180.0 / std::numbers::pi;
constexpr double kFtPerNm = 6076.11549;
constexpr double kNotClosing_h = 9999.9;

// Rounding can take a cosine a hair past 1 for nearly equal positions; acos
// of that would be NaN and spread through every later sum.
double SafeAcos(double v) { return std::acos(std::clamp(v, -1.0, 1.0)); }
double SafeAsin(double v) { return std::asin(std::clamp(v, -1.0, 1.0)); }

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
  e.p0 = {own.lon_rad * kNmPerRad * std::cos(own.lat_rad), own.lat_rad * kNmPerRad, own.alt_ft / kFtPerNm};
  e.v0 = {std::sin(own.heading_rad) * own.gs_kt, std::cos(own.heading_rad) * own.gs_kt,
          trial_vs_fpm * 60.0 / kFtPerNm};
  e.p1 = {r.lon * kNmPerRad * east_scale, r.lat * kNmPerRad, r.alt / kFtPerNm};
  e.v1 = {r.gs * std::sin(r.heading), r.gs * std::cos(r.heading), r.vs * 60.0 / kFtPerNm};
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
  // Longitudes west positive, as the bearing's sign test expects.
  const double lonw0 = -lon0;
  const double lonw1 = -lon1;
  const double s_lat = std::sin((lat0 - lat1) / 2.0);
  const double s_lon = std::sin((lonw0 - lonw1) / 2.0);
  const double d = 2.0 * SafeAsin(std::sqrt(s_lat * s_lat + std::cos(lat0) * std::cos(lat1) * s_lon * s_lon));
  // The small term keeps a traffic symbol at own position from dividing by zero.
  const double c = SafeAcos((std::sin(lat1) - std::sin(lat0) * std::cos(d)) / (std::sin(d) * std::cos(lat0) + 1e-15));
  double bearing = std::sin(lonw1 - lonw0) >= 0.0 ? kTwoPi - c : c;
  if (bearing < 0.0) bearing += kTwoPi;
  return {d * kNmPerRad, bearing};
}

double GreatCircleDistance_nm(double lat0, double lon0, double lat1, double lon1) {
  return SafeAcos(std::sin(lat1) * std::sin(lat0) + std::cos(lat1) * std::cos(lat0) * std::cos(lon1 - lon0)) *
         kNmPerRad;
}

TCASLatLon GreatCircleDestination(double lat, double lon, double course, double distance_nm) {
  const double delta = distance_nm / kNmPerRad;
  // Due north or south the general formula's atan2 is degenerate at a pole;
  // the latitude simply moves.
  if (course == 0.0 || course == kTwoPi) return {lat + delta, WrapPlusMinusPi(lon)};
  if (course == kPi) return {lat - delta, WrapPlusMinusPi(lon)};
  const double lat2 = SafeAsin(std::sin(lat) * std::cos(delta) + std::cos(lat) * std::sin(delta) * std::cos(course));
  const double lon2 = lon + std::atan2(std::sin(course) * std::sin(delta) * std::cos(lat),
                                       std::cos(delta) - std::sin(lat) * std::sin(lat2));
  return {lat2, WrapPlusMinusPi(lon2)};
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
