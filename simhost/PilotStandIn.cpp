#include "simhost/PilotStandIn.h"

#include <algorithm>
#include <cmath>

namespace simhost {

namespace {

struct Gains {
  double kp, ki, kd, integral_limit;
};
// Elevator per degree of pitch error; the integral finds the trim.
constexpr Gains kPitchGains{0.06, 0.03, 0.04, 20.0};
// Degrees of pitch per foot per minute of vertical-speed error.
constexpr Gains kVsGains{0.004, 0.001, 0.0, 10000.0};
// Aileron per degree of bank error.
constexpr Gains kBankGains{0.03, 0.01, 0.02, 60.0};
// Rudder per degree of heading error; the rate term damps the yaw, the
// integral holds the pedal a crosswind or an engine asks for. Firm enough to
// have the pedal in within a second or two of an engine cut on the runway,
// as a pilot keeping the centre line does; a larger rate term beats against
// the rudder actuator's lag in the air.
constexpr Gains kHeadingGains{0.3, 0.15, 0.2, 6.0};
// Above this speed the pedal moves less per degree, as the rudder's power
// grows with the dynamic pressure (a pilot feels it through the pedals'
// feel spring): the loop's gain stays that of the take-off.
constexpr double kPedalFullGainSpeed_kt = 130.0;
// The pitch the vertical-speed hold may ask for.
constexpr double kMinPitch_deg = -10.0, kMaxPitch_deg = 18.0;

double Pid(const Gains& g, double error, double dt_s, auto& loop) {
  if (dt_s > 0) loop.integral = std::clamp(loop.integral + error * dt_s, -g.integral_limit, g.integral_limit);
  const double rate = loop.last_error && dt_s > 0 ? (error - *loop.last_error) / dt_s : 0.0;
  loop.last_error = error;
  return g.kp * error + g.ki * loop.integral + g.kd * rate;
}

}  // namespace

void PilotStandIn::HoldPitch(double pitch_deg) {
  if (pitch_mode_ == PitchMode::kOff) pitch_loop_.Reset();
  pitch_mode_ = PitchMode::kPitch;
  pitch_target_deg_ = pitch_deg;
}

void PilotStandIn::HoldVerticalSpeed(double vertical_speed_fpm) {
  if (pitch_mode_ == PitchMode::kOff) pitch_loop_.Reset();
  if (pitch_mode_ != PitchMode::kVerticalSpeed) vs_loop_.Reset();
  pitch_mode_ = PitchMode::kVerticalSpeed;
  vs_target_fpm_ = vertical_speed_fpm;
}

void PilotStandIn::HoldBank(double bank_deg) {
  if (!bank_held_) bank_loop_.Reset();
  bank_held_ = true;
  bank_target_deg_ = bank_deg;
}

void PilotStandIn::HoldHeading(double heading_deg) {
  if (!heading_held_) heading_loop_.Reset();
  heading_held_ = true;
  heading_target_deg_ = heading_deg;
}

void PilotStandIn::Release() {
  pitch_mode_ = PitchMode::kOff;
  bank_held_ = false;
  heading_held_ = false;
}

PilotControls PilotStandIn::Step(const PilotSenses& s, double dt_s) {
  PilotControls out;
  // A sense that is not a number leaves the controls where they were.
  if (!std::isfinite(s.pitch_deg) || !std::isfinite(s.bank_deg) || !std::isfinite(s.vertical_speed_fpm) ||
      !std::isfinite(s.heading_deg) || !std::isfinite(s.airspeed_kt))
    return out;
  if (pitch_mode_ != PitchMode::kOff) {
    double pitch_target = pitch_target_deg_;
    if (pitch_mode_ == PitchMode::kVerticalSpeed)
      pitch_target = std::clamp(Pid(kVsGains, vs_target_fpm_ - s.vertical_speed_fpm, dt_s, vs_loop_), kMinPitch_deg,
                                kMaxPitch_deg);
    out.elevator = std::clamp(Pid(kPitchGains, pitch_target - s.pitch_deg, dt_s, pitch_loop_), -1.0, 1.0);
  }
  if (bank_held_) out.aileron = std::clamp(Pid(kBankGains, bank_target_deg_ - s.bank_deg, dt_s, bank_loop_), -1.0, 1.0);
  if (heading_held_) {
    // The short way round: an error of -180 to 180 degrees.
    const double error = std::remainder(heading_target_deg_ - s.heading_deg, 360.0);
    const double v_kt = std::max(s.airspeed_kt, kPedalFullGainSpeed_kt);
    const double pedal_gain = kPedalFullGainSpeed_kt * kPedalFullGainSpeed_kt / (v_kt * v_kt);
    out.rudder = std::clamp(pedal_gain * Pid(kHeadingGains, error, dt_s, heading_loop_), -1.0, 1.0);
  }
  return out;
}

}  // namespace simhost
