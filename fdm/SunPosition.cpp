#include "fdm/SunPosition.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include "framework/Units.h"

namespace {

constexpr int kDaysBefore[2][12] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
                                    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335}};
constexpr double kRadiansPerDayOfYear = 0.01721420632103996;  // 2 pi / 365
using units::kDegPerRad;

}  // namespace

bool SunPosition(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                 int32_t local_time_difference_s, double latitude_rad, double longitude_rad, double& zenith_rad,
                 double& azimuth_rad) {
  if (month < 1 || month > 12) return false;
  const int leap = year % 4 == 0 ? 1 : 0;
  const int n = day + kDaysBefore[leap][month - 1];
  const double g = (n - 1 + (hour - 12) / 24.0) * kRadiansPerDayOfYear;

  const double eqtime_min = 229.18 * (0.000075 + 0.001868 * std::cos(g) - 0.032077 * std::sin(g) -
                                      0.014615 * std::cos(2 * g) - 0.040849 * std::sin(2 * g));
  const double decl = 0.006918 - 0.399912 * std::cos(g) + 0.070257 * std::sin(g) - 0.006758 * std::cos(2 * g) +
                      0.000907 * std::sin(2 * g) - 0.002697 * std::cos(3 * g) + 0.00148 * std::sin(3 * g);

  // Local clock time behind GMT by the difference: adding it back and four
  // minutes per degree east gives the time of the sun at the longitude.
  const double offset_min = eqtime_min + 4.0 * longitude_rad * kDegPerRad + local_time_difference_s / 60.0;
  const double true_solar_min = hour * 60.0 + minute + second / 60.0 + offset_min;
  const double hour_angle = (true_solar_min / 4.0 - 180.0) / kDegPerRad;

  const double sin_lat = std::sin(latitude_rad), cos_lat = std::cos(latitude_rad);
  const double cos_zenith =
      std::clamp(sin_lat * std::sin(decl) + cos_lat * std::cos(decl) * std::cos(hour_angle), -1.0, 1.0);
  const double zenith = std::acos(cos_zenith);
  if (!std::isfinite(zenith)) return false;
  zenith_rad = zenith;

  const double below = cos_lat * std::sin(zenith);
  if (std::fabs(below) < 1e-9) return true;  // no bearing at a pole or with the sun overhead
  const double a = std::acos(std::clamp((std::sin(decl) - sin_lat * cos_zenith) / below, -1.0, 1.0));
  // The arc cosine gives the bearing from north on either side; the sun
  // stands west of the meridian once the hour angle is past noon.
  const double h = std::remainder(hour_angle, 2.0 * std::numbers::pi);
  azimuth_rad = h > 0.0 ? 2.0 * std::numbers::pi - a : a;
  return true;
}

double SolarZenithStep_rad(double zenith_rad) {
  if (!(zenith_rad >= 0.0 && zenith_rad <= std::numbers::pi)) return 0.0;
  const int zenith_deg = static_cast<int>(zenith_rad * kDegPerRad);
  return (zenith_deg / 5 * 5) / kDegPerRad;
}
