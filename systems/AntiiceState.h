#pragma once
#include <cstdint>

// The ice-protection system's own fields, all zero at construction. Counters
// count the passes of the step that uses them.
struct AntiiceState {
  double wiper_speed[2] = {};  // signed stroke speed, left and right
  int32_t wiper_delay[2] = {};  // passes until the next stroke
  // Boot inflation seen at the last icing step: wing left, wing right, intake
  // left, intake right, elevator left, elevator right.
  uint8_t previous_boot[6] = {};
  uint8_t windshield_heat_counter = 0;   // 0..10
  uint8_t side_window_heat_counter = 0;  // 0..10
  uint8_t window_demist_counter = 0;     // 0..10
  uint16_t prop_test_counter = 0;
  uint16_t prop_cycle_counter = 0;
  uint8_t prop_phase = 0;  // 0 left, 1 right
  uint16_t boot_timer = 0;
  uint8_t intake_door_command[2] = {};
  uint8_t previous_wiper_switch = 0;
  uint16_t wiper_return_counter = 0;
  int32_t step_counter_16 = 0;   // 0..15
  int32_t step_counter_128 = 0;  // 0..127
  uint8_t is_controller_powered = 0;
};
