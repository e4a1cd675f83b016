#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "blocks/FlightControlsSystemData.h"
#include "framework/SaturatingCast.h"
#include "systems/FlightControlsSteps.h"

namespace {

constexpr double kElevatorTrimShare = 0.66;  // of the trim the elevator indication leaves out
constexpr int kSpoilerIndStep = 6;           // indication counts per pass
constexpr double kAsymmetryFastRad = 0.035;  // elevator split allowed above kAsymmetrySpeedKt
constexpr double kAsymmetrySlow = 0.053;
constexpr double kAsymmetrySpeedKt = 215.0;
constexpr uint32_t kPushTrimPasses = 672;  // continuous trim that asks the crew to intervene
constexpr uint32_t kTrimInMotionPasses = 336;
constexpr double kTrimRateSlow = 0.0009375;  // per pass, at low speed or with flaps out
constexpr double kTrimRateFast = 0.000125;   // per pass, at high speed or flaps up
constexpr double kTrimRateSlowKt = 150.0;
constexpr double kTrimRateFastKt = 250.0;
constexpr int kTrimRateFlapDgr = 5;
constexpr double kAdcDisagreeKt = 5.0;
constexpr double kPcuPushPedal = 0.2;      // pedal that shows a failed PCU fighting it
constexpr double kSpoilerPushWheel = 0.1;  // roll command that shows a jammed spoiler
constexpr double kOutboardJamShownBelowKt = 170.0;  // where the spoiler step locks the pair down
constexpr double kFlightPowerLeverDgr = 47.0;
constexpr double kGroundSpoilerDisarmKt = 40.0;
constexpr double kRollAdvisorySpoiler = 0.65;
constexpr uint8_t kUnitLoad = 25;
constexpr uint8_t kRudderPcuOffLoad = 2;
constexpr uint32_t kAntiskidTestGroundPasses = 750;
constexpr uint32_t kAntiskidTestAirPasses = 375;
constexpr uint8_t kAntiskidTestPosition = 2;

constexpr uint8_t kSpoilerJam = 0x01;
constexpr uint8_t kSpoilerPairOff = 0x04;

int8_t SurfaceIndication(double pos) { return SaturatingCast<int8_t>(127.0 * std::clamp(pos, -1.0, 1.0)); }

// An indication that slews toward its spoiler, 6 counts a pass.
uint8_t SpoilerIndication(uint8_t shown, float spoiler) {
  const int target = SaturatingCast<uint8_t>(255.0 * spoiler);
  const int d = target - shown;
  if (std::abs(d) <= kSpoilerIndStep) return static_cast<uint8_t>(target);
  return static_cast<uint8_t>(std::clamp(shown + (d > 0 ? kSpoilerIndStep : -kSpoilerIndStep), 0, 255));
}

// The trim step per pass: fast at low speed, slow at high speed; without air
// data the flaps tell which, and without either the fast rate is kept.
double PitchTrimRate(bool has_ias, double ias_kt, bool has_flaps, int flap_dgr) {
  if (has_ias) {
    if (ias_kt < kTrimRateSlowKt) return kTrimRateSlow;
    if (ias_kt > kTrimRateFastKt) return kTrimRateFast;
    return kTrimRateSlow -
           (ias_kt - kTrimRateSlowKt) * (kTrimRateSlow - kTrimRateFast) / (kTrimRateFastKt - kTrimRateSlowKt);
  }
  if (has_flaps) return flap_dgr < kTrimRateFlapDgr ? kTrimRateFast : kTrimRateSlow;
  return kTrimRateSlow;
}

// Counts passes of trim running without a pause of the hold-off length.
void StepTrimMonitor(FlightControlsSystemData& fc, FlightControlsState& st, const FlightControlsInputs& in) {
  const double trim = fc.out.ElevatorTrim_cmd;
  if (trim != st.fcecu_last_pitch_trim) st.trim_hold_off = FlightControlsState::kTrimHoldOffPasses;
  st.fcecu_last_pitch_trim = trim;
  --st.trim_hold_off;
  if (st.trim_hold_off >= 0) {
    if (st.continuous_trim < UINT32_MAX) ++st.continuous_trim;
  } else {
    st.trim_hold_off = 0;
    st.continuous_trim = 0;
  }
  if (in.is_ap_engaged) st.continuous_trim = 0;
  if (st.continuous_trim > kPushTrimPasses && !fc.FCECU.pitch_trim_shutoff) fc.FCECU.gaugedata.elev_trim_push_light = 1;
}

// Each button shuts its PCU off; the unit does not take both away at once,
// so both buttons pressed leave both PCUs on with their push lights lit.
void StepRudderPcus(FlightControlsSystemData& fc) {
  auto& u = fc.FCECU;
  auto& g = u.gaugedata;
  const bool is_pedal_pushed =
      std::fabs(fc.sensors.Rudder0) > kPcuPushPedal || std::fabs(fc.sensors.Rudder1) > kPcuPushPedal;
  if (g.rudder_H_PCU_shutoff_button && g.rudder_L_PCU_shutoff_button) {
    u.rudder_H_PCU_off = u.rudder_L_PCU_off = 0;
    g.rudder_H_PCU_push_light = g.rudder_L_PCU_push_light = 1;
    g.rudder_H_PCU_off_light = g.rudder_L_PCU_off_light = 0;
    return;
  }
  if (g.rudder_H_PCU_shutoff_button) u.rudder_H_PCU_off = 1;
  if (g.rudder_L_PCU_shutoff_button) u.rudder_L_PCU_off = 1;
  if ((fc.failures.induced_rudderH_failure & 0x01) && is_pedal_pushed && !u.rudder_H_PCU_off)
    g.rudder_H_PCU_push_light = 1;
  if ((fc.failures.induced_rudderL_failure & 0x01) && is_pedal_pushed && !u.rudder_L_PCU_off)
    g.rudder_L_PCU_push_light = 1;
  if (u.rudder_H_PCU_off) g.rudder_H_PCU_off_light = 1;
  if (u.rudder_L_PCU_off) g.rudder_L_PCU_off_light = 1;
}

void StepSpoilerPairs(FlightControlsSystemData& fc, const FlightControlsInputs& in) {
  auto& u = fc.FCECU;
  auto& g = u.gaugedata;
  const auto& f = fc.failures;
  u.spoiler_1_off = g.spoiler_1_shutoff_button ? 1 : 0;
  u.spoiler_2_off = g.spoiler_2_shutoff_button ? 1 : 0;
  const bool is_rolling = std::fabs(fc.out.Aileron_cmd) > kSpoilerPushWheel;
  if (((f.induced_spoilerLI_failure | f.induced_spoilerRI_failure) & kSpoilerJam) && is_rolling && !u.spoiler_1_off)
    g.spoiler_1_push_light = 1;
  g.spoiler_1_off_light = u.spoiler_1_off;
  // The outboard pair is locked down at speed, so a jam there shows only below it.
  if (((f.induced_spoilerLO_failure | f.induced_spoilerRO_failure) & kSpoilerJam) && is_rolling && !u.spoiler_2_off &&
      !(in.adc1_ias_kt > kOutboardJamShownBelowKt))
    g.spoiler_2_push_light = 1;
  g.spoiler_2_off_light = u.spoiler_2_off;
  if ((f.induced_spoilerLI_failure | f.induced_spoilerRI_failure) & kSpoilerPairOff) u.spoiler_1_off = 1;
  if ((f.induced_spoilerLO_failure | f.induced_spoilerRO_failure) & kSpoilerPairOff) u.spoiler_2_off = 1;
}

void StepGroundSpoilers(FlightControlsSystemData& fc, const FlightControlsInputs& in, FlightControlsForeignWrites& w) {
  auto& u = fc.FCECU;
  auto& g = u.gaugedata;
  const bool is_flight_power =
      in.power_lever_dgr[0] > kFlightPowerLeverDgr && in.power_lever_dgr[1] > kFlightPowerLeverDgr;
  // Take-off power throws the switch to flight, so the ground spoilers are
  // armed for a rejected take-off.
  if (is_flight_power && g.spoilers_flighttaxi_switch == 0) {
    g.spoilers_flighttaxi_switch = 1;
    w.is_click_requested = true;
  }
  const bool is_taxiing =
      g.spoilers_flighttaxi_switch == 0 && in.is_weight_on_wheels && in.adc0_ias_kt < kGroundSpoilerDisarmKt;
  const bool is_idle = in.power_lever_dgr[0] < kFlightPowerLeverDgr && in.power_lever_dgr[1] < kFlightPowerLeverDgr;
  u.ground_spoilers_armed = is_taxiing && is_idle ? 0 : 1;
  u.ground_spoilers_deploy = u.ground_spoilers_armed && in.is_wow_left && in.is_wow_right && is_idle ? 1 : 0;
  if (u.ground_spoilers_deploy) {
    const auto& out = fc.out;
    if (out.Spoilers_LI_cmd > kRollAdvisorySpoiler && out.Spoilers_RI_cmd > kRollAdvisorySpoiler)
      g.roll_inbd_adv_light = 1;
    if (out.Spoilers_LO_cmd > kRollAdvisorySpoiler && out.Spoilers_RO_cmd > kRollAdvisorySpoiler)
      g.roll_outbd_adv_light = 1;
  }
}

void StepAntiskid(FlightControlsSystemData& fc, FlightControlsState& st, const FlightControlsInputs& in) {
  auto& g = fc.FCECU.gaugedata;
  bool is_lit = g.antiskid_sw == 0;
  // The self test also runs once just after start.
  if (st.antiskid_test != 0) {
    if (in.is_weight_on_wheels ? st.antiskid_test < kAntiskidTestGroundPasses
                               : st.antiskid_test < kAntiskidTestAirPasses && fc.out.gearR_locked_ind)
      is_lit = true;
  }
  g.antiskid_light1 = g.antiskid_light2 = is_lit ? 1 : 0;
  if (st.antiskid_test < UINT32_MAX) ++st.antiskid_test;
  if (g.antiskid_sw == kAntiskidTestPosition && st.last_antiskid_sw != kAntiskidTestPosition) st.antiskid_test = 1;
  st.last_antiskid_sw = g.antiskid_sw;
}

}  // namespace

