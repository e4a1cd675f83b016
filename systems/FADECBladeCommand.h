#pragma once
#include <cstdint>

#include "framework/LookupCurves.h"

// The blade-angle command of one engine: a blade-angle reference, the
// propeller-speed governor that integrates through the command itself, and
// the over-speed limits. Angles in radians.
namespace fadec {

// Propeller speed error [rpm] -> governor signal.
inline constexpr LookupCurve GovernorErrorCurve = {
    {-200, -100, -50, 0, 50, 100, 200, 200},
    {-20000, -15000, -7000, 0, 7000, 15000, 20000, 20000},
};

// The governor's view of the propeller, for one pass.
struct GovernedPropeller {
  int prop_rpm;
  double excess_torque;
  // The engine gives power (its fuel is on and it runs at idle or above);
  // without it the propeller turns only as the air drives it.
  bool is_engine_driving = true;
  double torque_pct = 0.0;  // the shaft's torque reading
};

// The flight model's excess torque of the propeller [ft*lbf] as the blade
// governor weighs it against its speed error. The flight model's propeller
// powers and inertia are the real propeller's on the module's torque scale,
// a sixth of them (kFullTorquePower / (5070 * 550)), so its excess torque is
// a sixth of the real one for the same acceleration. Taken at that size, the governor
// saw a propeller that the air speeds up only when its speed error had grown,
// and on a power cut at take-off speed ran it 60-100 rpm past its reference.
double GovernorExcessTorque(double fdm_excess_torque);

// One governor step from the present command `blade_cmd` toward the speed
// `speed_target_rpm`: at most 0.46875 degrees a pass, held to 0..75 degrees
// and not below `min_angle`, with the sign `sign`. A command past 80 degrees
// (feathered) restarts from 16.5 degrees.
double GovernBladeAngle(double& blade_cmd, double speed_target_rpm, double min_angle, double sign,
                        const GovernedPropeller& prop);

// What the command step takes from the propeller control unit.
struct PropControlUnitInputs {
  bool is_feather_latched;
  bool is_OSG_available;
  int32_t OSG_rpm;
};

// Over-speed limit of the beta range: from the present command one governor
// step toward 720 rpm, never finer than the lever's angle `lever_blade` nor
// coarser than 18.5 degrees (or the lever's angle, when that is coarser).
// `is_at_speed` (rolling fast): the step goes the other way, never coarser
// than the lever's angle nor finer than -18.5 degrees.
double LimitBetaRangeSpeed(double blade_cmd, double lever_blade, const GovernedPropeller& prop,
                           bool is_at_speed = false);

// The command of one pass for blade governing mode `prop_system_mode`,
// written into `blade_cmd`. `is_beta_range` is set in the ground-idle mode,
// where the lever sets the blade. Rolling fast (`is_at_speed`), a command on
// the forward side turns into reverse only once the propeller runs below
// 900 rpm; until then the blade coarsens toward that speed.
void UpdateBladeCommand(double& blade_cmd, uint8_t prop_system_mode, double blade_ref, int16_t Np_ref,
                        const GovernedPropeller& prop, const PropControlUnitInputs& pcu, bool is_beta_range,
                        bool is_at_speed = false);

// Out of feather in flight the command comes down a quarter of the
// governor's largest step a pass (about 3.7 degrees a second) until it meets
// what the governors ask for, so that the propeller's speed follows the
// blade and the governors take it on the way down. Sent flat at once (the
// low-speed rule's 30 degrees, then the flight reference), the blade lets the
// air run the propeller far past its limit before their steps can take it
// back. Starts on a pass that begins feathered (`previous_cmd` past 80
// degrees); on the ground the command is left alone.
void SlewUnfeather(double& blade_cmd, double previous_cmd, bool is_in_flight, bool& is_unfeathering);

}  // namespace fadec
