#include "systems/AntiiceIcing.h"

#include "framework/SaturatingCast.h"
#include <algorithm>
#include <cmath>

namespace {

constexpr double kMeltAboveOat_c = 2.0;  // ice stays at 2 degrees and below
constexpr double kHeatedSurfaceFactor = 0.98;
constexpr double kBootRemoval = 0.5;
constexpr uint8_t kHeatCounterMax = 10;
constexpr uint8_t kHeatCounterActive = 5;  // heat acts while its counter is above this

// First-order approach by 1/81 of the difference per step.
double Approach(double level, double target) { return (level * 80.0 + target) / 81.0; }

// A heat counter rises to its top while the heat is on and falls to 0 otherwise.
void CountHeat(uint8_t& counter, bool is_on) {
  if (is_on) {
    if (counter < kHeatCounterMax) ++counter;
  } else if (counter > 0) {
    --counter;
  }
}


// Mist never goes below 0.
double ReduceMist(double level, double amount) { return std::max(level - amount, 0.0); }

// A boot removes ice once per inflation, on the step that first sees it.
double BootPass(double level, bool is_inflated, uint8_t& previous) {
  if (is_inflated && previous == 0) level = std::max(level - kBootRemoval, 0.0);
  previous = is_inflated;
  return level;
}

}  // namespace

uint8_t OwnIcingInput(bool has_weather_engine_data, uint8_t weather_engine_icing, uint8_t in_ice_condition) {
  return has_weather_engine_data ? weather_engine_icing : in_ice_condition;
}

uint8_t AmbientIcingInput(bool is_shared_cockpit_slave, uint8_t master_icing, uint8_t own_icing, uint8_t host_icing) {
  return std::max(is_shared_cockpit_slave ? master_icing : own_icing, host_icing);
}

