#include <algorithm>
#include <cmath>

#include "blocks/FlightControlsSystemData.h"
#include "systems/FlightControlsSteps.h"

namespace {

constexpr double kActuatorMinPsi = 350.0;      // below this an actuator cannot move its surface
constexpr double kSurfaceDecaySpeedKt = 50.0;  // below this an unpowered elevator sags toward neutral
constexpr double kPusherNoseDown = 0.25;
constexpr double kN3InboardMinReturn = 0.00015;  // the N3 actuator's standing leak
// Travel of an elevator half's actuators per pass (full travel, -1 to 1, in
// about 1 s). A half that jumped to its command drew the whole travel's fluid
// in one pass, which emptied its actuators' pressure; the halves' actuator
// nodes regain pressure one hydraulic step apart after such a dip (or a flap
// retraction), so the first half back jumped away from the other and the
// asymmetry monitor tripped on a healthy aircraft.
constexpr double kElevatorTravelPerPass = 0.016;

bool IsManualPitch(const FlightControlsInputs& in) {
  return !in.is_ap_engaged || in.is_servo_released || in.is_pitch_channel_disconnected;
}

// One elevator surface by its failure code; returns its position.
double StepElevatorSurface(double pos, double seat, uint8_t failure, const double (&psi)[3],
                           const FlightControlsSystemData& fc, const FlightControlsInputs& in) {
  switch (failure) {
    case 0: {
      const bool has_pressure = std::any_of(std::begin(psi), std::end(psi), [](double p) { return p > kActuatorMinPsi; });
      if (has_pressure) {
        const double from = pos;
        pos = seat;
        // The trim moves the surface with the control; a surface without
        // pressure does not follow it, or the trim would be added again in
        // every pass.
        if (fc.ini_params.ElevatorInFSXmode) pos += fc.out.ElevatorTrim_cmd;
        pos = from + std::clamp(pos - from, -kElevatorTravelPerPass, kElevatorTravelPerPass);
      } else if (in.adc0_ias_kt < kSurfaceDecaySpeedKt) {
        pos = pos * 100.0 / 101.0;
      }
      return pos;
    }
    case 1:
      return fc.out.Elevator_cmd;
    case 2:
      return (100.0 * pos + 0.5) / 101.0;
    default:
      return pos;
  }
}

}  // namespace

void StepPitch(FlightControlsSystemData& fc, FlightControlsState& st, const FlightControlsInputs& in,
               FlightControlsSharedCockpit& sc, FlightControlsForeignWrites& w) {
  auto& s = fc.sensors;
  const auto& p = fc.ini_params;

  // Seat demands, recomputed only when the raw word moved.
  if (s.Elevator0_ADC != st.last_elevator_word[0])
    s.Elevator0_dmd = CalibratedAxis(s.Elevator0_ADC, p.ELEVATOR0_CENTER, p.ELEVATOR0_DEFLECTION) * in.elevator_effectiveness;
  if (s.Elevator1_ADC != st.last_elevator_word[1])
    s.Elevator1_dmd = CalibratedAxis(s.Elevator1_ADC, p.ELEVATOR1_CENTER, p.ELEVATOR1_DEFLECTION) * in.elevator_effectiveness;
  st.last_elevator_word[0] = s.Elevator0_ADC;
  st.last_elevator_word[1] = s.Elevator1_ADC;
  if (p.ELEVATOR0_DEFLECTION == 0.0)
    s.Elevator0_dmd = s.Elevator1_dmd;
  else if (p.ELEVATOR1_DEFLECTION == 0.0)
    s.Elevator1_dmd = s.Elevator0_dmd;
  if (fc.QTGFlightControls & 0x02) s.Elevator0_dmd = s.Elevator1_dmd = fc.FSI_elevator_pos_override;

  if (sc.IsSlave())
    s.Elevator0_dmd = s.Elevator1_dmd = sc.fcs.elevator;
  else
    sc.fcs.elevator = static_cast<float>(s.Elevator0_dmd);

  // The autopilot's servo drives both columns; the disconnect handle frees the
  // right one from it.
  if (IsManualPitch(in)) {
    s.Elevator0 = s.Elevator0_dmd;
    s.Elevator1 = s.Elevator1_dmd;
  } else if (!in.is_repositioning) {
    s.Elevator0 = std::clamp(s.Elevator0 + in.pitch_servo_cmd, -1.0, 1.0);
    s.Elevator1 = s.ElevatorDisconnect_switch ? 0.0 : s.Elevator0;
  }
  if (!s.ElevatorDisconnect_switch) s.Elevator0 = s.Elevator1 = (s.Elevator0 + s.Elevator1) / 2.0;

  // The pusher acts only after its signal has stood for its delay.
  if (!in.is_pusher_active) {
    st.pusher_delay = FlightControlsState::kPusherDelayPasses;
  } else {
    if (st.pusher_delay > 0) --st.pusher_delay;
    if (st.pusher_delay == 0) {
      s.Elevator0 = std::min(s.Elevator0 - kPusherNoseDown, 1.0);
      s.Elevator1 = std::min(s.Elevator1 - kPusherNoseDown, 1.0);
    }
  }

  // With the N3 firewall valve closed the remaining actuators move more fluid.
  const double k = in.is_n3_fsw_closed ? 0.3 : 0.03;
  if (in.is_repositioning) {
    fc.out.ElevatorL_pos = static_cast<float>(s.Elevator0);
    fc.out.ElevatorR_pos = static_cast<float>(s.Elevator1);
  }
  const double left = StepElevatorSurface(fc.out.ElevatorL_pos, s.Elevator0, fc.failures.induced_elevator0_failure,
                                          in.lh_elevator_psi, fc, in);
  fc.out.ElevatorL_pos = static_cast<float>(left);
  const double a = std::fabs((fc.out.ElevatorL_pos - fc.out.ElevatorL_prev) * k);
  fc.out.ElevatorL_prev = fc.out.ElevatorL_pos;
  w.lh_elevator_return[0] = a / 2.0;
  w.lh_elevator_return[1] = a / 2.0;
  w.lh_elevator_return[2] = std::max(a / 4.0, kN3InboardMinReturn);

  const double right = StepElevatorSurface(fc.out.ElevatorR_pos, s.Elevator1, fc.failures.induced_elevator1_failure,
                                           in.rh_elevator_psi, fc, in);
  fc.out.ElevatorR_pos = static_cast<float>(right);
  const double b = std::fabs((fc.out.ElevatorR_pos - fc.out.ElevatorR_prev) * k);
  fc.out.ElevatorR_prev = fc.out.ElevatorR_pos;
  // The right half's actuators share its fluid demand as the left's do: taken
  // whole by each, they drew twice the fluid for the same travel and their
  // pressure dipped deeper and longer than the left's. The standing leak of
  // the third system stays the left actuator's alone.
  w.rh_elevator_return[0] = b / 2.0;
  w.rh_elevator_return[1] = b / 2.0;
  w.rh_elevator_return[2] = b / 4.0;

  double cmd = (static_cast<double>(fc.out.ElevatorL_pos) + fc.out.ElevatorR_pos) / 2.0;
  if (in.icing_elevator_left != 0.0 || in.icing_elevator_right != 0.0)
    cmd *= 1.0 - 0.3 * std::min(in.icing_elevator_left, in.icing_elevator_right);
  fc.out.Elevator_cmd = static_cast<float>(cmd);
}
