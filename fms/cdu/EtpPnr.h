#pragma once
#include "framework/GreatCircle.h"

// The equal-time point and point of no return on the leg from a coast-out to
// a coast-in airport, on plain inputs: positions in radians, directions in
// degrees true the wind blows from, speeds in knots, flows in pounds per
// hour, fuel in pounds, times in hours. A wind given as -1 (none) is used as
// it is; the pages check their inputs before they compute.

// The wind at a fraction t of the way from wind 1 to wind 2, turning the
// short way (350 to 010 passes north). A fraction outside 0..1 gives 0 and 0.
void InterpolateWind(double dir1_deg, double speed1_kt, double dir2_deg, double speed2_kt, double t, double& dir_deg,
                     double& speed_kt);

// Ground speed on a true course (radians) by the wind triangle; a TAS of
// exactly 0 is taken as 100 kt. False when a crosswind larger than the TAS
// leaves the triangle without a solution, or an input is not finite.
bool WindTriangleGroundSpeed(double course_rad, double wind_dir_deg, double wind_speed_kt, double tas_kt,
                             double& ground_speed_kt);

// The data of one case (NORMAL, ENGINE OUT or PRESSURE LOSS).
struct EtpCaseData {
  double wind_out_dir = -1.0, wind_out_speed = -1.0;
  double wind_in_dir = -1.0, wind_in_speed = -1.0;
  double fuel_flow = -1.0;  // lb/h
  double tas = -1.0;        // kt
};

struct EtpInputs {
  GeoPosition coast_out{};
  GeoPosition coast_in{};
  GeoPosition present{};
  double fpl_wind_dir = -1.0, fpl_wind_speed = -1.0;  // wind at present position
  EtpCaseData data;
  double fuel_onboard_lbs = 0.0;
  double reserves_lbs = 0.0;
};

// The legs of the point P a fraction F along the leg (length nm, course
// degrees): back to the coast-out airport, on to the coast-in airport and,
// when asked, from present position to P. `valid` is false when one of the
// ground speeds has no solution.
struct EtpLegs {
  double time_back = 0.0, fuel_back = 0.0;
  double time_on = 0.0, fuel_on = 0.0;
  double time_to_p = 0.0, fuel_to_p = 0.0;
  bool valid = true;
};
EtpLegs ComputeEtpLegs(const EtpInputs& in, double fraction, double leg_nm, double leg_course_deg,
                       bool with_present_position);

// The leg from the coast-out to the coast-in airport.
struct EtpLeg {
  double length_nm;
  double course_deg;
};
EtpLeg CoastLeg(const EtpInputs& in);

// Hours from present position to the ETP and to the PNR; false when a ground
// speed on the way has no solution. Each search halves its bracket until it
// is 2 nm or shorter.
bool ComputeEtpTime(const EtpInputs& in, double& hours);
bool ComputePnrTime(const EtpInputs& in, double& hours);

// Fuel left on arrival flying direct from present position to an airport
// whose wind is given (the wind on the way is midway between it and the
// present one); ground speeds up to 100 kt count as 100. False when the
// triangle has no solution.
bool FuelOverheadDirect(const EtpInputs& in, GeoPosition airport, double airport_wind_dir, double airport_wind_speed,
                        double& fuel_lbs);
