#pragma once
#include <cstdint>

// Shared by the electrical steps: the over-current bit of an element's
// failure word, and the voltage above which an AC bus counts as live and below
// which an AC generator gives nothing.
inline constexpr uint16_t kOverCurrent = 2;
inline constexpr double kAcLiveVolts = 102.0;
inline constexpr double kAcGenMinVolts = kAcLiveVolts;

// The dead bit of an element's failure word. The solver pins a dead element's
// Voltage at 0 but leaves its SourceVoltage (what its drive would give), so
// the generator protection, like a control unit that senses the generator's
// output, asks what the source really gives.
inline constexpr uint16_t kDeadFailure = 1;
inline double GivenVoltage(double source_volts, uint16_t ext_failure) {
  return (ext_failure & kDeadFailure) ? 0.0 : source_volts;
}

// What the full electrical pass takes from other systems' blocks, gathered
// once at its start so the steps see one consistent picture.
struct ElectricalInputs {
  double Nh[2] = {};        // engine core speed, percent
  double NL[2] = {};        // percent
  int16_t prop_rpm[2] = {};
  int16_t starter[2] = {};  // the engine's starter is engaged
  double ground_speed_kt = 0.0;
  double airspeed_kt = 0.0;
  double left_tank_fuel_lbs = 0.0;
  bool on_ground = false;   // debounced weight on wheels
  bool apu_fire = false;
  bool apu_bottle_discharged = false;
  bool apu_extinguisher_switch = false;
  bool bleed1_on = false, bleed2_on = false;
  bool pushback_in_progress = false;
};

// The last seen value of each failure word the full pass acts on when it
// changes, and the counters it keeps between passes. All start at 0.
struct ElectricalMemory {
  // Overheat: DC Gen1, DC Gen2, LEFT TRU, RIGHT TRU, Stby Batt, Aux Batt, Main Batt.
  uint16_t overheat_seen[7] = {};
  uint16_t ac_gen_overheat_seen[2] = {};  // AC generator 1, 2
  // Spreading to all three phases: AC Gen1, AC Gen2, LEFT AC BUS, RIGHT AC BUS.
  uint16_t spread_seen[4] = {};
  double apu_start_timer = 0.0;
  uint16_t apu_bleed_lamp_count = 0;
  uint16_t apu_lamp_sequence = 0;
  uint16_t apu_starter_hold = 0;
  uint16_t acol_red_count = 0;
  uint16_t acol_white_count = 0;
  uint32_t load_calls = 0;
  uint32_t load_calls_prev = 0;
  uint8_t load_toggle = 0;
};
