#include <algorithm>
#include <cmath>

#include "blocks/FlightControlsSystemData.h"
#include "systems/FlightControlsSteps.h"

namespace {

constexpr double kTillerMaxSpeedKt = 40.0;  // the tiller steers only at taxi speeds
constexpr double kTillerMaxLeverDgr = 60.0;  // aileron-axis steering only with the levers back
constexpr double kPedalSteeringRatio = 1.0 / 4.7;
constexpr double kCollapsedGearPull = 0.5;
// The steering actuator works only above the pressure at which the
// system's other actuators stop; below it the nose wheel is not steered.
constexpr double kSteeringMinPsi = 800.0;

}  // namespace

void StepNoseSteering(FlightControlsSystemData& fc, FlightControlsState& st, const FlightControlsInputs& in,
                      FlightControlsSharedCockpit& sc) {
  auto& s = fc.sensors;
  const auto& p = fc.ini_params;
  const bool is_taxi_speed = in.adc0_ias_kt <= kTillerMaxSpeedKt;

  if (p.TillerInput == 2) {
    if (s.Tiller_ADC != st.last_tiller_source_word) {
      s.Tiller = CalibratedAxis(s.Tiller_ADC, p.TILLER_CENTER, p.TILLER_DEFLECTION);
      // The axis reports noise while the input devices start; its first
      // changes are not steering.
      if (st.tiller_guard > 0) {
        s.Tiller = 0.0;
        --st.tiller_guard;
      }
    }
    st.last_tiller_source_word = s.Tiller_ADC;
  } else if (p.TillerInput == 1) {
    if (s.Aileron0_ADC != st.last_tiller_source_word) {
      const bool are_levers_back =
          in.power_lever_dgr[0] < kTillerMaxLeverDgr && in.power_lever_dgr[1] < kTillerMaxLeverDgr;
      s.Tiller = is_taxi_speed && are_levers_back ? CalibratedAxis(s.Aileron0_ADC, p.TILLER_CENTER, p.TILLER_DEFLECTION)
                                                  : 0.0;
    }
    st.last_tiller_source_word = s.Aileron0_ADC;
  }

  if (sc.IsSlave())
    s.Tiller = sc.fcs.tiller;
  else
    sc.fcs.tiller = static_cast<float>(s.Tiller);

  // Without pressure at its actuator the steering is off, as with its switch
  // off: the nose wheel trails behind the aircraft, whatever the pedals and
  // the tiller ask.
  const bool has_steering_pressure = in.nose_steering_psi > kSteeringMinPsi;
  double demand = 0.0;
  if (s.steeringSwitch && has_steering_pressure) {
    demand = st.pedal_steering_demand * in.pedals_steering_effectiveness * kPedalSteeringRatio;
    if (is_taxi_speed) demand += s.Tiller;
  }
  if (fc.out.GearCollapsedL) demand -= kCollapsedGearPull;
  if (fc.out.GearCollapsedR) demand += kCollapsedGearPull;

  double cmd = fc.out.Steering_cmd;
  cmd += std::clamp(demand - cmd, -st.steering_rate_limit, st.steering_rate_limit);
  if (fc.FSI_tiller_override_active && std::isfinite(fc.FSI_tiller_override_value)) cmd = fc.FSI_tiller_override_value;
  fc.out.Steering_cmd = static_cast<float>(std::clamp(cmd, -1.0, 1.0));
}
