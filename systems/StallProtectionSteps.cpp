#include "systems/StallProtectionSteps.h"

#include "systems/StallShakerSpeed.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kIcedVaneLevel = 0.75;         // an iced vane holds its last angle
constexpr double kLowAndSlow = 50.0;            // [ft] radio altitude and [kt] airspeed
constexpr double kPushAoA_dgr = 11.0;
constexpr double kPushMinRadioAltitude_ft = 200.0;
constexpr double kPushMaxIas_kt = 215.0;
// The shaker's angle sits 1.5 degrees below the pusher's. The speed rule knows
// no ice, so on an iced wing, which flies faster at a given angle, the angle
// is what warns, and it must warn before the push: 1.5 degrees is about 1.5 s
// of a slowdown with flaps 15, where the angle rises fastest, and about the
// margin the speed rule gives a clean wing with flaps out.
constexpr double kShakeAoA_dgr = kPushAoA_dgr - 1.5;
constexpr double kIceDetectedLevel = 0.1;
constexpr uint8_t kPusherSignalStart = 144;

void SilenceModule(StallComputerType& module) {
  module.stick_shaker_signal = 0;
  module.stick_pusher_signal = 0;
}

}  // namespace

bool StepPusherAuthority(StallState& state) {
  // The authority runs down while pushing; on its last pushing pass it arms
  // the lockout, which runs down while the push is held back and then gives
  // the authority back. The counters sit still while nothing pushes.
  if (state.pusher_authority != 0) --state.pusher_authority;
  if (state.pusher_authority == 1) state.pusher_lockout = kPusherLockoutPasses;
  if (state.pusher_authority == 0) {
    if (state.pusher_lockout != 0) --state.pusher_lockout;
    if (state.pusher_lockout < 1) state.pusher_authority = kPusherAuthorityPasses;
  }
  return state.pusher_authority != 0;
}

