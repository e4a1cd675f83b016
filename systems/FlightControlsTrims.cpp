#include <algorithm>
#include <cmath>

#include "blocks/FlightControlsSystemData.h"
#include "systems/FlightControlsSteps.h"

namespace {

constexpr uint8_t kPitchTrimMotorLoad = 63;  // while the trim motor runs
constexpr uint8_t kAileronTrimLoad = 2;
constexpr uint8_t kRudderTrimMotorLoad = 51;
constexpr uint8_t kRudderTrimIndicatorLoad = 2;
constexpr double kAileronTrimStep = 0.001;  // per pass

// An indicator byte base + scale x trim; trim is within -1..1, so the sum
// stays within the byte.
uint8_t TrimGauge(double trim, double scale, double base) {
  return static_cast<uint8_t>(static_cast<int>(std::trunc(base + scale * trim)));
}

}  // namespace

void StepPitchTrim(FlightControlsSystemData& fc, FlightControlsState& st, const FlightControlsInputs& in,
                   FlightControlsSharedCockpit& sc, FlightControlsForeignWrites& w) {
  auto& out = fc.out;
  const bool is_powered = in.is_pitch_trim_left_powered || in.is_pitch_trim_right_powered;
  double trim = out.ElevatorTrim_cmd;
  if (in.is_ap_engaged && !in.is_servo_released && is_powered && !in.is_pitch_channel_disconnected &&
      !in.is_repositioning)
    trim += in.pitch_trim_cmd;

  if (sc.IsSlave())
    trim = sc.pitch_trim;
  else
    sc.pitch_trim = static_cast<float>(trim);

  const bool up = fc.sensors.ElevatorTrimUp != 0;
  const bool down = fc.sensors.ElevatorTrimDn != 0;
  if (up || down) w.is_ap_disconnect_requested = true;
  if (is_powered) {
    if (up)
      trim += fc.FCECU.pitch_trim_rate;
    else if (down)
      trim -= fc.FCECU.pitch_trim_rate;
  }
  // The host may write the trim; a non-finite value leaves the last one.
  trim = std::isfinite(trim) ? std::clamp(trim, -1.0, 1.0) : st.last_pitch_trim;
  out.ElevatorTrim_cmd = static_cast<float>(trim);
  if (in.is_pitch_trim_ind_powered) out.ElevatorTrimByte = TrimGauge(out.ElevatorTrim_cmd, -127.0, 127.0);
  // The motor draws in a pass in which the trim moved.
  w.pitch_trim_load = out.ElevatorTrim_cmd != st.last_pitch_trim ? kPitchTrimMotorLoad : 0;
  st.last_pitch_trim = out.ElevatorTrim_cmd;
}

void StepAileronTrim(FlightControlsSystemData& fc, const FlightControlsInputs& in, FlightControlsForeignWrites& w) {
  double trim = fc.aileronTrim_effect;
  if (fc.sensors.AileronDisconnect_switch) {
    trim = 0.0;
  } else if (in.is_aileron_trim_powered) {
    if (fc.sensors.AileronTrimHandlePos == 1) trim -= kAileronTrimStep;
    if (fc.sensors.AileronTrimHandlePos == 2) trim += kAileronTrimStep;
  }
  // The host writes this field too, so a value it leaves out of range or
  // non-finite is brought back here.
  trim = std::isfinite(trim) ? std::clamp(trim, -1.0, 1.0) : 0.0;
  fc.aileronTrim_effect = trim;
  fc.out.aileronTrim_out_gauge = in.is_aileron_trim_powered ? TrimGauge(trim, 100.0, 128.0) : 0;
  w.aileron_trim_load = kAileronTrimLoad;
  fc.out.aileronTrim_cmd = static_cast<float>(0.25 * trim + 0.1 * (fc.out.FlapL_pos - fc.out.FlapR_pos));
}

void StepRudderTrim(FlightControlsSystemData& fc, const FlightControlsInputs& in, FlightControlsForeignWrites& w) {
  static constexpr double kStep[5] = {0.0, -0.001, -0.0005, 0.0005, 0.001};  // by handle position
  const uint8_t handle = fc.sensors.RudderTrimHandlePos;
  double trim = fc.out.rudderTrim_cmd;
  if (in.is_rudder_trim_powered && handle < 5) trim += kStep[handle];
  trim = std::isfinite(trim) ? std::clamp(trim, -1.0, 1.0) : 0.0;
  fc.out.rudderTrim_cmd = static_cast<float>(trim);
  fc.out.rudderTrim_out_gauge = in.is_rudder_trim_ind_powered ? TrimGauge(fc.out.rudderTrim_cmd, 120.0, 128.0) : 0;
  const bool is_moving = handle != 0;
  w.rudder_trim_ind_load = is_moving ? kRudderTrimIndicatorLoad : 0;
  w.rudder_trim_load = is_moving ? kRudderTrimMotorLoad : 0;
}