void StepIcing(AntiiceSystemData& antiice, AntiiceState& state, const IcingInputs& in) {
  AntiiceOutputsType& out = antiice.outputs;
  const AntiiceControlsType& controls = antiice.controls;
  const double target = in.ambient_icing / 4.0;

  out.icingLevelAmbient = Approach(out.icingLevelAmbient, target);

  // Every surface and probe builds ice towards the ambient level; without
  // icing it melts only above freezing. The fields are packed, so each is
  // read and written whole.
  auto build = [&](double level) {
    if (in.ambient_icing > 0) return Approach(level, target);
    if (level != 0 && in.oat_c > kMeltAboveOat_c) return level * 80.0 / 81.0;
    return level;
  };
  out.icingLevelWingL = build(out.icingLevelWingL);
  out.icingLevelWingR = build(out.icingLevelWingR);
  out.icingLevelEngineIntakeL = build(out.icingLevelEngineIntakeL);
  out.icingLevelEngineIntakeR = build(out.icingLevelEngineIntakeR);
  out.icingLevelPropL = build(out.icingLevelPropL);
  out.icingLevelPropR = build(out.icingLevelPropR);
  out.icingLevelElevL = build(out.icingLevelElevL);
  out.icingLevelElevR = build(out.icingLevelElevR);
  out.icingLevelWindshield = build(out.icingLevelWindshield);
  out.icingLevelPltSideWdo = build(out.icingLevelPltSideWdo);
  out.icingLevelPitotTubeL = build(out.icingLevelPitotTubeL);
  out.icingLevelPitotTubeR = build(out.icingLevelPitotTubeR);
  out.icingLevelPitotTubeSby = build(out.icingLevelPitotTubeSby);
  out.icingLevelAlphaSensorL = build(out.icingLevelAlphaSensorL);
  out.icingLevelAlphaSensorR = build(out.icingLevelAlphaSensorR);
  out.icingLevelEngineDoorL = build(out.icingLevelEngineDoorL);
  out.icingLevelEngineDoorR = build(out.icingLevelEngineDoorR);

  // Precipitation enters an intake whose door is mostly closed or iced open.
  const bool is_precipitating = in.precipitation > 2;
  auto precipitation = [&](double accumulated, uint8_t door_position, double door_icing) {
    if (is_precipitating && (door_position < 20 || door_icing > 0.5)) return (accumulated * 160.0 + 1.0) / 161.0;
    return accumulated * 0.8;
  };
  out.enginePrecipitationAccumul_L =
      precipitation(out.enginePrecipitationAccumul_L, out.IntakeDoorPosLeft, out.icingLevelEngineDoorL);
  out.enginePrecipitationAccumul_R =
      precipitation(out.enginePrecipitationAccumul_R, out.IntakeDoorPosRight, out.icingLevelEngineDoorR);

  const uint8_t* left = out.boot_inflation_L_lt;
  const uint8_t* right = out.boot_inflation_R_lt;
  out.icingLevelWingL =
      BootPass(out.icingLevelWingL, left[0] || left[1] || left[2] || left[3], state.previous_boot[0]);
  out.icingLevelWingR =
      BootPass(out.icingLevelWingR, right[0] || right[1] || right[2] || right[3], state.previous_boot[1]);
  out.icingLevelEngineIntakeL = BootPass(out.icingLevelEngineIntakeL, left[4] != 0, state.previous_boot[2]);
  out.icingLevelEngineIntakeR = BootPass(out.icingLevelEngineIntakeR, right[4] != 0, state.previous_boot[3]);
  out.icingLevelElevL = BootPass(out.icingLevelElevL, left[5] || left[6], state.previous_boot[4]);
  out.icingLevelElevR = BootPass(out.icingLevelElevR, right[5] || right[6], state.previous_boot[5]);

  if (out.prop_advisory_L_lt != 0) out.icingLevelPropL *= kHeatedSurfaceFactor;
  if (out.prop_advisory_R_lt != 0) out.icingLevelPropR *= kHeatedSurfaceFactor;

  // Window heat takes a few steps to warm the glass and as many to cool.
  CountHeat(state.windshield_heat_counter, controls.Windshield_heat_sw != 0 && in.is_windshield_heat_powered);
  const bool is_windshield_hot = state.windshield_heat_counter > kHeatCounterActive;
  if (is_windshield_hot) out.icingLevelWindshield *= controls.Windshield_heat_sw == 1 ? 0.49 : 0.98;
  CountHeat(state.side_window_heat_counter, controls.plt_side_wdo_ht_sw != 0 && in.is_side_window_heat_powered);
  const bool is_side_window_hot = state.side_window_heat_counter > kHeatCounterActive;
  if (is_side_window_hot) out.icingLevelPltSideWdo *= 0.49;

  if (out.IntakeDoorPosLeft < 10 || out.engine_intake_L_HTR_lt != 0) out.icingLevelEngineDoorL *= kHeatedSurfaceFactor;
  if (out.IntakeDoorPosRight < 10 || out.engine_intake_R_HTR_lt != 0)
    out.icingLevelEngineDoorR *= kHeatedSurfaceFactor;

  if (controls.L_PitotHeat_SW != 0 && in.is_left_pitot_powered) out.icingLevelPitotTubeL *= kHeatedSurfaceFactor;
  if (controls.R_PitotHeat_SW != 0 && in.is_right_pitot_powered) out.icingLevelPitotTubeR *= kHeatedSurfaceFactor;
  if (controls.stby_pitot_static_sw != 0 && in.is_stby_pitot_powered)
    out.icingLevelPitotTubeSby *= kHeatedSurfaceFactor;
  if (in.is_left_vane_powered) out.icingLevelAlphaSensorL *= kHeatedSurfaceFactor;
  if (in.is_right_vane_powered) out.icingLevelAlphaSensorR *= kHeatedSurfaceFactor;

  // Mist: warm moist flight-deck air against cold glass, less of it high up
  // where the air is dry; none at all from 15000 ft.
  // Both are truncated to whole numbers, so a value that is not finite counts as 0.
  const double mist_source =
      FiniteOr(std::clamp((in.flight_deck_temperature_c - in.oat_c) * (in.moisture / 2 + 1) * 15.0, 0.0, 255.0), 0.0);
  const double height_above_5000_ft = FiniteOr(std::clamp(in.altitude_ft - 5000.0, 0.0, 10000.0), 0.0);
  const int mist = static_cast<int>(mist_source) - static_cast<int>(height_above_5000_ft / 39.0);
  out.mistLevelAmbient = static_cast<int16_t>(std::max(mist, 0));

  const double mist_target = out.mistLevelAmbient / 255.0;
  auto mist_pass = [&](double level) {
    return out.mistLevelAmbient == 0 && level == 0 ? level : Approach(level, mist_target);
  };
  const bool is_copilot_misting = out.mistLevelAmbient != 0 || out.mistLevelCopilotWdo != 0;
  out.mistLevelWindshield = mist_pass(out.mistLevelWindshield);
  out.mistLevelPilotWdo = mist_pass(out.mistLevelPilotWdo);
  out.mistLevelCopilotWdo = mist_pass(out.mistLevelCopilotWdo);
  if (is_copilot_misting) out.CopilotWdoMistAbove = out.mistLevelCopilotWdo > mist_target;

  out.WindshieldDemistOperating = state.windshield_heat_counter;
  if (is_windshield_hot) {
    out.mistLevelWindshield = ReduceMist(out.mistLevelWindshield, controls.Windshield_heat_sw == 1 ? 0.008 : 0.01);
    out.WindshieldDemistOperating = 1;
  }

  CountHeat(state.window_demist_counter, controls.plt_wdo_demist_lever != 0 && in.flight_deck_flow > 0.025);
  const bool is_demisting = state.window_demist_counter > kHeatCounterActive;
  out.PilotWdoDemistOperating = is_demisting || is_side_window_hot;
  if (is_side_window_hot) out.mistLevelPilotWdo = ReduceMist(out.mistLevelPilotWdo, 0.005);
  if (is_demisting) {
    out.mistLevelPilotWdo = ReduceMist(out.mistLevelPilotWdo, 0.01);
    out.mistLevelCopilotWdo = ReduceMist(out.mistLevelCopilotWdo, 0.01);
  }
}
