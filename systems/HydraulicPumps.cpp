#include "systems/HydraulicPumps.h"

#include <algorithm>

#include "framework/LookupCurves.h"

namespace {

// Engine-driven pump drive [%] from its drive speed [rpm].
constexpr LookupCurve HydEdpDriveCurve = {
    {0, 200, 600, 1020, 1020, 1020, 1020, 1020},
    {0, 95, 97, 100, 100, 100, 100, 100},
};
// Engine-driven pump outlet conductance from the propeller speed [rpm].
constexpr LookupCurve HydEdpConductanceCurve = {
    {0, 200, 600, 1020, 1020, 1020, 1020, 1020},
    {0.005, 0.01, 0.02, 0.025, 0.025, 0.025, 0.025, 0.025},
};
// Temperature [degC] the pump body heats toward at a propeller speed [rpm].
constexpr LookupCurve HydEdpTempCurve = {
    {0, 900, 1020, 1020, 1020, 1020, 1020, 1020},
    {0, 75, 80, 85, 90, 90, 90, 90},
};

// The spool drives the gearbox only above a few percent; 8 % of NL turns the
// pump as fast as 1200 propeller rpm.
constexpr double kSpoolDeadbandPct = 3.0;
constexpr double kRpmPerSpoolPct = 1200.0 / 8.0;

// The flap command counts as moving above 0.1 degree of 57.
constexpr double kFlapsMovingFraction = 1.0 / 570.0;
constexpr int32_t kLowEdpPressPsi = 900;
constexpr int32_t kMinReservoirPercent = 3;

}  // namespace

EngineDrivenPumpState EngineDrivenPump(double prop_rpm, double NL_pct) {
  const double spool = std::max(NL_pct - kSpoolDeadbandPct, 0.0);
  const double drive_rpm = std::max(prop_rpm, spool * kRpmPerSpoolPct);
  return {HydEdpDriveCurve.Evaluate(drive_rpm), HydEdpConductanceCurve.Evaluate(prop_rpm),
          HydEdpTempCurve.Evaluate(prop_rpm)};
}

bool StandbyPumpDemanded(const StandbyDemandInputs& in) {
  if (in.reservoir_percent < kMinReservoirPercent) return false;
  const bool are_flaps_moving = !in.is_park_brake_set && (in.flap_lever > 0 || in.flaps_cmd > kFlapsMovingFraction);
  const bool is_edp_low_in_air = in.edp_press_psi < kLowEdpPressPsi && !in.is_on_ground;
  return in.is_switch_on || in.is_engine1_fuel_shut_off || are_flaps_moving || is_edp_low_in_air;
}

uint16_t CountStandbyDemand(uint16_t count, bool is_demanded) {
  if (!is_demanded) return 0;
  return count == UINT16_MAX ? count : static_cast<uint16_t>(count + 1);
}

bool DcMotorPumpRuns(bool is_enabled, bool is_relay_stuck, bool was_running, int32_t accumulator_psi) {
  if (!is_enabled) return false;
  if (is_relay_stuck) return true;
  if (accumulator_psi < kDcmpStartPsi) return true;
  if (accumulator_psi > kDcmpStopPsi) return false;
  return was_running;
}