void StepFCECU(FlightControlsSystemData& fc, FlightControlsState& st, const FlightControlsInputs& in,
               FlightControlsForeignWrites& w, FlightControlsEvents& events) {
  auto& u = fc.FCECU;
  auto& g = u.gaugedata;
  u.failure_flags = 0;
  u.Elevator0_ind = u.Elevator1_ind = u.Rudder_ind = 0;
  g.elev_trim_push_light = g.elev_trim_off_light = 0;
  g.rudder_H_PCU_off_light = g.rudder_L_PCU_off_light = g.rudder_H_PCU_push_light = g.rudder_L_PCU_push_light = 0;
  g.spoiler_1_push_light = g.spoiler_1_off_light = g.spoiler_2_push_light = g.spoiler_2_off_light = 0;
  g.roll_outbd_adv_light = g.roll_inbd_adv_light = 0;
  u.rudder_H_PCU_off = u.rudder_L_PCU_off = u.spoiler_1_off = u.spoiler_2_off = 0;
  u.pitch_trim_CL = 0;

  if (!in.is_fcecu_left_powered && !in.is_fcecu_right_powered) {
    u.pitch_trim_shutoff = 0;
    u.ground_spoilers_deploy = 0;
  } else {
    const auto& out = fc.out;
    u.Elevator0_ind = SurfaceIndication(out.ElevatorL_pos - kElevatorTrimShare * out.ElevatorTrim_cmd);
    u.Elevator1_ind = SurfaceIndication(out.ElevatorR_pos - kElevatorTrimShare * out.ElevatorTrim_cmd);
    u.Rudder_ind = SurfaceIndication(out.Rudder_cmd);
    u.SpoilerLI_ind = SpoilerIndication(u.SpoilerLI_ind, out.Spoilers_LI_cmd);
    u.SpoilerLO_ind = SpoilerIndication(u.SpoilerLO_ind, out.Spoilers_LO_cmd);
    u.SpoilerRI_ind = SpoilerIndication(u.SpoilerRI_ind, out.Spoilers_RI_cmd);
    u.SpoilerRO_ind = SpoilerIndication(u.SpoilerRO_ind, out.Spoilers_RO_cmd);

    const double split = std::fabs(out.ElevatorL_pos - out.ElevatorR_pos);
    if (split > (in.adc0_ias_kt > kAsymmetrySpeedKt ? kAsymmetryFastRad : kAsymmetrySlow)) {
      u.failure_flags |= 0x01;
      events.Add("ELEV ASYM FAILURE");
    }
    if (!in.is_fcecu_left_powered) {
      u.failure_flags |= 0x02;
      events.Add("LT ELEVATOR FAILURE");
    }
    if (!in.is_fcecu_right_powered) {
      u.failure_flags |= 0x04;
      events.Add("RT ELEVATOR FAILURE");
    }

    u.pitch_trim_shutoff = g.elev_trim_shutoff1_cmd || g.elev_trim_shutoff2_cmd ? 1 : 0;
    if (u.pitch_trim_shutoff) g.elev_trim_off_light = 1;
    StepTrimMonitor(fc, st, in);

    const bool has_ias = in.is_adc_valid[0] || in.is_adc_valid[1];
    const double ias_kt = std::trunc(in.is_adc_valid[0] ? in.adc0_ias_kt : in.adc1_ias_kt);
    const bool has_flaps = fc.FCU.FlapIndL_valid || fc.FCU.FlapIndR_valid;
    const int flap_dgr = fc.FCU.FlapIndL_valid ? fc.FCU.FlapAngleL_dgr : fc.FCU.FlapAngleR_dgr;
    u.pitch_trim_rate = u.pitch_trim_shutoff ? 0.0 : PitchTrimRate(has_ias, ias_kt, has_flaps, flap_dgr);
    const bool is_trim_unpowered = !in.is_pitch_trim_left_powered || !in.is_pitch_trim_right_powered;
    u.pitch_trim_CL = (!has_ias && !has_flaps && in.is_weight_on_wheels) || u.pitch_trim_shutoff || is_trim_unpowered;

    if (in.is_adc_valid[0] && in.is_adc_valid[1] && std::fabs(in.adc0_ias_kt - in.adc1_ias_kt) > kAdcDisagreeKt) {
      u.adc_disagree = u.adc_disagree ? 0 : 1;
      if (u.adc_disagree) events.Add("ADC FAILURE");
    }

    StepRudderPcus(fc);
    StepSpoilerPairs(fc, in);
    StepGroundSpoilers(fc, in, w);
    if (!in.is_adc_valid[0] || !in.is_adc_valid[1]) events.Add("ADC FAILURE");
  }

  w.fcecu_load = kUnitLoad;
  u.pitch_trim_in_motion = st.continuous_trim > kTrimInMotionPasses && !in.is_ap_engaged ? 1 : 0;
  w.rudder_pcu_load = u.rudder_H_PCU_off || u.rudder_L_PCU_off ? kRudderPcuOffLoad : 0;
  StepAntiskid(fc, st, in);
}
