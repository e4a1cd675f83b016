#include <algorithm>

#include "blocks/FlightControlsSystemData.h"
#include "systems/FlightControlsSteps.h"

namespace {

constexpr double kParkBrakeMinPsi = 900.0;          // the accumulator must hold this to set the brake
constexpr double kParkBrakeApplyReturn = 0.00065;   // fluid the brake takes as it applies
constexpr double kParkBrakeReturnDecay = 5e-6;      // per pass
constexpr double kBrakeHeatPerPass = 0.008 * 0.2;   // at full command and wheel speed
constexpr double kBrakeHeatFullSpeedFps = 50.0;
// Per pass, the part of the brake's heat above ambient that it keeps: a time
// constant of 25 s, 2500 s for an overheated brake.
constexpr double kBrakeCooling = 0.99968;
constexpr double kOverheatedBrakeCooling = 0.9999968;
// A brake cools toward the air around it, at the nominal temperature, where it
// grips fully: cooling toward 0 would leave every brake at half grip after a
// flight, and the first seconds of each landing roll at half braking.
constexpr double kBrakeAmbientTemp = 1.0;
constexpr double kBrakeTempLimit = 2.5;
constexpr double kOverheatTemp = 1.5;
constexpr double kOverheatResetKt = 60.0;           // latched overheats clear above this
// The toe brakes' supply: nothing at or below the pressure at which the
// system's other actuators stop, full from 2000 psi (as the gear's range).
constexpr double kNormalBrakeMinPsi = 800.0;
constexpr double kNormalBrakeRangePsi = 1200.0;

constexpr uint8_t kGearBrakeSeized = 0x02;
constexpr uint8_t kGearBrakeLost = 0x04;
constexpr uint8_t kGearBrakeOverheat = 0x08;

struct BrakeWheel {
  double cmd;
  double temp;
  uint8_t gear_failure;
  uint8_t overheat;
  double k;  // grip by temperature: half at 0, full from 0.625 up
};

// The share of full braking the normal-brake line's pressure can give.
double NormalBrakeSupply(double psi) { return std::clamp((psi - kNormalBrakeMinPsi) / kNormalBrakeRangePsi, 0.0, 1.0); }

BrakeWheel StepBrakeTemperature(BrakeWheel b, double wheel_speed_fps) {
  if (!(b.gear_failure & kGearBrakeLost))
    b.temp += b.cmd * kBrakeHeatPerPass * std::clamp(wheel_speed_fps / kBrakeHeatFullSpeedFps, 0.0, 1.0);
  b.temp = kBrakeAmbientTemp + (b.temp - kBrakeAmbientTemp) * (b.overheat ? kOverheatedBrakeCooling : kBrakeCooling);
  b.overheat = (b.gear_failure & kGearBrakeOverheat) && b.temp >= kOverheatTemp ? 1 : 0;
  b.temp = std::min(b.temp, kBrakeTempLimit);
  b.k = std::clamp(b.temp / 1.25 + 0.5, 0.0, 1.0);
  b.cmd *= std::min(b.cmd * b.k, 1.0);
  return b;
}

void ApplyBrakeFailure(double& cmd, uint8_t gear_failure) {
  if (gear_failure & kGearBrakeLost) cmd = 0.0;
  if (gear_failure & kGearBrakeSeized) cmd = std::max(cmd, 1.0);
}

}  // namespace

