#include "avionics/AirdataSteps.h"

#include "framework/AtomicBytes.h"
#include "framework/SaturatingCast.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include "framework/Units.h"

namespace {

using units::kFeetPerMetre;



uint8_t Light(bool is_lit, const AirdataInputs& in) { return (is_lit || in.adv_test) ? in.advcau_bright : 0; }

void ApplyTestPattern(airdataDataOutputType& out, AirdataSources& src) {
  src.pressure_altitude_ft = 15000.0;
  src.ias_kt = 285.0;
  src.tas_kt = 353.125;
  src.mach = 0.564;
  out.barometric_correction = 989.7;
  out.verticalSpeed = 0.0;
  out.VMO = 281.8;
  out.SAT = -15.0;
  out.TAT = 1.5;
}

// One step of the airspeed follower, at most 15 kt. Ice on the pitot tube
// slows it; with this argument order a non-finite ice level gives the
// divisor 5 rather than carrying NaN into the airspeed.
double FollowIas(double ias, double target, bool is_iced_side, double icing_level) {
  const double e = std::clamp(target - ias, -15.0, 15.0);
  if (is_iced_side && icing_level != 0.0) return ias + e / std::max(5.0, 50.0 * icing_level);
  return ias + e;
}

void ApplySettingRequests(airdataDataADCType& adc, airdataDataADCType& other, const AirdataInputs& in) {
  airdataDataOutputType& out = adc.outputs;
  const bool copies_to_other = in.is_setting_synchronised && !in.is_shared_cockpit_connected;
  if (AtomicTake(adc.controls.barometricCorrectionSTDPush) != 0) {
    out.barometric_correction = kStandardPressure_hpa;
    if (copies_to_other) other.outputs.barometric_correction = kStandardPressure_hpa;
  }
  if (const int8_t delta = AtomicTake(adc.controls.barometricCorrectionRotaryDelta); delta != 0) {
    const double step_hpa = in.is_knob_in_hpa ? 1.0 : kHpaPerKnobStepInHg;
    // Limited before the copy, so the other side never holds a setting
    // outside the range, even when it is not powered to limit its own.
    out.barometric_correction =
        std::clamp(out.barometric_correction + delta * step_hpa, kMinSetting_hpa, kMaxSetting_hpa);
    if (copies_to_other) other.outputs.barometric_correction = out.barometric_correction;
  }
}

}  // namespace

double PressureHeight_ft(double pressure_hpa) {
  return (1.0 - std::pow(pressure_hpa / kStandardPressure_hpa, 0.190261)) * 145442.2;
}

IsolationValveResult StepIsolationValve(AirdataSystemData& air, AirdataSources& cross, const AirdataInputs& in) {
  // Any non-zero switch byte counts as ISOL: a larger byte from outside must
  // not scale the load past the byte's range.
  const bool is_isol = air.controls_pitotStaticIsolationValveSwitch != 0;
  IsolationValveResult r;
  r.load = is_isol ? 51 : 0;  // 0.2 of the rating at ISOL
  // An unpowered valve rests in the position that joins both sides' lines.
  r.is_cross_side = !in.is_valve_powered || is_isol;
  if (r.is_cross_side) {
    const airdataDataSensorsType& s1 = air.ADC[0].sensors;
    const airdataDataSensorsType& s2 = air.ADC[1].sensors;
    cross.ias_kt = s1.IAS > s2.IAS ? s1.IAS : s2.IAS;
    cross.pressure_altitude_ft = s1.pressureAltitude > s2.pressureAltitude ? s1.pressureAltitude : s2.pressureAltitude;
    cross.mach = s1.Mach > s2.Mach ? s1.Mach : s2.Mach;
    cross.tas_kt = s1.TAS > s2.TAS ? s1.TAS : s2.TAS;
  }
  air.output_pitotStaticIsolationValveLightNorm = Light(in.is_valve_powered && !is_isol, in);
  air.output_pitotStaticIsolationValveLightIsol = Light(in.is_valve_powered && is_isol, in);
  return r;
}

void ReadAirdataSensors(airdataDataSensorsType& sensors, AirdataSideState& side, const AirdataInputs& in) {
  const double p = in.sea_level_pressure_hpa;
  if (p != side.offset_pressure_hpa && std::isfinite(p) && p > 0.0) {
    side.pressure_offset_ft = PressureHeight_ft(p);
    side.offset_pressure_hpa = p;
  }
  sensors.pressureAltitude =
      FiniteOr(in.altitude_m * kFeetPerMetre + side.pressure_offset_ft, sensors.pressureAltitude);
  sensors.IAS = FiniteOr(in.ias_kt, sensors.IAS);
  sensors.Mach = FiniteOr(in.mach, sensors.Mach);
  sensors.TAS = FiniteOr(in.tas_kt, sensors.TAS);
  sensors.OAT = FiniteOr(in.oat_degc, sensors.OAT);
}

