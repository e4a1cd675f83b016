#include "flightdynamics/models/FGLGear.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "flightdynamics/input_output/FGGroundCallback.h"
#include "flightdynamics/input_output/FGXMLElement.h"
#include "flightdynamics/models/FGMassBalance.h"

namespace flightdynamics {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
// Slip speed (ft/s) below which friction grows in proportion to the slip,
// small enough to bring a braked aircraft to rest, large enough that the
// proportional band stays stable at 125 steps per second. Below it a wheel
// whose contact point has come to rest sticks (below).
constexpr double kSlipRamp_fps = 0.5;
// A sticking tyre is held at its footprint by the sidewall and tread, a stiff
// spring that gives up to the friction limit: it deflects 0.05 ft under a
// force equal to its load (about 0.5 in at full braking grip) and is damped
// at 0.7 of critical for the load it carries. So a set brake holds against
// any force below its grip instead of creeping at the speed that balances
// the proportional band.
constexpr double kStickDeflectionPerLoad_ft = 0.05;
constexpr double kStickDampingRatio = 0.7;
constexpr double kGravity_fps2 = 32.174;
// Spin-down of a wheel off the ground, ft/s per second.
constexpr double kSpinDown_fps2 = 10.0;
// A brake applies as fast as its command rises, but lets go only as its
// pressure vents back through the brake valve: the braking follows a falling
// command with this time constant. Released at the instant the propellers
// come out of reverse, a brake that let go in no time let the reverse thrust
// left over roll the aircraft back.
constexpr double kBrakeReleaseTC_s = 0.25;

double Ramp(double slip_fps) { return std::clamp(slip_fps / kSlipRamp_fps, -1.0, 1.0); }

// The rows of a contact's compression table: 2 to 64 of them.
unsigned ContactTableRows(FGXMLElement& table, const std::string& what) {
  constexpr unsigned kMaxRows = 64;
  const unsigned rows = table.GetNumDataLines();
  if (rows < 2 || rows > kMaxRows) table.ThrowError(what + " needs 2 to " + std::to_string(kMaxRows) + " rows");
  return rows;
}

}  // namespace

