#pragma once
#include <cstdint>

// The power transfer unit: a hydraulic motor in N1 driving a pump in N2, so
// N1 pressure can move the N2 consumers (flaps, gear) when engine 2's pump is
// out. It runs on its switch, or by itself when N1 has pressure and N2 needs
// help.

struct PowerTransferInputs {
  bool is_available;  // breaker powered and not failed
  bool is_on_ground;
  bool is_switch_on;
  int32_t n2_reservoir_percent;
  bool is_park_brake_set;
  double flaps_cmd;  // fraction of full travel
  int32_t n1_main_press_psi;
  int32_t n2_edp_press_psi;
};
bool PowerTransferOperates(const PowerTransferInputs& in);

// The motor draws its fluid from N1 through the engine-driven pump's check
// valve return, the less the harder the N2 pump already pushes; a small bleed
// stays open in any case.
double PowerTransferMotorReturn(bool is_operating, double n2_pump_check_psi, double edp_check_conductance_next);

// Drive [%] of the N2 pump from the N1 pressure turning the motor.
double PowerTransferPumpDrive(bool is_operating, double n1_relief_valve_psi);

// The least return of an engine-driven pump's check valve: a bleed that keeps
// the valve's fluid moving, larger while the valve is shut.
double CheckValveMinimumReturn(double return_conductance, double conductance_next);
