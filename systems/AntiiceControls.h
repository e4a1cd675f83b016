#pragma once
#include <cstdint>

#include "blocks/AntiiceSystemData.h"
#include "systems/AntiiceState.h"

struct electricsCBsType;

// What the ice-protection controls take from the other blocks besides the
// breakers, which they read and load directly.
struct AntiiceControlInputs {
  double oat_c = 0;
  double prop_rpm[2] = {};
  double oil_press_psi[2] = {};
  double boot_pressure[2] = {};     // air network boot nodes, engine 1 and 2 [0.1 psi]
  double atmosphere_pressure = 0;   // air network atmosphere node [0.1 psi]
  uint8_t advcau_bright = 0;        // 0, 128 or 255
  uint8_t adv_test = 0;             // lamp test active
};

// Heating and dwell times of the propeller de-ice cycle [de-ice steps / 8]
// at an outside air temperature.
struct PropDeiceSchedule {
  int heat;
  int dwell;
};
PropDeiceSchedule PropDeiceScheduleAt(double oat_c);

// The de-ice steps, every 16 passes after the controller power is known, in
// this order; then the wipers on every pass.
void StepPropDeice(AntiiceSystemData& antiice, AntiiceState& state, electricsCBsType& cb,
                   const AntiiceControlInputs& in);
void StepHeaters(AntiiceSystemData& antiice, const AntiiceState& state, electricsCBsType& cb);
void StepAirframeDeice(AntiiceSystemData& antiice, AntiiceState& state, const electricsCBsType& cb,
                       const AntiiceControlInputs& in);
void StepIntakeDoors(AntiiceSystemData& antiice, AntiiceState& state, electricsCBsType& cb,
                     const AntiiceControlInputs& in);
void StepWipers(AntiiceSystemData& antiice, AntiiceState& state, const electricsCBsType& cb);
