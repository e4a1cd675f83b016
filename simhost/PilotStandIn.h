#pragma once
// The host's stand-in for a pilot hand flying by target: holds a pitch
// attitude or a vertical speed through the elevator axis, a bank through the
// aileron axis and a heading through the rudder pedals (on the ground they
// steer the nose wheel too), with small controllers of its own. Nothing here knows the
// aircraft beyond its being a conventional one: the gains are soft enough for
// any airliner's response.
#include <optional>

namespace simhost {

struct PilotSenses {
  double pitch_deg = 0;  // nose up positive
  double bank_deg = 0;   // right wing down positive
  double vertical_speed_fpm = 0;
  double heading_deg = 0;  // true
  double airspeed_kt = 0;  // indicated; 0 when not known
};

struct PilotControls {
  std::optional<double> elevator;  // -1..1, nose up positive
  std::optional<double> aileron;   // -1..1, roll right positive
  std::optional<double> rudder;    // -1..1, nose right positive
};

class PilotStandIn {
 public:
  void HoldPitch(double pitch_deg);
  void HoldVerticalSpeed(double vertical_speed_fpm);
  void HoldBank(double bank_deg);
  void HoldHeading(double heading_deg);
  void Release();
  bool Flying() const { return pitch_mode_ != PitchMode::kOff || bank_held_ || heading_held_; }

  // One frame: the axis positions the pilot holds (none for a channel not held).
  PilotControls Step(const PilotSenses& senses, double dt_s);

 private:
  enum class PitchMode { kOff, kPitch, kVerticalSpeed };
  struct Loop {
    double integral = 0;
    std::optional<double> last_error;
    void Reset() { *this = {}; }
  };
  PitchMode pitch_mode_ = PitchMode::kOff;
  double pitch_target_deg_ = 0;
  double vs_target_fpm_ = 0;
  bool bank_held_ = false;
  double bank_target_deg_ = 0;
  bool heading_held_ = false;
  double heading_target_deg_ = 0;
  Loop pitch_loop_, vs_loop_, bank_loop_, heading_loop_;
};

}  // namespace simhost
