#pragma once
#include <cstdint>

#include "blocks/StallSystemData.h"

// What a stall pass takes from the other systems' blocks.
struct StallInputs {
  bool is_pusher1_powered = false;         // Avionics[6][10]
  bool is_pusher2_powered = false;         // Avionics[1][10]
  bool is_ice_detection_powered = false;   // ACVAR_a[6][1] or ACVAR_a[6][4]
  bool is_adc_failed[2] = {};
  double adc_ias_kt[2] = {};
  uint8_t flap_angle_left_dgr = 0;  // whole degrees
  bool is_flap_left_valid = false;
  uint8_t flap_angle_right_dgr = 0;
  bool is_flap_right_valid = false;
  double radio_altitude_ft = 0;  // first radio altimeter
  bool is_aoa_heater_left_on = false;
  bool is_aoa_heater_right_on = false;
  double icing_alpha_left = 0;  // vane icing 0..1
  double icing_alpha_right = 0;
  double icing_ambient = 0;
  double alpha_rad = 0;
  double weight_lbs = 0;
  double torque_pct[2] = {};
  bool is_repositioning = false;
  bool is_weight_on_wheels = false;
  uint8_t advcau_bright = 0;  // 0, 128 or 255
  uint8_t adv_test = 0;       // lamp test active
};

// The stall system's own counters, counted in stall passes.
struct StallState {
  int32_t pusher_authority = 0;
  int32_t pusher_lockout = 0;
  uint8_t low_and_slow = 0;
  uint32_t test_counter[2] = {};
};

// Test requests for the two radio altimeters, one per module under test.
struct StallRadioAltimeterTests {
  bool is_requested[2] = {};
};

inline constexpr int kPusherAuthorityPasses = 120;  // pushing passes per cycle
inline constexpr int kPusherLockoutPasses = 480;
inline constexpr int kStallTestSettlePasses = 47;   // passes with everything off

// One pass of the pusher's authority: a continuous push pushes for
// kPusherAuthorityPasses passes, then rests for kPusherLockoutPasses - 1.
// Called only in passes with a pusher signal; returns whether it may push.
bool StepPusherAuthority(StallState& state);

// Air data, flaps, angle of attack, validity, shaker speed, pusher, shakers
// and ice detection, in that order; the module powered bytes are set before.
void StepStallComputers(StallSystemData& stall, StallState& state, const StallInputs& in);
// Module fail, pusher-inoperative and pusher-off outputs.
void StepStallStatusLights(StallSystemData& stall, const StallInputs& in);
// The self test of the module the test switch selects.
StallRadioAltimeterTests StepStallSelfTest(StallSystemData& stall, StallState& state);
