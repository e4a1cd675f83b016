#include "systems/AntiiceControls.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "blocks/ElectricalSystemData.h"

namespace {

constexpr uint8_t kPropDcLoad = 25;
constexpr uint8_t kPropAcLoad = 204;
constexpr uint8_t kPitotLoad = 140;
constexpr uint8_t kVaneLoad = 25;
constexpr uint8_t kIntakeHeaterLoad = 204;
constexpr double kPropDeiceMinRpm = 400.0;
constexpr int kPropTestEnd = 320;  // a one-shot sequence ends after this many steps
constexpr int kBootStepCalls = 48;
constexpr int kBootLongCycle = 1440;
constexpr int kBootShortCycle = 480;
constexpr int kBootSequenceEnd = 287;  // last timer value with a boot step
constexpr uint8_t kIntakeDoorOpen = 42;
constexpr double kWiperStroke = 6.175 / 4.0;

bool Powered(const electricsCBType& cell) { return cell.powered != 0; }

// A lamp byte that is 1, or any while the lamp test runs, takes the caution brightness.
void Brighten(uint8_t& lamp, const AntiiceControlInputs& in) {
  if (lamp == 1 || in.adv_test != 0) lamp = in.advcau_bright;
}

// Gauge of one boot: its pressure above the atmosphere, whole units, 0..18.
// A value that is not finite reads 0 rather than reaching the conversion.
uint8_t BootGauge(double boot_pressure, double atmosphere_pressure) {
  const double difference = boot_pressure - atmosphere_pressure;
  if (!std::isfinite(difference)) return 0;
  return static_cast<uint8_t>(std::clamp(difference, 0.0, 18.0));
}

// One lamp of a boot step: the lamp, the gauge that must show pressure and
// the valve breaker that must be powered.
enum class Gauge : uint8_t { kLeft, kRight };
enum class Valve : uint8_t { kLeft8_14, kLeft8_15, kRight8_3, kRight8_4 };
struct BootLamp {
  bool is_right_row;  // boot_inflation_R_lt instead of boot_inflation_L_lt
  uint8_t index;
  Gauge gauge;
  Valve valve;
};
struct BootStepLamps {
  BootLamp lamps[3];
  int count;
};
constexpr BootStepLamps kBootSteps[6] = {
    {{{false, 2, Gauge::kLeft, Valve::kLeft8_15}, {true, 2, Gauge::kRight, Valve::kLeft8_15}}, 2},
    {{{false, 3, Gauge::kLeft, Valve::kRight8_3}, {true, 3, Gauge::kRight, Valve::kRight8_3}}, 2},
    {{{false, 4, Gauge::kLeft, Valve::kRight8_4}, {true, 5, Gauge::kRight, Valve::kLeft8_15}}, 2},
    {{{false, 5, Gauge::kLeft, Valve::kRight8_4}, {true, 4, Gauge::kRight, Valve::kRight8_4}}, 2},
    {{{false, 1, Gauge::kLeft, Valve::kLeft8_14},
      {true, 1, Gauge::kRight, Valve::kLeft8_14},
      {false, 6, Gauge::kRight, Valve::kLeft8_14}},
     3},
    {{{false, 0, Gauge::kLeft, Valve::kRight8_3},
      {true, 0, Gauge::kRight, Valve::kRight8_3},
      {true, 6, Gauge::kLeft, Valve::kRight8_3}},
     3},
};

bool ValvePowered(const electricsCBsType& cb, Valve valve) {
  switch (valve) {
    case Valve::kLeft8_14: return Powered(cb.LeftDC[8][14]);
    case Valve::kLeft8_15: return Powered(cb.LeftDC[8][15]);
    case Valve::kRight8_3: return Powered(cb.RightDC[8][3]);
    case Valve::kRight8_4: return Powered(cb.RightDC[8][4]);
  }
  return false;
}

}  // namespace

PropDeiceSchedule PropDeiceScheduleAt(double oat_c) {
  if (oat_c > 5) return {0, 0};
  if (oat_c > -7) return {12, 78};
  if (oat_c > -12) return {45, 80};
  if (oat_c > -17) return {74, 76};
  if (oat_c > -22) return {84, 96};
  return {92, 108};
}

