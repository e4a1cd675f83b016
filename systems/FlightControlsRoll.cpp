#include <algorithm>
#include <cmath>

#include "blocks/FlightControlsSystemData.h"
#include "systems/FlightControlsSteps.h"

namespace {

constexpr double kSpoilerRollShare = 0.002;  // roll command added per unit of spoiler difference
constexpr double kDeadBand = 0.03;

double StepAileronSurface(double pos, double seat, uint8_t failure, double previous_cmd) {
  switch (failure) {
    case 0:
      return seat;
    case 1:
      return previous_cmd;
    case 2:
      return pos * 100.0 / 102.0;
    default:
      return pos;
  }
}

}  // namespace

void StepRoll(FlightControlsSystemData& fc, FlightControlsState& st, const FlightControlsInputs& in,
              FlightControlsSharedCockpit& sc) {
  auto& s = fc.sensors;
  const auto& p = fc.ini_params;
  auto& out = fc.out;

  if (s.Aileron0_ADC != st.last_aileron_word[0])
    s.Aileron0_dmd = CalibratedAxis(s.Aileron0_ADC, p.AILERON0_CENTER, p.AILERON0_DEFLECTION);
  if (s.Aileron1_ADC != st.last_aileron_word[1])
    s.Aileron1_dmd = CalibratedAxis(s.Aileron1_ADC, p.AILERON1_CENTER, p.AILERON1_DEFLECTION);
  st.last_aileron_word[0] = s.Aileron0_ADC;
  st.last_aileron_word[1] = s.Aileron1_ADC;
  if (p.AILERON0_DEFLECTION == 0.0)
    s.Aileron0_dmd = s.Aileron1_dmd;
  else if (p.AILERON1_DEFLECTION == 0.0)
    s.Aileron1_dmd = s.Aileron0_dmd;
  if (fc.QTGFlightControls & 0x01) s.Aileron0_dmd = s.Aileron1_dmd = fc.FSI_ailerons_pos_override;

  const bool is_manual = !in.is_ap_engaged || in.is_servo_released || in.is_roll_channel_disconnected;
  if (is_manual) {
    s.Aileron0 = s.Aileron0_dmd;
    s.Aileron1 = s.Aileron1_dmd;
  } else if (s.AileronDisconnect_switch) {
    s.Aileron1 = 0.0;  // the left wheel stays with the servo where it was
  } else if (!in.is_repositioning) {
    s.Aileron0 = std::clamp(s.Aileron0 + in.roll_servo_cmd, -1.0, 1.0);
    s.Aileron1 = s.Aileron0;
  }

  if (sc.IsSlave())
    s.Aileron0 = s.Aileron1 = sc.fcs.aileron;
  else
    sc.fcs.aileron = static_cast<float>(s.Aileron0);

  if (!s.AileronDisconnect_switch) s.Aileron0 = s.Aileron1 = (s.Aileron0 + s.Aileron1) / 2.0;
  if (s.controlLockOn) s.Aileron0 = s.Aileron1 = 0.0;

  const double previous_cmd = out.Aileron_cmd;
  out.AileronL_pos = static_cast<float>(
      StepAileronSurface(out.AileronL_pos, s.Aileron0, fc.failures.induced_aileron0_failure, previous_cmd));
  out.AileronR_pos = static_cast<float>(
      StepAileronSurface(out.AileronR_pos, s.Aileron1, fc.failures.induced_aileron1_failure, previous_cmd));

  // The command is what the two surfaces give, so a failed aileron takes its
  // half of the roll authority with it. Flown by hand, the roll spoilers of
  // the previous pass add their share, and a small dead band keeps the
  // wheel's rest position from rolling the aircraft.
  const bool is_hand_flown = !in.is_ap_engaged || in.is_servo_released;
  double cmd = (static_cast<double>(out.AileronL_pos) + out.AileronR_pos) / 2.0;
  if (is_hand_flown)
    cmd += (static_cast<double>(out.Spoilers_LI_cmd) - out.Spoilers_RI_cmd) * kSpoilerRollShare +
           (static_cast<double>(out.Spoilers_LO_cmd) - out.Spoilers_RO_cmd) * kSpoilerRollShare;
  if (is_hand_flown && !in.is_roll_channel_disconnected && !in.is_engine_control_driven) {
    if (std::fabs(cmd) < kDeadBand)
      cmd = 0.0;
    else
      cmd -= std::copysign(kDeadBand, cmd);
  }
  out.Aileron_cmd = static_cast<float>(cmd);
}
