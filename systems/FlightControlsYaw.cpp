#include <algorithm>
#include <cmath>

#include "blocks/FlightControlsSystemData.h"
#include "systems/FlightControlsSteps.h"

namespace {

constexpr double kActuatorMinPsi = 350.0;
constexpr double kAuthorityPerPsi = 0.00125;  // full authority at 1150 psi
constexpr double kActuatorFluidPerMove = 0.0015;
constexpr double kYawDamperGain = 6.666;
constexpr double kYawDamperAuthority = 0.15;  // the damper gives way as the pedals take the rudder

struct RudderActuator {
  uint8_t failure;
  double pedal;
  double psi;
  bool is_shut_off;
};

// One rudder actuator's position; returns its fluid demand.
double StepRudderActuator(double& pos, double& prev, double combined, const RudderActuator& a) {
  switch (a.failure) {
    case 0:
      if (a.psi > kActuatorMinPsi) pos = a.pedal * std::clamp((a.psi - kActuatorMinPsi) * kAuthorityPerPsi, 0.0, 1.0);
      break;
    case 1:
      pos = combined;
      break;
    case 2:
      pos = pos * 100.0 / 101.0;
      break;
    default:
      break;
  }
  if (a.is_shut_off) {
    pos = 0.0;
    return 0.0;
  }
  const double demand = std::fabs((pos - prev) * kActuatorFluidPerMove);
  prev = pos;
  return demand;
}

}  // namespace

void StepYaw(FlightControlsSystemData& fc, FlightControlsState& st, const FlightControlsInputs& in,
             FlightControlsSharedCockpit& sc, FlightControlsForeignWrites& w) {
  auto& s = fc.sensors;
  const auto& p = fc.ini_params;

  // The pedals of both seats are linked, so both always show their mean.
  if (fc.QTGFlightControls & 0x04) {
    s.Rudder0 = s.Rudder1 = fc.FSI_rudder_pos_override;
  } else if (s.Rudder0_ADC != st.last_rudder_word[0] || s.Rudder1_ADC != st.last_rudder_word[1]) {
    s.Rudder0 = CalibratedAxis(s.Rudder0_ADC, p.RUDDER0_CENTER, p.RUDDER0_DEFLECTION);
    s.Rudder1 = CalibratedAxis(s.Rudder1_ADC, p.RUDDER1_CENTER, p.RUDDER1_DEFLECTION);
    if (p.RUDDER0_DEFLECTION == 0.0)
      s.Rudder0 = s.Rudder1;
    else if (p.RUDDER1_DEFLECTION == 0.0)
      s.Rudder1 = s.Rudder0;
    s.Rudder0 = s.Rudder1 = (s.Rudder0 + s.Rudder1) / 2.0;
  }
  st.last_rudder_word[0] = s.Rudder0_ADC;
  st.last_rudder_word[1] = s.Rudder1_ADC;

  if (sc.IsSlave())
    s.Rudder0 = s.Rudder1 = sc.fcs.rudder;
  else
    sc.fcs.rudder = static_cast<float>(s.Rudder0);

  const auto& g = fc.FCECU.gaugedata;
  const RudderActuator upper{fc.failures.induced_rudderH_failure, s.Rudder0, in.rudder_upper_psi,
                             (fc.FCECU.rudder_H_PCU_off || g.rudder_H_PCU_shutoff_button) && in.is_rudder_pcu_powered};
  const RudderActuator lower{fc.failures.induced_rudderL_failure, s.Rudder1, in.rudder_lower_psi,
                             (fc.FCECU.rudder_L_PCU_off || g.rudder_L_PCU_shutoff_button) && in.is_rudder_pcu_powered};
  double upper_prev = fc.out.RudderUpper_prev, lower_prev = fc.out.RudderLower_prev;
  w.rudder_upper_return = StepRudderActuator(st.rudder_upper_pos, upper_prev, st.rudder_combined, upper);
  w.rudder_lower_return = StepRudderActuator(st.rudder_lower_pos, lower_prev, st.rudder_combined, lower);
  fc.out.RudderUpper_prev = upper_prev;
  fc.out.RudderLower_prev = lower_prev;

  // The stronger actuator in the direction both push wins.
  const double u = st.rudder_upper_pos, l = st.rudder_lower_pos;
  st.rudder_combined = u + l > 0.0 ? std::max(u, l) : std::min(u, l);
  double combined = st.rudder_combined * in.rudders_effectiveness;

  if (in.is_yd_engaged && !in.is_roll_channel_disconnected && !in.is_repositioning && !in.has_nose_gear_contact)
    combined += in.yaw_damper_cmd * kYawDamperGain * std::max(kYawDamperAuthority - std::fabs(combined), 0.0);
  fc.out.Rudder_cmd = static_cast<float>(combined);
}

void StepRudderCommand(FlightControlsSystemData& fc, FlightControlsState& st) {
  st.pedal_steering_demand = fc.out.Rudder_cmd;
  // With flaps out the rudder gets more travel.
  const double limit = fc.sensors.FlapsInput ? 0.9 : 0.6;
  const double cmd = static_cast<double>(fc.out.Rudder_cmd) + fc.out.rudderTrim_cmd;
  fc.out.Rudder_cmd = static_cast<float>(std::clamp(cmd, -limit, limit));
}
