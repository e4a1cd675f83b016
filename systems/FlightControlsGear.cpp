#include <algorithm>
#include <atomic>
#include <cmath>

#include "blocks/FlightControlsSystemData.h"
#include "framework/Units.h"
#include "systems/FlightControlsSteps.h"

namespace {

using units::kFeetPerMetre;
using units::kRadPerDeg;

constexpr uint16_t kGearStepPasses = 5;       // the gear runs on every fifth pass
constexpr double kGearMinPsi = 800.0;         // below this nothing moves
constexpr double kGearFullRangePsi = 1200.0;  // full rate 1200 psi above the minimum
constexpr double kDoorRate = 0.0625;          // per gear step at full pressure
constexpr double kLegRate = 0.0078125;
constexpr uint16_t kDoorCloseDelayDown = 224;  // gear steps the doors stay open after extension
constexpr uint16_t kDoorCloseDelayUp = 8;      // and after retraction

constexpr double kCollapseBelowFt = 11.0;
constexpr double kCollapseClearAboveFt = 13.0;
constexpr double kCollapsedMain = 0.545;
constexpr double kCollapsedNose = 0.03;
constexpr double kMainCollapseBankRad = 10.0 * kRadPerDeg;
constexpr double kNoseCollapsePitchRad = 3.1 * kRadPerDeg;
constexpr double kLegInTransitReturn = 0.0011;  // fluid one moving leg takes
constexpr uint8_t kGearLightsLoad = 2;

// One gear leg with its door (copied out of the packed block), and how fast
// and how late it moves.
struct GearLeg {
  double pos;   // 0 up .. 1 down
  double door;  // 0 closed .. 1 open
  uint16_t counter;
};
struct GearLegRates {
  double door_rate;
  double leg_rate;
  uint16_t delay_extend;
  uint16_t delay_retract;
};

// Counts the door delay down; the door moves once it has run out.
void MoveDoorAfterDelay(GearLeg& g, double step) {
  if (g.counter > 0) --g.counter;
  if (g.counter == 0) g.door = std::clamp(g.door + step, 0.0, 1.0);
}

// Doors open, the leg travels, then the doors close after a delay.
void SequenceLeg(GearLeg& g, const GearLegRates& r, bool is_handle_down) {
  if (is_handle_down) {
    if (g.pos < 1.0 && g.door == 0.0 && g.counter == 0) g.counter = r.delay_extend;
    if (g.pos < 1.0 && g.door < 1.0) MoveDoorAfterDelay(g, r.door_rate);
    if (g.pos < 1.0 && g.door >= 1.0) {
      g.pos = std::min(g.pos + r.leg_rate, 1.0);
      if (g.pos >= 1.0) g.counter = kDoorCloseDelayDown;
    }
    if (g.pos >= 1.0 && g.door > 0.0) MoveDoorAfterDelay(g, -r.door_rate);
  } else {
    if (g.pos > 0.0 && g.door == 0.0 && g.counter == 0) g.counter = r.delay_retract;
    if (g.pos > 0.0 && g.door < 1.0) MoveDoorAfterDelay(g, r.door_rate);
    if (g.pos > 0.0 && g.door >= 1.0) {
      g.pos = std::max(g.pos - r.leg_rate, 0.0);
      if (g.pos <= 0.0) g.counter = kDoorCloseDelayUp;
    }
    if (g.pos <= 0.0 && g.door > 0.0) MoveDoorAfterDelay(g, -r.door_rate);
  }
}

// A leg with the collapse failure gives way near the ground; it stays down
// on its side while the aircraft leans onto it.
float CollapseLeg(float pos, uint8_t failure, uint8_t& collapsed, bool& is_sound_due, double height_ft, bool is_leaning,
                  double collapsed_pos) {
  const bool is_failed_low = (failure & 0x01) && height_ft < kCollapseBelowFt;
  if (is_failed_low && !collapsed) pos = static_cast<float>(collapsed_pos);
  if (is_failed_low && is_leaning) {
    if (!collapsed) is_sound_due = true;
    collapsed = 1;
  } else {
    collapsed = 0;
  }
  if (collapsed) pos = static_cast<float>(collapsed_pos);
  if (height_ft > kCollapseClearAboveFt) collapsed = 0;
  return pos;
}

bool IsInTransit(float pos) { return pos > 0.01f && pos < 0.99f; }

// The alternate-extension hand pump's handle: one stroke out to 100 then
// five half strokes between 100 and 200, one unit per gear step.
void StepHandPump(FlightControlsSystemData& fc, FlightControlsState& st, const FlightControlsInputs& in) {
  auto& s = fc.sensors;
  int travel = s.alt_BTM_pump_on;
  uint8_t& state = st.hand_pump_state;
  if (travel != 0 && state == 0) state = travel == 1 ? 1 : 2;
  if (state == 1) {
    travel = std::max(travel + 1, 2);
    if (travel > 100) {
      travel = 100;
      state = 2;
    }
  } else if (state >= 2 && state <= 11) {
    if (state & 0x02) {
      if (--travel <= 100) state = static_cast<uint8_t>(state + 2);
    } else {
      if (++travel >= 200) state = static_cast<uint8_t>(state + 2);
    }
  } else if (state == 12) {
    if (--travel <= 2) state = travel = 0;
  }
  s.alt_BTM_pump_on = static_cast<uint8_t>(std::clamp(travel, 0, 255));
  if (!s.alt_BTM_box_open) s.alt_BTM_pump_on = s.alt_BTM_handle_pulled = 0;
  if (!in.is_alt_gear_selector_door_open) s.alt_TOP_handle_pulled = 0;
}

}  // namespace

