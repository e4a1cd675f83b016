#include "systems/FADECBladeCommand.h"

#include <algorithm>
#include <cmath>

#include "systems/FADECControlLaws.h"

namespace fadec {
namespace {

constexpr double k16_5Dgr = 0.2879793265790644;
constexpr double k18_5Dgr = 0.32288591161895097;
constexpr double k75Dgr = 1.3089969389957472;
constexpr double k80Dgr = 1.3962634015954636;
constexpr double k0_05Dgr = 0.0008726646259971648;
constexpr double kSignalPerStep = 750.0;
constexpr double kStepLimit = 6.25;
constexpr double kDegreesPerStep = 0.075;
constexpr double kOverSpeedRpm = 720.0;
constexpr double kOverSpeedTargetRpm = 1020.0;
constexpr double kOSGMarginRpm = 200.0;
// Rolling fast, the blade crosses flat pitch into reverse only below this
// speed: on its way through, the air drives the propeller by a further
// 100-150 rpm.
constexpr double kFlatPitchCrossingRpm = 900.0;
constexpr double kFlatPitchCrossingTorquePct = 20.0;
// The blade angle the power lever gives at its full-reverse stop (0 degrees).
constexpr double kFullReverse = -(18.5 * 1.024 + 6.0) * kDegToRad;

// One governor step toward `target_rpm`, degrees: positive when the
// propeller is slow (the blade fines), negative when it is fast.
double GovernorStepDeg(double target_rpm, const GovernedPropeller& prop) {
  const double v = GovernorErrorCurve.Evaluate(target_rpm - prop.prop_rpm) - prop.excess_torque;
  return std::clamp(v / kSignalPerStep, -kStepLimit, kStepLimit) * kDegreesPerStep;
}

}  // namespace

double GovernorExcessTorque(double fdm_excess_torque) {
  constexpr double kRealShaftPower = 5070.0 * 550.0;  // ft*lbf/s
  constexpr double kRealPerModuleTorque = kRealShaftPower / kFullTorquePower;
  return fdm_excess_torque * kRealPerModuleTorque;
}

double GovernBladeAngle(double& blade_cmd, double speed_target_rpm, double min_angle, double sign,
                        const GovernedPropeller& prop) {
  if (blade_cmd > k80Dgr) blade_cmd = k16_5Dgr;
  const double r = GovernorStepDeg(speed_target_rpm, prop);
  double a = std::clamp(std::fabs(blade_cmd) - r * kDegToRad, 0.0, k75Dgr);
  a = std::max(a, min_angle);
  return sign * a;
}

double LimitBetaRangeSpeed(double blade_cmd, double lever_blade, const GovernedPropeller& prop, bool is_at_speed) {
  const double r = GovernorStepDeg(kOverSpeedRpm, prop);
  // At rest a coarser blade takes up the idle power. Rolling fast, the air
  // drives the propeller: a coarser blade would only stop its drag, while a
  // finer one, past flat pitch, brakes it with the air and the aircraft too.
  if (is_at_speed) return std::clamp(blade_cmd + r * kDegToRad, std::min(lever_blade, -k18_5Dgr), lever_blade);
  // Coarsened only while the propeller still gains speed: one that already
  // slows (the air that drove it on the roll falls away, the light-off's
  // surge has passed) comes back below the limit by itself, and a blade
  // coarsened further would only push against the brakes.
  const double coarsen = r < 0.0 && prop.excess_torque < 0.0 ? 0.0 : r;
  return std::clamp(blade_cmd - coarsen * kDegToRad, lever_blade, std::max(lever_blade, k18_5Dgr));
}

void UpdateBladeCommand(double& blade_cmd, uint8_t prop_system_mode, double blade_ref, int16_t Np_ref,
                        const GovernedPropeller& prop, const PropControlUnitInputs& pcu, bool is_beta_range, bool is_at_speed) {
  const bool is_forward = blade_cmd > 0.0;
  double p = blade_cmd;
  if (prop_system_mode == 0) {
    p = blade_ref;
  } else if (prop_system_mode == 1) {
    p = blade_ref;
    const double g = pcu.is_feather_latched ? 0.0 : GovernBladeAngle(blade_cmd, Np_ref, k16_5Dgr, 1.0, prop);
    p = std::max(p, g);
  }

  if (prop_system_mode == 0 && is_beta_range) {
    // In the beta range a blade snapped to 18.5 degrees at 720 rpm took up
    // several times the idle power, the propeller fell back below 720 and
    // the blade snapped back: a limit cycle of 3-5 a second. Coarsened at
    // the governor's rate from the lever's angle instead, the blade holds
    // the propeller at 720 rpm.
    p = LimitBetaRangeSpeed(blade_cmd, p, prop, is_at_speed);
  } else if (prop_system_mode == 0 && std::abs(prop.prop_rpm) > kOverSpeedRpm) {
    const double r = GovernBladeAngle(blade_cmd, kOverSpeedTargetRpm, k18_5Dgr, p > 0.0 ? 1.0 : -1.0, prop);
    if (std::fabs(r) > std::fabs(p)) p = r;
  }

  // Never exactly flat: the sign of the command tells forward from reverse.
  if (std::fabs(p) < k0_05Dgr) p = p >= 0.0 ? k0_05Dgr : -k0_05Dgr;

  if (pcu.is_OSG_available && prop.prop_rpm > static_cast<double>(pcu.OSG_rpm) - kOSGMarginRpm) {
    const double osg_rpm = pcu.OSG_rpm;
    if (p >= 0.0) {
      p = std::max(p, GovernBladeAngle(blade_cmd, osg_rpm, p, 1.0, prop));
    } else {
      p = std::min(p, -GovernBladeAngle(blade_cmd, osg_rpm, -p, 1.0, prop));
    }
  }
  // At speed a propeller already fast on the forward side is slowed first:
  // the blade coarsens toward the crossing speed and turns into reverse
  // from there, so that the run through flat pitch stays within the red line.
  // It waits there too while its engine still gives much of its power: the
  // levers pulled straight from take-off power, a blade in reverse took that
  // power on top of the air's and ran the propeller past its red line.
  if (is_at_speed && prop_system_mode == 0 && is_forward && p < 0.0 &&
      (prop.prop_rpm > kFlatPitchCrossingRpm || prop.torque_pct > kFlatPitchCrossingTorquePct))
    p = GovernBladeAngle(blade_cmd, kFlatPitchCrossingRpm, k0_05Dgr, 1.0, prop);
  // A propeller whose engine gives no power, or runs down without fuel,
  // cannot be held by the fuel: in reverse the air and the running-down
  // turbine drove it far past its red line, and its reverse thrust stopped
  // the aircraft at more than a g. It stays on the forward side, the blade
  // coarsened toward the crossing speed and fining to flat pitch as it
  // slows, where its drag brakes the aircraft; a blade already in reverse
  // comes no further than the beta range's end.
  if (!prop.is_engine_driving && p < 0.0)
    p = is_forward ? GovernBladeAngle(blade_cmd, kFlatPitchCrossingRpm, k0_05Dgr, 1.0, prop)
                   : std::max(p, -k18_5Dgr);
  // Neither over-speed rule takes the blade past the lever's full-reverse
  // angle. Turning further into reverse loads a propeller at rest, but on the
  // landing roll it only lets the blade run on toward 75 degrees, with a
  // reverse thrust that stops the aircraft at more than a g.
  blade_cmd = std::max(p, kFullReverse);
}

void SlewUnfeather(double& blade_cmd, double previous_cmd, bool is_in_flight, bool& is_unfeathering) {
  if (!is_in_flight) {
    is_unfeathering = false;
    return;
  }
  if (previous_cmd > k80Dgr) is_unfeathering = true;
  if (!is_unfeathering) return;
  const double slewed = previous_cmd - kStepLimit * kDegreesPerStep / 4.0 * kDegToRad;
  if (blade_cmd < slewed) {
    blade_cmd = slewed;
  } else {
    is_unfeathering = false;  // the command has met its governors
  }
}

}  // namespace fadec
