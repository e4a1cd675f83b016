#pragma once
// The curves of the automatic flight control laws. Degrees, knots, feet and
// feet per minute; shorter curves repeat their last point.
#include "framework/LookupCurves.h"

namespace afcs {

// Altitude hold: commanded vertical speed (ft/min) by the altitude error (ft).
inline constexpr LookupCurve kCaptureVerticalSpeed = {
    {0.0, 30.0, 50.0, 125.0, 250.0, 500.0, 1000.0, 1500.0},
    {0.0, 100.0, 200.0, 300.0, 750.0, 2000.0, 5000.0, 10000.0},
};
// Altitude-select capture band (ft) by the vertical speed (ft/min): the
// capture curve read the other way.
inline constexpr LookupCurve kAltSelCaptureBand = {
    {0.0, 100.0, 200.0, 300.0, 750.0, 2000.0, 5000.0, 10000.0},
    {0.0, 30.0, 50.0, 125.0, 250.0, 500.0, 1000.0, 1500.0},
};
// Airspeed law: correction by the airspeed error (kt).
inline constexpr LookupCurve kAirspeedCorrection = {
    {0.0, 0.25, 2.0, 5.0, 10.0, 20.0, 60.0, 100.0},
    {0.004, 0.02, 0.3, 0.5, 1.0, 2.0, 2.5, 2.5},
};
// Pitch gain by the airspeed (kt).
inline constexpr LookupCurve kPitchGain = {
    {110.0, 200.0, 250.0, 250.0, 250.0, 250.0, 250.0, 250.0},
    {1.0, 0.85, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75},
};
// Vertical-speed loop: pitch rate demand by the vertical-speed error (ft/min);
// it steps from 60 to 90 at 1000.
inline constexpr LookupCurve kPitchRateDemand = {
    {0.0, 25.0, 50.0, 100.0, 500.0, 1000.0, 1000.0, 1000.0},
    {0.0, 3.0, 6.5, 12.0, 25.0, 60.0, 90.0, 90.0},
};
// Heading loop: turn rate (deg/s) by the heading error (deg), for the
// autopilot and for the head-up guidance's approach.
inline constexpr LookupCurve kTurnRateAutopilot = {
    {0.0, 1.0, 3.0, 5.0, 10.0, 20.0, 30.0, 45.0},
    {0.0, 0.05, 0.12, 0.4, 0.75, 1.5, 2.0, 3.0},
};
inline constexpr LookupCurve kTurnRateHeadUp = {
    {0.0, 1.0, 3.0, 5.0, 10.0, 20.0, 30.0, 45.0},
    {0.0, 0.1, 0.2, 0.4, 0.75, 1.5, 2.0, 3.0},
};
// Heading select: boost factor by the turn-rate error.
inline constexpr LookupCurve kHeadingSelectBoost = {
    {0.0, 3.0, 6.0, 9.0, 12.0, 16.0, 20.0, 27.0},
    {0.0, 1.75, 2.5, 5.0, 10.0, 22.5, 30.0, 30.0},
};
// Roll gain by the airspeed (kt); it steps from 0.85 to 1.0 at 250.
inline constexpr LookupCurve kRollGain = {
    {110.0, 200.0, 250.0, 250.0, 250.0, 250.0, 250.0, 250.0},
    {0.35, 0.8, 0.85, 1.0, 1.0, 1.0, 1.0, 1.0},
};
// Roll servo: rate demand (deg/s) by the bank error (deg), acceleration
// demand (deg/s^2) by the roll-rate error (deg/s), gain by the airspeed (kt).
inline constexpr LookupCurve kRollRateDemand = {
    {0.0, 1.5, 5.0, 10.0, 12.0, 25.0, 25.0, 25.0},
    {0.0, 0.75, 5.0, 10.0, 13.5, 16.0, 16.0, 16.0},
};
inline constexpr LookupCurve kRollAccelerationDemand = {
    {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 7.0, 8.0},
    {0.0, 1.0, 1.5, 4.5, 5.5, 6.0, 6.5, 7.0},
};
inline constexpr LookupCurve kRollAirspeedGain = {
    {0.0, 150.0, 250.0, 250.0, 250.0, 250.0, 250.0, 250.0},
    {1.0, 0.75, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5},
};
// Pitch servo, the same three for pitch.
inline constexpr LookupCurve kServoPitchRateDemand = {
    {0.0, 1.0, 5.0, 10.0, 45.0, 45.0, 45.0, 45.0},
    {0.0, 1.0, 2.0, 4.0, 5.0, 5.0, 5.0, 5.0},
};
inline constexpr LookupCurve kPitchAccelerationDemand = {
    {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0},
    {0.0, 1.0, 1.3, 2.0, 2.25, 3.0, 3.5, 4.0},
};
inline constexpr LookupCurve kPitchAirspeedGain = {
    {0.0, 160.0, 190.0, 250.0, 250.0, 250.0, 250.0, 250.0},
    {1.0, 1.0, 0.8, 0.6, 0.6, 0.6, 0.6, 0.6},
};
// Yaw damper gain by the airspeed (kt).
inline constexpr LookupCurve kYawDamperGain = {
    {125.0, 150.0, 200.0, 240.0, 300.0, 300.0, 300.0, 300.0},
    {-0.12394, -0.08254, -0.03267, -0.02857, -0.02498, -0.02498, -0.02498, -0.02498},
};

// A curve of |x| carrying the sign of x.
inline double SignedLookup(const LookupCurve& curve, double x) {
  const double y = curve.Evaluate(x < 0.0 ? -x : x);
  return x < 0.0 ? -y : y;
}

}  // namespace afcs
