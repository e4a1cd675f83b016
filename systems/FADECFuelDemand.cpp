#include "systems/FADECFuelDemand.h"

#include <algorithm>
#include <cmath>

#include "framework/SaturatingCast.h"

namespace fadec {
namespace {

constexpr double kDemandSpan = 16384.0;
constexpr double kNhErrorBandPct = 1.0;
constexpr double kNhErrorGain = 100.0;  // counts per percent
constexpr double kSpeedSignalLimit = 20000.0;
constexpr double kSpeedGovernorGain = 0.05;
constexpr double kOverSpeedMarginRpm = 100.0;
constexpr int kGovernorMinRpm = 240;
constexpr int kSpeedGovernorMinRpm = 500;
constexpr double kTorqueErrorBandPct = 1.5;
constexpr double kMaxTorqueTargetPct = 140.0;
constexpr double kMaxNhTargetPct = 110.0;
constexpr double kRadPerSecondPerRpm = 0.10471975511965977;  // 2 pi / 60

}  // namespace

int16_t ScaleDemandCounts(double nh_target_pct, double idle_nh_pct, double nh_span_pct, double nh_pct) {
  if (idle_nh_pct > nh_target_pct) return 0;
  if (!(nh_span_pct > 0.0)) return 0;
  double d = std::trunc((nh_target_pct - idle_nh_pct) / nh_span_pct * kDemandSpan);
  const double error = nh_target_pct - nh_pct;
  if (std::fabs(error) > kNhErrorBandPct) d = std::trunc(d + error * kNhErrorGain);
  // A NaN fails both tests and gives 0, like an undefined target.
  if (!(d > 0.0)) return 0;
  return SaturatingCast<int16_t>(std::min(d, kMaxDemand));
}

double PropSpeedDemandCounts(double speed_target_rpm, int prop_rpm, double excess_torque,
                             double present_demand) {
  if (prop_rpm < kSpeedGovernorMinRpm) return 0.0;
  double g = PropSpeedDemandCurve.Evaluate(speed_target_rpm - prop_rpm) - excess_torque;
  g = std::clamp(g, -kSpeedSignalLimit, kSpeedSignalLimit);
  if (prop_rpm > speed_target_rpm + kOverSpeedMarginRpm) g = std::min(g, 0.0);
  if (prop_rpm <= kGovernorMinRpm) return 0.0;
  const double d = present_demand + kSpeedGovernorGain * g;
  if (!(d > 0.0)) return 0.0;
  return std::trunc(std::min(d, kMaxDemand));
}

double RiseLimitedSpeedTarget(double previous_target_rpm, double reference_rpm, double prop_rpm, double rise_rpm) {
  // Below the governor's least speed there is nothing to lead: the target
  // waits at the propeller's speed.
  if (prop_rpm < kSpeedGovernorMinRpm) return std::min(reference_rpm, prop_rpm);
  return std::min(reference_rpm, std::max(previous_target_rpm, prop_rpm) + rise_rpm);
}

double ShaftTorquePct(double aero_torque_pct, double excess_torque, double prop_rpm, double gear_ratio,
                      double full_torque_power) {
  const double accelerating_power = excess_torque * prop_rpm * kRadPerSecondPerRpm / gear_ratio;
  const double pct = aero_torque_pct + accelerating_power / (full_torque_power / 100.0);
  return std::isfinite(pct) ? pct : aero_torque_pct;
}

bool TorqueNhTarget(double torque_target_pct, double shaft_torque_pct, double full_torque_power,
                    const TorqueEngineTerms& engine, double& nh_target_pct) {
  if (!(engine.full_power_increment > 0.0)) return false;
  double q = torque_target_pct;
  // On the shaft torque, not the propeller's aerodynamic torque alone: the
  // speed governor's blade steps move the aerodynamic torque by tens of
  // percent within a pass, and twice those swings in the fuel demand can keep
  // the engine and the governor swinging against each other for good.
  const double error = q - shaft_torque_pct;
  if (std::fabs(error) > kTorqueErrorBandPct) q += 2.0 * error;
  q = std::clamp(q, 0.0, kMaxTorqueTargetPct);
  // The engine turns the gearbox's friction as well as the propeller, and
  // torque is measured on the propeller's side of it. Taken off instead of
  // added, the friction would leave the torque short of its target by twice
  // the friction, 4.4 % at 1020 rpm, of which the overdrive takes back only
  // a part: 2.5 % short in the cruise.
  const double shaft_power = full_torque_power / 100.0 * q + engine.shaft_friction;
  const double a = (shaft_power / (1.0 - engine.BleedDemand + 0.000001) - engine.idle_power) /
                   engine.full_power_increment;
  const double n = a > 0.0 ? std::sqrt(a) : 0.0;
  double h = (engine.IdleNH / (engine.NH_factor + 0.000000001) + n) * engine.NH_factor;
  if (engine.IdleNH > h) {
    h = engine.IdleNH;
  } else {
    h = std::min(h, kMaxNhTargetPct);
  }
  nh_target_pct = h;
  return true;
}

}  // namespace fadec