void StepBrakes(FlightControlsSystemData& fc, FlightControlsState& st, const FlightControlsInputs& in,
                FlightControlsSharedCockpit& sc, FlightControlsForeignWrites& w) {
  auto& s = fc.sensors;
  const auto& p = fc.ini_params;
  auto& out = fc.out;
  auto& f = fc.failures;

  const uint16_t words[4] = {s.BrakeL0_ADC, s.BrakeR0_ADC, s.BrakeL1_ADC, s.BrakeR1_ADC};
  const double offs[4] = {p.BRAKEL0_OFF, p.BRAKER0_OFF, p.BRAKEL1_OFF, p.BRAKER1_OFF};
  const double ons[4] = {p.BRAKEL0_ON, p.BRAKER0_ON, p.BRAKEL1_ON, p.BRAKER1_ON};
  double toes[4] = {s.BrakeL0, s.BrakeR0, s.BrakeL1, s.BrakeR1};
  for (int i = 0; i < 4; ++i) {
    if (words[i] != st.last_brake_word[i]) toes[i] = CalibratedBrake(words[i], offs[i], ons[i]);
    st.last_brake_word[i] = words[i];
  }
  s.BrakeL0 = toes[0];
  s.BrakeR0 = toes[1];
  s.BrakeL1 = toes[2];
  s.BrakeR1 = toes[3];
  double left = (s.BrakeL0 + s.BrakeL1) / 2.0;
  double right = (s.BrakeR0 + s.BrakeR1) / 2.0;

  // In a shared cockpit the harder of the two pilots' brakes wins.
  if (sc.IsMaster()) {
    sc.fcs.brake_left = static_cast<float>(left);
    sc.fcs.brake_right = static_cast<float>(right);
    left = std::max<double>(left, sc.slave.brake_left);
    right = std::max<double>(right, sc.slave.brake_right);
  } else if (sc.IsSlave()) {
    sc.slave.brake_left = static_cast<float>(left);
    sc.slave.brake_right = static_cast<float>(right);
    left = std::max<double>(left, sc.fcs.brake_left);
    right = std::max<double>(right, sc.fcs.brake_right);
  } else {
    sc.fcs.brake_left = sc.slave.brake_left = static_cast<float>(left);
    sc.fcs.brake_right = sc.slave.brake_right = static_cast<float>(right);
  }

  // The pedals meter the normal-brake line of N1 to the pistons: a pedal
  // brakes no harder than that line's pressure allows, and a dead system's
  // pedals brake nothing. The parking brake, on its own accumulator, is the
  // crew's backup.
  const double supply = NormalBrakeSupply(in.norm_brakes_psi);
  left = std::min(left, supply);
  right = std::min(right, supply);

  // The parking brake sets only with pressure in its accumulator; once set it
  // holds without pressure until the handle is released.
  bool is_set = s.PBrake_handle != 0;
  w.park_brake_return = std::max(in.park_brake_conductance - kParkBrakeReturnDecay, 0.0);
  if (is_set && !st.was_park_brake_set) {
    if (in.park_brake_psi < kParkBrakeMinPsi)
      is_set = false;
    else
      w.park_brake_return = kParkBrakeApplyReturn;
  }
  st.was_park_brake_set = is_set;
  out.ParkBrakeSet = is_set ? 1 : 0;
  if (is_set) {
    left = right = 1.0;
    out.brake_L_temp_dgr = out.brake_R_temp_dgr = 1.0f;
  }

  const BrakeWheel l = StepBrakeTemperature(
      {left, out.brake_L_temp_dgr, f.gear_failureL, f.brakeL_overheat, 0.0}, in.wheel_speed_left_fps);
  const BrakeWheel r = StepBrakeTemperature(
      {right, out.brake_R_temp_dgr, f.gear_failureR, f.brakeR_overheat, 0.0}, in.wheel_speed_right_fps);
  left = l.cmd;
  right = r.cmd;
  out.brake_L_temp_dgr = static_cast<float>(l.temp);
  out.brake_R_temp_dgr = static_cast<float>(r.temp);
  f.brakeL_overheat = l.overheat;
  f.brakeR_overheat = r.overheat;

  // An overheated brake on the ground seizes.
  if (in.is_weight_on_wheels) {
    if (f.brakeL_overheat) f.gear_failureL |= kGearBrakeSeized;
    if (f.brakeR_overheat) f.gear_failureR |= kGearBrakeSeized;
  }
  if (in.fde_ias_kt > kOverheatResetKt) f.brakeL_overheat = f.brakeR_overheat = 0;
  out.BrakeEffectivenessL = l.k;

  ApplyBrakeFailure(left, f.gear_failureL);
  ApplyBrakeFailure(right, f.gear_failureR);
  out.BrakeL_cmd = static_cast<float>(left);
  out.BrakeR_cmd = static_cast<float>(right);
}
