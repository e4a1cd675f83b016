/*
 * Finds the flying time to two points on the leg between two airports, one where turning back
 * takes as long as going on and one where the fuel just covers the way back, and the fuel left
 * after a direct flight. Both searches run through TimeToSearchedPoint: SearchFraction proposes
 * fractions of the leg, ComputeEtpLegs turns each into times and fuel, and a short test says
 * whether that point lies too far. Nothing is kept between calls, and a result counts only when
 * its function returns true.
 */
#include "fms/cdu/EtpPnr.h"

#include <cmath>

#include "framework/BinaryAngle.h"
#include "framework/Units.h"

namespace {

using units::kPi;
using units::kTwoPi;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kZeroTasTakenAs_kt = 100.0;
constexpr double kLowestDirectGroundSpeed_kt = 100.0;
constexpr double kSearchBracket_nm = 2.0;

// Corrects by a single turn, so the input must lie from -360 to below 720: 370 gives 10, -10 gives
// 350, and a direction of -1 becomes 359.
double IntoTurn(double deg) {
  if (deg >= 360.0) return deg - 360.0;
  if (deg < 0.0) return deg + 360.0;
  return deg;
}

// The wind at P a fraction along the leg.
void WindAt(const EtpCaseData& d, double fraction, double& dir, double& speed) {
  InterpolateWind(d.wind_out_dir, d.wind_out_speed, d.wind_in_dir, d.wind_in_speed, fraction, dir, speed);
}

// Shrinks the bracket toward 0 while `too_far(F)` holds at F, steps on by
// the same size while it does not, until the bracket is 2 nm or shorter.
// False as soon as a step has no ground speed.
template <typename TooFar>
bool SearchFraction(double leg_nm, TooFar too_far, double& fraction) {
  double e = 0.0;
  double f = 1.0;
  double error = 999999.0;
  while (error > kSearchBracket_nm) {
    bool far = false;
    if (!too_far(f, far)) return false;
    if (far) {
      // On a 1000 nm leg with the sought point at 0.3, f goes 1, 0.5, 0.25; that is not too far,
      // so e becomes 0.25 and f 0.5, and halving goes on with 0.375.
      f = e + (f - e) / 2.0;
    } else {
      const double old_e = e;
      e = f;
      f = f + (f - old_e);
    }
    // If even 1 is not too far, e and f are both 1 here, so the bracket is 0 and the search ends
    // at the coast-in airport.
    if (f > 1.0) f = 1.0;
    error = std::fabs(f - e) * leg_nm;
  }
  fraction = f;
  return true;
}

}  // namespace

void InterpolateWind(double dir1_deg, double speed1_kt, double dir2_deg, double speed2_kt, double t, double& dir_deg,
                     double& speed_kt) {
  dir_deg = 0.0;
  speed_kt = 0.0;
  // The negated test also refuses a NaN fraction.
  if (!(t >= 0.0 && t <= 1.0)) return;
  const double turn = BinaryAngleDifference_deg(IntoTurn(dir2_deg), IntoTurn(dir1_deg));
  dir_deg = IntoTurn(dir1_deg + turn * t);
  speed_kt = (1.0 - t) * speed1_kt + t * speed2_kt;
}

bool WindTriangleGroundSpeed(double course_rad, double wind_dir_deg, double wind_speed_kt, double tas_kt,
                             double& ground_speed_kt) {
  const double tas = tas_kt == 0.0 ? kZeroTasTakenAs_kt : tas_kt;
  // The angle from where the wind blows to round to the course, so a tailwind has a positive
  // cosine: course 090 at 450 kt with wind 270/50 gives 500 kt, the opposite course 400 kt.
  double a = std::fmod(course_rad - (wind_dir_deg + 180.0) * kRadiansPerDegree, kTwoPi);
  if (a < 0.0) a += kTwoPi;
  const double sine = std::sin(a) * wind_speed_kt / tas;
  if (!std::isfinite(sine) || std::fabs(sine) > 1.0) return false;
  ground_speed_kt = tas * std::cos(std::asin(sine)) + wind_speed_kt * std::cos(a);
  return std::isfinite(ground_speed_kt);
}

