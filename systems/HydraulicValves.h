#pragma once
#include <cstdint>

// The hydraulic valves as conductances of their network links, decided from
// pressures and commands of the pass before the network flows.

// A check valve passes only while its pump delivers (drive at least
// min_drive_percent) and its outlet pressure is not above its own; otherwise
// the link is shut.
double CheckValveConductance(double valve_psi, double outlet_psi, double pump_drive_percent, double min_drive_percent,
                             double open_conductance);

// The pressure-relief valve returns fluid to the reservoir in step with the
// pressure above its setting, and a little all the time.
double ReliefValveReturnConductance(double pressure_psi);

// The priority valve feeds the flaps and the transfer unit's motor only while
// the system holds enough pressure for the flight controls.
double PriorityValveConductance(double relief_valve_psi, bool has_failed);

// The fire shut-off valve closes with the fire handle, an empty reservoir or
// overheated fluid.
bool FireShutOffValveClosed(bool is_handle_pulled, int32_t reservoir_percent, int32_t reservoir_temp_degc);

// Fire shut-off valve open conductance and the draw of its closing solenoid.
inline constexpr double kFireShutOffOpenConductance = 0.01;
inline constexpr uint8_t kFireShutOffClosingLoad = 16;

// An isolation valve shuts the secondary consumers off when the reservoir is
// nearly empty or the system loses pressure on the ground.
bool IsolationValveShut(int32_t reservoir_percent, int32_t main_press_psi, bool is_on_ground);
inline constexpr double kIsolationOpenConductance = 0.01;
