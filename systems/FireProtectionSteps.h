#pragma once
#include <cstdint>

#include "blocks/FireSystemData.h"

// What a fire pass takes from the electrical block: the breakers of the fire
// functions and the caution-lamp brightness with the lamp test.
struct FireInputs {
  bool is_engine1_detection_powered = false;  // LeftDC[7][10]
  bool is_engine2_detection_powered = false;  // RightDC[7][9]
  bool is_apu_detection_powered = false;      // RightDC[7][7]
  bool is_smoke_detection_powered = false;    // RightDC[5][12]
  bool is_extinguishing_powered = false;      // RightDC[2][7], engines and baggage
  bool is_engine_squib_powered = false;       // RightDC[2][6]
  bool is_apu_bottle_powered = false;         // RightDC[7][15]
  uint8_t advcau_bright = 0;                  // 0, 128 or 255
  uint8_t adv_test = 0;                       // lamp test active
};

// The fire system's own counters, counted in fire passes.
struct FireCounters {
  uint8_t blink_counter = 0;  // passes with an engine fire; wraps, only its parity matters
  uint8_t warning_reset = 0;
  uint16_t aft_low_rate_delay = 0;
  uint16_t flood_counters[4] = {};  // engine 1, engine 2, forward baggage, aft baggage
  int32_t apu_discharge_counter = 0;
  uint16_t apu_test_counter = 0;
  uint8_t unpowered_loop_faults = 0;  // bit i: this step set loop fault flag i for lost power
};

inline constexpr int kFloodedPasses = 240;            // about 61 s of fire passes
inline constexpr int kApuAutoDischargePasses = 28;    // discharge on the pass after this many
inline constexpr int kApuTestPasses = 60;             // the test releases itself after this many
inline constexpr int kAftLowRateDelayPasses = 3360;   // aft low-rate discharge after this many

// The fire pass, one step per function, called in this order.
void StepEngineDetection(FireSystemData& fire, FireCounters& counters, const FireInputs& in);
void StepBaggageDetection(FireSystemData& fire, const FireInputs& in);
void StepEngineExtinguishers(FireSystemData& fire, const FireInputs& in);
void StepBaggageExtinguishers(FireSystemData& fire, FireCounters& counters, const FireInputs& in);
void StepApuFire(FireSystemData& fire, FireCounters& counters, const FireInputs& in);
void StepFloodedStates(FireSystemData& fire, FireCounters& counters);
void StepFireLights(FireSystemData& fire, const FireInputs& in);