void StepPropDeice(AntiiceSystemData& antiice, AntiiceState& state, electricsCBsType& cb,
                   const AntiiceControlInputs& in) {
  AntiiceOutputsType& out = antiice.outputs;
  const uint8_t position = antiice.controls.prop_timer_sw;
  bool is_requested[2] = {};

  if (position == 0) {
    state.prop_phase = 0;
    state.prop_test_counter = 0;
    state.prop_cycle_counter = 0;
  } else {
    // Position 2: one left then one right heating of 40 steps. The counter
    // stops at the end of the sequence while the switch is held, so it never
    // wraps round into a second sequence.
    if (position == 2) {
      if (state.prop_test_counter <= kPropTestEnd) ++state.prop_test_counter;
      is_requested[0] = state.prop_test_counter < 40;
      is_requested[1] = state.prop_test_counter >= 40 && state.prop_test_counter < 80;
    } else if (state.prop_test_counter != 0) {
      if (++state.prop_test_counter > kPropTestEnd) state.prop_test_counter = 0;
    }

    // Position 1: left heats 8a steps, right 8a, then both rest 8b.
    if (position == 1) {
      const PropDeiceSchedule schedule = PropDeiceScheduleAt(in.oat_c);
      const int heat_steps = 8 * schedule.heat;
      ++state.prop_cycle_counter;
      if (schedule.heat == 0) state.prop_cycle_counter = 0;
      if (state.prop_cycle_counter > 0 && state.prop_cycle_counter < heat_steps) {
        is_requested[state.prop_phase == 0 ? 0 : 1] = true;
      } else if (state.prop_phase == 0) {
        state.prop_phase = 1;
        state.prop_cycle_counter = 0;
      } else if (state.prop_cycle_counter > heat_steps + 8 * schedule.dwell) {
        state.prop_cycle_counter = 0;
        state.prop_phase = 0;
      }
    } else {
      state.prop_cycle_counter = 0;
    }
  }

  electricsCBType* const dc[2] = {&cb.LeftDC[6][11], &cb.RightDC[5][5]};
  electricsCBType* const ac[2][3] = {{&cb.ACVAR_a[4][1], &cb.ACVAR_b[4][2], &cb.ACVAR_c[4][3]},
                                     {&cb.ACVAR_a[4][4], &cb.ACVAR_b[4][5], &cb.ACVAR_c[4][6]}};
  bool is_able[2] = {};
  for (int side = 0; side < 2; ++side)
    is_able[side] = Powered(*dc[side]) && Powered(*ac[side][0]) && Powered(*ac[side][1]) &&
                    Powered(*ac[side][2]) && in.prop_rpm[side] > kPropDeiceMinRpm;
  if (state.is_controller_powered == 0) {
    state.prop_test_counter = 0;
    state.prop_cycle_counter = 0;
    is_able[0] = is_able[1] = false;
  }

  // Off also ends any heating and its draw, so nothing is left loading the
  // buses after the switch goes to 0.
  out.Reserved47 = 0;
  out.PropDeiceFault = (is_requested[0] && !is_able[0]) || (is_requested[1] && !is_able[1]);
  uint8_t* const lamps[2] = {&out.prop_advisory_L_lt, &out.prop_advisory_R_lt};
  for (int side = 0; side < 2; ++side) {
    const bool is_heating = is_requested[side] && is_able[side];
    dc[side]->load = is_heating ? kPropDcLoad : 0;
    for (electricsCBType* cell : ac[side]) cell->load = is_heating ? kPropAcLoad : 0;
    *lamps[side] = is_heating;
    Brighten(*lamps[side], in);
  }
}

void StepHeaters(AntiiceSystemData& antiice, const AntiiceState& state, electricsCBsType& cb) {
  if (state.is_controller_powered == 0) return;
  const AntiiceControlsType& controls = antiice.controls;
  AntiiceOutputsType& out = antiice.outputs;

  auto heater = [](bool is_switched_on, electricsCBType& cell, uint8_t load) {
    const bool is_on = is_switched_on && Powered(cell);
    cell.load = is_on ? load : 0;
    return is_on;
  };
  out.StbyPitotHeaterOn = heater(controls.stby_pitot_static_sw != 0, cb.RightDC[7][11], kPitotLoad);
  out.StbyPitotHeatOff = out.StbyPitotHeaterOn == 0;
  out.LeftPitotHeaterOn = heater(controls.L_PitotHeat_SW != 0, cb.ACVAR_c[6][3], kPitotLoad);
  out.LeftPitotHeatOff = out.LeftPitotHeaterOn == 0;
  out.RightPitotHeaterOn = heater(controls.R_PitotHeat_SW != 0, cb.ACVAR_c[6][6], kPitotLoad);
  out.RightPitotHeatOff = out.RightPitotHeaterOn == 0;

  // The vane heaters have no switch of their own: they run whenever powered.
  antiice.controls.AoaHeatSwitchLeft = 1;
  antiice.controls.AoaHeatSwitchRight = 1;
  out.AoaHeaterOnLeft = heater(true, cb.ACVAR_b[6][2], kVaneLoad);
  out.AoaHeaterOnRight = heater(true, cb.ACVAR_b[6][5], kVaneLoad);
}