void StepAirDataComputer(airdataDataADCType& adc, airdataDataADCType& other, int side, AirdataSideState& state,
                         AirdataSources src, uint8_t test_switch, const AirdataInputs& in) {
  airdataDataOutputType& out = adc.outputs;
  if (!adc.PowerAvailable) {
    // The outputs freeze at their last values; only the flags drop.
    out.invalid = 1;
    adc.testCountdown = 0;
    adc.startupCountdown = 0;
    out.overspeed = out.IASdisagree = out.ALTdisagree = 0;
    return;
  }
  out.invalid = 0;
  out.testActive = 0;
  // The temperature probe is this side's own; the valve joins only the
  // pitot and static lines.
  out.SAT = out.TAT = adc.sensors.OAT;
  out.VMO = kVmoSchedule.Evaluate(out.altitude);

  if (!adc.ext_failed && test_switch == side + 1 && in.is_on_ground) {
    adc.testCountdown = kTestRunsAfterRelease;
    if (adc.testHeldCounter < UINT16_MAX) ++adc.testHeldCounter;  // a held switch never wraps back into the test
  } else if (adc.testCountdown > 0) {
    adc.testHeldCounter = 0;
    --adc.testCountdown;
  }

  // Runs once after module start: a later power loss leaves it at 0.
  if (!adc.initialised) {
    adc.startupCountdown = kStartupRuns;
    adc.initialised = 1;
  }
  if (adc.startupCountdown > 0) --adc.startupCountdown;

  // A setting made non-finite from outside would stick in the filter and the
  // altitude for good; the last good setting stands in.
  if (!std::isfinite(out.barometric_correction)) out.barometric_correction = state.last_setting_hpa;

  if (adc.testCountdown != 0) {
    ApplyTestPattern(out, src);
    out.testActive = adc.testHeldCounter < kTestAnnunciatedRuns;
  }
  if (adc.testCountdown == 1) out.barometric_correction = kStandardPressure_hpa;  // a test ends at standard

  double& f = state.filtered_setting_hpa;
  if (f != out.barometric_correction) {
    f = (9.0 * f + out.barometric_correction) / 10.0;
    if (std::fabs(f - out.barometric_correction) < 0.05) f = out.barometric_correction;
  }
  if (f != state.correction_setting_hpa) {
    state.altitude_correction_ft = PressureHeight_ft(f);
    state.correction_setting_hpa = f;
  }

  out.altitude += std::clamp(src.pressure_altitude_ft - state.altitude_correction_ft - out.altitude, -1000.0, 1000.0);
  // 1875 runs a minute at one run per 32 ms; the halving is kept because the
  // displays and the autopilot that read this output are built for it.
  out.verticalSpeed = (out.altitude - adc.previousAltitude) / 2.0 * 1875.0;
  adc.previousAltitude = out.altitude;
  if (adc.testCountdown != 0) out.verticalSpeed = 0.0;

  // Two follower steps a run. Pitot icing acts on ADC 1's follower only, the
  // left tube's ice in the first step and the right tube's in the second;
  // kept so, as it makes an iced pitot show as a disagreement between the
  // sides rather than as two equally wrong airspeeds.
  const bool is_iced_side = side == 0;
  out.IAS = FollowIas(out.IAS, src.ias_kt, is_iced_side, in.icing_pitot_left);
  out.IAS = FollowIas(out.IAS, src.ias_kt, is_iced_side, in.icing_pitot_right);
  out.TAS = src.tas_kt;
  out.Mach = src.mach;
  // The airspeed scale starts at 30 kt; on the ground the computer reads no
  // true airspeed below it.
  if (out.IAS < 30.0 && in.is_on_ground) {
    out.IAS = 30.0;
    out.TAS = 0.0;
  }

  ApplySettingRequests(adc, other, in);
  const double setting_hpa = out.barometric_correction;  // a copy: std::clamp binds references
  out.barometric_correction = std::clamp(setting_hpa, kMinSetting_hpa, kMaxSetting_hpa);
  state.last_setting_hpa = out.barometric_correction;

  out.overspeed = !out.testActive && out.IAS > out.VMO + 3.0;
  const bool can_compare = !other.outputs.invalid;
  out.IASdisagree = can_compare && std::fabs(other.outputs.IAS - out.IAS) > 15.0;
  out.ALTdisagree = can_compare && std::fabs(other.outputs.altitude - out.altitude) > 350.0;
  // A failed computer keeps computing; only its validity shows the failure.
  if (adc.ext_failed) out.invalid = 1;
}