FGLGear::FGLGear(FGPropertyManager& property_manager, FGXMLElement& element, int number) : ties_(&property_manager) {
  name_ = element.GetAttributeValue("name");
  std::string type = element.GetAttributeValue("type");
  if (type == "BOGEY") {
    type_ = ContactType::kBogey;
  } else if (type == "STRUCTURE") {
    type_ = ContactType::kStructure;
  } else {
    element.ThrowError("unknown contact type \"" + type + "\" of contact \"" + name_ + "\"");
  }
  element.CheckChildren({"location", "static_friction", "dynamic_friction", "rolling_friction", "braking_friction",
                         "spring_coeff", "spring_table", "damping_coeff", "damping_table", "damping_coeff_rebound",
                         "tire_spring_coeff", "max_steer", "brake_group", "retractable"},
                        "contact \"" + name_ + "\"");
  FGXMLElement* location = element.FindElement("location");
  if (!location) element.ThrowError("contact \"" + name_ + "\" has no <location>");
  location_in_ = location->GetTripletConvertTo("IN");
  auto read = [&element](const char* name, const char* unit, double& member) {
    if (!element.FindElement(name)) return;
    member = unit ? element.FindElementValueAsNumberConvertTo(name, unit) : element.FindElementValueAsNumber(name);
  };
  read("static_friction", nullptr, static_friction_);
  read("dynamic_friction", nullptr, dynamic_friction_);
  read("rolling_friction", nullptr, rolling_friction_);
  braking_friction_ = static_friction_;
  read("braking_friction", nullptr, braking_friction_);
  if (FGXMLElement* table = element.FindElement("spring_table")) {
    if (element.FindElement("spring_coeff")) {
      table->ThrowError("contact \"" + name_ + "\" has both <spring_coeff> and <spring_table>");
    }
    ReadSpringTable(*table);
  } else {
    if (!element.FindElement("spring_coeff")) element.ThrowError("contact \"" + name_ + "\" has no <spring_coeff>");
    read("spring_coeff", "LBS/FT", spring_);
    if (!(spring_ > 0.0)) {
      element.FindElement("spring_coeff")->ThrowError("the spring of contact \"" + name_ + "\" must be above 0");
    }
  }
  ReadDamping(element, "damping_coeff", damping_, is_square_damping_);
  damping_rebound_ = damping_;
  is_square_rebound_ = is_square_damping_;
  ReadDamping(element, "damping_coeff_rebound", damping_rebound_, is_square_rebound_);
  if (FGXMLElement* table = element.FindElement("damping_table")) ReadDampingTable(*table);
  if (FGXMLElement* tire = element.FindElement("tire_spring_coeff")) {
    read("tire_spring_coeff", "LBS/FT", tire_spring_);
    if (!(tire_spring_ > 0.0)) tire->ThrowError("the tyre spring of contact \"" + name_ + "\" must be above 0");
  }
  read("max_steer", "DEG", max_steer_deg_);
  double retractable = 0.0;
  read("retractable", nullptr, retractable);
  retractable_ = retractable != 0.0 && type_ == ContactType::kBogey;
  if (FGXMLElement* group = element.FindElement("brake_group")) {
    std::string g = group->GetDataLine();
    static const std::pair<const char*, BrakeGroup> kGroups[] = {
        {"NONE", BrakeGroup::kNone},     {"LEFT", BrakeGroup::kLeft}, {"RIGHT", BrakeGroup::kRight},
        {"CENTER", BrakeGroup::kCenter}, {"NOSE", BrakeGroup::kNose}, {"TAIL", BrakeGroup::kTail}};
    bool known = false;
    for (const auto& [text, value] : kGroups) {
      if (g == text) {
        brake_group_ = value;
        known = true;
      }
    }
    if (!known) group->ThrowError("unknown brake group \"" + g + "\"");
  }

  std::string base = "gear/unit[" + std::to_string(number) + "]/";
  ties_.Tie(base + "WOW", &WOW, false);
  ties_.Tie(base + "pos-norm", &GearPos, false);
  ties_.Tie(base + "tire-pressure-norm", &TirePressureNorm, false);
  ties_.Tie(base + "compression-ft", this, &FGLGear::GetCompLen);
  ties_.Tie(base + "stroke-ft", this, &FGLGear::GetStroke);
  ties_.Tie(base + "compression-velocity-fps", this, &FGLGear::GetCompVel);
  ties_.Tie(base + "wheel-speed-fps", this, &FGLGear::GetWheelSpeed);
  ties_.Tie(base + "steering-angle-deg", this, &FGLGear::GetSteerAngleDeg);
  ties_.Tie(base + "normal-force-lbs", this, &FGLGear::GetNormalForce);
  ties_.Tie(base + "z-position", this, &FGLGear::GetLocationZ, &FGLGear::SetLocationZ, false);
}

FGLGear::~FGLGear() = default;

void FGLGear::ReadDamping(FGXMLElement& element, const char* name, double& coefficient, bool& is_square) {
  FGXMLElement* damping = element.FindElement(name);
  if (!damping) return;
  // A square-law damper gives b v |v|; its coefficient has a unit of its own.
  std::string type = damping->GetAttributeValue("type");
  if (!type.empty() && type != "SQUARE" && type != "LINEAR") {
    damping->ThrowError("unknown damping type \"" + type + "\"");
  }
  is_square = type == "SQUARE" || damping->GetAttributeValue("unit") == "LBS/FT2/SEC2" ||
              damping->GetAttributeValue("unit") == "N/M2/SEC2";
  coefficient = damping->GetDataAsNumberConvertTo(is_square ? "LBS/FT2/SEC2" : "LBS/FT/SEC");
  if (coefficient < 0.0) damping->ThrowError("the damping of contact \"" + name_ + "\" cannot be negative");
}

