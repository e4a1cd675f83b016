#include <algorithm>

#include "blocks/FlightControlsSystemData.h"
#include "systems/FlightControlsSteps.h"

// The alternate extension lowers the gear without hydraulic pressure: the
// upper release handle (behind the selector door) lets go of the main gear's
// uplocks, the floor box's handle the nose gear's. A released leg pushes its
// door open and falls by its weight and the airflow. The nose leg locks by
// itself; the main legs hang short of their down locks until the floor box's
// hand pump pushes their side braces over centre.
namespace {

constexpr double kDoorFreeFallRate = 0.125;  // per gear step: a released door swings open in 8 steps (0.3 s)
constexpr double kLegFreeFallRate = 0.01;    // per gear step: a leg falls free in 100 steps (4 s)
// Where a main leg hangs on its unlocked side brace: short of the point
// where the flight model takes a leg as down, so it carries nothing yet.
constexpr double kMainFreeFallStop = 0.85;
// Per gear step of a pumping sequence: the last 0.15 of travel takes three
// of the pump's half strokes of 100 steps.
constexpr double kMainPumpRate = 0.0005;

// A released leg: its door first, then the leg down to where it stops.
// The block is packed, so its fields are copied, never bound by reference.
struct FreeLeg {
  double pos;   // 0 up .. 1 down
  double door;  // 0 closed .. 1 open
};
FreeLeg FallFree(FreeLeg g, double stop) {
  if (g.pos >= stop) return g;
  g.door = std::min(g.door + kDoorFreeFallRate, 1.0);
  if (g.door >= 1.0) g.pos = std::min(g.pos + kLegFreeFallRate, stop);
  return g;
}

// The hand pump's pressure on a main leg's lock actuator.
float PumpIntoLock(float pos, bool is_pumping) {
  if (!is_pumping || pos < kMainFreeFallStop || pos >= 1.0f) return pos;
  return static_cast<float>(std::min(pos + kMainPumpRate, 1.0));
}

}  // namespace

void StepAlternateGearExtension(FlightControlsSystemData& fc, const FlightControlsState& st,
                                const FlightControlsInputs& in) {
  const auto& s = fc.sensors;
  auto& out = fc.out;
  if (in.is_alt_gear_selector_door_open && s.alt_TOP_handle_pulled) {
    const FreeLeg left = FallFree({out.GearPosL, out.GearDoorL}, kMainFreeFallStop);
    const FreeLeg right = FallFree({out.GearPosR, out.GearDoorR}, kMainFreeFallStop);
    out.GearPosL = static_cast<float>(left.pos);
    out.GearDoorL = left.door;
    out.GearPosR = static_cast<float>(right.pos);
    out.GearDoorR = right.door;
  }
  if (s.alt_BTM_box_open && s.alt_BTM_handle_pulled) {
    const FreeLeg nose = FallFree({out.GearPosC, out.GearDoorC}, 1.0);
    out.GearPosC = static_cast<float>(nose.pos);
    out.GearDoorC = nose.door;
  }
  // The pump strokes while its sequence runs; a closed box holds it stowed.
  const bool is_pumping = st.hand_pump_state != 0 && s.alt_BTM_box_open;
  out.GearPosL = PumpIntoLock(out.GearPosL, is_pumping);
  out.GearPosR = PumpIntoLock(out.GearPosR, is_pumping);
}

void StepAlternateGearLamps(FlightControlsSystemData& fc, const FlightControlsInputs& in) {
  auto& out = fc.out;
  // The verification switch tests the down locks: a lamp lights for each leg
  // locked down, and nothing else lights it (the lamp test works on top).
  const bool is_verifying = in.is_gear_lights_powered && fc.sensors.alt_BTM_ver_switch_on != 0;
  out.gearL_alt_ind = is_verifying && out.GearPosL >= 1.0f ? 1 : 0;
  out.gearC_alt_ind = is_verifying && out.GearPosC >= 1.0f ? 1 : 0;
  out.gearR_alt_ind = is_verifying && out.GearPosR >= 1.0f ? 1 : 0;
}
