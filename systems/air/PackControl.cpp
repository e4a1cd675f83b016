#include "systems/air/PackControl.h"

#include <algorithm>
#include <cmath>

namespace {

// Each pack-flow case is a line from a at 0 ft to b at 25000 ft, flat outside.
LookupCurve PackFlowCurve(double a, double b) {
  return {{0, 25000, 50000, 50000, 50000, 50000, 50000, 50000}, {a, b, b, b, b, b, b, b}};
}

// Truncation toward zero of a value the callers keep well inside int32.
int32_t TruncateToInt32(double value_ft) {
  const double held = std::clamp(std::trunc(value_ft), -2147483648.0, 2147483647.0);
  return static_cast<int32_t>(held);
}

constexpr uint16_t kRecircFanStartCalls = 1168;

}  // namespace

uint8_t EngineBleedMode(uint8_t bleed_switch, uint8_t mode_selector, uint8_t current_mode) {
  if (bleed_switch == 0) return 0;
  switch (mode_selector) {
    case 1: return 1;
    case 0: return 2;
    case 2: return 3;
    default: return current_mode;
  }
}

uint8_t CabinTemperatureSetpoint(uint16_t raw) { return raw < 6000 ? 22 : static_cast<uint8_t>(raw / 5461 + 15); }

uint8_t FlightCompartmentTemperatureSetpoint(uint16_t raw) { return static_cast<uint8_t>(raw / 5461 + 15); }

int32_t SelectedLandingAltitude(uint16_t raw) { return TruncateToInt32((65535 - raw) / 4.096 - 2000); }

double ForwardOutflowValveCommand(uint16_t raw, bool is_emergency_open) {
  if (is_emergency_open) return 1.0;
  return raw < 0x4000 ? 0.0 : raw / 65536.0;
}

double PackFlowDemand(const PackFlowConditions& c) {
  const bool both = c.engines_above_40 == 2;
  const bool one = c.engines_above_40 == 1;
  const uint8_t mode = c.bleed_mode_selector;
  const bool normal_or_max = mode == 0 || mode == 2;
  double a = 0, b = 0;
  if (both && mode == 2 && !c.is_either_pack_off) {
    a = 90, b = 68;
  } else if (both && mode == 0 && !c.is_either_pack_off) {
    a = 77, b = 55;
  } else if (both && mode == 2) {
    a = 62, b = 46;
  } else if (one && normal_or_max && c.is_on_ground) {
    a = b = 45;
  } else if (both && mode == 0) {
    a = 54, b = 39;
  } else if (both && mode == 1 && !c.is_either_pack_off) {
    a = b = 38;
  } else if (one && normal_or_max) {
    a = b = 38;
  } else if (both && mode == 1) {
    a = b = 36.5;
  } else {
    return 0;
  }
  return PackFlowCurve(a, b).Evaluate(c.altitude_ft);
}

void StepPressurizationMode(PressurizationSchedule& s, const PressurizationInputs& in) {
  uint8_t& mode = s.pressurizationMode;
  const bool wow = in.is_on_ground;
  const double alt = in.altitude_ft;
  if (in.nh_pct[0] < 40 && in.nh_pct[1] < 40) mode = 0;
  if (in.is_any_pack_running && mode == 0 && (in.nh_pct[0] > 40 || in.nh_pct[1] > 40)) mode = 1;
  if (mode == 1 && !wow && (s.climbCallCount > 9600 || alt > s.takeoffFieldAltitude + 5000.0)) mode = 2;
  if (mode != 3) s.returnAltitude = -1;
  if ((mode == 1 || mode == 2) && wow && s.highestAltitude > static_cast<int64_t>(s.takeoffFieldAltitude) + 500) {
    if (mode == 1) s.returnAltitude = s.takeoffFieldAltitude;
    mode = 3;
  }
  if (s.groundCallCount > 960 && mode == 3) mode = 0;
  if (mode == 0 && !wow) mode = 2;
  s.climbCallCount = (wow || mode != 1) ? 0 : s.climbCallCount + 1;
  if (mode == 1 || mode == 2) {
    if (alt > s.highestAltitude) s.highestAltitude = TruncateToInt32(alt);
  } else {
    s.highestAltitude = 0;
  }
  s.groundCallCount = (wow && mode == 2) ? s.groundCallCount + 1 : 0;
  if (wow && mode == 1) s.takeoffFieldAltitude = TruncateToInt32(alt);
}

void ScheduleCabinTarget(const PressurizationSchedule& s, double altitude_ft, double vertical_speed_ftmin,
                         int32_t selected_landing_altitude_ft, double& target_ft, double& rate_limit_ftmin) {
  constexpr double kTargetMargin_ft = 400;
  const uint8_t mode = s.pressurizationMode;
  if (mode == 1) {
    target_ft = std::max(CabinAltitudeScheduleCurve.Evaluate(altitude_ft), static_cast<double>(s.takeoffFieldAltitude)) -
                kTargetMargin_ft;
    rate_limit_ftmin = 1200;
  } else if (mode == 2) {
    target_ft = std::max(CabinAltitudeScheduleCurve.Evaluate(altitude_ft), static_cast<double>(selected_landing_altitude_ft)) -
                kTargetMargin_ft;
  }
  // Faster cabin rates while the aircraft climbs or descends fast; exactly
  // 2300 ft/min keeps the limit as it was.
  const double v = std::fabs(vertical_speed_ftmin);
  if (v > 3000)
    rate_limit_ftmin = 1000;
  else if (v > 2300)
    rate_limit_ftmin = 700;
  else if (v < 2300)
    rate_limit_ftmin = 300;
  if (vertical_speed_ftmin > 0) rate_limit_ftmin = 1000;
  if (mode == 3) {
    target_ft = s.returnAltitude != -1 ? s.returnAltitude : selected_landing_altitude_ft;
    rate_limit_ftmin = 500;
  }
}

void StepRecirculationFan(uint8_t& state, uint16_t& timer, const RecirculationFanInputs& in) {
  const bool on = in.is_powered && in.is_switched_on;
  if (state == 0) timer = kRecircFanStartCalls;
  if (timer != 0) --timer;
  if (state != 0) state = timer == 0 ? 2 : 1;
  if (on && state == 0) {
    state = 1;
    timer = kRecircFanStartCalls;
  }
  if (!in.is_switched_on)
    state = 0;
  else if (state == 0)
    state = 1;
  if (state == 2 && (in.is_either_pack_off || in.is_starter_engaged)) state = 1;
  if (!on) state = 0;
}

int32_t NextCoolingFanSpeed(int32_t speed, uint8_t state) {
  double next;
  if (state == 2)
    next = std::min((speed * 13.0 + 1050) / 14, 1000.0);
  else if (state == 1)
    next = std::min((speed * 13.0 + 800) / 14, 600.0);
  else
    next = (speed * 10.0 - 200) / 11;
  return std::max(TruncateToInt32(next), 0);
}