void FGLGear::ReadSpringTable(FGXMLElement& table) {
  const unsigned rows = ContactTableRows(table, "the spring table of contact \"" + name_ + "\"");
  for (unsigned i = 0; i < rows; ++i) {
    const int line = table.GetDataLineSourceLine(i);
    const std::vector<double> row = table.GetDataLineAsNumbers(i);
    if (row.size() != 2 || !std::isfinite(row[0]) || !std::isfinite(row[1])) {
      table.ThrowErrorAtLine(line, "a spring table row is a compression (in) and a force (lbs)");
    }
    const double compression_ft = row[0] / 12.0, force_lbs = row[1];
    if (i == 0 && (compression_ft != 0.0 || force_lbs < 0.0)) {
      table.ThrowErrorAtLine(line, "the spring table starts at no compression with a force of 0 or more");
    }
    // The force rises with the compression, so the strut has one rest for a load.
    if (i > 0 && (compression_ft <= spring_table_ft_.back() || force_lbs <= spring_table_lbs_.back())) {
      table.ThrowErrorAtLine(line, "the spring table's compression and force must rise from row to row");
    }
    spring_table_ft_.push_back(compression_ft);
    spring_table_lbs_.push_back(force_lbs);
  }
}

void FGLGear::ReadDampingTable(FGXMLElement& table) {
  const unsigned rows = ContactTableRows(table, "the damping table of contact \"" + name_ + "\"");
  for (unsigned i = 0; i < rows; ++i) {
    const int line = table.GetDataLineSourceLine(i);
    const std::vector<double> row = table.GetDataLineAsNumbers(i);
    if (row.size() != 2 || !std::isfinite(row[0]) || !std::isfinite(row[1]) || row[1] < 0.0) {
      table.ThrowErrorAtLine(line, "a damping table row is a compression (in) and a factor of 0 or more");
    }
    const double compression_ft = row[0] / 12.0;
    if (i == 0 && compression_ft != 0.0) table.ThrowErrorAtLine(line, "the damping table starts at no compression");
    if (i > 0 && compression_ft <= damping_table_ft_.back()) {
      table.ThrowErrorAtLine(line, "the damping table's compression must rise from row to row");
    }
    damping_table_ft_.push_back(compression_ft);
    damping_table_factor_.push_back(row[1]);
  }
}

double FGLGear::GetDampingFactor(double compression_ft) const {
  if (damping_table_ft_.empty()) return 1.0;
  if (!(compression_ft > 0.0)) return damping_table_factor_.front();
  size_t i = 1;
  while (i < damping_table_ft_.size() && compression_ft > damping_table_ft_[i]) ++i;
  if (i == damping_table_ft_.size()) return damping_table_factor_.back();
  const double x0 = damping_table_ft_[i - 1], x1 = damping_table_ft_[i];
  const double f0 = damping_table_factor_[i - 1], f1 = damping_table_factor_[i];
  return f0 + (f1 - f0) * (compression_ft - x0) / (x1 - x0);
}

double FGLGear::GetStrutSpringForce(double compression_ft) const {
  if (spring_table_ft_.empty()) return spring_ * std::max(compression_ft, 0.0);
  if (!(compression_ft > 0.0)) return spring_table_lbs_.front();
  // The segment holding the compression, or the last one beyond the table.
  size_t i = 1;
  while (i + 1 < spring_table_ft_.size() && compression_ft > spring_table_ft_[i]) ++i;
  const double x0 = spring_table_ft_[i - 1], x1 = spring_table_ft_[i];
  const double f0 = spring_table_lbs_[i - 1], f1 = spring_table_lbs_[i];
  return f0 + (f1 - f0) * (compression_ft - x0) / (x1 - x0);
}

double FGLGear::GetSpringForce(double compression_ft) const {
  if (!(compression_ft > 0.0)) return 0.0;
  if (tire_spring_ <= 0.0) return GetStrutSpringForce(compression_ft);
  return tire_spring_ * (compression_ft - SolveStroke(compression_ft, 0.0, 0.0));
}

double FGLGear::GetDamperForce(double stroke_ft, double speed_fps) const {
  if (speed_fps >= 0.0) {
    const double closing = is_square_damping_ ? damping_ * speed_fps * speed_fps : damping_ * speed_fps;
    return closing * GetDampingFactor(stroke_ft);
  }
  return is_square_rebound_ ? -damping_rebound_ * speed_fps * speed_fps : damping_rebound_ * speed_fps;
}