void StepLandingGear(FlightControlsSystemData& fc, FlightControlsState& st, const FlightControlsInputs& in,
                     FlightControlsForeignWrites& w) {
  if (st.gear_calls++ < kGearStepPasses - 1) return;
  st.gear_calls = 0;
  auto& out = fc.out;
  const double height_ft = (in.altitude_m - in.ground_elevation_m) * kFeetPerMetre;

  const double availability = std::clamp((in.ldg_gear_psi - kGearMinPsi) / kGearFullRangePsi, 0.0, 1.0);
  const double f = in.is_alt_gear_selector_door_open ? 0.0 : kDoorRate * availability;
  const double g = in.is_alt_gear_selector_door_open ? 0.0 : kLegRate * availability;

  // The alternate extension takes the gear over: the normal sequence freezes.
  if (!fc.sensors.alt_TOP_switch_on) {
    const bool is_down = fc.sensors.GearHandlePos != 0;
    if (is_down || !in.is_weight_on_wheels) {
      GearLeg left{out.GearPosL, out.GearDoorL, st.gear_counter[0]};
      GearLeg right{out.GearPosR, out.GearDoorR, st.gear_counter[1]};
      GearLeg nose{out.GearPosC, out.GearDoorC, st.gear_counter[2]};
      SequenceLeg(left, {1.1 * f, 0.9 * g, 7, 7}, is_down);
      SequenceLeg(right, {f, g, 8, 8}, is_down);
      SequenceLeg(nose, {1.05 * f, 0.95 * g, 6, 7}, is_down);
      out.GearPosL = static_cast<float>(left.pos);
      out.GearPosR = static_cast<float>(right.pos);
      out.GearPosC = static_cast<float>(nose.pos);
      out.GearDoorL = left.door;
      out.GearDoorR = right.door;
      out.GearDoorC = nose.door;
      st.gear_counter[0] = left.counter;
      st.gear_counter[1] = right.counter;
      st.gear_counter[2] = nose.counter;
    }
  }

  StepAlternateGearExtension(fc, st, in);

  auto& failures = fc.failures;
  bool is_sound_due = false;
  out.GearPosL = CollapseLeg(out.GearPosL, failures.gear_failureL, out.GearCollapsedL, is_sound_due, height_ft,
                             in.bank_rad > kMainCollapseBankRad, kCollapsedMain);
  out.GearPosR = CollapseLeg(out.GearPosR, failures.gear_failureR, out.GearCollapsedR, is_sound_due, height_ft,
                             in.bank_rad < -kMainCollapseBankRad, kCollapsedMain);
  out.GearPosC = CollapseLeg(out.GearPosC, failures.gear_failureC, out.GearCollapsedC, is_sound_due, height_ft,
                             in.pitch_rad > kNoseCollapsePitchRad, kCollapsedNose);

  // The sound system clears the request on its own thread.
  if (is_sound_due) std::atomic_ref<uint8_t>(out.GearCollapseSound).store(1, std::memory_order_release);

  w.has_gear_return = true;
  w.gear_return =
      kLegInTransitReturn * (IsInTransit(out.GearPosL) + IsInTransit(out.GearPosR) + IsInTransit(out.GearPosC));

  w.gear_lights_load = kGearLightsLoad;
  const bool is_lit = in.is_gear_lights_powered;
  const float handle = static_cast<float>(fc.sensors.GearHandlePos & 0x01);
  auto light = [is_lit](bool on) -> uint8_t { return is_lit && on ? 1 : 0; };
  out.gearL_open_ind = light(out.GearDoorL > 0.0);
  out.gearR_open_ind = light(out.GearDoorR > 0.0);
  out.gearC_open_ind = light(out.GearDoorC > 0.0);
  out.gearL_locked_ind = light(out.GearPosL >= 1.0f);
  out.gearR_locked_ind = light(out.GearPosR >= 1.0f);
  out.gearC_locked_ind = light(out.GearPosC >= 1.0f);
  out.gearL_unsafe_ind = light(out.GearPosL != handle);
  out.gearR_unsafe_ind = light(out.GearPosR != handle);
  out.gearC_unsafe_ind = light(out.GearPosC != handle);
  out.GearLightOn = light(out.gearL_unsafe_ind || out.gearR_unsafe_ind || out.gearC_unsafe_ind);

  StepHandPump(fc, st, in);
}

