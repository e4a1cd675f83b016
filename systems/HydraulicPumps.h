#pragma once
#include <cstdint>

// The hydraulic pumps' own logic, apart from the networks they feed: what
// drives the engine-driven pumps, when the electric standby pump is asked
// for, and how the N3 DC motor pump cycles on its accumulator pressure.

// Drive, outlet conductance and the temperature a running engine-driven pump
// heats toward, from its engine's speeds.
struct EngineDrivenPumpState {
  double drive_percent;
  double conductance_next;
  double temperature_target_degc;
};

// The pump turns with the gearbox: the propeller speed, or while the propeller
// is feathered the low-pressure spool, whichever is faster. Its outlet opens
// with the propeller speed only.
EngineDrivenPumpState EngineDrivenPump(double prop_rpm, double NL_pct);

// What asks for the standby pump: the switch, a fuel shut-off of engine 1,
// flaps moving with the parking brake released, or low engine-driven pump
// pressure in the air. Nothing is asked with the reservoir nearly empty.
struct StandbyDemandInputs {
  bool is_switch_on;
  bool is_engine1_fuel_shut_off;
  bool is_park_brake_set;
  uint8_t flap_lever;
  double flaps_cmd;  // fraction of full travel
  int32_t edp_press_psi;
  bool is_on_ground;
  int32_t reservoir_percent;
};
bool StandbyPumpDemanded(const StandbyDemandInputs& in);

// The demand must hold for this many consecutive passes before the contactor
// closes, so a flap lever passing through a detent does not cycle the motor.
inline constexpr uint16_t kStandbyDemandPasses = 8;

// Counts consecutive passes with demand (0 without); returns the new count.
uint16_t CountStandbyDemand(uint16_t count, bool is_demanded);

// The N3 DC motor pump keeps its accumulator between these pressures [psi].
inline constexpr int32_t kDcmpStartPsi = 2600;
inline constexpr int32_t kDcmpStopPsi = 3250;

// Whether the DC motor pump runs this pass. Disabled it stops; enabled it
// starts below the start pressure, stops above the stop pressure and keeps its
// state between them. A stuck relay runs it whenever it is enabled.
bool DcMotorPumpRuns(bool is_enabled, bool is_relay_stuck, bool was_running, int32_t accumulator_psi);
