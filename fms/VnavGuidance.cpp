/*
 * Converts between slope angle, vertical speed, height and distance for the vertical path, keeping
 * no state between calls. Descending angles are negative throughout. PathHeightAboveConstraint_ft
 * turns such an angle into a height, which ComputeVerticalDeviation adds to the constraint before
 * comparing the aircraft's altitude.
 */
#include "fms/VnavGuidance.h"

#include <algorithm>
#include <cmath>

#include "framework/BinaryAngle.h"

namespace {
constexpr double kRadiansPerDegree = 1.0 / kDegreesPerRadian;
}

double VnavPathAngle_deg(double dh_ft, double d_ft, bool hold_at_fix) {
  if (std::fabs(d_ft) < 0.5 || hold_at_fix) return 0.0;
  return std::atan(dh_ft / (d_ft + 1e-5)) * kDegreesPerRadian;
}

double TargetVsPathAngle_deg(double target_vs_fpm, double gs_kt) {
  // The small term keeps the divisor from being zero at a standstill.
  const double ratio = 60.0 * target_vs_fpm / (gs_kt * kFeetPerNm + 1e-5);
  return std::asin(std::clamp(ratio, -1.0, 1.0)) * kDegreesPerRadian;
}

double TopOfDescentDistance_nm(double theta_deg, double dh_ft) {
  // tan(90 + theta) equals -1 / tan(theta), so in a descent both factors are positive: -3 degrees
  // and -3000 ft give 19.08 * 0.494, about 9.4 nm.
  return std::tan((90.0 + theta_deg) * kRadiansPerDegree) * (dh_ft / -kFeetPerNm);
}

double PathVerticalSpeed_fpm(double angle_deg, double gs_kt) {
  return std::sin(angle_deg * kRadiansPerDegree) * gs_kt * kFeetPerNm / 60.0;
}

double PathHeightAboveConstraint_ft(double path_angle_deg, double distance_nm) {
  const double h = std::tan(-path_angle_deg * kRadiansPerDegree) * distance_nm * kFeetPerNm;
  return h > 0.0 ? h : 0.0;
}

VerticalDeviation ComputeVerticalDeviation(double altitude_ft, double constraint_ft, double path_height_ft) {
  const double deviation = std::clamp(altitude_ft - (constraint_ft + path_height_ft), -9999.0, 9999.0);
  return {deviation, std::clamp(deviation / 500.0, -1.0, 1.0)};
}

bool IsAlignedWithFinalCourse(double desired_track_deg, double final_course_deg) {
  return std::fabs(BinaryAngleDifference_deg(desired_track_deg, final_course_deg)) < 2.0;
}
