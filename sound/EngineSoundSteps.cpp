#include "sound/EngineSoundSteps.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

namespace c = engine_curves;

// 24.12 degrees: the blade angle from which the blades take the full
// airspeed share.
constexpr double kFullBladeAirspeedAngle_rad = 0.42105263157894735;
constexpr double kBladeAirspeedPerKnot = 0.0083333;  // 1/120 kt
constexpr double kRecordingRate_hz = 22050;
constexpr float kMinBandCentre_hz = 30;
constexpr float kMaxBandCentre_hz = 11000;
constexpr float kMinBandGain = 0.33f;
constexpr float kMaxBandGain = 7;
constexpr double kStopBladeAngle_deg = 30;
constexpr int kStopRpmAbove = 270;
constexpr int kStopRpmBelow = 700;

// The filtered speed truncated toward zero; a result beyond the 32-bit range
// (only from absurd accelerations) is held to it instead of converted out
// of range.
int32_t TruncateRpm(double value) {
  if (!std::isfinite(value)) return 0;
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(std::clamp(std::trunc(value), kMin, kMax));
}

double BladeAirspeed(double cas_kt, double blade_angle_rad) {
  return std::min(1.0, std::max(0.0, kBladeAirspeedPerKnot * cas_kt) *
                           std::min(blade_angle_rad / kFullBladeAirspeedAngle_rad, 1.0));
}

float Clamp(double value, float low, float high) { return std::clamp(static_cast<float>(value), low, high); }

}  // namespace

void EngineSoundSteps::Update(uint32_t pass, float p) {
  if (pass % kStepPasses != 0) return;
  FilterInputs();
  UpdateN1Sounds(p);
  UpdateEngineSounds(p);
}

void EngineSoundSteps::FilterInputs() {
  EngineChannelState& e1 = state_.engines[0];
  EngineChannelState& e2 = state_.engines[1];
  const double a = in_.ax_fps2;
  // The two speed filters differ on purpose: engine 1 keeps 8 parts in 9
  // and adds the acceleration term, engine 2 keeps 6 parts in 7 and
  // subtracts it, so the two sides never sound exactly alike while the
  // speed changes.
  e1.prop_rpm_filtered = TruncateRpm((8.0 * e1.prop_rpm_filtered + in_.prop_rpm[0] + 2.5 * a) / 9.0);
  e1.blade_angle_filtered = (16.0 * e1.blade_angle_filtered + in_.blade_angle_rad[0]) / 17.0;
  e1.blade_airspeed = BladeAirspeed(in_.cas_kt, e1.blade_angle_filtered);
  e2.prop_rpm_filtered = TruncateRpm((6.0 * e2.prop_rpm_filtered + in_.prop_rpm[1] - 2.5 * a) / 7.0);
  e2.blade_angle_filtered = (16.0 * e2.blade_angle_filtered + in_.blade_angle_rad[1]) / 17.0;
  e2.blade_airspeed = BladeAirspeed(in_.cas_kt, e2.blade_angle_filtered);
  for (int e = 0; e < kEngineCount; ++e) {
    EngineChannelState& s = state_.engines[e];
    const float t = (25.0f * s.excess_torque_filtered + static_cast<float>(in_.excess_torque_ftlb[e])) / 26.0f;
    // An excess torque beyond the float range would stick at infinity.
    if (std::isfinite(t)) s.excess_torque_filtered = t;
  }
}

void EngineSoundSteps::UpdateN1Sounds(float p) {
  // From the camera class 2 outside view the engine cores are left as they
  // are: neither played nor stopped.
  if (in_.view_type == 2 && in_.camera_class == 2) return;
  const LookupCurve& level_curve = in_.view_type == 1 || in_.view_type == 4 ? c::kN1LevelInside : c::kN1LevelOutside;
  double k = 1;
  if (in_.view_type == 2) {
    // Outside, the cores are loudest ahead of the aircraft in fast flight.
    k = 1 + std::cos(in_.listener_heading_rad) * std::min(std::fabs(in_.cas_kt) / 250.0, 1.0);
  }
  for (int e = 0; e < kEngineCount; ++e) {
    EngineChannelState& s = state_.engines[e];
    s.n1_level = static_cast<float>(
        (10.0 * s.n1_level + level_curve.Evaluate(in_.nh_pct[e]) * c::kN1LevelFactor.Evaluate(s.blade_airspeed)) /
        11.0);
    s.n1_ratio = static_cast<float>((10.0 * s.n1_ratio + c::kN1Ratio.Evaluate(in_.nh_pct[e])) / 11.0);
  }
  for (int e = 0; e < kEngineCount; ++e) {
    const EngineChannelState& s = state_.engines[e];
    voices_.Play(EngineSoundIndex(e, kN1Sound), static_cast<float>(s.n1_level * k), s.n1_ratio * p);
  }
}

