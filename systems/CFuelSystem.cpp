#include "systems/CFuelSystem.h"

#include <cmath>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FireSystemData.h"
#include "framework/SaturatingCast.h"

namespace {

constexpr double kEngineRunningNhPct = 7.0;
constexpr double kLowFuelKg = 150.0;
// Limits of a tank the transfer may not cross [kg].
constexpr double kTankMinimumKg = 16.0;
constexpr double kTankMaximumKg = 2630.0;
// Both pumps pushing against each other leave a sixth of the transfer rate.
constexpr double kBothPumpsDivisor = 6.0;
// Draw of a running pump on each of its three phase breakers.
constexpr uint8_t kPumpPhaseLoad = 6;


// Integer part of a temperature; a value that is not a number or lies far out
// of range keeps the previous reading.
int32_t IntegerPartDegC(double value, int32_t previous) {
  if (!(std::fabs(value) < 1e6)) return previous;
  return static_cast<int32_t>(value);
}

}  // namespace

CFuelSystem::CFuelSystem(CProp* registry)
    : BlockSystem(registry, 8),
      fadec_(GetFADECSystemData(registry)),
      fire_(GetFireSystemData(registry)),
      electrics_(GetElectricalSystemData(registry)),
      fde_(GetFDESystemData(registry)) {
  constructed = 1;
}

void CFuelSystem::Update() {
  if (!block_ || !fadec_ || !fire_ || !electrics_ || !fde_) return;
  const Inputs in = GatherInputs();
  UpdateSide(0, in);
  UpdateSide(1, in);
  // Written once, after both sides, so the bridge never sees the value of a
  // half-done pass.
  block_->fuel_to_transfer = TransferAmountKg(in);
  const double difference = block_->systems[0].FuelQuantity_Kgs - block_->systems[1].FuelQuantity_Kgs;
  block_->fuel_disbalance = std::fabs(difference) > kImbalanceKg ? 1 : 0;
}

CFuelSystem::Inputs CFuelSystem::GatherInputs() const {
  const electricsCBsType& cb = electrics_->CBs;
  Inputs in{};
  for (int s = 0; s < 2; ++s) {
    SideInputs& side = in.side[s];
    side.fuel_lbs = fde_->engine_Params[s].fuelQuantity_lbs;
    side.fuel_on = fadec_->FADEC_engines[s].out.fuel_on;
    const FADEC_engines_type& engine = fadec_->FADEC_engines[s];
    side.Nh = engine.FADEC_electrical_power_available != 0 ? engine.sensors.Nh : fde_->engine_Params[s].NH_pct;
    side.is_pump_powered = cb.RightDC[2][8 + s].powered != 0;
    const int phase_column = s == 0 ? 2 : 5;
    side.is_phase_powered[0] = cb.ACVAR_a[1][phase_column].powered != 0;
    side.is_phase_powered[1] = cb.ACVAR_b[1][phase_column].powered != 0;
    side.is_phase_powered[2] = cb.ACVAR_c[1][phase_column].powered != 0;
    side.is_valve_powered = cb.RightDC[2][10 + s].powered != 0;
    side.is_valve_lamp_powered = (s == 0 ? cb.LeftDC[7][9] : cb.RightDC[7][8]).powered != 0;
    side.is_handle_pulled = (s == 0 ? fire_->controls.handle1_pulled : fire_->controls.handle2_pulled) != 0;
    side.pump_button = block_->systems[s].AuxFuelPumpButton;
  }
  in.is_transfer_powered = cb.RightDC[4][3].powered != 0;
  in.advcau_bright = electrics_->out.advcau_bright;
  in.is_lamp_test = electrics_->out.adv_test != 0;
  in.OAT_C = fde_->environmentalData.OAT_C;
  in.transfer_switch = block_->fuelTransferSwitch;
  in.panel_open_switch = block_->FuelPanelOpenSwitch;
  return in;
}