double FGLGear::SolveStroke(double compression_ft, double from_ft, double dt) const {
  // What the strut gives less what the tyre carries rises with the stroke:
  // the spring and the damper grow with it, the tyre's deflection shrinks.
  // So there is one stroke where they meet, found by halving.
  auto excess = [&](double stroke_ft) {
    const double speed_fps = dt > 0.0 ? (stroke_ft - from_ft) / dt : 0.0;
    const double tire_lbs = tire_spring_ * std::max(compression_ft - stroke_ft, 0.0);
    return GetStrutSpringForce(stroke_ft) + GetDamperForce(stroke_ft, speed_fps) - tire_lbs;
  };
  // Fully extended, the strut holds the tyre's force up to its preload.
  if (excess(0.0) >= 0.0) return 0.0;
  double low = 0.0, high = std::max(compression_ft, from_ft);
  for (int i = 0; i < 60 && high - low > 1e-12; ++i) {
    const double mid = 0.5 * (low + high);
    (excess(mid) < 0.0 ? low : high) = mid;
  }
  return 0.5 * (low + high);
}

void FGLGear::Reset() {
  WOW = false;
  was_in_contact_ = false;
  is_sticking_ = false;
  stick_roll_ft_ = stick_side_ft_ = 0.0;
  compress_length_ft_ = 0.0;
  stroke_ft_ = 0.0;
  compress_speed_fps_ = 0.0;
  normal_force_lbs_ = 0.0;
  brake_ = 0.0;
  body_force_ = FGColumnVector3();
  moment_ = FGColumnVector3();
}