void StepStallComputers(StallSystemData& stall, StallState& state, const StallInputs& in) {
  StallComputerType& spm1 = stall.SPM[0];
  StallComputerType& spm2 = stall.SPM[1];

  // Air data: the first computer unless it failed, then the second.
  const bool is_adc1_valid = !in.is_adc_failed[0];
  const bool is_adc2_valid = !in.is_adc_failed[1];
  const bool is_air_data_valid = is_adc1_valid || is_adc2_valid;
  const double ias_kt = is_adc1_valid ? in.adc_ias_kt[0] : is_adc2_valid ? in.adc_ias_kt[1] : 0.0;

  const uint8_t flaps_dgr = in.is_flap_right_valid  ? in.flap_angle_right_dgr
                            : in.is_flap_left_valid ? in.flap_angle_left_dgr
                                                    : 0;

  state.low_and_slow = in.radio_altitude_ft < kLowAndSlow || ias_kt < kLowAndSlow;

  // The vanes read only while heated.
  const bool is_vane_heated = in.is_aoa_heater_left_on || in.is_aoa_heater_right_on;
  const double aoa_dgr = is_vane_heated ? in.alpha_rad * kDegreesPerRadian : 0.0;
  if (in.icing_alpha_left < kIcedVaneLevel) spm1.AoA = aoa_dgr;
  if (in.icing_alpha_right < kIcedVaneLevel) spm2.AoA = aoa_dgr;

  spm1.valid = spm1.powered != 0;
  spm2.valid = spm2.powered != 0;
  if ((!is_vane_heated && !in.is_weight_on_wheels) || !is_air_data_valid) spm1.valid = spm2.valid = 0;

  const double shaker_speed_kt =
      in.is_weight_on_wheels ? 0.0
                             : ShakerSpeed_kt(flaps_dgr, in.weight_lbs, stall.REF_SPEED_switch != 0, in.torque_pct[0],
                                              in.torque_pct[1]);
  spm1.shaker_speed = shaker_speed_kt;
  spm2.shaker_speed = shaker_speed_kt;

  // The pusher acts only after a shaker warning in the pass before.
  const bool was_shaking = spm1.stick_shaker_signal != 0 || spm2.stick_shaker_signal != 0;
  spm1.stick_pusher_signal = 0;
  spm2.stick_pusher_signal = 0;
  stall.StickPusherOFF = stall.StickPusherOFFSwitch1 != 0 || stall.StickPusherOFFSwitch2 != 0;

  if (aoa_dgr > kPushAoA_dgr && in.radio_altitude_ft > kPushMinRadioAltitude_ft && ias_kt < kPushMaxIas_kt &&
      stall.StickPusherOFF == 0 && was_shaking) {
    if (in.is_pusher1_powered) spm1.stick_pusher_signal = kPusherSignalStart;
    if (in.is_pusher2_powered) spm2.stick_pusher_signal = kPusherSignalStart;
  }
  if (spm1.stick_pusher_signal != 0) --spm1.stick_pusher_signal;
  if (spm2.stick_pusher_signal != 0) --spm2.stick_pusher_signal;

  if ((spm1.stick_pusher_signal != 0 || spm2.stick_pusher_signal != 0) && !StepPusherAuthority(state)) {
    spm1.stick_pusher_signal = 0;
    spm2.stick_pusher_signal = 0;
  }

  const bool is_shaking = (aoa_dgr > kShakeAoA_dgr || ias_kt < shaker_speed_kt + 5.0) && state.low_and_slow == 0 &&
                          !in.is_repositioning;
  spm1.stick_shaker_signal = is_shaking;
  spm2.stick_shaker_signal = is_shaking;

  if (spm1.valid == 0) SilenceModule(spm1);
  if (spm2.valid == 0) SilenceModule(spm2);
  if (ias_kt < kLowAndSlow) {
    SilenceModule(spm1);
    SilenceModule(spm2);
  }
  spm1.shaker_speed_out = spm1.shaker_speed;
  spm2.shaker_speed_out = spm2.shaker_speed;

  stall.ice_detecting_valid = in.is_ice_detection_powered;
  stall.ice_detected = (in.is_ice_detection_powered && in.icing_ambient > kIceDetectedLevel) || in.adv_test != 0;
}

void StepStallStatusLights(StallSystemData& stall, const StallInputs& in) {
  stall.SPM1_fail = stall.SPM[0].valid == 0;
  stall.SPM2_fail = stall.SPM[1].valid == 0;
  stall.pusher_inop = (!in.is_pusher1_powered && !in.is_pusher2_powered) || stall.StickPusherOFF != 0;
  uint8_t light = stall.StickPusherOFF != 0;
  if (light == 1 || in.adv_test != 0) light = in.advcau_bright;
  stall.StickPusher_Light = light;
}

StallRadioAltimeterTests StepStallSelfTest(StallSystemData& stall, StallState& state) {
  StallRadioAltimeterTests tests;
  const uint8_t test_switch = stall.STALL_computer_TEST_switch;
  for (int tested = 0; tested < 2; ++tested) {
    StallComputerType& module = stall.SPM[tested];
    StallComputerType& other = stall.SPM[1 - tested];
    uint32_t& counter = state.test_counter[tested];
    if (module.powered == 0 || test_switch != tested + 1) {
      counter = 0;
      continue;
    }
    tests.is_requested[tested] = true;
    // Only whether the settling passes are over matters, so the counter stops
    // there rather than running on while the switch is held.
    if (counter <= kStallTestSettlePasses) ++counter;
    SilenceModule(module);
    SilenceModule(other);
    if (counter <= kStallTestSettlePasses) {
      module.valid = 0;
      continue;
    }
    module.valid = 1;
    module.stick_shaker_signal = 1;
    (tested == 0 ? stall.SPM1_fail : stall.SPM2_fail) = 1;
    stall.pusher_inop = 1;
  }
  return tests;
}