void StepGearWarning(FlightControlsSystemData& fc, FlightControlsState& st, const FlightControlsInputs& in) {
  auto& out = fc.out;
  auto& s = fc.sensors;
  bool is_warning = false;
  if (out.gearL_locked_ind && out.gearR_locked_ind && out.gearC_locked_ind) {
    st.gear_warning_persistence = 0;
  } else {
    const double pl0 = in.power_lever_dgr[0];
    const double pl1 = in.power_lever_dgr[1];
    const bool is_slow_and_low = in.adc0_ias_kt < 156.0 && in.radio_altitude_prev_ft < 1053.0;
    // One engine pulled back while the other still pulls: the crew can
    // silence this one, not the others.
    bool c1 = ((pl0 < 55.0 && pl1 >= 65.0) || (pl1 < 42.0 && pl0 >= 52.0)) && is_slow_and_low;
    if (c1 && s.GearWarnSwitch == 1) st.is_gear_warning_muted = true;
    if (!c1) st.is_gear_warning_muted = false;
    if (st.is_gear_warning_muted) c1 = false;
    const bool c2 = pl0 < 60.0 && pl1 < 60.0 && is_slow_and_low;
    const bool c3 = s.FlapsInput == 2 && in.prop_trq[0] < 50.0 && in.prop_trq[1] < 50.0 && pl0 < 80.0 && pl1 < 80.0;
    if (c1 || c2 || c3) {
      if (st.gear_warning_persistence < UINT16_MAX) ++st.gear_warning_persistence;
    } else {
      st.gear_warning_persistence = 0;
    }
    is_warning = st.gear_warning_persistence > 5;
  }
  if (in.is_weight_on_wheels) is_warning = false;
  if (s.GearWarnSwitch == 2) {
    is_warning = true;
    // The test position springs back after a while.
    if (++st.gear_warning_test_timer > 1150) {
      s.GearWarnSwitch = 0;
      st.gear_warning_test_timer = 0;
    }
  } else {
    st.gear_warning_test_timer = 0;
  }
  if (!in.is_gear_warning_powered) is_warning = false;
  out.GearWarning = is_warning ? 1 : 0;
}