EtpLegs ComputeEtpLegs(const EtpInputs& in, double fraction, double leg_nm, double leg_course_deg,
                       bool with_present_position) {
  EtpLegs legs;
  const EtpCaseData& d = in.data;
  const double s = fraction * leg_nm;
  double wind_dir = 0.0;
  double wind_speed = 0.0;
  WindAt(d, fraction, wind_dir, wind_speed);

  double gs = 0.0;
  const double course_rad = leg_course_deg * kRadiansPerDegree;
  if (!WindTriangleGroundSpeed(course_rad + kPi, wind_dir, wind_speed, d.tas, gs)) legs.valid = false;
  legs.time_back = s / gs;
  legs.fuel_back = d.fuel_flow * legs.time_back;
  if (!WindTriangleGroundSpeed(course_rad, wind_dir, wind_speed, d.tas, gs)) legs.valid = false;
  legs.time_on = (leg_nm - s) / gs;
  legs.fuel_on = d.fuel_flow * legs.time_on;

  if (with_present_position) {
    double to_p_dir = 0.0;
    double to_p_speed = 0.0;
    InterpolateWind(in.fpl_wind_dir, in.fpl_wind_speed, wind_dir, wind_speed, 0.5, to_p_dir, to_p_speed);
    // The general great-circle form: it carries P across the equator and
    // over a pole where a hemisphere-bound form would not.
    const GeoPosition p = ProjectAlongGreatCircle(in.coast_out, course_rad, s / kNmPerRadian);
    const GreatCircleLeg to_p = GreatCircleCourse(in.present, p);
    if (!WindTriangleGroundSpeed(to_p.course_rad, to_p_dir, to_p_speed, d.tas, gs)) legs.valid = false;
    legs.time_to_p = to_p.distance_rad * kNmPerRadian / gs;
    legs.fuel_to_p = d.fuel_flow * legs.time_to_p;
  }
  // A failed triangle can leave gs at 0 or at the previous leg's value, so all figures are dropped
  // together.
  if (!legs.valid) legs = EtpLegs{.valid = false};
  return legs;
}

EtpLeg CoastLeg(const EtpInputs& in) {
  const GreatCircleLeg leg = GreatCircleCourse(in.coast_out, in.coast_in);
  return {leg.distance_rad * kNmPerRadian, leg.course_rad / kRadiansPerDegree};
}

namespace {

// Hours from present position to the point the search finds along the coast
// leg; `too_far(legs)` says the point of a step lies beyond the one sought.
// The search's steps take the present-position part only when asked.
template <typename TooFar>
bool TimeToSearchedPoint(const EtpInputs& in, bool steps_with_present_position, TooFar too_far, double& hours) {
  const EtpLeg leg = CoastLeg(in);
  double f = 0.0;
  const bool found = SearchFraction(
      leg.length_nm,
      [&](double fraction, bool& far) {
        const EtpLegs l = ComputeEtpLegs(in, fraction, leg.length_nm, leg.course_deg, steps_with_present_position);
        far = too_far(l);
        return l.valid;
      },
      f);
  if (!found) return false;
  // The search's last move sets f without testing it, so its legs are worked out here, with the
  // present-position part that the ETP steps leave out.
  const EtpLegs l = ComputeEtpLegs(in, f, leg.length_nm, leg.course_deg, true);
  hours = l.time_to_p;
  return l.valid;
}

}  // namespace

bool ComputeEtpTime(const EtpInputs& in, double& hours) {
  return TimeToSearchedPoint(
      in, false, [](const EtpLegs& l) { return l.time_back > l.time_on; }, hours);
}

// With 50000 lb on board and 10000 in reserve, a point needing 15000 to reach and 27000 to return
// from is 2000 short, so too far.
bool ComputePnrTime(const EtpInputs& in, double& hours) {
  return TimeToSearchedPoint(
      in, true,
      [&in](const EtpLegs& l) { return in.fuel_onboard_lbs - (l.fuel_to_p + l.fuel_back + in.reserves_lbs) < 0.0; },
      hours);
}

bool FuelOverheadDirect(const EtpInputs& in, GeoPosition airport, double airport_wind_dir, double airport_wind_speed,
                        double& fuel_lbs) {
  double dir = 0.0;
  double speed = 0.0;
  InterpolateWind(in.fpl_wind_dir, in.fpl_wind_speed, airport_wind_dir, airport_wind_speed, 0.5, dir, speed);
  const GreatCircleLeg leg = GreatCircleCourse(in.present, airport);
  double gs = 0.0;
  if (!WindTriangleGroundSpeed(leg.course_rad, dir, speed, in.data.tas, gs)) return false;
  // This also keeps zero and negative speeds out of the division: at 80 kt, 300 nm counts as 3
  // hours of fuel flow.
  if (gs <= kLowestDirectGroundSpeed_kt) gs = kLowestDirectGroundSpeed_kt;
  fuel_lbs = in.fuel_onboard_lbs - in.data.fuel_flow * (leg.distance_rad * kNmPerRadian) / gs;
  return std::isfinite(fuel_lbs);
}
