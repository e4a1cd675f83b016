#pragma once
// The arithmetic of the vertical path: angles in degrees, distances in nm,
// altitudes in feet, vertical speeds in feet per minute, ground speed in knots.

inline constexpr double kFeetPerNm = 6076.11549;

// Flight-path angle that changes the altitude by dh_ft over d_ft; 0 over a
// distance too short to give a meaningful angle and at a holding fix, where
// the descent is flown at a fixed rate instead.
double VnavPathAngle_deg(double dh_ft, double d_ft, bool hold_at_fix);

// The path angle that the target vertical speed flies at this ground speed.
// At a low ground speed the ratio leaves -1..1 and is held there, so the
// angle is -90..90 rather than not a number.
double TargetVsPathAngle_deg(double target_vs_fpm, double gs_kt);

// Distance before the constraint at which a descent of -dh_ft at the angle
// theta_deg begins.
double TopOfDescentDistance_nm(double theta_deg, double dh_ft);

// Vertical speed along the path angle at this ground speed.
double PathVerticalSpeed_fpm(double angle_deg, double gs_kt);

// Height of the path above the constraint at distance_nm before it, 0 when
// the path does not lie above it.
double PathHeightAboveConstraint_ft(double path_angle_deg, double distance_nm);

struct VerticalDeviation {
  double deviation_ft;  // aircraft above the path positive, +-9999
  double scale;         // deviation / 500, +-1
};
VerticalDeviation ComputeVerticalDeviation(double altitude_ft, double constraint_ft, double path_height_ft);

// Whether the desired track lies within 2 degrees either side of the final
// approach course (both degrees true).
bool IsAlignedWithFinalCourse(double desired_track_deg, double final_course_deg);