void CFuelSystem::UpdateSide(int s, const Inputs& in) {
  const SideInputs& side = in.side[s];
  FUELSysType& r = block_->systems[s];

  r.FuelQuantity_Kgs = side.fuel_lbs * kKgPerLb;
  r.fuelFeed = SaturatingCast<uint8_t>(side.fuel_on);
  // The engine's own speed pick-up: the FADEC's copy of it is frozen while
  // the FADEC has no power, and a stopped engine would read as running.
  r.engineRunning = side.Nh > kEngineRunningNhPct ? 1 : 0;

  // Auxiliary pump: the left one serves transfer position 2, the right one 1.
  // Without its breaker's power the pump stops and its lamp goes dark; the
  // button as last seen with power is kept, and with the power back the pump
  // takes up the button again.
  const int phase_column = s == 0 ? 2 : 5;
  if (!side.is_pump_powered) {
    r.AuxFuelPumpOperating = 0;
    electrics_->CBs.ACVAR_a[1][phase_column].load = 0;
    electrics_->CBs.ACVAR_b[1][phase_column].load = 0;
    electrics_->CBs.ACVAR_c[1][phase_column].load = 0;
  } else {
    r.AuxFuelPumpButtonCopy = side.pump_button;
    r.AuxFuelPumpOperating = (r.AuxFuelPumpButtonCopy || in.transfer_switch == 2 - s) ? 1 : 0;
    if (in.is_transfer_powered) {
      const bool has_all_phases = side.is_phase_powered[0] && side.is_phase_powered[1] && side.is_phase_powered[2];
      if (!has_all_phases) r.AuxFuelPumpOperating = 0;
      const uint8_t load = r.AuxFuelPumpOperating ? kPumpPhaseLoad : 0;
      electrics_->CBs.ACVAR_a[1][phase_column].load = load;
      electrics_->CBs.ACVAR_b[1][phase_column].load = load;
      electrics_->CBs.ACVAR_c[1][phase_column].load = load;
    }
  }

  // Fire shut-off valve and its lamps; without the valve breaker's power
  // valve and lamps keep their state.
  if (side.is_valve_powered) {
    r.FireShutoffValveOpen = side.is_handle_pulled ? 0 : 1;
    const bool is_open = r.FireShutoffValveOpen != 0;
    const bool lamp = side.is_valve_lamp_powered;
    r.FireShutoffValveOpenLight = ((is_open && lamp) || in.is_lamp_test) ? in.advcau_bright : 0;
    r.FireShutoffValveClosedLight = ((!is_open && lamp) || in.is_lamp_test) ? in.advcau_bright : 0;
  }

  if (!r.AuxFuelPumpOperating && !r.engineRunning) r.fuelFeed = 0;

  r.FuelTankTemperature = IntegerPartDegC(in.OAT_C / 4.0 + 15.0, r.FuelTankTemperature);

  const bool either_pump = block_->systems[0].AuxFuelPumpOperating || block_->systems[1].AuxFuelPumpOperating;
  r.transferActive =
      (in.is_transfer_powered && either_pump && in.transfer_switch != 0 && in.panel_open_switch == 0) ? 1 : 0;

  r.lowFuel = r.FuelQuantity_Kgs < kLowFuelKg ? 1 : 0;
  r.AuxFuelPumplight = (r.AuxFuelPumpOperating || in.is_lamp_test) ? in.advcau_bright : 0;
}

// Kilograms to move into the left tank this pass (negative: into the right),
// from both sides' transfer flags of this pass.
double CFuelSystem::TransferAmountKg(const Inputs& in) const {
  const FUELSysType& left = block_->systems[0];
  const FUELSysType& right = block_->systems[1];
  double x = 0.0;
  if (in.transfer_switch == 1 && right.transferActive) x = kTransferPerPassKg;
  if (in.transfer_switch == 2 && left.transferActive) x = -kTransferPerPassKg;
  if (left.AuxFuelPumpOperating && right.AuxFuelPumpOperating) x /= kBothPumpsDivisor;
  // The lower limit keeps the giving tank from being drawn dry, the upper one
  // the receiving tank from overfilling: a tank that ran dry can be refilled.
  const double left_after_kg = left.FuelQuantity_Kgs + x, right_after_kg = right.FuelQuantity_Kgs - x;
  const double giving_after_kg = x > 0.0 ? right_after_kg : left_after_kg;
  const double receiving_after_kg = x > 0.0 ? left_after_kg : right_after_kg;
  if (x != 0.0 && (giving_after_kg < kTankMinimumKg || receiving_after_kg > kTankMaximumKg)) x = 0.0;
  return x;
}