const FGColumnVector3& FGLGear::GetBodyForces(const Inputs& in) {
  bool bogey = type_ == ContactType::kBogey;
  bool castering = bogey && max_steer_deg_ >= 360.0;
  steer_angle_deg_ = bogey && !castering ? in.SteerPosNorm * max_steer_deg_ : 0.0;
  double command = brake_group_ == BrakeGroup::kNone ? 0.0 : in.BrakePos[static_cast<int>(brake_group_)];
  // A command that is not a number lets the brake go.
  command = command > 0.0 ? std::min(command, 1.0) : 0.0;
  if (command >= brake_ || !(in.dt > 0.0)) {
    brake_ = std::max(command, brake_);
  } else {
    brake_ = command + (brake_ - command) * std::exp(-in.dt / kBrakeReleaseTC_s);
  }

  auto spin_down = [&] {
    double slower = std::max(std::abs(wheel_speed_fps_) - kSpinDown_fps2 * in.dt, 0.0);
    wheel_speed_fps_ = std::copysign(slower, wheel_speed_fps_);
  };
  if (retractable_ && !GearDown) {
    Reset();
    spin_down();
    return body_force_;
  }

  FGColumnVector3 r = FGMassBalance::StructuralToBody(location_in_, in.XYZcg);
  FGMatrix33 Tl2ec = in.Tec2l.Transposed();
  FGLocation point(in.Location.GetECEF() + Tl2ec * (in.Tb2l * r));
  FGColumnVector3 normal, ground_velocity;
  double height = in.Ground ? in.Ground->GetContactHeight(in.Time, point, normal, ground_velocity) : 1.0;
  if (height >= 0.0) {
    Reset();
    spin_down();
    return body_force_;
  }

  bool is_first_contact = !was_in_contact_;
  was_in_contact_ = true;
  WOW = true;
  compress_length_ft_ = -height;
  // Local frame: `down` is the ground normal (toward the Earth's centre).
  FGColumnVector3 down = (in.Tec2l * normal).Normalized();
  FGColumnVector3 v = in.Tb2l * (in.UVW + CrossProduct(in.PQR, r)) - in.Tec2l * ground_velocity;
  compress_speed_fps_ = DotProduct(v, down);
  if (tire_spring_ > 0.0) {
    // A unit found pressed in deeper than its closing speed brings it in two
    // steps was put there (a start or a reposition on the ground), not flown
    // there: its strut starts where it rests under that compression.
    if (is_first_contact && compress_length_ft_ > 2.0 * std::max(compress_speed_fps_, 0.0) * in.dt) {
      stroke_ft_ = SolveStroke(compress_length_ft_, 0.0, 0.0);
    }
    // The tyre in series: the stroke moves only as far as the tyre's force
    // drives it against the strut's spring and damper within the step.
    stroke_ft_ = SolveStroke(compress_length_ft_, stroke_ft_, in.dt);
    normal_force_lbs_ = tire_spring_ * std::max(compress_length_ft_ - stroke_ft_, 0.0);
  } else {
    // The unit touched somewhere within the last step, so it has not been
    // compressing at its full speed for a whole step: the damper takes no
    // more than the speed that reaches the present compression in one step.
    // Taking the full speed would push a fast, stiff unit out harder than it
    // came in.
    double speed = compress_speed_fps_;
    if (is_first_contact && in.dt > 0.0) speed = std::min(speed, compress_length_ft_ / in.dt);
    double damper_lbs = GetDamperForce(compress_length_ft_, speed);
    // Held over a whole step, a damper stronger than the aircraft's mass over
    // the step would not just stop the strut's motion but reverse it, feeding
    // energy in: it takes at most the force that stops the motion in one step.
    if (in.dt > 0.0 && in.Mass > 0.0) {
      double stopping_lbs = in.Mass * std::abs(speed) / in.dt;
      damper_lbs = std::clamp(damper_lbs, -stopping_lbs, stopping_lbs);
    }
    stroke_ft_ = compress_length_ft_;
    normal_force_lbs_ = std::max(GetSpringForce(compress_length_ft_) + damper_lbs, 0.0);
  }
  double N = normal_force_lbs_;

  FGColumnVector3 v_ground = v - down * DotProduct(v, down);
  FGColumnVector3 friction;
  if (bogey) {
    double steer = steer_angle_deg_ * kDegToRad;
    FGColumnVector3 roll = in.Tb2l * FGColumnVector3(std::cos(steer), std::sin(steer), 0.0);
    roll = (roll - down * DotProduct(roll, down)).Normalized();
    FGColumnVector3 side = CrossProduct(down, roll);
    double v_roll = DotProduct(v_ground, roll);
    double v_side = DotProduct(v_ground, side);
    wheel_speed_fps_ = v_roll;
    // A braked wheel that rolls grips at most at its braking friction (the
    // antiskid keeps it short of a skid); the static friction holds only a
    // footprint at rest, below.
    double mu_roll = rolling_friction_ * (1.0 - brake_) + braking_friction_ * brake_;
    double mu_hold = rolling_friction_ * (1.0 - brake_) + static_friction_ * brake_;
    // Static friction while the tyre grips, falling to dynamic once it slides.
    double blend = std::clamp((std::abs(v_side) - kSlipRamp_fps) / kSlipRamp_fps, 0.0, 1.0);
    double mu_side = castering ? 0.0 : static_friction_ + (dynamic_friction_ - static_friction_) * blend;
    double f_roll = -Ramp(v_roll) * mu_roll * N;
    double f_side = -Ramp(v_side) * mu_side * N;
    // The footprint sticks once the contact point has come to rest and lets
    // go once it moves faster than the proportional band again, where the
    // friction is whole: the two laws meet at the friction limit.
    double ground_speed = std::hypot(v_roll, v_side);
    if (!is_sticking_ && ground_speed < kSlipRamp_fps) {
      is_sticking_ = true;
      stick_roll_ft_ = stick_side_ft_ = 0.0;
    } else if (is_sticking_ && ground_speed >= kSlipRamp_fps) {
      is_sticking_ = false;
    }
    if (is_sticking_ && N > 0.0) {
      double k = N / kStickDeflectionPerLoad_ft;
      double c = 2.0 * kStickDampingRatio * std::sqrt(k * N / kGravity_fps2);
      // A footprint pulled past its grip slides: its anchor drags along.
      auto stick = [&](double& deflection_ft, double v, double limit) {
        deflection_ft = std::clamp(deflection_ft + v * in.dt, -limit / k, limit / k);
        return std::clamp(-(k * deflection_ft + c * v), -limit, limit);
      };
      f_roll = stick(stick_roll_ft_, v_roll, mu_hold * N);
      f_side = stick(stick_side_ft_, v_side, mu_side * N);
    }
    friction = roll * f_roll + side * f_side;
  } else {
    double speed = v_ground.Magnitude();
    friction = v_ground.Normalized() * (-Ramp(speed) * dynamic_friction_ * N);
  }
  FGColumnVector3 local = friction - down * N;
  body_force_ = in.Tl2b * local;
  moment_ = CrossProduct(r, body_force_);
  return body_force_;
}

}  // namespace flightdynamics
