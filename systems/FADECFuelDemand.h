#pragma once
#include <cstdint>

#include "framework/LookupCurves.h"

// The fuel-demand governors of one engine. A demand is a count 0..16383 that
// the flight-dynamics bridge scales to the engine model's throttle, which
// drives the NH target linearly from idle NH to maximum NH.
namespace fadec {

inline constexpr double kMaxDemand = 16383.0;

// Propeller speed error [rpm] -> demand change.
inline constexpr LookupCurve PropSpeedDemandCurve = {
    {-300, -200, -20, 0, 20, 200, 300, 300},
    {-20000, -10000, -3000, 0, 3000, 10000, 20000, 20000},
};

// The demand that sets the NH target `nh_target_pct`, pushed by 100 counts per
// percent of NH error beyond 1 %. 0 below idle NH, and 0 while the span is not
// above 0 (the flight model has not yet given its first engine output).
int16_t ScaleDemandCounts(double nh_target_pct, double idle_nh_pct, double nh_span_pct, double nh_pct);

// The integrating propeller-speed governor: the present demand moved by a
// twentieth of the speed-error signal less the excess torque.
double PropSpeedDemandCounts(double speed_target_rpm, int prop_rpm, double excess_torque,
                             double present_demand);

// The speed the propeller-speed governor steers to: the reference, reached
// from the propeller's own speed (or the last target, if higher) by at most
// `rise_rpm` a pass; a lower reference is taken at once. Below 500 rpm, where
// the governor gives no demand, the propeller's speed.
double RiseLimitedSpeedTarget(double previous_target_rpm, double reference_rpm, double prop_rpm, double rise_rpm);

// What the torque governor takes from the engine model of its engine.
struct TorqueEngineTerms {
  double IdleNH;                // percent
  double NH_factor;             // percent NH per unit of throttle
  double BleedDemand;           // share of shaft power taken as bleed, 0..1
  double idle_power;            // ft*lbf/s, kept by the engine's last step
  double full_power_increment;  // ft*lbf/s, power = increment * n^2 + idle power
  double shaft_friction;        // ft*lbf/s at the present propeller speed
};

// The torque the propeller shaft carries, percent of `full_torque_power`
// [ft*lbf/s]: the propeller's aerodynamic torque `aero_torque_pct` plus the
// torque that accelerates it. `excess_torque` [ft*lbf] is the flight model's,
// the gear ratio times the power surplus over the propeller's angular speed.
// A blade-angle step changes the aerodynamic torque at once while the
// propeller's inertia takes up the difference; the shaft torque moves only
// with what the engine delivers. Not finite inputs leave the aerodynamic
// torque as it is.
double ShaftTorquePct(double aero_torque_pct, double excess_torque, double prop_rpm, double gear_ratio,
                      double full_torque_power);

// The NH target that gives the torque `torque_target_pct`, found by inverting
// the engine model's power relation; the target is overdriven by twice the
// shaft torque's error beyond 1.5 %. Returns false when the engine cannot give
// a target (a full-power increment not above 0).
bool TorqueNhTarget(double torque_target_pct, double shaft_torque_pct, double full_torque_power,
                    const TorqueEngineTerms& engine, double& nh_target_pct);

}  // namespace fadec