void EngineSoundSteps::UpdateEngineSounds(float p) {
  const bool is_outside = in_.view_type == 2;
  for (int e = 0; e < kEngineCount; ++e) {
    const double r = state_.engines[e].prop_rpm_filtered;
    voices_.Play(EngineSoundIndex(e, kFeatherSound), static_cast<float>(c::kFeatherLevel.Evaluate(r)),
                 static_cast<float>(c::kFeatherRatio.Evaluate(r) * p));
  }

  for (int e = 0; e < kEngineCount; ++e) {
    EngineChannelState& s = state_.engines[e];
    const double r = s.prop_rpm_filtered;
    const double b = s.BladeDegrees();
    const double f = s.blade_airspeed;
    audio::EqualiserBand& band0 = s.equaliser.bands[0];
    audio::EqualiserBand& band1 = s.equaliser.bands[1];
    band0.frequency_center = Clamp(c::kBand0Centre.Evaluate(b) * kRecordingRate_hz, kMinBandCentre_hz, kMaxBandCentre_hz);
    band0.gain = Clamp(is_outside ? c::kBand0GainOutside.Evaluate(b) : c::kBand0GainInside.Evaluate(b), kMinBandGain,
                       kMaxBandGain);
    // Engine 2's band sits 0.1 % above engine 1's, so that the two idle
    // sounds are not shaped identically.
    const double detune = e == 1 ? 1.001 : 1.0;
    band1.frequency_center =
        Clamp(c::kBand1Centre.Evaluate(r) * kRecordingRate_hz * detune, kMinBandCentre_hz, kMaxBandCentre_hz);
    band1.gain = Clamp(c::kBand1Gain.Evaluate(b) * c::kBand1GainFactor.Evaluate(f), kMinBandGain, kMaxBandGain);

    const int idle = EngineSoundIndex(e, is_outside ? kIdleOutsideSound : kIdleInsideSound);
    voices_.SetEqualiser(idle, s.equaliser);
    const double level = c::kIdleLevelByF.Evaluate(f) * c::kIdleLevelByR.Evaluate(r) * c::kIdleLevelByB.Evaluate(b) *
                         c::kIdleLevelByTorque.Evaluate(in_.prop_torque_pct[e]) *
                         c::kIdleLevelByT.Evaluate(s.excess_torque_filtered) * 1.45;
    voices_.Play(idle, static_cast<float>(level), static_cast<float>(r * 0.001515 * p));
  }

  const double view_scale = is_outside ? 2.5 : 1.5;
  for (int e = 0; e < kEngineCount; ++e) {
    const EngineChannelState& s = state_.engines[e];
    const double r = s.prop_rpm_filtered;
    const double b = s.BladeDegrees();
    const double level = c::kFlightLevelByF.Evaluate(s.blade_airspeed) * c::kFlightLevelByR.Evaluate(r) *
                         c::kFlightLevelByB.Evaluate(b) * c::kFlightLevelByTorque.Evaluate(in_.prop_torque_pct[e]) *
                         view_scale * 1.2;
    voices_.Play(EngineSoundIndex(e, kFlightSound), static_cast<float>(level), static_cast<float>(r * 0.000985 * p));
  }

  for (int e = 0; e < kEngineCount; ++e) {
    EngineChannelState& s = state_.engines[e];
    if (s.stop_hold_off != 0) --s.stop_hold_off;
    // The blades coming off a coarse angle at low speed: the propeller
    // running down after shut-down.
    const double blade_deg = in_.blade_angle_rad[e] * 57.29577951308232;
    const int rpm = in_.prop_rpm[e];
    if (blade_deg > kStopBladeAngle_deg && rpm > kStopRpmAbove && rpm < kStopRpmBelow && s.stop_hold_off == 0) {
      voices_.Play(EngineSoundIndex(e, kPropStopSound), static_cast<float>(0.666 * view_scale),
                   p * (e == 0 ? 1.045f : 1.04535f));
      s.stop_hold_off = kStopHoldOffSteps;
    }
  }
}