void StepAirframeDeice(AntiiceSystemData& antiice, AntiiceState& state, const electricsCBsType& cb,
                       const AntiiceControlInputs& in) {
  const AntiiceControlsType& controls = antiice.controls;
  AntiiceOutputsType& out = antiice.outputs;

  uint8_t left = BootGauge(in.boot_pressure[0], in.atmosphere_pressure);
  uint8_t right = BootGauge(in.boot_pressure[1], in.atmosphere_pressure);
  // Without the crossfeed switch both gauges show the higher boot pressure.
  if (controls.boot_air_sw == 0) left = right = std::max(left, right);
  out.deicepressure_L_psi = left < 10 ? 0 : left;
  out.deicepressure_R_psi = right < 10 ? 0 : right;

  if (state.is_controller_powered == 0) return;

  const bool is_sequence_powered = Powered(cb.RightDC[7][10]);
  int step = 0;
  if (controls.airframe_mode_select_sw == 3 && is_sequence_powered) {
    const int selector = controls.airframe_manual_select_sw;
    step = selector == 0 ? 6 : selector <= 2 ? 0 : selector - 2;
    if (step > 6) step = 0;  // a selector value beyond the switch's positions selects nothing
  }

  const uint8_t mode = controls.airframe_mode_select_sw;
  if (mode == 1 && (state.boot_timer == 0 || state.boot_timer > kBootLongCycle)) state.boot_timer = 1;
  if (mode == 2 && (state.boot_timer == 0 || state.boot_timer > kBootShortCycle)) state.boot_timer = 1;
  if (state.boot_timer != 0 && ++state.boot_timer > kBootLongCycle) state.boot_timer = 0;
  if (state.boot_timer >= 1 && state.boot_timer <= kBootSequenceEnd)
    step = std::min(state.boot_timer / kBootStepCalls, 5) + 1;

  out.DeicePressureLow = out.deicepressure_L_psi == 0 && out.deicepressure_R_psi == 0;

  std::fill(std::begin(out.boot_inflation_L_lt), std::end(out.boot_inflation_L_lt), uint8_t{0});
  std::fill(std::begin(out.boot_inflation_R_lt), std::end(out.boot_inflation_R_lt), uint8_t{0});
  if (step != 0 && is_sequence_powered && Powered(cb.LeftDC[8][16])) {
    const BootStepLamps& lamps = kBootSteps[step - 1];
    for (int i = 0; i < lamps.count; ++i) {
      const BootLamp& lamp = lamps.lamps[i];
      const uint8_t gauge = lamp.gauge == Gauge::kLeft ? out.deicepressure_L_psi : out.deicepressure_R_psi;
      uint8_t* row = lamp.is_right_row ? out.boot_inflation_R_lt : out.boot_inflation_L_lt;
      row[lamp.index] = gauge > 15 && ValvePowered(cb, lamp.valve);
    }
  }
  out.BootStep = static_cast<uint8_t>(step);
  for (uint8_t& lamp : out.boot_inflation_L_lt) Brighten(lamp, in);
  for (uint8_t& lamp : out.boot_inflation_R_lt) Brighten(lamp, in);
}

void StepIntakeDoors(AntiiceSystemData& antiice, AntiiceState& state, electricsCBsType& cb,
                     const AntiiceControlInputs& in) {
  if (state.is_controller_powered == 0) return;
  AntiiceOutputsType& out = antiice.outputs;
  // Both door motors run from the right DC side.
  const bool is_motor_powered = Powered(cb.RightDC[6][4]);

  struct Side {
    uint8_t command;
    uint8_t& position;
    uint8_t& open_lamp;
    uint8_t& heater_lamp;
    uint8_t& closed_lamp;
    uint8_t& heater_fault;
    electricsCBType& heater;
    bool is_lamp_powered;
  };
  Side sides[2] = {
      {antiice.controls.engine_intake_sw_1, out.IntakeDoorPosLeft, out.engine_intake_L_OPN_lt,
       out.engine_intake_L_HTR_lt, out.engine_intake_L_CLOSED_lt, out.IntakeHeaterFaultLeft, cb.ACVAR_b[5][2],
       Powered(cb.LeftDC[6][14])},
      {antiice.controls.engine_intake_sw_2, out.IntakeDoorPosRight, out.engine_intake_R_OPN_lt,
       out.engine_intake_R_HTR_lt, out.engine_intake_R_CLOSED_lt, out.IntakeHeaterFaultRight, cb.ACVAR_b[5][5],
       is_motor_powered},
  };
  for (int i = 0; i < 2; ++i) {
    Side& side = sides[i];
    state.intake_door_command[i] = side.command;
    const bool is_commanded = side.command != 0;
    if (is_motor_powered) {
      if (is_commanded)
        side.position = static_cast<uint8_t>(std::min(side.position + 1, int{kIntakeDoorOpen}));
      else if (side.position > 0)
        --side.position;
    }
    side.closed_lamp = side.position < 3;
    side.open_lamp = side.position > 39;

    // The heater keeps a closed-down intake clear in the cold once the engine runs.
    const bool is_demanded = is_commanded && in.oat_c < 15 && in.oil_press_psi[i] > 44;
    if (Powered(side.heater)) {
      side.heater_lamp = is_demanded;
      side.heater_fault = 0;
    } else {
      side.heater_lamp = 0;
      side.heater_fault = is_demanded;
    }
    side.heater.load = side.heater_lamp != 0 ? kIntakeHeaterLoad : 0;
  }

  for (Side& side : sides) {
    uint8_t* const lamps[3] = {&side.open_lamp, &side.heater_lamp, &side.closed_lamp};
    for (uint8_t* lamp : lamps) {
      if (in.adv_test != 0) *lamp = in.advcau_bright;
      if (!side.is_lamp_powered) *lamp = 0;
      if (*lamp == 1) *lamp = in.advcau_bright;
    }
  }
}

void StepWipers(AntiiceSystemData& antiice, AntiiceState& state, const electricsCBsType& cb) {
  AntiiceOutputsType& out = antiice.outputs;
  std::atomic_ref<uint8_t> wiper_switch(antiice.controls.Wiper_sw);
  const uint8_t sw = wiper_switch.load();
  const bool is_powered[2] = {Powered(cb.LeftDC[7][17]), Powered(cb.RightDC[6][1])};
  const bool is_alternate = Powered(cb.LeftDC[7][17]) && antiice.controls.alt_Wiper_sw != 0;
  const bool is_sweeping = sw == 2 || sw == 3;

  if (sw != state.previous_wiper_switch) {
    state.wiper_delay[0] = state.wiper_delay[1] = 1;
    state.previous_wiper_switch = sw;
  }

  double position[2] = {out.WiperPosLeft, out.WiperPosRight};
  for (int i = 0; i < 2; ++i) {
    double& s = state.wiper_speed[i];
    int32_t& d = state.wiper_delay[i];
    const double x = position[i];
    if (is_powered[i]) {
      if (is_sweeping && s <= 0 && x == 0 && d == 1) s = 1;  // a stroke starts
      if (s <= 0 && x == 0 && d == 0) {                       // parked: rest before the next one
        if (is_sweeping) d = 16;
        s = 0;
      }
      if (sw == 1 && s >= 0 && x > 0) s = -1;  // switched off: back to park
      if (x >= 100 && s >= 0) s = -1;
      if (x > 0 && x < 100 && s == 0) s = -1;
    }
    // The alternate wiper sweeps without rest.
    if (is_alternate) {
      if (s != 1 && x == 0)
        s = 1;
      else if (s != -1 && x >= 100)
        s = -1;
      if (x > 0 && x < 100 && s == 0) s = -1;
    }
    if (!is_powered[i] && !is_alternate) s = 0;

    if (s != 0) {
      s = (s > 0 ? 1.0 : -1.0) * kWiperStroke;
      if (sw == 3) s *= 1.32;
      else if (sw == 0) s *= 0.5;
      position[i] = std::clamp(x + s * kWiperStroke, 0.0, 100.0);
    }
    if (d != 0) --d;
  }
  out.WiperPosLeft = position[0];
  out.WiperPosRight = position[1];

  // Position 0 is sprung: it returns to 1 by itself.
  if (sw == 0) {
    if (++state.wiper_return_counter > 112) wiper_switch.store(1);
  } else {
    state.wiper_return_counter = 0;
  }
  out.WiperSpeedLeft = static_cast<float>(state.wiper_speed[0]);
  out.WiperSpeedRight = static_cast<float>(state.wiper_speed[1]);
}
